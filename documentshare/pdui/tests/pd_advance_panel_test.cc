#include "documentshare/pdui/pd_advance_panel.h"

#include <string>
#include <vector>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/pd_loading_indicator.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modal.h"
#include "platform/ui/mouse_event.h"

namespace pdui_test {
namespace {

using namespace std::chrono_literals;
using platform::ui::KeyEvent;
using platform::ui::ShownAlertsForTesting;

constexpr char kIntervalMessage[] = "The format of interval time isn't right! Please input again.";

class AdvancePanelTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    platform::ui::ResetAlertsForTesting();
    Start();
    panel_ = Ui()->GetPDContainerControl()->GetPDAdvancePanel();
  }
  void TearDown() override {
    platform::ui::ResetAlertsForTesting();
    PduiTest::TearDown();
  }
  // A click in the middle of a control of the panel.
  void Click(platform::ui::View* v, double dy = 0) {
    const platform::gfx::Rect f = v->frame();
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kDown;
    e.location = {f.x() + f.width() / 2, f.y() + f.height() / 2 + dy};
    panel_->window().DispatchMouseEvent(e);
    e.type = platform::ui::MouseEvent::Type::kUp;
    panel_->window().DispatchMouseEvent(e);
  }
  void Type(const KeyEvent& e) { panel_->window().DispatchKeyEvent(e); }
  void TypeText(const std::string& text) {
    for (char c : text) Type(KeyEvent::Character(std::string(1, c)));
  }
  // Puts text into the field as a paste would, then clicks into it.
  void Enter(const std::string& text) {
    panel_->mtxtTimer->SetStringValue(text);
    Click(panel_->mtxtTimer);
  }
  size_t Ticks() const { return engine_->CallsNamed("OnTimerHandleAdvancePage").size(); }

  CPDAdvancePanel* panel_ = nullptr;
};

TEST_F(AdvancePanelTest, ItStartsWithAMinuteAndItsLogo) {
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "01:00");
  EXPECT_EQ(panel_->GetIntervalTime(), 60);
  EXPECT_EQ(panel_->GetSpareTime(), 60);
  EXPECT_FALSE(panel_->IsStartAdvance());
  EXPECT_FALSE(panel_->HasTimer());
  EXPECT_TRUE(panel_->mbtnLogo->image().has_value());
  EXPECT_EQ(panel_->mbtnStart->title(), "Start");
  // Shown as a floating key panel.
  EXPECT_EQ(Bundle()->PDStartAdvancePage(), 0);
  EXPECT_TRUE(panel_->IsFloatingPanel());
  EXPECT_TRUE(panel_->isVisible());
  EXPECT_TRUE(panel_->window().IsActive());
}

TEST_F(AdvancePanelTest, TheIntervalIsCheckedOnStart) {
  struct Case {
    const char* typed;
    bool starts;
    long seconds;
  };
  const Case cases[] = {
      {"59:59", true, 3599}, {"60:00", false, 0}, {"00:00", false, 0}, {"1:5", true, 65}, {"0:1", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    platform::ui::ResetAlertsForTesting();
    engine_->calls.clear();
    Enter(c.typed);
    ASSERT_EQ(panel_->mtxtTimer->StringValue(), c.typed);
    Click(panel_->mbtnStart);
    EXPECT_EQ(panel_->IsStartAdvance(), c.starts);
    EXPECT_EQ(panel_->HasTimer(), c.starts);
    if (c.starts) {
      EXPECT_TRUE(ShownAlertsForTesting().empty());
      EXPECT_EQ(engine_->CallsNamed("StartAdvancePage"),
                std::vector<std::string>{"StartAdvancePage 0 0 " + std::to_string(c.seconds)});
      EXPECT_EQ(panel_->mbtnStart->title(), "Stop");
      Click(panel_->mbtnStart);  // the second press stops
      EXPECT_FALSE(panel_->IsStartAdvance());
      EXPECT_FALSE(panel_->HasTimer());
      EXPECT_EQ(engine_->CallsNamed("StopAdvancePage").size(), 1u);
      EXPECT_EQ(panel_->mbtnStart->title(), "Start");
    } else {
      ASSERT_EQ(ShownAlertsForTesting().size(), 1u);
      EXPECT_EQ(ShownAlertsForTesting()[0].message, kIntervalMessage);
      EXPECT_TRUE(engine_->CallsNamed("StartAdvancePage").empty());
    }
  }
}

TEST_F(AdvancePanelTest, TypingALetterASecondColonOrDeletingTheColonIsRefused) {
  Enter("12:3");
  TypeText("4");
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "12:34");
  Type(KeyEvent::Special(KeyEvent::Key::kBackspace));
  TypeText("x");
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "12:3");
  Type(KeyEvent::Special(KeyEvent::Key::kHome));
  TypeText(":");
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "12:3");
  Type(KeyEvent::Special(KeyEvent::Key::kEnd));
  Type(KeyEvent::Special(KeyEvent::Key::kBackspace));
  Type(KeyEvent::Special(KeyEvent::Key::kBackspace));  // the colon stays
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "12:");
}

