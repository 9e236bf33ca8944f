// The embedded-object nodes under the playback tree: filing, the live
// object's data requests, readiness and blocking, and the time operations.
#include "documentshare/qvx2_player/doc_share/pd_pdu_hmf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"

namespace {

using docsharetest::Bytes;
using docsharetest::CommandPdu;
using docsharetest::CommandRec;
using docsharetest::NodeRec;
using docsharetest::NodeTree;
using docsharetest::RequestPdu;
using docsharetest::RunOnStatusCmd;
using docsharetest::StatusCmd;
using docsharetest::Words;
using docsharetest::tags::kDoc;

constexpr uint32_t kObj = 7;
constexpr unsigned char kVideo = 0x20;
enum : unsigned char { kFileIds = 42, kFileInfo = 43, kCommand = 44, kShareInfo = 45 };

CPDPduIntp* Info(unsigned char event, unsigned char tag, uint32_t ex1 = kPDNoID, uint32_t ex2 = kPDNoID,
                 uint32_t obj = kObj, uint32_t time = 0) {
  return NodeRec(time, PD_PDU_TYPE_HMF_FOR_QVX, event, 0, obj, kVideo, {tag}, ex1, ex2);
}

// A movie that needs its file: file information, and file ids 10 to 13.
void WaitingMovie(NodeTree& tree, uint32_t obj = kObj) {
  tree.Add(Info(kFileInfo, 31, kPDNoID, kPDNoID, obj));
  tree.Add(Info(kFileIds, 32, 10, 13, obj));
  tree.Add(CommandRec(500, obj, kVideo, StatusCmd(4, 0)));
}

const Bytes kReady = Words({8, 9});

TEST(HmfNode, RecordsAreFiledByKindAndTheTickSeesOnlyCommands) {
  NodeTree tree;
  const size_t before = tree.mgr.GetPduList().size();
  tree.Add(Info(kFileInfo, 31));
  tree.Add(Info(kFileIds, 32, 10, 13));
  tree.Add(Info(kShareInfo, 33, 1, 77));
  tree.Add(CommandRec(500, kObj, kVideo, StatusCmd(4, 0)));
  tree.Add(NodeRec(600, PD_PDU_TYPE_HMF_FOR_QVX, 46, 0, kObj, kVideo, {34}));  // another event: a command
  tree.Add(NodeRec(700, PD_PDU_TYPE_NODE_COMMAND, kCommand, 0, kPDNoID, kVideo, {35}));  // no object
  auto* node = tree.Node<CPDPduHmfObj>(kObj);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetFileInfoPdus().size(), 1u);
  EXPECT_EQ(node->GetFileIdPdus().size(), 1u);
  EXPECT_EQ(node->GetShareInfoPdus().size(), 1u);
  EXPECT_EQ(node->GetCommandPdus().size(), 2u);
  EXPECT_EQ(tree.mgr.GetPduList().size(), before + 3);
  const CPDPduPage* page = tree.mgr.FindDoc(kDoc)->FindPage(0);
  ASSERT_EQ(page->GetRecords().size(), 1u);  // the record of no object stays with the page
  EXPECT_TRUE(node->AddPduIntp(nullptr));
  EXPECT_EQ(node->GetKeyCommand(499), nullptr);
  EXPECT_EQ(node->GetKeyCommand(650), node->GetCommandPdus()[0]);  // only node commands are key
  // The tree's lookups reach the node and its data ids.
  std::vector<unsigned long> ids;
  EXPECT_TRUE(tree.mgr.GetHMFObjectDataIDs(kDoc, 0, kObj, ids));
  EXPECT_EQ(ids, (std::vector<unsigned long>{10, 11, 12, 77}));
  ids.clear();
  EXPECT_FALSE(tree.mgr.GetHMFObjectDataIDs(kDoc, 0, kObj + 1, ids));
}

