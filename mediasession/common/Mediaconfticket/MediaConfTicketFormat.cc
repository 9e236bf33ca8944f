/*
 * Seals and opens conference tickets in two versions. The public encoders pick a version and end
 * in SealV1 or SealV2, which check the object's state, turn the attribute record into bytes with
 * WriteAttributes and pass those to the confticket helpers. Opening goes the other way: Decrypt
 * finds the version, and OpenTicket receives ReadAttributes as the callback that parses the
 * plaintext. Initialize has to run first, because it keys m_pEncrypt for version 1 and
 * m_pSecEncrypt for version 2. The field order of writer and reader is the wire format, so a
 * change on one side needs its match on the other.
 */
#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"

#include <mutex>
#include <string>
#include <vector>

#include "mediasession/common/Mediaconfticket/conf_ticket_core.h"
#include "mediasession/common/cm_func_tracer.h"
#include "platform/base/preferences.h"

const char* g_chHardCodeRN = nullptr;

// A pointer that is already set wins, and the preferences are then not read. A missing or empty
// setting leaves the pointer null, so a later call looks again.
bool MsLoadHardCodeRN() {
  static std::mutex lock;
  // Static because g_chHardCodeRN points into this string; a local would leave the pointer
  // dangling on return. It is assigned only while the pointer is null.
  static std::string value;
  const std::lock_guard<std::mutex> guard(lock);
  if (g_chHardCodeRN) return true;
  const std::optional<std::string> setting = platform::Preferences(kMsPreferencesId).GetString(kMsHardCodeRNKey);
  if (!setting || setting->empty()) return false;
  value = *setting;
  g_chHardCodeRN = value.c_str();
  return true;
}

