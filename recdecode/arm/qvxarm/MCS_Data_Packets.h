// Packets that carry an encoded MCS domain PDU, and user data under
// reassembly from send-data segments.
#pragma once

#include <cstdint>
#include <memory>

#include "recdecode/arm/qvxarm/MCS_Domain.h"
#include "recdecode/arm/qvxarm/T120_Data_Packet.h"

class MCS_Data_Packet : public T120_Data_Packet {
 public:
  MCS_Data_Packet() { set_obj_key_prefix("MCS_Data_Packet_"); }
  ~MCS_Data_Packet() override { t120_release(domain_); }

  // A new domain PDU of KIND around PDU (which gets a reference from it).
  void attach_domain_pdu(uint16_t kind, MCS_Pdu* pdu);
  void attach_domain_pdu(MCS_Pdu_Domain* domain);
  MCS_Pdu_Domain* domain_pdu() const { return domain_; }

  // Encodes the domain PDU into the packet's buffer once; false when the
  // buffer cannot be had.
  bool encode();
  unsigned char* get_packet_buffer() override;
  uint32_t get_packet_offset() override;
  uint32_t get_packet_length() override;
  // True for a send-data body whose channel (the header value B) is CHANNEL.
  bool is_sd_and_to_channel(uint32_t channel) const;

  // The buffer belongs to the encoding.
  void release_buffer() override {}
  void attach_buffer(unsigned char*, uint32_t) override {}
  void detach_buffer(unsigned char*&, uint32_t&) override {}

  void AddRef() { add_reference(); }
  void ReleaseRef() { release_reference(); }
  unsigned char* GetPacketRawBuffer() { return get_packet_buffer(); }
  uint32_t GetPacketOffset() { return get_packet_offset(); }
  uint32_t GetPacketLength() { return get_packet_length(); }

 private:
  // The packet the inner PDU's user data lives in, for the kinds that have one.
  T120_Data_Packet* attached_packet() const;

  MCS_Pdu_Domain* domain_ = nullptr;
  bool encoded_ = false;
};

// One user-data unit under reassembly: D, A, B and C identify it; segments
// are stored all or nothing.
class MCS_User_Data_Packet : public T120_Data_Packet {
 public:
  MCS_User_Data_Packet() { set_obj_key_prefix("MCS_User_Data_Packet_"); }

  // False, storing nothing, when the segment would pass the announced total.
  bool append_sdin(const MCS_Pdu_SDrq* segment);
  bool append_sdin_ex(const MCS_Pdu_SDrq_Ex* segment);
  bool is_child_sdin(const MCS_Pdu_SDrq* segment) const;
  bool is_child_sdin_ex(const MCS_Pdu_SDrq_Ex* segment) const;
  // An H.264 data segment carries A, B and C but no D: D keeps its value
  // and plays no part in the match.
  bool append_sdin_h264_data(const MCS_Pdu_SDrq_H264_Data* segment);
  bool is_child_sdin_h264(const MCS_Pdu_SDrq_H264_Data* segment) const;

  // The parts are not cleared when made: their bytes past what was
  // received are undefined until zero_unfilled.
  void zero_unfilled();
  const unsigned char* part1() const { return part1_.get(); }
  const unsigned char* part2() const { return part2_.get(); }
  uint32_t part1_total() const { return part1_total_; }
  uint32_t part2_total() const { return part2_total_; }
  uint32_t part1_received() const { return part1_received_; }
  uint32_t part2_received() const { return part2_received_; }
  uint32_t extra_value() const { return extra_value_; }
  uint32_t a() const { return a_; }
  uint8_t d() const { return d_; }
  uint32_t b() const { return b_; }
  uint16_t c() const { return c_; }

 private:
  template <class Segment>
  void take_header(const Segment* segment) {
    a_ = segment->a;
    if constexpr (requires { segment->d; }) d_ = segment->d;
    b_ = segment->b;
    c_ = segment->c;
  }
  static void append(unsigned char* buffer, uint32_t& received, const MCS_User_Data& data);
  // The one-part segments: the first sizes part 1 and sets the header.
  template <class Segment>
  bool append_one_part(const Segment* segment);

  std::unique_ptr<unsigned char[]> part1_;
  uint32_t part1_total_ = 0;
  std::unique_ptr<unsigned char[]> part2_;
  uint32_t part2_total_ = 0;
  uint32_t part1_received_ = 0;
  uint32_t part2_received_ = 0;
  uint32_t extra_value_ = 0;
  uint32_t a_ = 0;
  uint8_t d_ = 0;
  uint32_t b_ = 0;
  uint16_t c_ = 3;
};
