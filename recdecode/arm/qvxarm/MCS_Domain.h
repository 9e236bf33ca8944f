// The MCS domain PDUs of a recording: a u16 tag and one body class per
// layout, in the same fixed-width big-endian form as the GCC PDUs.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "recdecode/arm/qvxarm/MCS_Pdu.h"
#include "recdecode/arm/qvxarm/T120_Data_Packet.h"

// Segmentation flags of the send-data and cache-data bodies.
inline constexpr uint8_t kMcsFirstSegment = 0x80;
inline constexpr uint8_t kMcsLastSegment = 0x40;

// A body whose user data either is owned, or (packet-backed) stays in the
// packet its stream reads, which the body then holds. Packet-backed bodies
// encode nothing: the packet already holds their bytes.
class MCS_Packet_Pdu : public MCS_Pdu {
 public:
  ~MCS_Packet_Pdu() override { t120_release(packet_); }
  unsigned char encode(T120_Byte_Stream& out) override;
  unsigned char decode(T120_Byte_Stream& in) override;
  // Takes a reference on PACKET and reads user data from it from now on.
  virtual void bind_packet(T120_Data_Packet* packet);
  virtual T120_Data_Packet* packet() const { return packet_; }

 private:
  T120_Data_Packet* packet_ = nullptr;
};

// Reads the fixed-width fields and user data of the session bodies from a
// bounded stream, through a position of its own that stays in a register,
// and hands the stream its position back. As with the reader, a field that
// does not fit throws and leaves the stream at that field.
class T120FieldCursor {
 public:
  T120FieldCursor(T120_Byte_Stream& in, T120_Data_Packet* packet)
      : in_(in), data_(in.get_data()), position_(in.tell()), limit_(in.limit()), packet_(packet) {}

  static constexpr bool reads() { return true; }
  void u8(uint8_t& v) { v = data_[take(1)]; }
  void u16(uint16_t& v) {
    uint16_t u;
    std::memcpy(&u, data_ + take(2), sizeof u);
    v = __builtin_bswap16(u);
  }
  void u32(uint32_t& v) {
    uint32_t u;
    std::memcpy(&u, data_ + take(4), sizeof u);
    v = __builtin_bswap32(u);
  }
  void key(GCC_Session_Key& k) {
    u16(k.session_type);
    u32(k.session_id);
  }
  void ud(MCS_User_Data& ud, uint32_t max = UINT32_MAX, uint32_t = UINT32_MAX, bool bytes = true) {
    uint32_t length = 0;
    u32(length);
    ud.clear();
    ud.length = length;
    if (!bytes || length == 0) return;
    if (length > max || length > limit_ - position_) fail(in_, position_);
    const unsigned char* at = data_ + position_;
    position_ += length;
    if (packet_ != nullptr) {
      // The bytes stay in the packet the body holds.
      ud.data = const_cast<unsigned char*>(at);
    } else {
      ud.assign(at, length);
    }
  }
  template <class Body>
  void nested(Body& body) {
    body.fields(*this);
  }
  void finish() { in_.seek(position_); }

 private:
  uint32_t take(uint32_t n) {
    if (uint64_t{position_} + n > limit_) fail(in_, position_);
    const uint32_t at = position_;
    position_ += n;
    return at;
  }
  [[noreturn]] static void fail(T120_Byte_Stream& in, uint32_t position) {
    in.seek(position);
    t120_throw();
  }

  T120_Byte_Stream& in_;
  const unsigned char* data_;
  uint32_t position_;
  uint32_t limit_;
  T120_Data_Packet* packet_;
};

// What BODY's decode does, with the field list walked by the cursor so that
// the fields read inline: for the hot session paths.
template <class Body>
void mcs_decode_fields(Body& body, T120_Byte_Stream& in) {
  if (!in.bounded() || in.tell() > in.limit()) {
    body.decode(in);
    return;
  }
  T120FieldCursor cursor(in, body.packet());
  body.fields(cursor);
  cursor.finish();
}

T120_BODY(MCS_Pdu, MCS_Pdu_ANrq, 1, uint8_t value = 0;, f.u8(value);)
T120_BODY(MCS_Pdu, MCS_Pdu_ANcf, 31, uint16_t result = 0; uint32_t user_id = 0;,
         f.u16(result); if (result == 0) f.u32(user_id);)
T120_BODY(MCS_Pdu, MCS_Pdu_DNrq, 6, uint16_t value = 64; std::vector<uint32_t> ids;,
         f.u16(value); f.numbers(ids, 4096, 4);)
T120_BODY(MCS_Pdu, MCS_Pdu_CLrq, 6, uint16_t value = 64; std::vector<uint32_t> ids;,
         f.u16(value); f.numbers(ids, 1024, 4);)
