/*
 * Turns one line of simulcast text, such as "1 2 97 max-mbps=100;max-fs=920;max-fps=30", into a
 * tagSpropSimulInfo_s. Parse takes the three leading numbers in order through NextToken, then
 * looks up the named values with GetSubStr, which searches from the start of the text, so their
 * order is free. Fields are stored as they are read, so a failed Parse leaves the earlier ones
 * filled.
 */
#include "mediasession/common/h/MmSpropSimulHelper.h"

#include <sstream>

#include "mediasession/common/ms_trace.h"

namespace {

// The text up to the next space from pos, and pos moved past that space.
bool NextToken(const CCmString& text, std::size_t& pos, CCmString& token) {
  const std::size_t space = text.find(' ', pos);
  if (space == CCmString::npos) return false;
  token = text.substr(pos, space - pos);
  pos = space + 1;
  return true;
}

}  // namespace

CmResult CMediaSpropSimulHelper::Parse(CCmString text, tagSpropSimulInfo_s& info) {
  std::size_t pos = 0;
  CCmString token;
  if (!NextToken(text, pos, token)) {
    MS_ERROR_TRACE("CSpropSimulHelper::Parse, can not find source id.");
    return CM_RESULT_NOT_FOUND;
  }
  // The cast keeps the low 8 bits, so 257 is stored as 1; text without a number is stored as 0.
  info.sourceId = static_cast<std::uint8_t>(StrConvertToInt(token));
  if (!NextToken(text, pos, token)) {
    MS_ERROR_TRACE("CSpropSimulHelper::Parse, can not find Sprop Simul Id.");
    return CM_RESULT_NOT_FOUND;
  }
  info.simulId = static_cast<std::uint8_t>(StrConvertToInt(token));
  // The third number needs a space after it too: "1 2 97" alone fails here.
  if (!NextToken(text, pos, token)) {
    MS_ERROR_TRACE("CSpropSimulHelper::Parse, can not find payload type.");
    return CM_RESULT_NOT_FOUND;
  }
  info.payloadType = static_cast<std::uint8_t>(StrConvertToInt(token));

  const CCmString mbps = GetSubStr(text, "max-mbps=");
  if (mbps.empty()) {
    MS_ERROR_TRACE("CSpropSimulHelper::Parse, can not find max-mbps.");
    return CM_RESULT_NOT_FOUND;
  }
  info.maxBps = mbps;
  const CCmString fs = GetSubStr(text, "max-fs=");
  if (fs.empty()) return CM_RESULT_NOT_FOUND;
  info.maxFsText = fs;
  info.maxFs = StrConvertToInt(fs);
  const CCmString fps = GetSubStr(text, "max-fps=");
  if (fps.empty()) {
    MS_ERROR_TRACE("CSpropSimulHelper::Parse, can not find max-fps.");
    return CM_RESULT_NOT_FOUND;
  }
  info.maxFps = fps;
  return CM_RESULT_OK;
}

int CMediaSpropSimulHelper::StrConvertToInt(CCmString text) {
  std::istringstream in(text);
  int value = 0;
  in >> value;
  return in.fail() ? 0 : value;
}

CCmString CMediaSpropSimulHelper::GetSubStr(CCmString text, CCmString key) {
  const std::size_t at = text.find(key);
  if (at == CCmString::npos) return CCmString();
  const std::size_t from = at + key.size();
  const std::size_t end = text.find(';', from);
  return text.substr(from, end == CCmString::npos ? CCmString::npos : end - from);
}

// Upper bounds are inclusive: 240 gives 1 and 241 gives 2.
int CMediaSpropSimulHelper::GetFmtID(int maxFs) {
  if (maxFs <= 60) return 0;
  if (maxFs <= 240) return 1;
  if (maxFs <= 920) return 2;
  return 3;
}
