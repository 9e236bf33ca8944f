#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "companion/plugwaitpane/fr_fuzzy_background_view.h"
#include "companion/plugwaitpane/gpc_fuzzy_window.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_percentage_view.h"
#include "companion/plugwaitpane/gpc_leave_confirm_window_controller.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ipc/notifications.h"
#include "platform/ui/modal.h"
#include "platform/ui/screen.h"

namespace fs = std::filesystem;
using platform::gfx::Color;
using platform::gfx::Rect;
using platform::ipc::DistributedNotificationCenter;
using platform::ipc::NotificationValues;

namespace {

// Widths pinned per text; anything else is 7 points a byte.
class PinnedMeasurer : public platform::gfx::TextMeasurer {
 public:
  platform::gfx::FontMetrics Metrics(const platform::gfx::Font& font) override {
    return {font.size * 0.8, font.size * 0.2, 0};
  }
  double Width(std::string_view utf8, const platform::gfx::Font&) override {
    auto it = widths.find(std::string(utf8));
    return it != widths.end() ? it->second : 7.0 * double(utf8.size());
  }
  std::map<std::string, double> widths;
};

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::gfx::TextMeasurer::SetCurrent(&measurer_); }
  void TearDown() override {
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::RunLoop::ResetForTesting();
  }
  PinnedMeasurer measurer_;
};

TEST_F(ViewsTest, TroublePromptCentresIconGapAndTextAndEndsTheLinkWithTheText) {
  measurer_.widths["Having trouble joining the meeting?"] = 200;
  measurer_.widths["Generate problem report"] = 150;
  GpcFuzzyWindowPercentageView view(Rect(0, 0, 600, 500));
  ASSERT_EQ(view.warningImageView->frame().width(), 16);
  EXPECT_TRUE(view.textField->IsHidden());
  EXPECT_TRUE(view.issueReporterButton->IsHidden());
  EXPECT_TRUE(view.warningImageView->IsHidden());
  const double text_y = view.textField->frame().y(), icon_y = view.warningImageView->frame().y();
  view.updatePercentageView("English");
  EXPECT_DOUBLE_EQ(view.textField->frame().x(), 213.5);
  EXPECT_DOUBLE_EQ(view.textField->frame().width(), 204);
  EXPECT_DOUBLE_EQ(view.textField->frame().y(), text_y);
  EXPECT_DOUBLE_EQ(view.warningImageView->frame().x(), 182.5);
  EXPECT_DOUBLE_EQ(view.warningImageView->frame().y(), icon_y);
  EXPECT_DOUBLE_EQ(view.issueReporterButton->frame().max_x(), 417.5);
  EXPECT_DOUBLE_EQ(view.issueReporterButton->frame().width(), 154);
  EXPECT_EQ(view.textField->stringValue(), "Having trouble joining the meeting?");
  EXPECT_EQ(view.issueReporterButton->title(), "Generate problem report");
  EXPECT_EQ(view.issueReporterButton->titleColor(), view.preparing->textColor());
  EXPECT_FALSE(view.textField->IsHidden());
  EXPECT_FALSE(view.issueReporterButton->IsHidden());
  EXPECT_FALSE(view.warningImageView->IsHidden());
  // The frame around icon, text and link.
  platform::gfx::RecordingContext rec;
  view.Draw(rec, view.bounds());
  bool framed = false;
  for (const auto& op : rec.ops()) {
    if (op.kind != platform::gfx::RecordingContext::OpKind::kStrokeRect) continue;
    framed = true;
    EXPECT_EQ(op.rect, Rect(182.5 - 15, icon_y - 45 + 16, 204 + 16 + 45, 60));
    EXPECT_DOUBLE_EQ(op.line_width, 0.1);
  }
  EXPECT_TRUE(framed);
}

