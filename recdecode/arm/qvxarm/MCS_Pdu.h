// Base of the GCC and MCS PDU bodies. Each body lists its fields once, in
// wire order, in a member template `fields(F&)`; the reader, the writer and
// the size bound all walk that one list, so they cannot drift apart.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "recdecode/arm/qvxarm/T120_Byte_Stream.h"
#include "recdecode/arm/qvxarm/T120_Object.h"
#include "recdecode/arm/qvxarm/tndConfId.h"

class T120_Data_Packet;

// Counted user data: owned bytes, or (packet-backed) bytes inside a packet
// that the body holds a reference to.
struct MCS_User_Data {
  uint32_t length = 0;
  unsigned char* data = nullptr;
  std::unique_ptr<unsigned char[]> owned;

  // Copies N bytes into a new owned array, kept NUL-terminated.
  void assign(const unsigned char* bytes, uint32_t n);
  void clear() {
    owned.reset();
    data = nullptr;
    length = 0;
  }
};

struct GCC_Session_Key {
  uint16_t session_type = 0;
  uint32_t session_id = 0;

  static GCC_Session_Key unset() { return {255, 0xFFFFFFFF}; }
  friend auto operator<=>(const GCC_Session_Key&, const GCC_Session_Key&) = default;
};

class MCS_Pdu;

// A record inside a body lists its fields the same way and gives its fixed
// bound as kBound.
template <class T>
concept T120Record = requires { T::kBound; };

// One walk over a field list: reading, writing or adding up the bound.
class T120Fields {
 public:
  virtual ~T120Fields() = default;
  // True when the walk gives the fields their values.
  virtual bool reads() const = 0;

  virtual void u8(uint8_t& v) = 0;
  virtual void u16(uint16_t& v) = 0;
  virtual void u32(uint32_t& v) = 0;
  void key(GCC_Session_Key& k) {
    u16(k.session_type);
    u32(k.session_id);
  }
  // A counted text into a buffer of SIZE bytes: at most SIZE - 1 characters.
  virtual void text(char* buffer, uint32_t size) = 0;
  template <size_t N>
  void text(char (&buffer)[N]) {
    text(buffer, N);
  }
  virtual void bytes(uint8_t* raw, uint32_t n) = 0;
  template <size_t N>
  void bytes(uint8_t (&raw)[N]) {
    bytes(raw, N);
  }
  virtual void confid(tndConfId& id) = 0;
  // User data: lengths above MAX are refused; at most BOUND_CAP of it counts
  // for the bound; with BYTES false only the length is on the wire.
  virtual void ud(MCS_User_Data& ud, uint32_t max = UINT32_MAX, uint32_t bound_cap = UINT32_MAX, bool bytes = true) = 0;
  // A body inside this one.
  virtual void nested(MCS_Pdu& body) = 0;

  template <T120Record T>
  void item(T& record) {
    add_bound(T::kBound);
    record.fields(*this);
  }
  // A u16 count (at most MAX) and that many records; COUNT_BOUND is what the
  // count adds to the bound.
  template <T120Record T>
  void list16(std::vector<T>& records, uint32_t max, uint32_t count_bound = 0) {
    add_bound(count_bound);
    const size_t n = count(records.size(), max, 2);
    if (reads()) {
      records.clear();
      records.resize(n);
    }
    for (T& record : records) item(record);
  }
  // A count of WIDTH bytes (2 or 4), at most MAX, and that many u32.
  void numbers(std::vector<uint32_t>& values, uint32_t max, int width) {
    const size_t n = count(values.size(), max, width);
    if (reads()) values.assign(n, 0);
    add_bound(uint64_t{4} * n);
    for (uint32_t& v : values) u32(v);
  }

 protected:
  // Reads or writes a count of WIDTH bytes, refusing one above MAX.
  virtual size_t count(size_t current, uint32_t max, int width) = 0;
  virtual void add_bound(uint64_t) {}
};

class MCS_Pdu : public T120_Object {
 public:
  virtual unsigned char encode(T120_Byte_Stream& out);
  virtual unsigned char decode(T120_Byte_Stream& in);
  // The most bytes encode writes, in 32 bits (a bound, not the exact size).
  virtual uint32_t calc_encode_buf_size();

