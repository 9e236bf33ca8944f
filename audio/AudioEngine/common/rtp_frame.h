// One RTP packet (RFC 3550 header) and readers of raw received packets.
//
// The member accessors work on the frame's own bytes and assume a header
// of 12 bytes or more there. The static readers take a received packet's
// raw bytes; the ones without a length trust the packet's CC and X fields,
// so received packets are read with the checked forms, which refuse a
// header (CSRCs, extension) longer than the packet.
#pragma once

#include <cstdint>

class RTP_Frame {
 public:
  static constexpr int kFixedHeaderSize = 12;
  static constexpr int kDefaultBufferSize = 1536;

  // Owns a zeroed buffer of 1536 bytes holding version 2; sizes 0.
  RTP_Frame();
  // Owns a copy of length bytes (at least a zeroed header's room, so a
  // short packet never reads outside it). Payload size = length - 12, or 0.
  RTP_Frame(unsigned char* bytes, int length);
  // Wraps the caller's buffer (headerLength + payloadLength bytes) without
  // owning it.
  RTP_Frame(unsigned char* buffer, int headerLength, int payloadLength);
  RTP_Frame(const RTP_Frame&) = delete;
  RTP_Frame& operator=(const RTP_Frame&) = delete;
  virtual ~RTP_Frame();

  // Header fields.
  int get_version() const { return m_pBuffer[0] >> 6; }
  void set_version(int v) { m_pBuffer[0] = static_cast<unsigned char>((m_pBuffer[0] & 0x3F) | ((v & 3) << 6)); }
  int get_pad() const { return (m_pBuffer[0] >> 5) & 1; }
  int get_extension() const { return (m_pBuffer[0] >> 4) & 1; }
  void set_extension(bool on);
  int get_contrib_src_count() const { return m_pBuffer[0] & 0x0F; }
  // CSRC entry i; 0 when the frame holds no such entry.
  uint32_t get_contrib_source(int i) const;
  int get_marker() const { return m_pBuffer[1] >> 7; }
  void set_marker(bool on);
  int get_payload_type() const { return m_pBuffer[1] & 0x7F; }
  void set_payload_type(int pt);  // keeps the marker; pt below 128
  uint16_t get_sequence_number() const { return get_sequence_number(m_pBuffer); }
  void set_sequence_number(uint16_t n) { set_sequence_number(m_pBuffer, n); }
  uint32_t get_timestamp() const { return get_timestamp(m_pBuffer); }
  void set_timestamp(uint32_t t) { set_timestamp(m_pBuffer, t); }
  uint32_t get_sync_source() const { return get_ssrc(m_pBuffer); }
  void set_sync_source(uint32_t s);

  // Payload and buffer. The member header size assumes no CSRCs or extension.
  int get_header_size() const { return kFixedHeaderSize; }
  unsigned char* get_payload_ptr() const { return m_pBuffer + kFixedHeaderSize; }
  int get_payload_size() const { return m_nPayloadSize; }
  void set_payload_size(int n) {
    m_nPayloadSize = n;
    m_nFrameSize = n + kFixedHeaderSize;
  }
  int get_frame_size() const { return m_nFrameSize; }
  unsigned char* get_buffer() const { return m_pBuffer; }

  // Raw received packets: the fixed header (12 bytes) must be there.
  static int get_payload_type(const unsigned char* p) { return p[1] & 0x7F; }
  static uint16_t get_sequence_number(const unsigned char* p) {
    return static_cast<uint16_t>((p[2] << 8) | p[3]);
  }
  static void set_sequence_number(unsigned char* p, uint16_t n);
  static uint32_t get_timestamp(const unsigned char* p) { return Read32(p + 4); }
  static void set_timestamp(unsigned char* p, uint32_t t);
  static uint32_t get_ssrc(const unsigned char* p) { return Read32(p + 8); }
  // 12 + 4 x CC, plus 4 + 4 x the extension length when X is set; 0 for null.
  static int get_header_size(const unsigned char* p);
  static unsigned char* get_payload_ptr(unsigned char* p);
  // The first extension data word when X is set, else null. The first
  // argument is not used.
  static unsigned char* get_extension(uint16_t unused, unsigned char* p);

  // Checked forms: -1 / null when the packet is shorter than its fixed
  // header, its CSRC list or its extension.
  static int get_header_size(const unsigned char* p, int length);
  static unsigned char* get_payload_ptr(unsigned char* p, int length);

 private:
  static uint32_t Read32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }

  unsigned char* m_pBuffer;
  uint8_t m_bOwn;
  int m_nPayloadSize;
  int m_nFrameSize;
};
