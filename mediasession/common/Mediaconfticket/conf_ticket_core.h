// What the media- and recording-conference ticket formats share: the clear
// header, the two ways of sealing and opening the attribute bytes, the time
// check and the reading of length-prefixed texts. Everything read comes
// from outside, so each length is checked against the bytes there before
// use and the first failed read ends the decode.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_result.h"
#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_message_block.h"

namespace confticket {

using Stream = CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>;

constexpr std::uint32_t kHeaderSize = 13;
constexpr std::uint32_t kBodyMax = 8191;
constexpr std::uint32_t kIvSize = 16;
constexpr std::uint32_t kMacSize = 32;
constexpr std::uint32_t kMd5Size = 16;
// Flag, IV and MAC around the version-2 ciphertext.
constexpr std::uint32_t kV2Overhead = 1 + kIvSize + kMacSize;
// Texts A and C longer than this are refused.
constexpr std::uint32_t kTextMax = 2047;
// A time stamp this far ahead of the local clock is refused.
constexpr std::int64_t kFutureSkewSeconds = 300;

// The length without a ".wav", ".smi", ".sa" or ".rm" suffix.
std::uint32_t TrimLen(const unsigned char* text, std::uint32_t len);

// Reads a text of len bytes (at most max) into a new NUL-terminated array.
// A length beyond max or beyond the bytes left fails the stream.
bool ReadText(Stream& s, std::uint32_t len, std::uint32_t max, char*& out);

// 0 while the ticket is valid; 30000008 when now - stamp exceeds 4 x life,
// 30000001 when the stamp lies more than kFutureSkewSeconds ahead. `what`
// starts the trace line.
int CheckTime(const char* what, std::uint32_t stamp, std::uint32_t life);

struct OpenMessages {
  const char* base64;
  const char* length;
  const char* decrypt;
  const char* padLen;
  const char* padData;
  const char* mac;
  const char* macMismatch;
};

// Decodes the ticket text and reads the header into h (its previous body
// freed). Version 1 deciphers the whole body; version 2 checks the MAC over
// flag, IV and ciphertext first, then deciphers and strips the padding.
// plain/plainLen describe the plaintext, owned by enc.
template <class E, class H>
int OpenBody(E& enc, unsigned char* text, std::uint32_t len, bool v2, const OpenMessages& m, H& h,
             unsigned char*& plain, std::uint32_t& plainLen) {
  unsigned char* bytes = nullptr;
  std::uint32_t n = 0;
  if (enc.Base64(text, TrimLen(text, len), 0, bytes, n, v2 ? 1 : 0) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.base64);
    return CM_RESULT_FAILURE;
  }
  CCmMessageBlock block(bytes, n);
  Stream s(block);
  std::uint8_t version = 0;
  std::uint32_t value1 = 0, value2 = 0, length = 0;
  s >> version >> value1 >> value2 >> length;
  delete[] h.m_pBody;
  h.m_pBody = nullptr;
  h.m_dwLength = 0;
  if (s.m_ResultRead != 0 || length == 0 || length > kBodyMax || length > block.GetTopLevelLength() ||
      (v2 && length < kV2Overhead + 1)) {
    MS_ERROR_TRACE(m.length << length);
    return CM_RESULT_FAILURE;
  }
  h.m_cVersion = version;
  h.m_dwValue1 = value1;
  h.m_dwValue2 = value2;
  h.m_dwLength = length;
  h.m_pBody = new unsigned char[length + 1];
  s.Read(h.m_pBody, length);
  h.m_pBody[length] = 0;
  if (s.m_ResultRead != 0) return CM_RESULT_FAILURE;
  unsigned char* body = h.m_pBody;
  if (!v2) {
    if (length % 16 != 0 || enc.Decrypt(body, length, plain, plainLen) != CM_RESULT_OK) {
      MS_ERROR_TRACE(m.decrypt);
      return CM_RESULT_FAILURE;
    }
    return CM_RESULT_OK;
  }
  // Nothing of a version-2 body is trusted before its MAC holds.
  unsigned char* mac = nullptr;
  int macLen = 0;
  if (enc.HMacSha256(body, length - kMacSize, mac, macLen) != CM_RESULT_OK ||
      macLen != static_cast<int>(kMacSize)) {
    MS_ERROR_TRACE(m.mac);
    return CM_RESULT_FAILURE;
  }
  if (!evpwrap::ConstantTimeEqual(mac, body + length - kMacSize, kMacSize)) {
    MS_ERROR_TRACE(m.macMismatch);
    return CM_RESULT_FAILURE;
  }
  const std::uint32_t ctLen = length - kV2Overhead;
  enc.SetIV(body + 1, static_cast<int>(kIvSize));
  if (ctLen % 16 != 0 || enc.Decrypt(body + 1 + kIvSize, ctLen, plain, plainLen) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.decrypt);
    return CM_RESULT_FAILURE;
  }
  const std::uint32_t g = plainLen ? plain[plainLen - 1] : 0;
  if (g > 16) {
    MS_ERROR_TRACE(m.padLen);
    return CM_RESULT_FAILURE;
  }
  for (std::uint32_t i = 0; i < g; ++i) {
    if (plain[plainLen - 1 - i] != g) {
      MS_ERROR_TRACE(m.padData);
      return CM_RESULT_FAILURE;
    }
  }
  plainLen -= g;
  return CM_RESULT_OK;
}

