// Media-conference tickets: a clear header and an encrypted attribute
// record, as Base64 text. Version 1 is keyed from the library's built-in
// key text (g_chHardCodeRN) and a configuration code and checked with MD5;
// version 2 is keyed from a 32-byte shared key, carries its IV and is
// checked with HMAC-SHA256 before anything of it is deciphered.
#pragma once

#include <cstdint>

#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"
#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

// The built-in key text of version-1 tickets: every party that issues or
// checks them holds the same text. It is a setting of the library
// (kMsHardCodeRNKey in the kMsPreferencesId preferences), read when a ticket
// format initialises while the pointer is null; unset, version 1 is off.
extern "C" QVX_EXPORT const char* g_chHardCodeRN;
inline constexpr char kMsPreferencesId[] = "com.qvx.mediasess";
inline constexpr char kMsHardCodeRNKey[] = "HardCodeRN";
// Reads the setting into g_chHardCodeRN unless it is already set; true when
// it is set afterwards.
QVX_EXPORT bool MsLoadHardCodeRN();

class QVX_EXPORT CAuthTicketFormat {
 public:
  virtual ~CAuthTicketFormat() { delete[] m_pBody; }

  std::uint8_t m_cVersion = 0;
  std::uint32_t m_dwValue1 = 0;
  std::uint32_t m_dwValue2 = 0;
  std::uint32_t m_dwLength = 0;
  unsigned char* m_pBody = nullptr;
};

// The texts are not freed here: the ticket format frees those of records it
// made, the caller those of records it passes in.
class QVX_EXPORT CAuthTicketAttributes {
 public:
  virtual ~CAuthTicketAttributes() = default;

  std::uint32_t m_dwAttrib1 = 0;
  std::uint32_t m_dwTextALen = 0;
  char* m_pTextA = nullptr;
  std::uint32_t m_dwReservedLen = 0;
  char* m_pReserved = nullptr;
  std::uint32_t m_dwAttrib2 = 0;
  std::uint32_t m_dwAttrib3 = 0;
  std::uint32_t m_dwConfId = 0;
  std::uint32_t m_dwSiteID = 0;
  std::uint32_t m_dwUserId = 0;
  std::uint32_t m_dwAttrib4 = 0;
  std::uint8_t m_cAttrib5 = 0;
  std::uint32_t m_dwTimeStamp = 0;
  std::uint32_t m_dwLifeTime = 0;
  std::uint8_t m_cAttrib6 = 0;
  std::uint8_t m_cAttrib7 = 0;
  std::uint8_t m_cTextBLen = 0;
  char* m_pTextB = nullptr;
  std::uint32_t m_dwAttrib8 = 0;
  std::uint32_t m_dwTextCLen = 0;
  char* m_pTextC = nullptr;
  std::uint32_t m_dwTrailing = 0;
};

class QVX_EXPORT CMediaConfTicketFormat : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  CMediaConfTicketFormat();
  ~CMediaConfTicketFormat() override;
  CMediaConfTicketFormat(const CMediaConfTicketFormat&) = delete;
  CMediaConfTicketFormat& operator=(const CMediaConfTicketFormat&) = delete;

  virtual int AddReference() { return CCmReferenceControlT::AddReference(); }
  virtual int ReleaseReference() { return CCmReferenceControlT::ReleaseReference(); }

  int Initialize(const char* strConfigCode, const char* strSharedKey);
  int Decrypt(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
              CAuthTicketAttributes*& pAttrib);
  int DecryptV1(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
                CAuthTicketAttributes*& pAttrib);
  int DecryptV2(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
                CAuthTicketAttributes*& pAttrib);
  int Encrypt(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2, CAuthTicketAttributes* pAttrib,
              unsigned char*& lpOut, std::uint32_t& dwOutLength, unsigned char* lpIV, int iIVLen);
  int EncryptV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength);
  int EncryptV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                unsigned char* lpIV, int iIVLen, unsigned char cEncryptFlag);
  int EncryptIn64ConfID(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                        CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                        std::uint64_t llConfId, unsigned char* lpIV, int iIVLen, unsigned char cEncryptFlag);
  int EncryptIn64ConfIDV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                          CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                          std::uint64_t llConfId);
  int EncryptIn64ConfIDV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                          CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                          std::uint64_t llConfId, unsigned char* lpIV, int iIVLen, unsigned char cEncryptFlag);
  static int GetVersion(unsigned char* strTicket, std::uint32_t dwLength, unsigned char& cVersion);
  static std::uint32_t GetTicketTrimLen(unsigned char* strTicket, std::uint32_t dwLength);
  int SetEncrypt(unsigned char cFlag) {
    m_cEncrypt = cFlag;
    return 0;
  }

 private:
  int SealV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2, CAuthTicketAttributes* pAttrib,
             const std::uint64_t* confId64, const char* name, unsigned char*& lpOut, std::uint32_t& dwOutLength);
  int SealV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2, CAuthTicketAttributes* pAttrib,
             const std::uint64_t* confId64, const char* name, unsigned char*& lpOut, std::uint32_t& dwOutLength,
             unsigned char* lpIV, int iIVLen, unsigned char cEncryptFlag);

  CAuthTicketAttributes* m_pAuthTicketAttrib = nullptr;
  CAuthTicketFormat* m_pAuthTicketFormat = nullptr;
  CMediaConfEncrypt* m_pEncrypt = nullptr;
  CMediaConfEncrypt* m_pSecEncrypt = nullptr;
  unsigned char m_cEncrypt = 1;
  // Whether Initialize gave m_pEncrypt its key; version 1 answers 30000002
  // until then.
  bool m_bV1Keyed = false;
};
