// An RTP packet (RFC 3550) in one owned buffer. The accessors read and write
// the fixed header, the CSRC list and one header extension in place, in
// network byte order; payload and packet sizes are recorded beside them.
//
// Buffers: a packet built with a size records exactly that buffer size; one
// wrapped from received bytes has at least kRecvBufferSize bytes. Every
// buffer has room for the largest header without an extension body
// (kHeaderRoom), so the header getters never read past it, also on packets
// shorter than their header claims.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

// A tag that travels with the packet: 1 after construction; on delivered
// packets 0 marks a complete frame, 1 an incomplete one.
using _packet_type_t = int32_t;

class QVX_EXPORT CRTPPacket {
 public:
  static constexpr int kFixedHeaderSize = 12;
  static constexpr int kRecvBufferSize = 1248;
  // Fixed header, 15 CSRCs and an extension header.
  static constexpr int kHeaderRoom = 12 + 15 * 4 + 4;

  // Exactly `size` zeroed bytes, version 2, sizes 0.
  explicit CRTPPacket(int size);
  // Wraps received bytes: max(kRecvBufferSize, length) bytes, then from_buffer.
  CRTPPacket(unsigned char* data, int length);
  CRTPPacket(const CRTPPacket& other);
  CRTPPacket& operator=(const CRTPPacket& other);
  virtual ~CRTPPacket();

  // Copies `length` bytes in, growing the buffer to exactly `length` when
  // it is smaller; returns the header size. Fewer than 12 bytes are kept
  // with a zeroed rest of the fixed header, payload size 0, and answer 0:
  // such a packet never validates.
  int from_buffer(unsigned char* data, int length);
  void reset();

  // Fixed header.
  int get_version() const;
  void set_version(int v);
  bool get_pad_flag() const;
  bool get_extension_flag() const;
  void set_extension_flag(bool on);
  int get_contrib_src_count() const;
  bool get_marker_flag() const;
  void set_marker_flag(bool on);
  int get_payload_type() const;
  void set_payload_type(int t);  // t <= 0x7f; the marker bit stays
  unsigned short get_sequence_number() const;
  void set_sequence_number(unsigned short seq);
  unsigned int get_timestamp() const;
  void set_timestamp(unsigned int ts);
  unsigned int get_sync_source() const;
  void set_sync_source(unsigned int ssrc);

  // CSRC list. set_contrib_source grows CC to idx + 1 when needed and moves
  // the recorded payload with the header end; sizes are not updated. Call it
  // before the extension is added and the payload written. Nothing changes
  // when the moved payload would not fit the buffer.
  unsigned int get_contrib_source(int idx) const;  // idx < CC
  void set_contrib_source(int idx, unsigned int csrc);  // idx <= 15

  // Header extension. get_extension copies at most *len body bytes of an
  // extension with this profile (1), else answers 0 and leaves *len alone.
  // set_extension adds the one extension, zero-padded to whole words, and
  // moves the recorded payload behind it; nothing when X is set already or
  // the result would not fit the buffer. Sizes are not updated.
  int get_extension(unsigned short profile, unsigned char* dst, int* len) const;
  void set_extension(unsigned short profile, const unsigned char* src, int len);

  // Sizes and the raw buffer.
  int get_header_size() const;
  unsigned char* get_payload_ptr() const { return m_buffer + get_header_size(); }
  int get_payload_size() const { return m_payload_size; }
  void set_payload_size(int n);
  int get_packet_size() const { return m_packet_size; }
  unsigned char* get_buffer() const { return m_buffer; }
  int get_buffer_size() const { return m_buffer_size; }
  operator char*() { return reinterpret_cast<char*>(m_buffer); }
  operator char const*() const { return reinterpret_cast<const char*>(m_buffer); }
  _packet_type_t get_packet_type() const { return m_packet_type; }
  void set_packet_type(_packet_type_t type) { m_packet_type = type; }

  // 1 for a well-formed RTP packet (not an RTCP type seen through the
  // payload-type field), else 0.
  int validate() const;

 private:
  // A zeroed buffer recorded as `size` bytes; Allocated() bytes are there.
  void Allocate(int size);
  int Allocated() const { return m_buffer_size > kHeaderRoom ? m_buffer_size : kHeaderRoom; }
  unsigned int Read32(int offset) const;
  void Write32(int offset, unsigned int value);

  unsigned char* m_buffer = nullptr;
  int32_t m_payload_size = 0;
  int32_t m_packet_size = 0;
  int32_t m_buffer_size = 0;
  _packet_type_t m_packet_type = 1;
};

class QVX_EXPORT CRTCPPacket {
 public:
  // 1 when data holds a compound RTCP packet: the first packet of version 2
  // without padding and of type 200..204, every packet of version 2, the
  // length fields ending exactly at `length`, padding only on the last.
  static int validate(const unsigned char* data, int length);
};

// Network order <-> host order.
QVX_EXPORT unsigned int net_to_host_long(unsigned int v);
QVX_EXPORT unsigned int host_to_net_long(unsigned int v);
QVX_EXPORT unsigned short net_to_host_short(unsigned short v);
QVX_EXPORT unsigned short host_to_net_short(unsigned short v);
// Reverses `size` bytes in place (size > 0).
QVX_EXPORT void swap(void* data, int size);