// Checks that the MD5 of the first span plaintext bytes equals the 16 that
// follow them.
template <class E>
int CheckMd5(E& enc, unsigned char* plain, std::uint32_t plainLen, std::uint32_t span, const char* md5Error,
             const char* mismatch) {
  unsigned char* md5 = nullptr;
  if (span > plainLen || plainLen - span < kMd5Size || enc.MD5(plain, span, md5) != CM_RESULT_OK) {
    MS_ERROR_TRACE(md5Error);
    return CM_RESULT_FAILURE;
  }
  if (!evpwrap::ConstantTimeEqual(md5, plain + span, kMd5Size)) {
    MS_ERROR_TRACE(mismatch);
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

struct SealMessages {
  const char* check;   // MD5 (version 1) or HMAC (version 2) failed
  const char* cipher;  // enciphering failed
  const char* base64;  // encoding failed
};

// The ticket bytes: header, then body, Base64 in the standard alphabet.
template <class E>
int FinishTicket(E& enc, unsigned char version, std::uint32_t value1, std::uint32_t value2,
                 const std::vector<unsigned char>& body, const SealMessages& m, std::uint32_t userId,
                 unsigned char*& out, std::uint32_t& outLen) {
  CCmMessageBlock block(static_cast<std::uint32_t>(kHeaderSize + body.size()));
  Stream s(block);
  s << static_cast<std::uint8_t>(version) << value1 << value2 << static_cast<std::uint32_t>(body.size());
  s.Write(body.data(), static_cast<std::uint32_t>(body.size()));
  unsigned char* text = nullptr;
  std::uint32_t textLen = 0;
  if (s.m_ResultWrite != 0 ||
      enc.Base64(block.m_pReadPtr, block.GetTopLevelLength(), 1, text, textLen, 0) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.base64 << userId);
    return CM_RESULT_FAILURE;
  }
  out = text;
  outLen = textLen;
  return CM_RESULT_OK;
}

// Version 1: AES of the attribute bytes, their MD5 and 1 to 16 padding
// bytes of the padding length, under the default IV.
template <class E>
int SealV1(E& enc, unsigned char version, std::uint32_t value1, std::uint32_t value2,
           const std::vector<unsigned char>& serial, const SealMessages& m, std::uint32_t userId,
           unsigned char*& out, std::uint32_t& outLen) {
  const std::uint32_t n = static_cast<std::uint32_t>(serial.size());
  unsigned char* md5 = nullptr;
  if (enc.MD5(const_cast<unsigned char*>(serial.data()), n, md5) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.check << userId);
    return CM_RESULT_FAILURE;
  }
  std::vector<unsigned char> plain(serial);
  plain.insert(plain.end(), md5, md5 + kMd5Size);
  const std::uint32_t g = 16 - (n + kMd5Size) % 16;
  plain.insert(plain.end(), g, static_cast<unsigned char>(g));
  unsigned char* ct = nullptr;
  std::uint32_t ctLen = 0;
  if (enc.Encrypt(plain.data(), static_cast<std::uint32_t>(plain.size()), ct, ctLen) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.cipher << userId);
    return CM_RESULT_FAILURE;
  }
  return FinishTicket(enc, version, value1, value2, std::vector<unsigned char>(ct, ct + ctLen), m, userId, out,
                      outLen);
}