TEST(HmfNode, ARecordedFileIdRangeIsCutToWhatOneObjectCanHave) {
  NodeTree tree;
  tree.Add(Info(kFileIds, 32, 0, 0xFFFFFFFDu));
  std::vector<unsigned long> ids;
  EXPECT_TRUE(tree.mgr.GetHMFObjectDataIDs(kDoc, 0, kObj, ids));
  ASSERT_EQ(ids.size(), kPDMaxObjectFileIds);
  EXPECT_EQ(ids[kPDMaxObjectFileIds - 1], kPDMaxObjectFileIds - 1);
}

TEST(HmfNode, RequestsOfTheLiveObjectReplayTheRecordedRooms) {
  const struct {
    const char* name;
    uint32_t room;
    UserDataOpt opt;
    std::vector<std::string> plays;
  } cases[] = {
      {"file information", PD_PUBROOM_FILEINFO, PD_USERDATA_ASK_ALL, {"play 31", "play 41"}},
      {"file ids", PD_PUBROOM_FILEDATAIDS, PD_USERDATA_ASK_ALL, {"play 32"}},
      {"share information", PD_PUBROOM_SHAREINFO, PD_USERDATA_ASK_ALL, {"play 33"}},
      {"another option", PD_PUBROOM_FILEINFO, PD_USERDATA_ASK, {}},
      {"another room", PD_PUBROOM_PARAMETER, PD_USERDATA_ASK_ALL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(Info(kFileInfo, 31));
    tree.Add(Info(kFileInfo, 41));
    tree.Add(Info(kFileIds, 32, 10, 13));
    tree.Add(Info(kShareInfo, 33, 1, 77));
    tree.view.Take();
    EXPECT_TRUE(tree.Deliver(RequestPdu(kDoc, 0, kObj, c.room, c.opt)));
    EXPECT_EQ(tree.view.Take(), c.plays);
  }
  // Share information goes once until the node starts again.
  NodeTree tree;
  tree.Add(Info(kShareInfo, 33, 1, 77));
  auto* node = tree.Node<CPDPduHmfObj>(kObj);
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_SHAREINFO));
  tree.view.Take();
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_SHAREINFO));
  EXPECT_TRUE(tree.view.Take().empty());
  node->Initialize(tree.view);
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_SHAREINFO));
  EXPECT_EQ(tree.view.Take(), (std::vector<std::string>{"play 33"}));
}

// A file is announced block by block after its object was made: what is
// recorded after the live object asked follows when play passes it, once.
TEST(HmfNode, FileRecordsAfterTheObjectsRequestFollowAsPlayPassesThem) {
  NodeTree tree;
  tree.Add(Info(kFileInfo, 31));
  tree.Add(Info(kFileIds, 32));  // no blocks yet
  tree.view.Take();
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEINFO));
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEDATAIDS));
  EXPECT_EQ(tree.view.Take(), (std::vector<std::string>{"play 31", "play 32"}));
  tree.Add(Info(kFileIds, 50, 10, 14, kObj, 60));
  tree.Add(Info(kFileIds, 51, 10, 18, kObj, 120));
  tree.Add(Info(kShareInfo, 52, 1, 77, kObj, 90));  // asked for in its own way
  tree.mgr.PlayNodeInfo(100, tree.view);
  EXPECT_EQ(tree.view.Take(), (std::vector<std::string>{"play 50"}));
  tree.mgr.PlayNodeInfo(200, tree.view);
  EXPECT_EQ(tree.view.Take(), (std::vector<std::string>{"play 51"}));
  tree.mgr.PlayNodeInfo(300, tree.view);
  EXPECT_TRUE(tree.view.Take().empty());

  // Not asked yet, or another document shown: nothing goes; the request
  // brings it all.
  NodeTree quiet;
  quiet.Add(Info(kFileIds, 50, 10, 14, kObj, 60));
  quiet.view.Take();
  quiet.mgr.PlayNodeInfo(100, quiet.view);
  EXPECT_TRUE(quiet.view.Take().empty());
  quiet.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEDATAIDS));
  EXPECT_EQ(quiet.view.Take(), (std::vector<std::string>{"play 50"}));
  quiet.Add(Info(kFileIds, 51, 10, 18, kObj, 120));
  quiet.view.active = kDoc + 1;
  quiet.mgr.PlayNodeInfo(200, quiet.view);
  EXPECT_TRUE(quiet.view.Take().empty());
}