TEST_F(ViewsTest, PercentageAndHostLine) {
  GpcFuzzyWindowPercentageView view(Rect(0, 0, 600, 500));
  EXPECT_EQ(view.progressValue->stringValue(), "1%");
  view.setProgress(7);
  EXPECT_EQ(view.progressValue->stringValue(), "7%");
  view.setProgress(100);
  EXPECT_EQ(view.progressValue->stringValue(), "100%");
  view.updateHostLabel("Host: ", "Ann");
  EXPECT_EQ(view.hostName->stringValue(), "Host: Ann");
  EXPECT_EQ(view.hostName->colorSplit(), 6u);
  EXPECT_EQ(view.hostName->textColor(), (Color{0.6, 0.6, 0.6, 1}));
  EXPECT_EQ(view.hostName->secondColor(), (Color{119 / 255.0, 119 / 255.0, 119 / 255.0, 1}));
  view.updateHostLabel("", "Ann");
  EXPECT_EQ(view.hostName->stringValue(), "Ann");
  EXPECT_EQ(view.hostName->colorSplit(), 0u);
  view.updateTopic("Weekly");
  view.setPreparingString("Preparing your meeting...");
  EXPECT_EQ(view.meetingTopic->stringValue(), "Weekly");
  EXPECT_EQ(view.preparing->stringValue(), "Preparing your meeting...");
}

TEST_F(ViewsTest, QuickStartAreaFollowsTheBackgroundWidth) {
  struct Case {
    double width, x, w;
  } cases[] = {{1600, 20, 999}, {1800, 85.5, 1038}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    FRFuzzyBackGroundView bg(Rect(0, 0, c.width, 700));
    bg.layoutView();
    const Rect qs = bg.threeQSButtonFrame();
    EXPECT_NEAR(qs.x(), c.x, 1e-3);
    EXPECT_NEAR(qs.width(), c.w, 1e-3);
    EXPECT_EQ(qs.y(), 0);
    EXPECT_EQ(qs.height(), bg.ivEndMeeting->frame().y());
    EXPECT_EQ(bg.ivQuickStart->frame(), Rect(0, 700 - 54, 140, 54));
    EXPECT_EQ(bg.ivEndMeeting->frame(), Rect(37, 700 - 208 - 32, 120, 32));
    // Big buttons: centred in their third, lifted 20 points.
    const double third = qs.width() / 3;
    EXPECT_NEAR(bg.ivShareFile->frame().x(), qs.x() + third + (third - 200) / 2, 1e-3);
    EXPECT_NEAR(bg.ivShareFile->frame().y(), 20 + (qs.height() - 150) / 2, 1e-3);
    // The panel buttons end 20 points left of the arrow, 40 apart.
    const double m = 96, x0 = c.width - (3 * m + 100 + 24);
    EXPECT_EQ(bg.ivArrow->frame(), Rect(c.width - 24, 650, 24, 50));
    EXPECT_EQ(bg.ivParticipants->frame(), Rect(x0, 650 + 10, 96, 30));
    EXPECT_EQ(bg.ivChat->frame(), Rect(x0 + m + 40 + 18, 660, 60, 30));
    EXPECT_EQ(bg.ivNotes->frame(), Rect(x0 + 2 * m + 80 + 16, 660, 64, 30));
    EXPECT_EQ(bg.ivPListPresenter2->frame(), Rect(c.width - 80, 3, 80, 30));
  }
}

TEST_F(ViewsTest, BackgroundDrawsTheTitleBandWorkAreaAndShadowLines) {
  FRFuzzyBackGroundView bg(Rect(0, 0, 1000, 600));
  platform::gfx::RecordingContext rec;
  bg.Draw(rec, bg.bounds());
  std::vector<std::pair<Rect, Color>> fills;
  for (const auto& op : rec.ops()) {
    if (op.kind == platform::gfx::RecordingContext::OpKind::kFillRect) fills.push_back({op.rect, op.color});
  }
  auto grey = [](double v) { return Color{v / 255.0, v / 255.0, v / 255.0, 1}; };
  const std::vector<std::pair<Rect, Color>> want = {
      {Rect(0, 0, 1000, 600), grey(250)},       {Rect(0, 0, 1000, 550), grey(255)},
      {Rect(140, 549, 860, 1), grey(251)},      {Rect(140, 548, 860, 1), grey(252)},
      {Rect(140, 547, 860, 1), grey(253)},      {Rect(140, 546, 860, 1), grey(254)}};
  EXPECT_EQ(fills, want);
}

