// The crypto steps of media-conference tickets and tokens: Base64 in the
// standard or the URL-safe alphabet, AES with a stored key, IV and mode,
// MD5, and HMAC-SHA256 with a stored HMAC key. Every result buffer is owned
// here and stays valid until the next call of the same operation.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

namespace confcrypt {
struct State;
}

class QVX_EXPORT CMediaConfEncrypt {
 public:
  CMediaConfEncrypt();
  virtual ~CMediaConfEncrypt();
  CMediaConfEncrypt(const CMediaConfEncrypt&) = delete;
  CMediaConfEncrypt& operator=(const CMediaConfEncrypt&) = delete;

  int Base64(unsigned char* lpInData, std::uint32_t dwInLength, signed char bEncode, unsigned char*& lpOutData,
             std::uint32_t& dwOutLength, signed char bUrlSafe);
  int Decrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
              std::uint32_t& dwOutLength);
  int Encrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
              std::uint32_t& dwOutLength);
  // keyType 1: data key from strConfigRN and the ids (version 1 MD5,
  // version 2 SHA-256); keyType 0: master key, version 1 from the built-in
  // key text and the configuration code, version 2 from the shared key.
  int Initialize(unsigned char keyType, const char* strConfig, const char* strHardCode, std::uint32_t dwConfId,
                 std::uint32_t dwSiteID, std::uint32_t dwMeetingNumber, signed char bStream,
                 const char* strSharedKey, std::uint16_t wKeyVersion);
  int MD5(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData);
  int HMacSha256(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData, int& iOutLength);
  void SetIV(unsigned char* lpIV, int iIVLen);

  std::uint32_t GetKeyLength() const { return m_dwKeyLen; }
  std::uint32_t GetHMacKeyLength() const { return m_dwHMACKeyLen; }

 private:
  confcrypt::State MakeState();

  unsigned char* m_pBase64Result = nullptr;
  unsigned char* m_pDecryptResult = nullptr;
  unsigned char* m_pEncryptResult = nullptr;
  unsigned char* m_pKey = nullptr;
  unsigned char* m_pMD5Result = nullptr;
  unsigned char* m_pHMACResult = nullptr;
  std::uint32_t m_dwKeyLen = 0;
  signed char m_bStream = 0;
  unsigned char* m_pIV = nullptr;
  int m_iIVLen = 0;
  unsigned char* m_pHMACKey = nullptr;
  std::uint32_t m_dwHMACKeyLen = 0;
};
