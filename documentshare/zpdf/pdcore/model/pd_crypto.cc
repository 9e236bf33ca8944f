#include "documentshare/zpdf/pdcore/model/pd_crypto.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"

namespace {

bool g_bEnabled = false;
IPDCipher* g_pCipher = nullptr;

}  // namespace

bool CPDCrypto::IsEnabled() { return g_bEnabled; }
void CPDCrypto::SetEnabled(bool on) { g_bEnabled = on; }
void CPDCrypto::SetCipher(IPDCipher* cipher) { g_pCipher = cipher; }
IPDCipher* CPDCrypto::GetCipher() { return g_pCipher; }

bool CPDCrypto::EncryptData(unsigned char* in, unsigned long length, unsigned char*& out,
                            unsigned long& outLength) {
  if (in == nullptr || length == 0 || g_pCipher == nullptr) return false;
  unsigned char* result = nullptr;
  unsigned long n = 0;
  if (!g_pCipher->Encrypt(in, length, result, n)) return false;
  out = result;
  outLength = n;
  return true;
}

bool CPDCrypto::DecryptData(unsigned char* in, unsigned long length, unsigned char*& out,
                            unsigned long& outLength) {
  if (in == nullptr || length == 0 || g_pCipher == nullptr) return false;
  unsigned char* result = nullptr;
  unsigned long n = 0;
  if (!g_pCipher->Decrypt(in, length, result, n)) return false;
  out = result;
  outLength = n;
  return true;
}

void CPDCrypto::FreeData(unsigned char* buffer) {
  if (g_pCipher != nullptr && buffer != nullptr) g_pCipher->Free(buffer);
}

void CPDCrypto::Initialize() {
  bool on = false;
  if (g_pCipher != nullptr && g_pCipher->QueryPKI(on)) g_bEnabled = on;
}

void CPDCrypto::EncryptEntirePDU(bool on) {
  if (g_pCipher != nullptr) g_pCipher->EncryptEntirePDU(on);
}

bool CPDCrypto::DecryptDataToString(unsigned char* in, unsigned long length, char*& text) {
  unsigned char* plain = nullptr;
  unsigned long n = 0;
  if (!DecryptData(in, length, plain, n)) return false;
  if (plain == nullptr || n == 0) {
    // An empty result is still the engine's buffer.
    if (plain != nullptr) FreeData(plain);
    return false;
  }
  auto* copy = static_cast<char*>(PDAllocMem(static_cast<size_t>(n) + 5));
  if (copy != nullptr) {
    std::memcpy(copy, plain, n);
    copy[n] = '\0';
    text = copy;
  }
  FreeData(plain);
  return copy != nullptr;
}

void CPDCrypto::FreeString(char* text) { PDFreeMem(text); }

void CPDCrypto::ResetForTesting() {
  g_bEnabled = false;
  g_pCipher = nullptr;
}
