// The session's keys and parameters, and the wall-clock text.
#include <gtest/gtest.h>

#include "moviekit/tnd_movie_kit_session.h"
#include "moviekit/util/tnd_log.h"

namespace {

// EXPECT_STREQ compares character by character, so respelling any constant, or changing one symbol
// in it, fails here.
TEST(MovieKitKeysTest, ExportedTextsAreTheSystemsOwn) {
  EXPECT_STREQ(kMovieKitSessionTypeKey, "MovieKitSessionType@(*(*&@#");
  EXPECT_STREQ(kAVStreamListenerKey, "AVStreamListrner@#$%^&*");
  EXPECT_STREQ(kQuickTimeQTVideoPlayerKey, "QuicktimeQTMovie*()!@*#)(!@#");
  EXPECT_STREQ(kQuickTimeViewKey, "QuicktimeView*&#&$(*@#$");
  EXPECT_STREQ(kAVAuioDeliverThreadTooBusy, "AVAuioDeliverThreadTooBusy");
  EXPECT_EQ(AVInstanceDestoriedException("x").name(), "AVInstanceDestoriedException");
  EXPECT_EQ(AVRegisterAudioRenderFailedException("y").reason(), "y");
}

// The text is the microsecond count divided by 1000 with the remainder dropped, then cut to 28
// bits. 2^28 + 5 ms therefore reads "5", and an extra 999 microseconds changes nothing; 268435455
// is the largest value before the wrap to 0.
TEST(GetCurrentTimeTest, MillisecondsMaskedTo28Bits) {
  struct Case {
    int64_t micros;
    const char* text;
  } cases[] = {
      {((int64_t(1) << 28) + 5) * 1000, "5"},
      {((int64_t(1) << 28) + 5) * 1000 + 999, "5"},
      {1234567, "1234"},
      {((int64_t(1) << 28) - 1) * 1000, "268435455"},
  };
  for (const Case& c : cases) {
    moviekit::SetWallClockForTesting([&] { return c.micros; });
    EXPECT_EQ(getcurrenttime(), c.text) << c.micros;
  }
  // The last lambda refers to a loop variable that no longer exists, so it has to be replaced
  // before the clock is read again.
  moviekit::SetWallClockForTesting(nullptr);
  EXPECT_FALSE(getcurrenttime().empty());
}

TEST(MovieKitSessionTest, OnlyTypeOneTapsAPlayerAndNoPlayerDeliversNothing) {
  std::vector<std::string> log;
  moviekit::SetTraceSinkForTesting([&](int, const std::string&, const std::string& t) { log.push_back(t); });
  AVStreamDataListener listener;
  {
    TNDMovieKitSession session({{kAVStreamListenerKey, &listener}, {kMovieKitSessionTypeKey, int64_t(2)}});
    EXPECT_EQ(session.streamProvider(), nullptr);
    // With no provider this call must simply return.
    session.stopAudioDeliverThreadIfNeed();
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "TNDMovieKitSession: unknown session type 2, no stream is tapped");
  {
    TNDMovieKitSession session({{kAVStreamListenerKey, &listener}, {kMovieKitSessionTypeKey, int64_t(1)}});
    EXPECT_EQ(session.streamProvider(), nullptr);
  }
  // Still one entry: type 1 is known, so having no player is not reported.
  EXPECT_EQ(log.size(), 1u);
  moviekit::SetTraceSinkForTesting(nullptr);
}

}  // namespace
