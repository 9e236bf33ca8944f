// The bundle played by the player framework from a recording written by the
// recording tool: it loads and wires, takes the document channel's records,
// reports ready after a jump, and keeps its wiring over a clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/lsan_suppressions.h"  // the player window draws text
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/rec_script.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "platform/ui/window.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/pd_wb_page_header.h"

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

}  // namespace

namespace {

constexpr uint32_t kDeck = 0x30001;

std::string Hex(CPDMemArchive& ar) {
  return HexOf(std::vector<uint8_t>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize()));
}

std::string NewDeck() {
  CPDDocument source;
  source.SetDocID(kDeck);
  CPDDocumentHeader* header = source.GetPDDocumentHeader();
  header->SetDocAppType(2);
  CPDDocumentPDU pdu;
  pdu.SetAction(1);
  pdu.SetDocumentID(kDeck).SetParam(2ul << 30);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  header->SerializeToArchive(ar, source, 1);
  ar << static_cast<uint32_t>(4);
  ar.Write(reinterpret_cast<const unsigned char*>("Deck"), 4);
  return Hex(ar);
}

std::string ShowDeck() {
  CPDDocumentPDU pdu;
  pdu.SetAction(3);
  pdu.SetDocumentID(kDeck);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  return Hex(ar);
}

// A blank page of the given frame (twips).
std::string BlankPage(unsigned long page, uint16_t width, uint16_t height) {
  CPDDocument source;
  CPDWbPageHeader header;
  header.SetPageNo(static_cast<unsigned short>(page));
  header.SetPageFrame(tagUPDRect16{0, 0, width, height});
  CPDPagePDU pdu;
  pdu.SetAction(2);
  pdu.SetPageID(page).SetDocumentID(kDeck);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  header.SerializeToArchive(ar, source, 1);
  ar << static_cast<uint32_t>(0);
  return Hex(ar);
}

std::string TurnTo(unsigned long page) {
  CPDPagePDU pdu;
  pdu.SetAction(8);
  pdu.SetPageID(page).SetDocumentID(kDeck);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  return Hex(ar);
}

// A red frame on page 1.
std::string Mark() {
  CPDDocument source;
  CPDAnnotRect rect;
  tagPDAnnotRect r;
  r.x1 = 1000, r.y1 = 1000, r.x2 = 8000, r.y2 = 6000, r.penWidth = 120, r.red = 255;
  rect.SetPDAnnotRectStru(r);
  rect.SetObjectID(0x80040001);
  rect.SetPDDocument(&source);
  CPDAnnotationPDU pdu;
  pdu.SetAction(1);
  pdu.SetPageID(0).SetDocumentID(kDeck).SetAnnotationID(0x80040001).SetNodeID(9);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  rect.SerializeToArchive(ar, 1);
  return Hex(ar);
}

// Red pixels in the shot: the mark shows.
int RedPixels(const platform::gfx::Image& shot) {
  int red = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const auto p = shot.PixelAt(x, y);
      red += p.r > 200 && p.g < 60 && p.b < 60;
    }
  }
  return red;
}

// A new document of two blank pages, shown, with a red frame on the first
// page; the page turned to at 0, and a turn to the second page at 2 s.
std::string TwoPages(unsigned long shownAtStart) {
  return std::string("channel 6 qvxpd\n") + "at 0 6 doc_index type=2 event=18 doc=0x30001 hex=" + NewDeck() + "\n" +
         "at 0 6 doc_index type=2 event=20 doc=0x30001 hex=" + ShowDeck() + "\n" +
         "at 0 6 doc_index type=3 event=21 doc=0x30001 page=0 hex=" + BlankPage(0, 12000, 9000) + "\n" +
         "at 0 6 doc_index type=3 event=21 doc=0x30001 page=1 hex=" + BlankPage(1, 16000, 9000) + "\n" +
         "at 0 6 doc_index type=4 doc=0x30001 page=0 hex=" + Mark() + "\n" +
         "at 0 6 doc_index type=3 event=23 doc=0x30001 page=" + std::to_string(shownAtStart) +
         " hex=" + TurnTo(shownAtStart) + "\n" +
         "at 2000 6 doc_index type=3 event=23 doc=0x30001 page=1 hex=" + TurnTo(1) + "\n" +
         "at 100 6 sync\nat 1000 6 sync\nat 2000 6 sync\nat 2500 6 sync\nat 5000 6 sync\n";
}

// Each replayed PDU reaches the viewer and, through it, the UI bridge, which
// reads the viewer's records as they are laid out; the page view draws the
// page shown into the host's window: the first page with its mark, the
// second without.
TEST_F(QvxpdHostTest, ADocumentOfTwoPagesPlaysAndItsPagesAreDrawnInTheHostWindow) {
  for (unsigned long shown : {0ul, 1ul}) {
    SCOPED_TRACE(shown);
    Create(TwoPages(shown));
    player_->Play();
    Run(1000ms);
    const int red = RedPixels(player_->window().Snapshot());
    if (shown == 0) {
      EXPECT_GT(red, 1000);
    } else {
      EXPECT_EQ(red, 0);
    }
    Run(2000ms);
    EXPECT_FALSE(player_->AnyPluginFailed());
    EXPECT_TRUE(player_->Channels()[0].failure.empty());
    EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
    EXPECT_EQ(player_->PlayTime(), 3000u);
    player_.reset();
  }
}

}  // namespace