TEST(HmfNode, AFileIdRequestWithoutFileIdsMakesTheNodeReadyAtOnce) {
  NodeTree tree;
  tree.Add(Info(kFileInfo, 31));
  auto* node = tree.Node<CPDPduHmfObj>(kObj);
  EXPECT_FALSE(node->IsReady());
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEDATAIDS));
  EXPECT_TRUE(node->IsReady());
  EXPECT_EQ(tree.owner.unblocks, 0);  // it was not blocked
  // The page's readiness follows its nodes.
  EXPECT_TRUE(tree.mgr.FindDoc(kDoc)->IsHMFObjectReady(0, kObj));
}

TEST(HmfNode, ABlockedNodeIsReleasedByTheObjectsReadyCommand) {
  NodeTree tree;
  WaitingMovie(tree);
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  ASSERT_TRUE(node->IsNeedWait());
  // A file-information request from the object's page blocks first.
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEINFO));
  EXPECT_TRUE(node->IsBlocked());
  ASSERT_EQ(tree.owner.blocks.size(), 1u);
  EXPECT_EQ(tree.owner.blocks[0], std::make_tuple(kDoc, 0ul, static_cast<unsigned long>(kObj)));
  // While blocked a jump only notes its time.
  tree.view.TakeCommands();
  EXPECT_TRUE(tree.Jump(800));
  EXPECT_EQ(node->GetLastTime(), 800u);
  EXPECT_TRUE(tree.view.TakeCommands().empty());
  EXPECT_FALSE(tree.mgr.FindDoc(kDoc)->IsHMFObjectReady(0, kObj));
  // A ready command that comes from the recording, or whose data length
  // runs past its PDU, changes nothing.
  node->OnCommandData(kReady.data(), kReady.size(), CPDPduHmfBase::kReplayedSender, 0, tree.view);
  // (Its total word matches the count, so only the count check stops it.)
  Bytes longer = CommandPdu(kDoc, 0, kObj, Words({9, 9}));
  longer[longer.size() - 12] += 1;  // the data block's count, now 9
  tree.Deliver(longer);
  EXPECT_FALSE(node->IsReady());
  EXPECT_EQ(tree.owner.unblocks, 0);
  // The live object's ready command: the jump to 800 is done, the page
  // released and the object's interface set up.
  tree.Deliver(CommandPdu(kDoc, 0, kObj, kReady));
  EXPECT_TRUE(node->IsReady());
  EXPECT_FALSE(node->IsBlocked());
  EXPECT_EQ(tree.owner.unblocks, 1);
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], StatusCmd(4, 0));                // the recorded status
  EXPECT_EQ(sent[1], RunOnStatusCmd(4, 300, 300));    // seek to 800
  EXPECT_EQ(sent[2].size(), 13u);                     // interface set-up
  EXPECT_EQ(node->GetLastTime(), 800u);
}

// A jump made while the object's page is not up (another page shown) is
// carried out once the object says it is ready: at the jump's time, not at
// the last time the node had played.
TEST(HmfNode, AJumpBeforeThePageIsUpIsDoneWhenTheObjectIsReady) {
  NodeTree tree;
  WaitingMovie(tree);
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEINFO));
  ASSERT_TRUE(node->IsBlocked());
  tree.view.TakeCommands();
  tree.view.current[kDoc] = 3;
  EXPECT_FALSE(node->Jump(800, tree.view));
  EXPECT_TRUE(tree.view.TakeCommands().empty());
  tree.view.current[kDoc] = 0;
  tree.Deliver(CommandPdu(kDoc, 0, kObj, kReady));
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], StatusCmd(4, 0));
  EXPECT_EQ(sent[1], RunOnStatusCmd(4, 300, 300));
}

