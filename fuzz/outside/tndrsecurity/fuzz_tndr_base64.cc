// Strict Base64 of outside texts (manifest signatures): any input decodes
// or is refused, and what decodes encodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/tndrsecurity/tndr_security.h"

namespace {

std::string Encode(const std::vector<std::uint8_t>& in) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::uint32_t b0 = in[i], b1 = i + 1 < in.size() ? in[i + 1] : 0, b2 = i + 2 < in.size() ? in[i + 2] : 0;
    const std::uint32_t w = (b0 << 16) | (b1 << 8) | b2;
    out += kAlphabet[(w >> 18) & 63];
    out += kAlphabet[(w >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(w >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[w & 63] : '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto decoded = TNDRSecurity::base64Decode(text);
  if (decoded && Encode(*decoded) != text) std::abort();
  TNDRSecurity::hash(std::vector<std::uint8_t>(data, data + size), "sha256");
  return 0;
}