T120_BODY(MCS_Pdu, MCS_Pdu_CJrq, 31, uint32_t value1 = 0; uint32_t value2 = 0;, f.u32(value1); f.u32(value2);)
T120_BODY(MCS_Pdu, MCS_Pdu_CJcf, 31,
         uint8_t flags = 0; uint16_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint32_t value4 = 0;,
         f.u8(flags); f.u16(value1); f.u32(value2); f.u32(value3); if (flags & kMcsFirstSegment) f.u32(value4);)
T120_BODY(MCS_Pdu, MCS_Pdu_TGrq, 31, uint32_t value1 = 0; uint16_t value2 = 0;, f.u32(value1); f.u16(value2);)
T120_BODY(MCS_Pdu, MCS_Pdu_TGcf, 31, uint16_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0; uint16_t value4 = 0;,
         f.u16(value1); f.u32(value2); f.u16(value3); f.u16(value4);)
T120_BODY(MCS_Pdu, MCS_Pdu_TVrq, 31, uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0;,
         f.u32(value1); f.u16(value2); f.u32(value3);)
T120_BODY(MCS_Pdu, MCS_Pdu_TVrs, 31, uint16_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0;,
         f.u16(value1); f.u32(value2); f.u16(value3);)
T120_BODY(MCS_Pdu, MCS_Pdu_TTcf, 31, uint32_t value1 = 0; uint16_t value2 = 0; uint16_t value3 = 0;,
         f.u32(value1); f.u16(value2); f.u16(value3);)
// D, A, B (the channel) and C identify the user-data unit a segment belongs to.
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_SDrq, 26,
         uint8_t d = 0; uint32_t a = 0; uint32_t b = 0; uint16_t c = 0; uint8_t flags = 0;
         uint32_t total_length = 0; uint32_t extension = 0; MCS_User_Data data;,
         f.u8(d); f.u32(a); f.u32(b); f.u16(c); f.u8(flags);
         if (flags & kMcsFirstSegment) { f.u32(total_length); f.u32(extension); }
         f.ud(data);)
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_SDrq_Flv, 30,
         uint8_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint16_t value4 = 0; uint32_t value5 = 0;
         uint8_t flags = 0; uint32_t total_length = 0; uint32_t extension = 0; MCS_User_Data data;,
         f.u8(value1); f.u32(value2); f.u32(value3); f.u16(value4); f.u32(value5); f.u8(flags);
         if (flags & kMcsFirstSegment) { f.u32(total_length); f.u32(extension); }
         f.ud(data);)
// A, B (the channel) and C identify the H.264 unit a segment belongs to; it
// has no D.
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_SDrq_H264_Data, 40,
         uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0; uint32_t a = 0; uint32_t b = 0;
         uint16_t c = 0; uint8_t value7 = 0; uint32_t value8 = 0; uint8_t flags = 0;
         uint32_t total_length = 0; uint32_t extension = 0; MCS_User_Data data;,
         f.u32(value1); f.u16(value2); f.u32(value3); f.u32(a); f.u32(b); f.u16(c); f.u8(value7);
         f.u32(value8); f.u8(flags);
         if (flags & kMcsFirstSegment) { f.u32(total_length); f.u32(extension); }
         f.ud(data);)
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_SDrq_H264_Cmd, 33,
         uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint16_t value4 = 0; uint8_t value5 = 0;
         uint8_t value6 = 0; uint32_t value7 = 0;,
         f.u32(value1); f.u32(value2); f.u32(value3); f.u16(value4); f.u8(value5); f.u8(value6); f.u32(value7);)
// Two u32 together are the cache id; a non-zero status ends the body.
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_KSrq, 32,
         uint32_t cache_id1 = 0; uint32_t cache_id2 = 0; uint16_t status = 0; uint8_t flags = 0;
         uint32_t total_length = 0; uint32_t extension = 0; MCS_User_Data data;,
         f.u32(cache_id1); f.u32(cache_id2); f.u16(status);
         if (status == 0) {
           f.u8(flags);
           if (flags & kMcsFirstSegment) { f.u32(total_length); f.u32(extension); }
           f.ud(data);
         })
