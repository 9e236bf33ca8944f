/*
 * Checks the document bundle from outside: input, host commands and notifications go in, and the
 * tests read what came out. The fixture supplies a window, a host view and an engine whose calls
 * are logged as text and whose answers are preset by name. Start brings up playback, while
 * StartLive also takes a host sink that logs what the host is told. Most checks compare whole log
 * strings, so the order and form of the arguments count as well as the call. Module and UI manager
 * exist between a start and the teardown, and several tests pin down what happens outside that
 * span or at its edges.
 */
#include "documentshare/pdui/pd_bundle.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_remote_view.h"
#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/modal.h"
#include "platform/ui/mouse_event.h"

namespace pdui_test {
namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

// Type and location are set and the other fields keep the defaults of MouseEvent, so button and
// modifier handling is not exercised through this helper.
MouseEvent Mouse(MouseEvent::Type type, double x, double y) {
  MouseEvent e;
  e.type = type;
  e.location = {x, y};
  return e;
}

// The comparison yields 0 or 1, so adding it counts the matching operations.
size_t CountOps(const RecordingContext& rec, RecordingContext::OpKind kind) {
  size_t n = 0;
  for (const auto& op : rec.ops()) n += op.kind == kind;
  return n;
}

// In playback neither the engine nor the current tool may see input on the canvas, yet the
// thumbnails must still answer. The layout pass comes before the clicks because the test picks its
// targets by position: x 500 has to fall on the canvas and x 50.5 on the thumbnails.
TEST_F(PduiTest, PlaybackIgnoresCanvasInputButNotThumbnailInput) {
  Start();
  Ui()->PDChangeThumbnailView();
  Container()->LayoutView();
  std::vector<std::string> tool_log;
  Ui()->GetPDAnnoManage().SetCurrentToolForTesting(std::make_unique<RecordingTool>(&tool_log));
  // Startup and the change of view may have logged calls of their own; clearing them makes the
  // empty log below a statement about the input alone.
  engine_->calls.clear();
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 500, 300));  // the canvas
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kUp, 500, 300));
  window_->DispatchKeyEvent(KeyEvent::Character(" "));
  EXPECT_TRUE(engine_->calls.empty());
  EXPECT_TRUE(tool_log.empty());

  // The engine receives whole numbers: 50.5 is logged as 50.
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 50.5, 40));  // the thumbnails
  EXPECT_EQ(engine_->calls, std::vector<std::string>{"PDWbSortCanvasMouseDown 50 40"});
  // This key follows a click on the thumbnails and reaches the sort view as code 34, whereas the
  // space sent after the canvas click reached nothing.
  window_->DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kPageDown));
  EXPECT_EQ(engine_->calls.back(), "OnSortViewKeyDown 34");
}

// Without a test module the bridge's playback start builds the viewer's own
// facade from its record.
TEST_F(PduiTest, PlaybackStartBuildsTheViewersFacadeFromTheBridgesRecord) {
  // This has to come before Start, because the module is created during the start.
  CPDMod::SetFactoryForTesting(nullptr);
  Start();
  CPDMod* mod = Bundle()->GetPDMod();
  ASSERT_NE(mod, nullptr);
  EXPECT_NE(mod->GetApp().GetRemoteView(), nullptr);
  EXPECT_NE(mod->GetApp().GetWbView(), nullptr);
  EXPECT_FALSE(mod->IsPresenter());
  EXPECT_EQ(mod->GetApp().GetNodeName(), L"QVXPD");
  EXPECT_EQ(mod->GetApp().GetMeetingType(), 1);
}

