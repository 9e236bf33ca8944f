/*
 * Checks the tick counter, the length-prefixed copy and the URL opener, whose launcher is replaced
 * by a lambda so that no process starts.
 */
#include "mediachannels/audio/buffers/audio_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AudioUtil, TickCountStartsAtZero) {
  const int first = GetTickCount();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 1000);
  EXPECT_GE(GetTickCount(), first);
}

TEST(AudioUtil, LengthPrefixedCopy) {
  unsigned char out[300];
  struct Case {
    std::string in;
    int length;
    std::string text;
  } cases[] = {
      {"abc", 3, "abc"}, {"", 0, ""}, {std::string(253, 'x'), 253, std::string(253, 'x')},
      {std::string(254, 'y'), 254, ""}, {std::string(300, 'z'), 255, ""},
  };
  // 253 characters is the longest text here that comes back whole; at 254 the length byte is still
  // exact but the text reads empty, and at 300 the length stops at 255.
  for (const Case& c : cases) {
    c2pstr255(out, c.in.c_str());
    EXPECT_EQ(out[0], c.length) << c.in.size();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1)), c.text) << c.in.size();
  }
}

TEST(AudioUtil, ShowUrlOpensOnlyWebAddressesThroughAnArgumentVector) {
  std::vector<std::vector<std::string>> launched;
  mcaudio_testing::SetUrlLauncher([&](const std::vector<std::string>& args) {
    launched.push_back(args);
    return 4321;
  });
  struct Case {
    const char* url;
    int result;
  } cases[] = {{"https://example.org/a b;rm -rf", 1}, {"HTTP://x", 1}, {"file:///etc/passwd", 0},
               {"about:blank", 0}, {"--help", 0}, {"javascript:alert(1)", 0}};
  for (const Case& c : cases) {
    std::string url = c.url;
    ProcessSerialNumber psn;
    EXPECT_EQ(ShowURL(url.data(), &psn), c.result) << c.url;
    if (c.result == 1) {
      // The launcher's return value must come through as the process number.
      EXPECT_EQ(psn.lowLongOfPSN, 4321u);
    }
  }
  // Two launches for six addresses show that the refused ones never reached the launcher.
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf"}));
  // An opener that cannot start answers 0.
  mcaudio_testing::SetUrlLauncher([](const std::vector<std::string>&) { return -1; });
  std::string url = "http://x";
  EXPECT_EQ(ShowURL(url.data(), nullptr), 0);
  // Without this the failing launcher would stay set for later tests in the process.
  mcaudio_testing::SetUrlLauncher(nullptr);
}

}  // namespace
