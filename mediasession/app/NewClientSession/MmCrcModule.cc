/*
 * Appends an encrypted CRC-16 block to outgoing packets, and checks and removes it on incoming
 * ones. The key setters first build a complete Side and then hand it over: the receiving one by a
 * swap under m_decryptMu, the sending one through the atomic m_nextEncrypt, which
 * GenerateCrcCipher empties at its next call. Both directions take their value from CrcOf, so a
 * change there has to reach both ends of a connection together.
 */
#include "mediasession/app/NewClientSession/MmCrcModule.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_crc16.h"
#include "outside/util/cm_message_block.h"

// One direction's complete key state, filled in before another thread can reach it. usable is
// false only in the marker that SetEncryptKey publishes for a refused key.
struct CMmCrcModule::Side {
  evpwrap::AesCipher cipher;
  // The sending side's trailer is one block: CBC of it is ECB of the block
  // XOR the IV, which needs no set-up per packet.
  evpwrap::AesCipher block;
  std::uint8_t iv[kMmCrcIvSize];
  bool usable = true;  // false: a published "no key"
};

CMmCrcModule::CMmCrcModule(const CrcModuleParam& param)
    : m_ConfID(param.ConfID), m_UserID(param.UserID), m_SessionType(param.SessionType) {
  MS_INFO_TRACE("CMmCrcModule::CMmCrcModule, ConfID=" << m_ConfID << ", UserID=" << m_UserID
                                                      << ", SessionType=" << static_cast<int>(m_SessionType)
                                                      << " this=" << this);
}

CMmCrcModule::~CMmCrcModule() { delete m_nextEncrypt.load(std::memory_order_acquire); }

std::unique_ptr<CMmCrcModule::Side> CMmCrcModule::MakeSide(const CCmString& key, const CCmString& iv,
                                                                 bool encrypt, const char* what) {
  MS_INFO_TRACE("CMmCrcModule::" << what << ", strKey.length()=" << static_cast<std::uint32_t>(key.size())
                                 << ", strIv.length()=" << static_cast<std::uint32_t>(iv.size())
                                 << " ConfID = " << m_ConfID << ", UserID=" << m_UserID
                                 << ", SessionType=" << static_cast<int>(m_SessionType) << " this=" << this);
  // An IV longer than 16 bytes is accepted and its first 16 are used; a shorter one must stop
  // here, or the memcpy below would read past its end.
  if (!evpwrap::AesKeyLengthValid(key.size()) || iv.size() < kMmCrcIvSize) {
    MS_WARNING_TRACE("CMmCrcModule::" << what << ", key or IV of unusable length, side left unset" << " this="
                                      << this);
    return nullptr;
  }
  auto side = std::make_unique<Side>();
  const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
  if (!side->cipher.Init(evpwrap::AesMode::kCbc, encrypt, k, key.size())) return nullptr;
  if (encrypt && !side->block.Init(evpwrap::AesMode::kEcb, true, k, key.size())) return nullptr;
  std::memcpy(side->iv, iv.data(), kMmCrcIvSize);
  return side;
}

void CMmCrcModule::Replace(ms::LightLock& mu, std::unique_ptr<Side>& side, std::unique_ptr<Side> by) {
  {
    std::lock_guard<ms::LightLock> lock(mu);
    side.swap(by);
  }
  // The old side goes outside the lock.
}

// A refused key gives a null side, which still replaces the old one, so later checks return
// MM_CRC_NO_KEY instead of going on with the earlier key.
void CMmCrcModule::SetDecryptKey(const CCmString& strKey, const CCmString& strIv) {
  Replace(m_decryptMu, m_decrypt, MakeSide(strKey, strIv, false, "SetDecryptKey"));
}

void CMmCrcModule::SetEncryptKey(const CCmString& strKey, const CCmString& strIv) {
  std::unique_ptr<Side> side = MakeSide(strKey, strIv, true, "SetEncryptKey");
  // Null in m_nextEncrypt already means that nothing new was published, so a refused key travels
  // as an unusable side, and the sending thread then drops the key it holds.
  if (!side) {
    side = std::make_unique<Side>();
    side->usable = false;
  }
  // A side published before and taken by no protection yet goes now.
  delete m_nextEncrypt.exchange(side.release(), std::memory_order_acq_rel);
}

std::uint16_t CMmCrcModule::CrcOf(const std::uint8_t* bytes, std::uint32_t len) {
  static_assert(kMmCrcCoveredBytes == 32, "the per-packet form covers 32 bytes");
  // The length enters the CRC modulo 65536: 65636 counts as 100.
  if (len >= kMmCrcCoveredBytes) return CalcCRC16LengthAnd32(static_cast<std::uint16_t>(len & 0xFFFF), bytes);
  std::uint16_t crc = 0;
  // Low byte first: a length of 20 gives 0x14, 0x00. The high byte is zero on this path, where len
  // is below 32, but it still has to run through the CRC.
  const std::uint8_t lengthBytes[2] = {static_cast<std::uint8_t>(len & 0xFF),
                                       static_cast<std::uint8_t>((len >> 8) & 0xFF)};
  CalcCRC16(crc, lengthBytes, 2);
  CalcCRC16(crc, bytes, len);
  return crc;
}

