/*
 * Builds, fills in and reads RTP packet headers in network byte order. The member functions work
 * on the frame's own or a borrowed buffer, and m_bOwn decides at destruction whether it is freed.
 * The static functions work on a packet in place; CSRC entries and an extension move its payload
 * start, so their payload lookup goes through the header size.
 */
#include "audio/AudioEngine/common/rtp_frame.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioEngine/common/tnd_ae_byte_order.h"

RTP_Frame::RTP_Frame()
    : m_pBuffer(new unsigned char[kDefaultBufferSize]()), m_bOwn(1), m_nPayloadSize(0), m_nFrameSize(0) {
  m_pBuffer[0] = 0x80;
}

RTP_Frame::RTP_Frame(unsigned char* bytes, int length) : m_bOwn(1) {
  const int copied = bytes != nullptr ? std::max(length, 0) : 0;
  // A 4-byte packet gets a 12-byte buffer with 8 zero bytes behind it, frame size 4 and payload
  // size 0.
  m_pBuffer = new unsigned char[std::max(copied, kFixedHeaderSize)]();
  if (copied > 0) std::memcpy(m_pBuffer, bytes, static_cast<size_t>(copied));
  m_nFrameSize = copied;
  m_nPayloadSize = std::max(copied - kFixedHeaderSize, 0);
}

RTP_Frame::RTP_Frame(unsigned char* buffer, int headerLength, int payloadLength)
    : m_pBuffer(buffer), m_bOwn(0), m_nPayloadSize(payloadLength),
      m_nFrameSize(headerLength + payloadLength) {}

RTP_Frame::~RTP_Frame() {
  if (m_bOwn) delete[] m_pBuffer;
}

void RTP_Frame::set_extension(bool on) {
  m_pBuffer[0] = static_cast<unsigned char>(on ? (m_pBuffer[0] | 0x10) : (m_pBuffer[0] & ~0x10));
}

uint32_t RTP_Frame::get_contrib_source(int i) const {
  if (i < 0 || i >= get_contrib_src_count()) return 0;
  const long end = kFixedHeaderSize + 4L * (i + 1);
  // The count in the first byte may promise more entries than the frame holds: entry 1 needs 12 +
  // 4 x 2 = 20 bytes.
  if (end > m_nFrameSize) return 0;
  return Read32(m_pBuffer + kFixedHeaderSize + 4 * i);
}

void RTP_Frame::set_marker(bool on) {
  m_pBuffer[1] = static_cast<unsigned char>(on ? (m_pBuffer[1] | 0x80) : (m_pBuffer[1] & 0x7F));
}

void RTP_Frame::set_payload_type(int pt) {
  m_pBuffer[1] = static_cast<unsigned char>((m_pBuffer[1] & 0x80) | (pt & 0x7F));
}

void RTP_Frame::set_sync_source(uint32_t s) {
  const uint32_t net = host_to_net_long_streaming(s);
  std::memcpy(m_pBuffer + 8, &net, 4);
}

void RTP_Frame::set_sequence_number(unsigned char* p, uint16_t n) {
  const uint16_t net = host_to_net_short_streaming(n);
  std::memcpy(p + 2, &net, 2);
}

void RTP_Frame::set_timestamp(unsigned char* p, uint32_t t) {
  const uint32_t net = host_to_net_long_streaming(t);
  std::memcpy(p + 4, &net, 4);
}

int RTP_Frame::get_header_size(const unsigned char* p) {
  if (p == nullptr) return 0;
  int size = kFixedHeaderSize + 4 * (p[0] & 0x0F);
  // With 2 CSRCs and an extension of 3 words, size is 20 here, the length sits in bytes 22 and 23,
  // and the result is 20 + 4 + 12 = 36.
  if (p[0] & 0x10) size += 4 + 4 * ((p[size + 2] << 8) | p[size + 3]);
  return size;
}

unsigned char* RTP_Frame::get_payload_ptr(unsigned char* p) {
  return p == nullptr ? nullptr : p + get_header_size(p);
}

unsigned char* RTP_Frame::get_extension(uint16_t, unsigned char* p) {
  if (p == nullptr || !(p[0] & 0x10)) return nullptr;
  return p + 16 + 4 * (p[0] & 0x0F);
}

int RTP_Frame::get_header_size(const unsigned char* p, int length) {
  if (p == nullptr || length < kFixedHeaderSize) return -1;
  long size = kFixedHeaderSize + 4L * (p[0] & 0x0F);
  if (p[0] & 0x10) {
    // The extension's own 4 bytes must lie inside the packet before its length field is read.
    if (size + 4 > length) return -1;
    size += 4 + 4L * ((p[size + 2] << 8) | p[size + 3]);
  }
  // Equality passes: a packet that is all header has an empty payload, and the pointer form then
  // answers one past its end.
  return size <= length ? static_cast<int>(size) : -1;
}

unsigned char* RTP_Frame::get_payload_ptr(unsigned char* p, int length) {
  const int size = get_header_size(p, length);
  return size < 0 ? nullptr : p + size;
}
