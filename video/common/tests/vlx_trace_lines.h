// Collects every trace line that takes the bundle's road while it lives.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "video/common/vlx_trace_testing.h"

// Hooks the trace capture for its lifetime and stores each line under mu, so Has can search for a
// substring while another thread traces. The lambda holds this, so the destructor unhooks it
// before the members go.
class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) {
      std::lock_guard<std::mutex> lock(mu);
      lines.emplace_back(l);
    });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  bool Has(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu);
    for (const auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::mutex mu;
  std::vector<std::string> lines;
};
