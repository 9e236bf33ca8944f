/*
 * Turns bytes into Base64 text and back, each time in a fresh buffer that the caller owns. One
 * alphabet table drives both ways: the encoder indexes it directly, and the decoder uses a reverse
 * table built from it on the first decode. ICmCrypto::Base64 picks the direction by a flag, and on
 * failure the caller's out-parameters stay as they were.
 */
#include "mediasession/platform/crypto/cm_base64.h"

#include <new>

#include "mediasession/common/ms_trace.h"
#include "mediasession/platform/crypto/cm_crypto.h"

const char CCmBase64Algorithm::s_EncodeTable[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
unsigned char CCmBase64Algorithm::s_DecodeTable[256] = {};
bool CCmBase64Algorithm::s_bDecodeTableInit = false;
std::once_flag CCmBase64Algorithm::s_decodeTableOnce;

void CCmBase64Algorithm::InitDecodeTable() {
  // Filled once, so a decode on another thread never reads a half-made table.
  std::call_once(s_decodeTableOnce, [] {
    for (unsigned char& v : s_DecodeTable) v = 0;
    for (unsigned i = 0; i < 64; ++i) s_DecodeTable[static_cast<unsigned char>(s_EncodeTable[i])] = static_cast<unsigned char>(i);
    s_bDecodeTableInit = true;
  });
}

CmResult CCmBase64Algorithm::Encode(unsigned char* in, unsigned int len, unsigned char*& out,
                                    unsigned int& outLen) {
  // Four characters per full group, four for a possible tail, and one spare byte that stays zero,
  // so the text is also a C string. For 4 input bytes that is 1 * 4 + 5 = 9: 8 characters and the
  // terminator, which outLen does not count.
  const std::size_t size = static_cast<std::size_t>(len) / 3 * 4 + 5;
  unsigned char* buf = new (std::nothrow) unsigned char[size]();
  if (!buf) return CM_RESULT_OUT_OF_MEMORY;
  std::size_t o = 0;
  unsigned int i = 0;
  for (; i + 3 <= len; i += 3) {
    const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    buf[o++] = s_EncodeTable[(v >> 18) & 63];
    buf[o++] = s_EncodeTable[(v >> 12) & 63];
    buf[o++] = s_EncodeTable[(v >> 6) & 63];
    buf[o++] = s_EncodeTable[v & 63];
  }
  // Two bytes left over give three characters and one "=", one byte gives two characters and "==",
  // with the missing low bits taken as zero.
  if (len - i == 2) {
    const unsigned v = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8);
    buf[o++] = s_EncodeTable[(v >> 18) & 63];
    buf[o++] = s_EncodeTable[(v >> 12) & 63];
    buf[o++] = s_EncodeTable[(v >> 6) & 63];
    buf[o++] = '=';
  } else if (len - i == 1) {
    const unsigned v = unsigned{in[i]} << 16;
    buf[o++] = s_EncodeTable[(v >> 18) & 63];
    buf[o++] = s_EncodeTable[(v >> 12) & 63];
    buf[o++] = '=';
    buf[o++] = '=';
  }
  out = buf;
  outLen = static_cast<unsigned int>(o);
  return CM_RESULT_OK;
}

CmResult CCmBase64Algorithm::Decode(unsigned char* in, unsigned int dwInLen, unsigned char*& out,
                                    unsigned int& outLen) {
  if (dwInLen % 4 != 0) {
    MS_ERROR_TRACE("CCmBase64Algorithm::Decode, input data length should be multiple of 4, dwInLen="
                   << dwInLen);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  InitDecodeTable();
  const std::size_t size = static_cast<std::size_t>(dwInLen) / 4 * 3;
  unsigned char* buf = new (std::nothrow) unsigned char[size + 1]();
  if (!buf) return CM_RESULT_OUT_OF_MEMORY;
  std::size_t o = 0;
  for (unsigned int i = 0; i + 4 <= dwInLen; i += 4) {
    const unsigned v = (unsigned{s_DecodeTable[in[i]]} << 18) | (unsigned{s_DecodeTable[in[i + 1]]} << 12) |
                       (unsigned{s_DecodeTable[in[i + 2]]} << 6) | s_DecodeTable[in[i + 3]];
    // The third character is tested first, since "=" there leaves one byte. "TWE=" has the values
    // 19, 22, 4 and 0, so v is 0x4D6100; the "=" in fourth place makes counted 2, and only 0x4D
    // 0x61 is kept.
    const unsigned counted = in[i + 2] == '=' ? 1 : in[i + 3] == '=' ? 2 : 3;
    const unsigned char bytes[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v)};
    for (unsigned k = 0; k < counted; ++k) buf[o + k] = bytes[k];
    o += counted;
  }
  out = buf;
  outLen = static_cast<unsigned int>(o);
  return CM_RESULT_OK;
}

CmResult ICmCrypto::Base64(unsigned char* lpInData, unsigned int len, signed char bEncode,
                           unsigned char*& out, unsigned int& outLen) {
  MS_ASSERT_PTR_RETURN(lpInData, CM_RESULT_NULL_POINTER);
  return bEncode ? CCmBase64Algorithm::Encode(lpInData, len, out, outLen)
                 : CCmBase64Algorithm::Decode(lpInData, len, out, outLen);
}
