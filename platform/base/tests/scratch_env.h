// A scratch folder for a test, with the XDG folders, HOME and TMPDIR
// pointed into it; everything is restored and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/base/paths.h"

namespace platform::testing {

class ScratchEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    // Only an absolute TMPDIR is used; unset, empty or relative, it gives /tmp/basetest.XXXXXX.
    std::string templ = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/basetest.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* v = getenv(name);
      // nullopt marks a variable that was unset, so TearDown unsets it instead of leaving it
      // empty. This must run before the SetEnv calls below.
      saved_[name] = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    // The data and config folders are only named in the environment, not created here.
    std::filesystem::create_directories(root_ + "/home");
    std::filesystem::create_directories(root_ + "/runtime");
    std::filesystem::create_directories(root_ + "/tmp");
    SetEnv("HOME", root_ + "/home");
    SetEnv("XDG_DATA_HOME", root_ + "/data");
    SetEnv("XDG_CONFIG_HOME", root_ + "/config");
    SetEnv("XDG_RUNTIME_DIR", root_ + "/runtime");
    SetEnv("TMPDIR", root_ + "/tmp");
    paths::ResetForTesting();
  }

  void TearDown() override {
    // GoogleTest calls this even after a fatal failure in SetUp. If mkdtemp failed, saved_ is
    // empty and no variable is touched.
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    paths::ResetForTesting();
    std::error_code ec;
    // With the error_code, a failed removal is ignored rather than thrown.
    std::filesystem::remove_all(root_, ec);
  }

  // Only the five names saved in SetUp are restored; any other name set here outlives the test.
  static void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

  std::string root_;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace platform::testing
