/*
 * Drives an SVSMgr against a recording fake router and checks which stream messages go out at
 * once, which wait in the manager's queue and which are refused. A test sets a channel type and a
 * router, then moves the manager with SetSVSState, which also releases the queued messages the new
 * state allows. It then compares the message numbers and record bytes the router saw. The router's
 * on_call hook lets a test re-enter the manager in the middle of a route.
 */
#include "embedded/embedstream/common/svs_mgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "embedded/embedstream/tests/fake_router.h"

using embedstream_testing::FakeRouter;

namespace {

class SvsMgrTest : public ::testing::Test {
 protected:
  void Listener() {
    mgr.SetChannelType(MM_MEDIASTREAMING_LISTENER);
    mgr.SetMsgRouter(&router, true);
    // SetMsgRouter itself asks the router for the ids, so the log is emptied last; otherwise that
    // request would sit at index 0 of calls.
    router.calls.clear();
  }
  void Source() {
    mgr.SetChannelType(MM_MEDIASTREAMING_SOURCE);
    mgr.SetMsgRouter(&router, false);
    router.calls.clear();
  }
  using V = std::vector<unsigned long>;
  FakeRouter router;
  SVSMgr mgr;
};

TEST_F(SvsMgrTest, RouterGivesTheIds) {
  router.session = 11;
  router.source = 22;
  // The ids come back as unsigned longs: the fields after them keep theirs.
  mgr.SetSVSState(SVS_REGISTERED);
  mgr.SetMsgRouter(&router, true);
  EXPECT_EQ(mgr.GetSVSState(), SVS_REGISTERED);
  ASSERT_EQ(router.calls.size(), 1u);
  EXPECT_EQ(router.calls[0].to, uint32_t(MODULE_TYPE_HOST));
  EXPECT_EQ(router.calls[0].type, 107u);
  EXPECT_EQ(mgr.sessionId(), 11u);
  EXPECT_EQ(mgr.sourceId(), 22u);
  SVSMgr old;
  old.SetMsgRouter(&router, false);
  EXPECT_EQ(router.calls.back().type, 100u);
}

// With no router a request is refused outright rather than queued, so nothing is left to go out
// late.
TEST_F(SvsMgrTest, WithoutARouterNothingGoesOrWaits) {
  mgr.SetChannelType(MM_MEDIASTREAMING_LISTENER);
  EXPECT_FALSE(mgr.RegisterStreamingVideoSharing(90, 3));
  EXPECT_FALSE(mgr.UpdatePlayerStatus(4, 0, 0));
  EXPECT_FALSE(mgr.SetRender(&router, 130));
  tagQuery q{};
  EXPECT_FALSE(mgr.QueryState(&q));
  EXPECT_FALSE(mgr.StartStreamingVideoSession());
  EXPECT_EQ(mgr.queuedCount(), 0u);
  mgr.SetSVSState(SVS_REGISTERED);
  EXPECT_TRUE(router.calls.empty());
}

TEST_F(SvsMgrTest, ListenerRegisterWaitsForTheJoinThenForTheChannel) {
  Listener();
  EXPECT_TRUE(mgr.RegisterStreamingVideoSharing(90, 3));
  EXPECT_TRUE(router.Messages().empty());
  // Joining releases the register queued in the initial state. Its record carries session 1 and
  // source 2, the ids the fake router gave out at setup.
  mgr.SetSVSState(SVS_SESSION_JOINED);
  ASSERT_EQ(router.Messages(), V{0});
  const tagMSRegister r = router.Record<tagMSRegister>(0);
  EXPECT_EQ(r.dwSessionID, 1u);
  EXPECT_EQ(r.dwSourceID, 2u);
  EXPECT_EQ(r.dwChannelType, 1u);
  EXPECT_EQ(r.dwDuration, 90u);
  EXPECT_EQ(r.dwMediaContent, 3u);
  // A second one made while joined waits for the channel.
  EXPECT_TRUE(mgr.RegisterStreamingVideoSharing(91, 3));
  EXPECT_EQ(router.Messages().size(), 1u);
  mgr.SetSVSState(SVS_REGISTERCHANNEL_PENDING);
  ASSERT_EQ(router.Messages(), (V{0, 0}));
  EXPECT_EQ(router.Record<tagMSRegister>(1).dwDuration, 91u);
}

// In SVS_MEDIA_OPENED a source's register is routed at once and returns whether the router's
// answer is nonzero: 0 gives false, 5 gives true. The refused attempt has reached the router too,
// hence two messages.
TEST_F(SvsMgrTest, RegisterSentAtOnceAnswersTheRouter) {
  Source();
  mgr.SetSVSState(SVS_MEDIA_OPENED);
  router.answer = 0;
  EXPECT_FALSE(mgr.RegisterStreamingVideoSharing(30, 1));
  router.answer = 5;
  EXPECT_TRUE(mgr.RegisterStreamingVideoSharing(30, 1));
  EXPECT_EQ(router.Messages(), (V{0, 0}));
}

TEST_F(SvsMgrTest, PendingChannelSendsRegisterFirstStatusAndRender) {
  Listener();
  int view = 0;
  mgr.RegisterStreamingVideoSharing(90, 3);
  mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PAUSED, 100, 0);
  mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PLAYING, 200, 0);
  mgr.SetRender(&view, 130);
  EXPECT_TRUE(router.Messages().empty());
  mgr.SetSVSState(SVS_REGISTERCHANNEL_PENDING);
  // Four entries were queued: register, status at 100, status at 200, render. The pending channel
  // lets one status through, so the one at 200 stays behind and leaves when SVS_REGISTERED comes.
  ASSERT_EQ(router.Messages(), (V{0, 2, 4}));
  EXPECT_EQ(router.Record<tagMSPlayerStatus>(1).nPosition, 100);
  tagMSRender r = router.Record<tagMSRender>(2);
  EXPECT_EQ(r.pRenderView, &view);
  EXPECT_EQ(r.dwRenderType, 130u);
  EXPECT_EQ(mgr.queuedCount(), 1u);
  mgr.SetSVSState(SVS_REGISTERED);
  ASSERT_EQ(router.Messages(), (V{0, 2, 4, 2}));
  EXPECT_EQ(router.Record<tagMSPlayerStatus>(3).nPosition, 200);
  EXPECT_TRUE(mgr.registered());
  mgr.SetSVSState(SVS_REGISTER_FAILED);
  EXPECT_FALSE(mgr.registered());
}

