/*
 * Shows a Flash page with a control strip under it and turns clicks on the strip into calls on the
 * page control, then reports the new state to the player behind m_pPDFlashCtrlView. A half-second
 * timer gives the player its idle time and brings the slider, the time text and the end of a video
 * up to date. Script calls can end the player, so its pointer is tested again after them. For full
 * screen this same view moves into another window and back through the player's ReAttachMovieView.
 * Windows that may be closed from their own events are destroyed in a posted task.
 */
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/movie/pd_movie_panels.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/encoding.h"
#include "platform/gfx/context.h"
#include "platform/ui/screen.h"

namespace {

constexpr auto kTimerPeriod = std::chrono::milliseconds(500);
constexpr int kButtonWidth = 14;
constexpr int kButtonHeight = 13;
// At 300 the slider still gets 300 - 154 = 146 points between the buttons on its two sides.
constexpr int kMinGroupWidth = 300;

bool SameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// A null text or one that cannot be converted gives the fallback.
std::string Utf8(const wchar_t* w, const std::string& fallback) {
  std::string out;
  if (w == nullptr || !platform::text::WideToUtf8(w, out)) return fallback;
  return out;
}

}  // namespace

CPDFlashProperty::CPDFlashProperty() : window_(platform::ui::Window::Create(platform::gfx::Size{360, 160})) {
  window_->SetTitle(InlayLocalized("Properties"));
  PropertyPanelLayout layout(*window_);
  m_pTitleTxt = layout.AddRow("Title:");
  m_pLocationTxt = layout.AddRow("Location:");
  m_pSizeTxt = layout.AddRow("Size:");
  layout.AddButtons(&m_pOkBtn, &m_pCancelBtn);
}

// The subviews belong to the view tree, and the members are plain pointers to them.
// SetControllerActivate, the timer and the observers come last because they reach buttons and
// slider that must exist by then.
CPDFlashContainerView::CPDFlashContainerView(const platform::gfx::Rect& frame) : View(frame) {
  // What the interface file held: the web view, the group with its two
  // texts and the strip with its buttons, slider and separators.
  pWebView = static_cast<CPDFlashView*>(
      AddSubview(std::make_unique<CPDFlashView>(platform::gfx::Rect(0, 0, frame.width(), 220))));
  pControlGroup = AddSubview(std::make_unique<View>(platform::gfx::Rect(0, 0, 350, kGroupHeight)));
  pPlayStateTxt = static_cast<platform::ui::Label*>(
      pControlGroup->AddSubview(MakeStripText(platform::gfx::Rect(0, 0, 200, kTextHeight))));
  // The time text: empty until the file's length is known.
  pTimeTxt = static_cast<platform::ui::Label*>(
      pControlGroup->AddSubview(MakeStripText(platform::gfx::Rect(0, 0, kTimeTextWidth, kTextHeight))));
  pMovUIControl =
      pControlGroup->AddSubview(std::make_unique<CPDMovUIControl>(platform::gfx::Rect(0, 0, 350, kStripHeight)));
  // Builds a button at the strip's left edge; LayOut puts it in its place. The disabled picture's
  // name follows from the enabled one: "volume" gives "volume_disable".
  auto button = [&](const char* image, const char* tip) {
    auto* b = static_cast<CPDStripButton*>(pMovUIControl->AddSubview(
        std::make_unique<CPDStripButton>(platform::gfx::Rect(0, 1, kButtonWidth, kButtonHeight))));
    b->setButtonImage(image, std::string(image) + "_disable");
    b->setToolTip(InlayLocalized(tip));
    return b;
  };
  pVolBtn = button("volume", "Volume");
  pStartBtn = button("play_control", "Play");
  pStopBtn = button("stop_control", "Stop");
  pInfoBtn = button("property", "Properties");
  pFullScreenBtn = button("fullscreen", "Full-screen Playback");
  pAttStatisticsBtn = button("userlist", "Attendee Statistics");
  pVolBtn->setAction([this] { OnVolume(); });
  pStartBtn->setAction([this] { OnStart(); });
  pStopBtn->setAction([this] { OnStop(); });
  pInfoBtn->setAction([this] { OnProperty(); });
  pFullScreenBtn->setAction([this] { OnFullScreen(); });
  pAttStatisticsBtn->setAction([this] { OnAttendee(); });
  pProSlider = static_cast<CPDStripSlider*>(pMovUIControl->AddSubview(
      std::make_unique<CPDStripSlider>(platform::gfx::Rect(54, 0, 100, kSliderHeight))));
  pProSlider->setToolTip(InlayLocalized("Location Slider"));
  // A maximum of 0 stands for a length not yet known; OnTimer asks the page again as long as it
  // finds one.
  pProSlider->SetRange(0, 0);
  pProSlider->SetContinuous(false);
  pProSlider->action = [this](platform::ui::Control& c) {
    OnChangeProgress(static_cast<int>(static_cast<platform::ui::Slider&>(c).value()));
  };
  // Shown by SetFlashType for a video; a Flash movie plays without it.
  pProSlider->SetHidden(true);
  for (auto*& split : m_pSplit) {
    split = pMovUIControl->AddSubview(std::make_unique<View>(platform::gfx::Rect(0, 0, 1, kStripHeight)));
  }
  pWebView->setAllowsScrolling(false);
  pWebView->SetMouseEnable(false);
  SetControllerActivate(false);
  m_pTimer = platform::RunLoop::Current().AddTimer(kTimerPeriod, kTimerPeriod, [this] { OnTimer(); });
  // Up to half a period early when the loop is awake anyway: one wake then
  // serves the strip and the page's other timers.
  platform::RunLoop::Current().SetLeeway(m_pTimer, kTimerPeriod / 2);
  auto& center = platform::NotificationCenter::Default();
  m_volumeObserver = platform::ScopedObserver(center, "TNDQVXSetVloumeNotification",
                                              [this](const platform::Notification& n) { setVolume(n); });
  m_mutedObserver = platform::ScopedObserver(center, "TNDQVXSetMutedNotification",
                                             [this](const platform::Notification& n) { setMuted(n); });
}