// Embedded objects reach the module's viewer and session view, and the UI
// bridge's media answers, while the module lives.
TEST_F(PduiTest, EmbeddedObjectsReachTheViewerWhileTheModuleLives) {
  CPDMod::SetFactoryForTesting(nullptr);
  Start();
  CPDMod* mod = Bundle()->GetPDMod();
  ASSERT_NE(mod, nullptr);
  CDvApp& viewer = mod->GetApp();
  CPDCommApp* app = CPDComm::GetApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(CPDComm::GetRemoteView(), viewer.GetRemoteView());
  EXPECT_EQ(app->GetAppContext(), &viewer.GetAppContext());
  EXPECT_EQ(app->GetHost(), viewer.GetHost());
  // The canvas comes back whole, as the address the UI wrote.
  ASSERT_NE(Ui()->GetWbCanvas(), nullptr);
  // The handle is an untyped pointer to the canvas view. Comparing the full pointer would show an
  // address cut short on its way through the record.
  EXPECT_EQ(app->GetValidWbHWnd(), static_cast<void*>(Ui()->GetWbCanvas()));
  // The fields run top, left, bottom, right, so this canvas is 900 wide and 650 high.
  const ::Rect canvas{0, 0, 650, 900};
  Ui()->SetWbCanvasFrame(&canvas);
  ::Rect view{0, 0, 0, 0};
  ASSERT_TRUE(viewer.GetWbViewRect(view));
  const CDvViewRect client = app->GetClientRect(app->GetValidWbHWnd());
  EXPECT_EQ((std::vector<int>{client.top, client.left, client.bottom, client.right}),
            (std::vector<int>{view.top, view.left, view.bottom, view.right}));
  // Two empty rectangles would also compare equal, so a real width is demanded as well.
  EXPECT_GT(client.right, 0);
  EXPECT_EQ(app->GetSupportMediaFormat(".swf"), 0);
  EXPECT_EQ(app->GetSupportMediaFormat(".xyz"), 1);
  // The expected value is taken from the UI manager rather than fixed, since the answer for this
  // extension depends on its video support. The extension is in upper case, unlike the others
  // here.
  EXPECT_EQ(app->IsNeedFilterMediaFormat(".AVI"), !Ui()->IsSupportVideoStream());
  EXPECT_FALSE(app->IsNeedFilterMediaFormat(".mov"));
  unsigned long id = 0;
  EXPECT_EQ(app->GetActiveDocID(id), viewer.GetActiveDocument() != nullptr);
  // The viewer's own missing-media alert is the bridge's.
  ResetWMAAlertForTesting();
  // Shown alerts collect in a shared list. It is emptied before the call so that a count of one
  // belongs to this call, and again afterwards so that later tests do not inherit the alert.
  platform::ui::ResetAlertsForTesting();
  viewer.ShowWMAAlert(1);
  ASSERT_EQ(platform::ui::ShownAlertsForTesting().size(), 1u);
  EXPECT_EQ(platform::ui::ShownAlertsForTesting()[0].message, "Your Quick Time does not support this media format!");
  ResetWMAAlertForTesting();
  platform::ui::ResetAlertsForTesting();
  // After the teardown the global accessors must answer null, or an embedded object could go on
  // using a viewer that no longer exists.
  Bundle()->QVXUninitialze();
  EXPECT_EQ(CPDComm::GetApp(), nullptr);
  EXPECT_EQ(CPDComm::GetRemoteView(), nullptr);
}

// The start record reaches the module as it is; the pointer colour is the
// low half of its pointer type, for the tools and for the host.
TEST_F(PduiTest, LiveStartTakesThePointerColourFromTheLowHalfOfThePointerType) {
  const struct {
    // For 0x00020005 the high half is 2 and the low half 5: the engine's record keeps the whole
    // value, while the tools and the host get 5. The plain 3 has an empty high half and comes
    // through unchanged.
    uint32_t pointerType;
    int colour;
  } cases[] = {{3, 3}, {0x00020005, 5}};
  for (const auto& c : cases) {
    // The record holds the address of this sink, so the bundle is torn down at the end of the
    // pass, before the sink goes out of scope.
    SinkFake sink;
    tagPDData record;
    record.pHostSink = &sink;
    record.pParentView = host_;
    record.nMeetingType = 1;
    record.dwPointerType = c.pointerType;
    Bundle()->Initialize(record);
    ASSERT_NE(engine_, nullptr);
    EXPECT_EQ(engine_->record().dwPointerType, c.pointerType);
    EXPECT_EQ(Ui()->GetPDAnnoManage().GetColorIndex(), c.colour) << c.pointerType;
    EXPECT_NE(std::find(sink.log.begin(), sink.log.end(), "notify 1015 " + std::to_string(c.colour) + " 0"),
              sink.log.end())
        << c.pointerType;
    Bundle()->QVXUninitialze();
    Bundle()->ResetForTesting();
  }
}

