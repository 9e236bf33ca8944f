#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/model/pd_datablock.h"

namespace {

// An engine that logs its shared-data calls, refuses the ids it is told
// to, hands out scripted ids, and in playback answers a request at once.
class BlockEngine : public FakeEngine {
 public:
  int ApeSendSharedData(unsigned long, unsigned long id, unsigned long, unsigned long) override {
    return Log("send", id);
  }
  int ApeSendSharedDataFirst(unsigned long, unsigned long id) override { return Log("send-first", id); }
  int ApeRequestSharedData(unsigned long, unsigned long id, IArmSharedDataSink* sink) override {
    const int r = Log("request", id);
    if (r == 0 && answerAtOnce) sink->SharedDataReceived(attachHandle, id, 0x77, 0);
    return r;
  }
  int ApeRequestSharedDataFirst(unsigned long, unsigned long id) override {
    return Log("request-first", id);
  }
  int ApeCancelAllRequestSharedDatas(unsigned long, unsigned long doc) override {
    return Log("cancel-all", doc);
  }
  int ApeDeleteAllSharedData(unsigned long, unsigned long doc) override { return Log("delete-all", doc); }
  int AllocHandle(unsigned long* id) override {
    const auto [result, value] = ids.empty() ? std::pair<int, unsigned long>{0, 0} : ids.front();
    if (!ids.empty()) ids.erase(ids.begin());
    if (result == 0) *id = value;
    return result;
  }
  int Log(const char* what, unsigned long id) {
    log.push_back(std::string(what) + " " + std::to_string(id));
    return refused.count(id) != 0 ? 1 : 0;
  }
  std::vector<std::string> log;
  std::set<unsigned long> refused;
  std::vector<std::pair<int, unsigned long>> ids;  // (result, id) per AllocHandle
  bool answerAtOnce = false;
};

class BlockView : public TestView {
 public:
  using TestView::TestView;
  bool DvOfferSharedDataBlock(unsigned long id, unsigned long handle) override {
    offered.push_back({id, handle});
    return true;
  }
  std::vector<std::pair<unsigned long, unsigned long>> offered;
};

class DvBlocksTest : public DvViewTest {
 protected:
  void SetUp() override {
    DvViewTest::SetUp();
    auto* v = new BlockView(app);
    view.reset(v);
    bv = v;
    view->SetCmdTarget(&target);
    view->SetQVXRecorder(&keeper);
  }
  // A block with memory (handle) and an entity id (0: none).
  static CPDDataBlock* Block(unsigned long id, bool memory) {
    auto* b = memory ? new CPDDataBlock(8) : new CPDDataBlock();
    b->SetID(id);
    return b;
  }
  BlockEngine blocks;
  BlockView* bv = nullptr;
};

TEST_F(DvBlocksTest, BlocksFollowTheTransactionsInQueueOrder) {
  Connect(&blocks);
  blocks.sendAnswers = {1};  // the first transaction is refused
  Queue(0xA1, 2);
  view->SendDataBlock(Block(5, true));
  view->SendDataBlock(Block(0, true));  // no id: not usable
  CPDDataBlock* unusable = Block(0, true);
  EXPECT_EQ(view->SendDataBlockFirst(unusable), 0);  // not taken
  delete unusable;
  view->SendDataBlockFirst(Block(6, true));
  view->RequestDataBlock(Block(7, false));
  view->RequestDataBlock(Block(8, true));  // has its memory already
  view->RequestDataBlockFirst(Block(9, false));
  blocks.log.clear();
  view->Crack(0);
  // The refused transaction holds every block queue.
  EXPECT_TRUE(blocks.log.empty());
  EXPECT_EQ(view->GetTransactionQueueLength(2), 1);
  view->Crack(0);
  ASSERT_EQ(blocks.sent.size(), 1u);
  EXPECT_EQ(blocks.sent[0].bytes, std::vector<unsigned char>{0xA1});
  EXPECT_EQ(blocks.log, (std::vector<std::string>{"send 5", "send-first 6", "request 7",
                                                  "request-first 9"}));
  for (auto k : {CDvRemoteView::kSendBlocks, CDvRemoteView::kSendBlocksFirst,
                 CDvRemoteView::kRequestBlocks, CDvRemoteView::kRequestBlocksFirst}) {
    EXPECT_TRUE(view->GetBlockQueue(k).empty()) << k;
  }
  EXPECT_EQ(view->GetReentrance(), 0);
}

TEST_F(DvBlocksTest, ARefusedBlockEndsThePassAndStaysAtTheHead) {
  Connect(&blocks);
  blocks.refused = {5};
  view->SendDataBlock(Block(5, true));
  view->SendDataBlock(Block(6, true));
  view->RequestDataBlock(Block(7, false));
  view->Crack(0);
  EXPECT_EQ(blocks.log, std::vector<std::string>{"send 5"});
  ASSERT_EQ(view->GetBlockQueue(CDvRemoteView::kSendBlocks).size(), 2u);
  EXPECT_EQ(view->GetBlockQueue(CDvRemoteView::kSendBlocks).front()->GetID(), 5u);
  blocks.refused.clear();
  blocks.log.clear();
  view->Crack(0);
  EXPECT_EQ(blocks.log, (std::vector<std::string>{"send 5", "send 6", "request 7"}));
}

TEST_F(DvBlocksTest, RecordedBlocksGoToTheRecorderFirst) {
  Connect(&blocks);
  keeper.SetRecording(true);
  CPDDataBlock* recorded = Block(5, true);
  recorded->SetQVX2RecordFlag(1);
  const unsigned long handle = recorded->GetHandle();
  view->SendDataBlock(recorded);
  view->SendDataBlock(Block(6, true));  // not marked for the recording
  view->Crack(0);
  EXPECT_EQ(keeper.GetRecordedBlocks(),
            (std::vector<std::pair<unsigned long, unsigned long>>{{5, handle}}));
  EXPECT_EQ(blocks.log, (std::vector<std::string>{"send 5", "send 6"}));
}

// New entity ids come from the engine; a block the engine gives none is
// neither numbered nor queued (it stays the caller's).
TEST_F(DvBlocksTest, UpdateDataBlocksToRemoteChecksTheIds) {
  Connect(&blocks);
  const struct {
    const char* what;
    int result;
    unsigned long id;
    bool queued;
  } cases[] = {
      {"a new id", 0, 9, true},
      {"the call fails", 5, 0, false},
      {"id 0", 0, 0, false},
  };
  for (const auto& c : cases) {
    blocks.ids = {{c.result, c.id}};
    CPDDataBlock* fresh = Block(0, true);
    CPDDataBlock* numbered = Block(4, true);
    CPDArrayBase<CPDDataBlock*, 16> list;
    list.Add(numbered, 0);
    list.Add(fresh, 0);
    CPDArrayBase<unsigned long, 16> newIds;
    EXPECT_EQ(view->UpdateDataBlocksToRemote(list, newIds), 0);
    EXPECT_EQ(fresh->GetID(), c.queued ? c.id : 0u) << c.what;
    EXPECT_EQ(numbered->GetID(), 4u) << c.what;  // had one: left alone
    EXPECT_EQ(newIds.GetCount(), c.queued ? 1 : 0) << c.what;
    auto& queue = view->GetBlockQueue(CDvRemoteView::kSendBlocks);
    EXPECT_EQ(queue.size(), c.queued ? 1u : 0u) << c.what;
    if (!c.queued) delete fresh;
    view->FlushAllDataBlockQueues();
    delete numbered;
    EXPECT_TRUE(blocks.ids.empty()) << c.what;
  }
}

TEST_F(DvBlocksTest, PlaybackServesOnlyTheRequestQueues) {
  Connect(&blocks);
  keeper.SetPlayMode(true);
  blocks.answerAtOnce = true;
  blocks.refused = {8};
  Queue(0xA1, 2);
  view->SendDataBlock(Block(5, true));
  for (unsigned long id : {6ul, 7ul, 8ul, 9ul}) view->RequestDataBlock(Block(id, false));
  view->RequestDataBlock(Block(0, false));  // no id: stays
  view->RequestDataBlockFirst(Block(10, false));
  blocks.sent.clear();
  view->Crack(0);
  EXPECT_TRUE(blocks.sent.empty());
  EXPECT_EQ(view->GetTransactionQueueLength(2), 1);
  EXPECT_EQ(view->GetBlockQueue(CDvRemoteView::kSendBlocks).size(), 1u);
  // Every accepted request left the queue; the walk restarted at the head
  // each time, so the refused 8 was asked for again after 9.
  auto& requests = view->GetBlockQueue(CDvRemoteView::kRequestBlocks);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]->GetID(), 8u);
  EXPECT_EQ(requests[1]->GetID(), 0u);
  EXPECT_TRUE(view->GetBlockQueue(CDvRemoteView::kRequestBlocksFirst).empty());
  EXPECT_EQ(blocks.log, (std::vector<std::string>{"request 6", "request 7", "request 8", "request 9",
                                                  "request 8", "request-first 10"}));
  EXPECT_EQ(bv->offered.size(), 3u);  // 6, 7 and 9 answered inside their requests
  blocks.refused.clear();
  view->Crack(0);
  EXPECT_EQ(requests.size(), 1u);  // only the entry without an id
}

