// Callback tokens: proof that a site, conference and user triple was
// vouched for by a holder of the shared key of a key version. A token is
// the Base64 text of 40 bytes: "G1", 0xFFFF, the key version (32 bits,
// big-endian) and the HMAC-SHA256 of those 8 bytes and the ids' text
// "site_conference_user".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class QVX_EXPORT CMediaCBTokenFormat : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  // Bytes of a token before Base64.
  static constexpr unsigned long kTokenSize = 40;

  CMediaCBTokenFormat() = default;
  ~CMediaCBTokenFormat() override;
  CMediaCBTokenFormat(const CMediaCBTokenFormat&) = delete;
  CMediaCBTokenFormat& operator=(const CMediaCBTokenFormat&) = delete;

  virtual int AddReference() { return CCmReferenceControlT::AddReference(); }
  virtual int ReleaseReference() { return CCmReferenceControlT::ReleaseReference(); }

  static int Make(std::uint32_t dwSiteID, std::uint32_t dwConfID, std::uint32_t dwUserID, int iKeyVersion,
                  CCmString strSharedKey, CCmString& strToken);
  // 0 when the token is valid for the ids under the table's key of its
  // version, else 30000001.
  int Verify(unsigned char* strToken, std::uint32_t dwLength, std::uint32_t dwSiteID, std::uint32_t dwConfID,
             std::uint32_t dwUserID);
  // Writes the 40 token bytes to out: -1 for a null out or a capacity below
  // 40, -2 for a null or empty message or a null key.
  static long Uniform_HMAC_SHA256(const unsigned char* msg, unsigned long msgLen, unsigned char* out,
                                  unsigned long capacity, const char* key, unsigned long keyLen, int iKeyVersion);
  int UpdateSharedKey(const std::map<int, std::string>& keys);
  void CleanSecKeyMap() { m_SecKeyMap.clear(); }
  static std::uint32_t GetTicketTrimLen(unsigned char* strToken, std::uint32_t dwLength);

 private:
  std::map<int, std::string> m_SecKeyMap;
};
