/*
 * Reads and writes domain PDUs: a 16-bit tag picks the body class, and the body then walks its own
 * field list. On decoding, the source packet is bound to the body before its fields are read, so
 * user data can point into that packet, which the body keeps alive by a reference. Such bodies
 * write nothing on encoding, since their bytes already exist. The extended send-data body can also
 * be split from a container into separate PDUs, with a byte-sum check value carried along.
 */
#include "recdecode/arm/qvxarm/MCS_Domain.h"

#include <functional>
#include <memory>
#include <string>

#include "recdecode/arm/qvxarm/T120_Data_Packet.h"
#include "recdecode/arm/qvxarm/T120_Trace.h"

unsigned char MCS_Packet_Pdu::encode(T120_Byte_Stream& out) {
  // Asks the virtual packet() and not the field, because wrapper bodies keep the binding in their
  // inner PDU.
  if (packet() != nullptr) return 1;
  return MCS_Pdu::encode(out);
}

unsigned char MCS_Packet_Pdu::decode(T120_Byte_Stream& in) {
  // The reader is given the packet when it is built, so bind_packet has to come before decode.
  T120FieldReader reader(in, packet());
  visit(reader);
  return 1;
}

void MCS_Packet_Pdu::bind_packet(T120_Data_Packet* packet) {
  if (packet != nullptr) packet->add_reference();
  t120_release(packet_);
  packet_ = packet;
}

unsigned char MCS_Pdu_SDrq_Ex::encode(T120_Byte_Stream& out) {
  if (packet() != nullptr) return 1;
  return encode_pdu(out);
}

unsigned char MCS_Pdu_SDrq_Ex::encode_head(T120_Byte_Stream& out) {
  T120FieldWriter writer(out);
  head(writer);
  return 1;
}

unsigned char MCS_Pdu_SDrq_Ex::encode_pdu(T120_Byte_Stream& out) {
  T120FieldWriter writer(out);
  visit(writer);
  // For a first segment with data, encoded from position 0, this is 35: 19 header bytes, 12 for
  // the totals and check value, and 4 for data 1's length. Other segments lack the 12 and give 23.
  encode_position = writer.first_ud_position();
  return 1;
}

namespace {

// Wraps modulo 2^32, and with n of 0 does not touch the pointer, which may then be null.
uint32_t byte_sum(const unsigned char* bytes, uint32_t n) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

// Adds the four bytes of the length, not its value: 258 is 0x00000102 and gives 1 + 2 = 3.
uint32_t length_byte_sum(uint32_t length) {
  return (length >> 24 & 0xFF) + (length >> 16 & 0xFF) + (length >> 8 & 0xFF) + (length & 0xFF);
}

// Lets a unique_ptr drop a reference instead of deleting, so an entry half read when the stream
// throws is still released.
struct Releaser {
  void operator()(T120_Object* object) const { object->release_reference(); }
};

}  // namespace

unsigned char MCS_Pdu_SDrq_Ex::decode_multi_cs(std::list<MCS_Pdu_SDrq_Ex*>& out) {
  // The list must start empty because the failure path below releases and clears everything in it.
  if (!out.empty() || data2.length != 1 || data2.data == nullptr || data2.data[0] != 0 || data1.data == nullptr ||
      data1.length == 0) {
    t120_trace(2, "WARNING: decode_multi_cs(), invalid multi packet pdu!");
    return 0;
  }
  T120_Byte_Stream in{std::span<const uint8_t>(data1.data, data1.length)};
  uint32_t count = 0;
  in >> count;
  // A count with the top bit set is taken as 0. The call then succeeds with no entries only if
  // data 1 is just the 4 count bytes.
  if (count & 0x80000000u) count = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<MCS_Pdu_SDrq_Ex, Releaser> entry(new MCS_Pdu_SDrq_Ex());
    entry->add_reference();
    // Entries carry only their data blocks and a check value; the header fields come from the
    // container.
    entry->value = value;
    entry->key = key;
    entry->d = d;
    entry->a = a;
    entry->b = b;
    entry->c = c;
    entry->flags = flags;
    decode_ud(in, entry->data1);
    decode_ud(in, entry->data2);
    // An entry is complete in itself, so its totals equal its lengths, which lets append_sdin_ex
    // size both parts from it.
    entry->total_length1 = entry->data1.length;
    entry->total_length2 = entry->data2.length;
    in >> entry->check_value;
    // The stored value also covers the bytes of the two lengths, as in do_check_sum. Taking them
    // off leaves the sum of the data alone: with lengths 258 and 5, a stored 508 becomes 508 - (3
    // + 5) = 500.
    entry->check_value -= length_byte_sum(entry->data1.length) + length_byte_sum(entry->data2.length);
    out.push_back(entry.release());
  }
  if (in.tell() == data1.length) return 1;
  const std::string line = "WARNING: decode_multi(), is.tell()!=user_data.length !!! is.tell()=" +
                           std::to_string(in.tell()) + ", user_data.length=" + std::to_string(data1.length);
  t120_trace(2, line.c_str());
  // The list holds plain pointers, so clearing it alone would leak the references.
  for (MCS_Pdu_SDrq_Ex* entry : out) entry->release_reference();
  out.clear();
  return 0;
}

void MCS_Pdu_SDrq_Ex_Ref::set_referenced(MCS_Pdu_SDrq_Ex* pdu) {
  if (pdu != nullptr) pdu->add_reference();
  t120_release(referenced_);
  referenced_ = pdu;
}