TEST_F(SvsMgrTest, ActiveStatusesLeaveTheQueueOthersStayInOrder) {
  Listener();
  mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_ACTIVE, 1, 0);
  mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PAUSED, 2, 0);
  mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_ACTIVE, 3, 0);
  mgr.RegisterStreamingVideoSharing(90, 3);
  ASSERT_EQ(mgr.queuedCount(), 4u);
  // Two of the four entries are PD_ACTIVE statuses, at positions 1 and 3. Removing them leaves the
  // paused status at 2 and the register, which then go out in the order they were queued, message
  // 2 before message 0.
  mgr.removeAllActiveStatusFromBuffer();
  EXPECT_EQ(mgr.queuedCount(), 2u);
  mgr.SetSVSState(SVS_REGISTERED);
  ASSERT_EQ(router.Messages(), (V{2, 0}));
  EXPECT_EQ(router.Record<tagMSPlayerStatus>(0).dwStatus, 2u);
  EXPECT_EQ(router.Record<tagMSPlayerStatus>(0).nPosition, 2);
}

TEST_F(SvsMgrTest, InactiveStatusGoesInEveryState) {
  Source();
  EXPECT_TRUE(mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_INACTIVE, 0, 0));
  ASSERT_EQ(router.Messages(), V{2});
  EXPECT_EQ(router.Record<tagMSPlayerStatus>(0).dwStatus, 4u);
  EXPECT_TRUE(mgr.UpdatePlayerStatus(MM_MEDIASTREAMING_PD_ACTIVE, 0, 0));
  EXPECT_EQ(router.Messages().size(), 1u);
  EXPECT_EQ(mgr.queuedCount(), 1u);
}

TEST_F(SvsMgrTest, RenderGoesOncePerViewAndRemovalResetsIt) {
  Listener();
  int view = 0;
  mgr.SetSVSState(SVS_REGISTERED);
  router.calls.clear();
  EXPECT_TRUE(mgr.SetRender(&view, 130));
  EXPECT_TRUE(mgr.SetRender(&view, 130));
  EXPECT_EQ(router.Messages(), V{4});
  mgr.SetSVSState(SVS_IDLE);
  // A null view is the removal. It goes out even in SVS_IDLE, where a real view would wait, and
  // makes the manager forget the last view, so the same address is not taken for a repeat below.
  EXPECT_TRUE(mgr.SetRender(nullptr, 128));
  ASSERT_EQ(router.Messages(), (V{4, 4}));
  EXPECT_EQ(router.Record<tagMSRender>(1).dwRenderType, 128u);
  EXPECT_EQ(router.Record<tagMSRender>(1).pRenderView, nullptr);
  // Accepted again: in state 0 it waits.
  EXPECT_TRUE(mgr.SetRender(&view, 130));
  EXPECT_EQ(mgr.queuedCount(), 1u);
}

