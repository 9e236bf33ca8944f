/*
 * Drives a CEmbedStreamApp the way its host does: constructs it on a fake container, activates it
 * in a view, and feeds it session messages, stream messages, parameter blocks and commands. The
 * effects are read back from the manager's state, the player's properties, and what the container
 * and its router wrote down. Container settings such as role, router and recorded_playback go in
 * before construction, since results checked right after it depend on them. Advance moves a manual
 * clock, so countdown ticks fall at known points. A test that makes a second app releases the
 * first one itself.
 */
#include "embedded/embedstream/embed_stream_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "embedded/embedstream/player/av_player.h"
#include "embedded/embedstream/stream_commands.h"
#include "embedded/embedstream/tests/stream_container.h"
#include "embedded/embedstream/tests/stream_test_support.h"
#include "platform/ui/view.h"

using embedstream_testing::FakeRouter;
using embedstream_testing::StreamContainer;
using embedstream_testing::StubMovie;

namespace {

// Turns spaced hex text into bytes, two digits each: "08000000 03000000" gives 08 00 00 00 03 00
// 00 00, which a little-endian reader sees as the words 8 and 3. A last unpaired digit is dropped,
// as the loop needs i + 1 inside the string.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits.push_back(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

class EmbedStreamAppTest : public embedstream_testing::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    // The factory ignores the file name, so whatever path a test passes opens as a 10 second, 640
    // by 360 StubMovie. The base TearDown takes the factory out again.
    platform::media::Movie::SetFactoryForTesting([](const std::string&) { return std::make_unique<StubMovie>(); });
  }
  void TearDown() override {
    // Release while the container and the run loop are still in place; the base TearDown then runs
    // the loop for 300 ms, which lets work the app left behind finish. A test that released its
    // app and made no other must set app to null, or this releases it twice.
    if (app) app->Release();
    app = nullptr;
    StreamTest::TearDown();
  }
  CEmbedStreamApp* Make(HMFCtx ctx = HMF_CTX_RESTORED, const char* file = "/media/clip.mov") {
    bool ok = false;
    app = new CEmbedStreamApp(&container, "TandorStm", ctx, const_cast<char*>(file), nullptr, 0, &ok);
    EXPECT_TRUE(ok);
    container.object = app;
    return app;
  }
  CEmbedStreamApp* Source(HMFCtx ctx = HMF_CTX_RESTORED) {
    // Both are set before Make, as the app knows whether it is the source channel as soon as it is
    // constructed.
    container.open_mode = 0;
    container.role = 1;
    return Make(ctx);
  }
  int32_t Activate() {
    tagHMFRect r{0, 0, 640, 360};
    return app->CreateActiveUI(&host, &r);
  }
  // Sends a type 2 message whose data is an array of words, with the source id in word 1. The
  // vector is held by value, so the words live until the call returns.
  void Stream(unsigned long message, std::vector<uint32_t> words) {
    app->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 2, message, words.data(), nullptr);
  }
  // Type 0 carries the session's own events: message 0 is joined, 1 is join failed and 3 is left,
  // as the states checked below show.
  void Session(unsigned long message, void* data = nullptr) {
    app->RouteMessage(MODULE_TYPE_STREAMING, MODULE_TYPE_OBJECT, 0, message, data, nullptr);
  }
  uint32_t Source_id() { return app->manager().sourceId(); }

  StreamContainer container;
  platform::ui::View host{platform::gfx::Rect(0, 0, 800, 600)};
  CEmbedStreamApp* app = nullptr;
};

