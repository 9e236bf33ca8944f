// Helpers of the PDU tests: hex fixtures, writing and reading through
// memory archives, a reversible fake cipher and the largest heap block
// asked for while a check runs.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"
#include "platform/base/testing/hex_bytes.h"

namespace pdtest {

using Bytes = std::vector<unsigned char>;

using qvx_testing::Hex;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// The PDU written in the given mode into a fresh archive.
inline Bytes Written(CPDNetworkPDU& pdu, unsigned char mode = 3) {
  CPDMemArchive ar;
  EXPECT_TRUE(pdu.SerializeToArchive(ar, nullptr, mode));
  return Contents(ar);
}

// An archive over a copy of the bytes (the archive does not own them).
class Input {
 public:
  explicit Input(const Bytes& bytes) : m_bytes(bytes), m_ar(Data(), static_cast<unsigned long>(m_bytes.size()), 0) {}
  CPDMemArchive& ar() { return m_ar; }

 private:
  unsigned char* Data() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  Bytes m_bytes;
  CPDMemArchive m_ar;
};

inline uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Every byte XOR 0x5A plus a trailing marker; refuses or answers nothing
// when asked to.
class FakeCipher : public IPDCipher {
 public:
  enum Mode { kWorks, kRefuses, kEmpty };
  Mode mode = kWorks;
  int live = 0;

  bool Encrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (mode == kRefuses) return false;
    if (mode == kEmpty) {
      out = nullptr;
      outLen = 0;
      return true;
    }
    out = static_cast<unsigned char*>(std::malloc(n + 1));
    for (unsigned long i = 0; i < n; ++i) out[i] = in[i] ^ 0x5A;
    out[n] = 0xEE;
    outLen = n + 1;
    ++live;
    return true;
  }
  bool Decrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (mode == kRefuses || n < 2 || in[n - 1] != 0xEE) return false;
    if (mode == kEmpty) {
      out = nullptr;
      outLen = 0;
      return true;
    }
    out = static_cast<unsigned char*>(std::malloc(n - 1));
    for (unsigned long i = 0; i + 1 < n; ++i) out[i] = in[i] ^ 0x5A;
    outLen = n - 1;
    ++live;
    return true;
  }
  void Free(unsigned char* p) override {
    if (p == nullptr) return;
    std::free(p);
    --live;
  }
};

// Binds a fake cipher for one test.
class CipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPDCrypto::SetCipher(&cipher);
    CPDCrypto::SetEnabled(true);
  }
  void TearDown() override {
    EXPECT_EQ(cipher.live, 0) << "a cipher buffer was not handed back";
    CPDCrypto::ResetForTesting();
  }
  FakeCipher cipher;
};

// The largest heap block asked for between Start and Stop, where the
// sanitizer runtime offers allocation hooks; Available() says whether it
// does.
class LargestAllocation {
 public:
  static bool Available();
  static void Start();
  static size_t Stop();
};

}  // namespace pdtest
