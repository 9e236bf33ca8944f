/*
 * Makes and checks callback tokens, with Uniform_HMAC_SHA256 building the raw bytes for both
 * directions. Make turns the three ids into text, has the bytes built under the caller's key and
 * Base64-encodes them. Verify decodes a token, reads its key version, looks that up in the
 * object's key table, builds the token it would expect for the ids and compares the two. Make is
 * static and takes its key as an argument, so only Verify depends on UpdateSharedKey having filled
 * the table first.
 */
#include "mediasession/common/Mediaconfticket/MediaCBTokenFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"
#include "mediasession/common/Mediaconfticket/conf_ticket_core.h"
#include "mediasession/common/cm_func_tracer.h"
#include "mediasession/platform/crypto/cm_crypto.h"

namespace {

constexpr const char* kModule = "UTIL";
constexpr unsigned long kHeadSize = 8;

// Joins the ids with underscores, so 1, 2, 3 gives "1_2_3"; the separators keep 1, 23 and 12, 3
// apart. Each 32-bit number takes at most 10 digits, so 32 characters and the terminator fit in 40
// and n is not a truncated length.
std::string IdText(std::uint32_t site, std::uint32_t conf, std::uint32_t user) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%u_%u_%u", site, conf, user);
  return std::string(text, static_cast<std::size_t>(n));
}

}  // namespace

CMediaCBTokenFormat::~CMediaCBTokenFormat() {
  CCmT120FuncTracer t(kModule, "CMediaCBTokenFormat::~CMediaCBTokenFormat");
  m_SecKeyMap.clear();
}

std::uint32_t CMediaCBTokenFormat::GetTicketTrimLen(unsigned char* strToken, std::uint32_t dwLength) {
  return confticket::TrimLen(strToken, dwLength);
}

// Replaces the whole table instead of merging: after versions {1, 2}, a call with {2, 3} makes
// Verify reject tokens of version 1.
int CMediaCBTokenFormat::UpdateSharedKey(const std::map<int, std::string>& keys) {
  m_SecKeyMap = keys;
  return 0;
}

long CMediaCBTokenFormat::Uniform_HMAC_SHA256(const unsigned char* msg, unsigned long msgLen, unsigned char* out,
                                              unsigned long capacity, const char* key, unsigned long keyLen,
                                              int iKeyVersion) {
  if (!out || capacity < kTokenSize) return -1;
  // The limits guard the casts below: msgLen + 8 has to fit the 32-bit block size, and keyLen has
  // to fit an int. A null key is refused even when keyLen is 0.
  if (!msg || msgLen == 0 || !key || msgLen > 0xFFFFFFFFul - kHeadSize || keyLen > 0x7FFFFFFFul) return -2;
  CCmMessageBlock block(static_cast<std::uint32_t>(msgLen + kHeadSize));
  confticket::Stream s(block);
  // For the 5-byte text "1_2_3" the block holds 8 + 5 = 13 bytes. The MAC covers all of them, so
  // it binds the key version as well as the ids.
  s << static_cast<std::uint8_t>('G') << static_cast<std::uint8_t>('1') << static_cast<std::uint16_t>(0xFFFF)
    << static_cast<std::uint32_t>(iKeyVersion);
  s.Write(msg, static_cast<std::uint32_t>(msgLen));
  if (s.m_ResultWrite != 0) return -2;
  unsigned char* mac = nullptr;
  int macLen = 0;
  // The platform HMAC wants a pointer even for an empty key.
  unsigned char noKey = 0;
  unsigned char* k = keyLen ? reinterpret_cast<unsigned char*>(const_cast<char*>(key)) : &noKey;
  if (ICmCrypto::HMacSha256(block.m_pReadPtr, block.GetTopLevelLength(), k, static_cast<int>(keyLen), mac, macLen) !=
          CM_RESULT_OK ||
      macLen != 32)
    return -2;
  // The output repeats the header but not the message, so it is 8 + 32 = 40 bytes whatever msgLen
  // was, and a verifier has to supply the ids itself.
  std::memcpy(out, block.m_pReadPtr, kHeadSize);
  std::memcpy(out + kHeadSize, mac, 32);
  ICmCrypto::Free(mac);
  return static_cast<long>(kHeadSize + 32);
}

