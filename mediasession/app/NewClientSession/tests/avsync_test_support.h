// What the sync tests share: the controller reset, a manual time of day
// and the captured trace lines.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/MmAVSyncController.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

// Well inside 32 bits of milliseconds, so differences never wrap.
constexpr std::uint32_t kT0 = 1000000000u;

class AVSyncTest : public ::testing::Test {
 public:
  void SetUp() override {
    util_reset_for_testing();
    clock_.Set(std::chrono::milliseconds(kT0));
    CCmTimeValue::SetTimeOfDayClockForTesting(&clock_);
    CMmAVSyncController::ResetForTesting();
    util_set_trace_capture_for_testing([this](int level, std::string_view l) {
      lines_.push_back(std::to_string(level) + " " + std::string(l));
    });
    c_ = CMmAVSyncController::Instance();
  }
  void TearDown() override {
    CMmAVSyncController::ResetForTesting();
    util_reset_for_testing();
  }
  void Advance(std::uint32_t ms) { clock_.Advance(std::chrono::milliseconds(ms)); }
  int CountLines(const std::string& part) const {
    int n = 0;
    for (const std::string& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }

  platform::ManualClock clock_;
  std::vector<std::string> lines_;
  CMmAVSyncController* c_ = nullptr;
};
