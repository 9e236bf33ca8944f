// Shared set-up of the polling tests: UTC clock texts, the shipped string
// table and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "player/channels/common/qvx_res_module.h"

class PollEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    platform::paths::SetApplicationFolderForTesting(app);
    CQVXResModule::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  platform::ManualClock clock_;
};
