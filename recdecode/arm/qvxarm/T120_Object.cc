/*
 * Counts references from 0, so a new object lives until a release brings the count back to 0, and
 * builds a prefixed key only when get_obj_key() is called.
 */
#include "recdecode/arm/qvxarm/T120_Object.h"

#include <cstdio>
#include <cstring>

T120_Object::T120_Object() { set_obj_key_prefix("obj_"); }

void T120_Object::release_reference() {
  if (ref_count_ == 0) return;
  if (--ref_count_ == 0) delete this;
}

void T120_Object::set_obj_key(const char* text) {
  if (text == nullptr || std::strlen(text) >= sizeof obj_key_) return;
  std::strcpy(obj_key_, text);
  key_prefix_ = nullptr;
}

// Only the pointer is kept, so the text must last until the next get_obj_key().
void T120_Object::set_obj_key_prefix(const char* prefix) { key_prefix_ = prefix; }

const char* T120_Object::get_obj_key() const {
  if (key_prefix_ != nullptr) {
    // The prefix (cut to fit), then the address in decimal.
    char digits[24];
    size_t n = 0;
    // Digits come out lowest first (123 gives 3, 2, 1) and are copied in reverse below.
    for (uintptr_t v = reinterpret_cast<uintptr_t>(this); n == 0 || v != 0; v /= 10) {
      digits[n++] = static_cast<char>('0' + v % 10);
    }
    size_t at = strnlen(key_prefix_, sizeof obj_key_ - 1);
    std::memcpy(obj_key_, key_prefix_, at);
    while (n > 0 && at < sizeof obj_key_ - 1) obj_key_[at++] = digits[--n];
    obj_key_[at] = 0;
    key_prefix_ = nullptr;
  }
  return obj_key_;
}
