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
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/gfx/lsan_suppressions.h"  // the player window draws text
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;

// Channel 6 holds the cache index (cache id 5 at offset 0 of file 1) and
// two sync records; file 1 holds the cache record of block 5 ("ABCD").
const char kScript[] =
    "channel 6 qvxpd\n"
    "file 1 hex=0100180000000500000005000000000000000400000041424344\n"
    "at 0 6 doc_cacheindex file=1 entry=5:0:0x10000\n"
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
  void Create(const std::string& script = kScript, platform::gfx::Size size = {640, 400}) {
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    qvxpfw::Player::Config c;
    c.bundle_folder = QVXPD_APP_DIR;
    c.window_size = size;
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

std::string HexOf(const std::vector<uint8_t>& b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t v : b) out += {kDigits[v >> 4], kDigits[v & 15]};
  return out;
}

// After a jump the page shown needs block 5, which the recording keeps in
// file 1: the clock waits until the block's cache record has come, then
// plays on from the jump.
TEST_F(QvxpdHostTest, AJumpWaitsForTheCacheBlockItsPageNeeds) {
  CPSESendCachePDU block(1);
  block.Set(5, 5, 0, std::vector<uint8_t>{'A', 'B', 'C', 'D'});
  // A document whose page 0 keeps its content in block 5.
  const std::string script = std::string("channel 6 qvxpd\n") + "file 1 hex=" + HexOf(QVXPduToBytes(block)) + "\n" +
                             "at 0 6 doc_cacheindex file=1 entry=5:0:0x20001\n"
                             "at 0 6 doc_index type=2 event=18 doc=0x20001\n"
                             "at 0 6 doc_index type=2 event=20 doc=0x20001\n"
                             "at 0 6 doc_index type=3 event=21 doc=0x20001 page=0 p1=5\n"
                             "at 0 6 doc_index type=3 event=23 doc=0x20001 page=0\n"
                             "at 100 6 sync\nat 5000 6 sync\n";
  Create(script);
  player_->Play();
  Run(300ms);
  ASSERT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  const int ready = player_->Channels()[0].ready_calls;
  player_->Jump(1000);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kWaiting);
  EXPECT_TRUE(player_->Channels()[0].waiting);
  EXPECT_EQ(player_->Channels()[0].ready_calls, ready);
  // The answer comes on the next loop pass: ready, and the clock runs on
  // from where it stood.
  Run(20ms);
  EXPECT_EQ(player_->Channels()[0].ready_calls, ready + 1);
  EXPECT_FALSE(player_->Channels()[0].waiting);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  Run(200ms);
  EXPECT_GE(player_->PlayTime(), 1180u);
  EXPECT_LE(player_->PlayTime(), 1220u);
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// Beside two text channels the document view takes the main area of the
// window; the text channels stack in the side column. The time bar and
// the keys work for it as for them: the document view takes no play key.
TEST_F(QvxpdHostTest, TheDocumentTakesTheMainAreaAndThePlayKeysStillWork) {
  const std::string script = std::string("channel 1 qvxchat\n") + "channel 6 qvxpd\n" + "channel 2 qvxnote\n" +
                             "at 0 6 doc_cacheindex file=1 entry=5:0:0x10000\n"
                             "file 1 hex=0100180000000500000005000000000000000400000041424344\n"
                             "at 100 6 sync\nat 30000 6 sync\n";
  Create(script, {1280, 800});
  qvxpfw::PlayerWindow& w = player_->player_window();
  ASSERT_EQ(w.channel_title(1), "Document");
  // 800 less the 22-pixel time bar; the side column is 30 % of 1280.
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 896, 778));
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(896, 0, 384, 389));
  EXPECT_EQ(w.channel_panel(2)->frame(), platform::gfx::Rect(896, 389, 384, 389));
  // The plug-in's own view fills its panel's body, and follows a resize.
  platform::ui::View* body = w.channel_view(1);
  ASSERT_EQ(body->subviews().size(), 1u);
  EXPECT_EQ(body->subviews()[0]->frame(), body->bounds());
  player_->window().SetSize({1600, 1000});
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 1120, 978));
  EXPECT_EQ(body->subviews()[0]->frame(), body->bounds());

  using platform::ui::KeyEvent;
  auto key = [&](KeyEvent e) { player_->window().DispatchKeyEvent(e); };
  player_->Play();
  Run(12000ms);
  ASSERT_EQ(player_->PlayTime(), 12000u);
  key(KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPaused);
  key(KeyEvent::Special(KeyEvent::Key::kLeft));
  EXPECT_EQ(player_->PlayTime(), 2000u);
  key(KeyEvent::Special(KeyEvent::Key::kRight));
  EXPECT_EQ(player_->PlayTime(), 12000u);
  key(KeyEvent::Special(KeyEvent::Key::kHome));
  EXPECT_EQ(player_->PlayTime(), 0u);
  key(KeyEvent::Character(" "));
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  Run(1000ms);
  EXPECT_EQ(player_->PlayTime(), 1000u);
  EXPECT_FALSE(player_->AnyPluginFailed());
}

}  // namespace