// A page shown after a jump asks for its content; in playback the request
// goes out at the loop's next pass, live it waits for the view's tick.
TEST_F(DvBlocksTest, InPlaybackARequestGoesOutAtTheNextPassOfTheLoop) {
  using namespace std::chrono_literals;
  platform::RunLoop& loop = platform::RunLoop::Current();
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "live");
    Connect(&blocks);
    keeper.SetPlayMode(playing);
    loop.RunFor(300ms);  // past the first ticks: the next one is ~200 ms away
    blocks.log.clear();
    view->RequestDataBlock(Block(6, false));
    view->RequestDataBlockFirst(Block(7, false));
    loop.RunFor(1ms);
    if (playing) {
      EXPECT_EQ(blocks.log, (std::vector<std::string>{"request 6", "request-first 7"}));
    } else {
      EXPECT_TRUE(blocks.log.empty());
      loop.RunFor(250ms);
      EXPECT_EQ(blocks.log, (std::vector<std::string>{"request 6", "request-first 7"}));
    }
    view->Uninitialize();
    view.reset(bv = new BlockView(app));
    view->SetCmdTarget(&target);
    view->SetQVXRecorder(&keeper);
  }
}

TEST_F(DvBlocksTest, ArrivingBlocksAndTheEngineWideCalls) {
  Connect(&blocks);
  view->SharedDataReceived(1, 5, 0x70, CDvRemoteView::kMemoryManagerError);
  view->SharedDataReceived(1, 6, 0x71, 1);
  EXPECT_TRUE(bv->offered.empty());
  view->SharedDataReceived(1, 7, 0x72, 0);
  EXPECT_EQ(bv->offered, (std::vector<std::pair<unsigned long, unsigned long>>{{7, 0x72}}));
  EXPECT_EQ(view->CancelAllRequestSharedDatas(0x10), 0);
  EXPECT_EQ(view->ClearAllCommSharedData(0x10), 0);
  view->Cleanup();  // leaving cancels every pending request first
  EXPECT_EQ(blocks.log, (std::vector<std::string>{"cancel-all 16", "delete-all 16", "cancel-all 0"}));
  // Without an engine: 1, nothing called.
  EXPECT_EQ(view->CancelAllRequestSharedDatas(0x10), 1);
  EXPECT_EQ(view->SendSharedData(5, 1, 0, 0), 1);
  EXPECT_EQ(view->RequestSharedData(5), 1);
}

}  // namespace