TEST(HmfNode, ThePageIsReleasedWhenItsLastNodeIsReady) {
  NodeTree tree;
  WaitingMovie(tree, 7);
  WaitingMovie(tree, 8);
  tree.Jump(600);
  EXPECT_EQ(tree.owner.blocks.size(), 2u);
  tree.Deliver(CommandPdu(kDoc, 0, 8, kReady));
  EXPECT_EQ(tree.owner.unblocks, 0);
  tree.Deliver(CommandPdu(kDoc, 0, 7, kReady));
  EXPECT_EQ(tree.owner.unblocks, 1);
  // The object announcing readiness in room 0 is ready at once, too.
  NodeTree other;
  WaitingMovie(other);
  other.Jump(600);
  other.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_READY, PD_USERDATA_SET));
  EXPECT_TRUE(other.Node<CPDPduHmfObj>(kObj)->IsSignalled());
  EXPECT_EQ(other.owner.unblocks, 1);
}

TEST(HmfNode, MalformedPdusAndShortCommandDataAreIgnored) {
  NodeTree tree;
  WaitingMovie(tree);
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  tree.Jump(600);
  ASSERT_TRUE(node->IsBlocked());
  const Bytes ready = CommandPdu(kDoc, 0, kObj, kReady);
  const Bytes request = RequestPdu(kDoc, 0, kObj, PD_PUBROOM_READY, PD_USERDATA_SET);
  std::vector<Bytes> cases;
  for (size_t n = 1; n < ready.size(); ++n) cases.push_back(Bytes(ready.begin(), ready.begin() + n));
  // A public-data body cut inside its first record reads as nothing, not
  // as room 0.
  for (size_t n = 1; n < request.size() - 4; ++n) cases.push_back(Bytes(request.begin(), request.begin() + n));
  for (uint32_t len = 0; len < 8; ++len)
    cases.push_back(CommandPdu(kDoc, 0, kObj, Bytes(kReady.begin(), kReady.begin() + len)));
  for (const Bytes& b : cases) {
    SCOPED_TRACE(b.size());
    node->OnDataIndication(b.data(), b.size(), 0, 6, tree.view);
    EXPECT_FALSE(node->IsReady());
  }
  // Another node's path, or a path of document and page only.
  CPDNodePath two;
  two.Push(kDoc);
  two.Push(0);
  CPDUSender shortPath(two, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, kReady.data(), kReady.size()));
  EXPECT_TRUE(node->OnDataIndication(shortPath.GetFirst(), shortPath.GetSize(), 0, 6, tree.view));
  const Bytes other = CommandPdu(kDoc, 0, kObj + 1, kReady);
  EXPECT_TRUE(node->OnDataIndication(other.data(), other.size(), 0, 6, tree.view));
  EXPECT_FALSE(node->IsReady());
  EXPECT_TRUE(node->OnDataIndication(ready.data(), ready.size(), 0, 6, tree.view));
  EXPECT_TRUE(node->IsReady());
}

TEST(HmfNode, JumpsReplayCommandsUpToTheTimeAndGoingBackReplaysThemAgain) {
  NodeTree tree;
  tree.Add(CommandRec(1000, kObj, kVideo, StatusCmd(4, 0)));
  tree.Add(CommandRec(2000, kObj, kVideo, StatusCmd(3, 900)));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  EXPECT_TRUE(tree.Jump(1500));
  std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], RunOnStatusCmd(4, 500, 500));
  // The same time again does nothing.
  EXPECT_TRUE(node->Jump(1500, tree.view));
  EXPECT_TRUE(tree.view.TakeCommands().empty());
  EXPECT_TRUE(tree.Jump(2500));
  sent = tree.view.TakeCommands();
  // The new command, then the pause's position again as one that does not
  // move on.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], StatusCmd(3, 900));
  EXPECT_EQ(sent[1], StatusCmd(3, 900, 0xFFFFFFFF));
  // Back to 1200: both were replayed; the first plays again.
  tree.view.current[kDoc] = 0;
  EXPECT_TRUE(node->Jump(1200, tree.view));
  sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], StatusCmd(4, 0));
  EXPECT_EQ(sent[1], RunOnStatusCmd(4, 200, 200));
  // Before the page's create time a ready object stops.
  NodeTree late;
  late.Add(NodeRec(3000, docsharetest::tags::kPageT, 21, 1, kPDNoID, 0, {9}));
  late.Add(NodeRec(3500, PD_PDU_TYPE_NODE_COMMAND, kCommand, 1, kObj, kVideo,
                   CommandPdu(kDoc, 1, kObj, StatusCmd(4, 0))));
  auto* lateNode = dynamic_cast<CPDKqinlayplayer*>(late.mgr.GetNodeByPath(kDoc, 1, kObj));
  ASSERT_NE(lateNode, nullptr);
  EXPECT_EQ(lateNode->GetCreateTime(), 3000u);
  lateNode->OnCommandData(kReady.data(), kReady.size(), 6, 0, late.view);
  ASSERT_TRUE(lateNode->IsReady());
  late.view.TakeCommands();
  EXPECT_FALSE(lateNode->Jump(1000, late.view));
  ASSERT_EQ(late.view.commands.size(), 1u);
  EXPECT_EQ(late.view.commands[0], StatusCmd(2, 0, 0, 0, 0, 1));
}

