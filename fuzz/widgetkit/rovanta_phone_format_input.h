// One typing edit from fuzz bytes: the maximum digits (byte 0, signed),
// the calling code (byte 1: even "1", odd "44"), the replaced selection of
// the original (bytes 2 and 3, cut to it), then the original text and the
// typed text, split at the first zero byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

struct PhoneEdit {
  int max = 0;
  std::string country = "1";
  std::string original, typed;
  size_t start = 0, length = 0;

  static bool Parse(const uint8_t* data, size_t size, PhoneEdit* out) {
    if (size < 4) return false;
    out->max = int(int8_t(data[0]));
    out->country = data[1] % 2 ? "44" : "1";
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const size_t split = rest.find('\0');
    out->original = rest.substr(0, split);
    out->typed = split == std::string::npos ? std::string() : rest.substr(split + 1);
    out->start = std::min<size_t>(data[2], out->original.size());
    out->length = std::min<size_t>(data[3], out->original.size() - out->start);
    return true;
  }
  std::string Bytes() const {
    std::string out;
    out += char(int8_t(max));
    out += char(country == "44" ? 1 : 0);
    out += char(start);
    out += char(length);
    return out + original + '\0' + typed;
  }
};
