/*
 * Exercises the outgoing queues of the conference data view against a scripted engine and a manual
 * clock. The view keeps one queue for each priority from 0 to 3 and empties lower numbers first.
 * PDUs carry a one-byte tag, so comparing the tags that reached the engine checks both order and
 * loss. Sending needs the enrolled state that Connect() sets up, and is then started by the timer,
 * by Crack(0), by a flush argument of 1 or by the object form of SendPdu. Answers put in
 * sendAnswers are used up one per send, where 0 accepts and nonzero refuses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "documentshare/HMF-SDK/HMFBase/tests/hmf_test_bytes.h"
#include "documentshare/dvsrc/tests/dv_view_fixture.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

using Tags = std::vector<int>;

TEST_F(DvViewTest, QueuedBeforeEnrolmentLeaveInPriorityOrderOnTheTick) {
  // The flush argument is 1, but with no enrolment yet the PDU is only queued; 1 means it was
  // taken, not that it was sent.
  EXPECT_EQ(Queue(20, 2, 0, 1), 1);
  EXPECT_EQ(Queue(30, 3), 1);
  EXPECT_EQ(Queue(0, 0), 1);
  EXPECT_EQ(Queue(21, 2), 1);
  EXPECT_EQ(Queue(5, 1, 42), 1);
  // Addressed to channel 0 at queuing time.
  EXPECT_EQ(view->GetTransactions(2)->front()->GetUserID(), 0u);
  Connect();
  EXPECT_TRUE(engine.sent.empty());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(250));
  // Priority decides first, then arrival: 0 (priority 0), 5 (priority 1), 20 before 21 (both
  // priority 2), 30 (priority 3).
  EXPECT_EQ(SentTags(), (Tags{0, 5, 20, 21, 30}));
  // A PDU queued with user id 0 goes to the channel learned at enrolment, while the explicit 42 is
  // kept.
  const std::vector<unsigned long> to = {kChannel, 42, kChannel, kChannel, kChannel};
  for (size_t i = 0; i < engine.sent.size(); ++i) {
    EXPECT_EQ(engine.sent[i].destination, to[i]);
    EXPECT_EQ(engine.sent[i].apeHandle, engine.attachHandle);
  }
  EXPECT_EQ(engine.sent[2].priority, 2);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(view->GetTransactionQueueLength(p), 0);
}

TEST_F(DvViewTest, TickPumpsEveryQuarterSecond) {
  Connect();
  // The first tick comes at the loop's next pass.
  platform::RunLoop::Current().RunUntilIdle();
  // The one scripted refusal meets the immediate flush in Queue, so tag 1 stays queued and only
  // the next tick, 250 ms after the previous one, can deliver it.
  engine.sendAnswers = {1};
  Queue(1, 2, 0, 1);
  EXPECT_TRUE(engine.sent.empty());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(249));
  EXPECT_TRUE(engine.sent.empty());
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(SentTags(), Tags{1});
}

// A refused transaction stays at the head and holds every lower queue.
TEST_F(DvViewTest, RefusalHoldsLowerQueues) {
  Connect();
  Queue(1, 1);
  Queue(2, 2);
  Queue(3, 3);
  // The first answer accepts tag 1 and the second refuses tag 2, which ends the pass before
  // priority 3 is tried. The script is then used up, and the second Crack gets everything
  // accepted.
  engine.sendAnswers = {0, 1};
  view->Crack(0);
  EXPECT_EQ(SentTags(), Tags{1});
  EXPECT_EQ(view->GetTransactionQueueLength(2), 1);
  EXPECT_EQ(view->GetTransactionQueueLength(3), 1);
  view->Crack(0);
  EXPECT_EQ(SentTags(), (Tags{1, 2, 3}));
}

TEST_F(DvViewTest, UnknownServerHoldsEveryQueue) {
  Connect();
  // The unresolved destination sits at the head of priority 0, so the ordinary PDU at priority 3
  // has to wait behind it.
  Queue(9, 0, CDvRemoteView::kToServer);
  Queue(3, 3);
  view->Crack(0);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(view->GetTransactions(0)->front()->GetUserID(), CDvRemoteView::kToServer);
}

// The engine calls back during the send: the nested pass sends nothing,
// and the outer pass picks up what the callback queued.
TEST_F(DvViewTest, NestedPumpSendsNothing) {
  Connect();
  int depth = 0;
  engine.onSend = [&] {
    // Only the first send runs the body; without this guard the send of tag 7 would queue yet
    // another PDU.
    if (depth++ > 0) return;
    EXPECT_EQ(view->GetReentrance(), 1);
    const size_t before = engine.sent.size();
    view->Crack(0);
    // Queuing still succeeds inside the callback although its flush request sends nothing; tag 7
    // leaves once control is back in the outer pass.
    EXPECT_EQ(Queue(7, 3, 0, 1), 1);
    EXPECT_EQ(engine.sent.size(), before);
    EXPECT_EQ(view->GetReentrance(), 1);
  };
  Queue(1, 2, 0, 1);
  EXPECT_EQ(SentTags(), (Tags{1, 7}));
  EXPECT_EQ(view->GetReentrance(), 0);
}

// A callback that flushes the queue while its head is with the engine.
TEST_F(DvViewTest, FlushDuringSendIsSafe) {
  Connect();
  engine.sendAnswers = {1};
  // Both PDUs are queued when the send starts. The callback flushes their queue, then the engine
  // refuses the send, and one entry must be left.
  engine.onSend = [&] { view->FlushTransactionQueue(2); };
  Queue(1, 2);
  Queue(2, 2);
  view->Crack(0);
  EXPECT_EQ(view->GetTransactionQueueLength(2), 1);
}

TEST_F(DvViewTest, SendPduRefusals) {
  struct Case {
    short priority;
    int expected;
  };
  // -1 and 4 lie just outside the valid range and 0 and 3 are its ends. The view is not connected,
  // so an accepted PDU is merely queued.
  for (const Case& c : {Case{-1, 0}, Case{4, 0}, Case{0, 1}, Case{3, 1}}) {
    SCOPED_TRACE(c.priority);
    EXPECT_EQ(Queue(1, c.priority), c.expected);
  }
  EXPECT_EQ(view->GetTransactions(4), nullptr);
  EXPECT_EQ(view->GetJavaTransactions(-1), nullptr);
}

// While disconnected a priority queue holds at most 4,096 PDUs.
TEST_F(DvViewTest, DisconnectedQueueIsCappedByCount) {
  for (size_t i = 0; i < CDvRemoteView::kMaxQueuedTransactions; ++i) ASSERT_EQ(Queue(1, 2), 1);
  EXPECT_EQ(Queue(1, 2), 0);
  // The cap is counted for each queue separately, so priority 1 still accepts while priority 2 is
  // full.
  EXPECT_EQ(Queue(1, 1), 1);
  EXPECT_EQ(view->GetTransactionQueueLength(2), 4096);
}

// ... and at most 16 MB.
TEST_F(DvViewTest, DisconnectedQueueIsCappedByBytes) {
  // One byte under the limit leaves room for exactly one more one-byte PDU: the limit itself is
  // allowed, the byte after it is refused.
  std::vector<unsigned char> big(CDvRemoteView::kMaxQueuedBytes - 1, 0xAB);
  EXPECT_EQ(view->SendPdu(big.data(), static_cast<unsigned long>(big.size()), 0, 0, 0), 1);
  EXPECT_EQ(Queue(1, 0), 1);
  EXPECT_EQ(Queue(2, 0), 0);
  EXPECT_EQ(view->GetTransactionQueueByteLength(0), static_cast<int>(CDvRemoteView::kMaxQueuedBytes));
  // A single PDU over the limit is refused even by an empty queue.
  std::vector<unsigned char> tooBig(CDvRemoteView::kMaxQueuedBytes + 1, 0xAB);
  EXPECT_EQ(view->SendPdu(tooBig.data(), static_cast<unsigned long>(tooBig.size()), 1, 0, 0), 0);
}

TEST_F(DvViewTest, SendDataNeedsTheConnectionAndSwitchesWholePduEncryptionOff) {
  unsigned char byte = 1;
  EXPECT_EQ(view->SendData(2, &byte, 1, 5), -1);
  Connect();
  // Drops the settings recorded while connecting, so that the count below covers SendData alone.
  engine.configs.clear();
  engine.sendAnswers = {6};
  // The engine's answer comes back to the caller unchanged.
  EXPECT_EQ(view->SendData(2, &byte, 1, 5), 6);
  ASSERT_EQ(engine.configs.size(), 1u);
  EXPECT_EQ(engine.configs[0].first, -212);
  EXPECT_EQ(engine.configs[0].second,
            (std::vector<uint32_t>{static_cast<uint32_t>(engine.attachHandle), 4}));
}

TEST_F(DvViewTest, ClearCommStackAsksTheEngineToDrop) {
  view->SetArmEngine(&engine);
  // An engine alone is not enough: before the connection the request is dropped, not kept for
  // later.
  view->ClearCommStackQueuedData(1);
  EXPECT_TRUE(engine.sent.empty());
  Connect();
  view->ClearCommStackQueuedData(1);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_TRUE(engine.sent[0].clear);
  EXPECT_EQ(engine.sent[0].destination, kChannel);
  EXPECT_EQ(engine.sent[0].priority, 1);
}

TEST_F(DvViewTest, PlaybackPumpLeavesTransactionsQueued) {
  keeper.SetPlayMode(true);
  view->QVX_InitArm(&engine);
  // Playback runs no enrolment here, so the channel is set by hand; a missing channel is then not
  // what keeps the PDU queued.
  view->GetArmContext()->SetChannelID(kChannel);
  Queue(1, 2, 0, 1);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(view->GetTransactionQueueLength(2), 1);
}

// The object form: a type prefix before the PDU, the user id as given, and
// the pump runs at once.
TEST_F(DvViewTest, ObjectFormSendPdu) {
  CPDApplicationPDU pdu;
  pdu.SetApplication(5);
  // The result is 1 even though the PDU is discarded, so callers can't take 1 as proof of
  // delivery.
  EXPECT_EQ(view->SendPdu(&pdu, 2, 42), 1);  // no engine: nothing queued
  EXPECT_EQ(view->GetTransactionQueueLength(2), 0);
  Connect();
  EXPECT_EQ(view->SendPdu(&pdu, 2, 42), 1);
  ASSERT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(engine.sent[0].destination, 42u);
  EXPECT_EQ(engine.sent[0].priority, 2);
  EXPECT_EQ(engine.sent[0].bytes,
            hmftest::Hex("0001 0100 | 07 10 00 01 15000000 00000000 00000000 | 05 00000000"));
  EXPECT_EQ(view->SendPdu(&pdu, 1), 1);  // to the channel
  ASSERT_EQ(engine.sent.size(), 2u);
  EXPECT_EQ(engine.sent[1].destination, kChannel);
  EXPECT_EQ(view->SendPdu(&pdu, 7, 42), 0);  // bad priority: dropped
  EXPECT_EQ(view->SendPdu(nullptr, 2, 42), 0);
  EXPECT_EQ(view->GetReentrance(), 0);
}

}  // namespace

