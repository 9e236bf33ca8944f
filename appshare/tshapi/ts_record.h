// The machinery every share record class is built on. A record is a packed
// struct (a field's offset in memory is its offset on the wire) that lists
// its fields in wire order once, with TS_FIELDS; from that list it gets
// SerializeFrom, SerializeTo and GetPDUSize. Reading goes through a reader
// bounded by the fixed size, so no record looks past it.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "appshare/tshapi/ts_byte_order.h"
#include "appshare/tshapi/ts_mem_archive.h"

// Reads fields from a span; a read past the end yields zeros and sets the
// sticky failure flag (record readers are only handed whole fixed parts).
class TSFieldReader {
 public:
  explicit TSFieldReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  // Always inlined: a record's reader is a run of these, one per field.
  template <class T>
  [[gnu::always_inline]] T Get() {
    T value{};
    if constexpr (requires(T& t) { t.ReadFields(*this); }) {
      value.ReadFields(*this);
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
      static_assert(sizeof(typename T::value_type) == 1, "only byte arrays travel as they stand");
      if (Take(sizeof(T))) std::memcpy(value.data(), m_bytes.data() + m_position - sizeof(T), sizeof(T));
    } else {
      static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
      if (Take(sizeof(T))) TSReadStream(m_bytes.data() + m_position - sizeof(T), &value, sizeof(T));
    }
    return value;
  }
  void Skip(size_t n) { Take(n); }

  size_t Position() const { return m_position; }
  bool Failed() const { return m_failed; }

 private:
  [[gnu::always_inline]] bool Take(size_t n) {
    if (m_failed || m_bytes.size() - m_position < n) {
      m_failed = true;
      return false;
    }
    m_position += n;
    return true;
  }

  std::span<const uint8_t> m_bytes;
  size_t m_position = 0;
  bool m_failed = false;
};

// Writes fields into a span sized by the record; the writer never runs past
// it because the record's fixed size is the sum of its fields.
class TSFieldWriter {
 public:
  explicit TSFieldWriter(std::span<uint8_t> bytes) : m_bytes(bytes) {}

  template <class T>
  void Put(const T& value) {
    if constexpr (requires(const T& t) { t.WriteFields(*this); }) {
      value.WriteFields(*this);
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
      if (Room(sizeof(T))) std::memcpy(m_bytes.data() + m_position, value.data(), sizeof(T));
      m_position += sizeof(T);
    } else {
      static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
      if (Room(sizeof(T))) TSWriteStream(m_bytes.data() + m_position, &value, sizeof(T));
      m_position += sizeof(T);
    }
  }

  size_t Position() const { return m_position; }

 private:
  bool Room(size_t n) const { return m_position <= m_bytes.size() && m_bytes.size() - m_position >= n; }

  std::span<uint8_t> m_bytes;
  size_t m_position = 0;
};

// TS_FOR_EACH(m, a, b, c) expands to m(a) m(b) m(c), for up to 256 names.
#define TS_PARENS ()
#define TS_EXPAND(...) TS_EXPAND4(TS_EXPAND4(TS_EXPAND4(TS_EXPAND4(__VA_ARGS__))))
#define TS_EXPAND4(...) TS_EXPAND3(TS_EXPAND3(TS_EXPAND3(TS_EXPAND3(__VA_ARGS__))))
#define TS_EXPAND3(...) TS_EXPAND2(TS_EXPAND2(TS_EXPAND2(TS_EXPAND2(__VA_ARGS__))))
#define TS_EXPAND2(...) TS_EXPAND1(TS_EXPAND1(TS_EXPAND1(TS_EXPAND1(__VA_ARGS__))))
#define TS_EXPAND1(...) __VA_ARGS__
#define TS_FOR_EACH(macro, ...) __VA_OPT__(TS_EXPAND(TS_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define TS_FOR_EACH_HELPER(macro, a1, ...) \
  macro(a1) __VA_OPT__(TS_FOR_EACH_AGAIN TS_PARENS(macro, __VA_ARGS__))
#define TS_FOR_EACH_AGAIN() TS_FOR_EACH_HELPER