namespace {

constexpr const char* kModule = "UTIL";
// Longest attribute record the encoders build; far beyond what the digest
// limits let through, so only absurd text lengths meet it.
constexpr std::uint64_t kSerialMax = 8192;

// The attribute bytes in wire order; the 64-bit conference id replaces the
// 32-bit one when given. Empty on a write failure.
bool WriteAttributes(const CAuthTicketAttributes& a, const std::uint64_t* confId64, bool trailing,
                     std::vector<unsigned char>& out) {
  // The fixed fields take 56 bytes: thirteen 32-bit numbers and four single bytes. With a 5-byte
  // text A, a 64-bit id and the trailing number the record is 56 + 5 + 4 + 4 = 69 bytes. The sum
  // is 64-bit so that large text lengths cannot wrap round and pass the limit below.
  const std::uint64_t n = 56ull + a.m_dwTextALen + a.m_dwReservedLen + a.m_cTextBLen + a.m_dwTextCLen +
                          (confId64 ? 4 : 0) + (trailing ? 4 : 0);
  // Comes before the block is made, so the narrowing cast on the size loses nothing.
  if (n > kSerialMax) return false;
  CCmMessageBlock block(static_cast<std::uint32_t>(n));
  confticket::Stream s(block);
  // A text follows its own length field. With length 0 just the length is written and the pointer
  // is not used, so it may be null.
  s << a.m_dwAttrib1 << a.m_dwTextALen;
  if (a.m_dwTextALen) s.Write(a.m_pTextA, a.m_dwTextALen);
  s << a.m_dwReservedLen;
  if (a.m_dwReservedLen) s.Write(a.m_pReserved, a.m_dwReservedLen);
  s << a.m_dwAttrib2 << a.m_dwAttrib3;
  // High half first: 0x0000000100000002 goes out as 1 and then 2, which makes the record 4 bytes
  // longer than with the 32-bit id.
  if (confId64)
    s << static_cast<std::uint32_t>(*confId64 >> 32) << static_cast<std::uint32_t>(*confId64);
  else
    s << a.m_dwConfId;
  s << a.m_dwSiteID << a.m_dwUserId << a.m_dwAttrib4 << a.m_cAttrib5 << a.m_dwTimeStamp << a.m_dwLifeTime
    << a.m_cAttrib6 << a.m_cAttrib7 << a.m_cTextBLen;
  if (a.m_cTextBLen) s.Write(a.m_pTextB, a.m_cTextBLen);
  s << a.m_dwAttrib8 << a.m_dwTextCLen;
  if (a.m_dwTextCLen) s.Write(a.m_pTextC, a.m_dwTextCLen);
  // The size above already counts these 4 bytes under the same flag; the two conditions have to
  // stay equal.
  if (trailing) s << a.m_dwTrailing;
  // The stream's result is looked at once, after the last write, and out is left untouched on
  // failure.
  if (s.m_ResultWrite != 0) return false;
  out.assign(block.m_pReadPtr, block.m_pReadPtr + block.GetTopLevelLength());
  return true;
}

// Reads the attribute record from len plaintext bytes; span gets the number
// of bytes the record took. `what` starts the trace lines.
int ReadAttributes(const char* what, unsigned char* plain, std::uint32_t len, bool v2, CAuthTicketAttributes& a,
                   std::uint32_t& span) {
  // The block tracks how much is still unread, which the trailing field and span below depend on.
  CCmMessageBlock block(plain, len);
  confticket::Stream s(block);
  s >> a.m_dwAttrib1 >> a.m_dwTextALen;
  confticket::ReadText(s, a.m_dwTextALen, confticket::kTextMax, a.m_pTextA);
  s >> a.m_dwReservedLen;
  // Checked before the reserved length is judged, so a record that ends too early is reported as a
  // failure and not as a bad argument.
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  // Only a reserved length of 0 is accepted, because the reader has no step that would consume
  // such a block.
  if (a.m_dwReservedLen != 0) {
    MS_ERROR_TRACE(what << " Error, reserved block present, length=" << a.m_dwReservedLen);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  s >> a.m_dwAttrib2 >> a.m_dwAttrib3 >> a.m_dwConfId >> a.m_dwSiteID >> a.m_dwUserId >> a.m_dwAttrib4 >>
      a.m_cAttrib5 >> a.m_dwTimeStamp >> a.m_dwLifeTime >> a.m_cAttrib6 >> a.m_cAttrib7 >> a.m_cTextBLen;
  // The length is a single byte, so the limit 0xFF lets every possible value through.
  confticket::ReadText(s, a.m_cTextBLen, 0xFF, a.m_pTextB);
  s >> a.m_dwAttrib8;
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  // The stamps are judged only after the stream check above has shown that they were really read.
  // Text C is still unread here, so an outdated ticket returns the code of CheckTime whatever
  // follows it.
  if (const int rv = confticket::CheckTime(what, a.m_dwTimeStamp, a.m_dwLifeTime); rv != CM_RESULT_OK) {
    MS_ERROR_TRACE(what << " refused ticket of dwSiteID=" << a.m_dwSiteID << " UserId=" << a.m_dwUserId
                        << " ConfId=" << a.m_dwConfId);
    return rv;
  }
  s >> a.m_dwTextCLen;
  confticket::ReadText(s, a.m_dwTextCLen, confticket::kTextMax, a.m_pTextC);
  // The trailing number is optional and has no flag of its own: exactly 4 bytes left over in
  // version 2 mean that it is there.
  if (v2 && block.GetTopLevelLength() == 4) s >> a.m_dwTrailing;
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  // Total minus what is still unread: 80 bytes with 16 left give a span of 64.
  span = len - block.GetTopLevelLength();
  return CM_RESULT_OK;
}

// The entries are positional, so their order has to follow the fields of ReaderMessages. The
// version 1 group leaves its padding and HMAC slots null; the two MD5 texts at the end serve that
// version instead.
const confticket::ReaderMessages kReader = {
    "CMediaConfTicketFormat::Decrypt() Error for m_pEncrypt is NULL",
    "CMediaConfTicketFormat::Decrypt, Error to Base64 decode",
    "CMediaConfTicketFormat::DecryptV1() Error for m_pEncrypt is NULL",
    "CMediaConfTicketFormat::DecryptV2() Error for m_pSecEncrypt is NULL",
    "CMediaConfTicketFormat::DecryptV1()",
    "CMediaConfTicketFormat::DecryptV2()",
    {
        "CMediaConfTicketFormat::DecryptV1, Error to Base64 decode",
        "CMediaConfTicketFormat::DecryptV1() m_pAuthTicketFormat->m_dwLength ",
        "CMediaConfTicketFormat::DecryptV1() Error to DecryptoEx attribute",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    },
    {
        "CMediaConfTicketFormat::DecryptV2, Error to Base64 decode",
        "CMediaConfTicketFormat::DecryptV2() m_pAuthTicketFormat->m_dwLength ",
        "CMediaConfTicketFormat::DecryptV2() Error to DecryptoEx attribute",
        "CMediaConfTicketFormat::DecryptV2() Error to padding_len",
        "CMediaConfTicketFormat::DecryptV2() Error to padding_len: padding data is wrong",
        "CMediaConfTicketFormat::DecryptV2() Error to HMacSHA256 attribute",
        "CMediaConfTicketFormat::DecryptV2() Error, invalid ticket: HMAC mismatch",
    },
    "CMediaConfTicketFormat::DecryptV1() Error to MD5 attribute",
    "CMediaConfTicketFormat::DecryptV1() Error, invalid ticket: MD5 mismatch",
};

}  // namespace

// The attribute record is not made here; its pointer stays null until a ticket is opened.
CMediaConfTicketFormat::CMediaConfTicketFormat()
    : m_pAuthTicketFormat(new CAuthTicketFormat), m_pEncrypt(new CMediaConfEncrypt),
      m_pSecEncrypt(new CMediaConfEncrypt) {}

CMediaConfTicketFormat::~CMediaConfTicketFormat() {
  CCmT120FuncTracer t(kModule, "CMediaConfTicketFormat::~CMediaConfTicketFormat");
  delete m_pAuthTicketFormat;
  // The texts go before the record, since their pointers are read from it. The null test covers an
  // object that holds no record.
  if (m_pAuthTicketAttrib) confticket::FreeTexts(*m_pAuthTicketAttrib);
  delete m_pAuthTicketAttrib;
  delete m_pEncrypt;
  delete m_pSecEncrypt;
}

// Keys the two versions independently. Version 1 is set up before the shared key is looked at, so
// it can work even when a null strSharedKey makes this call return CM_RESULT_NOT_INITIALIZED. OK
// in turn does not promise version 1: without the key text, m_bV1Keyed stays false and SealV1
// refuses.
int CMediaConfTicketFormat::Initialize(const char* strConfigCode, const char* strSharedKey) {
  CCmT120FuncTracer t(kModule, "CMediaConfTicketFormat::Initialize()");
  MsLoadHardCodeRN();
  // A null configuration code counts as an empty one. The key text is tested as well, so that a
  // successful Initialize without it does not switch version 1 on.
  m_bV1Keyed = m_pEncrypt->Initialize(0, strConfigCode ? strConfigCode : "", g_chHardCodeRN, 0, 0, 0, 0, nullptr,
                                      1) == CM_RESULT_OK &&
               g_chHardCodeRN != nullptr;
  if (!strSharedKey) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::Initialize() Error for m_pSecEncrypt is NULL!");
    return CM_RESULT_NOT_INITIALIZED;
  }
  m_pSecEncrypt->Initialize(0, nullptr, nullptr, 0, 0, 0, 0, strSharedKey, 2);
  return CM_RESULT_OK;
}

