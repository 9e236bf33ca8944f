/*
 * Enciphers and deciphers media packets with AES, leaving a clear prefix of chosen length. One of
 * the three initialisers sets up the buffers, installs key and IV and selects stream or block
 * mode. MultiMediaDataEncrypt and MultiMediaDataDecrypt then copy the prefix, send the rest
 * through Encrypt or Decrypt, and return a pointer into a cache that the next call in that
 * direction reuses. Cipher does the AES work and keeps one prepared cipher per direction; SetKey
 * and SetStream drop them when they no longer fit.
 */
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"

#include <cstring>
#include <new>

#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_error.h"
#include "outside/util/cm_message_block.h"

namespace {

using Stream = CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>;

// The digest input: the given bytes, then meeting key, conference id and
// site id as 32-bit big-endian numbers.
bool AssembleIdInput(const unsigned char* head, std::uint32_t headLen, std::uint32_t confId,
                     std::uint32_t siteId, std::uint32_t meetingKey, CCmMessageBlock& block) {
  // An empty head is allowed, leaving the three ids as the whole 12-byte input. Their order is
  // part of the key: both ends have to feed the same one.
  Stream s(block);
  if (headLen) s.Write(head, headLen);
  s << meetingKey << confId << siteId;
  return s.m_ResultWrite == 0;
}

// Allocates only when there is no buffer yet. A second set-up from 100 to 500 bytes keeps the 100
// and clears them; CheckMemSize enlarges the buffer once a packet needs it. Size 0 still gives one
// byte, so the pointer is never null afterwards.
void AllocZeroed(unsigned char*& buf, std::uint32_t& cap, std::uint32_t size) {
  if (!buf) {
    buf = new unsigned char[size ? size : 1];
    cap = size ? size : 1;
  }
  std::memset(buf, 0, cap);
}

}  // namespace

CNewMultMediaEncrypt::CNewMultMediaEncrypt() = default;

CNewMultMediaEncrypt::~CNewMultMediaEncrypt() {
  delete[] m_pDecryptBuffer;
  delete[] m_pEncryptBuffer;
  delete[] m_pDataKey;
  delete[] m_pEncryptCache;
  delete[] m_pDecryptCache;
  delete[] m_pIV;
}

void CNewMultMediaEncrypt::SetUpBuffers(signed char bStream, std::uint32_t size) {
  // Stream mode writes straight to the output. Block mode needs these two work buffers for the
  // count byte and the padding around the data.
  if (!bStream) {
    AllocZeroed(m_pDecryptBuffer, m_dwDecryptBufferSize, size);
    AllocZeroed(m_pEncryptBuffer, m_dwEncryptBufferSize, size);
  }
  AllocZeroed(m_pEncryptCache, m_dwEncryptCacheSize, size);
  AllocZeroed(m_pDecryptCache, m_dwDecryptCacheSize, size);
}

// Hashes the random bytes and the ids, with SHA-1 for version 1 and SHA-256 for version 2, and
// installs the first 16 digest bytes as an AES-128 key. A failed hash leaves the earlier key in
// place.
int CNewMultMediaEncrypt::DeriveKey(const unsigned char* random, std::uint32_t randomLen,
                                    std::uint32_t confId, std::uint32_t siteId,
                                    std::uint32_t meetingKey, std::uint16_t wKeyVersion,
                                    const char* sha1Error) {
  if (wKeyVersion != 1 && wKeyVersion != 2) {
    MS_ERROR_TRACE("CNewMultMediaEncrypt::Initialize() invaliable key version:"
                   << static_cast<unsigned>(wKeyVersion) << " this=" << static_cast<const void*>(this));
    return CM_RESULT_OK;
  }
  // 12 bytes for the three 32-bit ids: 20 random bytes make an input of 32. Callers limit
  // randomLen so that this sum cannot wrap.
  CCmMessageBlock block(randomLen + 12);
  // Sized for SHA-256; SHA-1 fills just the first 20 bytes, still more than the 16 used.
  unsigned char digest[32] = {};
  const bool assembled = AssembleIdInput(random, randomLen, confId, siteId, meetingKey, block);
  const bool ok =
      assembled && (wKeyVersion == 1
                        ? IExtCommUtils::SHA1(block.m_pReadPtr, block.GetTopLevelLength(), digest) != nullptr
                        : IExtCommUtils::SHA256(block.m_pReadPtr, block.GetTopLevelLength(), digest) != nullptr);
  if (!ok) {
    MS_ERROR_TRACE((wKeyVersion == 1 ? sha1Error : "CNewMultMediaEncrypt::Initialize, SHA256 Error")
                   << " this=" << static_cast<const void*>(this));
    return CM_RESULT_FAILURE;
  }
  SetKey(digest, 16);
  return CM_RESULT_OK;
}

