// The two FEC packet formats. Both carry a 12-byte RTP header and the FEC
// header right after it, and both read their fields relative to the payload
// pointer.
//
// XOR (CRTPFECPacket): P, X, CC and M of its RTP header are recovery values
// of the protected packets, not a description of the packet, so its header
// is always 12 bytes. Then SN base (2), length recovery (2), E bit and PT
// recovery (1), a 24-bit mask whose bit 23 - d stands for SN base + d, and
// TS recovery (4); the XOR of the protected bytes from offset 12 follows.
//
// Reed-Solomon (CRTPRSPacket): RS SN base (2), RS recover length (2), RS
// index (1), RS count (1), RS mask = number of media packets (1), reserved
// (1); the parity data starts at offset 20.
#pragma once

#include "video/rtp/vlx_rtp_packet.h"

class QVX_EXPORT CRTPFECPacket : public CVlxRtpPacket {
 public:
  CRTPFECPacket(unsigned char* data, int len);
  explicit CRTPFECPacket(int capacity);
  CRTPFECPacket(CRTPFECPacket& other);

  ~CRTPFECPacket() override;
  unsigned int get_contrib_source(int i) const override;
  void set_contrib_source(int i, unsigned int csrc) override;
  int get_header_size() const override;
  bool get_extension(unsigned short profile, unsigned char* out, int* len) const override;
  void set_extension(unsigned short profile, unsigned char* data, int len) override;
  bool validate() override;

  unsigned short get_fec_sequence_number_base() const;
  void set_fec_sequence_number_base(unsigned short sn);
  unsigned short get_fec_recover_length() const;
  void set_fec_recover_length(unsigned short len);
  bool get_fec_extension_flag() const;
  void set_fec_extension_flag(bool on);
  unsigned char get_fec_recover_payload_type() const;
  void set_fec_recover_payload_type(unsigned char pt);  // 0..127, keeps E
  unsigned int get_fec_mask() const;
  void set_fec_mask(unsigned int mask);  // below 2^24, keeps E and PT recovery
  unsigned int get_fec_recover_timestamp() const;
  void set_fec_recover_timestamp(unsigned int ts);

  // The recovery bits of the packet's own RTP header.
  bool get_fec_recover_pad_flag() const { return get_pad_flag(); }
  bool get_fec_recover_extension_flag() const { return get_extension_flag(); }
  int get_fec_recover_contrib_src_count() const { return get_contrib_src_count(); }
  bool get_fec_recover_marker_flag() const { return get_marker_flag(); }
};

class QVX_EXPORT CRTPRSPacket : public CVlxRtpPacket {
 public:
  CRTPRSPacket(unsigned char* data, int len);
  explicit CRTPRSPacket(int capacity);  // encoding buffer kind
  CRTPRSPacket(CRTPRSPacket& other);
  ~CRTPRSPacket() override;

  unsigned short get_rs_sequence_number_base() const;
  void set_rs_sequence_number_base(unsigned short sn);
  unsigned short get_rs_recover_length() const;
  void set_rs_recover_length(unsigned short len);
  unsigned char get_rs_index() const;
  void set_rs_index(unsigned char i);
  unsigned char get_rs_count() const;
  void set_rs_count(unsigned char m);
  unsigned char get_rs_mask() const;
  void set_rs_mask(unsigned char k);
};