// Version 2: flag, IV, AES of the attribute bytes with 1 to 16 padding
// bytes under that IV, then the HMAC of flag, IV and ciphertext.
template <class E>
int SealV2(E& enc, unsigned char version, std::uint32_t value1, std::uint32_t value2,
           const std::vector<unsigned char>& serial, unsigned char* iv, unsigned char flag, const SealMessages& m,
           std::uint32_t userId, unsigned char*& out, std::uint32_t& outLen) {
  std::vector<unsigned char> plain(serial);
  const std::uint32_t g = 16 - static_cast<std::uint32_t>(serial.size()) % 16;
  plain.insert(plain.end(), g, static_cast<unsigned char>(g));
  enc.SetIV(iv, static_cast<int>(kIvSize));
  unsigned char* ct = nullptr;
  std::uint32_t ctLen = 0;
  if (enc.Encrypt(plain.data(), static_cast<std::uint32_t>(plain.size()), ct, ctLen) != CM_RESULT_OK) {
    MS_ERROR_TRACE(m.cipher << userId);
    return CM_RESULT_FAILURE;
  }
  std::vector<unsigned char> body;
  body.push_back(flag);
  body.insert(body.end(), iv, iv + kIvSize);
  body.insert(body.end(), ct, ct + ctLen);
  unsigned char* mac = nullptr;
  int macLen = 0;
  if (enc.HMacSha256(body.data(), static_cast<std::uint32_t>(body.size()), mac, macLen) != CM_RESULT_OK ||
      macLen != static_cast<int>(kMacSize)) {
    MS_ERROR_TRACE(m.check << userId << " dwBufLen= " << macLen);
    return CM_RESULT_FAILURE;
  }
  body.insert(body.end(), mac, mac + kMacSize);
  return FinishTicket(enc, version, value1, value2, body, m, userId, out, outLen);
}

// The texts a decode read into a record, freed.
template <class A>
void FreeTexts(A& a) {
  delete[] a.m_pTextA;
  delete[] a.m_pTextB;
  delete[] a.m_pTextC;
  a.m_pTextA = a.m_pTextB = a.m_pTextC = nullptr;
}

// The trace texts of one ticket format's decoders.
struct ReaderMessages {
  const char* decryptNull;
  const char* decryptBase64;
  const char* v1Null;
  const char* v2Null;
  const char* v1What;  // starts the version-1 record traces
  const char* v2What;
  OpenMessages v1;
  OpenMessages v2;
  const char* md5Error;
  const char* md5Mismatch;
};

// The version byte of a ticket text (either alphabet, suffix cut off) and
// the text's trimmed length.
template <class E>
int PeekVersion(E* enc, unsigned char* text, std::uint32_t len, const ReaderMessages& m, unsigned char& version,
                std::uint32_t& trimmed) {
  if (!enc || !text) {
    MS_ERROR_TRACE(m.decryptNull);
    return CM_RESULT_NOT_INITIALIZED;
  }
  trimmed = TrimLen(text, len);
  unsigned char* bytes = nullptr;
  std::uint32_t n = 0;
  if (enc->Base64(text, trimmed, 0, bytes, n, 1) != CM_RESULT_OK || n == 0) {
    MS_ERROR_TRACE(m.decryptBase64);
    return CM_RESULT_FAILURE;
  }
  version = bytes[0];
  return CM_RESULT_OK;
}

// One decode: the body opened, a new record (the last one and its texts
// freed) read by read(what, plain, len, v2, record, span), version 1's MD5
// checked over the span the record took. Header and record are handed out
// on success only.
template <class E, class H, class A, class Read>
int OpenTicket(E* enc, bool keyed, bool v2, const ReaderMessages& m, unsigned char* text, std::uint32_t len,
               H& header, A*& record, Read read, H*& outHeader, A*& outRecord) {
  if (!enc || !text || !keyed) {
    MS_ERROR_TRACE((v2 ? m.v2Null : m.v1Null));
    return CM_RESULT_NOT_INITIALIZED;
  }
  const char* what = v2 ? m.v2What : m.v1What;
  unsigned char* plain = nullptr;
  std::uint32_t plainLen = 0;
  if (const int rv = OpenBody(*enc, text, len, v2, v2 ? m.v2 : m.v1, header, plain, plainLen); rv != CM_RESULT_OK)
    return rv;
  if (record) FreeTexts(*record);
  delete record;
  record = new A;
  std::uint32_t span = 0;
  const std::uint32_t readable = v2 ? plainLen : (plainLen >= kMd5Size ? plainLen - kMd5Size : 0);
  if (const int rv = read(what, plain, readable, v2, *record, span); rv != CM_RESULT_OK) {
    if (rv == CM_RESULT_FAILURE) MS_ERROR_TRACE(what << " Error to read attribute UserId=" << record->m_dwUserId);
    return rv;
  }
  if (!v2 && CheckMd5(*enc, plain, plainLen, span, m.md5Error, m.md5Mismatch) != CM_RESULT_OK) {
    MS_ERROR_TRACE(what << " refused ticket of UserId=" << record->m_dwUserId);
    return CM_RESULT_FAILURE;
  }
  outHeader = &header;
  outRecord = record;
  return CM_RESULT_OK;
}

}  // namespace confticket
