// The time-driven player with the nodes of embedded objects: node commands
// that wait for their object, and the wait during play for an object that
// still lacks its data, through the playback adapter.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"
#include "documentshare/qvx2_player/doc_share/pd_video_status.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_qvx_host.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using docsharetest::Bytes;
using docsharetest::CommandPdu;
using docsharetest::CommandRec;
using docsharetest::NodeRec;
using docsharetest::Rec;
using docsharetest::RunOnStatusCmd;
using docsharetest::StatusCmd;
using docsharetest::Words;
using namespace docsharetest::tags;

constexpr uint32_t kObj = 7;
constexpr unsigned char kVideo = 0x20;

class PlayerNodes : public ::testing::Test {
 protected:
  PlayerNodes() {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock);
    app = std::make_unique<CPDQvxApp>();
    IQVXCCPSESink* s = nullptr;
    IQVXPlayCCCtl* c = nullptr;
    app->Initialize(6, &host, &hostSink, &s, &c);
    app->AttachDocView(view);
    // One document of one page, shown from 0.
    view.makes = {{1, {kDoc, -2}}, {3, {kDoc, 0}}};
    Add(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
    Add(Rec(0, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
    Add(Rec(0, kPageT, kPageNew, kDoc, 0, 3));
    Add(Rec(0, kPageT, kPageSwitch, kDoc, 0, 4));
  }
  ~PlayerNodes() override {
    app.reset();
    platform::RunLoop::ResetForTesting();
  }
  CPDQvxPlayer& player() { return static_cast<CPDQvxPlayer&>(app->GetPlayer()); }
  void Add(CPDPduIntp* r) { player().AddPduIntp(std::unique_ptr<CPDPduIntp>(r)); }
  void Tick() { platform::RunLoop::Current().RunFor(20ms); }
  // What the view was handed apart from object commands.
  std::vector<std::string> Plays() {
    std::vector<std::string> out;
    for (const std::string& l : view.Take())
      if (l.rfind("play ", 0) == 0) out.push_back(l.substr(5));
    return out;
  }
  // The host's cache index: each id in file 1 of the document channel's
  // recording (index block: u16 version, u32 size, u32 session, u32 file,
  // u8 end, u32 length; entries of size, offset, cache id, document).
  void IndexIds(const std::vector<uint32_t>& ids) {
    Bytes entries;
    for (size_t i = 0; i < ids.size(); ++i) {
      const Bytes e = Words({16, static_cast<uint32_t>(0x100 * i), ids[i], 0x10000});
      entries.insert(entries.end(), e.begin(), e.end());
    }
    Bytes block = {0x01, 0x00};
    for (const Bytes& part : {Words({static_cast<uint32_t>(17 + entries.size()), 99, 1}), Bytes{1},
                              Words({static_cast<uint32_t>(entries.size())}), entries})
      block.insert(block.end(), part.begin(), part.end());
    app->OnDataIndication(99, 0, 1001, static_cast<uint32_t>(block.size()), block.data());
  }

  // The position the movie of the test below is sent to when its page is
  // ready 700 ms after a jump to 3000 ms, the host held meanwhile or
  // telling the time on its ticks; when it is ready, the meeting is at now.
  int32_t SeekAfterALateReady(bool held, uint32_t now) {
    IndexIds({10, 11, 12});
    for (uint32_t id : {10u, 11u, 12u}) {
      CPSESendCachePDU block(1);
      block.Set(5, id, 0, Bytes{1, 2, 3});
      const Bytes bytes = QVXPduToBytes(block);
      app->OnDataIndication(99, 0, 1006, static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    view.objects.insert({kDoc, 0, kObj});
    Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 43, 0, kObj, kVideo, {31}));
    Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 42, 0, kObj, kVideo, {32}, 10, 13));
    // Played from 1000 ms on, from its own position 0.
    Add(CommandRec(1000, kObj, kVideo, StatusCmd(4, 0)));
    view.Show(kDoc);
    app->HandlePlayCmd(5, 3000);
    app->HandlePlayCmd(1, 3000);
    // Waiting for its page, not for data: the host was not asked to wait.
    EXPECT_EQ(host.waits, 0);
    EXPECT_FALSE(app->IsBlocked());
    if (held) app->HandleCtlInfo(5, 10, 0, nullptr);
    view.TakeCommands();
    for (int i = 1; i <= 35; ++i) {
      clock.Advance(20ms);
      if (!held) app->SetCurPlayTime(3000 + 20 * static_cast<uint32_t>(i));
    }
    EXPECT_EQ(app->MeetingTime(), now);
    const Bytes ready = CommandPdu(kDoc, 0, kObj, Words({8, 9}));
    player().OnDataIndication(ready.data(), static_cast<unsigned long>(ready.size()), 0, 6);
    // The recorded status, then the seek (held, then the hold).
    std::vector<Bytes> sent;
    for (const Bytes& b : view.TakeCommands())
      if (b.size() == 40 && b[4] == 10) sent.push_back(b);
    EXPECT_EQ(sent.size(), held ? 3u : 2u);
    if (sent.size() < 2) return -1;
    CVideoStatus seek;
    PDReadVideoStatus(sent[1].data() + 8, seek);
    EXPECT_EQ(seek.m_nScene, 4u);
    return seek.m_oPos.m_nPos;
  }

