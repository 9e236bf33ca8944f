// What the video RTP library's tests share: the library's trace lines as
// captured while one object lives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "video/common/vlx_trace_testing.h"

class RtpTraceLines {
 public:
  RtpTraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~RtpTraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  RtpTraceLines(const RtpTraceLines&) = delete;
  RtpTraceLines& operator=(const RtpTraceLines&) = delete;

  std::vector<std::string> lines;
};