uint32_t MCS_Pdu_SDrq_Ex_Ref::do_check_sum() const {
  const uint32_t length1 = data1.data == nullptr ? 0 : data1.length;
  const uint32_t length2 = data2.data == nullptr ? 0 : data2.length;
  return length_byte_sum(length1) + length_byte_sum(length2) + byte_sum(data1.data, length1) +
         byte_sum(data2.data, length2);
}

unsigned char MCS_Pdu_SDrq_Ex_Ref::encode(T120_Byte_Stream& out) {
  if (referenced_ == nullptr) return 1;
  // Zero means not computed yet; a value set beforehand is written as it stands.
  if (check_value == 0) check_value = do_check_sum();
  T120FieldWriter writer(out);
  referenced_->header(writer);
  // These take the place of the totals and check value in MCS_Pdu_SDrq_Ex::head, so the referenced
  // PDU's flags need kMcsFirstSegment for that layout to read back.
  out << (data1.data == nullptr ? 0u : data1.length) << (data2.data == nullptr ? 0u : data2.length) << check_value;
  visit(writer);
  return 1;
}

// The body comes back without a reference for the caller, who must take one. Many tags share a
// class, so the tag cannot be recovered from the body and is stored beside it.
MCS_Pdu* make_mcs_body(uint16_t tag) {
  switch (tag) {
    case 11: return new MCS_Pdu_ANrq();
    case 12: return new MCS_Pdu_ANcf();
    case 13: case 14: return new MCS_Pdu_DNrq();
    case 15: return new MCS_Pdu_CJrq();
    case 16: return new MCS_Pdu_CJcf();
    case 17: return new MCS_Pdu_CLrq();
    case 26: case 27: case 67: case 68: case 77: case 78: return new MCS_Pdu_SDrq();
    case 30: case 32: case 38: case 39: case 40: case 42: return new MCS_Pdu_TGrq();
    case 31: case 33: case 37: case 41: return new MCS_Pdu_TGcf();
    case 34: case 35: return new MCS_Pdu_TVrq();
    case 36: return new MCS_Pdu_TVrs();
    case 43: return new MCS_Pdu_TTcf();
    case 44: case 53: return new MCS_Pdu_KSrq();
    case 45: case 47: case 49: case 51: case 52: case 54: return new MCS_Pdu_KSFrq();
    case 46: return new MCS_Pdu_KScf();
    case 48: case 50: case 55: return new MCS_Pdu_KCArq();
    case 56: return new MCS_Pdu_FSrq();
    case 57: return new MCS_Pdu_FFrq();
    case 58: return new MCS_Pdu_FAin();
    case 59: return new MCS_Pdu_KRcf2();
    case 60: return new MCS_Pdu_KRrq2();
    case 62: case 63: case 69: case 70: return new MCS_Pdu_SDrq_Ex();
    case 64: return new MCS_Pdu_TRSrq();
    case 65: case 66: return new MCS_Pdu_SDrq_Ex_Ref();
    case 71: case 74: return new MCS_Pdu_KSrqEx();
    case 72: return new MCS_Pdu_KScfEx();
    case 73: return new MCS_Pdu_KRrqEx();
    case 75: case 76: return new MCS_Pdu_SDrq_Flv();
    case 80: case 81: return new MCS_Pdu_SDrq_H264_Data();
    case 82: case 83: return new MCS_Pdu_SDrq_H264_Cmd();
    case 100: return new MCS_Pdu_SDrq2();
    case 105: return new MCS_Pdu_KSrq2();
    default: return nullptr;
  }
}

void MCS_Pdu_Domain::set_body(uint16_t tag, MCS_Pdu* body) {
  if (body != nullptr) body->add_reference();
  t120_release(body_);
  body_ = body;
  tag_ = tag;
}

unsigned char MCS_Pdu_Domain::encode(T120_Byte_Stream& out) {
  if (body_ == nullptr) t120_throw();
  out << tag_;
  return body_->encode(out);
}

unsigned char MCS_Pdu_Domain::decode(T120_Byte_Stream&) { t120_throw(); }

unsigned char MCS_Pdu_Domain::decode(T120_Byte_Stream& in, T120_Data_Packet* packet) {
  if (packet == nullptr) t120_throw();
  // Packet-backed data points into the stream's bytes, so they must be the
  // packet's own.
  const auto begin = reinterpret_cast<uintptr_t>(packet->get_packet_buffer());
  const auto data = reinterpret_cast<uintptr_t>(in.get_data());
  // The order matters: data below begin would make the unsigned difference wrap. For 1000 raw
  // bytes and a stream starting at 200, a limit of 800 passes and 801 throws.
  if (begin == 0 || !in.bounded() || data < begin ||
      data - begin + uint64_t{in.limit()} > packet->get_raw_length()) {
    t120_throw();
  }
  uint16_t tag = 0;
  in >> tag;
  MCS_Pdu* body = make_mcs_body(tag);
  if (body == nullptr) t120_throw();
  // Handing the body over before reading it means a throw in decode does not leak it. An unknown
  // tag throws earlier and leaves the previous body in place.
  set_body(tag, body);
  if (auto* backed = dynamic_cast<MCS_Packet_Pdu*>(body)) backed->bind_packet(packet);
  return body->decode(in);
}

uint32_t MCS_Pdu_Domain::calc_encode_buf_size() {
  if (body_ == nullptr) return 2;
  // The 2 is the tag. The sum is capped because a body size of 0xFFFFFFFF would otherwise wrap to
  // 1 and give a far too small buffer.
  return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{body_->calc_encode_buf_size()} + 2, UINT32_MAX));
}
