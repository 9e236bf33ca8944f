/*
 * Turns a domain PDU into packet bytes on demand and gathers send-data segments back into whole
 * units. The buffer, offset and length getters trigger encoding on first use, so they can be
 * called in whatever order; when the body's bytes already sit in a bound packet, they answer from
 * that packet instead. On the reassembly side, the first append fixes the part sizes and the
 * identifying header, and later segments are matched against that header and copied in at the
 * received count.
 */
#include "recdecode/arm/qvxarm/MCS_Data_Packets.h"

#include <cstring>

void MCS_Data_Packet::attach_domain_pdu(uint16_t kind, MCS_Pdu* pdu) {
  auto* domain = new MCS_Pdu_Domain();
  domain->set_body(kind, pdu);
  attach_domain_pdu(domain);
}

void MCS_Data_Packet::attach_domain_pdu(MCS_Pdu_Domain* domain) {
  // The new reference comes before the old one is dropped, so attaching the PDU already held
  // cannot free it in between.
  if (domain != nullptr) domain->add_reference();
  t120_release(domain_);
  domain_ = domain;
}

T120_Data_Packet* MCS_Data_Packet::attached_packet() const {
  if (domain_ == nullptr || domain_->body() == nullptr) return nullptr;
  switch (domain_->tag()) {
    case 26: case 27: case 44: case 53: case 62: case 63: case 67: case 68: case 69: case 70: case 71:
    case 74: case 75: case 77: case 78: case 80: case 81: case 82: case 83: case 100: case 105:
      break;
    default:
      return nullptr;
  }
  // A body that owns its data gives a null packet here, and the getters then fall back to this
  // object's own buffer.
  auto* backed = dynamic_cast<MCS_Packet_Pdu*>(domain_->body());
  return backed != nullptr ? backed->packet() : nullptr;
}

bool MCS_Data_Packet::encode() {
  if (domain_ == nullptr || domain_->body() == nullptr) return true;
  // Set only once a body exists, so a getter called before anything is attached leaves encoding
  // still to be done.
  encoded_ = true;
  if (attached_packet() != nullptr) return true;
  const uint32_t size = domain_->calc_encode_buf_size();
  if (size == 0) return true;
  unsigned char* buffer = T120_Data_Packet::alloc_buffer(size);
  if (buffer == nullptr) return false;
  T120_Byte_Stream out{std::span<uint8_t>(buffer, size)};
  domain_->encode(out);
  set_packet_offset(0);
  // The computed size only sizes the buffer; the length is what the stream actually wrote.
  set_packet_length(out.tell());
  return true;
}

unsigned char* MCS_Data_Packet::get_packet_buffer() {
  if (!encoded_) encode();
  if (T120_Data_Packet* inner = attached_packet()) return inner->get_packet_buffer();
  return T120_Data_Packet::get_packet_buffer();
}

uint32_t MCS_Data_Packet::get_packet_offset() {
  if (!encoded_) encode();
  if (T120_Data_Packet* inner = attached_packet()) return inner->get_packet_offset();
  return T120_Data_Packet::get_packet_offset();
}

uint32_t MCS_Data_Packet::get_packet_length() {
  if (!encoded_) encode();
  if (T120_Data_Packet* inner = attached_packet()) return inner->get_packet_length();
  return T120_Data_Packet::get_packet_length();
}

bool MCS_Data_Packet::is_sd_and_to_channel(uint32_t channel) const {
  if (domain_ == nullptr || domain_->body() == nullptr) return false;
  MCS_Pdu* body = domain_->body();
  // The wrapper is not itself an MCS_Pdu_SDrq, so its inner request has to be unwrapped for the
  // next cast to match.
  if (auto* two = dynamic_cast<MCS_Pdu_SDrq2*>(body)) body = two->inner;
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq*>(body)) return send->b == channel;
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq_Ex*>(body)) return send->b == channel;
  if (auto* send = dynamic_cast<MCS_Pdu_SDrq_Flv*>(body)) return send->value3 == channel;
  // The H.264 bodies answer for every channel but their own.
  if (auto* video = dynamic_cast<MCS_Pdu_SDrq_H264_Data*>(body)) return video->b != channel;
  if (auto* command = dynamic_cast<MCS_Pdu_SDrq_H264_Cmd*>(body)) return command->value3 != channel;
  return false;
}