int CNewMultMediaEncrypt::Initialize(unsigned char keySource, const char* randomNum, const char*,
                                     std::uint32_t confId, std::uint32_t siteId,
                                     std::uint32_t meetingKey, signed char bStream,
                                     std::uint32_t initialSize, unsigned char* iv, int ivLen,
                                     std::uint16_t wKeyVersion) {
  // Tested before the buffers are touched, so a missing random text changes nothing.
  if (keySource == 1) MS_ASSERT_PTR_RETURN(randomNum, static_cast<int>(CM_RESULT_NULL_POINTER));
  SetUpBuffers(bStream, initialSize);
  if (keySource == 0) {
    MS_ERROR_TRACE("CNewMultMediaEncrypt::Initialize, MasterKey, Not Supported"
                   << " this=" << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  // Other sources get buffers and a mode but no key from here; a key set earlier stays in force,
  // and without one Cipher fails.
  if (keySource != 1) {
    SetStream(bStream);
    return CM_OK;
  }
  MS_INFO_TRACE("CNewMultMediaEncrypt::Initialize IVLength = " << ivLen << " wKeyVersion = "
                << static_cast<unsigned>(wKeyVersion) << " this=" << static_cast<const void*>(this));
  // The random value is taken as text and ends at its first zero byte. InitialEx takes an explicit
  // length and suits binary values.
  const std::size_t n = std::strlen(randomNum);
  if (n > 0xFFFF0000u) return static_cast<int>(CM_RESULT_FAILURE);
  const int rv = DeriveKey(reinterpret_cast<const unsigned char*>(randomNum),
                           static_cast<std::uint32_t>(n), confId, siteId, meetingKey, wKeyVersion,
                           "CNewMultMediaEncrypt::Initialize, SHA1 Error");
  // IV and mode change only after the key is in place, so a failed derivation leaves the old three
  // together.
  if (rv != CM_OK) return rv;
  SetIV(iv, ivLen);
  SetStream(bStream);
  return CM_OK;
}

// Same derivation as Initialize with key source 1: equal bytes, ids and key version give the same
// key through either call.
int CNewMultMediaEncrypt::InitialEx(unsigned char* randomNum, std::uint32_t randomLen,
                                    std::uint32_t confId, std::uint32_t siteId,
                                    std::uint32_t meetingKey, signed char bStream,
                                    std::uint32_t initialSize, unsigned char* iv, int ivLen,
                                    std::uint16_t wKeyVersion) {
  if (!randomNum || randomLen == 0 || randomLen > 0xFFFF0000u) {
    MS_ERROR_TRACE("CNewMultMediaEncrypt::InitEx, RandomNum: Null, " << randomLen << " this="
                                                                     << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  SetUpBuffers(bStream, initialSize);
  MS_INFO_TRACE("CNewMultMediaEncrypt::InitEx, bStream = " << static_cast<int>(bStream) << " IVLength = "
                << ivLen << " wKeyVersion = " << static_cast<unsigned>(wKeyVersion) << " this="
                << static_cast<const void*>(this));
  const int rv = DeriveKey(randomNum, randomLen, confId, siteId, meetingKey, wKeyVersion,
                           "CNewMultMediaEncrypt::InitEx, SHA1 Error");
  if (rv != CM_OK) return rv;
  SetIV(iv, ivLen);
  SetStream(bStream);
  return CM_OK;
}

// The key is used as given, without hashing or ids, and its length chooses between AES-128,
// AES-192 and AES-256.
int CNewMultMediaEncrypt::InitialForE2E(unsigned char* key, std::uint32_t keyLen, signed char bStream,
                                        std::uint32_t initialSize, unsigned char* iv, int ivLen) {
  // AES takes 16, 24 or 32 bytes; any other key could never encipher.
  if (!key || (keyLen != 16 && keyLen != 24 && keyLen != 32)) {
    MS_ERROR_TRACE("CNewMultMediaEncrypt::InitialForE2E, Null, " << keyLen << " this="
                                                                 << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  SetUpBuffers(bStream, initialSize);
  MS_INFO_TRACE("CNewMultMediaEncrypt::InitialForE2E, " << static_cast<int>(bStream) << " IVLength="
                << ivLen << " this=" << static_cast<const void*>(this));
  SetKey(key, keyLen);
  SetIV(iv, ivLen);
  SetStream(bStream);
  return CM_OK;
}

// A null or empty IV keeps the earlier one. The old copy is released before the new bytes are
// read, so iv must not point at it. The prepared ciphers can stay, because Cipher passes the IV on
// every run.
void CNewMultMediaEncrypt::SetIV(unsigned char* iv, int len) {
  if (!iv || len <= 0) return;
  delete[] m_pIV;
  m_pIV = new unsigned char[static_cast<std::size_t>(len)];
  std::memcpy(m_pIV, iv, static_cast<std::size_t>(len));
  m_iIVLen = len;
}

// Writes 16 bytes to out, which must have room for them. A missing seed is allowed; the IV then
// depends on the ids alone.
int CNewMultMediaEncrypt::CreateIV(unsigned char* seed, std::uint32_t seedLen, std::uint32_t confId,
                                   std::uint32_t siteId, std::uint32_t meetingKey, unsigned char* out,
                                   std::uint32_t& outLen) {
  MS_ASSERT_PTR_RETURN(out, static_cast<int>(CM_RESULT_NULL_POINTER));
  const std::uint32_t head = (seed && seedLen) ? seedLen : 0;
  if (head > 0xFFFF0000u) return static_cast<int>(CM_RESULT_FAILURE);
  CCmMessageBlock block(head + 12);
  unsigned char digest[32];
  if (!AssembleIdInput(seed, head, confId, siteId, meetingKey, block) ||
      !IExtCommUtils::SHA256(block.m_pReadPtr, block.GetTopLevelLength(), digest)) {
    MS_ERROR_TRACE("CNewMultMediaEncrypt::CreateIV, SHA256 Error");
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  // Takes the second half of the digest. A version 2 key from the same bytes and ids is the first
  // half, so key and IV share no digest bytes.
  std::memcpy(out, digest + 16, 16);
  outLen = 16;
  return CM_OK;
}

void CNewMultMediaEncrypt::SetKey(const unsigned char* key, std::uint32_t len) {
  delete[] m_pDataKey;
  m_pDataKey = new unsigned char[len];
  std::memcpy(m_pDataKey, key, len);
  m_dwKeyLen = len;
  // A prepared cipher holds the schedule of the old key; if kept, it would go on enciphering with
  // that key.
  m_pEncryptCipher.reset();
  m_pDecryptCipher.reset();
}

void CNewMultMediaEncrypt::SetStream(signed char bStream) {
  // Only the change between zero and nonzero counts, so going from 1 to 2 keeps the ciphers. A
  // real change drops them because they were built for the other mode.
  if ((bStream != 0) != (m_bStream != 0)) {
    m_pEncryptCipher.reset();
    m_pDecryptCipher.reset();
  }
  m_bStream = bStream;
}

// AES of the installed key, as IExtAesCrypto::CryptoDataEx does it (stream
// mode OFB, block mode CBC over whole blocks, the IV by the common rule),
// with the key schedule of each direction kept between packets.
int CNewMultMediaEncrypt::Cipher(unsigned char* in, std::uint32_t len, unsigned char* out, bool encrypt) {
  if (!m_pDataKey || !in || len > 0x7FFFFFFFu || !evpwrap::AesKeyLengthValid(m_dwKeyLen))
    return static_cast<int>(CM_RESULT_FAILURE);
  // CBC gets no padding here: Encrypt has already filled up the last block, and received data of
  // any other length is refused.
  if (!m_bStream) MS_ASSERT_RETURN((len % EMM_AES_BLOCK_SIZE) == 0, static_cast<int>(CM_RESULT_FAILURE));
  // OFB undoes itself: both directions run the cipher forwards.
  const bool forwards = m_bStream || encrypt;
  // Each direction has its own slot even in stream mode, where both run forwards.
  std::unique_ptr<evpwrap::AesCipher>& cipher = encrypt ? m_pEncryptCipher : m_pDecryptCipher;
  if (!cipher) {
    // Stored only after Init succeeds, so a failed attempt leaves the slot empty and the next
    // packet tries again.
    auto made = std::make_unique<evpwrap::AesCipher>();
    if (!made->Init(m_bStream ? evpwrap::AesMode::kOfb : evpwrap::AesMode::kCbc, forwards, m_pDataKey,
                    m_dwKeyLen)) {
      evpwrap::ClearErrors();
      return static_cast<int>(CM_RESULT_FAILURE);
    }
    cipher = std::move(made);
  }
  if (!cipher->Run(CmAesChooseIv(m_pIV, m_iIVLen), in, len, out)) {
    evpwrap::ClearErrors();
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  return CM_OK;
}

// Stream mode keeps the length. Block mode builds a frame of one count byte, the data and that
// many zero bytes, so lpOutData needs room for up to len + 16. outLen is set only on success.
int CNewMultMediaEncrypt::Encrypt(unsigned char* data, std::uint32_t len, unsigned char* lpOutData,
                                  std::uint32_t& outLen) {
  MS_ASSERT_PTR_RETURN(lpOutData, static_cast<int>(CM_RESULT_NULL_POINTER));
  int rv = CM_OK;
  if (m_bStream) {
    rv = Cipher(data, len, lpOutData, true);
    if (rv == CM_OK) outLen = len;
  } else {
    MS_ASSERT_PTR_RETURN(m_pEncryptBuffer, static_cast<int>(CM_RESULT_NULL_POINTER));
    // Leaves room for the count byte and the padding, so total cannot wrap.
    if (len > 0xFFFFFF00u) return static_cast<int>(CM_RESULT_FAILURE);
    // With 16-byte blocks, 20 data bytes give 21 % 16 = 5, so g = 11 and total = 32. For 15 bytes
    // the count byte completes the block; the outer modulo then turns 16 into 0.
    const std::uint32_t g = (EMM_AES_BLOCK_SIZE - ((len + 1) % EMM_AES_BLOCK_SIZE)) % EMM_AES_BLOCK_SIZE;
    const std::uint32_t total = len + 1 + g;
    CheckMemSize(total, m_pEncryptBuffer, m_dwEncryptBufferSize);
    m_pEncryptBuffer[0] = static_cast<unsigned char>(g);
    if (len) std::memcpy(m_pEncryptBuffer + 1, data, len);
    // The work buffer is reused, so without this the padding would carry bytes of an earlier
    // packet.
    std::memset(m_pEncryptBuffer + 1 + len, 0, g);
    rv = Cipher(m_pEncryptBuffer, total, lpOutData, true);
    if (rv == CM_OK) outLen = total;
  }
  MS_ASSERT_RETURN(rv == CM_OK, static_cast<int>(CM_RESULT_FAILURE));
  return CM_OK;
}

int CNewMultMediaEncrypt::Decrypt(unsigned char* data, std::uint32_t len, unsigned char* lpOutData,
                                  std::uint32_t& outLen) {
  MS_ASSERT_PTR_RETURN(lpOutData, static_cast<int>(CM_RESULT_NULL_POINTER));
  if (m_bStream) {
    const int rv = Cipher(data, len, lpOutData, false);
    MS_ASSERT_RETURN(rv == CM_OK, static_cast<int>(CM_RESULT_FAILURE));
    outLen = len;
    return CM_OK;
  }
  MS_ASSERT_PTR_RETURN(m_pDecryptBuffer, static_cast<int>(CM_RESULT_NULL_POINTER));
  CheckMemSize(len, m_pDecryptBuffer, m_dwDecryptBufferSize);
  // Goes to the work buffer and not to the caller, because the count byte in front has to be
  // removed first.
  const int rv = Cipher(data, len, m_pDecryptBuffer, false);
  MS_ASSERT_RETURN(rv == CM_OK, static_cast<int>(CM_RESULT_FAILURE));
  const std::uint32_t _pad = m_pDecryptBuffer[0];
  // Encrypt adds at most 15 bytes, so a larger count shows a wrong key or damaged data.
  MS_ASSERT_RETURN(_pad < EMM_AES_BLOCK_SIZE, static_cast<int>(CM_RESULT_FAILURE));
  const std::uint32_t _t = len;
  const std::uint32_t _tlen = _pad + 1;
  // At least one data byte has to remain: 32 bytes with count 11 leave 20, while 16 bytes with
  // count 15 are refused. This also keeps the subtraction below from wrapping.
  MS_ASSERT_RETURN(_t > _tlen, static_cast<int>(CM_RESULT_FAILURE));
  std::memcpy(lpOutData, m_pDecryptBuffer + 1, _t - _tlen);
  outLen = _t - _tlen;
  return CM_OK;
}

int CNewMultMediaEncrypt::MultiMediaDataEncrypt(unsigned char* data, std::uint32_t len,
                                                unsigned char*& out, std::uint32_t& outLen,
                                                std::uint32_t clearLen) {
  if (!m_pEncryptCache) {
    MS_ERROR_TRACE("MultiMediaDataEncrypt, Buff Null" << " this=" << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  if (!data && len) return static_cast<int>(CM_RESULT_NULL_POINTER);
  // Nothing is left to encipher, so the packet is copied unchanged; it still goes through the
  // cache, so the caller always gets a pointer of the same kind.
  if (clearLen >= len) {
    CheckMemSize(len, m_pEncryptCache, m_dwEncryptCacheSize);
    if (len) std::memcpy(m_pEncryptCache, data, len);
    out = m_pEncryptCache;
    outLen = len;
    return CM_OK;
  }
  if (len > 0xFFFFFF00u) return static_cast<int>(CM_RESULT_FAILURE);
  // 16 bytes is the most that Encrypt adds. Growing discards the old contents, so it has to happen
  // before the prefix is copied.
  CheckMemSize(len + 16, m_pEncryptCache, m_dwEncryptCacheSize);
  std::memcpy(m_pEncryptCache, data, clearLen);
  std::uint32_t n = 0;
  if (Encrypt(data + clearLen, len - clearLen, m_pEncryptCache + clearLen, n) != CM_OK) {
    MS_ERROR_TRACE("MultiMediaDataEncrypt, Encrypt Error" << " this=" << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  out = m_pEncryptCache;
  // For 50 bytes with a clear prefix of 10, block mode turns the other 40 into 48 and reports 58;
  // stream mode reports 50.
  outLen = clearLen + n;
  return CM_OK;
}

// clearLen has to equal the value used for enciphering, since the packet does not carry it. A
// 58-byte block-mode packet with prefix 10 comes back as 50 bytes.
int CNewMultMediaEncrypt::MultiMediaDataDecrypt(unsigned char* data, std::uint32_t len,
                                                unsigned char*& out, std::uint32_t& outLen,
                                                std::uint32_t clearLen) {
  if (!m_pDecryptCache) {
    MS_ERROR_TRACE("MultiMediaDataDecrypt, Buff Null" << " this=" << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_NULL_POINTER);
  }
  if (!data && len) return static_cast<int>(CM_RESULT_NULL_POINTER);
  // The received length is enough, because deciphering never yields more bytes than it is given.
  CheckMemSize(len, m_pDecryptCache, m_dwDecryptCacheSize);
  if (clearLen >= len) {
    if (len) std::memcpy(m_pDecryptCache, data, len);
    out = m_pDecryptCache;
    outLen = len;
    return CM_OK;
  }
  std::memcpy(m_pDecryptCache, data, clearLen);
  std::uint32_t n = 0;
  if (Decrypt(data + clearLen, len - clearLen, m_pDecryptCache + clearLen, n) != CM_OK) {
    MS_ERROR_TRACE("MultiMediaDataDecrypt, Decrypt Error" << " this=" << static_cast<const void*>(this));
    return static_cast<int>(CM_RESULT_FAILURE);
  }
  out = m_pDecryptCache;
  outLen = clearLen + n;
  return CM_OK;
}

// Makes the buffer large enough but does not keep its contents when it grows, so callers fill it
// afterwards. Pointers handed out earlier become invalid at that moment.
int CNewMultMediaEncrypt::CheckMemSize(std::uint32_t needed, unsigned char*& buffer,
                                       std::uint32_t& capacity) {
  if (buffer && capacity >= needed) return CM_OK;
  delete[] buffer;
  // Doubling keeps steadily growing packets from reallocating each time: from 100, a need of 150
  // gives 200 and a need of 300 gives 300. The 64-bit product is capped at the 32-bit maximum.
  const std::uint64_t doubled = 2ull * capacity;
  const std::uint32_t next =
      static_cast<std::uint32_t>(doubled > needed ? (doubled > 0xFFFFFFFFu ? 0xFFFFFFFFu : doubled) : needed);
  MS_WARNING_TRACE("CheckMemSize, ReAlloc BuffSize: " << next << " this=" << static_cast<const void*>(this));
  buffer = new unsigned char[next ? next : 1]();
  capacity = next;
  return CM_OK;
}
