// Without PULSE_SINK the player's sound goes to the server's default sink,
// and follows it when the user makes another sink the default, as every
// client of the server does.
#include <gtest/gtest.h>

#include <string>

#include "samples/tests/sound_sink_play.h"

namespace {

TEST(SampleDefaultSink, TheSoundFollowsTheServersDefaultSink) {
  sampletest::SoundSinkPlay play;
  std::string why;
  ASSERT_TRUE(play.StartServer(&why)) << why;
  unsetenv("PULSE_SINK");
  const long first = play.SinkIndex(sampletest::kFirstSink), second = play.SinkIndex(sampletest::kSecondSink);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_NO_FATAL_FAILURE(play.Play());
  EXPECT_TRUE(play.RunUntil([&] { return play.AllOn(first); }))
      << "not on the default sink:\n" << play.server().Pactl({"list", "sink-inputs"});
  // As the desktop's sound settings do it.
  play.server().Pactl({"set-default-sink", sampletest::kSecondSink});
  ASSERT_NE(play.server().Pactl({"info"}).find(std::string("Default Sink: ") + sampletest::kSecondSink),
            std::string::npos);
  EXPECT_TRUE(play.RunUntil([&] { return play.AllOn(second); }))
      << "not on the new default sink:\n" << play.server().Pactl({"list", "sink-inputs"});
}

}  // namespace