// The observers and the timer call back into this object, so they are let go here, and panels
// still open are closed through their own buttons' handlers.
CPDFlashContainerView::~CPDFlashContainerView() {
  m_volumeObserver.Reset();
  m_mutedObserver.Reset();
  if (m_pFlashProperty) m_pFlashProperty->OnCancel();
  if (m_pMovieProperty) m_pMovieProperty->OnCancel();
  if (m_pMovieAttendeeControl) m_pMovieAttendeeControl->OnOK();
  CloseVolumePanel();
  if (m_pTimer != 0) platform::RunLoop::Current().CancelTimer(m_pTimer);
  // The full-screen window holds this view; it leaves it before the window goes.
  if (m_pPDFullScreenWindow && superview() != nullptr) RemoveFromSuperview();
}

// Puts web in the old view's place, with the same frame and mouse setting, and hands the old view
// to the caller. With null the container is left without a web view, and Draw, LayOut and
// SetControllerActivate must not be called until another is swapped in.
std::unique_ptr<CPDFlashView> CPDFlashContainerView::SwapWebView(std::unique_ptr<CPDFlashView> web) {
  std::unique_ptr<CPDFlashView> was;
  platform::gfx::Rect frame(0, 0, this->frame().width(), 220);
  bool mouse = false;
  if (pWebView != nullptr) {
    frame = pWebView->frame();
    mouse = pWebView->mouseEnable();
    // RemoveFromSuperview returns ownership as a plain view; it is wrapped again as the type the
    // constructor or an earlier swap put in.
    was.reset(static_cast<CPDFlashView*>(pWebView->RemoveFromSuperview().release()));
  }
  pWebView = nullptr;
  if (web) {
    web->SetFrame(frame);
    web->setAllowsScrolling(false);
    web->SetMouseEnable(mouse);
    pWebView = static_cast<CPDFlashView*>(AddSubview(std::move(web)));
  }
  return was;
}

