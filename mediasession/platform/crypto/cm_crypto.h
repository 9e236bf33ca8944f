// The crypto platform of the media session library: the instance interface
// ICmCrypto (made by CreateCrypto), static digests, AES and file helpers,
// and the caller-buffer groups IExtCommUtils and IExtAesCrypto. Every buffer
// handed out through an out-pointer is released with ICmCrypto::Free.
#pragma once

#include <cstddef>
#include <string>

#include "mediasession/common/cm_result.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

struct bio_st;
struct x509_st;
struct evp_pkey_st;
struct X509_req_st;
struct x509_store_ctx_st;
struct stack_st;
struct engine_st;

// Files above this size are refused by ReadFromFile.
constexpr std::size_t kCmCryptoMaxFileSize = 16u * 1024 * 1024;

// AES IV used whenever the caller's IV is missing or not 16 bytes long. It
// is not a secret; data enciphered under it elsewhere needs the same value.
extern QVX_EXPORT const unsigned char kCmAesDefaultIV[16];

// The IV by the rule of every AES entry point: the caller's when it is 16
// bytes long, else the default one.
inline const unsigned char* CmAesChooseIv(const unsigned char* iv, int iv_len) {
  return (iv != nullptr && iv_len == 16) ? iv : kCmAesDefaultIV;
}

class QVX_EXPORT ICmCrypto {
 public:
  enum CryptoType { KeyExchange_RSA = 256, KeyExchange_PKCS7 = 257, DataCrypto_AES = 512 };

  virtual int AddReference() = 0;
  virtual int ReleaseReference() = 0;
  virtual ~ICmCrypto() = default;
  virtual CmResult Init(const char* cafile, const char* cakeyfile, const char* passwd) = 0;
  virtual CmResult Init(const char* cacert, const char* clientCert, const char* clientPrivKey,
                        const char* clientPasswd) = 0;
  virtual void Destroy() = 0;
  virtual CmResult SetMode(CryptoType nType) = 0;
  virtual CmResult CreateReqPrivatePair(const char* username, const char* passwd, char*& req,
                                        char*& key) = 0;
  virtual CmResult CreateCert(const char* certReq, unsigned int serial, char*& cert) = 0;
  virtual signed char VefityPrivateKey(const char* strPriKey, const char* strPasswd) = 0;
  virtual CmResult CreateSessionKey(int iKeyLen, unsigned char*& lpKey) = 0;
  virtual CmResult EncryptSessionKey(unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                                     unsigned char*& lpEKey, int& iEKeyLength) = 0;
  virtual CmResult DecryptSessionKey(unsigned char* lpEKey, int iEKeyLength, unsigned char*& lpKey,
                                     int& iKeyLength) = 0;
  virtual CmResult CryptoData(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                              int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                              int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                              int iIVLen) = 0;

  static CmResult MD5(unsigned char* lpInData, unsigned int len, unsigned char*& out);
  static CmResult SHA256(unsigned char* lpInData, unsigned int len, unsigned char*& out);
  static CmResult HMacSha256(unsigned char* lpInData, unsigned int len, unsigned char* lpKey,
                             int keyLen, unsigned char*& out, int& outLen);
  static CmResult CryptoDataEx(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                               int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                               int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                               int iIVLen, CryptoType nType);
  // A non-zero bEncode encodes, zero decodes (CCmBase64Algorithm).
  static CmResult Base64(unsigned char* lpInData, unsigned int len, signed char bEncode,
                         unsigned char*& out, unsigned int& outLen);
  static CmResult SaveToFile(unsigned char* lpData, int len, const char* strFileName);
  static CmResult ReadFromFile(const char* strFileName, unsigned char*& out, int& outLen);
  static void Free(void* p);
};

QVX_EXPORT ICmCrypto* CreateCrypto();

// OpenSSL's diagnostic text, as error trace lines.
class QVX_EXPORT CCmBioErrorTrace {
 public:
  static bio_st* Create();
  static void Destory(bio_st* bio);
};

class QVX_EXPORT CCmCrypto : public ICmCrypto, public CCmReferenceControlT<CCmMutexThread> {
 public:
  CCmCrypto() = default;
  // Frees a CA certificate and key still held; the shared sink's count is
  // Destroy's business.
  ~CCmCrypto() override;