TEST_F(EmbedStreamAppTest, InterfacesAndExportsAnswer) {
  Make();
  void* out = nullptr;
  EXPECT_EQ(app->GetHMFInterface(HMF_IID_OBJECT_BASE, &out), 0);
  // The interfaces are separate bases of one object, so their addresses can differ. The answer
  // must be the pointer of the base asked for, because a void pointer cannot be adjusted later.
  EXPECT_EQ(out, static_cast<IHMFObjectBase*>(app));
  EXPECT_EQ(app->GetHMFInterface(HMF_IID_OBJECT_RUNTIME, &out), 0);
  EXPECT_EQ(out, static_cast<IHMFObjectRuntime*>(app));
  EXPECT_EQ(app->GetHMFInterface(HMF_IID_OBJECT_MSG_ROUTER, &out), 0);
  EXPECT_EQ(out, static_cast<IHMFMsgRouter*>(app));
  EXPECT_EQ(app->GetHMFInterface(HMF_IID_OBJECT_AUTHOR, &out), HMF_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(app->IsReleaseOnKillActive(HMF_USAGE_ONLINE), 0);
  EXPECT_EQ(app->OnNotify(99), -1);
}

TEST_F(EmbedStreamAppTest, ConstructionAsksForTheIdsAndStartsTheSession) {
  Source(HMF_CTX_NONE);
  ASSERT_GE(container.router.calls.size(), 2u);
  EXPECT_EQ(container.router.calls[0].type, 107u);
  EXPECT_EQ(container.router.calls[1].type, 101u);
  EXPECT_TRUE(app->manager().IsSourceChannel());
  EXPECT_EQ(app->manager().GetSVSState(), SVS_IDLE);
  EXPECT_TRUE(app->fileName().empty());  // context 0 reads properties 8 or 5
  app->Release();
  container.SetPersistText(5, u"/media/five.mov");
  Source(HMF_CTX_NONE);
  EXPECT_EQ(app->fileName(), "/media/five.mov");
  app->Release();
  // Property 5 is still set to five.mov, so eight.mov shows that 8 is read in preference to 5. A
  // restored context then takes the file handed to the constructor over both.
  container.SetPersistText(8, u"/media/eight.mov");
  Source(HMF_CTX_NONE);
  EXPECT_EQ(app->fileName(), "/media/eight.mov");
  app->Release();
  Source(HMF_CTX_RESTORED);
  EXPECT_EQ(app->fileName(), "/media/clip.mov");
}

TEST_F(EmbedStreamAppTest, WithoutARouterItAnswersAndPlaysLocallyButSendsNothing) {
  container.has_router = false;
  Source();
  EXPECT_EQ(Activate(), 0);
  ASSERT_NE(app->player(), nullptr);
  EXPECT_EQ(app->OnNotify(kSVSNotifyPlayState), -1);
  EXPECT_EQ(app->OnParameterData(0, nullptr, 0), 0);
  // No router: the start countdown's query counts as answered, and the
  // file opens locally.
  for (int i = 0; i < 5; ++i) Advance(100);
  EXPECT_NE(app->player()->movie(), nullptr);
  EXPECT_EQ(app->DestroyActiveUI(), 0);
  EXPECT_TRUE(container.router.calls.empty());
}

TEST_F(EmbedStreamAppTest, WithoutARuntimeItIsASourceWithoutAFile) {
  container.has_runtime = false;
  Make();
  EXPECT_TRUE(app->manager().IsSourceChannel());
  EXPECT_TRUE(app->fileName().empty());
  EXPECT_EQ(Activate(), 0);
  EXPECT_TRUE(container.sent.empty());
}

TEST(MediaContentKindTest, AudioExtensionsGiveOne) {
  EXPECT_EQ(MediaContentKindForFile("clip.MP3"), 1);
  // The last dot decides and case does not matter. A name that is only a dot and letters, like
  // .mp3, counts as having no extension and gives 3, the same as a name with no dot.
  EXPECT_EQ(MediaContentKindForFile("a.b.aiff"), 1);
  EXPECT_EQ(MediaContentKindForFile("clip.mov"), 3);
  EXPECT_EQ(MediaContentKindForFile("clip"), 3);
  EXPECT_EQ(MediaContentKindForFile(""), 3);
  EXPECT_EQ(MediaContentKindForFile(".mp3"), 3);
}

TEST_F(EmbedStreamAppTest, PlaybackModeFirstActivationRegistersOnce) {
  container.recorded_playback = true;
  Make(HMF_CTX_RESTORED, "/rec/clip.MP3");
  EXPECT_TRUE(app->playbackMode());
  EXPECT_EQ(app->mediaContentKind(), 1);
  container.router.calls.clear();
  Activate();
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERED);
  EXPECT_TRUE(AVPropertyTrue(app->player()->propertyWithKey(kAVMediaQVXModeProperty)));
  EXPECT_TRUE(app->player()->videoPlayer()->qvxMode());
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMediaMediaTypeProperty)), 1);
  EXPECT_EQ(container.router.CountOf(MM_MEDIASTREAMING_RENDER), 1u);
  const FakeRouter::Call* render = container.router.LastOfMessage(MM_MEDIASTREAMING_RENDER);
  tagMSRender r;
  std::memcpy(&r, render->record.data(), sizeof r);
  EXPECT_EQ(r.dwRenderType, 130u);
  EXPECT_EQ(r.pRenderView, app->player()->getListenRenderView());
  app->DestroyActiveUI();
  container.router.calls.clear();
  // The mode is switched off as a marker: the first activation turned it on, so finding it still
  // off after the second shows that the first-time setup did not run again.
  app->player()->SetQVXMode(false);
  Activate();
  // The render view goes again (it was removed), but no join of its own.
  EXPECT_FALSE(app->player()->videoPlayer()->qvxMode());
  EXPECT_EQ(container.router.CountOf(MM_MEDIASTREAMING_RENDER), 1u);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERED);
}