void CMmCrcModule::GenerateCrcCipher(CCmMessageBlock*& message) {
  // A newly published side is taken over and the old one freed here, on the
  // sending thread; otherwise this is one plain load.
  if (m_nextEncrypt.load(std::memory_order_relaxed) != nullptr) {
    std::unique_ptr<Side> next(m_nextEncrypt.exchange(nullptr, std::memory_order_acquire));
    if (next && !next->usable) next.reset();
    // A null next while a key is in place comes from the unusable marker and clears that key.
    if (next || m_encrypt) m_encrypt = std::move(next);
  }
  Side* const side = m_encrypt.get();
  if (side == nullptr) {
    MS_INFO_TRACE("CMmCrcModule::GenerateCrcCipher, encrypt key not set"
                  << " ConfID = " << m_ConfID << ", UserID=" << m_UserID
                  << ", SessionType=" << static_cast<int>(m_SessionType) << " this=" << this);
    return;
  }
  if (message == nullptr) return;
  const std::uint32_t len = message->GetTopLevelLength();
  // Taken before the trailer goes on, since the length is part of the CRC; the receiver subtracts
  // the 16 bytes again before it compares.
  const std::uint16_t crc = CrcOf(message->m_pReadPtr, len);
  static_assert(kMmCrcTrailerSize == 16 && kMmCrcIvSize >= 16, "the trailer is one AES block");
  // The block is the CRC (low byte first) and zeros, XOR the IV, made in a
  // register and stored whole, so the cipher's load of it is forwarded
  // (built in memory from smaller stores, that load would wait for them).
  std::uint8_t block[kMmCrcTrailerSize];
#if defined(__SSE2__)
  // A CRC of 0xABCD lands as CD AB followed by zeros, so just the first two IV bytes change.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(block),
                   _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(side->iv)),
                                 _mm_cvtsi32_si128(crc)));
#else
  std::memcpy(block, side->iv, sizeof block);
  block[0] ^= static_cast<std::uint8_t>(crc & 0xFF);
  block[1] ^= static_cast<std::uint8_t>(crc >> 8);
#endif
  std::uint8_t trailer[kMmCrcTrailerSize];
  if (!side->block.Block(block, trailer)) {
    MS_ERROR_TRACE("CMmCrcModule::GenerateCrcCipher, encrypt failed" << " this=" << this);
    return;
  }
  if (message->Write(trailer, kMmCrcTrailerSize) == 0) return;
  auto* bigger = new CCmMessageBlock(len + kMmCrcTrailerSize);
  bigger->Write(message->m_pReadPtr, len);
  bigger->Write(trailer, kMmCrcTrailerSize);
  message->DestroyChained();
  message = bigger;
}

// The lock covers the key lookup and the deciphering, since a new key could otherwise free the
// side in use. The CRC is compared after unlocking, on the local copy in plain.
CmResult CMmCrcModule::VerifyCrcCipher(CCmMessageBlock& message) {
  std::unique_lock<ms::LightLock> lock(m_decryptMu);
  Side* const side = m_decrypt.get();
  if (side == nullptr) {
    lock.unlock();
    MS_INFO_TRACE("CMmCrcModule::VerifyCrcCipher, decrypt key not set" << " this=" << this);
    return MM_CRC_NO_KEY;
  }
  const std::uint32_t n = message.GetTopLevelLength();
  // Exactly 16 bytes would be a trailer with no packet in front of it; 17 is the smallest length
  // that passes.
  if (n <= kMmCrcTrailerSize) {
    lock.unlock();
    MS_INFO_TRACE("CMmCrcModule::VerifyCrcCipher, data length error, len =" << n << " this=" << this);
    return MM_CRC_TOO_SHORT;
  }
  const std::uint32_t len = n - kMmCrcTrailerSize;
  std::uint8_t plain[kMmCrcTrailerSize];
  const bool deciphered = side->cipher.Run(side->iv, message.m_pReadPtr + len, kMmCrcTrailerSize, plain);
  lock.unlock();
  if (!deciphered) {
    MS_INFO_TRACE("CMmCrcModule::VerifyCrcCipher, peak CipherCRC error, ret =" << CM_RESULT_FAILURE << " this="
                                                                              << this);
    return CM_RESULT_FAILURE;
  }
  const std::uint16_t received = static_cast<std::uint16_t>(plain[0] | plain[1] << 8);
  const std::uint16_t computed = CrcOf(message.m_pReadPtr, len);
  if (received != computed) {
    MS_ERROR_TRACE("CMmCrcModule::VerifyCrcCipher failed crc in PDU is " << received << ", calculate is "
                                                                         << computed << ", dwDataLen=" << len
                                                                         << " this=" << this);
    return CM_RESULT_FAILURE;
  }
  message.RetreatTopLevelWritePtr(kMmCrcTrailerSize);
  return CM_RESULT_OK;
}

// Both values are drawn into local buffers first, so the strings are filled only when both draws
// succeed. The 24-byte key is one of the lengths the two setters accept.
bool CMmCrcModule::GenerateCrcKey(CCmString& key, CCmString& iv) {
  std::uint8_t k[kMmCrcKeySize];
  std::uint8_t v[kMmCrcIvSize];
  const bool ok = evpwrap::RandomBytes(k, sizeof k) && evpwrap::RandomBytes(v, sizeof v);
  if (!ok) {
    key.clear();
    iv.clear();
    return false;
  }
  key.assign(reinterpret_cast<const char*>(k), sizeof k);
  iv.assign(reinterpret_cast<const char*>(v), sizeof v);
  return true;
}
