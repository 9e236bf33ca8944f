// Base64 in the standard alphabet with "=" padding and no line breaks.
// Decoding is tolerant: bytes outside the alphabet count as 0 and a "=" is
// looked for in every group of four, so texts that were glued together
// from padded pieces decode piece by piece. Output buffers are released
// with ICmCrypto::Free.
#pragma once

#include <mutex>

#include "mediasession/common/cm_result.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmBase64Algorithm {
 public:
  static CmResult Encode(unsigned char* in, unsigned int len, unsigned char*& out, unsigned int& outLen);
  static CmResult Decode(unsigned char* in, unsigned int dwInLen, unsigned char*& out, unsigned int& outLen);
  static unsigned int GetEncodeBufSize(unsigned int len) { return len / 3 * 4 + 4; }
  static unsigned int GetDecodeBufSize(unsigned int len) { return len / 4 * 3; }
  static void InitDecodeTable();

  static const char s_EncodeTable[65];
  static unsigned char s_DecodeTable[256];
  static bool s_bDecodeTableInit;

 private:
  static std::once_flag s_decodeTableOnce;
};
