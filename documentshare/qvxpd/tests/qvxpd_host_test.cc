// The bundle played by the player framework from a recording written by the
// recording tool: it loads and wires, takes the document channel's records,
// reports ready after a jump, and keeps its wiring over a clear.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_event.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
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
    Create(std::move(r), size);
  }
  void Create(qvxpfw::Recording r, platform::gfx::Size size = {640, 400}) {
    std::string error;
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
  // 800 less the menu strip and the control bar; the side column is 30 % of
  // 1280 beyond the divider. Neither the chat nor the notes hold a line
  // yet: each is its title bar, one under the other.
  EXPECT_EQ(w.main_area()->frame(), platform::gfx::Rect(0, 20, 890, 746));
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 890, 746));
  EXPECT_EQ(w.side_column()->frame(), platform::gfx::Rect(896, 20, 384, 746));
  EXPECT_EQ(w.channel_panel(0)->frame(), platform::gfx::Rect(0, 0, 384, 18));
  EXPECT_EQ(w.channel_panel(2)->frame(), platform::gfx::Rect(0, 18, 384, 18));
  // The plug-in's own view fills its panel's body, and follows a resize.
  platform::ui::View* body = w.channel_view(1);
  ASSERT_EQ(body->subviews().size(), 1u);
  EXPECT_EQ(body->subviews()[0]->frame(), body->bounds());
  player_->window().SetSize({1600, 1000});
  EXPECT_EQ(w.channel_panel(1)->frame(), platform::gfx::Rect(0, 0, 1114, 946));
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

// A document channel that cannot play: its panel and its own view say why,
// the host fails that channel alone, and the chat beside it plays on.
class CutDocumentTest : public QvxpdHostTest {
 protected:
  // The chat's one message, and a document channel with an index record
  // of a page, a cache index naming block 5 in file 1 and the block's
  // cache record there.
  static std::string Script(const std::string& file) {
    return std::string("channel 1 qvxchat\n") + "channel 6 qvxpd\n" + "file 1 hex=" + file + "\n" +
           "at 0 6 doc_cacheindex file=1 entry=5:0:0x20001\n"
           "at 0 6 doc_index type=2 event=18 doc=0x20001\n"
           "at 0 6 doc_index type=2 event=20 doc=0x20001\n"
           "at 0 6 doc_index type=3 event=21 doc=0x20001 page=0 p1=5\n"
           "at 0 6 doc_index type=3 event=23 doc=0x20001 page=0\n"
           "at 100 6 sync\nat 4000 1 chat_private from=4097 to=8193 text=still here\nat 5000 6 sync\n";
  }
  static std::string Block() {
    CPSESendCachePDU block(1);
    block.Set(5, 5, 0, std::vector<uint8_t>{'A', 'B', 'C', 'D'});
    return HexOf(QVXPduToBytes(block));
  }
  static qvxpfw::Recording Parse(const std::string& script) {
    qvxpfw::Recording r;
    std::string error;
    EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    return r;
  }
  // The first index record of the page cut to half its bytes.
  static qvxpfw::Recording WithCutIndexRecord() {
    qvxpfw::Recording r = Parse(Script(Block()));
    std::vector<uint8_t>& bytes = r.FindChannel(6)->records[3].bytes;
    bytes.resize(bytes.size() / 2);
    return r;
  }
  // The text the document's own view shows, "" when it shows none.
  std::string DocumentMessage() {
    std::string found;
    std::vector<platform::ui::View*> open = {player_->player_window().channel_view(1)};
    while (!open.empty()) {
      platform::ui::View* v = open.back();
      open.pop_back();
      if (auto* label = dynamic_cast<platform::ui::TextField*>(v); label != nullptr && !label->IsHidden())
        found += label->StringValue();
      for (platform::ui::View* sub : v->subviews()) open.push_back(sub);
    }
    return found;
  }
  void ExpectTheChatPlaysOn(uint32_t until) {
    const auto channels = player_->Channels();
    EXPECT_TRUE(channels[0].failure.empty()) << channels[0].failure;
    EXPECT_EQ(player_->PlayTime(), until);
  }
};

TEST_F(CutDocumentTest, AnIndexRecordCutShortFailsTheDocumentAlone) {
  std::vector<std::pair<uint32_t, std::string>> failed;
  Create(WithCutIndexRecord());
  player_->on_plugin_failed = [&](uint32_t channel, const std::string& why) { failed.emplace_back(channel, why); };
  player_->Play();
  Run(4500ms);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], std::make_pair(6u, std::string("its recorded data is cut short")));
  EXPECT_EQ(player_->Channels()[1].failure, "its recorded data is cut short");
  EXPECT_EQ(player_->player_window().channel_note(1), "failed: its recorded data is cut short");
  EXPECT_EQ(DocumentMessage(), "The shared document cannot be shown: its recorded data is cut short.");
  ExpectTheChatPlaysOn(4500);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
}

TEST_F(CutDocumentTest, ACacheBlockTheRecordingCutOffFailsTheDocumentWhenItsPageNeedsIt) {
  // File 1 ends two bytes into the block's record: the host refuses the
  // range when the page asks for the block.
  Create(Script(Block().substr(0, Block().size() - 4)));
  player_->Play();
  Run(300ms);
  EXPECT_EQ(player_->Channels()[1].failure, "a block of its document is missing from the recording");
  EXPECT_EQ(DocumentMessage(), "The shared document cannot be shown: a block of its document is missing from the recording.");
  // Nothing waits for the block that will not come, after a jump either.
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  player_->Jump(1000);
  EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
  Run(3500ms);
  ExpectTheChatPlaysOn(4500);
}

