/*
 * Turns ticket attributes into sealed tickets and opens such tickets again, in two versions with
 * separate encryptors: m_pEncrypt for version 1 and m_pSecEncrypt for version 2. For sealing,
 * WriteAttributes lays the fields out as bytes and the confticket seal functions do the rest. For
 * opening, Decrypt peeks at the version, and OpenTicket gets ReadAttributes as the callback that
 * parses the decrypted bytes. Initialize must come first, as it sets up both keys. WriteAttributes
 * and ReadAttributes mirror each other, so a change to the layout has to be made in both.
 */
#include "mediasession/common/Mediaconfticket/QVXConfTicketFormat.h"

#include <string>
#include <vector>

#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/conf_ticket_core.h"
#include "mediasession/common/cm_func_tracer.h"

namespace {

constexpr const char* kModule = "UTIL";

// The attribute bytes in wire order: attribute 7 goes before attribute 6.
int WriteAttributes(const char* name, const CAuthQVXTicketAttributes& a, std::vector<unsigned char>& out) {
  // The 51 covers the fixed fields: twelve of 4 bytes and three of 1 byte. With texts of 10, 5 and
  // 20 bytes and no reserved block the total is 86. Starting from an unsigned 64-bit constant
  // makes the whole sum 64-bit, so huge lengths cannot wrap round and slip under the limit; a new
  // field must be added to this number.
  const std::uint64_t n = 51ull + a.m_dwTextALen + a.m_dwReservedLen + a.m_cTextBLen + a.m_dwTextCLen;
  if (n > CQVXConfTicketFormat::kMaxAttributeSize) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::" << name << ", Error for iSize is too large "
                                            << static_cast<unsigned long>(n));
    return CM_RESULT_FAILURE;
  }
  // The narrowing cast comes after the limit check, so it only sees sizes up to kMaxAttributeSize.
  CCmMessageBlock block(static_cast<std::uint32_t>(n));
  confticket::Stream s(block);
  s << a.m_dwAttrib1 << a.m_dwTextALen;
  // A zero length skips the write, so the pointer may then be null. With any other length it must
  // point to at least that many bytes; the same holds for the blocks below.
  if (a.m_dwTextALen) s.Write(a.m_pTextA, a.m_dwTextALen);
  // ReadAttributes refuses a ticket whose reserved length is not zero, so leave m_dwReservedLen at
  // 0 for tickets that this class has to open again.
  s << a.m_dwReservedLen;
  if (a.m_dwReservedLen) s.Write(a.m_pReserved, a.m_dwReservedLen);
  s << a.m_dwRecordID << a.m_dwUserId << a.m_dwAttrib2 << a.m_dwAttrib3 << a.m_cAttrib4 << a.m_dwTimeStamp
    << a.m_dwLifeTime << a.m_cAttrib5 << a.m_cTextBLen;
  if (a.m_cTextBLen) s.Write(a.m_pTextB, a.m_cTextBLen);
  s << a.m_dwAttrib7 << a.m_dwAttrib6 << a.m_dwTextCLen;
  if (a.m_dwTextCLen) s.Write(a.m_pTextC, a.m_dwTextCLen);
  // One check after the last write covers the whole sequence, so no partial serialization reaches
  // the caller.
  if (s.m_ResultWrite != 0) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::" << name << ", Error to write attribute UserId=" << a.m_dwUserId);
    return CM_RESULT_FAILURE;
  }
  // The bytes are copied out because the block is local and ends with this function.
  out.assign(block.m_pReadPtr, block.m_pReadPtr + block.GetTopLevelLength());
  return CM_RESULT_OK;
}

