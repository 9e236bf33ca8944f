#include "embedded/inlayplayer/inlay_player_app.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "embedded/inlayplayer/tests/script_player.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/hex_bytes.h"
#include "platform/ui/view.h"

using inlay_testing::FakeContainer;
using inlay_testing::ScriptPlayer;
using qvx_testing::Hex;

namespace {

class InlayAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CInlayPlayerApp::SetPlayerFactoryForTesting([this](int kind) -> std::unique_ptr<CBaseCtrlView> {
      kinds.push_back(kind);
      auto p = std::make_unique<ScriptPlayer>();
      player = p.get();
      return p;
    });
    platform::RunLoop::Main().SetClock(&clock);
    clock.Set(std::chrono::seconds(100));
  }
  void TearDown() override {
    if (app) app->Release();
    CInlayPlayerApp::SetPlayerFactoryForTesting(nullptr);
    platform::RunLoop::Main().SetClock(nullptr);
  }

  // An object on an address, its active UI created.
  void Make(const char* type, HMFCtx ctx = HMF_CTX_CREATED, const char* data1 = "http://m.example/a.flv") {
    bool accepted = false;
    app = new CInlayPlayerApp(&container, type, ctx, const_cast<char*>(data1), nullptr, accepted);
    ASSERT_TRUE(accepted);
    tagHMFRect r{10, 20, 330, 260};
    ASSERT_EQ(app->CreateActiveUI(&parent, &r), 0);
    container.sent.clear();
  }
  void MakePresenter(const char* type) {
    container.role = 1;
    container.local_id = 1;
    container.presenter_id = 1;
    Make(type);
  }
  void Deliver(const std::vector<uint8_t>& bytes, unsigned long from) {
    std::vector<uint8_t> copy = bytes;
    app->OnCommandData(copy.data(), copy.size(), from, 0);
  }

  platform::ManualClock clock;
  FakeContainer container;
  platform::ui::View parent{platform::gfx::Rect(0, 0, 800, 600)};
  CInlayPlayerApp* app = nullptr;
  ScriptPlayer* player = nullptr;
  std::vector<int> kinds;
};

const std::vector<uint8_t> kSceneRecord = Hex(
    "28000000 0A000000 04000000 00000000 00000000 88130000 00000000 00000000 00000000 01000000");

TEST_F(InlayAppTest, ObjectTypeNamesChooseTheKind) {
  struct Case {
    const char* type;
    int kind;
  };
  for (const Case& c : {Case{"TandorVdo", 1}, Case{"TandorAud", 1}, Case{"TandorFlh", 2},
                        Case{"tandorvdo", 3}, Case{"TandorWeb", 3}, Case{nullptr, 3}}) {
    EXPECT_EQ(CInlayPlayerApp::PlayerKindOf(c.type), c.kind) << (c.type ? c.type : "(null)");
  }
  Make("TandorAud");
  EXPECT_EQ(kinds, std::vector<int>{1});
  tagHMFSize size{7, 7};
  EXPECT_EQ(app->GetFitSize(&size), 0);
  EXPECT_EQ(size.cx, 600);
  EXPECT_EQ(size.cy, 500);
  EXPECT_EQ(app->GetFitSize(nullptr), 0);
}