// Does no bounds check of its own: callers first prove that the data fits behind the bytes already
// received.
void MCS_User_Data_Packet::append(unsigned char* buffer, uint32_t& received, const MCS_User_Data& data) {
  if (data.length == 0 || data.data == nullptr) return;
  std::memcpy(buffer + received, data.data, data.length);
  received += data.length;
}

namespace {
// Null data counts as zero bytes whatever its length says, just as append skips it, so the bounds
// check and the received count agree.
uint32_t data_length(const MCS_User_Data& data) { return data.data == nullptr ? 0 : data.length; }
}  // namespace

template <class Segment>
bool MCS_User_Data_Packet::append_one_part(const Segment* segment) {
  // A null part 1 marks a unit not yet started. A segment without the first-segment flag decodes
  // with a total of 0, so if it arrives first, its data is refused below.
  if (part1_ == nullptr) {
    part1_ = std::make_unique_for_overwrite<unsigned char[]>(segment->total_length);
    part1_total_ = segment->total_length;
    extra_value_ = segment->extension;
    part1_received_ = 0;
    take_header(segment);
  }
  // Summed in 64 bits, as 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass. With a total of 100
  // and 90 received, 10 more bytes fit and 11 are refused.
  if (uint64_t{part1_received_} + data_length(segment->data) > part1_total_) return false;
  append(part1_.get(), part1_received_, segment->data);
  return true;
}

bool MCS_User_Data_Packet::append_sdin(const MCS_Pdu_SDrq* segment) { return append_one_part(segment); }

bool MCS_User_Data_Packet::append_sdin_h264_data(const MCS_Pdu_SDrq_H264_Data* segment) {
  return append_one_part(segment);
}

bool MCS_User_Data_Packet::append_sdin_ex(const MCS_Pdu_SDrq_Ex* segment) {
  // Part 1 stands for both parts here; they are allocated together from the two totals.
  if (part1_ == nullptr) {
    part1_ = std::make_unique_for_overwrite<unsigned char[]>(segment->total_length1);
    part2_ = std::make_unique_for_overwrite<unsigned char[]>(segment->total_length2);
    part1_total_ = segment->total_length1;
    part2_total_ = segment->total_length2;
    extra_value_ = segment->check_value;
    part1_received_ = part2_received_ = 0;
    take_header(segment);
  }
  // Both blocks are checked before either is copied, so a refusal never leaves one part ahead of
  // the other.
  if (uint64_t{part1_received_} + data_length(segment->data1) > part1_total_ ||
      uint64_t{part2_received_} + data_length(segment->data2) > part2_total_) {
    return false;
  }
  append(part1_.get(), part1_received_, segment->data1);
  append(part2_.get(), part2_received_, segment->data2);
  return true;
}

// The appends keep received at or below the total, so the subtractions cannot wrap: 60 of 100
// received clears 40 bytes from offset 60. The counts stay as they are.
void MCS_User_Data_Packet::zero_unfilled() {
  if (part1_ != nullptr) std::memset(part1_.get() + part1_received_, 0, part1_total_ - part1_received_);
  if (part2_ != nullptr) std::memset(part2_.get() + part2_received_, 0, part2_total_ - part2_received_);
}

bool MCS_User_Data_Packet::is_child_sdin(const MCS_Pdu_SDrq* segment) const {
  return segment->d == d_ && segment->a == a_ && segment->b == b_ && segment->c == c_;
}

// The segment's session key is not compared, so units that differ only in the key count as the
// same one.
bool MCS_User_Data_Packet::is_child_sdin_ex(const MCS_Pdu_SDrq_Ex* segment) const {
  return segment->d == d_ && segment->a == a_ && segment->b == b_ && segment->c == c_;
}

bool MCS_User_Data_Packet::is_child_sdin_h264(const MCS_Pdu_SDrq_H264_Data* segment) const {
  return segment->a == a_ && segment->b == b_ && segment->c == c_;
}