// Parses the fields in the order WriteAttributes wrote them and reports in span how many bytes
// they took. On an error the attributes may be partly filled, so callers must go by the result
// code. The unnamed bool is there only to fit the callback signature.
int ReadAttributes(const char* what, unsigned char* plain, std::uint32_t len, bool, CAuthQVXTicketAttributes& a,
                   std::uint32_t& span) {
  CCmMessageBlock block(plain, len);
  confticket::Stream s(block);
  s >> a.m_dwAttrib1 >> a.m_dwTextALen;
  // The length comes from the ticket itself, so ReadText is given an upper bound along with it.
  confticket::ReadText(s, a.m_dwTextALen, confticket::kTextMax, a.m_pTextA);
  s >> a.m_dwReservedLen;
  // The read result is tested before the reserved length is judged, so a truncated ticket is
  // reported as a failure and not as a reserved block.
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  if (a.m_dwReservedLen != 0) {
    MS_ERROR_TRACE(what << " Error, reserved block present, length=" << a.m_dwReservedLen);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  s >> a.m_dwRecordID >> a.m_dwUserId >> a.m_dwAttrib2 >> a.m_dwAttrib3 >> a.m_cAttrib4 >> a.m_dwTimeStamp >>
      a.m_dwLifeTime >> a.m_cAttrib5;
  // Time stamp and lifetime must have been read in full before CheckTime judges them.
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  // A ticket refused on time returns here with the code from CheckTime; text B, attributes 7 and 6
  // and text C are then left unread.
  if (const int rv = confticket::CheckTime(what, a.m_dwTimeStamp, a.m_dwLifeTime); rv != CM_RESULT_OK) return rv;
  s >> a.m_cTextBLen;
  // 0xFF is the largest value a one-byte length can hold, so this bound matches the width of the
  // field.
  confticket::ReadText(s, a.m_cTextBLen, 0xFF, a.m_pTextB);
  s >> a.m_dwAttrib7 >> a.m_dwAttrib6 >> a.m_dwTextCLen;
  confticket::ReadText(s, a.m_dwTextCLen, confticket::kTextMax, a.m_pTextC);
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  // What is left in the block is whatever follows the attributes. For example, a len of 64 with 13
  // bytes left gives a span of 51, the size of a ticket with no texts.
  span = len - block.GetTopLevelLength();
  return CM_RESULT_OK;
}

// Filled by position. The two inner groups serve version 1 and version 2; the first has null where
// the second has padding and HMAC texts, and the MD5 texts of version 1 stand at the end.
const confticket::ReaderMessages kReader = {
    "CQVXConfTicketFormat::Decrypt() Error for m_pEncrypt is NULL",
    "CQVXConfTicketFormat::Decrypt, Error to Base64 decode",
    "CQVXConfTicketFormat::DecryptV1, Error for m_pEncrypt is NULL",
    "CQVXConfTicketFormat::DecryptV2, Error for m_pSecEncrypt is NULL",
    "CQVXConfTicketFormat::DecryptV1,",
    "CQVXConfTicketFormat::DecryptV2,",
    {
        "CQVXConfTicketFormat::DecryptV1, Error to Base64 decode ",
        "CQVXConfTicketFormat::DecryptV1, m_pAuthTicketFormat->m_dwLength ",
        "CQVXConfTicketFormat::DecryptV1 , Error to DecryptoEx attribute",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    },
    {
        "CQVXConfTicketFormat::DecryptV2, Error to Base64 decode ",
        "CQVXConfTicketFormat::DecryptV2, m_pAuthTicketFormat->m_dwLength ",
        "CQVXConfTicketFormat::DecryptV2 , Error to DecryptoEx attribute",
        "CQVXConfTicketFormat::DecryptV2() Error to padding_len",
        "CQVXConfTicketFormat::DecryptV2() Error to padding_len: padding data is wrong",
        "CQVXConfTicketFormat::DecryptV2 , Error to HMacSha256 attribute",
        "CQVXConfTicketFormat::DecryptV2 , Error, invalid ticket: HMAC mismatch",
    },
    "CQVXConfTicketFormat::DecryptV1 , Error to MD5 attribute",
    "CQVXConfTicketFormat::DecryptV1 , Error, invalid ticket: MD5 mismatch",
};

const confticket::SealMessages kSealV1 = {
    "CQVXConfTicketFormat::EncryptV1, m_pEncrypt encrypt error UserId=",
    "CQVXConfTicketFormat::EncryptV1, m_pEncrypt Ek data error UserId=",
    "CQVXConfTicketFormat::EncryptV1, m_pEncrypt Base64 error UserId=",
};

const confticket::SealMessages kSealV2 = {
    "CQVXConfTicketFormat::EncryptV2() m_pSecEncrypt HMacSha256 error UserId=",
    "CQVXConfTicketFormat::EncryptV2, m_pSecEncrypt Ek data error UserId=",
    "CQVXConfTicketFormat::EncryptV2, m_pEncrypt Base64 error UserId=",
};

}  // namespace

CQVXConfTicketFormat::CQVXConfTicketFormat()
    : m_pAuthTicketFormat(new CAuthQVXTicketFormat), m_pEncrypt(new CQVXConfEncrypt),
      m_pSecEncrypt(new CQVXConfEncrypt) {}

CQVXConfTicketFormat::~CQVXConfTicketFormat() {
  delete m_pAuthTicketFormat;
  // The texts hang off the attribute object, so they are freed while it still exists. The test is
  // needed because the constructor does not create this object and FreeTexts takes a reference.
  if (m_pAuthTicketAttrib) confticket::FreeTexts(*m_pAuthTicketAttrib);
  delete m_pAuthTicketAttrib;
  delete m_pEncrypt;
  delete m_pSecEncrypt;
}

std::uint32_t CQVXConfTicketFormat::GetTicketTrimLen(unsigned char* strTicket, std::uint32_t dwLength) {
  return confticket::TrimLen(strTicket, dwLength);
}

