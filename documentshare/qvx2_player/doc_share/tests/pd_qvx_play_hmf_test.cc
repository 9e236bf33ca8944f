// The time-driven player with the nodes of embedded objects: node commands
// that wait for their object, and the wait during play for an object that
// still lacks its data, through the playback adapter.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_app.h"
#include "documentshare/qvx2_player/doc_share/pd_qvx_play.h"
#include "documentshare/qvx2_player/doc_share/tests/fake_qvx_host.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"
#include "platform/base/run_loop.h"

namespace {

using namespace std::chrono_literals;
using docsharetest::Bytes;
using docsharetest::CommandPdu;
using docsharetest::CommandRec;
using docsharetest::NodeRec;
using docsharetest::Rec;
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

}  // namespace
