/*
 * Maps a tag to a body object and moves a conference header plus that body through a byte stream.
 * Decoding reads the id and tag, has make_gcc_body create a body with defaults, installs it with
 * set_body and lets it read the rest. Encoding writes the same order and needs a body already set.
 * The wrapper holds one reference on its body, released when the body is replaced or the wrapper
 * destroyed.
 */
#include "recdecode/arm/qvxarm/GCC_Pdu.h"

// Tags with the same layout share a class, so a body alone does not tell 11 from 14; the caller
// must keep the tag. Only 48/1048 and 49/1049 hand it to the constructor, because it selects the
// form of their conference id.
GCC_Pdu* make_gcc_body(uint16_t tag) {
  switch (tag) {
    case 1: return new GCC_Pdu_CTrq();
    case 2: return new GCC_Pdu_CTrs();
    case 3: return new GCC_Pdu_CTin();
    case 5: return new GCC_Pdu_CLrq();
    case 6: return new GCC_Pdu_CLin();
    case 7: return new GCC_Pdu_CEUrq();
    case 9: return new GCC_Pdu_CEUrs();
    case 10: return new GCC_Pdu_CEUin();
    case 11: case 14: return new GCC_Pdu_CHArq();
    case 12: case 15: return new GCC_Pdu_CHArs();
    case 13: case 16: return new GCC_Pdu_CHAin();
    case 17: return new GCC_Pdu_CRUrq();
    case 18: return new GCC_Pdu_CRUin();
    case 19: return new GCC_Pdu_CMin();
    case 20: return new GCC_Pdu_SCRrq();
    case 21: return new GCC_Pdu_SCRrs();
    case 22: return new GCC_Pdu_SCRin();
    case 23: return new GCC_Pdu_SCLrq();
    case 24: return new GCC_Pdu_SCLrs();
    case 25: return new GCC_Pdu_SCLin();
    case 26: return new GCC_Pdu_ARUrq();
    case 27: return new GCC_Pdu_ARUin();
    case 28: return new GCC_Pdu_ARUrs();
    case 29: case 30: return new GCC_Pdu_RRSrq();
    case 31: return new GCC_Pdu_RRHrq();
    case 32: return new GCC_Pdu_RRHrs();
    case 33: case 34: return new GCC_Pdu_CKey();
    case 36: case 37: return new GCC_Pdu_APP();
    case 39: return new GCC_Pdu_Buffer_Size_Update();
    case 40: return new GCC_Pdu_Transfer_Rate_Update();
    case 43: return new GCC_Pdu_QCKrq();
    case 44: return new GCC_Pdu_QCKrs();
    case 48: case 1048: return new GCC_Pdu_Conf_Create_Req(tag);
    case 49: case 1049: return new GCC_Pdu_SessionActionNotify(tag);
    case 50: return new GCC_Pdu_CHArq_Ex();
    case 51: case 52: return new GCC_Pdu_RRNHrq();
    case 53: case 57: return new GCC_Pdu_CHArq_Ex2();
    case 54: return new GCC_Pdu_RPAin();
    case 55: return new GCC_Pdu_RegID_rq();
    case 56: return new GCC_Pdu_RegID_rs();
    case 61: return new GCC_Pdu_SwitchP2Prq();
    case 63: return new GCC_Pdu_CArq();
    case 64: return new GCC_Pdu_AckP2PSdin();
    case 70: case 71: return new GCC_Pdu_CasCmd();
    case 72: return new GCC_Pdu_CasFD();
    case 100: return new GCC_Pdu_SCLrq_s();
    default: return nullptr;
  }
}

GCC_Conference_Pdu::~GCC_Conference_Pdu() {
  t120_release(body_);
  conf_id = 0;
  tag = 0;
}

void GCC_Conference_Pdu::set_body(uint16_t new_tag, GCC_Pdu* body) {
  // Referencing the new body before releasing the old one keeps it alive when both are the same
  // object.
  if (body != nullptr) body->add_reference();
  t120_release(body_);
  body_ = body;
  tag = new_tag;
}

unsigned char GCC_Conference_Pdu::decode(T120_Byte_Stream& in) {
  uint32_t id = 0;
  in >> id;
  conf_id = static_cast<unsigned int>(id);
  in >> tag;
  set_body(tag, make_gcc_body(tag));
  // By now the old body is released and tag holds the unknown value, while the bytes behind the
  // tag stay unread.
  if (body_ == nullptr) return 0;
  return body_->decode(in);
}

unsigned char GCC_Conference_Pdu::encode(T120_Byte_Stream& out) {
  if (body_ == nullptr) t120_throw();
  // These are the 6 header bytes, four for the id and two for the tag, that calc_encode_buf_size
  // adds.
  out << uint32_t{0} << tag;
  return body_->encode(out);
}

uint32_t GCC_Conference_Pdu::calc_encode_buf_size() {
  if (body_ == nullptr) return 6;
  // Summed in 64 bits so that a huge body bound saturates: 0xFFFFFFFE + 6 would wrap to 4 in 32
  // bits.
  const uint64_t bound = uint64_t{body_->calc_encode_buf_size()} + 6;
  return static_cast<uint32_t>(std::min<uint64_t>(bound, UINT32_MAX));
}
