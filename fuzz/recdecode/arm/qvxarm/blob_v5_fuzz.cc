// Version 5 blobs as found in recorded cache data: base64 text, version,
// IV, MAC and padding all taken from outside bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/tndcrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kMaterial = "fuzz key material";
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int len = static_cast<int>(text.size());
  const int capacity = tnd_AES_HMAC_calc_decrypt_buf_size(text.c_str(), len);
  std::vector<uint8_t> out(static_cast<size_t>(capacity > 0 ? capacity : 1));
  unsigned int out_len = static_cast<unsigned int>(out.size());
  uint8_t iv[16];
  int version = 0;
  tnd_AES_HMAC_decrypt_v5(text.c_str(), len, out.data(), out_len, reinterpret_cast<const uint8_t*>(kMaterial.data()),
                          static_cast<int>(kMaterial.size()), iv, sizeof iv, &version);
  return 0;
}