// Null both without a player and when the player has no page control, so one test covers the two
// cases.
CPDFlashContainerControl* CPDFlashContainerView::Control() const {
  return m_pPDFlashCtrlView != nullptr ? m_pPDFlashCtrlView->GetPDFlashContainerControl() : nullptr;
}

void CPDFlashContainerView::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  context.SetFillColor(platform::gfx::Color::Black());
  context.FillRect(bounds());
  // Once the movie is ready the background stays plain black.
  if (m_pPDFlashCtrlView != nullptr && m_pPDFlashCtrlView->IsMovieReady()) return;
  const platform::gfx::Rect target(pWebView->frame().origin, pWebView->bounds().size);
  auto picture = InlayPicture("movie_bg");
  if (!picture || picture->empty()) return;
  // A 100 by 80 picture in a 350 by 220 web view is drawn in its own size at an offset of 125 and
  // 70. One too large in either direction is drawn into the web view's whole rectangle instead.
  if (picture->width() <= target.width() && picture->height() <= target.height()) {
    const int dx = static_cast<int>(target.width() - picture->width()) / 2;
    const int dy = static_cast<int>(target.height() - picture->height()) / 2;
    context.DrawImage(platform::gfx::Rect(target.x() + dx, target.y() + dy, picture->width(), picture->height()),
                      *picture);
  } else {
    context.DrawImage(target, *picture);
  }
}

void CPDFlashContainerView::FrameChanged(const platform::gfx::Rect&) {
  // A frame change that arrives while LayOut is moving things must not start a second pass inside
  // the first.
  if (!m_bLayingOut) LayOut();
}

// The web view keeps its size and the container's bounds decide where things go. Needs a web view.
void CPDFlashContainerView::LayOut() {
  m_bLayingOut = true;
  const int Wv = static_cast<int>(bounds().width());
  const int Hv = static_cast<int>(bounds().height());
  const int ww = static_cast<int>(pWebView->bounds().width());
  const int wh = static_cast<int>(pWebView->bounds().height());
  // The size goes to the page first, then the request to fit the movie to it.
  pWebView->callWebScriptMethod("SetFrame", {FlashScriptValue::Number(ww), FlashScriptValue::Number(wh)});
  pWebView->callWebScriptMethod("FitSize", {});
  const int W = std::max(ww, kMinGroupWidth);
  const int gh = static_cast<int>(pControlGroup->frame().height());
  const int sh = static_cast<int>(pPlayStateTxt->frame().height());
  const int uh = static_cast<int>(pMovUIControl->frame().height());
  const int lh = static_cast<int>(pProSlider->frame().height());
  // One block centred in the view; the views are flipped, so the web view
  // sits on top and the group under it, the texts above the strip.
  const int top = (Hv - (wh + gh)) / 2;
  // With a height of 300, a web view of 220 and a group of 40, top is 20 and the group begins at
  // 240. If the view is lower than the block, top turns negative and the block overhangs at both
  // ends.
  pWebView->SetFrameOrigin(platform::gfx::Point{double((Wv - ww) / 2), double(top)});
  // A web view 200 wide in a container of 350 sits at x 75, while the group, held to 300, sits at
  // 25.
  const int groupX = (Wv - W) / 2;
  pControlGroup->SetFrame(platform::gfx::Rect(groupX, top + wh, W, gh));
  PlaceStripTexts(*pPlayStateTxt, *pTimeTxt, groupX, W, Wv, kTimeTextWidth);
  ShowTexts();
  pMovUIControl->SetFrame(platform::gfx::Rect(0, sh, W, uh));
  struct Place {
    platform::ui::View* view;
    int x;
    bool button;
  };
  // The left-hand places are fixed and the right-hand ones count back from W. At 350 the stop
  // button stands at 260 and the slider runs from 54 to 250, five points short of the separator at
  // 255. Changing one offset means changing its neighbours and the slider's 154.
  const Place places[] = {
      {pVolBtn, 5, true},          {m_pSplit[0], 24, false},        {pStartBtn, 29, true},
      {m_pSplit[1], 48, false},    {m_pSplit[2], W - 95, false},    {pStopBtn, W - 90, true},
      {m_pSplit[3], W - 71, false}, {pInfoBtn, W - 66, true},        {m_pSplit[4], W - 47, false},
      {pFullScreenBtn, W - 42, true}, {m_pSplit[5], W - 23, false}, {pAttStatisticsBtn, W - 18, true},
  };
  for (const Place& p : places) {
    if (p.button) {
      p.view->SetFrame(platform::gfx::Rect(p.x, 1, kButtonWidth, kButtonHeight));
    } else {
      // Separators keep the size they were made with and are only moved.
      p.view->SetFrameOrigin(platform::gfx::Point{double(p.x), 0});
    }
  }
  pProSlider->SetFrame(platform::gfx::Rect(54, 0, W - 154, lh));
  SetNeedsDisplay();
  m_bLayingOut = false;
}

