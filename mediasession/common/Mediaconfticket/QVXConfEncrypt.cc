/*
 * Keeps the key, IV and result buffers of one ticket encryptor and passes the cipher, hash and
 * Base64 work to the confcrypt helpers. Each operation wraps the object's fields in a
 * confcrypt::State made by MakeState and hands it over with the message table of this class, so
 * the wrappers hold no logic of their own. Initialize is the exception: it picks a key recipe from
 * keyType and wKeyVersion, and has to run before Encrypt or Decrypt have a key to work with. The
 * destructor releases the buffers through the same State.
 */
#include "mediasession/common/Mediaconfticket/QVXConfEncrypt.h"

#include <cstring>

#include "mediasession/common/Mediaconfticket/conf_crypto_core.h"
#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "outside/util/cm_message_block.h"

namespace {

// The helpers are shared code, so this table is what makes their traces name this class. Entries
// are matched by position and are all strings, so a swapped pair would still compile and only show
// up as a misleading trace.
const confcrypt::Messages kMessages = {
    "CQVXConfEncrypt::Base64, lpInData is NULL ",
    "CQVXConfEncrypt::Base64, ICmCrypto::Base64 return Error ",
    "CQVXConfEncrypt::Base64, ICmCrypto::Base64 Decode return Error ",
    "CQVXConfEncrypt::Decrypt, m_pCrypto->CryptoDataEx return Error ",
    "CQVXConfEncrypt::Encrypt, m_pCrypto->CryptoDataEx return Error ",
    "CQVXConfEncrypt::MD5, Error , lpInData",
    "CQVXConfEncrypt::MD5, Error to MD5 ",
    "CQVXConfEncrypt::HMacSha256() Error lpInData=",
    "CQVXConfEncrypt::HMacSha256() Error to HMacSha256 ",
};

const confcrypt::SharedKeyMessages kSharedKeyMessages = {
    "CQVXConfEncrypt::Initialize, Error to Base64 decode for mast key dwRecordID=",
    "CQVXConfEncrypt::Initialize, SharedKey length is not 32 bytes",
    "CQVXConfEncrypt::Initialize() Error to allocate encryptkey dwRecordID=",
    "CQVXConfEncrypt::Initialize() Error to allocate pHMACkey dwRecordID=",
};

constexpr const char* kModule = "UTIL";

}  // namespace

// Fields go in by position, not by name. The first six are all unsigned char pointers, so
// exchanging two of them compiles and would make a helper work on the wrong buffer; keep the order
// in step with confcrypt::State.
confcrypt::State CQVXConfEncrypt::MakeState() {
  return confcrypt::State{m_pBase64Result, m_pDecryptResult, m_pEncryptResult, m_pKey, m_pMD5Result,
                          m_pHMACResult, m_dwKeyLen, m_bStream, m_pIV, m_iIVLen, m_pHMACKey, m_dwHMACKeyLen};
}

CQVXConfEncrypt::CQVXConfEncrypt() { CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::CQVXConfEncrypt"); }

CQVXConfEncrypt::~CQVXConfEncrypt() {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::~CQVXConfEncrypt");
  confcrypt::State s = MakeState();
  confcrypt::ReleaseAll(s);
}

int CQVXConfEncrypt::Base64(unsigned char* lpInData, std::uint32_t dwInLength, signed char bEncode,
                              unsigned char*& lpOutData, std::uint32_t& dwOutLength, signed char bUrlSafe) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::Base64");
  confcrypt::State s = MakeState();
  return confcrypt::Base64(kMessages, s, lpInData, dwInLength, bEncode, lpOutData, dwOutLength, bUrlSafe);
}

// Shares confcrypt::Cipher with Encrypt; the bool after the state selects the direction, false
// here and true there.
int CQVXConfEncrypt::Decrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                               std::uint32_t& dwOutLength) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::Decrypt");
  confcrypt::State s = MakeState();
  return confcrypt::Cipher(kMessages, s, false, lpInData, dwInLength, lpOutData, dwOutLength);
}

int CQVXConfEncrypt::Encrypt(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                               std::uint32_t& dwOutLength) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::Encrypt");
  confcrypt::State s = MakeState();
  return confcrypt::Cipher(kMessages, s, true, lpInData, dwInLength, lpOutData, dwOutLength);
}

int CQVXConfEncrypt::MD5(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::MD5");
  confcrypt::State s = MakeState();
  return confcrypt::MD5(kMessages, s, lpInData, dwInLength, lpOutData);
}

int CQVXConfEncrypt::HMacSha256(unsigned char* lpInData, std::uint32_t dwInLength, unsigned char*& lpOutData,
                                  int& iOutLength) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::HMacSha256");
  confcrypt::State s = MakeState();
  return confcrypt::HMacSha256(kMessages, s, lpInData, dwInLength, lpOutData, iOutLength);
}