TEST_F(EmbedStreamAppTest, PlaybackMediaKindOfOtherFiles) {
  container.recorded_playback = true;
  for (const char* name : {"clip.mov", "clip", ""}) {
    Make(HMF_CTX_RESTORED, name);
    EXPECT_EQ(app->mediaContentKind(), 3) << name;
    app->Release();
    app = nullptr;
  }
}

TEST_F(EmbedStreamAppTest, SessionJoinActsOnlyInStateZero) {
  Make();
  Activate();
  app->manager().SetSVSState(SVS_REGISTERCHANNEL_PENDING);
  Session(0);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERCHANNEL_PENDING);
  app->manager().SetSVSState(SVS_IDLE);
  Session(0);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_SESSION_JOINED);
}

TEST_F(EmbedStreamAppTest, CountdownQueriesOnTheFifthTickThenRendersTheFile) {
  container.router.query_result_set = true;
  container.router.query_result = 0;  // joined: word 3 stays 0
  Source();
  Activate();
  EXPECT_EQ(app->countdown(), 5);
  // Taken after activation, which may send queries of its own, so the loop looks only at what the
  // ticks add. Each tick is 100 ms; four of them bring the countdown from 5 to 1 without a query.
  const int before = container.router.Queries(kSvsQuerySessionState);
  for (int tick = 1; tick <= 4; ++tick) {
    Advance(100);
    EXPECT_EQ(container.router.Queries(kSvsQuerySessionState), before) << tick;
  }
  EXPECT_EQ(app->countdown(), 1);
  Advance(100);
  // (The open turns the loop inside the tick: later ticks may ask again.)
  EXPECT_GE(container.router.Queries(kSvsQuerySessionState), before + 1);
  // The join it handed itself rendered the file: opened, published in
  // milliseconds, registered in whole seconds.
  ASSERT_NE(app->player()->movie(), nullptr);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_MEDIA_OPENED);
  ASSERT_EQ(container.published_data[0].size(), 12u);
  uint32_t info[3];
  std::memcpy(info, container.published_data[0].data(), 12);
  // StubMovie lasts 10000 units at 1000 to the second, so the published word is 10000 ms and the
  // registered duration is 10000 / 1000 = 10.
  EXPECT_EQ(info[0], 10000u);
  const FakeRouter::Call* reg = container.router.LastOfMessage(MM_MEDIASTREAMING_REGISTER);
  ASSERT_NE(reg, nullptr);
  tagMSRegister r;
  std::memcpy(&r, reg->record.data(), sizeof r);
  EXPECT_EQ(r.dwDuration, 10u);
  EXPECT_TRUE(app->durationRegistered());
}

TEST_F(EmbedStreamAppTest, AfterJoinFailedOnlyLeavingStillCounts) {
  Make();
  Activate();
  Session(1);  // null data: no limit check
  EXPECT_EQ(app->manager().GetSVSState(), SVS_JOIN_FAILED);
  EXPECT_TRUE(app->ignoreAll());
  // 0x01680280 packs the height in the upper half, 0x0168 = 360, and the width in the lower,
  // 0x0280 = 640. Without the failed join this sets the size properties; here the width stays
  // unset because the message is dropped.
  Stream(5, {0, Source_id(), 0, 0x01680280});
  EXPECT_EQ(app->player()->propertyWithKey(kAVMediaSizeWidthProperty), nullptr);
  app->player()->setPropertyWithKey(kAVMovieStatusProperty, int64_t(4));
  Session(3);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_LEFT_SESSION);
}