// Takes the English word, in any case, and translates it for display here; a text already
// translated would not match and the button would keep its picture. The start button shows what a
// click will do next, so "Playing" gives it the pause picture.
void CPDFlashContainerView::SetPlayState(const std::string& state) {
  if (SameText(state, "Playing")) {
    pStartBtn->setButtonImage("pause_control", "pause_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Pause"));
  } else if (SameText(state, "Paused") || SameText(state, "Stopped")) {
    pStartBtn->setButtonImage("play_control", "play_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Play"));
  }
  if (SameText(state, "Playing") || SameText(state, "Paused") || SameText(state, "Stopped")) {
    pStartBtn->SetNeedsDisplay();
  }
  m_playState = InlayLocalized(state);
  ShowTexts();
  // An open statistics panel follows the change; a hidden one is filled when it is next opened.
  if (m_pMovieAttendeeControl && m_pMovieAttendeeControl->IsVisible()) RefreshAttendees();
}

void CPDFlashContainerView::ShowTexts() {
  ShowStripState(*pPlayStateTxt, m_playState);
  ShowStripTime(*pTimeTxt, m_timeText);
}

// Empty while the length or the rate is unknown, which also keeps the divisions below from a rate
// of zero.
std::string CPDFlashContainerView::TimeText(CPDFlashContainerControl& control, int position) {
  // Whole seconds: a Flash video's milliseconds, a movie's frames at its rate.
  double seconds = 0, length = 0;
  if (control.isFLV()) {
    const int ms = control.GetLength();
    if (ms <= 0) return {};
    length = ms / 1000.0;
    seconds = std::max(position, 0) / 1000.0;
  } else {
    const double rate = control.GetFrameRate();
    const int frames = control.GetLength();
    if (rate <= 0 || frames <= 0) return {};
    length = frames / rate;
    // For 240 frames at 24 a second, frame 60 is at 2.5 seconds. A position of -1 counts as 0, and
    // anything past the end as frame 239.
    seconds = std::clamp(position, 0, frames - 1) / rate;
  }
  // The position is cut to whole seconds and the length rounded: 2.5 shows as 2, and a length of
  // 12.6 as 13.
  return MovieTimeText(static_cast<long>(seconds), static_cast<long>(std::lround(length)));
}

// The kind chosen here also decides which properties panel OnProperty opens.
void CPDFlashContainerView::SetFlashType(bool flv) {
  m_bFlvType = flv;
  m_bSliderHidden = !flv;
  pProSlider->SetHidden(!flv);
}

// Sets the slider's end, not its position. A negative length leaves the range as it was, and 0
// keeps it marked as unknown.
void CPDFlashContainerView::SetSlideValue(int length) {
  if (length < 0) return;
  pProSlider->SetRange(0, length);
}