void CQVXConfEncrypt::SetIV(unsigned char* lpIV, int iIVLen) {
  confcrypt::State s = MakeState();
  confcrypt::SetIV(s, lpIV, iIVLen);
}

int CQVXConfEncrypt::Initialize(unsigned char keyType, const char* strConfig, const char* strHardCode,
                                std::uint32_t dwRecordID, std::uint32_t dwSiteID, signed char bStream,
                                const char* strSharedKey, std::uint16_t wKeyVersion) {
  CCmT120FuncTracer t(kModule, "CQVXConfEncrypt::Initialize");
  MS_INFO_TRACE("CQVXConfEncrypt::Initialize() keyType=" << static_cast<unsigned>(keyType) << " dwSiteID="
                                                          << dwSiteID << " dwRecordID=" << dwRecordID
                                                          << " bStream=" << static_cast<int>(bStream)
                                                          << " wKeyVersion=" << static_cast<unsigned>(wKeyVersion));
  confcrypt::State s = MakeState();
  // The data key is a digest over the configuration text followed by the record id and the site
  // id. The order is part of the recipe: both sides must feed the same bytes in the same order to
  // get the same key.
  if (keyType == 1) {
    MS_INFO_TRACE("CQVXConfEncrypt::Initialize() data key dwRecordID=" << dwRecordID << " dwSiteID=" << dwSiteID);
    const char* text = strConfig ? strConfig : "";
    const std::uint32_t textLen = static_cast<std::uint32_t>(std::strlen(text));
    // The extra 8 bytes hold the two 32-bit ids. A text of 12 characters makes a 20-byte block;
    // the terminating zero is not counted and so not hashed.
    CCmMessageBlock block(textLen + 8);
    CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal> stream(block);
    if (textLen) stream.Write(text, textLen);
    stream << dwRecordID << dwSiteID;
    unsigned char* digest = nullptr;
    // A failed stream write skips hashing and leaves digest null, so a key is not made from
    // incomplete input. Version 2 selects SHA-256 and any other version MD5.
    const CmResult rv = stream.m_ResultWrite != 0 ? CM_RESULT_FAILURE
                        : wKeyVersion == 2 ? ICmCrypto::SHA256(block.m_pReadPtr, block.GetTopLevelLength(), digest)
                                           : ICmCrypto::MD5(block.m_pReadPtr, block.GetTopLevelLength(), digest);
    if (rv != CM_RESULT_OK || !digest) {
      if (wKeyVersion == 2)
        MS_ERROR_TRACE("CQVXConfEncrypt::Initialize() Error SHA256 private KEY dwRecordID=" << dwRecordID);
      else
        MS_ERROR_TRACE("CQVXConfEncrypt::Initialize, Error MD5 private KEY");
      return CM_RESULT_OUT_OF_MEMORY;
    }
    // The length has to match the digest chosen above: 32 bytes for SHA-256, 16 for MD5. SetKey
    // must run before Free, since it reads the buffer that Free releases.
    confcrypt::SetKey(s, digest, wKeyVersion == 2 ? 32 : 16);
    ICmCrypto::Free(digest);
  } else if (keyType == 0 && wKeyVersion == 2) {
    // This route takes its secret from strSharedKey alone; strConfig and strHardCode are not read,
    // so callers may pass null for them.
    const int rv = confcrypt::DeriveFromSharedKey(kMessages, s, kSharedKeyMessages, strSharedKey, dwRecordID);
    if (rv != CM_RESULT_OK) return rv;
  } else if (keyType == 0) {
    // Two 16-byte MD5 digests side by side form one 32-byte key: bytes 0 to 15 come from the
    // hard-coded text, bytes 16 to 31 from the configuration code. Swapping the halves gives a
    // different key. If either digest fails, the method returns before SetKey, so a half-filled
    // pair is not used.
    unsigned char pair[32];
    if (!strHardCode || !confcrypt::Md5OfText(strHardCode, pair)) {
      MS_ERROR_TRACE("CQVXConfEncrypt::Initialize, Error to MD5 hardcode for mast key");
      return CM_RESULT_FAILURE;
    }
    if (!confcrypt::Md5OfText(strConfig, pair + 16)) {
      MS_ERROR_TRACE("CQVXConfEncrypt::Initialize, Error to MD5 config code for mast key");
      return CM_RESULT_FAILURE;
    }
    confcrypt::SetKey(s, pair, 32);
  }
  // Reached only when no step above has failed; an early return leaves the previous stream setting
  // in place.
  m_bStream = bStream;
  return CM_RESULT_OK;
}