TEST_F(ViewsTest, TitleBarPressStartsAMoveAndAButtonPressDoesNot) {
  GpcFuzzyWindow w({1032, 626});
  const Rect main = platform::ui::Screen::MainFrame();
  w.setFrame({100, 200, 1032, 626});
  EXPECT_EQ(w.frame(), (FuzzyWindowRect{100, 200, 1032, 626}));
  std::vector<FuzzyWindowRect> reports;
  w.postWindowPosRectNotification = [&](const FuzzyWindowRect& r) { reports.push_back(r); };
  using P = platform::ui::Window::FramePart;
  using T = platform::ui::MouseEvent::Type;
  // Top-left screen coordinates of a point on the title bar, 10 points
  // above the window's top edge.
  const double title_y = main.height() - (200 + 626) - 10;
  for (P button : {P::kZoomButton, P::kCloseButton, P::kMiniaturizeButton}) {
    w.window().DispatchFrameEvent({T::kDown, button, {1100, title_y}});
    EXPECT_FALSE(w.isWillMoveOrMoving());
  }
  // A press in the content starts nothing either.
  w.window().DispatchMouseEvent({T::kDown, {50, 50}});
  w.window().DispatchMouseEvent({T::kUp, {50, 50}});
  EXPECT_FALSE(w.isWillMoveOrMoving());
  reports.clear();

  w.window().DispatchFrameEvent({T::kDown, P::kTitleBar, {400, title_y}});
  EXPECT_TRUE(w.isWillMoveOrMoving());
  w.window().DispatchFrameEvent({T::kDragged, P::kTitleBar, {430, title_y - 50}});
  ASSERT_EQ(reports.size(), 1u);
  // 30 right and 50 up, y counted upwards.
  EXPECT_EQ(reports[0], (FuzzyWindowRect{130, 250, 1032, 626}));
  EXPECT_EQ(w.frame(), (FuzzyWindowRect{130, 250, 1032, 626}));
  // A release in the content keeps the move; one outside ends it.
  w.window().DispatchMouseEvent({T::kUp, {50, 50}});
  EXPECT_TRUE(w.isWillMoveOrMoving());
  w.window().DispatchFrameEvent({T::kUp, P::kTitleBar, {430, title_y - 50}});
  EXPECT_FALSE(w.isWillMoveOrMoving());
}

class BusViewsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    app_ = std::make_unique<DistributedNotificationCenter>(platform::RunLoop::Main());
    if (!app_->Synchronize()) GTEST_SKIP() << "no session bus; run under dbus-run-session";
    for (const char* name : {"TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW", "TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW"})
      app_->AddObserver(name, [this](const std::string& n, const NotificationValues& v) {
        heard_.push_back(n + " " + (v.count("TANDOR_GPC_LEAVE_TOKEN") ? v.at("TANDOR_GPC_LEAVE_TOKEN") : "-"));
      });
  }
  void TearDown() override {
    app_.reset();
    DistributedNotificationCenter::ResetForTesting();
    ViewsTest::TearDown();
  }
  void Deliver() {
    ASSERT_TRUE(DistributedNotificationCenter::Default().Synchronize());
    ASSERT_TRUE(app_->Synchronize());
    platform::RunLoop::Main().RunUntilIdle();
  }
  std::unique_ptr<DistributedNotificationCenter> app_;
  std::vector<std::string> heard_;
};

TEST_F(BusViewsTest, LeaveDialogPostsExactlyOneAnswerAndCancelWhenClosed) {
  enum class Answer { kLeave, kCancel, kCloseButton };
  struct Case {
    Answer answer;
    const char* heard;
  } cases[] = {{Answer::kLeave, "TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW tok"},
               {Answer::kCancel, "TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW tok"},
               {Answer::kCloseButton, "TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW tok"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heard);
    heard_.clear();
    GpcLeaveConfirmWindowController dialog;
    dialog.setNotificationToken("tok");
    platform::RunLoop::Main().PostTask([&] {
      switch (c.answer) {
        case Answer::kLeave: dialog.leaveMeetingButton->PerformClick(); break;
        case Answer::kCancel: dialog.cancelButton->PerformClick(); break;
        case Answer::kCloseButton: dialog.window()->BackendCloseRequested(); break;
      }
      // A second press after the answer changes nothing.
      dialog.leaveMeetingButton->PerformClick();
    });
    dialog.runModal();  // returns once the dialog has closed
    EXPECT_EQ(platform::ui::ModalRun::Depth(), 0);
    Deliver();
    EXPECT_EQ(heard_, std::vector<std::string>{c.heard});
    EXPECT_EQ(dialog.window()->title(), "Leave Meeting");
    EXPECT_EQ(dialog.promptTextField->stringValue(), "Do you want to leave this meeting?");
    EXPECT_EQ(dialog.cancelButton->title(), "Cancel");
    EXPECT_EQ(dialog.leaveMeetingButton->title(), "Leave Meeting");
  }
}