  platform::ManualClock clock;
  docsharetest::FakeHostCtl host;
  docsharetest::FakeHostSink hostSink;
  docsharetest::NodeView view;
  std::unique_ptr<CPDQvxApp> app;
};

TEST_F(PlayerNodes, ACommandWhoseObjectIsMissingPlaysOnceWaitsAndPlaysAgainWhenItIsThere) {
  Add(CommandRec(100, kObj, kVideo, StatusCmd(4, 0)));
  app->HandlePlayCmd(1, 0);
  player().Play(400);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(view.TakeCommands(), (std::vector<Bytes>{StatusCmd(4, 0)}));
  EXPECT_EQ(player().GetPendingCount(), 1u);
  // Still missing: it waits, nothing more is played.
  Tick();
  EXPECT_TRUE(view.TakeCommands().empty());
  EXPECT_EQ(player().GetPendingCount(), 1u);
  // The object is there: the node catches up and the command plays again.
  view.objects.insert({kDoc, 0, kObj});
  Tick();
  EXPECT_EQ(view.TakeCommands(), (std::vector<Bytes>{StatusCmd(4, 0)}));
  EXPECT_EQ(player().GetPendingCount(), 0u);
  auto* node = dynamic_cast<CPDKqinlayplayer*>(player().GetPduMgr()->GetNodeByPath(kDoc, 0, kObj));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->IsReady());
  EXPECT_EQ(node->GetLastTime(), 100u);
  // Clear leaves nothing pending behind.
  Add(CommandRec(500, kObj + 1, kVideo, StatusCmd(4, 0)));
  player().Play(600);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(player().GetPendingCount(), 1u);
  player().Clear();
  EXPECT_EQ(player().GetPendingCount(), 0u);
  Tick();
}

TEST_F(PlayerNodes, PlaybackWaitsWhileAnObjectLacksItsDataAndGoesOnWhenItIsReady) {
  IndexIds({10, 11, 12});
  view.objects.insert({kDoc, 0, kObj});
  // A movie whose file is blocks 10 to 12, started at 100; an annotation
  // of no page at 200.
  Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 43, 0, kObj, kVideo, {31}));
  Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 42, 0, kObj, kVideo, {32}, 10, 13));
  Add(CommandRec(100, kObj, kVideo, StatusCmd(4, 0)));
  Add(Rec(200, kAnno, 0, kPDNoID, kPDNoID, 60));
  app->HandlePlayCmd(1, 0);
  player().Play(1000);
  for (int i = 0; i < 4; ++i) Tick();
  // The host was told to wait and asked for the file's blocks.
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(host.playReady, 0);
  EXPECT_TRUE(app->IsBlocked());
  ASSERT_FALSE(host.requests.empty());
  EXPECT_EQ(host.requests.back().entries.size(), 3u);
  view.Take();
  // However long it takes, the annotation waits.
  player().Play(5000);
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_TRUE(Plays().empty());
  // The object is ready: on the next tick the host hears that playback is
  // ready and the annotation plays.
  const Bytes ready = CommandPdu(kDoc, 0, kObj, Words({8, 9}));
  player().OnReceivePdu(ready.data(), static_cast<unsigned long>(ready.size()), 0, 6);
  Tick();
  EXPECT_EQ(host.playReady, 1);
  EXPECT_FALSE(app->IsBlocked());
  EXPECT_EQ(Plays(), (std::vector<std::string>{"60"}));
}