int CMediaCBTokenFormat::Make(std::uint32_t dwSiteID, std::uint32_t dwConfID, std::uint32_t dwUserID, int iKeyVersion,
                              CCmString strSharedKey, CCmString& strToken) {
  MS_INFO_TRACE("CMediaCBTokenFormat::Make() dwSiteID = " << dwSiteID << " dwConfID = " << dwConfID
                                                           << " dwUserID = " << dwUserID
                                                           << " key version = " << iKeyVersion);
  const std::string ids = IdText(dwSiteID, dwConfID, dwUserID);
  unsigned char token[256];
  const long n = Uniform_HMAC_SHA256(reinterpret_cast<const unsigned char*>(ids.data()), ids.size(), token,
                                     sizeof token, strSharedKey.data(), strSharedKey.size(), iKeyVersion);
  CMediaConfEncrypt encoder;
  unsigned char* text = nullptr;
  std::uint32_t textLen = 0;
  // n is tested first because a negative result cast to 32 bits would become a huge length.
  if (n <= 0 || encoder.Base64(token, static_cast<std::uint32_t>(n), 1, text, textLen, 0) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Make() confEncrypt Base64 error");
    return CM_RESULT_FAILURE;
  }
  strToken = std::string(reinterpret_cast<const char*>(text), textLen);
  return CM_RESULT_OK;
}

int CMediaCBTokenFormat::Verify(unsigned char* strToken, std::uint32_t dwLength, std::uint32_t dwSiteID,
                                std::uint32_t dwConfID, std::uint32_t dwUserID) {
  CCmT120FuncTracer t(kModule, "CMediaCBTokenFormat::Verify");
  CMediaConfEncrypt decoder;
  unsigned char* bytes = nullptr;
  std::uint32_t n = 0;
  if (!strToken || decoder.Base64(strToken, GetTicketTrimLen(strToken, dwLength), 0, bytes, n, 1) != CM_RESULT_OK) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify, Error to Base64 decode");
    return CM_RESULT_FAILURE;
  }
  CCmMessageBlock block(bytes, n);
  confticket::Stream s(block);
  std::uint8_t tag0 = 0, tag1 = 0;
  std::uint16_t marker = 0;
  std::uint32_t version = 0;
  s >> tag0 >> tag1 >> marker >> version;
  if (s.m_ResultRead != 0) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify() Error verify token failure");
    return CM_RESULT_FAILURE;
  }
  // The version travels as an unsigned 32-bit number and the cast restores its sign: -1 is sent as
  // 0xFFFFFFFF and looked up as -1.
  const int keyVersion = static_cast<int>(version);
  MS_INFO_TRACE("CMediaCBTokenFormat::Verify()  dwSiteID = " << dwSiteID << " dwConfID = " << dwConfID
                                                              << " dwUserID = " << dwUserID
                                                              << " key version = " << keyVersion);
  const auto key = m_SecKeyMap.find(keyVersion);
  if (key == m_SecKeyMap.end()) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify() Error can't ger correct key version = " << keyVersion);
    return CM_RESULT_FAILURE;
  }
  if (tag0 != 'G' || tag1 != '1') {
    const char tag[3] = {static_cast<char>(tag0), static_cast<char>(tag1), 0};
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify() invalid algrithm: " << tag);
    return CM_RESULT_FAILURE;
  }
  const std::string ids = IdText(dwSiteID, dwConfID, dwUserID);
  unsigned char expected[kTokenSize];
  const long made = Uniform_HMAC_SHA256(reinterpret_cast<const unsigned char*>(ids.data()), ids.size(), expected,
                                        sizeof expected, key->second.data(), key->second.size(), keyVersion);
  // The length must be settled before the comparison, which covers 40 bytes on both sides; a token
  // that decodes to 39 bytes stops here.
  if (made <= 0 || n != static_cast<std::uint32_t>(made)) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify() Error verify token failure");
    return CM_RESULT_FAILURE;
  }
  // Header and MAC are compared together, so an altered marker, read above but not tested on its
  // own, fails here.
  if (!evpwrap::ConstantTimeEqual(expected, bytes, kTokenSize)) {
    MS_ERROR_TRACE("CMediaCBTokenFormat::Verify() Error, verify token: mismatch");
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}