  // User data: a u32 length and the bytes. decode_ud checks the length
  // against the bytes left before allocating.
  static void decode_ud(T120_Byte_Stream& in, MCS_User_Data& ud);
  static void encode_ud(T120_Byte_Stream& out, const MCS_User_Data& ud);

  virtual void visit(T120Fields& f) = 0;
  // The part of the bound that does not depend on the field values.
  virtual uint32_t fixed_bound() const = 0;
};

// Declares a body's walk over its field list and its fixed bound.
#define T120_FIELD_LIST(bound)                               \
  void visit(T120Fields& f) override { fields(f); }          \
  uint32_t fixed_bound() const override { return bound; }

// A body whose members and field list fit on a few lines.
#define T120_BODY(base, name, bound, members, list) \
  class name : public base {                      \
   public:                                        \
    members                                       \
    template <class F>                            \
    void fields(F& f) {                           \
      list                                        \
    }                                             \
    T120_FIELD_LIST(bound)                        \
  };

class T120FieldReader : public T120Fields {
 public:
  // With a packet, user data stays in the packet's bytes.
  explicit T120FieldReader(T120_Byte_Stream& in, T120_Data_Packet* packet = nullptr) : in_(in), packet_(packet) {}

  bool reads() const override { return true; }
  void u8(uint8_t& v) override { in_ >> v; }
  void u16(uint16_t& v) override { in_ >> v; }
  void u32(uint32_t& v) override { in_ >> v; }
  void text(char* buffer, uint32_t size) override { in_.read_string(buffer, size); }
  void bytes(uint8_t* raw, uint32_t n) override { in_.read(raw, n); }
  void confid(tndConfId& id) override { in_ >> id; }
  void ud(MCS_User_Data& ud, uint32_t max, uint32_t bound_cap, bool bytes) override;
  void nested(MCS_Pdu& body) override { body.visit(*this); }
  T120_Byte_Stream& stream() { return in_; }

 protected:
  size_t count(size_t current, uint32_t max, int width) override;

 private:
  T120_Byte_Stream& in_;
  T120_Data_Packet* packet_;
};

class T120FieldWriter : public T120Fields {
 public:
  explicit T120FieldWriter(T120_Byte_Stream& out) : out_(out) {}

  bool reads() const override { return false; }
  void u8(uint8_t& v) override { out_ << v; }
  void u16(uint16_t& v) override { out_ << v; }
  void u32(uint32_t& v) override { out_ << v; }
  void text(char* buffer, uint32_t size) override;
  void bytes(uint8_t* raw, uint32_t n) override { out_.write(raw, n); }
  void confid(tndConfId& id) override { out_ << id; }
  void ud(MCS_User_Data& ud, uint32_t max, uint32_t bound_cap, bool bytes) override;
  void nested(MCS_Pdu& body) override { body.visit(*this); }
  T120_Byte_Stream& stream() { return out_; }
  // Where the first user-data byte landed (after its length field).
  uint32_t first_ud_position() const { return first_ud_position_; }

 protected:
  size_t count(size_t current, uint32_t max, int width) override;

 private:
  T120_Byte_Stream& out_;
  uint32_t first_ud_position_ = 0;
  bool ud_seen_ = false;
};

// Adds up the parts of the bound that depend on the field values, in 64
// bits so that no sum wraps.
class T120FieldSizer : public T120Fields {
 public:
  bool reads() const override { return false; }
  void u8(uint8_t&) override {}
  void u16(uint16_t&) override {}
  void u32(uint32_t&) override {}
  void text(char*, uint32_t) override {}
  void bytes(uint8_t*, uint32_t) override {}
  void confid(tndConfId& id) override { total_ += id.serializeLength(); }
  void ud(MCS_User_Data& ud, uint32_t, uint32_t bound_cap, bool) override { total_ += std::min(ud.length, bound_cap); }
  void nested(MCS_Pdu& body) override { total_ += body.calc_encode_buf_size(); }
  uint64_t total() const { return total_; }

 protected:
  size_t count(size_t current, uint32_t, int) override { return current; }
  void add_bound(uint64_t n) override { total_ += n; }

 private:
  uint64_t total_ = 0;
};