// The player application on a recording file whose document record is cut:
// it plays to the end, says on stderr which channel failed and why, and
// exits with status 1.
TEST_F(CutDocumentTest, ThePlayerSaysWhatFailedAndExitsWith1) {
  const std::string dir = std::filesystem::temp_directory_path() / ("qvxpd_cut_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  std::string error;
  ASSERT_TRUE(WithCutIndexRecord().Save(dir + "/cut.qvxrec", &error)) << error;
  std::string player = std::string(QVXPD_APP_DIR) + "/qvxplayer", headless = "--headless", doc = dir + "/cut.qvxrec";
  std::vector<char*> argv = {player.data(), headless.data(), doc.data(), nullptr};
  std::vector<std::string> env = {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir, "XDG_DATA_HOME=" + dir, "TMPDIR=" + dir};
  if (const char* lsan = getenv("LSAN_OPTIONS")) env.push_back(std::string("LSAN_OPTIONS=") + lsan);
  if (const char* asan = getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string err = dir + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, player.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string text;
  if (std::FILE* f = std::fopen(err.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_NE(text.find("qvxpfw: channel 6 failed: its recorded data is cut short"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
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

// A frame on a page: red on page 1, blue on page 2.
std::string Mark(unsigned long page) {
  CPDDocument source;
  CPDAnnotRect rect;
  tagPDAnnotRect r;
  r.x1 = 1000, r.y1 = 1000, r.x2 = 8000, r.y2 = 6000, r.penWidth = 120;
  (page == 0 ? r.red : r.blue) = 255;
  const uint32_t id = 0x80040001 + static_cast<uint32_t>(page);
  rect.SetPDAnnotRectStru(r);
  rect.SetObjectID(id);
  rect.SetPDDocument(&source);
  CPDAnnotationPDU pdu;
  pdu.SetAction(1);
  pdu.SetPageID(page).SetDocumentID(kDeck).SetAnnotationID(id).SetNodeID(9);
  CPDMemArchive ar;
  pdu.SerializeToArchive(ar, nullptr, 3);
  rect.SerializeToArchive(ar, 1);
  return Hex(ar);
}

// Pixels of one strong colour in the shot: a page's frame shows.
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

int BluePixels(const platform::gfx::Image& shot) {
  int blue = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const auto p = shot.PixelAt(x, y);
      blue += p.b > 200 && p.r < 60 && p.g < 60;
    }
  }
  return blue;
}

// A new document of two blank pages, shown, with a red frame on the first
// page and a blue one on the second; the page turned to at 0, and a turn to
// the second page at 2 s.
std::string TwoPages(unsigned long shownAtStart) {
  return std::string("channel 6 qvxpd\n") + "at 0 6 doc_index type=2 event=18 doc=0x30001 hex=" + NewDeck() + "\n" +
         "at 0 6 doc_index type=2 event=20 doc=0x30001 hex=" + ShowDeck() + "\n" +
         "at 0 6 doc_index type=3 event=21 doc=0x30001 page=0 hex=" + BlankPage(0, 12000, 9000) + "\n" +
         "at 0 6 doc_index type=3 event=21 doc=0x30001 page=1 hex=" + BlankPage(1, 16000, 9000) + "\n" +
         "at 0 6 doc_index type=4 doc=0x30001 page=0 hex=" + Mark(0) + "\n" +
         "at 0 6 doc_index type=4 doc=0x30001 page=1 hex=" + Mark(1) + "\n" +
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
    const platform::gfx::Image first = player_->window().Snapshot();
    if (shown == 0) {
      EXPECT_GT(RedPixels(first), 1000);
      EXPECT_EQ(BluePixels(first), 0);
    } else {
      EXPECT_EQ(RedPixels(first), 0);
      EXPECT_GT(BluePixels(first), 1000);
    }
    Run(2000ms);
    // The turn recorded at 2 s has played: the second page, with its frame.
    const platform::gfx::Image second = player_->window().Snapshot();
    EXPECT_EQ(RedPixels(second), 0);
    EXPECT_GT(BluePixels(second), 1000);
    // The turn recorded at 2 s has played: the second page, without the mark.
    EXPECT_EQ(RedPixels(player_->window().Snapshot()), 0);
    EXPECT_FALSE(player_->AnyPluginFailed());
    EXPECT_TRUE(player_->Channels()[0].failure.empty());
    EXPECT_EQ(player_->state(), qvxpfw::Player::State::kPlaying);
    EXPECT_EQ(player_->PlayTime(), 3000u);
    player_.reset();
  }
}

}  // namespace

namespace {

// A new-document record whose document does not come out of its bytes:
// the channel fails with its message; the whole record plays.
TEST_F(QvxpdHostTest, ANewDocumentThatDoesNotLoadFailsTheChannel) {
  const std::string whole = NewDeck();
  const struct {
    const char* name;
    std::string hex;
    const char* failure;
  } cases[] = {
      {"whole", whole, ""},
      {"header cut to a half", whole.substr(0, whole.size() / 4 * 2), "its stored document does not load"},
      {"four stray bytes", "DEADBEEF", "its stored document does not load"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(
        Create(std::string("channel 6 qvxpd\n") + "at 0 6 doc_index type=2 event=18 doc=0x30001 hex=" + c.hex + "\n" +
               "at 0 6 doc_index type=2 event=20 doc=0x30001 hex=" + ShowDeck() + "\n" +
               "at 100 6 sync\nat 1000 6 sync\n"));
    player_->Play();
    Run(500ms);
    EXPECT_EQ(player_->Channels()[0].failure, c.failure);
    // A jump brings the same record back: the same answer.
    player_->Jump(800);
    Run(100ms);
    EXPECT_EQ(player_->Channels()[0].failure, c.failure);
    player_.reset();
  }
}

}  // namespace
