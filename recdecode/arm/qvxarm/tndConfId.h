// A conference id in integer or string form. The value is always kept as
// text, so both forms compare, print and convert the same way.
#pragma once

#include <cstdint>
#include <string>

enum TND_CONFID_TYPE : int32_t {
  TND_CONFID_NONE = 0,
  TND_CONFID_INTEGER = 1,
  TND_CONFID_STRING = 2,
};

class tndConfId {
 public:
  tndConfId() = default;
  tndConfId(const char* text);  // NOLINT: ids are built from texts freely
  tndConfId(const std::string& text);  // NOLINT
  tndConfId(const tndConfId&) = default;
  tndConfId& operator=(const tndConfId&) = default;
  virtual ~tndConfId() = default;

  TND_CONFID_TYPE type() const { return type_; }
  const std::string& value() const { return value_; }
  const char* to_string() const { return value_.c_str(); }

  // An assignment never changes a form that is already set.
  tndConfId& operator=(const char* text);
  tndConfId& operator=(const std::string& text);
  tndConfId& operator=(unsigned int number);
  tndConfId& operator=(int number);
  tndConfId& operator=(unsigned long number);
  tndConfId& operator=(unsigned long long number);

  bool operator==(int number) const;
  bool operator==(const tndConfId& other) const;
  bool operator==(const std::string& text) const;
  bool operator!=(const tndConfId& other) const { return !(*this == other); }
  bool operator>(unsigned int number) const { return to_longlong() > number; }
  bool operator>=(unsigned int number) const { return to_longlong() >= number; }
  bool operator<(unsigned int number) const { return to_longlong() < number; }

  // Base detection: a leading "0x" is hexadecimal, a leading 0 octal.
  uint64_t to_longlong() const;
  uint32_t to_uint32() const;
  // Bytes on the wire: a counted text in string form, else 4.
  uint32_t serializeLength() const;

  void setConfType(TND_CONFID_TYPE type) { type_ = type; }
  // Kinds from 1001 on carry the string form.
  void setPduConfType(int kind);

 private:
  void set_unset_form(TND_CONFID_TYPE type) {
    if (type_ == TND_CONFID_NONE) type_ = type;
  }

  TND_CONFID_TYPE type_ = TND_CONFID_NONE;
  std::string value_;
};
