/*
 * Builds the auto-advance window and turns its controls into calls on the CPDBundle singleton.
 * Start checks the interval, starts a one-second timer and hands the interval to the bundle; each
 * tick is only forwarded, as no countdown is kept here. mbStartAdvance decides whether the Start
 * button starts or stops. The time shown in the field and mnSpareTime are set together by
 * ResetSpareTime, so that stepping goes on from the last time set.
 */
#include "documentshare/pdui/pd_advance_panel.h"

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/pdui/pd_ui_images.h"
#include "documentshare/pdui/pd_ui_mgr.h"

using GRect = platform::gfx::Rect;
using platform::ui::Button;
using pdui::Localized;

namespace {
// The stepper only tells up from down; it starts mid-range so both stay
// possible for a long time.
constexpr double kStepperRange = 1000000;
}  // namespace

bool CPDAdvanceTimeField::MouseDown(const platform::ui::MouseEvent& e) {
  // The focus moves before the base class handles the click; a field not yet in a window skips
  // this.
  if (platform::ui::Window* w = window()) w->MakeFirstResponder(this);
  return TextField::MouseDown(e);
}

CPDAdvancePanel::CPDAdvancePanel()
    : m_pWindow(platform::ui::Window::Create({300, 150}, Localized("Auto Advance"))) {
  platform::ui::View& content = m_pWindow->content_view();
  // The content view takes ownership of each control; the members keep plain pointers that are
  // valid only while the window lives.
  auto add = [&](std::unique_ptr<platform::ui::View> v) { return content.AddSubview(std::move(v)); };
  mbtnLogo = static_cast<Button*>(add(std::make_unique<Button>(GRect(12, 12, 40, 40))));
  add(std::make_unique<platform::ui::Label>(GRect(64, 12, 220, 20), Localized("Turn the page every:")));
  mtxtTimer = static_cast<CPDAdvanceTimeField*>(add(std::make_unique<CPDAdvanceTimeField>(GRect(64, 36, 70, 24))));
  mstepTimer = static_cast<platform::ui::Stepper*>(add(std::make_unique<platform::ui::Stepper>(GRect(136, 33, 16, 30))));
  mchkReturn = static_cast<Button*>(
      add(std::make_unique<Button>(GRect(64, 70, 220, 20), Localized("Return to the first page at the end"),
                                   Button::Kind::kCheckBox)));
  mbtnStart = static_cast<Button*>(add(std::make_unique<Button>(GRect(110, 110, 80, 26), Localized("Start"))));
  mbtnCancel = static_cast<Button*>(add(std::make_unique<Button>(GRect(200, 110, 80, 26), Localized("Cancel"))));
  mstepTimer->SetRange(0, kStepperRange);
  mstepTimer->SetValue(kStepperRange / 2);
  // Must come last: it dereferences the controls made above and reads the stepper's starting
  // value.
  awakeFromNib();
}

// The timer's callback captures this, so it must not outlive the panel.
CPDAdvancePanel::~CPDAdvancePanel() { StopTimer(); }

void CPDAdvancePanel::awakeFromNib() {
  mstepTimer->action = [this](platform::ui::Control&) { OnStepAction(); };
  mchkReturn->action = [this](platform::ui::Control&) { OnCheckReturn(); };
  mbtnStart->action = [this](platform::ui::Control&) { OnStart(); };
  mbtnCancel->action = [this](platform::ui::Control&) { OnCancel(); };
  mbtnLogo->SetImage(PDImageNamed("tandorball.png"));
  mnSpareTime = 60;
  mnIntervalTime = 60;
  mbStartAdvance = false;
  StopTimer();
  // Set before the value, so that 60 can be shown as 01:00.
  mtxtTimer->SetFormatter(&m_formatter);
  mtxtTimer->SetObjectValue(60);
  // The first click is compared with this value; without it the mid-range start would count as a
  // step up from 0, whichever way the click went.
  mRestorStepValue = mstepTimer->value();
}

void CPDAdvancePanel::StopTimer() { mpTimer.Cancel(); }

void CPDAdvancePanel::OnStart() {
  CPDBundle* bundle = CPDBundle::GetInstance();
  if (mbStartAdvance) {
    mbStartAdvance = false;
    mbtnStart->SetTitle(Localized("Start"));
    StopTimer();
    bundle->StopAdvancePage();
  } else {
    const std::optional<double> value = mtxtTimer->ObjectValue();
    // No value becomes 0, which is below the minimum and so ends in the alert below.
    const long seconds = value ? static_cast<long>(*value) : 0;
    if (seconds < kPDAdvanceMinSeconds || seconds > kPDAdvanceMaxSeconds) {
      if (CPDUIMgr* ui = bundle->GetPDUIMgr())
        ui->ShowAlertforAudoAdvance("The format of interval time isn't right! Please input again.");
      return;
    }
    // A timer that is still active is kept, so there is never a second one ticking alongside it.
    if (!mpTimer.IsActive())
      mpTimer = platform::ScopedTimer(platform::RunLoop::Current(), std::chrono::seconds(1), std::chrono::seconds(1),
                                      [this] { OnTimer(); }, platform::RunLoopMode::kCommon);
    const bool ticked = mchkReturn->state();
    mbStartAdvance = true;
    mbtnStart->SetTitle(Localized("Stop"));
    bundle->StartAdvancePage(0, ticked, static_cast<int>(seconds));
  }
  mbtnStart->SetNeedsDisplay();
}

// Only hides the window: the timer and mbStartAdvance are left as they are, unlike in OnClose.
void CPDAdvancePanel::OnCancel() { close(); }

void CPDAdvancePanel::OnCheckReturn() { CPDBundle::GetInstance()->SetAdvPageReturnToBeginning(mchkReturn->state()); }

// The stepper's own number is used only for its direction: with 60 seconds set, a move from 500000
// to 500001 shows 01:01.
void CPDAdvancePanel::OnStepAction() {
  const double v = mstepTimer->value();
  mnSpareTime = PDAdvanceStep(mnSpareTime, v, mRestorStepValue);
  mRestorStepValue = v;
  ResetSpareTime(mnSpareTime);
}

// Resets the button and the flag as well as stopping the advance, so the panel is ready to start
// again when next shown.
void CPDAdvancePanel::OnClose() {
  mbStartAdvance = false;
  mbtnStart->SetTitle(Localized("Start"));
  StopTimer();
  CPDBundle::GetInstance()->StopAdvancePage();
  close();
}

void CPDAdvancePanel::OnTimer() { CPDBundle::GetInstance()->OnTimerHandleAdvancePage(); }

void CPDAdvancePanel::ResetSpareTime(long seconds) {
  mnSpareTime = seconds;
  mtxtTimer->SetObjectValue(static_cast<double>(seconds));
  mtxtTimer->SetNeedsDisplay();
}

void CPDAdvancePanel::makeKeyAndOrderFront() {
  m_pWindow->Show();
  m_pWindow->SetActive(true);
}

void CPDAdvancePanel::orderOut() { m_pWindow->Hide(); }