// Packed members cannot bind to references: fields are read by assignment
// and written by value.
#define TS_READ_FIELD(f) f = r.Get<std::remove_cvref_t<decltype(f)>>();
#define TS_WRITE_FIELD(f) w.Put(static_cast<std::remove_cvref_t<decltype(f)>>(f));
#define TS_SET_FIELD(f)                                            \
  {                                                                \
    auto v_ = f;                                                   \
    bool matched_ = false;                                         \
    const bool ok_ = TSSetNamedField(v_, #f, ts_name_, ts_value_, &matched_); \
    if (matched_) {                                                \
      if (ok_) f = v_;                                             \
      return ok_;                                                  \
    }                                                              \
  }
#define TS_FIELDS(...)                                                          \
  void ReadFields(TSFieldReader& r) { TS_FOR_EACH(TS_READ_FIELD, __VA_ARGS__) } \
  void WriteFields(TSFieldWriter& w) const { TS_FOR_EACH(TS_WRITE_FIELD, __VA_ARGS__) } \
  bool SetField(std::string_view ts_name_, std::string_view ts_value_) {        \
    TS_FOR_EACH(TS_SET_FIELD, __VA_ARGS__) return false;                        \
  }

// For tools that write records from text: sets the field called name (a
// nested record's field as "outer.inner") from a decimal or 0x number, or
// a byte array from hex digits. *matched says whether the name was this
// field's; false when it was but the value does not parse or fit.
bool TSParseFieldNumber(std::string_view text, int64_t* out);
bool TSParseFieldHex(std::string_view text, uint8_t* out, size_t size);
template <class T>
bool TSSetNamedField(T& field, std::string_view field_name, std::string_view name, std::string_view value,
                     bool* matched) {
  if constexpr (requires(T& t) { t.SetField(name, value); }) {
    if (name.size() <= field_name.size() || name.substr(0, field_name.size()) != field_name ||
        name[field_name.size()] != '.')
      return false;
    *matched = true;
    return field.SetField(name.substr(field_name.size() + 1), value);
  } else {
    if (name != field_name) return false;
    *matched = true;
    if constexpr (requires { std::tuple_size<T>::value; }) {
      return TSParseFieldHex(value, field.data(), field.size());
    } else {
      int64_t v = 0;
      if (!TSParseFieldNumber(value, &v)) return false;
      using S = std::make_signed_t<T>;
      using U = std::make_unsigned_t<T>;
      if (v < int64_t(std::numeric_limits<S>::min()) || v > int64_t(std::numeric_limits<U>::max())) return false;
      field = T(v);
      return true;
    }
  }
}

// The operations every record class has. Derived lists its fields with
// TS_FIELDS; Normalize (optional) fixes what the writer writes whatever
// the caller put there.
template <class Derived, uint32_t Size>
struct TSRecord {
  static constexpr uint32_t kSize = Size;

  // Reads the fixed part; the caller has checked that Size bytes are there.
  Derived& SerializeFrom(const uint8_t* src) {
    return SerializeFromChecked(std::span<const uint8_t>(src, Size));
  }
  // Refuses a span shorter than the fixed part and then changes nothing.
  bool SerializeFrom(std::span<const uint8_t> src) {
    if (src.size() < Size) return false;
    SerializeFromChecked(src.first(Size));
    return true;
  }
  // Appends the fixed part whole, or nothing; returns the archive position
  // (0 when the record did not fit).
  uint32_t SerializeTo(TSMemArchive& archive) const {
    std::array<uint8_t, Size> bytes{};
    WriteTo(bytes);
    return archive.Append(bytes.data(), Size, false);
  }
  void WriteTo(std::span<uint8_t, Size> bytes) const {
    static_assert(sizeof(Derived) == Size, "a record's fields add up to its fixed size");
    Derived copy = static_cast<const Derived&>(*this);
    copy.Normalize();
    TSFieldWriter w(bytes);
    copy.WriteFields(w);
  }
  uint32_t GetPDUSize() const { return Size; }
  uint32_t GetSize() const { return Size; }
  void Normalize() {}

 private:
  Derived& SerializeFromChecked(std::span<const uint8_t> src) {
    auto& self = static_cast<Derived&>(*this);
    TSFieldReader r(src);
    self.ReadFields(r);
    self.AfterRead();
    return self;
  }

 public:
  void AfterRead() {}
};

// Reads count records of T from the bytes after a fixed part (monitor
// records, rectangles, points, blocks); nullopt, with nothing read, when
// they do not all fit.
template <class T>
std::optional<std::vector<T>> TSReadRecords(std::span<const uint8_t> bytes, uint64_t count) {
  if (count > bytes.size() / T::kSize) return std::nullopt;
  std::vector<T> records(static_cast<size_t>(count));
  for (size_t i = 0; i < records.size(); ++i) records[i].SerializeFrom(bytes.data() + i * T::kSize);
  return records;
}