std::uint32_t CMediaConfTicketFormat::GetTicketTrimLen(unsigned char* strTicket, std::uint32_t dwLength) {
  return confticket::TrimLen(strTicket, dwLength);
}

// Needs no keys and no ticket object: the version is the first byte of the clear header, so
// decoding the Base64 text is enough. cVersion is left alone on failure.
int CMediaConfTicketFormat::GetVersion(unsigned char* strTicket, std::uint32_t dwLength, unsigned char& cVersion) {
  if (!strTicket) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::GetVersion() Error for strTicket is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  CMediaConfEncrypt decoder;
  unsigned char* bytes = nullptr;
  std::uint32_t n = 0;
  // The last argument selects the URL-safe alphabet. An empty result is refused because bytes[0]
  // is read next.
  if (decoder.Base64(strTicket, GetTicketTrimLen(strTicket, dwLength), 0, bytes, n, 1) != CM_RESULT_OK || n == 0) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::GetVersion, Error to Base64 decode");
    return CM_RESULT_FAILURE;
  }
  // Copied out now, since the decoded bytes belong to the local decoder and go away with it.
  cVersion = bytes[0];
  return CM_RESULT_OK;
}

// PeekVersion supplies both the version and the trimmed length, and the version-specific call gets
// that length instead of dwLength.
int CMediaConfTicketFormat::Decrypt(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
                                    CAuthTicketAttributes*& pAttrib) {
  unsigned char version = 0;
  std::uint32_t trimmed = 0;
  if (const int rv = confticket::PeekVersion(m_pEncrypt, strTicket, dwLength, kReader, version, trimmed);
      rv != CM_RESULT_OK)
    return rv;
  MS_INFO_TRACE("CMediaConfTicketFormat::Decrypt, ticketVersion " << static_cast<unsigned>(version));
  // Only 2 selects the HMAC path; any other version byte, such as 0 or 3, is handed to the version
  // 1 path.
  return version == 2 ? DecryptV2(strTicket, trimmed, pFormat, pAttrib) : DecryptV1(strTicket, trimmed, pFormat, pAttrib);
}

