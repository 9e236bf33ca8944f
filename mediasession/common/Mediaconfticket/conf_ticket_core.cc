/*
 * Cuts file suffixes off ticket texts, reads length-prefixed texts and judges time stamps for the
 * conference ticket formats.
 */
#include "mediasession/common/Mediaconfticket/conf_ticket_core.h"

#include "outside/util/cm_time_value.h"

namespace confticket {

std::uint32_t TrimLen(const unsigned char* text, std::uint32_t len) {
  auto endsWith = [&](const char* suffix) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(suffix));
    return len >= n && std::memcmp(text + len - n, suffix, n) == 0;
  };
  if (!text) return len;
  // Only one suffix is cut: "x.wav.rm" becomes "x.wav".
  if (endsWith(".wav") || endsWith(".smi")) return len - 4;
  if (endsWith(".sa") || endsWith(".rm")) return len - 3;
  return len;
}

bool ReadText(Stream& s, std::uint32_t len, std::uint32_t max, char*& out) {
  if (s.m_ResultRead != 0) return false;
  if (len == 0) return true;
  // Checked before the allocation, so a forged length cannot request a huge array.
  if (len > max || len > s.m_Block.GetTopLevelLength()) {
    MS_ERROR_TRACE("confticket::ReadText, text length out of range, len=" << len);
    s.m_ResultRead = static_cast<int>(CM_RESULT_STREAM_ERROR);
    return false;
  }
  char* text = new char[len + 1];
  s.Read(text, len);
  text[len] = 0;
  // Handed over even when the read failed, so that FreeTexts on the record can release the array.
  out = text;
  return s.m_ResultRead == 0;
}

int CheckTime(const char* what, std::uint32_t stamp, std::uint32_t life) {
  const std::int64_t now = CCmTimeValue::GetTimeOfDay().GetSec();
  // Signed 64-bit values let a stamp ahead of the clock give a negative age instead of wrapping.
  const std::int64_t age = now - static_cast<std::int64_t>(stamp);
  // With stamp 1000 and life 60, a clock at 1240 still passes and 1241 is expired.
  if (age > 4 * static_cast<std::int64_t>(life)) {
    MS_ERROR_TRACE(what << " Ticket Expired! current time=" << now << " m_dwTimeStamp=" << stamp
                        << " m_dwLifeTime=" << life);
    return CM_RESULT_INVALID_ARGUMENT;
  }
  if (-age > kFutureSkewSeconds) {
    MS_ERROR_TRACE(what << " time stamp ahead of the clock, current time=" << now << " m_dwTimeStamp=" << stamp);
    return CM_RESULT_FAILURE;
  }
  return CM_RESULT_OK;
}

}  // namespace confticket
