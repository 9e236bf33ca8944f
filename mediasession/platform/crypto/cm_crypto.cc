/*
 * Implements the AES, digest, session-key and file helpers of the crypto classes on top of the
 * evpwrap functions. The ICmCrypto side allocates its results and sets the caller's out-pointer
 * only once everything has succeeded, so a failed call leaves nothing to release. The IExt classes
 * write into memory the caller already has. CryptoData passes the mode stored by SetMode to the
 * static CryptoDataEx, and the AES paths share one rule for choosing the IV.
 */
#include "mediasession/platform/crypto/cm_crypto.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto_buffers.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "platform/base/file_io.h"

const unsigned char kCmAesDefaultIV[16] = {0x51, 0x76, 0x78, 0x4d, 0x65, 0x64, 0x69, 0x61,
                                           0x53, 0x65, 0x73, 0x73, 0x49, 0x56, 0x30, 0x31};

bio_st* CCmCrypto::s_pBioError = nullptr;
unsigned int CCmCrypto::s_dwBioErrorRef = 0;

// CreateSessionKey copies this text by its strlen into a 5120-byte work area, so it must stay
// shorter than that.
const char* CCmCrypto::hardwiredseed =
    "qvx media session random pool seed\tmixed into the pool before each session key\t"
    "it carries no meaning beyond adding bytes\tABCDEFGHIJKLMNOPQRSTUVWXYZ\tabcdefghij"
    "klmnopqrstuvwxyz\t0123456789\t!#$%&()*+,-./:;<=>?@[]^_{|}~\tthe quick brown fox "
    "jumps over the lazy dog\tpack my box with five dozen liquor jugs\tsphinx of black "
    "quartz, judge my vow\tend";

namespace {

constexpr int AES_BLOCK_SIZE = 16;


// Block-mode AES with the last partial block filled up with zeros when
// enciphering; deciphering takes whole blocks only.
CmResult AesBlock(const unsigned char* in, std::size_t len, const unsigned char* key, int key_len,
                  bool encrypt, const unsigned char* iv, unsigned char* out, std::size_t out_len) {
  // The sign is checked before the cast, because a negative int would become a huge size_t.
  if (key_len < 0 || !evpwrap::AesKeyLengthValid(static_cast<std::size_t>(key_len)))
    return CM_RESULT_INVALID_ARGUMENT;
  if (!encrypt && len % evpwrap::kAesBlock != 0) return CM_RESULT_INVALID_ARGUMENT;
  std::vector<unsigned char> padded(in, in + len);
  // Enciphering 20 bytes comes with out_len 32, so 12 zero bytes are added here; when deciphering,
  // out_len equals len and nothing changes. The fill is not marked in the data: deciphering gives
  // back all 32 bytes, and the caller has to know the real length was 20.
  padded.resize(out_len, 0);
  if (!evpwrap::AesCrypt(evpwrap::AesMode::kCbc, encrypt, key, static_cast<std::size_t>(key_len), iv,
                         padded.data(), out_len, out))
    return CM_RESULT_FAILURE;
  return CM_RESULT_OK;
}

}  // namespace

// ---- BIO error sink -------------------------------------------------------

namespace {

void SinkLine(const char* text, std::size_t len) {
  // The text comes with a length, so it is copied into a string to get the terminator that c_str()
  // needs.
  const std::string s(text, len);
  MS_ERROR_TRACE("CCmBioErrorTrace::BIO_write, str=" << s.c_str());
}

}  // namespace

bio_st* CCmBioErrorTrace::Create() { return static_cast<bio_st*>(evpwrap::NewErrorSink(SinkLine)); }

void CCmBioErrorTrace::Destory(bio_st* bio) { evpwrap::FreeErrorSink(bio); }

// ---- instance ---------------------------------------------------------------

ICmCrypto* CreateCrypto() { return new (std::nothrow) CCmCrypto(); }

