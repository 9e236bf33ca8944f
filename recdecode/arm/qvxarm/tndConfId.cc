/*
 * Keeps a conference id as text and tracks its wire form separately. The first assignment to an
 * unset id picks the form through set_unset_form; later ones change just the text. Numbers are
 * parsed back from the text on demand, and setPduConfType replaces the form whatever was set.
 */
#include "recdecode/arm/qvxarm/tndConfId.h"

#include <cstdlib>

// Construction stores the text but no form, so the first assignment still picks one.
tndConfId::tndConfId(const char* text) {
  if (text != nullptr) value_ = text;
}

tndConfId::tndConfId(const std::string& text) : value_(text) {}

tndConfId& tndConfId::operator=(const char* text) {
  if (text == nullptr) return *this;
  value_ = text;
  set_unset_form(TND_CONFID_STRING);
  return *this;
}

tndConfId& tndConfId::operator=(const std::string& text) {
  value_ = text;
  set_unset_form(TND_CONFID_STRING);
  return *this;
}

tndConfId& tndConfId::operator=(unsigned int number) {
  set_unset_form(TND_CONFID_INTEGER);
  value_ = std::to_string(number);
  return *this;
}

tndConfId& tndConfId::operator=(int number) {
  set_unset_form(TND_CONFID_INTEGER);
  value_ = std::to_string(number);
  return *this;
}

tndConfId& tndConfId::operator=(unsigned long number) {
  set_unset_form(TND_CONFID_INTEGER);
  value_ = std::to_string(number);
  return *this;
}

// The argument type picks the form, not the value: 5ull also makes a string id.
tndConfId& tndConfId::operator=(unsigned long long number) {
  set_unset_form(TND_CONFID_STRING);
  value_ = std::to_string(number);
  return *this;
}

// Compares the low 32 bits: "-7" parses to 2^64 - 7 and so equals -7.
bool tndConfId::operator==(int number) const { return to_uint32() == static_cast<uint32_t>(number); }

bool tndConfId::operator==(const tndConfId& other) const {
  return type_ == other.type_ && value_ == other.value_;
}

bool tndConfId::operator==(const std::string& text) const {
  return type_ == TND_CONFID_STRING && value_ == text;
}

// A text that does not start with a number gives 0.
uint64_t tndConfId::to_longlong() const { return std::strtoull(value_.c_str(), nullptr, 0); }

uint32_t tndConfId::to_uint32() const { return static_cast<uint32_t>(to_longlong()); }

uint32_t tndConfId::serializeLength() const {
  return type_ == TND_CONFID_STRING ? static_cast<uint32_t>(value_.size()) + 2 : 4;
}

void tndConfId::setPduConfType(int kind) {
  type_ = static_cast<unsigned int>(kind) < 1001u ? TND_CONFID_INTEGER : TND_CONFID_STRING;
}