// A movie whose file is all here: the host plays on while the movie's page
// gets ready after a jump onto it. Ready 700 ms later, the movie is sent to
// where the meeting is then (its position there in straight play), not to
// where the jump went; with the host holding the play meanwhile, to where
// the meeting stands.
TEST_F(PlayerNodes, AMovieReadyAfterAJumpIsSentWhereTheMeetingIsThen) {
  EXPECT_EQ(SeekAfterALateReady(false, 3700), 2700);
}

// (The channel jumps to a millisecond past the host's time.)
TEST_F(PlayerNodes, AMovieReadyAfterAJumpWhileTheHostHoldsThePlayIsSentWhereItStands) {
  EXPECT_EQ(SeekAfterALateReady(true, 3000), 2001);
}

// The meeting paused at a time the play's ticks have not reached yet (a
// busy machine's ticks come late), a Flash movie played from frame 0 at
// 286 s and paused by its presenter at 289.5 s (a pause that could not
// tell its frame) is held as the records due by the pause have it: the
// presenter's pause taken in first, it holds 3.5 s into the play (frame
// 42 at 12 fps), not the 3.8 s or 4.5 s the meeting's clock has run to;
// paused before the presenter's pause, where the play has it then (3.4 s,
// frame 40). Whether the record's sync came before the pause or not.
struct PausedBeforeTheTick {
  const char* name;
  uint32_t pausedAt;
  bool synced;  // the recorded pause's sync came, its tick did not
  std::vector<Bytes> told;
};

void PrintTo(const PausedBeforeTheTick& row, std::ostream* out) { *out << row.name; }

class AMeetingPausedBeforeItsTick : public PlayerNodes, public ::testing::WithParamInterface<PausedBeforeTheTick> {};

TEST_P(AMeetingPausedBeforeItsTick, HoldsTheFlashMovieAsTheRecordsDueThenHaveIt) {
  constexpr unsigned char kFlash = 0x30;
  const PausedBeforeTheTick& row = GetParam();
  view.objects.insert({kDoc, 0, kObj});
  Add(CommandRec(286000, kObj, kFlash, StatusCmd(4, 0)));
  Add(CommandRec(289500, kObj, kFlash, StatusCmd(3, 0)));
  app->HandlePlayCmd(1, 286000);
  player().Play(286000);
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_FALSE(view.TakeCommands().empty());  // the play
  if (row.synced) player().Play(289500);
  app->HandlePlayCmd(2, row.pausedAt);
  EXPECT_EQ(view.TakeCommands(), row.told);
  // Nothing more when the loop runs on.
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(view.TakeCommands().empty());
}

// The recorded pause as recorded, held where the play had the movie at its
// time, and the document's own telling of it again.
const std::vector<Bytes> kHeldByThePresenter = {StatusCmd(3, 0), RunOnStatusCmd(3, 3500, 3500, 0xFFFFFFFF),
                                                StatusCmd(3, 0)};

INSTANTIATE_TEST_SUITE_P(
    PlayerNodes, AMeetingPausedBeforeItsTick,
    ::testing::Values(PausedBeforeTheTick{"At289400", 289400, false, {RunOnStatusCmd(3, 3400, 3400, 0xFFFFFFFF)}},
                      PausedBeforeTheTick{"At289800", 289800, false, kHeldByThePresenter},
                      PausedBeforeTheTick{"At289800AfterItsSync", 289800, true, kHeldByThePresenter},
                      PausedBeforeTheTick{"At290500", 290500, false, kHeldByThePresenter}),
    [](const ::testing::TestParamInfo<PausedBeforeTheTick>& info) { return std::string(info.param.name); });

}  // namespace
