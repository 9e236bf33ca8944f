/*
 * Forwards encryption, decryption and buffer release to one borrowed cipher kept for the whole
 * process. The enabled flag is independent of it: EncryptData and DecryptData check that a cipher
 * is bound but do not look at the flag.
 */
#include "documentshare/zpdf/pdcore/pd_crypto.h"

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
  // Results go to locals first, so on a refusal the caller's out and outLength keep their old
  // values.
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

// The buffer goes to the cipher bound now, so release buffers before rebinding or unbinding.
void CPDCrypto::FreeData(unsigned char* buffer) {
  if (g_pCipher != nullptr && buffer != nullptr) g_pCipher->Free(buffer);
}

void CPDCrypto::ResetForTesting() {
  g_bEnabled = false;
  g_pCipher = nullptr;
}
