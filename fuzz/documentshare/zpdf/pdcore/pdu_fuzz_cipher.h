// The reversible cipher the PDU fuzz target and its seeds share: every
// byte XOR 0x5A plus a trailing 0xEE.
#pragma once

#include <cstdlib>

#include "documentshare/zpdf/pdcore/pd_crypto.h"

namespace pdfuzz {

class XorCipher : public IPDCipher {
 public:
  bool Encrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    out = static_cast<unsigned char*>(std::malloc(n + 1));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i < n; ++i) out[i] = in[i] ^ 0x5A;
    out[n] = 0xEE;
    outLen = n + 1;
    return true;
  }
  bool Decrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (n < 2 || in[n - 1] != 0xEE) return false;
    out = static_cast<unsigned char*>(std::malloc(n - 1));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i + 1 < n; ++i) out[i] = in[i] ^ 0x5A;
    outLen = n - 1;
    return true;
  }
  void Free(unsigned char* p) override { std::free(p); }
};

}  // namespace pdfuzz
