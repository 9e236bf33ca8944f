// A walk that gives every field of a body a distinct value; the codec
// tests and the fuzz seeds encode what it fills.
#pragma once

#include <cstdio>
#include <string>

#include "recdecode/arm/qvxarm/MCS_Pdu.h"

namespace t120_test {

// Every number gets the next counter value, texts "t<n>", user data three
// bytes, lists two records; a field that decides the layout (a type, a flag)
// is filled before the fields it governs, as on the wire.
class Filler : public T120Fields {
 public:
  bool reads() const override { return true; }
  void u8(uint8_t& v) override { v = static_cast<uint8_t>(next()); }
  void u16(uint16_t& v) override { v = static_cast<uint16_t>(next()); }
  void u32(uint32_t& v) override { v = 0x01000000u * next() + next(); }
  void text(char* buffer, uint32_t size) override { std::snprintf(buffer, size, "t%u", next()); }
  void bytes(uint8_t* raw, uint32_t n) override {
    for (uint32_t i = 0; i < n; ++i) raw[i] = static_cast<uint8_t>(next());
  }
  void confid(tndConfId& id) override { id = std::to_string(next()); }
  void ud(MCS_User_Data& ud, uint32_t, uint32_t, bool bytes) override {
    const uint8_t data[3] = {static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), static_cast<uint8_t>(next())};
    ud.assign(data, 3);
    if (!bytes) {
      ud.clear();
      ud.length = 3;
    }
  }
  void nested(MCS_Pdu& body) override { body.visit(*this); }

 protected:
  size_t count(size_t, uint32_t, int) override { return 2; }

 private:
  uint32_t next() { return counter_++ % 200 + 1; }
  uint32_t counter_ = 0;
};

}  // namespace t120_test