T120_BODY(MCS_Packet_Pdu, MCS_Pdu_KSrqEx, 64,
         uint32_t value1 = 0; uint32_t cache_id1 = 0; uint32_t cache_id2 = 0; uint32_t value2 = 0; uint32_t value3 = 0;
         uint8_t value4 = 1; uint32_t value5 = 16777216; GCC_Session_Key key; uint16_t status = 0;
         uint32_t value6 = 0; uint32_t value7 = 0; uint8_t flags = 0; uint32_t total_length = 0; uint32_t extension = 0;
         MCS_User_Data data;,
         f.u32(value1); f.u32(cache_id1); f.u32(cache_id2); f.u32(value2); f.u32(value3); f.u8(value4);
         f.u32(value5); f.key(key); f.u16(status); f.u32(value6); f.u32(value7);
         if (status == 0) {
           f.u8(flags);
           if (flags & kMcsFirstSegment) { f.u32(total_length); f.u32(extension); }
           f.ud(data);
         })
T120_BODY(MCS_Pdu, MCS_Pdu_KSFrq, 32, uint32_t value = 0;, f.u32(value);)
T120_BODY(MCS_Pdu, MCS_Pdu_KScf, 32, uint32_t value1 = 0; uint16_t value2 = 0;, f.u32(value1); f.u16(value2);)
T120_BODY(MCS_Pdu, MCS_Pdu_KCArq, 32, uint32_t value = 0;, f.u32(value);)
T120_BODY(MCS_Pdu, MCS_Pdu_KRrq2, 32, uint32_t value = 0;, f.u32(value);)
T120_BODY(MCS_Pdu, MCS_Pdu_KRrqEx, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint8_t value4 = 1; uint32_t value5 = 0;
         uint32_t value6 = 0;,
         f.u32(value1); f.u32(value2); f.u32(value3); f.u8(value4); f.u32(value5); f.u32(value6);)
T120_BODY(MCS_Pdu, MCS_Pdu_KScfEx, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint32_t value4 = 0; uint8_t value5 = 0;
         uint16_t value6 = 0; uint32_t value7 = 0; uint32_t value8 = 0;,
         f.u32(value1); f.u32(value2); f.u32(value3); f.u32(value4); f.u8(value5); f.u16(value6); f.u32(value7);
         f.u32(value8);)
T120_BODY(MCS_Pdu, MCS_Pdu_TRSrq, 32, uint32_t value = 0;, f.u32(value);)
T120_BODY(MCS_Pdu, MCS_Pdu_FSrq, 32, uint16_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0;,
         f.u16(value1); f.u32(value2); f.u32(value3);)
T120_BODY(MCS_Pdu, MCS_Pdu_FFrq, 32, uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0;,
         f.u32(value1); f.u16(value2); f.u32(value3);)
T120_BODY(MCS_Pdu, MCS_Pdu_FAin, 32,
         uint32_t value1 = 0; std::vector<uint32_t> values; uint8_t value2 = 0; uint8_t value3 = 0; uint8_t value4 = 0;
         uint8_t value5 = 0;,
         f.u32(value1); f.numbers(values, 4096, 2); f.u8(value2); f.u8(value3); f.u8(value4); f.u8(value5);)

class MCS_Pdu_KRcf2 : public MCS_Pdu {
 public:
  MCS_Pdu_KRcf2() { conf_id.setConfType(TND_CONFID_INTEGER); }
  tndConfId conf_id;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint32_t value4 = 0xFFFFFFFF;
  uint8_t value5 = 0;
  template <class F>
  void fields(F& f) {
    f.confid(conf_id);
    f.u32(value1);
    f.u32(value2);
    f.u32(value3);
    f.u32(value4);
    f.u8(value5);
  }
  T120_FIELD_LIST(28)
};

// A send-data request inside a session header. The session id has 24 bits
// on the wire; the top byte of that word is a value of its own.
class MCS_Pdu_SDrq2 : public MCS_Packet_Pdu {
 public:
  MCS_Pdu_SDrq2() : inner(new MCS_Pdu_SDrq()) { inner->add_reference(); }
  ~MCS_Pdu_SDrq2() override { t120_release(inner); }
  uint8_t value = 0;
  uint16_t session_type = 0;
  uint8_t high_value = 0;
  uint32_t session_id = 0;
  MCS_Pdu_SDrq* inner;
  template <class F>
  void fields(F& f) {
    f.u8(value);
    f.u16(session_type);
    uint32_t packed = uint32_t{high_value} << 24 | (session_id & 0xFFFFFF);
    f.u32(packed);
    if (f.reads()) {
      high_value = static_cast<uint8_t>(packed >> 24);
      session_id = packed & 0xFFFFFF;
    }
    f.nested(*inner);
  }
  T120_FIELD_LIST(8)
  void bind_packet(T120_Data_Packet* packet) override { inner->bind_packet(packet); }
  T120_Data_Packet* packet() const override { return inner->packet(); }
};

