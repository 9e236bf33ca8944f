// The CRC trailer of the media packets on one data connection: the sender
// appends one AES-CBC block holding a CRC-16 over the packet's length and
// first 32 bytes; the receiver deciphers it with the peer's key, compares
// and cuts it off.
//
// The trailer detects damaged packets and packets from senders without the
// key. It is no authentication: the IV is fixed, bytes past the 32nd are
// not covered, and the peer fixes the wire format, so a packet with the
// same length and first bytes carries the same trailer whatever follows.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_light_lock.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmMessageBlock;

constexpr CmResult MM_CRC_NO_KEY = 30000002;
constexpr CmResult MM_CRC_TOO_SHORT = 30000008;
constexpr std::uint32_t kMmCrcTrailerSize = 16;
// Bytes of the packet the CRC covers, after its two length bytes.
constexpr std::uint32_t kMmCrcCoveredBytes = 32;
constexpr std::uint32_t kMmCrcKeySize = 24;
constexpr std::uint32_t kMmCrcIvSize = 16;

struct CrcModuleParam {
  std::uint64_t ConfID;
  std::uint32_t UserID;
  std::uint8_t SessionType;
};

class QVX_EXPORT CMmCrcModule {
 public:
  explicit CMmCrcModule(const CrcModuleParam& param);
  virtual ~CMmCrcModule();
  CMmCrcModule(const CMmCrcModule&) = delete;
  CMmCrcModule& operator=(const CMmCrcModule&) = delete;

  // A key not of 16, 24 or 32 bytes, or an IV under 16 bytes, leaves that
  // side unset. Either side may be set again at any time, also while the
  // other thread protects or checks a packet.
  void SetDecryptKey(const CCmString& strKey, const CCmString& strIv);
  void SetEncryptKey(const CCmString& strKey, const CCmString& strIv);

  // Appends the trailer: in the block's free room when it has 16 bytes,
  // otherwise the block is replaced by a larger one holding the same bytes
  // and the trailer (the old one destroyed). Without an encrypt key the
  // message stays as it is. One thread at a time (a connection's sends are
  // serialised).
  void GenerateCrcCipher(CCmMessageBlock*& message);
  // 0 and the trailer cut off; 30000002 without a decrypt key, 30000008 for
  // 16 bytes or fewer, 30000001 on a mismatch. A failure leaves the message
  // as it was.
  CmResult VerifyCrcCipher(CCmMessageBlock& message);

  // 24 random key bytes and 16 random IV bytes; on a random-generator
  // failure both strings are left empty and false comes back.
  static bool GenerateCrcKey(CCmString& key, CCmString& iv);

  // The CRC over length and first bytes, as the trailer carries it.
  static std::uint16_t CrcOf(const std::uint8_t* bytes, std::uint32_t len);

 private:
  struct Side;
  std::unique_ptr<Side> MakeSide(const CCmString& key, const CCmString& iv, bool encrypt, const char* what);
  static void Replace(ms::LightLock& mu, std::unique_ptr<Side>& side, std::unique_ptr<Side> by);

  std::uint64_t m_ConfID;
  std::uint32_t m_UserID;
  std::uint8_t m_SessionType;
  // Each side is replaced whole, so a packet never meets half a key and
  // sending never waits on receiving. The receiving side is replaced under
  // its lock, which a check holds throughout (the cipher has working
  // state). The sending side belongs to the sending thread: a new one is
  // published in m_nextEncrypt and taken over by the next protection, so
  // sending takes no lock.
  ms::LightLock m_decryptMu;
  std::unique_ptr<Side> m_decrypt;
  std::unique_ptr<Side> m_encrypt;
  std::atomic<Side*> m_nextEncrypt{nullptr};
};