// Mouse presses change their destination once a tool is set, but keys do not: the space below
// still reaches the engine while the pen is current.
TEST_F(PduiTest, LiveCanvasInputGoesToTheToolWhileOneIsCurrentElseToTheEngine) {
  SinkFake sink;
  StartLive(&sink);
  // The container is shown first so that events sent through the window can land on the canvas.
  Container()->SetHidden(false);
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 120, 80));
  EXPECT_EQ(engine_->CallsNamed("OnWbViewMouseDown"), std::vector<std::string>{"OnWbViewMouseDown 120 80 0"});
  Ui()->PDSetCurrentTool(12);
  window_->DispatchMouseEvent(Mouse(MouseEvent::Type::kDown, 130, 90));
  auto* pen = dynamic_cast<CPDPenTool*>(Ui()->GetPDAnnoManage().CurrentTool());
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->PointCount(), 1);
  EXPECT_EQ(pen->PointAt(0), (platform::gfx::Point{130, 90}));
  // The count is still one, from the press at 120, 80 before the tool was set; the press at 130,
  // 90 became the pen's first point instead.
  EXPECT_EQ(engine_->CallsNamed("OnWbViewMouseDown").size(), 1u);
  // A key with no code passes on; a space is code 32.
  window_->DispatchKeyEvent(KeyEvent::Character("a"));
  EXPECT_TRUE(engine_->CallsNamed("OnWbViewKeyDown").empty());
  window_->DispatchKeyEvent(KeyEvent::Character(" "));
  EXPECT_EQ(engine_->CallsNamed("OnWbViewKeyDown"), std::vector<std::string>{"OnWbViewKeyDown 32"});
}