int CPDFlashContainerView::SliderMin() const { return static_cast<int>(pProSlider->min()); }
int CPDFlashContainerView::SliderMax() const { return static_cast<int>(pProSlider->max()); }
int CPDFlashContainerView::SliderValue() const { return static_cast<int>(pProSlider->value()); }

void CPDFlashContainerView::SetControllerActivate(bool active) {
  // Without a player only these three are switched off; the other buttons and
  // m_bControllerActivate stay as they were.
  if (m_pPDFlashCtrlView == nullptr) {
    pStartBtn->setEnabled(false);
    pProSlider->SetEnabled(false);
    pWebView->SetMouseEnable(false);
    return;
  }
  CPDFlashContainerControl* control = Control();
  // Without a page control there is no address to ask about, and a file is taken to be there.
  const bool hasFile = control == nullptr || !control->isEmptyFlashPath();
  m_bControllerActivate = active;
  pStartBtn->setEnabled(active && hasFile);
  pWebView->SetMouseEnable(hasFile && active);
  pProSlider->SetEnabled(hasFile && active);
  // Stop needs something playing. For a Flash movie IsPlaying evaluates a script in the page, so
  // this call reaches the page even when active is false.
  pStopBtn->setEnabled(control != nullptr && control->IsPlaying() && active);
  // Full screen and volume follow the player's answer alone, whatever active says.
  const bool full = m_pPDFlashCtrlView->IsCanFullScreen();
  pFullScreenBtn->setEnabled(full);
  pVolBtn->setEnabled(full);
}

void CPDFlashContainerView::SetAttendeeStatisticsCtl(bool allowed) {
  m_bAttendeeStatisticsCtl = allowed;
  pAttStatisticsBtn->setEnabled(allowed);
  // Taking the permission away also closes a panel that is already open.
  if (!allowed && m_pMovieAttendeeControl && m_pMovieAttendeeControl->IsVisible()) m_pMovieAttendeeControl->OnOK();
}

void CPDFlashContainerView::OnDidFinishLoad() {
  if (m_pPDFlashCtrlView != nullptr) m_pPDFlashCtrlView->OnDidFinishLoad();
}

void CPDFlashContainerView::OnTimer() {
  // Idle runs first and may detach the player, so the control is fetched and both pointers are
  // tested after it.
  if (m_pPDFlashCtrlView != nullptr) m_pPDFlashCtrlView->Idle();
  CPDFlashContainerControl* control = Control();
  if (m_pPDFlashCtrlView == nullptr || control == nullptr) return;
  // Repeats on later ticks until the page tells a length above 0.
  if (pProSlider->max() <= 0) SetSlideValue(control->GetLength());
  const int p = control->GetCurrentPosition();
  // While the user drags the knob, the polled position must not pull it back.
  if (!pProSlider->IsTracking()) pProSlider->SetValue(p);
  std::string text = TimeText(*control, p);
  // A movie of one frame animates by its scripts: its length is not
  // known, and the strip tells the time it has played on the meeting's
  // clock since its start.
  if (const double rate = control->GetFrameRate(); !control->isFLV() && rate > 0 && control->GetLength() == 1) {
    const double played = m_pPDFlashCtrlView->PlayedFrames();
    // The small addition makes up for rounding: a quotient of 2.9999999999 would otherwise be cut
    // to 2 instead of showing 3.
    text = played >= 0 ? MovieTimeText(static_cast<long>(played / rate + 1e-9), 0) : std::string();
    // Cuts the text off before the length, which is unknown here; a text without the separator
    // stays whole.
    text = text.substr(0, text.find("  / "));
  }
  // The label is touched only when its text has changed, not at each tick.
  if (text != m_timeText) {
    m_timeText = std::move(text);
    ShowStripTime(*pTimeTxt, m_timeText);
  }
  // -1000 is what a position of -1 second from the page becomes in milliseconds. Clearing the flag
  // also keeps the check for the video's end below from running.
  if (control->isFLV() && control->isFLVPlaying() && p == -1000) control->SetFLVPlaying(false);
  // A Flash video that reached its end (a movie's page is not asked: the
  // call would reach the page twice a second for nothing).
  if (control->isFLV() && control->isFLVPlaying() && SameText(control->GetPlayStatus(), "stop")) OnStop();
}