// A pause that tells no position of its own (-1, or none past where the
// play started) holds the object where the play had brought it by then: a
// jump past it lands there, told as a position that does not move on; a
// play at the object's own position goes on from there.
TEST(HmfNode, AJumpPastAPauseThatTellsNoPositionHoldsWherePlayHadGone) {
  for (const int32_t told : {-1, 0}) {
    SCOPED_TRACE(told);
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, kVideo, StatusCmd(4, 0)));
    tree.Add(CommandRec(4500, kObj, kVideo, StatusCmd(3, told)));
    tree.Add(CommandRec(8000, kObj, kVideo, StatusCmd(4, -1)));
    EXPECT_TRUE(tree.Jump(6000));
    std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], RunOnStatusCmd(3, 3500, 3500, 0xFFFFFFFF));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.view.current[kDoc] = 0;
    EXPECT_TRUE(node->Jump(9000, tree.view));
    sent = tree.view.TakeCommands();
    ASSERT_FALSE(sent.empty());
    // Played on at 8 s from 3.5 s, one second before.
    EXPECT_EQ(sent.back(), RunOnStatusCmd(4, 4500, 4500));
  }
}

TEST(HmfNode, SynchronizeOnlyActsOnTheShownPage) {
  NodeTree tree;
  tree.Add(CommandRec(1000, kObj, kVideo, StatusCmd(4, 0)));
  tree.Add(CommandRec(1100, kObj, kVideo, StatusCmd(4, 100), CPDPduHmfBase::kReplayedSender));
  auto* node = tree.Node<CPDKqinlayplayer>(kObj);
  EXPECT_FALSE(node->Synchronize(1200, tree.view, 0));
  EXPECT_EQ(node->GetLastTime(), 0u);
  tree.view.active = kDoc + 1;
  EXPECT_FALSE(node->Synchronize(1200, tree.view, 1));
  tree.view.active = kDoc;
  // Ready at once; what the recording made on its own behalf stays out.
  EXPECT_TRUE(node->Synchronize(1200, tree.view, 1));
  EXPECT_TRUE(node->IsReady());
  const std::vector<Bytes> sent = tree.view.TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], StatusCmd(4, 0));
  EXPECT_EQ(node->GetLastTime(), 1200u);
}

