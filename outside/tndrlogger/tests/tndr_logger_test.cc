/*
 * Tests the shared logger through a sink that records each line as level, module and text. The
 * logger is one object for the whole process, so the fixture clears its state around each test.
 */
#include "outside/tndrlogger/tndr_logger.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

class TndrLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TNDRLogger::sharedLogger().setRemoteLogCache("");
    TNDRLogger::sharedLogger().setSinkForTesting(
        [this](int level, const std::string& m, const std::string& t) { lines.emplace_back(level, m, t); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    TNDRLogger::sharedLogger().setSinkForTesting(nullptr);
    TNDRLogger::sharedLogger().setRemoteLogCache("");
    TNDRLogger::sharedLogger().setRemoteLogURL("");
  }
  std::vector<std::tuple<int, std::string, std::string>> lines;
};

TEST_F(TndrLoggerTest, LinesCarryModuleLevelAndFormattedText) {
  TNDRLogger::log("QLKCommonPlugin", 2, "launch %s in %d s", "meeting", 3);
  TNDRLogger::legacyLog(8, "code %i", 2004);
  using L = std::tuple<int, std::string, std::string>;
  EXPECT_EQ(lines, (std::vector<L>{L{2, "QLKCommonPlugin", "launch meeting in 3 s"}, L{8, "", "code 2004"}}));
}

TEST_F(TndrLoggerTest, RemoteLogUrlIsEmptyUntilSet) {
  EXPECT_EQ(TNDRLogger::sharedLogger().remoteLogURL(), "");
  TNDRLogger::sharedLogger().setRemoteLogURL("https://log.example/r");
  EXPECT_EQ(TNDRLogger::sharedLogger().remoteLogURL(), "https://log.example/r");
}

TEST_F(TndrLoggerTest, CacheKeepsTheNewestWarningsAndErrors) {
  TNDRLogger::log("QLKBase", 1, "trace");
  TNDRLogger::log("QLKBase", 2, "info");
  TNDRLogger::log("QLKBase", 4, "warn");
  TNDRLogger::log("QLKBase", 8, "err");
  EXPECT_EQ(TNDRLogger::sharedLogger().remoteLogCache(), "[QLKBase] warn\n[QLKBase] err\n");
  // Each line is 9 bytes with its newline, 3600 in all, so the 3000-byte cache keeps the last 333
  // lines whole and 3 bytes of the one before: it is cut by bytes, not at a line start.
  for (int i = 0; i < 400; ++i) TNDRLogger::legacyLog(8, "line %03d", i);
  const std::string cache = TNDRLogger::sharedLogger().remoteLogCache();
  EXPECT_EQ(cache.size(), TNDRLogger::kRemoteLogCacheLimit);
  EXPECT_TRUE(cache.ends_with("line 399\n"));
}

}  // namespace
