/*
 * Puts encryption, digests, HMAC and Base64 behind one object that holds the keys and result
 * buffers. The working methods wrap the members in a confcrypt::State and hand it to the matching
 * confcrypt function, along with the message table that names this class in traces. Initialize
 * derives a key from the caller's strings and numbers and stores it through the same State, which
 * Encrypt and Decrypt later pass on. Those two therefore belong after Initialize, while the token
 * code calls Base64 on a fresh object.
 */
#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"

#include <cstring>

#include "mediasession/common/Mediaconfticket/conf_crypto_core.h"
#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/cm_message_block.h"

namespace {

// The strings are matched to the fields of Messages by position, so reordering them would make a
// failure trace the wrong text.
const confcrypt::Messages kMessages = {
    "CMediaConfEncrypt::Base64, lpInData is NULL",
    "CMediaConfEncrypt::Base64() ICmCrypto::Base64 return Error ",
    "CMediaConfEncrypt::Base64() ICmCrypto::Base64 Decode return Error ",
    "CMediaConfEncrypt::Decrypt() m_pCrypto->CryptoDataEx return Error=",
    "CMediaConfEncrypt::Encrypt() m_pCrypto->CryptoDataEx return Error=",
    "CMediaConfEncrypt::MD5() Error lpInData=",
    "CMediaConfEncrypt::MD5() Error to MD5 ",
    "CMediaConfEncrypt::HMacSha256() Error lpInData=",
    "CMediaConfEncrypt::HMacSha256() Error to HMacSha256 ",
};

const confcrypt::SharedKeyMessages kSharedKeyMessages = {
    "CMediaConfEncrypt::Initialize, Error to Base64 decode for mast key ConfId=",
    "CMediaConfEncrypt::Initialize, SharedKey length is not 32 bytes",
    "CMediaConfEncrypt::Initialize() Error to allocate encryptkey ConfId=",
    "CMediaConfEncrypt::Initialize() Error to allocate pHMACkey ConfId=",
};

constexpr const char* kModule = "UTIL";

}  // namespace

// The order here has to follow State's own. No method copies anything back afterwards, so keys and
// buffers set through the State reach the members only through what it refers to.
confcrypt::State CMediaConfEncrypt::MakeState() {
  return confcrypt::State{m_pBase64Result, m_pDecryptResult, m_pEncryptResult, m_pKey,   m_pMD5Result,
                          m_pHMACResult,   m_dwKeyLen,       m_bStream,        m_pIV,    m_iIVLen,
                          m_pHMACKey,      m_dwHMACKeyLen};
}

CMediaConfEncrypt::CMediaConfEncrypt() { CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::CMediaConfEncrypt"); }

CMediaConfEncrypt::~CMediaConfEncrypt() {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::~CMediaConfEncrypt");
  confcrypt::State s = MakeState();
  confcrypt::ReleaseAll(s);
}

// bEncode picks the direction: the token code passes 1 to encode and 0 to decode.
int CMediaConfEncrypt::Base64(unsigned char* lpInData, std::uint32_t dwInLength, signed char bEncode,
                              unsigned char*& lpOutData, std::uint32_t& dwOutLength, signed char bUrlSafe) {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::Base64");
  confcrypt::State s = MakeState();
  return confcrypt::Base64(kMessages, s, lpInData, dwInLength, bEncode, lpOutData, dwOutLength, bUrlSafe);
}

int CMediaConfEncrypt::Decrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                               std::uint32_t& dwOutLength) {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::Decrypt");
  confcrypt::State s = MakeState();
  // The flag false means decrypt; Encrypt makes the same call with true, so both directions work
  // from the same key, IV and stream members.
  return confcrypt::Cipher(kMessages, s, false, lpInData, dwInLength, lpOutData, dwOutLength);
}

int CMediaConfEncrypt::Encrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                               std::uint32_t& dwOutLength) {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::Encrypt");
  confcrypt::State s = MakeState();
  return confcrypt::Cipher(kMessages, s, true, lpInData, dwInLength, lpOutData, dwOutLength);
}

int CMediaConfEncrypt::MD5(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData) {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::MD5");
  confcrypt::State s = MakeState();
  return confcrypt::MD5(kMessages, s, lpInData, dwInLength, lpOutData);
}

int CMediaConfEncrypt::HMacSha256(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                                  int& iOutLength) {
  CCmT120FuncTracer t(kModule, "CMediaConfEncrypt::HMacSha256");
  confcrypt::State s = MakeState();
  // No key is passed as an argument, so the one used has to come from the State.
  return confcrypt::HMacSha256(kMessages, s, lpInData, dwInLength, lpOutData, iOutLength);
}

void CMediaConfEncrypt::SetIV(unsigned char* lpIV, int iIVLen) {
  confcrypt::State s = MakeState();
  confcrypt::SetIV(s, lpIV, iIVLen);
}