// A Flash object's recorded play taken in after its time is told again
// as run on by the time since (the kind word saying how much): its
// frames then fall from the recorded time. Other objects, other scenes, a
// play on time and one taken in more than a second late get nothing more.
TEST(HmfNode, AFlashPlayTakenInLateIsToldHowLongAgoItBegan) {
  constexpr unsigned char kFlash = 0x30;
  struct Row {
    unsigned char kind;
    uint32_t scene;
    int32_t pos;
    uint32_t meeting;
    Bytes again;  // what follows the recorded status, if anything
  };
  const std::vector<Row> rows = {
      {kFlash, 4, 0, 1020, RunOnStatusCmd(4, 20, 20)},
      {kFlash, 4, 12, 1035, RunOnStatusCmd(4, 47, 35)},
      {kFlash, 4, 0, 1000, {}},
      {kFlash, 4, 0, 2001, {}},
      {kFlash, 3, 30, 1020, {}},
      {kFlash, 4, -1, 1020, {}},
      {kVideo, 4, 0, 1020, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + " scene " + std::to_string(row.scene) + " at " +
                 std::to_string(row.meeting));
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, row.kind, StatusCmd(row.scene, row.pos)));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.owner.now = row.meeting;
    EXPECT_TRUE(node->Synchronize(1000, tree.view, 1));
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), row.again.empty() ? 1u : 2u);
    EXPECT_EQ(sent[0], StatusCmd(row.scene, row.pos));
    if (!row.again.empty()) {
      EXPECT_EQ(sent[1], row.again);
    }
  }
}

// A Flash movie's pause whose presenter could not tell the frame it stood
// on (it names no later position than the play's), taken in after its
// time: told again held where straight play had the movie at the pause's
// own time, 2.5 s into the play from frame 0 (the kind word saying so, the
// position not moving on), however late it comes. One taken in on time,
// one that names its frame and another object's get nothing more.
TEST(HmfNode, AFlashPauseTakenInLateIsToldWhereThePlayHadTheMovieAtItsTime) {
  constexpr unsigned char kFlash = 0x30;
  struct Row {
    const char* what;
    unsigned char kind;
    int32_t paused_at;  // the pause's position
    uint32_t meeting;   // when it is taken in
    Bytes again;        // what follows the recorded pause, if anything
  };
  const std::vector<Row> rows = {
      {"250 ms late", kFlash, 0, 3750, RunOnStatusCmd(3, 2500, 2500, 0xFFFFFFFF)},
      {"on time", kFlash, 0, 3500, {}},
      {"seconds late", kFlash, 0, 6500, RunOnStatusCmd(3, 2500, 2500, 0xFFFFFFFF)},
      {"naming its frame", kFlash, 30, 3750, {}},
      {"a movie object", kVideo, 0, 3750, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, row.kind, StatusCmd(4, 0)));
    tree.Add(CommandRec(3500, kObj, row.kind, StatusCmd(3, row.paused_at)));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.owner.now = 1000;
    EXPECT_TRUE(node->Synchronize(1000, tree.view, 1));
    tree.view.TakeCommands();
    tree.owner.now = row.meeting;
    EXPECT_TRUE(node->Synchronize(3500, tree.view, 1));
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), row.again.empty() ? 1u : 2u);
    EXPECT_EQ(sent[0], StatusCmd(3, row.paused_at));
    if (!row.again.empty()) {
      EXPECT_EQ(sent[1], row.again);
    }
  }
}

// Paused by the meeting while it plays, a Flash movie is told where the
// meeting holds it: its play (from frame 12 at 1000) run on to the
// meeting's time, 1.5 s, the kind word saying so, the position not moving
// on. Other objects are told to stand where they are.
TEST(HmfNode, AFlashMoviePausedByTheMeetingIsToldWhereTheMeetingHoldsIt) {
  constexpr unsigned char kFlash = 0x30;
  const struct {
    const char* what;
    unsigned char kind;
    Bytes sent;
  } rows[] = {
      {"a Flash movie", kFlash, RunOnStatusCmd(3, 1512, 1500, 0xFFFFFFFF)},
      {"a movie object", kVideo, StatusCmd(3, -1)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    NodeTree tree;
    tree.Add(CommandRec(1000, kObj, row.kind, StatusCmd(4, 12)));
    auto* node = tree.Node<CPDKqinlayplayer>(kObj);
    tree.owner.now = 1000;
    EXPECT_TRUE(node->Synchronize(1000, tree.view, 1));
    tree.view.TakeCommands();
    tree.owner.now = 2500;
    node->Pause(2500, tree.view);
    const std::vector<Bytes> sent = tree.view.TakeCommands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], row.sent);
  }
}

