// Recording-conference tickets: the media-conference ticket layouts around
// a shorter attribute record that carries a record id. Version-2 tickets
// always carry the flag 3.
#pragma once

#include <cstdint>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/QVXConfEncrypt.h"
#include "outside/util/cm_ensure_single_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

// The clear header, as that of media-conference tickets.
class QVX_EXPORT CAuthQVXTicketFormat : public CAuthTicketFormat {};

// The texts are not freed here (see CAuthTicketAttributes).
class QVX_EXPORT CAuthQVXTicketAttributes {
 public:
  // The defaulted destructor leaves the text arrays alone, so a record holding decoded texts must
  // go through confticket::FreeTexts before it is deleted, as OpenTicket does.
  virtual ~CAuthQVXTicketAttributes() = default;

  std::uint32_t m_dwAttrib1 = 0;
  std::uint32_t m_dwTextALen = 0;
  // confticket::ReadText leaves its output pointer untouched for a length of 0, so an absent text
  // stays null here rather than becoming an empty string.
  char* m_pTextA = nullptr;
  std::uint32_t m_dwReservedLen = 0;
  // FreeTexts releases texts A, B and C only; an array placed here stays with whoever allocated
  // it.
  char* m_pReserved = nullptr;
  std::uint32_t m_dwRecordID = 0;
  std::uint32_t m_dwAttrib2 = 0;
  // OpenTicket prints this field when a read fails, so a record that stops before it is filled
  // traces UserId=0.
  std::uint32_t m_dwUserId = 0;
  std::uint32_t m_dwAttrib3 = 0;
  std::uint8_t m_cAttrib4 = 0;
  std::uint32_t m_dwTimeStamp = 0;
  std::uint32_t m_dwLifeTime = 0;
  std::uint8_t m_cAttrib5 = 0;
  // One byte wide, unlike the lengths of texts A and C, so text B can have at most 255 bytes.
  std::uint8_t m_cTextBLen = 0;
  char* m_pTextB = nullptr;
  std::uint32_t m_dwAttrib6 = 0;
  std::uint32_t m_dwAttrib7 = 0;
  std::uint32_t m_dwTextCLen = 0;
  char* m_pTextC = nullptr;
};

class QVX_EXPORT CQVXConfTicketFormat : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  // Longest attribute record the encoders build.
  static constexpr std::uint32_t kMaxAttributeSize = 4096;

  CQVXConfTicketFormat();
  ~CQVXConfTicketFormat() override;
  // The object holds raw pointers and a reference count; a member-wise copy would leave two
  // objects pointing at the same header, record and encryptors.
  CQVXConfTicketFormat(const CQVXConfTicketFormat&) = delete;
  CQVXConfTicketFormat& operator=(const CQVXConfTicketFormat&) = delete;

  // The qualified call goes straight to the base counter; an unqualified one would call this
  // method again without end.
  virtual int AddReference() { return CCmReferenceControlT::AddReference(); }
  virtual int ReleaseReference() { return CCmReferenceControlT::ReleaseReference(); }

  int Initialize(const char* strConfigCode, const char* strSharedKey);
  int Decrypt(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
              CAuthQVXTicketAttributes*& pAttrib);
  int DecryptV1(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
                CAuthQVXTicketAttributes*& pAttrib);
  int DecryptV2(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
                CAuthQVXTicketAttributes*& pAttrib);
  int Encrypt(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
              CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
              unsigned char* lpIV, int iIVLen);
  int EncryptV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength);
  // In the body confticket::SealV2 builds, the flag is the first byte and the IV the next 16, both
  // covered by the MAC. SealV2 takes no IV length and copies exactly kIvSize bytes.
  int EncryptV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                unsigned char* lpIV, int iIVLen, unsigned char cFlag);
  static std::uint32_t GetTicketTrimLen(unsigned char* strTicket, std::uint32_t dwLength);

 private:
  // confticket::OpenTicket deletes the record it is given before it reads the next one, so a
  // record pointer it handed out lasts only until the following decode gets that far.
  CAuthQVXTicketAttributes* m_pAuthTicketAttrib = nullptr;
  CAuthQVXTicketFormat* m_pAuthTicketFormat = nullptr;
  CQVXConfEncrypt* m_pEncrypt = nullptr;
  CQVXConfEncrypt* m_pSecEncrypt = nullptr;
  // Whether Initialize gave m_pEncrypt its key; version 1 answers 30000002
  // until then.
  bool m_bV1Keyed = false;
};