// ---- The problem-report link ----

class LinkTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    root_ = fs::temp_directory_path() / ("pwp_link_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    app_ = root_ / "Brantel Tandor Start.app";
    resources_ = app_ / "Contents/FrameWorks/plugwaitpane.framework/Resources";
    fs::create_directories(resources_);
    std::ofstream(app_ / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleVersion</key><string>33.1.2</string></dict></plist>\n";
    log_ = (root_ / "calls.log").string();
    ::setenv("FAKE_ISSUE_REPORTER_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("FAKE_ISSUE_REPORTER_LOG");
    fs::remove_all(root_);
    ViewsTest::TearDown();
  }
  std::vector<std::string> Calls() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path root_, app_, resources_;
  std::string log_;
};

TEST_F(LinkTest, LinkLoadsTheBundleOnceAndOpensItsDialogOnEveryPress) {
  GpcFuzzyWindowPercentageView view(Rect(0, 0, 600, 500));
  view.setPlacesForTesting({app_.string(), (root_ / "support").string(), (root_ / "plugins").string()});
  view.updatePercentageView("German");
  // No bundle yet: nothing happens, nothing is kept.
  view.issueReporterButton->SendAction();
  EXPECT_FALSE(view.isBundleLoaded());
  EXPECT_TRUE(Calls().empty());
  // The next press tries again and finds it.
  fs::create_directory_symlink(fs::path(PWP_TEST_BUNDLES) / "plugwaitpane_fake_issuereporter.bundle",
                               resources_ / "issuereporter.bundle");
  view.issueReporterButton->SendAction();
  EXPECT_TRUE(view.isBundleLoaded());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"version 33.1.2", "language German", "show "}));
  view.issueReporterButton->SendAction();
  EXPECT_EQ(Calls().size(), 4u);
  EXPECT_EQ(Calls().back(), "show ");
}

TEST_F(LinkTest, OutsideTheCompanionTheBundleIsLookedForInTheExtension) {
  const fs::path ext = root_ / "support/Tandor Folder/kqgpcext64.bundle";
  fs::create_directories(ext / "Contents/FrameWorks/plugwaitpane.framework/Resources");
  fs::create_directory_symlink(fs::path(PWP_TEST_BUNDLES) / "plugwaitpane_fake_issuereporter.bundle",
                               ext / "Contents/FrameWorks/plugwaitpane.framework/Resources/issuereporter.bundle");
  // The browser plug-in's version file.
  fs::create_directories(root_ / "plugins/Tandor64.plugin/Contents");
  std::ofstream(root_ / "plugins/Tandor64.plugin/Contents/Info.plist")
      << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
         "<string>9.8</string></dict></plist>\n";
  GpcFuzzyWindowPercentageView view(Rect(0, 0, 600, 500));
  view.setPlacesForTesting({(root_ / "Some Browser.app").string(), (root_ / "support").string(),
                            (root_ / "plugins").string()});
  // No language given: none is passed.
  view.issueReporterButton->SendAction();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"version 9.8", "show "}));
}

TEST(PlugwaitpaneLayout, ProblemReportBundleSitsInTheFrameworksResources) {
  const char* app = std::getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  auto bundle = platform::Bundle::Open(std::string(app) + "/plugwaitpane.framework/Resources/issuereporter.bundle");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->Identifier(), "com.brantel.tandor.issuereporter");
}

}  // namespace