// Passes m_bV1Keyed along so that OpenTicket knows whether m_pEncrypt has its key. The header and
// attribute members are the same ones DecryptV2 uses, so the object holds one opened ticket at a
// time.
int CMediaConfTicketFormat::DecryptV1(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
                                      CAuthTicketAttributes*& pAttrib) {
  return confticket::OpenTicket(m_pEncrypt, m_bV1Keyed, false, kReader, strTicket, dwLength, *m_pAuthTicketFormat,
                                m_pAuthTicketAttrib, ReadAttributes, pFormat, pAttrib);
}

int CMediaConfTicketFormat::DecryptV2(unsigned char* strTicket, std::uint32_t dwLength, CAuthTicketFormat*& pFormat,
                                      CAuthTicketAttributes*& pAttrib) {
  return confticket::OpenTicket(m_pSecEncrypt, true, true, kReader, strTicket, dwLength, *m_pAuthTicketFormat,
                                m_pAuthTicketAttrib, ReadAttributes, pFormat, pAttrib);
}

// Version 2 takes its encryption flag from m_cEncrypt, which is 1 unless SetEncrypt changed it.
// Version 1 ignores the IV arguments.
int CMediaConfTicketFormat::Encrypt(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                    CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                                    unsigned char* lpIV, int iIVLen) {
  return cVersion == 2 ? EncryptV2(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength, lpIV, iIVLen, m_cEncrypt)
                       : EncryptV1(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength);
}

// Unlike Encrypt, this takes the encryption flag from the caller and does not consult m_cEncrypt.
int CMediaConfTicketFormat::EncryptIn64ConfID(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                              CAuthTicketAttributes* pAttrib, unsigned char*& lpOut,
                                              std::uint32_t& dwOutLength, std::uint64_t llConfId, unsigned char* lpIV,
                                              int iIVLen, unsigned char cEncryptFlag) {
  return cVersion == 2 ? EncryptIn64ConfIDV2(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength, llConfId, lpIV,
                                             iIVLen, cEncryptFlag)
                       : EncryptIn64ConfIDV1(cVersion, dwValue1, dwValue2, pAttrib, lpOut, dwOutLength, llConfId);
}

int CMediaConfTicketFormat::EncryptV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                      CAuthTicketAttributes* pAttrib, unsigned char*& lpOut,
                                      std::uint32_t& dwOutLength) {
  return SealV1(cVersion, dwValue1, dwValue2, pAttrib, nullptr, "EncryptV1", lpOut, dwOutLength);
}

int CMediaConfTicketFormat::EncryptIn64ConfIDV1(unsigned char cVersion, std::uint32_t dwValue1,
                                                std::uint32_t dwValue2, CAuthTicketAttributes* pAttrib,
                                                unsigned char*& lpOut, std::uint32_t& dwOutLength,
                                                std::uint64_t llConfId) {
  // The address stands for "use the 64-bit id", so an id of 0 is still written as 8 bytes.
  return SealV1(cVersion, dwValue1, dwValue2, pAttrib, &llConfId, "EncryptIn64ConfIDV1", lpOut, dwOutLength);
}

int CMediaConfTicketFormat::EncryptV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                      CAuthTicketAttributes* pAttrib, unsigned char*& lpOut, std::uint32_t& dwOutLength,
                                      unsigned char* lpIV, int iIVLen, unsigned char cEncryptFlag) {
  CCmT120FuncTracer t(kModule, "CMediaConfTicketFormat::Encrypt2");
  return SealV2(cVersion, dwValue1, dwValue2, pAttrib, nullptr, "EncryptV2", lpOut, dwOutLength, lpIV, iIVLen,
                cEncryptFlag);
}

