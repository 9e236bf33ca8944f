// The bundle played by the player framework from a recording written by the
// recording tool: it loads and wires, takes the document channel's records,
// reports ready after a jump, and keeps its wiring over a clear.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/lsan_suppressions.h"  // the player window draws text
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;

// Channel 6 holds the cache index (an index block of session 99: cache id
// 5 at offset 0 of file 1) and two sync records; file 1 holds the cache
// record of block 5 ("ABCD").
const char kScript[] =
    "channel 6 qvxpd\n"
    "file 1 hex=0100180000000500000005000000000000000400000041424344\n"
    "at 0 6 init session=99 file=1 end=1 hex=10000000000000000500000000000100\n"
    "at 100 6 sync\n"
    "at 2000 6 sync\n";

class QvxpdHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
  }
  void Create() {
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(kScript, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    qvxpfw::Player::Config c;
    c.bundle_folder = QVXPD_APP_DIR;
    c.window_size = {640, 400};
    c.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(r), std::move(c), &error);
    ASSERT_TRUE(player_) << error;
  }
  static void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }

  platform::ManualClock clock_;
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST_F(QvxpdHostTest, TheBundlePlaysJumpsAndClearsThroughTheHost) {
  Create();
  ASSERT_NE(platform::Bundle::FindLoaded("com.qvx.qvxpd"), nullptr);
  player_->Play();
  Run(300ms);
  EXPECT_FALSE(player_->AnyPluginFailed());
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  EXPECT_EQ(player_->PlayTime(), 300u);

  // The jump hands the channel its records again; the clock waits for its
  // ready call, which comes when the new window needs nothing more.
  const int ready = player_->Channels()[0].ready_calls;
  player_->Jump(1000);
  EXPECT_EQ(player_->Channels()[0].ready_calls, ready + 1);
  EXPECT_FALSE(player_->Channels()[0].waiting);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  Run(200ms);
  EXPECT_EQ(player_->PlayTime(), 1200u);

  // A clear keeps the one adapter: the channel is not wired again.
  player_->Clear();
  Run(100ms);
  EXPECT_FALSE(player_->AnyPluginFailed());
  EXPECT_TRUE(player_->Channels()[0].failure.empty());
}

}  // namespace
