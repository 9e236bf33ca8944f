// Shared by the page fuzz targets and their seed tool: the first input
// byte picks the layout (bit 0 early) and, for headers, the cipher (bit 1
// decipher, bit 2 cipher on, bits 3-4 the string flags); the rest is the
// record.
#pragma once

#include <cstdlib>

#include "documentshare/zpdf/pdcore/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pd_page_standins.h"

namespace pdpagefuzz {

inline unsigned char ModeOf(unsigned char control) {
  return (control & 1) != 0 ? PDSER_EARLY : PDSER_CURRENT;
}

// XOR 0x5A with two marker bytes appended; refuses input without them.
class XorCipher : public IPDCipher {
 public:
  bool Encrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    out = static_cast<unsigned char*>(std::malloc(n + 2));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i < n; ++i) out[i] = in[i] ^ 0x5A;
    out[n] = out[n + 1] = 0xEE;
    outLen = n + 2;
    return true;
  }
  bool Decrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (n < 2 || in[n - 1] != 0xEE || in[n - 2] != 0xEE) return false;
    out = static_cast<unsigned char*>(std::malloc(n));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i + 2 < n; ++i) out[i] = in[i] ^ 0x5A;
    outLen = n - 2;
    return true;
  }
  void Free(unsigned char* p) override { std::free(p); }
};

inline void Setup() {
  static bool done = false;
  if (!done) {
    PDPageRegisterStandins();
    done = true;
  }
}

}  // namespace pdpagefuzz