// One button for both directions. If a script call ends the player, the control and this view
// stand until the delayed deletion, so the rest of the method can still use them.
void CPDFlashContainerView::OnStart() {
  CPDFlashContainerControl* control = Control();
  if (control == nullptr) return;
  if (control->IsPlaying()) {
    control->Pause();
    SetPlayState("Paused");
    // A script call may have ended the player.
    if (m_pPDFlashCtrlView != nullptr) m_pPDFlashCtrlView->OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PAUSED);
  } else {
    // Read before Play, so playback resumes from the position the player holds.
    const int32_t pos = m_pPDFlashCtrlView->GetCurrentPosition().m_nValue;
    control->Play();
    // Must follow Play: that call has given up the script guard, without which Seek would return
    // at once. A negative position is ignored there.
    control->Seek(pos);
    SetPlayState("Playing");
    if (m_pPDFlashCtrlView != nullptr) m_pPDFlashCtrlView->OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PLAYING);
  }
  pStopBtn->setEnabled(true);
}

void CPDFlashContainerView::OnStop() {
  CPDFlashContainerControl* control = Control();
  if (control == nullptr) return;
  // Control() was not null, so the player is there. It hears of the stop before the page is
  // stopped or replaced.
  m_pPDFlashCtrlView->OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_STOPPED);
  control->Stop();
  SetPlayState("Stopped");
  pStopBtn->setEnabled(false);
  // Stop may have loaded a fresh page for a Flash movie; laying out again also sends the size and
  // the fit request to the page.
  LayOut();
}

// The value is passed to Seek as it is, in thousandths of a second.
void CPDFlashContainerView::OnChangeProgress(int value) {
  CPDFlashContainerControl* control = Control();
  if (control == nullptr) return;
  pProSlider->SetValue(value);
  control->Seek(value);
  if (m_pPDFlashCtrlView != nullptr) m_pPDFlashCtrlView->OnSeekChange(value);
}

void CPDFlashContainerView::CloseVolumePanel() {
  if (!m_pPDMovieVolume) return;
  m_pPDMovieVolume->window().Hide();
  m_pPDMovieVolume.reset();
}

void CPDFlashContainerView::OnVolume() {
  if (Control() == nullptr) return;
  // A second click on the button closes the panel.
  if (m_pPDMovieVolume) {
    CloseVolumePanel();
    return;
  }
  m_pPDMovieVolume = std::make_unique<CPDMovieVolume>();
  m_pPDMovieVolume->SetChangeHandler([this](double v) { OnChangeVolume(v); });
  // The panel's lower-left corner 12 points up the button.
  platform::gfx::Point at = pVolBtn->ConvertToWindow(platform::gfx::Point{0, 0});
  // The button's point is relative to its window; adding the window's own origin makes it a screen
  // position.
  if (platform::ui::Window* w = window()) {
    at.x += w->screen_frame().x();
    at.y += w->screen_frame().y();
  }
  m_pPDMovieVolume->SetVolumeValue(getSystemVolume());
  // The panel is 90 high and ends 12 points above the button's origin: for a button at 500 it
  // spans 398 to 488.
  m_pPDMovieVolume->window().SetScreenFrame(platform::gfx::Rect(at.x, at.y - 12 - 90, 22, 90));
  m_pPDMovieVolume->window().Show();
  m_pPDMovieVolume->window().SetActive(true);
}

void CPDFlashContainerView::OnChangeVolume(double v) {
  setSystemVolume(static_cast<float>(v));
  if (m_pPDMovieVolume) {
    m_pPDMovieVolume->window().Hide();
    // Dropped once the slider's action that called this has returned.
    auto* closing = m_pPDMovieVolume.release();
    platform::RunLoop::Current().PostTask([closing] { delete closing; });
  }
}