// The skip flag is off before any start, goes on with the start and is cleared by message 1540.
// While it is on, the canvas leaves the context untouched and does not even paint a background.
TEST_F(PduiTest, CanvasDrawsNothingBeforeTheFirstRecordedDataThenTheEnginesPaint) {
  EXPECT_FALSE(Bundle()->isSkipDraw());
  Start();
  EXPECT_TRUE(Bundle()->isSkipDraw());
  engine_->paint = [](platform::gfx::Context& ctx, ::Rect) {
    ctx.SetFillColor(platform::gfx::Color{1, 0, 0, 1});
    ctx.FillRect(Rect(10, 10, 50, 50));
  };
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  {
    RecordingContext rec;
    canvas->Draw(rec, canvas->bounds());
    EXPECT_TRUE(rec.ops().empty());
  }
  PDComponentCallBack(1540, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(Bundle()->isSkipDraw());
  RecordingContext rec;
  canvas->Draw(rec, canvas->bounds());
  ASSERT_EQ(CountOps(rec, RecordingContext::OpKind::kFillRect), 2u);  // background, then the page
  // Ending on a restore keeps state set by the engine's paint, such as the red fill colour, from
  // leaking into whatever is drawn next.
  EXPECT_EQ(rec.ops().back().kind, RecordingContext::OpKind::kRestore);
  EXPECT_EQ(CountOps(rec, RecordingContext::OpKind::kClipToRects), 0u);  // no child: no clip
  // The engine is given the dirty area as top, left, bottom, right, so a canvas 800 wide and 600
  // high is logged as 0 0 600 800.
  EXPECT_EQ(engine_->CallsNamed("WbCanvasPaint"), std::vector<std::string>{"WbCanvasPaint 0 0 600 800"});
}

TEST_F(PduiTest, ClipLeavesOutOverlappingChildrenButNotTheTextToolOrTheIndicator) {
  Start();
  // Without this message the canvas would still be skipping its drawing and there would be no clip
  // to look at.
  PDComponentCallBack(1540, 0, 0, nullptr, nullptr, nullptr, nullptr);
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  platform::ui::View first(Rect(100, 100, 200, 150));
  platform::ui::View second(Rect(250, 200, 200, 150));  // overlaps the first
  // This view lies over parts of both plain children, so treating it as one of them would change
  // the area as well as the covered point.
  CPDTextToolView text(Rect(0, 0, 400, 400));
  PDLoadingIndicatorBackgroundView indicator(Rect(0, 0, 800, 600));
  canvas->AddSubview(&first);
  canvas->AddSubview(&text);
  canvas->AddSubview(&second);
  canvas->AddSubview(&indicator);
  RecordingContext rec;
  canvas->Draw(rec, canvas->bounds());
  const RecordingContext::Op* clip = nullptr;
  // The pointer refers to an element of the recording, so nothing more may be drawn into rec while
  // it is in use.
  for (const auto& op : rec.ops())
    if (op.kind == RecordingContext::OpKind::kClipToRects) clip = &op;
  ASSERT_NE(clip, nullptr);
  double area = 0;
  for (const Rect& r : clip->rects) {
    EXPECT_FALSE(r.Intersects(first.frame()));
    EXPECT_FALSE(r.Intersects(second.frame()));
    area += r.width() * r.height();
  }
  const Rect overlap = first.frame().Intersection(second.frame());
  // Each child covers 30000 and their overlap is 50 by 50, which must be subtracted once, not
  // twice: 480000 - 60000 + 2500 = 422500. Clip rectangles that overlapped one another would make
  // the sum too large.
  EXPECT_DOUBLE_EQ(area, 800.0 * 600 - 200 * 150 * 2 + overlap.width() * overlap.height());
  // Text editor and indicator are painted under: a point inside only them is in the clip.
  bool covered = false;
  for (const Rect& r : clip->rects) covered |= r.Contains({20, 20});
  EXPECT_TRUE(covered);
}

// Message 6031 asks for the teardown while the engine is still on the call stack. Destroying it
// there would leave the rest of the tick running on a dead object, so the work has to wait for the
// run loop.
TEST_F(PduiTest, TeardownAskedFromInsideAnEngineCallRunsAfterItReturns) {
  Start();
  bool destroyed = false, in_tick = false;
  // Runs when the engine is destroyed; the flag tells whether the tick that asked for it has
  // finished.
  engine_->on_destroy = [&] {
    EXPECT_FALSE(in_tick);
    destroyed = true;
  };
  engine_->on_tick = [&](FakeEngine& self) {
    in_tick = true;
    self.callback()(6031, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Still alive here: module and UI manager are used after the message.
    self.calls.push_back("after 6031");
    EXPECT_NE(Bundle()->GetPDUIMgr(), nullptr);
    Bundle()->GetPDUIMgr()->PDViewRefresh();
    in_tick = false;
  };
  // Gives the loop time both for a tick and for the teardown that the tick leaves behind.
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Bundle()->GetPDMod(), nullptr);
  EXPECT_EQ(Bundle()->GetPDUIMgr(), nullptr);
  // The engine has been destroyed, so the fixture's pointer to it is cleared before anything can
  // use it again.
  engine_ = nullptr;
}

// While a document is opening, the teardown returns -1, leaves module and UI manager in place and
// raises the exit flag. A start in that state must take the same objects back into use instead of
// building a second pair.
TEST_F(PduiTest, TeardownPutOffWhileOpeningAndARestartKeepsTheLivePair) {
  Start();
  FakeEngine* first = engine_;
  CPDUIMgr* ui = Ui();
  first->answers["GetOpeningDocStatus"] = 1;
  EXPECT_EQ(Bundle()->QVXUninitialze(), -1);
  EXPECT_EQ(Bundle()->GetPDMod(), first);
  EXPECT_EQ(first->CallsNamed("SetExitMeetingFlag").back(), "SetExitMeetingFlag 1");

  // A new start while the teardown waits: the same pair, the exit flag cleared.
  Start();
  EXPECT_EQ(Bundle()->GetPDMod(), first);
  EXPECT_EQ(Ui(), ui);
  EXPECT_EQ(first->CallsNamed("SetExitMeetingFlag").back(), "SetExitMeetingFlag 0");
  // The kept view has to hang under the host view again, or the restarted viewer would not be
  // visible there.
  EXPECT_EQ(Bundle()->GetWrapperView()->superview(), host_);
  // The 6031 of an opening that ended before the restart no longer applies.
  first->answers["GetOpeningDocStatus"] = 0;
  // The order matters: the teardown is queued first, then the start must make it void, and
  // draining the loop shows that the queued task leaves the module alone.
  Bundle()->PostDeferredUninitialize();
  Start();
  platform::RunLoop::Current().RunUntilIdle();
  EXPECT_NE(Bundle()->GetPDMod(), nullptr);
}

// No start is needed here: both setters work through the notification centre without an engine.
TEST_F(PduiTest, VolumeAndMutePostTheirNotifications) {
  std::vector<double> volumes;
  std::vector<bool> mutes;
  platform::ScopedObserver v(platform::NotificationCenter::Default(), kPDSetVolumeNotification,
                             [&](const platform::Notification& n) {
                               // The fallback of -1 lies outside the expected values, so a missing
                               // key or a wrong type would show.
                               volumes.push_back(n.Get<double>(kPDSetVolumeValueKey, -1));
                             });
  platform::ScopedObserver m(platform::NotificationCenter::Default(), kPDSetMutedNotification,
                             [&](const platform::Notification& n) {
                               mutes.push_back(n.Get<bool>(kPDSetMutedValueKey, false));
                             });
  // The host's scale of 0 to 255 becomes 0.0 to 1.0 in the notification, so 255 gives exactly 1.0.
  Bundle()->SetVolume(255);
  Bundle()->SetVolume(0);
  Bundle()->SetMuted(true);
  EXPECT_EQ(volumes, (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(mutes, std::vector<bool>{true});
}

// The answers before a start differ by command: setting a tag or a property gives 0, while asking
// for document information gives -1.
TEST_F(PduiTest, CommandsWithoutTheirObjectsAnswerZero) {
  EXPECT_EQ(Bundle()->PDSetTag(1, "a", "b"), 0);
  // Aligned raw storage stands in for the record, whose fields the test never reads; it just needs
  // a reference to hand on.
  alignas(8) unsigned char opaque[64] = {};
  PD_DOC_INFO& info = *reinterpret_cast<PD_DOC_INFO*>(opaque);  // the viewer's record, passed through
  EXPECT_EQ(Bundle()->PDGetDocInfo(1, info), -1);
  EXPECT_EQ(Bundle()->PDQsConfig(1, 0, "a", 2, nullptr), 0);
  Start();
  // With the engine running, a null string is refused with -1 before the engine is called.
  EXPECT_EQ(Bundle()->PDSetTag(1, "a", nullptr), -1);
  EXPECT_TRUE(engine_->CallsNamed("SetGroupTags").empty());
  bool b = false;
  // Capability 38 is the inverse of the annotation switch: 0 gives true and 1 gives false. Asking
  // in this order makes b change both times, so a call that wrote nothing would fail.
  Ui()->PDSetAnnotOn(0);
  Bundle()->PDGetMenuCapbility(38, &b);
  EXPECT_TRUE(b);
  Ui()->PDSetAnnotOn(1);
  Bundle()->PDGetMenuCapbility(38, &b);
  EXPECT_FALSE(b);
  // This id makes the close command clear the current document; the log shows the same number in
  // decimal.
  Bundle()->PDCloseDocument(0xFF10000, true);
  EXPECT_EQ(engine_->CallsNamed("ClearCurrentDocument"), std::vector<std::string>{"ClearCurrentDocument 267452416"});
  engine_->answers["GetDocInfo"] = 1;
  EXPECT_EQ(Bundle()->PDGetDocInfo(9, info), 1);
  EXPECT_EQ(engine_->CallsNamed("GetDocInfo"), std::vector<std::string>{"GetDocInfo 9"});
}

}  // namespace
}  // namespace pdui_test

namespace pdui_test {
namespace {

// Pointer arguments are logged as 1 when set and 0 when null, so ReEnroll 1 1 means true with a
// valid address. A quick start without a path goes to a different engine call than one with a
// path.
TEST_F(PduiTest, HostCommandsPassToTheModule) {
  Start();
  struct Case {
    std::function<void()> call;
    const char* logged;
  };
  long value = 0;
  const Case cases[] = {
      {[] { Bundle()->PDGoto(3, 2); }, "Goto 3 2"},
      {[] { Bundle()->PDSaveAllFile("/tmp/x", 1); }, "SaveAllFiles /tmp/x 1"},
      {[] { Bundle()->PDClearAnnotation(4, 2); }, "PDClearAnnotation 4 2"},
      {[&] { Bundle()->PDReEnroll(true, &value); }, "ReEnroll 1 1"},
      {[] { Bundle()->PDSetQVX2Status(1, 2, 3); }, "SetQVX2Status 1 2 3"},
      {[] { Bundle()->PDCaptureSnapshot(1); }, "CaptureSnapshot 1"},
      {[] { Bundle()->PDSetPracticeDocInfo(5, 6); }, "SetPracticeDocInfo 5 6"},
      {[] { Bundle()->PDShareWebContent("http://a", 2); }, "ShareWebContent http://a 2"},
      {[] { Bundle()->PDApplyTags(7, 9); }, "ApplyGroupTags 7 9"},
      {[] { Bundle()->PDShareQuickStart("/q.hmf"); }, "ShareQuickStart /q.hmf Quick Start"},
      {[] { Bundle()->PDShareQuickStart(nullptr); }, "ShareQuickStartWithoutHMFFile Quick Start"},
      {[] { Bundle()->PDSelectPage(1, 8); }, "SelectPage 1 8"},
      {[] { Bundle()->PDSetZoom(150, 0); }, "SetZoom 150 0"},
      {[] { Bundle()->PDSetAgendaParam(nullptr, 3); }, "SetAgendaParam 0 3"},
      {[&] { Bundle()->ReceiveMediaStreamingMessage(1816, 2, nullptr, &value); }, "ReceiveMediaStreamingMessage 1816 2 0 1"},
      {[&] { Bundle()->PDQsConfig(5, 1, "Button1", 2, &value); }, "QsSetProperty 5 1 Button1 2 1"},
      {[] { Bundle()->PDQsGetProperty(5, 0, "Link", 1, nullptr); }, "QsGetProperty 5 0 Link 1 0"},
  };
  for (const Case& c : cases) {
    engine_->calls.clear();
    c.call();
    // Stops the test before back() is called on an empty log.
    ASSERT_FALSE(engine_->calls.empty()) << c.logged;
    // The last call is compared, so a command may make other engine calls before its own.
    EXPECT_EQ(engine_->calls.back(), c.logged);
  }
  // The engine answers with an integer, which has to arrive in the caller's bool.
  engine_->answers["IsAgendaDoc"] = 1;
  bool agenda = false;
  Bundle()->PDIsAgendaDoc(2, &agenda);
  EXPECT_TRUE(agenda);
}

TEST_F(PduiTest, SnapshotImportKeepsAtMost1023BytesOfThePathAndTellsTheHost) {
  SinkFake sink;
  StartLive(&sink);
  // The path is 1101 bytes long, so the last 78 must be cut off.
  const std::string path = "/" + std::string(1100, 'p');
  Bundle()->PDImportSnapShot(path.c_str());
  const auto imported = engine_->CallsNamed("ImportSnapShot");
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0], "ImportSnapShot " + path.substr(0, 1023));
  EXPECT_EQ(sink.log.back(), "notify 1520 0 0");
  // A null path is ignored: the count stays at the one import made above.
  Bundle()->PDImportSnapShot(nullptr);
  EXPECT_EQ(engine_->CallsNamed("ImportSnapShot").size(), 1u);
}

// Titles set too early wait in a list and are handed over in the order they were set.
TEST_F(PduiTest, TabTitlesSetBeforeTheEngineExistsAreAppliedWhenItStarts) {
  Bundle()->PDSetDocTabTitle(4, "Agenda");
  Bundle()->PDSetDocTabTitle(5, "Slides");
  Start();
  EXPECT_EQ(engine_->CallsNamed("SetDocTabTitle"),
            (std::vector<std::string>{"SetDocTabTitle 4 Agenda", "SetDocTabTitle 5 Slides"}));
  // The list must be empty after the handover, or a later start could apply old titles again.
  EXPECT_TRUE(Bundle()->PendingTabTitles().empty());
  Bundle()->PDSetDocTabTitle(6, "Later");
  EXPECT_EQ(engine_->CallsNamed("SetDocTabTitle").back(), "SetDocTabTitle 6 Later");
}

}  // namespace
}  // namespace pdui_test