TEST(HmfNode, TheRecorderWaitsForItsDataThroughItsRequestsNotThePage) {
  NodeTree tree;
  tree.Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, kFileInfo, 0, kObj, 0x40, {31}));
  tree.Add(NodeRec(500, PD_PDU_TYPE_NODE_COMMAND, kCommand, 0, kObj, 0x40, CommandPdu(kDoc, 0, kObj, {})));
  tree.Add(NodeRec(100, PD_PDU_TYPE_HMF_FOR_QVX, kShareInfo, 0, kObj, 0x40, {33}, 1, 70));
  tree.Add(NodeRec(900, PD_PDU_TYPE_HMF_FOR_QVX, kShareInfo, 0, kObj, 0x40, {34}, 1, 71));
  auto* node = tree.Node<CPDRecorderObj>(kObj);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->Synchronize(600, tree.view, 1));
  EXPECT_TRUE(node->IsBlocked());
  EXPECT_TRUE(tree.owner.blocks.empty());
  // No block after a file-information request, no readiness from an
  // empty file-id list.
  tree.Deliver(RequestPdu(kDoc, 0, kObj, PD_PUBROOM_FILEDATAIDS));
  EXPECT_FALSE(node->IsReady());
  // Share data up to one and a half times the window's end.
  std::vector<unsigned long> ids;
  node->PreRequestShareData(0, 600, ids);
  EXPECT_EQ(ids, (std::vector<unsigned long>{70}));
  ids.clear();
  node->PreRequestShareData(0, 601, ids);
  EXPECT_EQ(ids, (std::vector<unsigned long>{70, 71}));
}

}  // namespace

namespace {

// Keeps the last PDU handed to the live code.
struct CatchView : docsharetest::NodeView {
  Bytes last;
  int QVX_OnDataIndication(unsigned short, unsigned char* b, unsigned long n, unsigned long) override {
    last.assign(b, b + n);
    return 0;
  }
};

TEST(HmfNodeSenders, EachSenderAddressesTheNodeWithItsRoomAndOption) {
  const unsigned char data[2] = {0xAB, 0xCD};
  const struct {
    const char* name;
    std::function<void(CPDPduHmfObj&, IQVXDocView&)> send;
    uint32_t type, opt, room, dataId;
  } cases[] = {
      {"public",
       [&](CPDPduHmfObj& n, IQVXDocView& v) {
         n.SendPublicData(PD_USERDATA_APPEND, PD_PUBROOM_TOKEN, 9, data, 2, nullptr, 0, v);
       },
       2, 1, 4, 9},
      {"private",
       [&](CPDPduHmfObj& n, IQVXDocView& v) {
         n.SendPrivateData(PD_USERDATA_SET, PD_PRIROOM_STATUS, 8, data, 2, nullptr, 0, v);
       },
       3, 2, 1, 8},
      {"parameter", [&](CPDPduHmfObj& n, IQVXDocView& v) { n.SetParameterData(PD_USERDATA_REMOVE, 6, data, 2, v); },
       2, 5, 1, 6},
      {"published parameter", [&](CPDPduHmfObj& n, IQVXDocView& v) { n.PublishParameterData(5, data, 2, v); }, 2,
       2, 1, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NodeTree tree;
    tree.Add(Info(kFileInfo, 31));
    CatchView view;
    c.send(*tree.Node<CPDPduHmfObj>(kObj), view);
    CPDUReceiver rx(view.last.data(), view.last.size());
    ASSERT_TRUE(rx.bValidPdu());
    ASSERT_EQ(rx.GetPath().GetSize(), 3u);
    EXPECT_EQ(rx.GetPath()[0], kDoc);
    EXPECT_EQ(rx.GetPath()[1], 0u);
    EXPECT_EQ(rx.GetPath()[2], kObj);
    EXPECT_EQ(rx.GetCmdType(), c.type);
    unsigned long opt = 0, room = 0, dataId = 0;
    rx.GetArchive() >> opt >> room >> dataId;
    EXPECT_EQ(opt, c.opt);
    EXPECT_EQ(room, c.room);
    EXPECT_EQ(dataId, c.dataId);
  }
}

}  // namespace
