// The encryptor of recording-conference tickets: the operations of the
// media-conference encryptor, with keys derived from a record id.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

namespace confcrypt {
struct State;
}

class QVX_EXPORT CQVXConfEncrypt {
 public:
  CQVXConfEncrypt();
  virtual ~CQVXConfEncrypt();
  CQVXConfEncrypt(const CQVXConfEncrypt&) = delete;
  CQVXConfEncrypt& operator=(const CQVXConfEncrypt&) = delete;

  int Base64(unsigned char* lpInData, std::uint32_t dwInLength, signed char bEncode, unsigned char*& lpOutData,
             std::uint32_t& dwOutLength, signed char bUrlSafe);
  int Decrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
              std::uint32_t& dwOutLength);
  int Encrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
              std::uint32_t& dwOutLength);
  // keyType 1: data key from the configuration text, record id and site
  // id (version 2 SHA-256, any other MD5); keyType 0: master key, version 2
  // from the shared key, any other from the built-in key text and the
  // configuration code.
  int Initialize(unsigned char keyType, const char* strConfig, const char* strHardCode, std::uint32_t dwRecordID,
                 std::uint32_t dwSiteID, signed char bStream, const char* strSharedKey, std::uint16_t wKeyVersion);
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
  std::uint32_t m_dwKeyLen = 0;
  signed char m_bStream = 0;
  unsigned char* m_pIV = nullptr;
  int m_iIVLen = 0;
  unsigned char* m_pHMACResult = nullptr;
  unsigned char* m_pHMACKey = nullptr;
  std::uint32_t m_dwHMACKeyLen = 0;
};
