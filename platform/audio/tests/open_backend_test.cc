/*
 * Points PULSE_SERVER at a socket path with no server, checks which backend each pair of WAV paths
 * yields, then puts the variable back.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"

namespace platform::audio {
namespace {

// With no server to answer, the setting picks the file or the null device.
TEST(OpenBackendTest, FallsBackToTheFileOrNullDeviceWithoutAServer) {
  const char* old = getenv("PULSE_SERVER");
  // Copied because setenv may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/qvx-no-server", 1);
  struct Case {
    WavBackendOptions options;
    const char* backend;
    const char* output;
  };
  const Case cases[] = {
      {{"", ""}, "null", "null-output"},
      {{"/tmp/x.wav", ""}, "wav", "wav-output"},
      {{"", "/tmp/in.wav"}, "wav", ""},
  };
  for (const Case& c : cases) {
    auto backend = OpenBackend("qvx-tests", c.options);
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->Name(), c.backend);
    EXPECT_EQ(backend->DefaultOutputUid(), c.output);
  }
  // Here old only tells whether the variable was set: one that was unset is removed again, not
  // left empty.
  if (old)
    setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace platform::audio
