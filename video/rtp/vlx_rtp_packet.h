// One RTP packet in an owned, aligned buffer: header accessors in network
// order, one-byte header-extension elements (find and insert), a validity
// check for received packets, and static accessors on raw packet bytes.
//
// A built packet keeps packet size = header size + payload size. Writers
// other than from_buffer and assignment never grow the buffer: the caller
// gives enough capacity (received and copied packets get at least 1300).
#pragma once

#include <cstdint>

#include "platform/base/export.h"

typedef int32_t _packet_type_t;  // 1 RTP packet, 0 depacketised NAL data

enum RTP_PACKET_TYPE : int32_t {
  RTP_PACKET_PLAIN = 0,
  RTP_PACKET_FOR_ENC_RS_FEC = 1,  // data at offset 20 on a 16-byte boundary
  RTP_PACKET_FOR_DEC_RS_FEC = 2,  // offset 40
};

class QVX_EXPORT CVlxRtpPacket {
 public:
  static constexpr int kMinCapacity = 1300;  // received and copied packets
  static constexpr int kFixedHeader = 12;
  static constexpr unsigned short kOneByteProfile = 0xBEDE;

  // Construction, copy and reset.
  explicit CVlxRtpPacket(int capacity);
  CVlxRtpPacket(int capacity, RTP_PACKET_TYPE kind);
  CVlxRtpPacket(unsigned char* data, int len);
  CVlxRtpPacket(unsigned char* data, int len, RTP_PACKET_TYPE kind);
  CVlxRtpPacket(CVlxRtpPacket& other);
  CVlxRtpPacket& operator=(CVlxRtpPacket const& other);

  // Virtual operations, in this slot order.
  virtual ~CVlxRtpPacket();
  virtual unsigned int get_contrib_source(int i) const;
  virtual void set_contrib_source(int i, unsigned int csrc);
  virtual int get_header_size() const;
  virtual bool get_extension(unsigned short profile, unsigned char* out, int* len) const;
  virtual void set_extension(unsigned short profile, unsigned char* data, int len);
  virtual bool validate();

  // Copies len received bytes in (growing the buffer when needed). Fewer
  // than 12 bytes leave an empty, zeroed packet, which validate fails.
  CVlxRtpPacket& from_buffer(unsigned char* data, int len);
  void reset();

  // Header fields.
  unsigned int get_version() const;
  void set_version(unsigned int v);
  bool get_pad_flag() const;
  void set_pad_flag(bool on);
  bool get_extension_flag() const;
  void set_extension_flag(bool on);
  int get_contrib_src_count() const;
  void set_contrib_src_count(int n);  // 0..15; moves nothing
  bool get_marker_flag() const;
  void set_marker_flag(bool on);
  unsigned int get_payload_type() const;
  void set_payload_type(unsigned int t);  // 0..127
  unsigned short get_sequence_number() const;
  void set_sequence_number(unsigned short sn);
  unsigned int get_timestamp() const;
  void set_timestamp(unsigned int ts);
  unsigned int get_sync_source() const;
  void set_sync_source(unsigned int ssrc);

  // Payload and buffer.
  unsigned char* get_payload_ptr() const;
  int get_payload_size() const { return m_payload_size; }
  void set_payload_size(int n);  // n must fit the capacity
  int get_packet_size() const { return m_packet_size; }
  int get_buffer_size() const { return m_capacity; }
  unsigned char* get_buffer() const { return m_buffer; }
  operator char*() const { return reinterpret_cast<char*>(m_buffer); }
  operator char const*() const { return reinterpret_cast<char const*>(m_buffer); }
  _packet_type_t get_packet_type() const { return m_packet_type; }
  void set_packet_type(_packet_type_t t) { m_packet_type = t; }

  // One-byte header-extension elements. Each element is passed whole,
  // header byte first, 1 to 17 bytes; the ids are not used to build bytes.
  // A refused insertion returns false and leaves the packet as it was.
  bool get_onebyte_extension_element(unsigned char id, unsigned char*& element, int& element_len) const;
  bool add_onebyte_extension_element(unsigned char id, unsigned char* element, int len);
  bool add_onebyte_extension_elements(unsigned char* ids, unsigned char** elements, int* lens, int count);

  // Static accessors on raw packet bytes; the caller guarantees the bytes
  // read are there, except for the forms that take len.
  static int get_header_size(unsigned char* p);
  // The header size when the whole header lies within len bytes, else 0.
  // Readers of received bytes use this one.
  static int get_header_size(unsigned char* p, int len);
  static unsigned char* get_payload_ptr(unsigned char* p);
  static unsigned char* get_extension(unsigned short profile, unsigned char* p, int len);
  static bool get_onebyte_extension_element(unsigned char* p, int len, unsigned char id, unsigned char*& element,
                                            int& element_len);
  static unsigned int get_timestamp(unsigned char* p);
  static void set_timestamp(unsigned char* p, unsigned int ts);
  static unsigned short get_sequence_number(unsigned char* p);
  static void set_sequence_number(unsigned char* p, unsigned short sn);
  static unsigned int get_payload_type(unsigned char* p);
  static unsigned int get_ssrc(unsigned char* p);

 protected:
  // An empty packet of that capacity, with no bytes copied: the FEC
  // packets copy through their own header size.
  struct NoCopy {};
  CVlxRtpPacket(NoCopy, int capacity, RTP_PACKET_TYPE kind, _packet_type_t tag);

 private:
  void Allocate(int capacity);
  void Empty();
  // Moves the bytes from `from` to the packet's end (header + payload
  // size) by shift bytes.
  void MovePayload(int from, int shift);

  // Packet fields, in this order.
  unsigned char* m_buffer = nullptr;
  int32_t m_payload_size = 0;
  int32_t m_packet_size = 0;
  int32_t m_capacity = 0;
  int32_t m_align_offset = 0;
  _packet_type_t m_packet_type = 1;
  RTP_PACKET_TYPE m_buffer_type = RTP_PACKET_PLAIN;
};

// Reed-Solomon buffers of capacity 1300; the argument is not used.
// The out-of-line destructors keep each class's vtable and type data in
// this library, so a user's library does not export copies of them.
class QVX_EXPORT CVlxRtpPacketForEncRsFEC : public CVlxRtpPacket {
 public:
  explicit CVlxRtpPacketForEncRsFEC(int unused = 0);
  ~CVlxRtpPacketForEncRsFEC() override;
};

class QVX_EXPORT CVlxRtpPacketForDecRsFEC : public CVlxRtpPacket {
 public:
  explicit CVlxRtpPacketForDecRsFEC(int unused = 0);
  ~CVlxRtpPacketForDecRsFEC() override;
};