TEST_F(EmbedStreamAppTest, LeavingAfterJoinFailedPausesAPlayingSource) {
  container.router.query_result_set = true;
  Source();
  Activate();
  for (int i = 0; i < 5; ++i) Advance(100);
  ASSERT_NE(app->player()->movie(), nullptr);
  ASSERT_TRUE(app->player()->Play());
  Session(1);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_JOIN_FAILED);
  Stream(4, {0, Source_id(), 0, 0});
  EXPECT_EQ(app->manager().GetSVSState(), SVS_JOIN_FAILED);
  // The failure's status view paused it; the presenter plays on locally.
  ASSERT_TRUE(app->player()->Play());
  Session(3);
  EXPECT_NE(app->player()->GetStatus(), 4);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_LEFT_SESSION);
}

TEST_F(EmbedStreamAppTest, JoinFailedAtTheLimitStopsForAttendees) {
  Make();
  // The data word turns a plain failure into SVS_MAX_ATTENDEES. With null data, as in the tests
  // above, the same message gives SVS_JOIN_FAILED.
  uint32_t limit = 0xFE02;
  Session(1, &limit);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_MAX_ATTENDEES);
  EXPECT_TRUE(Traced("reach max limit!"));
}

TEST_F(EmbedStreamAppTest, SourceThatLeavesPausesAndTellsEverybody) {
  Source();
  Activate();
  container.sent.clear();
  Session(3);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_LEFT_SESSION);
  ASSERT_EQ(container.sent.size(), 1u);
  // The first word is the block's own length, 8 bytes, and the second is the command, 3, which
  // puts a listener into SVS_JOIN_FAILED when it comes from the presenter.
  EXPECT_EQ(container.sent[0].bytes, Hex("08000000 03000000"));
  EXPECT_TRUE(container.sent[0].to_all);
}

TEST_F(EmbedStreamAppTest, ListenerRegistersWholeSecondsFromThePublishedDuration) {
  Make();
  Activate();
  // 2500 ms is 2.5 s and is cut, not rounded, to 2. The player's duration gets the same whole
  // number, 2.0, rather than the exact 2.5.
  const uint32_t info[3] = {2500, 3, 1};
  app->OnParameterData(0, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(info)), 12);
  EXPECT_TRUE(app->durationRegistered());
  EXPECT_EQ(app->manager().duration(), 2u);
  EXPECT_EQ(AVPropertyFloat(app->player()->propertyWithKey(kAVMovieDurationProperty)), 2.0);
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMediaMediaTypeProperty)), 1);
  // Once only.
  const uint32_t again[3] = {9000, 3, 1};
  app->OnParameterData(0, reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(again)), 12);
  EXPECT_EQ(app->manager().duration(), 2u);
}

TEST_F(EmbedStreamAppTest, CrashMarkGivesTheProviderCrashStatus) {
  Make();
  Activate();
  // Parameter 1 has no content here: its arrival alone is the mark. The loop then runs for 200 ms
  // before the status view is read.
  app->OnParameterData(1, nullptr, 0);
  Advance(200);
  EXPECT_EQ(app->player()->videoPlayer()->StatusViewType(), 205);
}

TEST_F(EmbedStreamAppTest, PlayStatusAboveFiveLeavesThePlayerAlone) {
  Make();
  Activate();
  Stream(3, {0, Source_id(), 6});
  EXPECT_EQ(app->player()->propertyWithKey(kAVMovieStatusProperty), nullptr);
  Stream(3, {0, Source_id(), 1});
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMovieStatusProperty)), 3);
  Stream(3, {0, Source_id() + 1, 0});
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMovieStatusProperty)), 3);
}

