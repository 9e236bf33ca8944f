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
#include "player/channels/common/qvx_pdu.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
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
  void Create(const std::string& script = kScript) {
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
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

// A presenter's session written by the recording tool's session words: the
// host plays it, and a jump to a later page waits for that page's cached
// blocks, which the recording's cache index and data file hold.
TEST_F(QvxpdHostTest, ARecordedPresenterSessionPlaysAndAJumpGetsItsBlocks) {
  PDTempFolderScope tmp;
  {
    CPDDocument d;
    d.SetDocID(1);
    for (int i = 0; i < 4; ++i) {
      CPDWbPage* page = d.NewPage();
      page->SetModifiedFlag(1);
      auto* group = new CPDShapeGroup();
      group->SetPDDocument(&d);
      ASSERT_NE(page->AddObject(group, PDOBJSET_SHAPE_GROUP, 0), 0u);
      ASSERT_TRUE(d.SaveImportingPage());
    }
    ASSERT_TRUE(d.Save(PDUTF16String(tmp.Base() + "/four.hmf", 1).c_str(), 0, nullptr));
  }
  const std::string script = "channel 6 qvxpd\n"
                             "at 0 6 doc_share path=" + tmp.Base() + "/four.hmf\n"
                             "at 1000 6 doc_page page=1\n"
                             "at 2000 6 doc_page page=2\n"
                             "at 3000 6 doc_rect from=1000:1000 to=5000:4000\n"
                             "at 4000 6 doc_page page=3\n"
                             "at 100 6 sync\nat 5000 6 sync\n";
  Create(script);
  player_->Play();
  Run(300ms);
  ASSERT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  const int ready = player_->Channels()[0].ready_calls;
  player_->Jump(4500);
  // The page shown at 4.5 s needs its content block from the cache.
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kWaiting);
  EXPECT_TRUE(player_->Channels()[0].waiting);
  Run(20ms);
  EXPECT_GT(player_->Channels()[0].ready_calls, ready);
  EXPECT_FALSE(player_->Channels()[0].waiting);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  Run(200ms);
  EXPECT_FALSE(player_->AnyPluginFailed());
  EXPECT_TRUE(player_->Channels()[0].failure.empty());
}

}  // namespace