// Type 1 digests strConfig together with the three numbers, type 0 version 1 joins the MD5s of
// strHardCode and strConfig, and type 0 version 2 works from strSharedKey. In the first two paths
// SetKey runs only once the digests have succeeded, so a failure there leaves the earlier key in
// place.
int CMediaConfEncrypt::Initialize(unsigned char keyType, const char* strConfig, const char* strHardCode,
                                  std::uint32_t dwConfId, std::uint32_t dwSiteID, std::uint32_t dwMeetingNumber,
                                  signed char bStream, const char* strSharedKey, std::uint16_t wKeyVersion) {
  // Numbers and versions are traced, but not the three strings that keys are derived from.
  MS_INFO_TRACE("CMediaConfEncrypt::Initialize() keyType=" << static_cast<unsigned>(keyType) << " dwSiteID="
                                                            << dwSiteID << " MeetingNumber=" << dwMeetingNumber
                                                            << " bStream=" << static_cast<int>(bStream)
                                                            << " ConfId=" << dwConfId
                                                            << " wKeyVersion=" << static_cast<unsigned>(wKeyVersion));
  confcrypt::State s = MakeState();
  if (keyType == 1) {
    if (wKeyVersion != 1 && wKeyVersion != 2) {
      MS_ERROR_TRACE("CMediaConfEncrypt::Initialize() invaliable key version:" << static_cast<unsigned>(wKeyVersion));
      m_bStream = bStream;
      return CM_RESULT_OK;
    }
    MS_INFO_TRACE("CMediaConfEncrypt::Initialize() data key MeetingNumber=" << dwMeetingNumber << " dwSiteID="
                                                                             << dwSiteID << " ConfId=" << dwConfId);
    const char* text = strConfig ? strConfig : "";
    const std::uint32_t textLen = static_cast<std::uint32_t>(std::strlen(text));
    // The 12 extra bytes hold three 32-bit numbers: a config of "abc" gives 3 + 12 = 15 bytes to
    // digest, and a null or empty one gives just the 12.
    CCmMessageBlock block(textLen + 12);
    CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> stream(block);
    if (textLen) stream.Write(text, textLen);
    // The order is part of the derivation: two sides that write these numbers differently end up
    // with different keys.
    stream << dwMeetingNumber << dwConfId << dwSiteID;
    unsigned char* digest = nullptr;
    // A failed write is caught before digesting, so no key is made from a partly filled block.
    const CmResult rv = stream.m_ResultWrite != 0 ? CM_RESULT_FAILURE
                        : wKeyVersion == 1 ? ICmCrypto::MD5(block.m_pReadPtr, block.GetTopLevelLength(), digest)
                                           : ICmCrypto::SHA256(block.m_pReadPtr, block.GetTopLevelLength(), digest);
    if (rv != CM_RESULT_OK || !digest) {
      MS_ERROR_TRACE((wKeyVersion == 1 ? "CMediaConfEncrypt::Initialize() Error MD5 private KEY ConfId="
                                       : "CMediaConfEncrypt::Initialize() Error SHA256 private KEY ConfId=")
                     << dwConfId);
      return CM_RESULT_OUT_OF_MEMORY;
    }
    // The key length follows the digest: 16 bytes for MD5, 32 for SHA-256.
    confcrypt::SetKey(s, digest, wKeyVersion == 1 ? 16 : 32);
    ICmCrypto::Free(digest);
  } else if (keyType == 0 && wKeyVersion == 1) {
    // Holds two MD5 digests side by side, bytes 0 to 15 from strHardCode and 16 to 31 from
    // strConfig. Swapping the halves would give a different key.
    unsigned char pair[32];
    if (!strHardCode || !confcrypt::Md5OfText(strHardCode, pair)) {
      MS_ERROR_TRACE("CMediaConfEncrypt::Initialize() Error to MD5 hardcode for mast key ConfId=" << dwConfId);
      return CM_RESULT_FAILURE;
    }
    if (!confcrypt::Md5OfText(strConfig, pair + 16)) {
      MS_ERROR_TRACE("CMediaConfEncrypt::Initialize() Error to MD5 config code for mast key ConfId=" << dwConfId);
      return CM_RESULT_FAILURE;
    }
    confcrypt::SetKey(s, pair, 32);
  } else if (keyType == 0 && wKeyVersion == 2) {
    // The derivation gets the State itself, so no SetKey follows here, and its error code goes to
    // the caller unchanged.
    const int rv = confcrypt::DeriveFromSharedKey(kMessages, s, kSharedKeyMessages, strSharedKey, dwConfId);
    if (rv != CM_RESULT_OK) return rv;
  } else if (keyType == 0) {
    MS_ERROR_TRACE("CMediaConfEncrypt::Initialize() invaliable key version:" << static_cast<unsigned>(wKeyVersion));
  }
  // The error returns above skip this assignment, so a call that fails does not store its bStream
  // here.
  m_bStream = bStream;
  return CM_RESULT_OK;
}