TEST_F(EmbedStreamAppTest, VideoInformationOfKindOneOrTheSameSizeDoesNotReposition) {
  Make();
  Activate();
  Stream(5, {0, Source_id(), 1, 0x01680280});
  EXPECT_EQ(app->player()->propertyWithKey(kAVMediaSizeWidthProperty), nullptr);
  Stream(5, {0, Source_id(), 0, 0x01680280});
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMediaSizeWidthProperty)), 640);
  EXPECT_EQ(AVPropertyInt(app->player()->propertyWithKey(kAVMovieSizeHeightProperty)), 360);
}

TEST_F(EmbedStreamAppTest, RenderSizeForAnotherSourceOrZeroWidthAnswersMinusOne) {
  Make();
  Activate();
  std::map<std::string, platform::NotificationValue> info{{"MSVideoRenderSourceID", int64_t(Source_id() + 1)},
                                                         {"MSVideoRenderWidth", int64_t(320)},
                                                         {"MSVideoRenderHeight", int64_t(240)}};
  EXPECT_EQ(app->OnNotify(kSVSNotifyRenderSize, &info), -1);
  // One entry is put right at a time, so each refusal has a single cause: first the foreign id,
  // then the zero width. The width property still being null shows that neither left a partial
  // size.
  info["MSVideoRenderSourceID"] = int64_t(Source_id());
  info["MSVideoRenderWidth"] = int64_t(0);
  EXPECT_EQ(app->OnNotify(kSVSNotifyRenderSize, &info), -1);
  EXPECT_EQ(app->player()->propertyWithKey(kAVMediaSizeWidthProperty), nullptr);
  info["MSVideoRenderWidth"] = int64_t(320);
  EXPECT_EQ(app->OnNotify(kSVSNotifyRenderSize, &info), 0);
  EXPECT_EQ(app->OnNotify(kSVSNotifyRenderSize, &info), -1);  // the same size
}

TEST_F(EmbedStreamAppTest, ChannelStatusesMoveTheState) {
  Make();
  Activate();
  // The channel status is in word 3: 0 gives pending, 2 gives registered, and 3 leaves a
  // registered channel as it is.
  Stream(4, {0, Source_id(), 0, 0});
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERCHANNEL_PENDING);
  Stream(4, {0, Source_id(), 0, 2});
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERED);
  EXPECT_EQ(app->player()->videoPlayer()->StatusViewType(), 1);
  Stream(4, {0, Source_id(), 0, 3});
  EXPECT_EQ(app->manager().GetSVSState(), SVS_REGISTERED);
  // A reconnect asks for the media information again.
  container.parameter_requests.clear();
  Stream(4, {0, Source_id(), 0, 0});
  EXPECT_EQ(container.parameter_requests, std::vector<unsigned long>{0});
}

TEST_F(EmbedStreamAppTest, PresenterSourceInJoinFailedAnswersTheAsker) {
  Source();
  Session(1);
  container.sent.clear();
  // Twelve bytes: length 12, command 2, and the asking user 7. The answer goes to that user alone,
  // not to all.
  auto block = Hex("0C000000 02000000 07000000");
  app->OnCommandData(block.data(), block.size(), 7, 0);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_EQ(container.sent[0].user, 7u);
  EXPECT_FALSE(container.sent[0].to_all);
  EXPECT_EQ(container.sent[0].bytes, Hex("08000000 03000000"));
  // Too short for its command, or a length word that lies: ignored.
  auto short_block = Hex("08000000 02000000");
  // This block tells its true length, 8, but lacks the user word that command 2 carries. The next
  // one claims 16 bytes and has 12.
  app->OnCommandData(short_block.data(), short_block.size(), 7, 0);
  auto lying = Hex("10000000 02000000 07000000");
  app->OnCommandData(lying.data(), lying.size(), 7, 0);
  EXPECT_EQ(container.sent.size(), 1u);
}

TEST_F(EmbedStreamAppTest, JoinFailedCommandCountsOnlyFromThePresenter) {
  container.presenter_id = 1;
  Make();
  Activate();
  auto block = Hex("08000000 03000000");
  // The third argument is the sender: user 5 is not the presenter, 1, so the same bytes change
  // nothing until user 1 sends them.
  app->OnCommandData(block.data(), block.size(), 5, 0);  // another attendee
  EXPECT_EQ(app->manager().GetSVSState(), SVS_IDLE);
  EXPECT_FALSE(app->ignoreAll());
  app->OnCommandData(block.data(), block.size(), 1, 0);
  EXPECT_EQ(app->manager().GetSVSState(), SVS_JOIN_FAILED);
  EXPECT_TRUE(app->ignoreAll());
}