// The one-second timer runs on loop time, also inside a modal run; Cancel
// hides the panel and leaves the advance going; closing stops it.
TEST_F(AdvancePanelTest, TicksRunOnTheManualClockAndCancelKeepsTheAdvance) {
  Ui()->PDStartAdvancePage();
  Click(panel_->mchkReturn);
  EXPECT_EQ(engine_->CallsNamed("SetAdvPageReturnToBeginning"), std::vector<std::string>{"SetAdvPageReturnToBeginning 1"});
  Click(panel_->mbtnStart);
  EXPECT_EQ(engine_->CallsNamed("StartAdvancePage"), std::vector<std::string>{"StartAdvancePage 0 1 60"});
  platform::RunLoop::Current().RunFor(3s);
  EXPECT_EQ(Ticks(), 3u);
  platform::ui::ScriptAlertForTesting({{1, false}, 2500ms, {}});
  Ui()->ShowAlert("A question");
  EXPECT_EQ(Ticks(), 5u);

  Click(panel_->mbtnCancel);
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_TRUE(panel_->IsStartAdvance());
  platform::RunLoop::Current().RunFor(2s);
  EXPECT_EQ(Ticks(), 7u);

  PDComponentCallBack(6025, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(panel_->IsStartAdvance());
  EXPECT_FALSE(panel_->HasTimer());
  EXPECT_EQ(engine_->CallsNamed("StopAdvancePage").size(), 1u);
  platform::RunLoop::Current().RunFor(3s);
  EXPECT_EQ(Ticks(), 7u);
}

TEST_F(AdvancePanelTest, TheStepperMovesTheShownTimeAndWraps) {
  PDComponentCallBack(6016, 1, 0, nullptr, nullptr, nullptr, nullptr);  // the viewer's report
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "00:01");
  platform::ui::Stepper* stepper = panel_->mstepTimer;
  const double half = stepper->frame().height() / 4;
  Click(stepper, half);  // lower half: down, 1 -> 3599
  EXPECT_EQ(panel_->GetSpareTime(), 3599);
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "59:59");
  Click(stepper, -half);  // upper half: up, 3599 -> 1
  EXPECT_EQ(panel_->GetSpareTime(), 1);
  Click(stepper, -half);
  EXPECT_EQ(panel_->mtxtTimer->StringValue(), "00:02");
  EXPECT_EQ(panel_->GetIntervalTime(), 60);  // the stored interval does not move
}

TEST_F(AdvancePanelTest, TheEngineStartsThePanelAndHidesIt) {
  Ui()->PDStartAdvancePage();
  PDComponentCallBack(6034, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(panel_->IsStartAdvance());
  EXPECT_FALSE(panel_->isVisible());
  EXPECT_EQ(engine_->CallsNamed("StartAdvancePage"), std::vector<std::string>{"StartAdvancePage 0 0 60"});
}

class LoadingIndicatorTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    Start();
  }
};

