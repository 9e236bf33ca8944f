// Writes seeds for the blob and base64 fuzz targets with our own encoders.
#include <cstdio>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/tndcrypt.h"

namespace {

void Save(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // This must stay the same text as the blob target's key material, or the version 5 seeds no
  // longer match the key they are read with.
  const std::string material = "fuzz key material";
  const std::vector<uint8_t> iv(16, 0x5A);
  // The lengths sit around the 16-byte AES block: empty, one byte, one short of a block, exactly
  // one, one over, and several blocks.
  for (int n : {0, 1, 15, 16, 17, 100}) {
    const std::vector<uint8_t> plain(static_cast<size_t>(n), static_cast<uint8_t>('a' + n % 26));
    std::vector<char> text(static_cast<size_t>(tnd_AES_HMAC_calc_encrypt_buf_size(5, n)));
    // Holds the buffer's capacity before the call and the length of the text after it.
    unsigned int len = static_cast<unsigned int>(text.size());
    if (tnd_AES_HMAC_encrypt_v5(plain.data(), n, text.data(), len, reinterpret_cast<const uint8_t*>(material.data()),
                                static_cast<int>(material.size()), iv.data(), 16, 5) == TND_OK) {
      Save(dir + "/v5_" + std::to_string(n), std::string(text.data(), len));
    }
    std::vector<char> b64(static_cast<size_t>(base64_calc_encode_buf_size(n)));
    // The last argument is true for 0, 16 and 100 and false for 1, 15 and 17, so both settings get
    // seeds.
    const int w = base64_encode(plain.data(), n, b64.data(), static_cast<int>(b64.size()), n % 2 == 0);
    Save(dir + "/b64_" + std::to_string(n), std::string(b64.data(), static_cast<size_t>(w)));
  }
  return 0;
}