// Accepts the volume as a floating-point or a whole number. A notification without the key, or
// with a value of another type, changes nothing.
void CPDFlashContainerView::setVolume(const platform::Notification& n) {
  auto it = n.values.find("TNDQVXSetVloumeNotificationValueKey");
  if (it == n.values.end()) return;
  double v = 0;
  if (const double* d = std::get_if<double>(&it->second)) {
    v = *d;
  } else if (const int64_t* i = std::get_if<int64_t>(&it->second)) {
    v = static_cast<double>(*i);
  } else {
    return;
  }
  setSystemVolume(static_cast<float>(v));
}

// The page's sound has its own switch; the host's mute leaves it alone.
void CPDFlashContainerView::setMuted(const platform::Notification&) {}

// The volume of this application's own sound (its streams on the sound
// server), not the desktop's default device, which every application
// shares.
float CPDFlashContainerView::getSystemVolume() { return platform::audio::CurrentPlaybackSettings().volume; }

void CPDFlashContainerView::setSystemVolume(float v) { platform::audio::SetPlaybackVolume(v); }

// The panel must exist; both callers see to that. Without a player it shows rows made from
// default-valued statistics.
void CPDFlashContainerView::RefreshAttendees() {
  const tagStatisticStatus s =
      m_pPDFlashCtrlView != nullptr ? m_pPDFlashCtrlView->GetStatisticStatus() : tagStatisticStatus{};
  m_pMovieAttendeeControl->SetRows(AttendeeRowsFrom(s));
}

void CPDFlashContainerView::OnAttendee() {
  // Made on first use and then reused, with its rows refreshed before it is shown.
  if (!m_pMovieAttendeeControl) m_pMovieAttendeeControl = std::make_unique<CPDMovieAttendee>();
  RefreshAttendees();
  m_pMovieAttendeeControl->Show();
}

void CPDFlashContainerView::OnProperty() {
  const std::string unknown = InlayLocalized("unknown");
  CFlashCtrlView* p = m_pPDFlashCtrlView;
  // These stand when there is no player; with one, a text it cannot give also reads "unknown".
  std::string title = unknown, location = unknown, size = unknown;
  if (p != nullptr) {
    title = Utf8(p->GetMovieFileTitle(nullptr), unknown);
    // A player that does not want its location shown gets an empty row, not "unknown".
    location = p->IsShowLocation() ? Utf8(p->GetMovieFileLocal(nullptr), unknown) : std::string();
    size = Utf8(p->GetMovieFileSize(nullptr), unknown);
  }
  // A video uses the movie panel, which has rows for format and duration as well; a Flash movie
  // gets the shorter one.
  if (m_bFlvType) {
    if (!m_pMovieProperty) m_pMovieProperty = std::make_unique<CPDMovieProperty>();
    m_pMovieProperty->SetTitle(title);
    m_pMovieProperty->SetLocation(location);
    m_pMovieProperty->SetSize(size);
    if (p != nullptr) {
      m_pMovieProperty->SetFormat(Utf8(p->GetMovieFileFormat(nullptr), unknown));
      m_pMovieProperty->SetDuration(Utf8(p->GetMovieFileDuration(), unknown));
    }
    m_pMovieProperty->Show();
  } else {
    if (!m_pFlashProperty) m_pFlashProperty = std::make_unique<CPDFlashProperty>();
    m_pFlashProperty->SetTitle(title);
    m_pFlashProperty->SetLocation(location);
    m_pFlashProperty->SetSize(size);
    m_pFlashProperty->Show();
  }
}