// The numeric range of the type decides which field is set: 512 and up is the data cipher, 256 to
// 511 the key exchange. So 257 changes only m_keyExchangeType, and a value below 256 is refused
// with both fields unchanged. The exact cipher is checked later, in CryptoDataEx.
CmResult CCmCrypto::SetMode(CryptoType nType) {
  const int v = static_cast<int>(nType);
  if (v >= 512) {
    m_dataCryptoType = nType;
  } else if (v >= 256) {
    m_keyExchangeType = nType;
  } else {
    MS_ERROR_TRACE("CCmCrypto::SetMode, unknown type, nType=" << v);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  return CM_RESULT_OK;
}

CmResult CCmCrypto::CreateSessionKey(int iKeyLen, unsigned char*& lpKey) {
  MS_INFO_TRACE("CCmCrypto::CreateSessionKey," << " iKeyLen=" << iKeyLen);
  // Only these two lengths fit what follows: the loop makes 16 bytes per turn, and the local key
  // array holds two turns.
  if (iKeyLen != 16 && iKeyLen != 32) {
    MS_ERROR_TRACE("CCmCrypto::CreateSessionKey, invalid key length, iKeyLen=" << iKeyLen);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  // The whole block goes into the pool, the seed text followed by zeros.
  std::vector<unsigned char> work(5120, 0);
  std::memcpy(work.data(), hardwiredseed, std::strlen(hardwiredseed));
  // The seed text is public: it adds bytes to the pool, no entropy.
  evpwrap::RandomAdd(work.data(), work.size(), 0.0);
  unsigned char key[32] = {};
  std::vector<unsigned char> random(1024);
  // Each 16 bytes of the key are the MD5 of their own 1024 random bytes: one turn for a 16-byte
  // key, two for a 32-byte key, the second written at key + 16.
  for (int half = 0; half < iKeyLen / 16; ++half) {
    if (!evpwrap::RandomBytes(random.data(), random.size()) ||
        !evpwrap::DigestBytes(evpwrap::Digest::kMd5, random.data(), random.size(), key + 16 * half)) {
      MS_ERROR_TRACE("CCmCrypto::CreateSessionKey, random bytes failed");
      evpwrap::ClearErrors();
      return CM_RESULT_FAILURE;
    }
  }
  // Allocated only after the key is complete, so the failure return in the loop has no buffer to
  // free.
  unsigned char* out = CmNewBytes(static_cast<std::size_t>(iKeyLen));
  if (!out) return CM_RESULT_OUT_OF_MEMORY;
  std::memcpy(out, key, static_cast<std::size_t>(iKeyLen));
  lpKey = out;
  evpwrap::ClearErrors();
  return CM_RESULT_OK;
}

CmResult CCmCrypto::CryptoData(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                               int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                               int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                               int iIVLen) {
  return CryptoDataEx(lpInData, iInDataLength, lpKey, iKeyLen, bEncrypt, lpOutData, iOutDataLength,
                      bStream, lpIV, iIVLen, m_dataCryptoType);
}

// ---- static functions ---------------------------------------------------------

namespace {

// A new digest buffer for the caller, zero-filled before the digest.
CmResult NewDigest(evpwrap::Digest d, const unsigned char* in, unsigned int len, unsigned char*& out) {
  unsigned char* buf = CmNewBytes(evpwrap::DigestSize(d));
  if (!buf) return CM_RESULT_OUT_OF_MEMORY;
  if (!evpwrap::DigestBytes(d, in, len, buf)) {
    // The caller never sees this buffer on failure, so it has to be freed here.
    delete[] buf;
    return CM_RESULT_FAILURE;
  }
  out = buf;
  return CM_RESULT_OK;
}

}  // namespace

CmResult ICmCrypto::MD5(unsigned char* lpInData, unsigned int len, unsigned char*& out) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  return NewDigest(evpwrap::Digest::kMd5, lpInData, len, out);
}

CmResult ICmCrypto::SHA256(unsigned char* lpInData, unsigned int len, unsigned char*& out) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  return NewDigest(evpwrap::Digest::kSha256, lpInData, len, out);
}

CmResult ICmCrypto::HMacSha256(unsigned char* lpInData, unsigned int len, unsigned char* lpKey,
                               int keyLen, unsigned char*& out, int& outLen) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  // A null key is accepted only as an empty one; a null pointer with a non-zero length would make
  // the HMAC read from nowhere.
  if (keyLen < 0 || (lpKey == nullptr && keyLen != 0)) return CM_RESULT_INVALID_ARGUMENT;
  unsigned char* d = CmNewBytes(evpwrap::kSha256Size);
  if (!d) return CM_RESULT_OUT_OF_MEMORY;
  if (!evpwrap::HmacSha256(lpKey, static_cast<std::size_t>(keyLen), lpInData, len, d)) {
    delete[] d;
    return CM_RESULT_FAILURE;
  }
  out = d;
  outLen = static_cast<int>(evpwrap::kSha256Size);
  return CM_RESULT_OK;
}

