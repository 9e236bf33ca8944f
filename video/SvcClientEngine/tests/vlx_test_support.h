// What the engine tests share: the process clock on a ManualClock, and the
// trace lines the engine writes while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/process_clock.h"
#include "video/common/vlx_trace_testing.h"

namespace vlx_test {

class TraceLines {
 public:
  TraceLines() {
    vlx_set_trace_capture_for_testing([this](unsigned long level, std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.emplace_back(level, std::string(line));
    });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing({}); }

  std::vector<std::pair<unsigned long, std::string>> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // Whether some line holds text.
  bool Has(const std::string& text) {
    for (auto& [level, line] : Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Lines starting with prefix.
  std::vector<std::string> Starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& [level, line] : Lines()) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<unsigned long, std::string>> lines_;
};

class ManualTime : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Set(std::chrono::seconds(1000));
    platform::SetProcessClock(&clock_);
  }
  void TearDown() override { platform::ResetProcessClockForTesting(); }
  void Advance(std::chrono::milliseconds ms) { clock_.Advance(ms); }

  platform::ManualClock clock_;
};

}  // namespace vlx_test
