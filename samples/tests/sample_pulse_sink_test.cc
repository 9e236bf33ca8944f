// PULSE_SINK names the sink a sound server's client plays to: the player's
// sound goes there, not to the server's default.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "samples/tests/sound_sink_play.h"

namespace {

TEST(SamplePulseSink, TheSoundGoesToTheSinkPulseSinkNames) {
  sampletest::SoundSinkPlay play;
  std::string why;
  ASSERT_TRUE(play.StartServer(&why)) << why;
  setenv("PULSE_SINK", sampletest::kSecondSink, 1);
  const long second = play.SinkIndex(sampletest::kSecondSink);
  ASSERT_GE(second, 0);
  ASSERT_NE(second, play.SinkIndex(sampletest::kFirstSink));
  ASSERT_NO_FATAL_FAILURE(play.Play());
  EXPECT_TRUE(play.RunUntil([&] { return !play.SinksOfOurStreams().empty(); })) << "no stream of the player";
  const std::multiset<long> sinks = play.SinksOfOurStreams();
  EXPECT_EQ(sinks.count(second), sinks.size()) << "a stream on another sink than " << second << ":\n"
                                               << play.server().Pactl({"list", "sink-inputs"});
  unsetenv("PULSE_SINK");
}

}  // namespace
