// The simulcast text of a media description: "<source id> <simulcast id>
// <payload type> " and then ";"-separated parameters.
#pragma once

#include <cstdint>
#include <string>

#include "mediasession/common/cm_result.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

struct QVX_EXPORT tagSpropSimulInfo_s {
  std::uint8_t payloadType = 0;
  std::uint8_t sourceId = 0;
  std::uint8_t simulId = 0;
  int maxFs = 0;
  std::string maxBps;
  std::string maxFsText;
  std::string maxFps;
};

class QVX_EXPORT CMediaSpropSimulHelper {
 public:
  // 0, or CM_RESULT_NOT_FOUND (30000011) for a malformed text; fields set
  // before the failure keep their new values.
  static CmResult Parse(CCmString text, tagSpropSimulInfo_s& info);
  // Leading white space, an optional sign, digits; 0 without a number.
  static int StrConvertToInt(CCmString text);
  // The text after the first occurrence of key up to the next ';' or the
  // end; empty when the key is absent.
  static CCmString GetSubStr(CCmString text, CCmString key);
  // Frame sizes in 16x16 macroblocks: 0 up to 60, 1 up to 240, 2 up to 920,
  // else 3.
  static int GetFmtID(int maxFs);
};
