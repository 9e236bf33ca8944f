// Encrypts and decrypts the payload of media packets of a meeting with AES
// under a key derived from values every participant knows. A clear prefix
// of each packet passes unencrypted; results land in caches the encryptor
// owns and reuses, valid until its next call.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/export.h"

constexpr std::uint32_t EMM_AES_BLOCK_SIZE = 16;

namespace evpwrap {
class AesCipher;
}

class QVX_EXPORT CNewMultMediaEncrypt {
 public:
  CNewMultMediaEncrypt();
  virtual ~CNewMultMediaEncrypt();
  CNewMultMediaEncrypt(const CNewMultMediaEncrypt&) = delete;
  CNewMultMediaEncrypt& operator=(const CNewMultMediaEncrypt&) = delete;

  int Initialize(unsigned char keySource, const char* randomNum, const char* unused,
                 std::uint32_t confId, std::uint32_t siteId, std::uint32_t meetingKey,
                 signed char bStream, std::uint32_t initialSize, unsigned char* iv, int ivLen,
                 std::uint16_t wKeyVersion);
  int InitialEx(unsigned char* randomNum, std::uint32_t randomLen, std::uint32_t confId,
                std::uint32_t siteId, std::uint32_t meetingKey, signed char bStream,
                std::uint32_t initialSize, unsigned char* iv, int ivLen, std::uint16_t wKeyVersion);
  int InitialForE2E(unsigned char* key, std::uint32_t keyLen, signed char bStream,
                    std::uint32_t initialSize, unsigned char* iv, int ivLen);
  void SetIV(unsigned char* iv, int len);
  static int CreateIV(unsigned char* seed, std::uint32_t seedLen, std::uint32_t confId,
                      std::uint32_t siteId, std::uint32_t meetingKey, unsigned char* out,
                      std::uint32_t& outLen);

  int MultiMediaDataEncrypt(unsigned char* data, std::uint32_t len, unsigned char*& out,
                            std::uint32_t& outLen, std::uint32_t clearLen);
  int MultiMediaDataDecrypt(unsigned char* data, std::uint32_t len, unsigned char*& out,
                            std::uint32_t& outLen, std::uint32_t clearLen);
  int Encrypt(unsigned char* data, std::uint32_t len, unsigned char* lpOutData, std::uint32_t& outLen);
  int Decrypt(unsigned char* data, std::uint32_t len, unsigned char* lpOutData, std::uint32_t& outLen);
  int CheckMemSize(std::uint32_t needed, unsigned char*& buffer, std::uint32_t& capacity);

 private:
  void SetUpBuffers(signed char bStream, std::uint32_t size);
  int DeriveKey(const unsigned char* random, std::uint32_t randomLen, std::uint32_t confId,
                std::uint32_t siteId, std::uint32_t meetingKey, std::uint16_t wKeyVersion,
                const char* sha1Error);
  int Cipher(unsigned char* in, std::uint32_t len, unsigned char* out, bool encrypt);
  void SetKey(const unsigned char* key, std::uint32_t len);
  void SetStream(signed char bStream);

  unsigned char* m_pDecryptBuffer = nullptr;
  std::uint32_t m_dwDecryptBufferSize = 0;
  unsigned char* m_pEncryptBuffer = nullptr;
  std::uint32_t m_dwEncryptBufferSize = 0;
  unsigned char* m_pDataKey = nullptr;
  std::uint32_t m_dwKeyLen = 0;
  signed char m_bStream = 0;
  unsigned char* m_pEncryptCache = nullptr;
  std::uint32_t m_dwEncryptCacheSize = 0;
  unsigned char* m_pDecryptCache = nullptr;
  std::uint32_t m_dwDecryptCacheSize = 0;
  unsigned char* m_pIV = nullptr;
  int m_iIVLen = 0;
  // The key schedule of each direction, made on first use and dropped when
  // the key changes, so packets after the first cost no allocation.
  std::unique_ptr<evpwrap::AesCipher> m_pEncryptCipher;
  std::unique_ptr<evpwrap::AesCipher> m_pDecryptCipher;
};