  int AddReference() override { return CCmReferenceControlT::AddReference(); }
  int ReleaseReference() override { return CCmReferenceControlT::ReleaseReference(); }
  CmResult Init(const char* cafile, const char* cakeyfile, const char* passwd) override;
  CmResult Init(const char* cacert, const char* clientCert, const char* clientPrivKey,
                const char* clientPasswd) override;
  void Destroy() override;
  CmResult SetMode(CryptoType nType) override;
  CmResult CreateReqPrivatePair(const char* username, const char* passwd, char*& req,
                                char*& key) override;
  CmResult CreateCert(const char* certReq, unsigned int serial, char*& cert) override;
  signed char VefityPrivateKey(const char* strPriKey, const char* strPasswd) override;
  CmResult CreateSessionKey(int iKeyLen, unsigned char*& lpKey) override;
  CmResult EncryptSessionKey(unsigned char* lpKey, int iKeyLen, const char* strRecvCert,
                             unsigned char*& lpEKey, int& iEKeyLength) override;
  CmResult DecryptSessionKey(unsigned char* lpEKey, int iEKeyLength, unsigned char*& lpKey,
                             int& iKeyLength) override;
  CmResult CryptoData(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey, int iKeyLen,
                      signed char bEncrypt, unsigned char*& lpOutData, int& iOutDataLength,
                      signed char bStream, unsigned char* lpIV, int iIVLen) override;

  static bio_st* GetBioError() { return s_pBioError; }
  x509_st* GetCaCert() const { return m_caCert; }
  const std::string& GetClientCert() const { return m_clientCert; }
  const std::string& GetClientPriKey() const { return m_clientPriKey; }
  const std::string& GetClientPasswd() const { return m_clientPasswd; }
  CryptoType GetKeyExchangeType() const { return m_keyExchangeType; }
  CryptoType GetDataCryptoType() const { return m_dataCryptoType; }

  static const char* hardwiredseed;

  // The password callback's argument.
  struct pw_cb_data {
    const char* password;
  };
  static constexpr int FORMAT_PEM = 3;
  static constexpr int FORMAT_ENGINE = 7;

  // PEM loaders; null on failure, with the reason in the trace and the
  // sink. Neither reads standard input: no file name is a failure, and
  // the prompt flag is ignored. The engine is not used.
  static x509_st* load_cert(bio_st* err, const char* file, int format, engine_st* engine,
                            const char* what);
  static evp_pkey_st* load_key(bio_st* err, const char* file, int format, int prompt,
                               const char* pass, engine_st* engine, const char* what);
  static x509_st* load_cert_mem(const char* pem);
  static evp_pkey_st* load_key_mem(const char* pem, const char* pass);
  static int password_callback(char* buf, int size, int rwflag, pw_cb_data* data);
  // RSA key-generation progress, one character on standard error.
  static void callback(int p, int n, void* arg);
  static int mkreq(X509_req_st* req, evp_pkey_st* key, int, int, int, const char* cn);
  static int add_ext(x509_st* cert, int nid, char* value);
  static int add_ext_req(stack_st* list, int nid, char* value);
  static int verify_callback(int ok, x509_store_ctx_st* ctx);

 private:
  static bio_st* s_pBioError;
  static unsigned int s_dwBioErrorRef;

  // Counts this instance as a user of the shared sink, making it first.
  bool AcquireBioError();
  void ReleaseBioError();

  bool m_initialized = false;
  x509_st* m_caCert = nullptr;
  evp_pkey_st* m_caKey = nullptr;
  std::string m_clientCert;
  std::string m_clientPriKey;
  std::string m_clientPasswd;
  CryptoType m_keyExchangeType = KeyExchange_PKCS7;
  CryptoType m_dataCryptoType = DataCrypto_AES;
};

// Digests into a caller's buffer; null when refused.
class QVX_EXPORT IExtCommUtils {
 public:
  static unsigned char* SHA1(const unsigned char* data, unsigned long len, unsigned char* out);
  static unsigned char* SHA256(const unsigned char* data, unsigned long len, unsigned char* out);
};

// AES into a caller's buffer of at least the input length.
class QVX_EXPORT IExtAesCrypto {
 public:
  static CmResult CryptoDataEx(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                               int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                               int& iOutDataLength, signed char bStream, unsigned char* lpIV,
                               int iIVLen);
  static CmResult CryptoDataStream(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                                   int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                                   int& iOutDataLength, unsigned char* lpIV, int iIVLen);
  static CmResult CryptoDataBlock(unsigned char* lpInData, int iInDataLength, unsigned char* lpKey,
                                  int iKeyLen, signed char bEncrypt, unsigned char*& lpOutData,
                                  int& iOutDataLength, unsigned char* lpIV, int iIVLen);
};
