// Whose camera the channel carries: the speaker with a camera has the floor
// from their first word to a tail after their last, up to the next
// speaker's turn; speech without a camera changes nothing.
#include "tools/qvxcams/camera_turns.h"

#include <gtest/gtest.h>

#include "tools/qvxcams/camera_scene.h"

namespace {

using qvxcams::CameraTurn;
using qvxcams::CameraWindow;

bool HasCamera(const std::string& name) { return name != "Dan"; }

std::vector<CameraTurn> TurnsOf(const std::string& says, std::vector<uint32_t> lengths) {
  const std::string text =
      "voice Ann voip ssrc=7 codec=opus espeak=en\n"
      "voice Bob voip ssrc=9 codec=alaw espeak=en\n"
      "voice Cleo voip ssrc=11 codec=alaw espeak=en\n"
      "voice Dan telephony espeak=en\n" +
      says;
  qvxvoices::VoicesScript voices;
  std::string error;
  EXPECT_TRUE(qvxvoices::ParseVoicesScript(text, voices, &error)) << error;
  return qvxcams::CameraTurns(voices, lengths, &HasCamera);
}

std::string Describe(const std::vector<CameraTurn>& turns) {
  std::string out;
  for (const CameraTurn& t : turns) {
    out += t.name;
    for (const CameraWindow& w : t.windows) out += " " + std::to_string(w.from_ms) + "-" + std::to_string(w.to_ms);
    out += "; ";
  }
  return out;
}

TEST(CameraTurnsTest, TurnsFollowTheSpeakers) {
  struct Case {
    const char* says;
    std::vector<uint32_t> lengths;
    const char* turns;
  } cases[] = {
      // A tail after each utterance; the dial-in participant has no camera.
      {"say 1000 Ann a\nsay 2000 Dan b\nsay 5000 Bob c\n", {2000, 1000, 1000}, "Ann 1000-4500; Bob 5000-7500; "},
      // The next speaker cuts the turn short, a gap before their start.
      {"say 1000 Ann a\nsay 4000 Bob b\n", {3000, 500}, "Ann 1000-3800; Bob 4000-6000; "},
      // One speaker again and again is one turn: apart, two windows of it;
      // overlapping, one.
      {"say 1000 Ann a\nsay 2000 Dan b\nsay 9000 Ann c\nsay 10000 Ann d\n",
       {500, 500, 1000, 500},
       "Ann 1000-3000 9000-12000; "},
      // Said in another order than the file's: taken in time order.
      {"say 6000 Bob a\nsay 1000 Cleo b\n", {500, 500}, "Cleo 1000-3000; Bob 6000-8000; "},
      // A turn cut to nothing is dropped, and the one before it goes on.
      {"say 1000 Ann a\nsay 5000 Bob b\nsay 5100 Ann c\n", {500, 500, 500}, "Ann 1000-3000 5100-7100; "},
      // A clap holds the floor like a word of no length: after the words it
      // stretches the turn, on its own it opens one.
      {"say 1000 Ann a\nclap 2400 Ann\n", {1000}, "Ann 1000-3900; "},
      {"say 1000 Ann a\nclap 8000 Bob\n", {1000}, "Ann 1000-3500; Bob 8000-9500; "},
      {"clap 3000 Cleo\nsay 1000 Ann a\n", {1000}, "Ann 1000-2800; Cleo 3000-4500; "},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(TurnsOf(c.says, c.lengths)), c.turns) << c.says;
}

TEST(CameraTurnsTest, AWindowHoldsTheFramesThatStartInIt) {
  // Frame n starts at n * 1000 / 15 ms (rounded down): 66, 133, 200 ...
  EXPECT_EQ(qvxcams::FramesOf({66, 200}).first, 1u);
  EXPECT_EQ(qvxcams::FramesOf({66, 200}).end, 3u);
  EXPECT_EQ(qvxcams::FramesOf({67, 201}).first, 2u);
  EXPECT_EQ(qvxcams::FramesOf({67, 201}).end, 4u);
  const auto empty = qvxcams::FramesOf({500, 500});
  EXPECT_EQ(empty.first, empty.end);
  for (uint32_t n = 0; n < 2000; ++n) {
    const auto r = qvxcams::FramesOf({qvxcams::FrameTime(n), qvxcams::FrameTime(n + 1)});
    ASSERT_EQ(r.first, n);
    ASSERT_EQ(r.end, n + 1);
  }
}

}  // namespace