int CQVXConfTicketFormat::Initialize(const char* strConfigCode, const char* strSharedKey) {
  CCmT120FuncTracer t(kModule, "CQVXConfTicketFormat::Initialize");
  if (!m_pEncrypt) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::Initialize, Error for m_pEncrypt is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  // Must run before g_chHardCodeRN is read in the next statement.
  MsLoadHardCodeRN();
  // Records whether version 1 has a key instead of failing the call, so version 2 can still be set
  // up without it. Key type 0 with version 1 selects the recipe of two MD5 digests. The null test
  // comes first, so Initialize is not called without the built-in text.
  m_bV1Keyed = g_chHardCodeRN != nullptr &&
               m_pEncrypt->Initialize(0, strConfigCode ? strConfigCode : "", g_chHardCodeRN, 0, 0, 0, nullptr, 1) ==
                   CM_RESULT_OK;
  // Checked after the version 1 setup, so m_bV1Keyed keeps its new value even when this returns an
  // error.
  if (!strSharedKey) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::Initialize, Error for shared key is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  // Key type 0 with version 2 reads only the shared key, hence the null configuration and built-in
  // text.
  m_pSecEncrypt->Initialize(0, nullptr, nullptr, 0, 0, 0, strSharedKey, 2);
  return CM_RESULT_OK;
}

int CQVXConfTicketFormat::Decrypt(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
                                  CAuthQVXTicketAttributes*& pAttrib) {
  unsigned char version = 0;
  std::uint32_t trimmed = 0;
  // Supplies both the version that picks the route and the trimmed length, which replaces dwLength
  // from here on.
  if (const int rv = confticket::PeekVersion(m_pEncrypt, strTicket, dwLength, kReader, version, trimmed);
      rv != CM_RESULT_OK)
    return rv;
  // Only the value 2 leads to the version 2 route; any other version is tried as version 1.
  return version == 2 ? DecryptV2(strTicket, trimmed, pFormat, pAttrib) : DecryptV1(strTicket, trimmed, pFormat, pAttrib);
}

int CQVXConfTicketFormat::DecryptV1(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
                                    CAuthQVXTicketAttributes*& pAttrib) {
  // The keyed flag goes along so that OpenTicket knows whether Initialize managed to set the
  // version 1 key.
  return confticket::OpenTicket(m_pEncrypt, m_bV1Keyed, false, kReader, strTicket, dwLength, *m_pAuthTicketFormat,
                                m_pAuthTicketAttrib, ReadAttributes, pFormat, pAttrib);
}

int CQVXConfTicketFormat::DecryptV2(unsigned char* strTicket, std::uint32_t dwLength, CAuthQVXTicketFormat*& pFormat,
                                    CAuthQVXTicketAttributes*& pAttrib) {
  return confticket::OpenTicket(m_pSecEncrypt, true, true, kReader, strTicket, dwLength, *m_pAuthTicketFormat,
                                m_pAuthTicketAttrib, ReadAttributes, pFormat, pAttrib);
}

int CQVXConfTicketFormat::Encrypt(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                  CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                                  unsigned char* lpIV, int iIVLen) {
  // Version 2 needs an IV from the caller; on the version 1 route lpIV and iIVLen are ignored.
  return cVersion == 2 ? EncryptV2(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength, lpIV, iIVLen, 3)
                       : EncryptV1(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength);
}

int CQVXConfTicketFormat::EncryptV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                    CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut,
                                    std::uint32_t& dwOutLength) {
  // The same trace and result also cover a null pAttrib and a version 1 key that was not set, so
  // the message alone does not tell which condition failed.
  if (!m_pEncrypt || !pAttrib || !m_bV1Keyed) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::EncryptV1, Error for m_pEncrypt is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  std::vector<unsigned char> serial;
  if (const int rv = WriteAttributes("EncryptV1", *pAttrib, serial); rv != CM_RESULT_OK) return rv;
  return confticket::SealV1(*m_pEncrypt, cVersion, dwValue1, dwValue2, serial, kSealV1, pAttrib->m_dwUserId, lpOut,
                            dwOutLength);
}

int CQVXConfTicketFormat::EncryptV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                    CAuthQVXTicketAttributes* pAttrib, unsigned char*& lpOut,
                                    std::uint32_t& dwOutLength, unsigned char* lpIV, int iIVLen, unsigned char cFlag) {
  if (!m_pSecEncrypt || !pAttrib) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::EncryptV2, Error for m_pSecEncrypt is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  // The IV must be exactly kIvSize bytes. SealV2 receives only the pointer and not the length, so
  // this is the place where the length is checked.
  if (!lpIV || iIVLen != static_cast<int>(confticket::kIvSize)) {
    MS_ERROR_TRACE("CQVXConfTicketFormat::EncryptV2, Error for IV is NULL, iIVLen=" << iIVLen);
    return CM_RESULT_NOT_INITIALIZED;
  }
  std::vector<unsigned char> serial;
  if (const int rv = WriteAttributes("EncryptV2", *pAttrib, serial); rv != CM_RESULT_OK) return rv;
  return confticket::SealV2(*m_pSecEncrypt, cVersion, dwValue1, dwValue2, serial, lpIV, cFlag, kSealV2,
                            pAttrib->m_dwUserId, lpOut, dwOutLength);
}