TEST_F(LoadingIndicatorTest, OnlyShowingOrNamingAFileMakesIt) {
  float step = 5;
  PDComponentCallBack(6083, 50, 0, nullptr, nullptr, nullptr, nullptr);
  PDComponentCallBack(6084, 0, 0, &step, nullptr, nullptr, nullptr);
  PDComponentCallBack(6082, 1, 0, nullptr, nullptr, nullptr, nullptr);
  PDComponentCallBack(6081, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Ui()->GetLoadingIndicator(), nullptr);

  PDComponentCallBack(6081, 1, 0, nullptr, nullptr, nullptr, nullptr);
  PDLoadingIndicatorController* indicator = Ui()->GetLoadingIndicator();
  ASSERT_NE(indicator, nullptr);
  CPdCanvasView* canvas = Ui()->GetWbCanvas();
  EXPECT_EQ(indicator->view()->superview(), canvas);
  EXPECT_EQ(indicator->view()->frame(), canvas->bounds());
  EXPECT_FALSE(indicator->view()->IsHidden());
  EXPECT_EQ(indicator->loadingStatusLabel()->StringValue(), "Loading file...");
  EXPECT_FALSE(indicator->loadingProgressIndicator()->UsesThreadedAnimation());
  PDComponentCallBack(6081, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(indicator->view()->IsHidden());

  Ui()->SetLoadingFileName("/docs/Report.PPTX");
  EXPECT_EQ(Ui()->GetLoadingIndicator(), indicator);
  EXPECT_EQ(indicator->fileNameLabel()->StringValue(), "Report.PPTX");
  EXPECT_EQ(indicator->FileTypePicture(), "ppt");
  EXPECT_TRUE(indicator->fileTypeImageView()->image().has_value());
  Ui()->SetLoadingFileName("/docs/notes.xyz");
  EXPECT_EQ(indicator->FileTypePicture(), "unknow");
  Ui()->SetLoadingStatus("Converting...");
  EXPECT_EQ(indicator->loadingStatusLabel()->StringValue(), "Converting...");

  Ui()->DestoryLoadingIndicator();
  EXPECT_EQ(Ui()->GetLoadingIndicator(), nullptr);
  for (platform::ui::View* v : canvas->subviews())
    EXPECT_EQ(dynamic_cast<PDLoadingIndicatorBackgroundView*>(v), nullptr);
}

TEST_F(LoadingIndicatorTest, AStepOnAnIndeterminateBarMakesItDeterminateAndLetsTheUserIn) {
  Ui()->ShowLoadingIndicator(true);
  PDComponentCallBack(6082, 1, 0, nullptr, nullptr, nullptr, nullptr);
  platform::ui::ProgressBar* bar = Ui()->GetLoadingIndicator()->loadingProgressIndicator();
  EXPECT_TRUE(bar->IsIndeterminate());
  EXPECT_TRUE(bar->IsAnimating());
  PDComponentCallBack(6083, 40, 0, nullptr, nullptr, nullptr, nullptr);

  // Input that arrives within 0.1 s keeps the loop going; 0.1 s without
  // any ends it.
  platform::RunLoop& loop = platform::RunLoop::Current();
  std::vector<int> fired;
  auto click = [this] {
    platform::ui::MouseEvent e;
    e.type = platform::ui::MouseEvent::Type::kMoved;
    e.location = {10, 10};
    window_->DispatchMouseEvent(e);
  };
  loop.AddTimer(50ms, 0ms, [&] { fired.push_back(50); click(); }, platform::RunLoopMode::kDefault);
  loop.AddTimer(170ms, 0ms, [&] { fired.push_back(170); click(); }, platform::RunLoopMode::kDefault);
  loop.AddTimer(350ms, 0ms, [&] { fired.push_back(350); }, platform::RunLoopMode::kDefault);
  const platform::Duration start = loop.Now();
  float step = 4;
  PDComponentCallBack(6084, 0, 0, &step, nullptr, nullptr, nullptr);
  EXPECT_FALSE(bar->IsIndeterminate());
  EXPECT_FALSE(bar->IsAnimating());
  EXPECT_EQ(bar->value(), 4);
  EXPECT_EQ(bar->max(), 40);
  EXPECT_EQ(fired, (std::vector<int>{50, 170}));
  EXPECT_EQ(loop.Now() - start, platform::Duration(300ms));
  Ui()->SetImportProgress(30);
  EXPECT_EQ(bar->value(), 30);
}

TEST_F(LoadingIndicatorTest, FullScreenStretchesAShownIndicatorOverTheWindow) {
  Ui()->ShowLoadingIndicator(true);
  Ui()->PDChangeFullScreenView();
  ASSERT_NE(Ui()->GetFullScreenWindow(), nullptr);
  EXPECT_EQ(Ui()->GetLoadingIndicator()->view()->frame(), Ui()->GetFullScreenWindow()->contentView().bounds());
  Ui()->PDExitFullScreen();
  platform::RunLoop::Current().RunUntilIdle();
}

TEST_F(LoadingIndicatorTest, TheContentSitsInTheMiddleOfTheVisiblePart) {
  Ui()->ShowLoadingIndicator(true);
  PDLoadingIndicatorController* indicator = Ui()->GetLoadingIndicator();
  platform::ui::View* clip = Ui()->GetWbCanvas()->superview();
  ASSERT_NE(clip, nullptr);
  window_->Snapshot();  // draws, which places the content
  const platform::gfx::Rect content = indicator->containerView()->frame();
  EXPECT_EQ(content.x(), (clip->frame().width() - content.width()) / 2);
  EXPECT_EQ(content.y(), clip->frame().height() / 2 - content.height() / 2);
  EXPECT_EQ(content.width(), 360);
}

}  // namespace
}  // namespace pdui_test