class MCS_Pdu_KSrq2 : public MCS_Packet_Pdu {
 public:
  MCS_Pdu_KSrq2() : inner(new MCS_Pdu_KSrq()) { inner->add_reference(); }
  ~MCS_Pdu_KSrq2() override { t120_release(inner); }
  uint8_t value = 0;
  MCS_Pdu_KSrq* inner;
  template <class F>
  void fields(F& f) {
    f.u8(value);
    f.nested(*inner);
  }
  T120_FIELD_LIST(4)
  void bind_packet(T120_Data_Packet* packet) override { inner->bind_packet(packet); }
  T120_Data_Packet* packet() const override { return inner->packet(); }
};

// The extended send-data request: two user-data blocks. A first segment
// carries the totals of both and a check value.
class MCS_Pdu_SDrq_Ex : public MCS_Packet_Pdu {
 public:
  uint8_t value = 0;
  GCC_Session_Key key;
  uint8_t d = 0;
  uint32_t a = 0;
  uint32_t b = 0;
  uint16_t c = 0;
  uint8_t flags = 0;
  MCS_User_Data data1;
  MCS_User_Data data2;
  uint32_t total_length1 = 0;
  uint32_t total_length2 = 0;
  uint32_t check_value = 0;
  // Where data 1's first byte landed in the last encoding.
  uint32_t encode_position = 0;

  template <class F>
  void header(F& f) {
    f.u8(value);
    f.key(key);
    f.u8(d);
    f.u32(a);
    f.u32(b);
    f.u16(c);
    f.u8(flags);
  }
  template <class F>
  void head(F& f) {
    header(f);
    if (flags & kMcsFirstSegment) {
      f.u32(total_length1);
      f.u32(total_length2);
      f.u32(check_value);
    }
  }
  template <class F>
  void fields(F& f) {
    head(f);
    f.ud(data1);
    f.ud(data2);
  }
  T120_FIELD_LIST(41)
  unsigned char encode(T120_Byte_Stream& out) override;
  // The header, flags and, on a first segment, the totals and check value.
  unsigned char encode_head(T120_Byte_Stream& out);
  // Everything, even when packet-backed.
  unsigned char encode_pdu(T120_Byte_Stream& out);

  // Splits a container (flags 0xC0, data 2 the single byte 0, data 1 the
  // packed entries) into new owned PDUs appended to OUT, each holding one
  // reference. 1 when done; 0 after a warning, with OUT left empty. A
  // stream error inside an entry throws and keeps the entries made.
  unsigned char decode_multi_cs(std::list<MCS_Pdu_SDrq_Ex*>& out);
};

// The writer's form of a container entry: the header of a referenced PDU,
// then two data blocks and their check value.
class MCS_Pdu_SDrq_Ex_Ref : public MCS_Pdu {
 public:
  ~MCS_Pdu_SDrq_Ex_Ref() override { t120_release(referenced_); }
  // Takes a reference on PDU and drops the old one.
  void set_referenced(MCS_Pdu_SDrq_Ex* pdu);
  MCS_Pdu_SDrq_Ex* referenced() const { return referenced_; }

  MCS_User_Data data1;
  MCS_User_Data data2;
  uint32_t check_value = 0;

  unsigned char encode(T120_Byte_Stream& out) override;
  unsigned char decode(T120_Byte_Stream&) override { return 1; }
  // The byte sum of the two length fields and of both blocks.
  uint32_t do_check_sum() const;

  template <class F>
  void fields(F& f) {
    f.ud(data1);
    f.ud(data2);
  }
  T120_FIELD_LIST(41)

 private:
  MCS_Pdu_SDrq_Ex* referenced_ = nullptr;
};

// The body class of TAG with its defaults, or null for a tag no class has.
MCS_Pdu* make_mcs_body(uint16_t tag);

class MCS_Pdu_Domain : public T120_Object {
 public:
  ~MCS_Pdu_Domain() override { t120_release(body_); }

  // Writes the tag and the body; without a body, error 111.
  virtual unsigned char encode(T120_Byte_Stream& out);
  // A domain PDU is only read from a packet.
  virtual unsigned char decode(T120_Byte_Stream& in);
  // Reads the tag and the body; packet-backed bodies keep PACKET, which the
  // stream must read. Unknown tags are error 111.
  virtual unsigned char decode(T120_Byte_Stream& in, T120_Data_Packet* packet);
  virtual uint32_t calc_encode_buf_size();

  // Takes a reference on BODY and drops the old one.
  void set_body(uint16_t tag, MCS_Pdu* body);
  MCS_Pdu* body() const { return body_; }
  uint16_t tag() const { return tag_; }

 private:
  uint16_t tag_ = 0;
  MCS_Pdu* body_ = nullptr;
};
