// Session-key exchange of a crypto instance: RSA with OAEP padding, or a
// signed and enveloped PKCS #7 message in PEM text. The handler picks one
// by the instance's key-exchange type.
#pragma once

#include "mediasession/common/cm_result.h"
#include "platform/base/export.h"

class CCmCrypto;

class QVX_EXPORT CCmKeyExchangehandler {
 public:
  static CmResult EncryptSessionKey(unsigned short nType, CCmCrypto* crypto, unsigned char* lpKey, int iKeyLen,
                                    const char* strRecvCert, unsigned char*& lpEKey, int& iEKeyLength);
  static CmResult DecryptSessionKey(unsigned short nType, CCmCrypto* crypto, unsigned char* lpEKey, int iEKeyLength,
                                    unsigned char*& lpKey, int& iKeyLength);
};

class QVX_EXPORT CCmKeyExchange_RSA {
 public:
  static CmResult EncryptSessionKey(CCmCrypto* crypto, unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                                    unsigned char*& lpEKey, int& iEKeyLength);
  static CmResult DecryptSessionKey(CCmCrypto* crypto, unsigned char* lpEKey, int iEKeyLength, unsigned char*& lpKey,
                                    int& iKeyLength);
};

// The message carries the sender's certificate and is verified against the
// recipient's CA certificate; its PEM text is as long as it needs to be.
class QVX_EXPORT CCmKeyExchange_PKCS7 {
 public:
  static CmResult EncryptSessionKey(CCmCrypto* crypto, unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                                    unsigned char*& lpEKey, int& iEKeyLength);
  static CmResult DecryptSessionKey(CCmCrypto* crypto, unsigned char* lpEKey, int iEKeyLength, unsigned char*& lpKey,
                                    int& iKeyLength);
};