void CPDFlashContainerView::OnFullScreen() {
  if (m_pPDFlashCtrlView == nullptr || !m_pPDFlashCtrlView->IsMovieReady()) return;
  // Noted before the bar is hidden, so OnExitFullScreen can put back what was there.
  m_bMenBarVisible = IsMenuBarVisible();
  SetMenuBarVisible(false);
  pControlGroup->SetHidden(true);
  // Fetched before the view moves, since window() answers with the full-screen window afterwards.
  platform::ui::Window* host = window();
  if (host != nullptr) host->Hide();
  const platform::gfx::Rect rect = host != nullptr ? platform::ui::Screen::MainFrame() : platform::gfx::Rect();
  m_pPDFullScreenWindow = std::make_unique<CPDMovieFullScreenWindow>(rect);
  m_pPDFullScreenWindow->window().SetActive(true);
  m_pPDFullScreenWindow->window().Show();
  m_pPDFullScreenWindow->window().SetBackgroundColor(platform::gfx::Color::Black());
  m_pPDFullScreenWindow->SetExitHandler([this] { OnExitFullScreen(); });
  // The player moves this view into the new window, which must be complete by now, its exit
  // handler included.
  m_pPDFlashCtrlView->ReAttachMovieView(m_pPDFullScreenWindow->content(), true);
}

void CPDFlashContainerView::DropFullScreenWindow() {
  if (!m_pPDFullScreenWindow) return;
  // Cleared before the window is hidden, so that closing it from here cannot call OnExitFullScreen
  // again.
  m_pPDFullScreenWindow->SetExitHandler(nullptr);
  m_pPDFullScreenWindow->window().Hide();
  // The window goes once this call, which may come from its own key event,
  // has returned.
  auto* closing = m_pPDFullScreenWindow.release();
  platform::RunLoop::Current().PostTask([closing] { delete closing; });
}

// The way out when the full screen is ended from outside: the caller says whether the menu bar
// shows, and without a full-screen window nothing happens.
void CPDFlashContainerView::CloseFullScreenWindow(bool menuBarVisible) {
  if (!m_pPDFullScreenWindow) return;
  SetMenuBarVisible(menuBarVisible);
  pControlGroup->SetHidden(false);
  // The view leaves the full-screen window before that window is dropped. With a player it then
  // returns to the host; without one it stays without a parent.
  if (superview() != nullptr) RemoveFromSuperview();
  DropFullScreenWindow();
  if (m_pPDFlashCtrlView != nullptr) {
    platform::ui::View* host = m_pPDFlashCtrlView->GetSuperView();
    if (host != nullptr && host->window() != nullptr) {
      host->window()->Show();
      host->window()->SetActive(true);
    }
    m_pPDFlashCtrlView->ReAttachMovieView(host, false);
  }
}

// The way out through the window's own exit handler, with the menu bar as OnFullScreen found it.
void CPDFlashContainerView::OnExitFullScreen() {
  SetMenuBarVisible(m_bMenBarVisible);
  pControlGroup->SetHidden(false);
  if (m_pPDFlashCtrlView != nullptr) {
    platform::ui::View* host = m_pPDFlashCtrlView->GetSuperView();
    if (host != nullptr && host->window() != nullptr) {
      host->window()->Show();
      host->window()->SetActive(true);
    }
    // The view goes back to the host before the window that held it is dropped below.
    m_pPDFlashCtrlView->ReAttachMovieView(host, false);
  }
  DropFullScreenWindow();
}

// Cuts the strip's ties to this object: the buttons keep their actions but are marked as having no
// target, while the slider loses its action altogether.
void CPDFlashContainerView::ClearButtonTarget() {
  for (CPDStripButton* b : {pVolBtn, pStartBtn, pStopBtn, pAttStatisticsBtn, pFullScreenBtn, pInfoBtn}) {
    b->setHasTarget(false);
  }
  pProSlider->action = nullptr;
}

void CPDFlashContainerView::invalidateTimer() {
  if (m_pTimer != 0) platform::RunLoop::Current().CancelTimer(m_pTimer);
  // With the id at 0, neither a second call nor the destructor cancels the timer again.
  m_pTimer = 0;
  CloseVolumePanel();
}