TEST_F(EmbedStreamAppTest, ListenerAsksThePresenterWhetherTheJoinFailed) {
  container.presenter_id = 1;
  container.local_id = 2;
  Make();
  Activate();
  ASSERT_FALSE(container.sent.empty());
  EXPECT_EQ(container.sent[0].user, 1u);
  // Length 12, command 2, then the local user id 2, which tells the presenter whom to answer. The
  // two parameter requests are for the media information, 0, and the crash mark, 1.
  EXPECT_EQ(container.sent[0].bytes, Hex("0C000000 02000000 02000000"));
  EXPECT_EQ(container.parameter_requests, (std::vector<unsigned long>{0, 1}));
}

TEST_F(EmbedStreamAppTest, DestroyActiveUIKeepsTheLastStates) {
  Make();
  Activate();
  app->DestroyActiveUI();
  for (unsigned long id : {1058ul, 1062ul, 1056ul}) {
    ASSERT_TRUE(container.transient.count(id)) << id;
    EXPECT_EQ(container.transient[id].vt, uint32_t(HMF_VT_I4)) << id;
  }
  for (unsigned long id : {1063ul, 1057ul}) {
    ASSERT_TRUE(container.transient.count(id)) << id;
    EXPECT_EQ(container.transient[id].vt, uint32_t(HMF_VT_I1)) << id;
  }
  EXPECT_EQ(container.LocalStatus(802), 0u);
  // Clearing the document: the statuses are left alone.
  container.statuses.clear();
  // The app hears the usage mode in this call, so it comes before the two that act on it.
  app->IsReleaseOnKillActive(HMFUsageMode(11));
  app->OnKillActive();
  app->DestroyActiveUI();
  EXPECT_TRUE(container.statuses.empty());
}

TEST_F(EmbedStreamAppTest, PlayPermissionQuery) {
  Source();
  int32_t allowed = -1;
  EXPECT_EQ(app->OnNotify(kSVSNotifyAllowPlay, &allowed), 0);
  EXPECT_EQ(allowed, 1);  // the presets stand
  const FakeRouter::Call* q = container.router.LastOfMessage(MM_MEDIASTREAMING_QUERY);
  ASSERT_NE(q, nullptr);
  // Eight words, low byte first: 1, -1, 0x2710 = 10000, 1 and four zeros. The router copies them
  // before it writes any answer, so these are the presets.
  EXPECT_EQ(q->record, Hex("01000000 FFFFFFFF 10270000 01000000 00000000 00000000 00000000 00000000"));
  // Words 1 and 3 now come back as 0 in place of the presets -1 and 1, and play is refused.
  container.router.query_answer[1] = 0;
  container.router.query_answer[3] = 0;
  EXPECT_EQ(app->OnNotify(kSVSNotifyAllowPlay, &allowed), 0);
  EXPECT_EQ(allowed, 0);
  EXPECT_EQ(app->OnNotify(kSVSNotifyAllowPlay, nullptr), -1);
}

TEST_F(EmbedStreamAppTest, ContextZeroMakesItsOwnView) {
  Make(HMF_CTX_NONE);
  // The rectangle holds edges, not a size: 330 - 10 gives the width 320 and 260 - 20 the height
  // 240.
  tagHMFRect r{10, 20, 330, 260};
  ASSERT_EQ(app->CreateActiveUI(&host, &r), 0);
  ASSERT_NE(app->ownView(), nullptr);
  EXPECT_EQ(app->ownView()->superview(), &host);
  EXPECT_EQ(app->ownView()->frame(), platform::gfx::Rect(10, 20, 320, 240));
  EXPECT_TRUE(AVPropertyTrue(app->player()->propertyWithKey(kAVMovieEmbedMode)));
  app->DestroyActiveUI();
  EXPECT_EQ(app->ownView()->superview(), nullptr);
  EXPECT_EQ(app->CreateActiveUI(nullptr, &r), HMF_E_NOTAVAILABLE);
}

}  // namespace