CmResult ICmCrypto::CryptoDataEx(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                                 int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                                 int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                                 int iIVLen, CryptoType nType) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(lpKey, CM_RESULT_NULL_POINTER);
  const unsigned short type = static_cast<unsigned short>(nType);
  if (type != DataCrypto_AES) {
    MS_ERROR_TRACE("CCmDataCryptoHandler::CryptoData, unknown type, nType=" << type);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  if (iInDataLength < 0) return CM_RESULT_INVALID_ARGUMENT;
  const std::size_t len = static_cast<std::size_t>(iInDataLength);
  // An IV of any length other than 16 is not an error: the default one takes its place, so both
  // ends have to pass the same IV and length.
  const unsigned char* iv = CmAesChooseIv(lpIV, iIVLen);
  CmResult rv = CM_RESULT_OK;
  std::size_t out_len = len;
  // Only block enciphering grows the data, to the next multiple of 16: 20 becomes 35 / 16 * 16 =
  // 32, while 32 stays 32, as no extra block is added to full ones.
  if (!bStream && bEncrypt) out_len = (len + 15) / 16 * 16;
  unsigned char* out = CmNewBytes(out_len);
  if (!out) return CM_RESULT_OUT_OF_MEMORY;
  // OFB XORs the data with a key stream, so the same operation enciphers and deciphers. That is
  // why the encrypt flag passed on is a constant true, bEncrypt plays no part here, and any length
  // is taken without padding.
  if (bStream) {
    if (iKeyLen < 0 || !evpwrap::AesKeyLengthValid(static_cast<std::size_t>(iKeyLen)))
      rv = CM_RESULT_INVALID_ARGUMENT;
    else if (!evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, lpKey, static_cast<std::size_t>(iKeyLen),
                                iv, lpInData, len, out))
      rv = CM_RESULT_FAILURE;
  } else {
    rv = AesBlock(lpInData, len, lpKey, iKeyLen, bEncrypt != 0, iv, out, out_len);
  }
  // Runs before the result is looked at, so errors queued by a failed cipher call do not linger
  // for a later user of the queue.
  evpwrap::ClearErrors();
  if (rv != CM_RESULT_OK) {
    delete[] out;
    return rv;
  }
  lpOutData = out;
  // This is the padded length when enciphering in block mode, not the input length.
  iOutDataLength = static_cast<int>(out_len);
  return CM_RESULT_OK;
}