TEST_F(InlayAppTest, ContextThreeMakesNoPlayerButAnswers) {
  bool accepted = false;
  app = new CInlayPlayerApp(&container, "TandorVdo", static_cast<HMFCtx>(3), nullptr, nullptr, accepted);
  tagHMFRect r{0, 0, 100, 100};
  EXPECT_EQ(app->CreateActiveUI(&parent, &r), 0);
  EXPECT_EQ(app->GetPlayer(), nullptr);
  EXPECT_TRUE(kinds.empty());
  EXPECT_EQ(app->OnCommandData(const_cast<uint8_t*>(kSceneRecord.data()), kSceneRecord.size(), 1, 0), 0);
  EXPECT_EQ(app->DestroyActiveUI(), 0);
  EXPECT_EQ(app->CreateActiveUI(nullptr, &r), HMF_E_NOTAVAILABLE);
  void* out = &r;
  EXPECT_EQ(app->GetHMFInterface(static_cast<HMFInterfaceID>(9), &out), HMF_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(InlayAppTest, PresenterSceneRecordDrivesThePlayer) {
  Make("TandorVdo");
  player->log.clear();
  Deliver(kSceneRecord, container.presenter_id);
  EXPECT_EQ(player->log, (std::vector<std::string>{"flash 0,0,1", "scene 4 5000"}));

  // One byte more in the length field than delivered: ignored.
  player->log.clear();
  auto longer = kSceneRecord;
  longer[0] = 0x29;
  Deliver(longer, container.presenter_id);
  EXPECT_TRUE(player->log.empty());
}

TEST_F(InlayAppTest, OnlyThePresenterOrARecordingSteersTheScene) {
  Make("TandorVdo");
  player->log.clear();
  Deliver(kSceneRecord, 3);  // another attendee
  EXPECT_TRUE(player->log.empty());
  container.recorded_playback = true;
  Deliver(kSceneRecord, 0);  // a recorded playback replays it
  EXPECT_EQ(player->log, (std::vector<std::string>{"flash 0,0,1", "scene 4 5000"}));
}

TEST_F(InlayAppTest, PresenterAnswersASceneRequestToTheAskerOnly) {
  MakePresenter("TandorVdo");
  player->SetStatus(VIDEO_STATUS_PLAYING);
  player->SetPosition(1200);
  Deliver(Hex("0C000000 09000000 07000000"), 7);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_EQ(container.sent[0].user, 7u);
  EXPECT_FALSE(container.sent[0].to_all);
  // The whole record goes, as the receiver's length check needs.
  EXPECT_EQ(container.sent[0].bytes,
            Hex("28000000 0A000000 04000000 00000000 00000000 B0040000 00000000 00000000 00000000 "
                "01000000"));
}

TEST_F(InlayAppTest, AttendeeIgnoresSceneRequests) {
  Make("TandorVdo");
  Deliver(Hex("0C000000 09000000 07000000"), 7);
  EXPECT_TRUE(container.sent.empty());
}

TEST_F(InlayAppTest, AttendeeAsksForTheSceneOnItsFirstStateChange) {
  Make("TandorFlh");
  app->OnStateChange(player, VIDEO_STATUS_NONE, VIDEO_STATUS_STOPPED);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_EQ(container.sent[0].user, container.presenter_id);
  EXPECT_EQ(container.sent[0].bytes, Hex("0C000000 09000000 02000000"));
  app->OnStateChange(player, VIDEO_STATUS_STOPPED, VIDEO_STATUS_PLAYING);
  EXPECT_EQ(container.sent.size(), 1u);
}

TEST_F(InlayAppTest, StopOfAUrlObjectThatLastPlayedSendsNothing) {
  MakePresenter("TandorVdo");
  player->SetStatus(VIDEO_STATUS_PLAYING);
  player->MarkPlayed();
  app->SetRemoteScene(2, nullptr, false, tagFlashProps{}, kAllUsers);
  EXPECT_TRUE(container.sent.empty());
  player->SetUIStopFlag(true);  // the user pressed stop: it goes, and the flag is spent
  app->SetRemoteScene(2, nullptr, false, tagFlashProps{}, kAllUsers);
  EXPECT_EQ(container.sent.size(), 1u);
  EXPECT_FALSE(player->GetUIStopFlag());
  container.connected = false;  // nothing goes while not connected
  app->SetRemoteScene(3, nullptr, false, tagFlashProps{}, kAllUsers);
  EXPECT_EQ(container.sent.size(), 1u);
}

TEST_F(InlayAppTest, StatisticsRefreshIsThrottledOnTheClock) {
  container.users = {1, 2, 3};
  container.statuses[2][800] = 1;
  MakePresenter("TandorVdo");
  clock.Set(std::chrono::seconds(200));
  app->OnStatusChanged(2, 800, 1, nullptr);
  EXPECT_EQ(app->Statistic().nHandled, 1u);
  EXPECT_EQ(app->Statistic().nOtherUsers, 2u);
  EXPECT_FALSE(app->IsRefreshPending());

  container.statuses[3][800] = 1;
  container.statuses[3][802] = 1;
  clock.Advance(std::chrono::milliseconds(500));
  app->OnStatusChanged(3, 800, 1, nullptr);
  EXPECT_TRUE(app->IsRefreshPending());
  EXPECT_EQ(app->Statistic().nHandled, 1u);

  clock.Advance(std::chrono::milliseconds(500));  // 1000 ms after the first: not yet
  app->OnIdle();
  EXPECT_EQ(app->Statistic().nHandled, 1u);
  clock.Advance(std::chrono::milliseconds(1));
  app->OnIdle();
  EXPECT_FALSE(app->IsRefreshPending());
  EXPECT_EQ(app->Statistic().nHandled, 2u);
  EXPECT_EQ(app->Statistic().nCannotPlay, 1u);
  EXPECT_EQ(player->last_statistic, app->Statistic());
  EXPECT_EQ(app->GetAttendeeDownNum(), 2u);
}

TEST_F(InlayAppTest, LastStateRoundTripsThroughTheContainer) {
  Make("TandorVdo");
  tagVideoStatus s;
  s.nStatus = 3;
  s.bFullScreen = 1;
  s.pos = 4200;
  s.flash = tagFlashProps{7, 8, 9};
  app->SetLstStates(s);
  EXPECT_EQ(container.transient[kPropLastFullScreen].vt, static_cast<uint32_t>(HMF_VT_I1));
  EXPECT_EQ(container.transient[kPropLastPosition].lVal, 4200);
  tagVideoStatus back;
  ASSERT_TRUE(app->GetLstStates(back));
  EXPECT_EQ(back.nStatus, 3);
  EXPECT_EQ(back.bFullScreen, 1);
  EXPECT_EQ(back.pos.m_nValue, 4200);
  EXPECT_EQ(back.flash, (tagFlashProps{7, 8, 9}));

  // A property of the wrong variant type leaves its field alone.
  container.SetTransient(kPropLastStatus, HMF_VT_I1, 4);
  container.SetTransient(kPropLastFullScreen, HMF_VT_I4, 0);
  tagVideoStatus mixed;
  mixed.nStatus = 11;
  mixed.bFullScreen = 5;
  ASSERT_TRUE(app->GetLstStates(mixed));
  EXPECT_EQ(mixed.nStatus, 11);
  EXPECT_EQ(mixed.bFullScreen, 5);
  EXPECT_EQ(mixed.pos.m_nValue, 4200);
}

TEST_F(InlayAppTest, PlayStateIsRememberedAndResumed) {
  Make("TandorVdo");
  player->SetStatus(VIDEO_STATUS_PAUSED);
  player->SetPosition(900);
  app->DestroyActiveUI();
  EXPECT_EQ(app->GetPlayer(), nullptr);
  EXPECT_EQ(container.transient[kPropLastStatus].lVal, 3);
  tagHMFRect r{0, 0, 100, 100};
  ASSERT_EQ(app->CreateActiveUI(&parent, &r), 0);
  EXPECT_NE(std::find(player->log.begin(), player->log.end(), "scene 3 900"), player->log.end());
}

TEST_F(InlayAppTest, DownloadProgressText) {
  Make("TandorVdo");
  struct Case {
    unsigned long done, total;
    const char* text;  // null: complete, no progress text
  };
  const Case cases[] = {{50, 80, "Loading ... 62%"}, {50, 99, "Loading ... 50%"}, {0, 99, "Loading ... 0%"},
                        {0, 0, nullptr}};
  for (const Case& c : cases) {
    player->statuses.clear();
    app->OnFileDownloadProgress(0, nullptr, nullptr, c.done, c.total, nullptr);
    if (c.text != nullptr) {
      ASSERT_EQ(player->statuses.size(), 1u);
      EXPECT_EQ(player->statuses[0], c.text);
      EXPECT_TRUE(app->IsLoading());
      EXPECT_EQ(container.LocalStatus(kStatusHandled), 0u);
    } else {
      EXPECT_TRUE(player->statuses.empty());
      EXPECT_FALSE(app->IsLoading());
      EXPECT_EQ(container.LocalStatus(kStatusHandled), 1u);
    }
  }
}

TEST_F(InlayAppTest, DownloadIsIgnoredWhenThisUserOpenedTheDocument) {
  container.open_mode = 0;
  Make("TandorVdo");
  app->OnFileDownloadProgress(0, nullptr, nullptr, 1, 2, nullptr);
  EXPECT_TRUE(app->IsBeforeLoading());
  EXPECT_TRUE(player->statuses.size() <= 1u);  // only the connecting text of the render
}

TEST_F(InlayAppTest, CompletedDownloadAttachesPlayableFilesOnly) {
  Make("TandorVdo");
  player->attached.clear();
  wchar_t flv[] = L"/tmp/dl/Clip.FLV";
  app->OnFileDownloadProgress(0, flv, flv, 10, 10, nullptr);
  ASSERT_EQ(player->attached.size(), 1u);
  EXPECT_EQ(player->attached[0], "file:///tmp/dl/Clip.FLV");
  EXPECT_TRUE(app->IsOpened());
  EXPECT_FALSE(player->FileMissing());
  wchar_t mov[] = L"/tmp/dl/clip.doc";
  testing::internal::CaptureStderr();
  app->OnFileDownloadProgress(0, mov, mov, 10, 10, nullptr);
  EXPECT_EQ(player->attached.size(), 1u);
  EXPECT_TRUE(player->FileMissing());
  // The notice shown instead is said once for the name.
  app->OnFileDownloadProgress(0, mov, mov, 10, 10, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Embedded movie /tmp/dl/clip.doc of the document channel: no format it plays goes by that name; "
            "a notice is shown instead\n");
}

TEST_F(InlayAppTest, PresenterErrorHidesAndMarksTheStatuses) {
  Make("TandorVdo");
  std::vector<uint8_t> data = Hex("2A000000");
  app->OnParameterData(2, data.data(), data.size());
  EXPECT_FALSE(app->IsPresenterError());
  app->OnParameterData(1, data.data(), data.size());
  EXPECT_TRUE(app->IsPresenterError());
  EXPECT_EQ(app->PresenterError(), 42);
  EXPECT_EQ(container.LocalStatus(kStatusCannotPlay), 1u);
  EXPECT_FALSE(app->IsVisible());
  EXPECT_EQ(player->log.back(), "scene 2 null");
  // Shorter than its code: no code, no fault.
  app->OnParameterData(1, data.data(), 2);
  EXPECT_EQ(app->PresenterError(), 0);
}

TEST_F(InlayAppTest, WebCommandFromThePresenterNavigatesAttendeesOnly) {
  Make("TandorWeb");
  const auto navigate = Hex("01000000 6100 2E00 6300 6F00 6D00 0000");
  Deliver(navigate, 3);  // not the presenter
  EXPECT_EQ(container.persist_sets, 0);
  EXPECT_TRUE(player->attached.size() <= 1u);
  const size_t before = player->attached.size();
  Deliver(navigate, container.presenter_id);
  ASSERT_EQ(player->attached.size(), before + 1);
  EXPECT_EQ(player->attached.back(), "http://a.com");
  EXPECT_EQ(container.PersistText(HMF_PROP_URL), u"a.com");
  EXPECT_EQ(app->CurrentURL(), u"a.com");

  // Malformed: odd payload, no terminator; nothing changes.
  Deliver(Hex("01000000 6200 00"), container.presenter_id);
  Deliver(Hex("01000000 6200"), container.presenter_id);
  EXPECT_EQ(player->attached.size(), before + 1);
  EXPECT_EQ(container.persist_sets, 1);
}

TEST_F(InlayAppTest, PresenterAnswersAnAddressRequest) {
  MakePresenter("TandorWeb");
  app->OnNavigateComplete("http://b.org/x%20y", true);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_TRUE(container.sent[0].to_all);
  std::u16string a;
  CWebCommand c;
  ASSERT_TRUE(CWebCommand::Parse(container.sent[0].bytes, c));
  ASSERT_TRUE(c.address(a));
  EXPECT_EQ(a, u"http://b.org/x y");
  container.sent.clear();
  Deliver(Hex("02000000"), 9);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_EQ(container.sent[0].user, 9u);
  EXPECT_EQ(container.sent[0].bytes, CWebCommand::BuildNavigate(u"http://b.org/x y"));
}

TEST_F(InlayAppTest, AttendeeAsksForTheAddressWhenItsPageComesUp) {
  Make("TandorWeb");
  app->OnNavigateComplete(nullptr, false);
  ASSERT_EQ(container.sent.size(), 1u);
  EXPECT_EQ(container.sent[0].user, container.presenter_id);
  EXPECT_EQ(container.sent[0].bytes, Hex("02000000"));
}

TEST_F(InlayAppTest, MuteEverybodyWhilePlayingWhenAsked) {
  container.SetPersistInt(3, 1);
  MakePresenter("TandorVdo");
  app->OnMute(true);
  app->OnMute(false);
  EXPECT_EQ(container.mute_all, (std::vector<unsigned char>{1, 0}));
}


TEST_F(InlayAppTest, MediaFromTheCreationArguments) {
  char path[] = "/tmp/inlay_media_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    const char* what;
    HMFCtx ctx;
    const char* data1;
    const char* data2;
    bool url;
    std::wstring media, local, org;
  };
  const std::wstring wpath(path, path + std::strlen(path));
  const Case cases[] = {
      {"saved file", HMF_CTX_CREATED, "http://src/a.flv", path, false, L"", wpath, L"http://src/a.flv"},
      {"address", HMF_CTX_RESTORED, "http://a.com/x", nullptr, true, L"http://a.com/x", L"", L""},
      {"existing file", HMF_CTX_CREATED, path, nullptr, false, L"", wpath, L""},
      {"missing file is dropped", HMF_CTX_CREATED, "/nonexistent/inlay.flv", nullptr, false, L"", L"", L""},
  };
  for (const Case& c : cases) {
    bool accepted = false;
    CInlayPlayerApp o(&container, "TandorVdo", c.ctx, const_cast<char*>(c.data1),
                      const_cast<char*>(c.data2), accepted);
    EXPECT_EQ(o.IsURLMedia(), c.url) << c.what;
    EXPECT_EQ(std::wstring(o.GetLocation()), c.media) << c.what;
    EXPECT_EQ(std::wstring(o.LocalFile() ? o.LocalFile() : L""), c.local) << c.what;
    EXPECT_EQ(std::wstring(o.OrgName()), c.org) << c.what;
  }
  unlink(path);
}

TEST_F(InlayAppTest, MediaFromTheSavedProperties) {
  container.SetPersistText(5, u"www.site.org");
  {
    bool accepted = false;
    CInlayPlayerApp web(&container, "TandorWeb", HMF_CTX_NONE, nullptr, nullptr, accepted);
    EXPECT_TRUE(web.IsURLMedia());  // any text is an address for a web page
    EXPECT_EQ(std::wstring(web.GetLocation()), L"www.site.org");
    CInlayPlayerApp movie(&container, "TandorVdo", HMF_CTX_NONE, nullptr, nullptr, accepted);
    EXPECT_FALSE(movie.IsURLMedia());
    EXPECT_EQ(std::wstring(movie.GetLocation()), L"www.site.org");
  }
  container.SetPersistText(8, u"/local/clip.flv");
  bool accepted = false;
  CInlayPlayerApp movie(&container, "TandorVdo", HMF_CTX_NONE, nullptr, nullptr, accepted);
  EXPECT_EQ(std::wstring(movie.GetLocation()), L"/local/clip.flv");
  EXPECT_EQ(std::wstring(movie.LocalFile()), L"/local/clip.flv");
  EXPECT_EQ(std::wstring(movie.OrgName()), L"www.site.org");
}

TEST_F(InlayAppTest, LocalStatusesFollowTheLifecycle) {
  Make("TandorVdo");
  EXPECT_EQ(container.LocalStatus(kStatusHandled), 0u);
  app->OnKillActive();
  EXPECT_EQ(container.LocalStatus(kStatusHandled), 1u);
  EXPECT_EQ(container.LocalStatus(kStatusNotViewing), 1u);
  app->OnSetActive(0);
  EXPECT_EQ(container.LocalStatus(kStatusNotViewing), 0u);
  app->OnError(104, false, nullptr);
  EXPECT_FALSE(app->IsBeforeLoading());
  EXPECT_EQ(container.LocalStatus(kStatusCannotPlay), 1u);
  EXPECT_FALSE(app->IsVisible());
  app->DestroyActiveUI();
  for (unsigned long id = kStatusHandled; id <= kStatus803; ++id) EXPECT_EQ(container.LocalStatus(id), 0u) << id;
}

TEST_F(InlayAppTest, PresenterDropsItsParameterDataWithItsActiveUI) {
  MakePresenter("TandorVdo");
  EXPECT_EQ(container.parameter_requests, std::vector<unsigned long>{1});
  std::vector<uint8_t> error = Hex("05000000");
  app->OnPubDataBlock(1, error.data(), error.size(), nullptr);
  EXPECT_EQ(container.published, std::vector<unsigned long>{1});
  EXPECT_EQ(app->PresenterError(), 5);
  app->DestroyActiveUI();
  EXPECT_EQ(container.remove_all_parameters, 1);
}

TEST_F(InlayAppTest, FullScreenIsRememberedWhenBothFlagsAreSet) {
  container.SetPersistInt(1, 1);
  container.SetPersistInt(2, 1);
  Make("TandorVdo");
  player->SetStatus(VIDEO_STATUS_PLAYING);
  app->DestroyActiveUI();
  EXPECT_EQ(container.transient[kPropLastFullScreen].bVal, 1);
  EXPECT_EQ(container.transient[kPropLastStatus].lVal, 4);
  app->OnStartSlideShow();
  EXPECT_EQ(app->LastState().nStatus, 1);
  EXPECT_EQ(app->LastState().pos.m_nValue, -1);
}

TEST_F(InlayAppTest, UsersChangeTenEndsTheAgendaAnswer) {
  container.open_mode = 2;
  MakePresenter("TandorVdo");
  EXPECT_TRUE(app->IsAgendaDoc());
  app->OnUsersChanged(static_cast<HMFUsersChange>(10), 0);
  EXPECT_FALSE(app->IsAgendaDoc());
  ASSERT_EQ(container.sent.size(), 1u);  // a presenter sends its scene to everybody
  EXPECT_TRUE(container.sent[0].to_all);
}

TEST_F(InlayAppTest, PresenterSeeksAreSentToEverybody) {
  MakePresenter("TandorVdo");
  const CVideoPos at(777);
  app->SetScene(6, &at);
  app->SetScene(6, nullptr);
  app->SetScene(4, &at);
  ASSERT_EQ(container.sent.size(), 1u);
  CSceneRecord r;
  ASSERT_TRUE(CSceneRecord::Parse(container.sent[0].bytes, r));
  EXPECT_EQ(r.scene().nStatus, 6);
  EXPECT_EQ(r.scene().pos.m_nValue, 777);
}

TEST_F(InlayAppTest, WebPageInContextZeroReportsNoNavigation) {
  CInlayPlayerApp::SetPlayerFactoryForTesting(nullptr);  // the real web player
  container.SetPersistText(5, u"a.com");
  bool accepted = false;
  app = new CInlayPlayerApp(&container, "TandorWeb", HMF_CTX_NONE, nullptr, nullptr, accepted);
  tagHMFRect r{0, 0, 200, 100};
  ASSERT_EQ(app->CreateActiveUI(&parent, &r), 0);
  // The page was attached, but no command announced it.
  auto* web = dynamic_cast<CWebCtrlView*>(app->GetPlayer());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->GetMoviePath(), "http://a.com");
  EXPECT_TRUE(container.sent.empty());
  EXPECT_EQ(container.block_progress.size(), 1u);  // an address marks its download complete
}

}  // namespace