TEST_F(SvsMgrTest, SamplesGoOnlyWhileRegisteredWithTheIds) {
  Source();
  uint8_t bytes[4] = {1, 2, 3, 4};
  tagMSDataStructure s = MediaSampleWriter(40, bytes, 4, 0, nullptr, 0).Write();
  // Before SVS_REGISTERED a sample is refused rather than queued, even with the channel pending. A
  // caller that gets false has to drop the sample or send it again itself.
  EXPECT_FALSE(mgr.SendMediaSampleData(&s));
  mgr.SetSVSState(SVS_REGISTERCHANNEL_PENDING);
  EXPECT_FALSE(mgr.SendMediaSampleData(&s));
  EXPECT_EQ(mgr.queuedCount(), 0u);
  EXPECT_TRUE(router.Messages().empty());
  mgr.SetSVSState(SVS_REGISTERED);
  EXPECT_TRUE(mgr.SendMediaSampleData(&s));
  EXPECT_FALSE(mgr.SendMediaSampleData(nullptr));
  ASSERT_EQ(router.Messages(), V{2000});
  const auto r = router.Record<tagMSDataStructure>(0);
  EXPECT_EQ(r.dwSessionID, 1u);
  EXPECT_EQ(r.dwSourceID, 2u);
  EXPECT_EQ(r.dwTimestamp, 40u);
  EXPECT_EQ(r.pData, bytes);
}

TEST_F(SvsMgrTest, QueuedFormatKeepsTheBlockAsItWasGiven) {
  Source();
  tagMSVIDEOFORMATEX f = VideoFormatWriter(640, 360, 25).Write();
  EXPECT_TRUE(mgr.SetSourceMediaFormat(MM_MEDIASTREAMING_VIDEO, &f, sizeof f));
  // The caller changes its block after queueing it. The message sent later still has to show 640
  // and 25, which works only if the manager took a copy; that is also why pFormat differs from &f.
  f.wWidth = 320;
  f.wFrameRate = 1;
  mgr.SetSVSState(SVS_REGISTERED);
  const FakeRouter::Call* c = router.LastOfMessage(MM_MEDIASTREAMING_MEDIAFORMAT);
  ASSERT_NE(c, nullptr);
  tagMSVIDEOFORMATEX sent;
  ASSERT_EQ(c->block.size(), sizeof sent);
  std::memcpy(&sent, c->block.data(), sizeof sent);
  EXPECT_EQ(sent.wWidth, 640);
  EXPECT_EQ(sent.wFrameRate, 25.0f);
  tagMSMediaFormat record;
  std::memcpy(&record, c->record.data(), sizeof record);
  EXPECT_EQ(record.dwMediaType, 1u);
  EXPECT_EQ(record.dwFormatLength, 16u);
  EXPECT_NE(record.pFormat, &f);
  // Registered, the host reads the caller's block during the call.
  EXPECT_TRUE(mgr.SetSourceMediaFormat(MM_MEDIASTREAMING_VIDEO, &f, sizeof f));
  std::memcpy(&record, router.LastOfMessage(3)->record.data(), sizeof record);
  EXPECT_EQ(record.pFormat, &f);
  // wWidth starts at byte 4, and 320 is 0x0140, so its low byte 0x40 comes first in little-endian
  // order.
  EXPECT_EQ(router.LastOfMessage(3)->block[4], 0x40);  // 320
}

TEST_F(SvsMgrTest, OperationsForTheOtherChannelTypeAreRefused) {
  Listener();
  tagMSVIDEOFORMATEX f{};
  EXPECT_FALSE(mgr.SetSourceMediaFormat(1, &f, sizeof f));
  // The same manager changes to the other channel type; even in SVS_REGISTERED these listener
  // operations return false without reaching the router.
  Source();
  mgr.SetSVSState(SVS_REGISTERED);
  router.calls.clear();
  int view;
  EXPECT_FALSE(mgr.SetRender(&view, 130));
  EXPECT_FALSE(mgr.UpdateVolume(50));
  EXPECT_FALSE(mgr.UpdateMuteStatus(1));
  EXPECT_FALSE(mgr.UpdateRenderMsg(1, nullptr, 0));
  EXPECT_TRUE(router.calls.empty());
}