int CMediaConfTicketFormat::EncryptIn64ConfIDV2(unsigned char cVersion, std::uint32_t dwValue1,
                                                std::uint32_t dwValue2, CAuthTicketAttributes* pAttrib,
                                                unsigned char*& lpOut, std::uint32_t& dwOutLength,
                                                std::uint64_t llConfId, unsigned char* lpIV, int iIVLen,
                                                unsigned char cEncryptFlag) {
  return SealV2(cVersion, dwValue1, dwValue2, pAttrib, &llConfId, "EncryptIn64ConfIDV2", lpOut, dwOutLength, lpIV,
                iIVLen, cEncryptFlag);
}

int CMediaConfTicketFormat::SealV1(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                   CAuthTicketAttributes* pAttrib, const std::uint64_t* confId64, const char* name,
                                   unsigned char*& lpOut, std::uint32_t& dwOutLength) {
  // Refused before anything is written when version 1 has no key, which is the state until
  // Initialize succeeds with a key text.
  if (!m_pEncrypt || !pAttrib || !m_bV1Keyed) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::" << name << "() Error for m_pEncrypt is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  std::vector<unsigned char> serial;
  // Version 1 records go out without the trailing number, whatever m_dwTrailing holds.
  if (!WriteAttributes(*pAttrib, confId64, false, serial)) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::" << name << "() Error to write attribute UserId=" << pAttrib->m_dwUserId);
    return CM_RESULT_FAILURE;
  }
  const std::string prefix = std::string("CMediaConfTicketFormat::") + name + "() m_pEncrypt ";
  // These strings need names: the call below gets bare pointers into them, so they have to live
  // until it returns.
  const std::string check = prefix + "encrypt error UserId=", cipher = prefix + "Ek data error UserId=",
                    base64 = prefix + "Base64 error UserId=";
  return confticket::SealV1(*m_pEncrypt, cVersion, dwValue1, dwValue2, serial,
                            {check.c_str(), cipher.c_str(), base64.c_str()}, pAttrib->m_dwUserId, lpOut, dwOutLength);
}

// Differs from SealV1 in its encryptor, in the required IV and in the optional trailing number. It
// makes no test for a key here.
int CMediaConfTicketFormat::SealV2(unsigned char cVersion, std::uint32_t dwValue1, std::uint32_t dwValue2,
                                   CAuthTicketAttributes* pAttrib, const std::uint64_t* confId64, const char* name,
                                   unsigned char*& lpOut, std::uint32_t& dwOutLength, unsigned char* lpIV, int iIVLen,
                                   unsigned char cEncryptFlag) {
  if (!m_pSecEncrypt || !pAttrib) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::" << name << "() Error for m_pSecEncrypt is NULL");
    return CM_RESULT_NOT_INITIALIZED;
  }
  // The layout carries exactly 16 IV bytes; another length would make a
  // ticket that never opens.
  if (!lpIV || iIVLen != static_cast<int>(confticket::kIvSize)) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::" << name << "() Error for IV is NULL, iIVLen=" << iIVLen);
    return CM_RESULT_NOT_INITIALIZED;
  }
  std::vector<unsigned char> serial;
  // A trailing value of 0 is left out, which makes the record 4 bytes shorter; ReadAttributes then
  // finds nothing left to read for it.
  if (!WriteAttributes(*pAttrib, confId64, pAttrib->m_dwTrailing != 0, serial)) {
    MS_ERROR_TRACE("CMediaConfTicketFormat::" << name << "() Error to write attribute UserId=" << pAttrib->m_dwUserId);
    return CM_RESULT_FAILURE;
  }
  const std::string prefix = std::string("CMediaConfTicketFormat::") + name + "() m_pSecEncrypt ";
  const std::string check = prefix + "HMacSha256 error UserId=", cipher = prefix + "Ek data error UserId=",
                    base64 = prefix + "Base64 error UserId=";
  return confticket::SealV2(*m_pSecEncrypt, cVersion, dwValue1, dwValue2, serial, lpIV, cEncryptFlag,
                            {check.c_str(), cipher.c_str(), base64.c_str()}, pAttrib->m_dwUserId, lpOut, dwOutLength);
}
