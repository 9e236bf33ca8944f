/*
 * Runs Base64, AES, MD5 and HMAC-SHA256 through ICmCrypto on buffers that an encryptor owns and
 * State refers to. Each of these steps frees its own previous result, keeps the new one in State
 * and hands out the same pointer, so a result lasts until the same step runs again or ReleaseAll
 * is called. Cipher needs a key from SetKey or DeriveFromSharedKey first. Keys and IVs are private
 * new[] copies, while results come from the crypto layer and go back to it.
 */
#include "mediasession/common/Mediaconfticket/conf_crypto_core.h"

#include <cstring>
#include <new>
#include <vector>

#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"

extern "C" int memzero_s(void* dest, std::size_t len);

namespace confcrypt {

namespace {

// For buffers allocated by ICmCrypto, which must not meet delete[]. Nulling the caller's pointer
// makes a second release harmless.
void FreeResult(unsigned char*& p) {
  if (p) ICmCrypto::Free(p);
  p = nullptr;
}

void FreeArray(unsigned char*& p) {
  delete[] p;
  p = nullptr;
}

// The else keeps a byte from being mapped twice, so two pairs that mirror each other would not
// undo themselves.
void Swap(unsigned char* p, std::uint32_t len, unsigned char from1, unsigned char to1, unsigned char from2,
          unsigned char to2) {
  for (std::uint32_t i = 0; i < len; ++i) {
    if (p[i] == from1)
      p[i] = to1;
    else if (p[i] == from2)
      p[i] = to2;
  }
}

}  // namespace

// Only the pointers are reset; the stored lengths keep their old values. Cipher therefore tests
// the key pointer, not its length, to see whether a key is there.
void ReleaseAll(State& s) {
  FreeResult(s.base64Result);
  FreeResult(s.decryptResult);
  FreeResult(s.encryptResult);
  FreeResult(s.md5Result);
  FreeResult(s.hmacResult);
  FreeArray(s.key);
  FreeArray(s.iv);
  FreeArray(s.hmacKey);
}

// Any nonzero encode selects encoding, but urlSafe counts only when it is exactly 1.
int Base64(const Messages& m, State& s, unsigned char* in, std::uint32_t len, signed char encode,
           unsigned char*& out, std::uint32_t& outLen, signed char urlSafe) {
  if (!in || len == 0) {
    MS_ERROR_TRACE(m.base64Null);
    return CM_RESULT_FAILURE;
  }
  // The old result goes before the input is read, so in must not point into the result of an
  // earlier Base64 call.
  FreeResult(s.base64Result);
  unsigned char* result = nullptr;
  unsigned int resultLen = 0;
  CmResult rv;
  if (encode) {
    rv = ICmCrypto::Base64(in, len, 1, result, resultLen);
    if (rv == CM_RESULT_OK && urlSafe == 1) Swap(result, resultLen, '+', '-', '/', '_');
  } else {
    // The swap works on a copy because the caller's text may be decoded again, as when PeekVersion
    // reads the version and OpenBody then decodes the same text.
    std::vector<unsigned char> copy(in, in + len);
    // Standard characters pass through unchanged, so both alphabets decode: "a-b_" and "a+b/" give
    // the same bytes.
    if (urlSafe == 1) Swap(copy.data(), len, '_', '/', '-', '+');
    rv = ICmCrypto::Base64(copy.data(), len, 0, result, resultLen);
  }
  if (rv != CM_RESULT_OK) {
    MS_ERROR_TRACE((encode ? m.base64EncodeError : m.base64DecodeError) << rv);
    return CM_RESULT_FAILURE;
  }
  s.base64Result = result;
  out = result;
  outLen = resultLen;
  return CM_RESULT_OK;
}

int Cipher(const Messages& m, State& s, bool encrypt, unsigned char* in, std::uint32_t len,
           unsigned char*& out, std::uint32_t& outLen) {
  // Each direction has its own slot, so enciphering does not free the last plaintext, nor
  // deciphering the last ciphertext.
  unsigned char*& result = encrypt ? s.encryptResult : s.decryptResult;
  FreeResult(result);
  unsigned char* data = nullptr;
  int dataLen = 0;
  // ICmCrypto takes an int length; anything above 0x7FFFFFFF would turn negative in the cast. The
  // null-pointer code shows up only in the trace, as the caller gets CM_RESULT_FAILURE.
  const CmResult rv =
      (!in || !s.key || len > 0x7FFFFFFFu)
          ? CM_RESULT_NULL_POINTER
          : ICmCrypto::CryptoDataEx(in, static_cast<int>(len), s.key, static_cast<int>(s.keyLen), encrypt ? 1 : 0,
                                    data, dataLen, s.stream, s.iv, s.ivLen, ICmCrypto::DataCrypto_AES);
  if (rv != CM_RESULT_OK) {
    MS_ERROR_TRACE((encrypt ? m.encryptError : m.decryptError) << rv);
    return CM_RESULT_FAILURE;
  }
  result = data;
  out = data;
  outLen = static_cast<std::uint32_t>(dataLen);
  return CM_RESULT_OK;
}

int MD5(const Messages& m, State& s, unsigned char* in, std::uint32_t len, unsigned char*& out) {
  if (!in || len == 0 || len > kDigestInputMax) {
    MS_ERROR_TRACE(m.md5BadInput << static_cast<const void*>(in) << " dwInLength=" << len);
    return CM_RESULT_FAILURE;
  }
  FreeResult(s.md5Result);
  if (ICmCrypto::MD5(in, len, s.md5Result) != CM_RESULT_OK) {
    // Whatever a failed call left in the slot is dropped, so a later FreeResult does not release
    // it.
    s.md5Result = nullptr;
    MS_ERROR_TRACE(m.md5Error);
    return CM_RESULT_FAILURE;
  }
  out = s.md5Result;
  return CM_RESULT_OK;
}

int HMacSha256(const Messages& m, State& s, unsigned char* in, std::uint32_t len, unsigned char*& out,
               int& outLen) {
  if (!in || len == 0 || len > kDigestInputMax) {
    MS_ERROR_TRACE(m.hmacBadInput << static_cast<const void*>(in) << " dwInLength=" << len);
    return CM_RESULT_FAILURE;
  }
  FreeResult(s.hmacResult);
  int n = 0;
  if (ICmCrypto::HMacSha256(in, len, s.hmacKey, static_cast<int>(s.hmacKeyLen), s.hmacResult, n) !=
      CM_RESULT_OK) {
    s.hmacResult = nullptr;
    MS_ERROR_TRACE(m.hmacError);
    return CM_RESULT_FAILURE;
  }
  // The length is the one the crypto layer reported; SealV2 and OpenBody compare it with kMacSize
  // before they use the bytes.
  out = s.hmacResult;
  outLen = n;
  return CM_RESULT_OK;
}

void SetIV(State& s, unsigned char* iv, int len) {
  // A null or empty IV is ignored without an error and the previous IV stays in force for later
  // Cipher calls.
  if (!iv || len <= 0) return;
  FreeArray(s.iv);
  s.iv = new unsigned char[static_cast<std::size_t>(len)];
  std::memcpy(s.iv, iv, static_cast<std::size_t>(len));
  s.ivLen = len;
}

void SetKey(State& s, const unsigned char* key, std::uint32_t len) {
  // The old key is freed before the copy, so key must not be the stored key itself.
  FreeArray(s.key);
  s.key = new unsigned char[len];
  std::memcpy(s.key, key, len);
  s.keyLen = len;
}

bool Md5OfText(const char* text, unsigned char* out) {
  unsigned char* d = nullptr;
  // A null text gives the digest of the empty text. When the digest fails, out is left unwritten.
  const char* t = text ? text : "";
  // The platform digest wants a pointer even for an empty text.
  unsigned char empty = 0;
  unsigned char* in = *t ? reinterpret_cast<unsigned char*>(const_cast<char*>(t)) : &empty;
  if (ICmCrypto::MD5(in, static_cast<unsigned int>(std::strlen(t)), d) != CM_RESULT_OK) return false;
  std::memcpy(out, d, 16);
  ICmCrypto::Free(d);
  return true;
}

int DeriveFromSharedKey(const Messages& m, State& s, const SharedKeyMessages& km, const char* sharedKey,
                        std::uint32_t id) {
  // A null key becomes an empty text, which Base64 refuses, so it ends as a decode error instead
  // of a crash in strlen.
  const char* text = sharedKey ? sharedKey : "";
  unsigned char* decoded = nullptr;
  std::uint32_t decodedLen = 0;
  if (Base64(m, s, reinterpret_cast<unsigned char*>(const_cast<char*>(text)),
             static_cast<std::uint32_t>(std::strlen(text)), 0, decoded, decodedLen, 1) != CM_RESULT_OK) {
    MS_ERROR_TRACE(km.decodeError << id);
    return CM_RESULT_FAILURE;
  }
  if (decodedLen != 32) {
    MS_ERROR_TRACE(km.lengthError);
    return CM_RESULT_FAILURE;
  }
  // The shared key and what follows from it are secret: no copy is left
  // behind on any way out.
  struct Wiped {
    unsigned char shared[32];
    unsigned char keyAndTwo[33];
    ~Wiped() { memzero_s(this, sizeof *this); }
  } w;
  unsigned char* const shared = w.shared;
  unsigned char* const keyAndTwo = w.keyAndTwo;
  // The decoded bytes sit in the Base64 result slot, which the next Base64 call frees. They move
  // to the wiped struct, and the slot is cleared at once.
  std::memcpy(shared, decoded, 32);
  memzero_s(decoded, decodedLen);
  // The HMAC input is the character '1', byte 0x31, not the number 1; the '2' appended below is a
  // character as well.
  unsigned char one = '1';
  unsigned char* key = nullptr;
  int keyLen = 0;
  if (ICmCrypto::HMacSha256(&one, 1, shared, 32, key, keyLen) != CM_RESULT_OK || !key) {
    MS_ERROR_TRACE(km.keyError << id);
    return CM_RESULT_OUT_OF_MEMORY;
  }
  SetKey(s, key, static_cast<std::uint32_t>(keyLen));
  std::memcpy(keyAndTwo, key, 32);
  keyAndTwo[32] = '2';
  // Wiped only after both SetKey and keyAndTwo have their copies, and before Free, since the
  // memory may not be touched afterwards.
  memzero_s(key, 32);
  ICmCrypto::Free(key);
  unsigned char* hmacKey = nullptr;
  int hmacKeyLen = 0;
  if (ICmCrypto::HMacSha256(keyAndTwo, 33, shared, 32, hmacKey, hmacKeyLen) != CM_RESULT_OK || !hmacKey) {
    MS_ERROR_TRACE(km.hmacKeyError << id);
    return CM_RESULT_OUT_OF_MEMORY;
  }
  FreeArray(s.hmacKey);
  s.hmacKey = new unsigned char[32];
  std::memcpy(s.hmacKey, hmacKey, 32);
  s.hmacKeyLen = 32;
  memzero_s(hmacKey, 32);
  ICmCrypto::Free(hmacKey);
  return CM_RESULT_OK;
}

}  // namespace confcrypt