TEST_F(SvsMgrTest, ListenerMessagesNeedTheRegistration) {
  Listener();
  EXPECT_FALSE(mgr.UpdateVolume(50));
  EXPECT_FALSE(mgr.UnRegisterStreamingVideoSharing());
  mgr.SetSVSState(SVS_REGISTERED);
  router.calls.clear();
  EXPECT_TRUE(mgr.UpdateVolume(50));
  EXPECT_TRUE(mgr.UpdateMuteStatus(1));
  int data = 0;
  EXPECT_TRUE(mgr.UpdateRenderMsg(6, &data, 9));
  EXPECT_TRUE(mgr.UnRegisterStreamingVideoSharing());
  ASSERT_EQ(router.Messages(), (V{7, 6, 5, 1}));
  EXPECT_EQ(router.Record<tagMSVolume>(0).wVolume, 50);
  EXPECT_EQ(router.Record<tagMSRenderMsg>(2).pData, &data);
}

TEST_F(SvsMgrTest, QueryCarriesTheSessionAndAnswersTheRouter) {
  Listener();
  tagQuery q{};
  q.words[2] = kSvsQuerySessionState;
  router.answer = 0;
  EXPECT_FALSE(mgr.QueryState(&q));
  EXPECT_EQ(q.words[0], 1);
  router.answer = 1;
  router.query_answer[3] = 0;
  // Starts at 7 so that the 0 from query_answer shows the router's reply really came back through
  // the caller's record.
  q.words[3] = 7;
  EXPECT_TRUE(mgr.QueryState(&q));
  EXPECT_EQ(q.words[3], 0);
  EXPECT_EQ(router.calls.back().message, 9u);
}

TEST_F(SvsMgrTest, ControlRequestsUseTheirTypes) {
  Listener();
  EXPECT_TRUE(mgr.StartStreamingVideoSession());
  router.answer = 0;
  EXPECT_FALSE(mgr.StopStreamingVideoSession());
  mgr.stopAdvancePage();
  ASSERT_EQ(router.calls.size(), 3u);
  EXPECT_EQ(router.calls[0].type, 101u);
  EXPECT_EQ(router.calls[1].type, 102u);
  EXPECT_EQ(router.calls[2].type, 110u);
  EXPECT_EQ(router.calls[2].to, uint32_t(MODULE_TYPE_STREAMING));
}

TEST_F(SvsMgrTest, ChannelJoinedWhileTheRegisterIsRoutedStaysRegistered) {
  Listener();
  mgr.RegisterStreamingVideoSharing(90, 3);
  mgr.SetSVSState(SVS_SESSION_JOINED);  // the register goes; nothing answers
  mgr.RegisterStreamingVideoSharing(90, 3);
  // This time the host confirms and joins the channel before it returns.
  router.on_call = [&] {
    router.on_call = nullptr;
    mgr.SetSVSState(SVS_REGISTERED);
  };
  mgr.SetSVSState(SVS_REGISTERCHANNEL_PENDING);
  // The nested call set SVS_REGISTERED while the outer SetSVSState was still sending the queued
  // register. The outer call must not write its own pending state afterwards, or the confirmed
  // registration would be lost.
  EXPECT_EQ(mgr.GetSVSState(), SVS_REGISTERED);
  EXPECT_TRUE(mgr.registered());
  uint8_t byte = 0;
  tagMSDataStructure s = MediaSampleWriter(0, &byte, 1, 0, nullptr, 0).Write();
  // A listener can send here because the channel type does not stop samples; success shows that
  // the manager counts as registered.
  EXPECT_TRUE(mgr.SendMediaSampleData(&s));
}

TEST_F(SvsMgrTest, TheHostMayCallBackWhileAMessageIsRouted) {
  Listener();
  mgr.SetSVSState(SVS_REGISTERED);
  bool inside = false;
  router.on_call = [&] {
    // The nested UpdateVolume is routed through the same hook; without this flag it would recurse
    // without end.
    if (inside) return;
    inside = true;
    // Reading the state and sending from inside a route would deadlock if the manager held a
    // non-recursive lock across the router call.
    EXPECT_EQ(mgr.GetSVSState(), SVS_REGISTERED);
    mgr.UpdateVolume(10);
  };
  EXPECT_TRUE(mgr.UpdateVolume(20));
  EXPECT_EQ(router.Messages().size(), 2u);
}

}  // namespace