CmResult ICmCrypto::SaveToFile(unsigned char* lpData, int len, const char* strFileName) {
  MS_ASSERT_PTR_RETURN(lpData, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(strFileName, CM_RESULT_NULL_POINTER);
  if (len < 0) return CM_RESULT_INVALID_ARGUMENT;
  if (!platform::WriteFileAtomically(strFileName, std::span<const uint8_t>(lpData, static_cast<std::size_t>(len)),
                                     0600)) {
    MS_ERROR_TRACE("CCmCrypto::SaveToFile, write fail");
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

CmResult ICmCrypto::ReadFromFile(const char* strFileName, unsigned char*& out, int& outLen) {
  MS_ASSERT_PTR_RETURN(strFileName, CM_RESULT_NULL_POINTER);
  std::vector<uint8_t> data;
  platform::FileReadError error;
  // The size limit of 16 MiB also keeps the later cast of the length to int in range.
  if (!platform::ReadFile(strFileName, kCmCryptoMaxFileSize, data, &error)) {
    const char* why = error.kind == platform::FileReadError::Kind::kOpen
                          ? "CCmCrypto::ReadFromFile, create BIO fail"
                          : "CCmCrypto::ReadFromFile, read fail or file too large";
    MS_ERROR_TRACE(why);
    return CM_RESULT_FAILURE;
  }
  // The vector frees its own storage on return, so the caller gets a separate copy that Free can
  // release.
  unsigned char* buf = CmNewCopy(data.data(), data.size());
  if (!buf) return CM_RESULT_OUT_OF_MEMORY;
  out = buf;
  outLen = static_cast<int>(data.size());
  return CM_RESULT_OK;
}

// The cast must match how the buffers were made, as arrays of unsigned char. A null pointer is
// harmless, since delete[] ignores it. Buffers the caller supplied to the IExt classes do not
// belong here unless they were allocated that way.
void ICmCrypto::Free(void* p) { delete[] static_cast<unsigned char*>(p); }

// ---- caller-buffer groups ---------------------------------------------------------

unsigned char* IExtCommUtils::SHA1(const unsigned char* data, unsigned long len, unsigned char* out) {
  // Empty input is refused here, while ICmCrypto::MD5 and ICmCrypto::SHA256 pass a zero length on
  // to the digest. The return value is the out pointer itself, so it doubles as the success flag;
  // out needs room for the 20 bytes of a SHA-1.
  if (!data || !out || len == 0) return nullptr;
  return evpwrap::DigestBytes(evpwrap::Digest::kSha1, data, len, out) ? out : nullptr;
}

unsigned char* IExtCommUtils::SHA256(const unsigned char* data, unsigned long len, unsigned char* out) {
  // As in SHA1, but out needs room for 32 bytes.
  if (!data || !out || len == 0) return nullptr;
  return evpwrap::DigestBytes(evpwrap::Digest::kSha256, data, len, out) ? out : nullptr;
}

CmResult IExtAesCrypto::CryptoDataEx(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                                     int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                                     int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                                     int iIVLen) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  MS_ASSERT_PTR_RETURN(lpKey, CM_RESULT_NULL_POINTER);
  // Both branches write through the existing lpOutData and never replace it. The error queue is
  // cleared here and not in the two helpers, so code that calls them directly leaves it as the
  // cipher call left it.
  const CmResult rv =
      bStream ? CryptoDataStream(lpInData, iInDataLength, lpKey, iKeyLen, bEncrypt, lpOutData,
                                 iOutDataLength, lpIV, iIVLen)
              : CryptoDataBlock(lpInData, iInDataLength, lpKey, iKeyLen, bEncrypt, lpOutData,
                                iOutDataLength, lpIV, iIVLen);
  evpwrap::ClearErrors();
  return rv;
}

CmResult IExtAesCrypto::CryptoDataStream(unsigned char* lpInData, int iInDataLength,
                                         unsigned char* lpKey, int iKeyLen, signed char,
                                         unsigned char*& lpOutData, int& iOutDataLength,
                                         unsigned char* lpIV, int iIVLen) {
  // Although passed by reference, the pointer must already lead to a buffer of at least
  // iInDataLength bytes.
  MS_ASSERT_PTR_RETURN(lpOutData, CM_RESULT_FAILURE);
  if (!lpInData || !lpKey || iInDataLength < 0 || iKeyLen < 0 ||
      !evpwrap::AesKeyLengthValid(static_cast<std::size_t>(iKeyLen)))
    return CM_RESULT_FAILURE;
  if (!evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, lpKey, static_cast<std::size_t>(iKeyLen),
                         CmAesChooseIv(lpIV, iIVLen), lpInData, static_cast<std::size_t>(iInDataLength),
                         lpOutData))
    return CM_RESULT_FAILURE;
  iOutDataLength = iInDataLength;
  return CM_RESULT_OK;
}

CmResult IExtAesCrypto::CryptoDataBlock(unsigned char* lpInData, int iInDataLength,
                                        unsigned char* lpKey, int iKeyLen, signed char bEncrypt,
                                        unsigned char*& lpOutData, int& iOutDataLength,
                                        unsigned char* lpIV, int iIVLen) {
  MS_ASSERT_PTR_RETURN(lpOutData, CM_RESULT_FAILURE);
  // Whole blocks are required in both directions, as nothing is padded here: 20 bytes fail, where
  // ICmCrypto::CryptoDataEx would fill them up to 32 when enciphering.
  MS_ASSERT_RETURN((iInDataLength % AES_BLOCK_SIZE) == 0, CM_RESULT_FAILURE);
  // The remainder check above lets a negative multiple through, as -16 % 16 is 0, so the sign
  // needs its own test before the cast to size_t.
  if (!lpInData || !lpKey || iInDataLength < 0 || iKeyLen < 0 ||
      !evpwrap::AesKeyLengthValid(static_cast<std::size_t>(iKeyLen)))
    return CM_RESULT_FAILURE;
  if (!evpwrap::AesCrypt(evpwrap::AesMode::kCbc, bEncrypt != 0, lpKey,
                         static_cast<std::size_t>(iKeyLen), CmAesChooseIv(lpIV, iIVLen), lpInData,
                         static_cast<std::size_t>(iInDataLength), lpOutData))
    return CM_RESULT_FAILURE;
  iOutDataLength = iInDataLength;
  return CM_RESULT_OK;
}
