/*
 * Builds the container view, a movie view above a group of two texts and a strip of buttons with a
 * slider, and connects it to the movie control. Clicks go to the control, while a timer brings its
 * time back to the slider and the time text, stops the clip at its end and passes an idle tick to
 * the player. The player lends the control through SetPDMovieControl, which starts the timer;
 * passing null stops it. For full screen this same view moves into a window of its own and back
 * through the player's ReAttachMovieView. Windows that may be closed from their own events are
 * deleted later by a posted task.
 */
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/movie/pd_movie_control.h"
#include "embedded/inlayplayer/movie/pd_movie_panels.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/base/encoding.h"
#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/media/movie.h"

namespace {
// Sets both how often the strip follows the movie and how often the player gets its idle call.
constexpr auto kTimerPeriod = std::chrono::milliseconds(500);
constexpr int kButtonWidth = 14;
constexpr int kButtonHeight = 13;
}  // namespace

std::unique_ptr<platform::ui::Label> MakeStripText(const platform::gfx::Rect& frame) {
  auto label = std::make_unique<platform::ui::Label>(frame);
  label->SetFont(platform::gfx::Font{"DejaVu Sans", 10});
  label->SetTextColor(platform::gfx::Color::White());
  return label;
}

// Places both texts in the part of the group that the view really shows, in the group's own
// coordinates. With groupX -50, group width 300, view width 200 and time width 120, the visible
// part runs from 50 to 250. The time starts at 250 - 120 - 2 = 128, and the state text gets the 78
// points from 50 to 128.
void PlaceStripTexts(platform::ui::View& state, platform::ui::View& time, int groupX, int groupWidth, int viewWidth,
                     int timeWidth) {
  const int height = static_cast<int>(state.frame().height());
  const int left = std::clamp(-groupX, 0, groupWidth);
  // The lower bound is left, so the visible part cannot have a negative width even when the group
  // lies wholly outside the view.
  const int right = std::clamp(viewWidth - groupX, left, groupWidth);
  // When space is short the time text wins: the state text shrinks to nothing before the time text
  // is narrowed.
  const int timeX = std::max(left, right - timeWidth - 2);
  state.SetFrame(platform::gfx::Rect(left, 0, timeX - left, height));
  time.SetFrame(platform::gfx::Rect(timeX, 0, std::min(timeWidth, right - timeX), height));
}

// The labels draw from 3 points in and end at their edge.
void ShowStripTime(platform::ui::Label& label, const std::string& text) {
  // Three points are taken off at each side.
  const double room = label.bounds().width() - 6;
  const platform::gfx::Font& font = label.font();
  if (platform::gfx::TextMeasurer::Current().Width(text, font) <= room) {
    label.SetStringValue(text);
    return;
  }
  // Too narrow for both times: the duration is dropped and the position kept, so " 00:01:05  /
  // 00:03:00" becomes " 00:01:05". If that is still too wide it is fitted to the room.
  label.SetStringValue(platform::gfx::FitTextToWidth(text.substr(0, text.find("  / ")), font, room));
}

void ShowStripState(platform::ui::Label& label, const std::string& text) {
  label.SetStringValue(platform::gfx::FitTextToWidth(text, label.font(), label.bounds().width() - 6));
}

// Takes whole seconds: 3725 and 7325 give " 01:02:05  / 02:02:05". ShowStripTime looks for the two
// spaces and the slash to cut off the duration, so the two must be changed together.
std::string MovieTimeText(long p, long d) {
  char text[64];
  std::snprintf(text, sizeof text, " %02ld:%02ld:%02ld  / %02ld:%02ld:%02ld", p / 3600, (p % 3600) / 60,
                p % 60, d / 3600, (d % 3600) / 60, d % 60);
  return text;
}

CPDMovieContainerView::CPDMovieContainerView(const platform::gfx::Rect& frame) : View(frame) {
  // What the interface file held: the movie view, the group with its two
  // texts and the strip with its buttons, slider and separators.
  pMovieView = static_cast<CPDMovieView*>(
      AddSubview(std::make_unique<CPDMovieView>(platform::gfx::Rect(0, 0, 350, 220))));
  pControlGroup = AddSubview(std::make_unique<View>(platform::gfx::Rect(0, 0, 350, kGroupHeight)));
  pPlayStateTxt = static_cast<platform::ui::Label*>(
      pControlGroup->AddSubview(MakeStripText(platform::gfx::Rect(0, 0, 200, kTextHeight))));
  pTimeTxt = static_cast<platform::ui::Label*>(
      pControlGroup->AddSubview(MakeStripText(platform::gfx::Rect(0, 0, kTimeTextWidth, kTextHeight))));
  pTimeTxt->SetStringValue(MovieTimeText(0, 0));
  pMovUIControl =
      pControlGroup->AddSubview(std::make_unique<CPDMovUIControl>(platform::gfx::Rect(0, 0, 350, kStripHeight)));
  // The strip owns the button and the returned pointer just refers to it. Each image needs a
  // second picture with "_disable" added to its name, shown while the button is disabled.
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
  pProSlider = static_cast<CPDStripSlider*>(
      pMovUIControl->AddSubview(std::make_unique<CPDStripSlider>(platform::gfx::Rect(54, 0, 100, 16))));
  pProSlider->setToolTip(InlayLocalized("Location Slider"));
  // An empty range until SetPDMovieControl supplies the duration.
  pProSlider->SetRange(0, 0);
  // The action comes when the knob is released, so one drag causes one jump in the movie and one
  // report to the object.
  pProSlider->SetContinuous(false);
  pProSlider->action = [this](platform::ui::Control& c) {
    OnChangeProgress(static_cast<int>(static_cast<platform::ui::Slider&>(c).value()));
  };
  // The width of 1 is what LayOut uses to tell a separator from a button.
  for (auto*& split : m_pSplit) split = pMovUIControl->AddSubview(std::make_unique<View>(platform::gfx::Rect(0, 0, 1, kStripHeight)));
  // Needs the buttons and the slider made above. There is no movie yet, so full screen and volume
  // start disabled as well.
  SetControllerActivate(false);
  auto& center = platform::NotificationCenter::Default();
  // Notifications are matched by this exact text, so the spelling must stay the same as the
  // sender's.
  m_volumeObserver = platform::ScopedObserver(center, "TNDQVXSetVloumeNotification",
                                              [this](const platform::Notification& n) { setVolume(n); });
  m_mutedObserver = platform::ScopedObserver(center, "TNDQVXSetMutedNotification",
                                             [this](const platform::Notification& n) { setMuted(n); });
}

CPDMovieContainerView::~CPDMovieContainerView() {
  // The full-screen window holds this view; it leaves it before the window goes.
  if (m_pPDFullScreenWindow && superview() != nullptr) RemoveFromSuperview();
  m_volumeObserver.Reset();
  m_mutedObserver.Reset();
  // The timer's callback holds this view, so it must not outlive it.
  if (m_pTimer != 0) platform::RunLoop::Current().CancelTimer(m_pTimer);
}

void CPDStripButton::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  const std::string& name = enabled_ ? image_ : disabled_image_;
  if (name.empty()) return;
  if (auto picture = InlayPicture(name)) context.DrawImage(bounds(), *picture);
}

// A disabled button does not take the event. An enabled one takes it even when the mouse is
// released outside, which cancels the click.
bool CPDStripButton::MouseUp(const platform::ui::MouseEvent& e) {
  if (!enabled_) return false;
  if (bounds().Contains(ConvertFromWindow(e.location))) performClick();
  return true;
}

void CPDMovUIControl::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  if (auto picture = InlayPicture("control_bg")) context.DrawImage(bounds(), *picture);
}

void CPDMovieContainerView::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  context.SetFillColor(platform::gfx::Color::Black());
  context.FillRect(bounds());
  // The movie view's area in this view's coordinates; the pictures and the notice are placed
  // inside it.
  const platform::gfx::Rect target(pMovieView->frame().origin, pMovieView->bounds().size);
  const char* name = nullptr;
  // Three cases: no movie gives the general background, a clip with sound alone gives the audio
  // picture, and a video gives no picture, just the black ground behind it.
  if (m_pPDMoovCtrlView != nullptr && m_pPDMoovCtrlView->IsMovieReady()) {
    if (IsOnlyAudio()) name = "audiobg";
  } else {
    name = "movie_bg";
  }
  auto picture = name != nullptr ? InlayPicture(name) : nullptr;
  if (picture && !picture->empty()) {
    // A picture that fits is centred at its own size. If either side is too large it is stretched
    // over the whole area.
    if (picture->width() <= target.width() && picture->height() <= target.height()) {
      const int dx = static_cast<int>(target.width() - picture->width()) / 2;
      const int dy = static_cast<int>(target.height() - picture->height()) / 2;
      context.DrawImage(
          platform::gfx::Rect(target.x() + dx, target.y() + dy, picture->width(), picture->height()), *picture);
    } else {
      context.DrawImage(target, *picture);
    }
  }
  // Drawn last, so the notice lies over the background picture.
  if (m_bCannotPlay) DrawCannotPlay(context, target);
}

void CPDMovieContainerView::DrawCannotPlay(platform::gfx::Context& context, const platform::gfx::Rect& target) {
  const std::string text = InlayLocalized("This clip cannot be played");
  const platform::gfx::Font font{"DejaVu Sans", 12};
  auto& measurer = platform::gfx::TextMeasurer::Current();
  const double w = measurer.Width(text, font);
  const auto metrics = measurer.Metrics(font);
  // Text wider than the area starts at its left edge, and the clip below cuts off the rest.
  const double x = target.x() + std::max(0.0, (target.width() - w) / 2);
  // The baseline that centres the text by its height. With a height of 220, ascent 12 and descent
  // 3 it lies 114.5 below the top, so the letters reach from 102.5 to 117.5.
  const double y = target.y() + (target.height() + metrics.ascent - metrics.descent) / 2;
  context.Save();
  context.ClipToRect(target);
  context.DrawText(text, platform::gfx::Point{x, y}, font, platform::gfx::Color::White());
  context.Restore();
}

// Works as a toggle: a second press closes the panel. It can be deleted at once here, because the
// call comes from the strip's button and not from the panel itself.
void CPDMovieContainerView::OnVolume() {
  if (m_pPDMovieVolume) {
    m_pPDMovieVolume->window().Hide();
    m_pPDMovieVolume.reset();
    return;
  }
  m_pPDMovieVolume = std::make_unique<CPDMovieVolume>();
  m_pPDMovieVolume->SetPDMovieContainer(this);
  m_fRestorVolume = m_pPDMovieControl != nullptr ? m_pPDMovieControl->GetVolume() : 0;
  m_pPDMovieVolume->SetVolumeValue(m_fRestorVolume);
  // The panel rises above the button.
  platform::gfx::Point at = pVolBtn->ConvertToWindow(platform::gfx::Point{0, 0});
  // The point is in window coordinates so far; the window's place on the screen is added because
  // the panel is a window of its own.
  if (platform::ui::Window* w = window()) {
    at.x += w->screen_frame().x();
    at.y += w->screen_frame().y();
  }
  // The panel is 90 high and its lower edge meets the button's top: a button at 500 puts it from
  // 410 to 500.
  m_pPDMovieVolume->window().SetScreenFrame(platform::gfx::Rect(at.x, at.y - 90, 22, 90));
  m_pPDMovieVolume->window().Show();
  m_pPDMovieVolume->window().SetActive(true);
}

// One choice of volume also closes the panel. Releasing the pointer first leaves the member empty,
// so OnVolume can open a new panel before the old one is deleted.
void CPDMovieContainerView::OnChangeVolume(double v) {
  if (m_pPDMovieControl != nullptr) {
    m_fRestorVolume = v;
    m_pPDMovieControl->SetVolume(static_cast<float>(v));
  }
  if (m_pPDMovieVolume) {
    m_pPDMovieVolume->window().Hide();
    // Dropped once the slider's action that called this has returned.
    auto* closing = m_pPDMovieVolume.release();
    platform::RunLoop::Current().PostTask([closing] { delete closing; });
  }
}

void CPDMovieContainerView::setVolume(const platform::Notification& n) {
  if (m_pPDMovieControl == nullptr) return;
  // A notification without the value sets full volume; in setMuted a missing value means not
  // muted.
  m_pPDMovieControl->SetVolume(static_cast<float>(n.Get<double>("TNDQVXSetVloumeNotificationValueKey", 1.0)));
}

void CPDMovieContainerView::setMuted(const platform::Notification& n) {
  if (m_pPDMovieControl == nullptr) return;
  m_pPDMovieControl->SetMuted(n.Get<bool>("TNDQVXSetMutedNotificationValueKey", false));
}

void CPDMovieContainerView::ShowPlayState() {
  ShowStripState(*pPlayStateTxt, m_playState);
}

// The full text is kept because the label holds a version cut to its width, and LayOut fits it
// again when the width changes.
void CPDMovieContainerView::SetPlayState(const std::string& text) {
  m_playState = text;
  ShowPlayState();
  // New attendee counts reach this view through the state text, so an open attendee panel is
  // refreshed here too.
  if (m_pMovieAttendeeControl && m_pMovieAttendeeControl->IsVisible()) RefreshAttendees();
}

// The attendee panel must exist already; both callers make sure of it. Without a player the rows
// are built from an empty status.
void CPDMovieContainerView::RefreshAttendees() {
  const tagStatisticStatus s =
      m_pPDMoovCtrlView != nullptr ? m_pPDMoovCtrlView->GetStatisticStatus() : tagStatisticStatus{};
  m_pMovieAttendeeControl->SetRows(AttendeeRowsFrom(s));
}

void CPDMovieContainerView::OnAttendee() {
  if (!m_pMovieAttendeeControl) m_pMovieAttendeeControl = std::make_unique<CPDMovieAttendee>();
  RefreshAttendees();
  m_pMovieAttendeeControl->Show();
}

void CPDMovieContainerView::OnProperty() {
  // Made on first use and kept, so later calls fill and show the same panel.
  if (!m_pMoviePropertyControl) m_pMoviePropertyControl = std::make_unique<CPDMovieProperty>();
  CPDMovieProperty& panel = *m_pMoviePropertyControl;
  const std::string unknown = InlayLocalized("unknown");
  auto text = [&](const wchar_t* w) {
    std::string out;
    // A missing text and one that cannot be converted both show as unknown.
    if (w == nullptr || !platform::text::WideToUtf8(w, out)) return unknown;
    return out;
  };
  if (m_pPDMoovCtrlView != nullptr) {
    CMoovCtrlView& p = *m_pPDMoovCtrlView;
    // Null arguments read back the texts stored earlier instead of setting new ones.
    panel.SetTitle(text(p.GetMovieFileTitle(nullptr)));
    const wchar_t* location = p.GetMovieFileLocal(nullptr);
    // A location that was not set shows as unknown, and one that may not be shown leaves the field
    // blank.
    panel.SetLocation(location == nullptr ? unknown : p.IsShowLocation() ? text(location) : std::string());
    panel.SetFormat(text(p.GetMovieFileFormat(nullptr)));
    panel.SetDuration(text(p.GetMovieFileDuration()));
    panel.SetSize(text(p.GetMovieFileSize(nullptr)));
  } else {
    // Without a player every one of these fields gets the same word.
    for (auto set : {&CPDMovieProperty::SetTitle, &CPDMovieProperty::SetLocation, &CPDMovieProperty::SetFormat,
                     &CPDMovieProperty::SetDuration, &CPDMovieProperty::SetSize}) {
      (panel.*set)(unknown);
    }
  }
  const bool audio = IsOnlyAudio();
  panel.SetWindowTitle(InlayLocalized(audio ? "Audio Object Properties" : "Video Object Properties"));
  panel.SetSessionTitle(InlayLocalized(audio ? "Audio Object" : "Video Object"));
  panel.Show();
}

void CPDMovieContainerView::OnFullScreen() {
  if (m_pPDMoovCtrlView == nullptr || !m_pPDMoovCtrlView->IsMovieReady()) return;
  // Remembered before the bar is hidden, so that OnExitFullScreen can restore it.
  m_bMenBarVisible = IsMenuBarVisible();
  SetMenuBarVisible(false);
  pControlGroup->SetHidden(true);
  // Read before the view moves, because window() depends on the view tree it is in.
  platform::ui::Window* host = window();
  if (host != nullptr) host->Hide();
  const platform::gfx::Rect rect = host != nullptr ? platform::ui::Screen::MainFrame() : platform::gfx::Rect();
  m_pPDFullScreenWindow = std::make_unique<CPDMovieFullScreenWindow>(rect);
  m_pPDFullScreenWindow->window().SetBackgroundColor(platform::gfx::Color::Black());
  m_pPDFullScreenWindow->window().Show();
  m_pPDFullScreenWindow->window().SetActive(true);
  m_pPDFullScreenWindow->SetMovieContainerView(this);
  // Comes last because it needs the new window's content view. It takes this view out of its host,
  // makes a new movie control and lays the picture out for the whole screen.
  m_pPDMoovCtrlView->ReAttachMovieView(m_pPDFullScreenWindow->content(), true);
}

void CPDMovieContainerView::EndFullScreen(bool menuBarVisible) {
  SetMenuBarVisible(menuBarVisible);
  pControlGroup->SetHidden(false);
  // The window goes once this call, which may come from its own key event,
  // has returned.
  if (m_pPDFullScreenWindow) {
    // The view must be out of the window before that is deleted, since the view lives on and goes
    // back to its host.
    if (superview() != nullptr) RemoveFromSuperview();
    m_pPDFullScreenWindow->SetMovieContainerView(nullptr);
    m_pPDFullScreenWindow->window().Hide();
    auto* closing = m_pPDFullScreenWindow.release();
    platform::RunLoop::Current().PostTask([closing] { delete closing; });
  }
  if (m_pPDMoovCtrlView != nullptr) {
    platform::ui::View* host = m_pPDMoovCtrlView->GetSuperView();
    if (host != nullptr && host->window() != nullptr) {
      // The host window was hidden on entry, so it is shown again before the view returns to it.
      host->window()->Show();
      host->window()->SetActive(true);
    }
    m_pPDMoovCtrlView->ReAttachMovieView(host, false);
  }
}

// Leaving by the user restores the menu bar as it was on entry, whereas CloseFullScreenWindow
// takes the caller's choice.
void CPDMovieContainerView::OnExitFullScreen() { EndFullScreen(m_bMenBarVisible); }

void CPDMovieContainerView::CloseFullScreenWindow(bool menuBarVisible) {
  // EndFullScreen leaves this pointer empty, so a second close does nothing.
  if (!m_pPDFullScreenWindow) return;
  EndFullScreen(menuBarVisible);
}

void CPDMovieContainerView::FrameChanged(const platform::gfx::Rect&) {
  if (m_bLayingOut) return;
  // The player's layout sizes the movie view for the new frame and then calls LayOut. Without a
  // player the parts are just placed around the movie view's present size.
  if (m_pPDMoovCtrlView != nullptr) {
    m_pPDMoovCtrlView->LayoutToFitMovie();
  } else {
    LayOut();
  }
}

// Centres the movie view and the group below it as one block. It takes the movie view's size as
// given, so the player must set that first. In a view of 600 by 400, a movie of 350 by 220 with a
// group 34 high has its top at (400 - 254) / 2 = 73, and the group starts at 293.
void CPDMovieContainerView::LayOut() {
  const int W = static_cast<int>(bounds().width());
  const int H = static_cast<int>(bounds().height());
  const int MW = static_cast<int>(pMovieView->bounds().width());
  const int MH = static_cast<int>(pMovieView->bounds().height());
  // The strip's fixed positions need some width, so the group stays at least 300 wide under a
  // narrower movie. In a view narrower than that groupX is negative and both ends are cut off.
  const int GW = MW < 300 ? 300 : MW;
  const int GH = static_cast<int>(pControlGroup->frame().height());
  const int top = (H - (MH + GH)) / 2;
  const int groupX = (W - GW) / 2;
  pControlGroup->SetFrame(platform::gfx::Rect(groupX, top + MH, GW, GH));
  pMovieView->SetFrameOrigin(platform::gfx::Point{double((W - MW) / 2), double(top)});
  // The views are flipped: the movie sits above the group, the texts above
  // the strip.
  const int UH = static_cast<int>(pMovUIControl->frame().height());
  const int TH = static_cast<int>(pPlayStateTxt->frame().height());
  PlaceStripTexts(*pPlayStateTxt, *pTimeTxt, groupX, GW, W, kTimeTextWidth);
  // The labels may have new widths, so both texts are fitted again from the stored values.
  ShowPlayState();
  ShowTime(m_position, m_duration);
  pMovUIControl->SetFrame(platform::gfx::Rect(0, TH, GW, UH));
  struct Place {
    platform::ui::View* view;
    int x;
  };
  // Volume and play keep their distance from the left end; the rest are counted back from the
  // right end, so extra width goes to the slider.
  const Place places[] = {
      {pVolBtn, 5},          {m_pSplit[0], 24},       {pStartBtn, 29},         {m_pSplit[1], 48},
      {m_pSplit[2], GW - 95}, {pStopBtn, GW - 90},    {m_pSplit[3], GW - 71},  {pInfoBtn, GW - 66},
      {m_pSplit[4], GW - 47}, {pFullScreenBtn, GW - 42}, {m_pSplit[5], GW - 23}, {pAttStatisticsBtn, GW - 18},
  };
  for (const Place& p : places) {
    // Separators start at the top of the strip, buttons one point lower.
    const bool split = p.view->frame().width() == 1;
    p.view->SetFrameOrigin(platform::gfx::Point{double(p.x), split ? 0.0 : 1.0});
  }
  // The slider fills the gap between the two sets: for a group of 300 it is 146 wide and ends at
  // 200, five points before the separator at 205.
  pProSlider->SetFrame(platform::gfx::Rect(54, 0, GW - 154, pProSlider->frame().height()));
  SetNeedsDisplay();
}

void CPDMovieContainerView::ShowTime(long position, long duration) {
  // Kept so that LayOut can write the time again without asking the control.
  m_position = position;
  m_duration = duration;
  ShowStripTime(*pTimeTxt, MovieTimeText(position, duration));
}

// The view borrows the control and does not own it, so the player passes null before the control
// goes. An open volume panel is closed with every change.
void CPDMovieContainerView::SetPDMovieControl(CPDMovieControl* control) {
  m_pPDMovieControl = control;
  if (m_pPDMovieVolume) {
    m_pPDMovieVolume->window().Hide();
    m_pPDMovieVolume.reset();
  }
  auto& loop = platform::RunLoop::Current();
  // The old timer is cancelled before a new one is added, so at most one runs for this view.
  if (m_pTimer != 0) loop.CancelTimer(m_pTimer);
  m_pTimer = 0;
  // With null the timer stays off, and the slider and the time text keep what they last showed.
  if (control == nullptr) return;
  const long d = control->GetDuration();
  pProSlider->SetRange(0, static_cast<double>(d));
  pProSlider->SetValue(0);
  ShowTime(0, d);
  m_pTimer = loop.AddTimer(kTimerPeriod, kTimerPeriod, [this] { OnTimer(); });
  // Up to half a period early when the loop is awake anyway: one wake then
  // serves this strip and the page's other timers.
  loop.SetLeeway(m_pTimer, kTimerPeriod / 2);
}

void CPDMovieContainerView::OnTimer() {
  if (m_pPDMovieControl != nullptr) {
    // Read again on every tick, so a change in the duration reaches the slider's range and the
    // time text.
    const long d = m_pPDMovieControl->GetDuration();
    const long p = m_pPDMovieControl->GetCurrentPosition();
    // Not while the user drags the knob: the movie follows it on release.
    pProSlider->SetRange(0, static_cast<double>(d));
    if (!pProSlider->IsTracking()) pProSlider->SetValue(static_cast<double>(p));
    ShowTime(p, d);
    // A clip of a second or more ends at its last whole second; a shorter
    // one when it has really reached its end (its whole seconds are always
    // equal, so that test would stop it on every tick).
    bool at_end = false;
    if (d >= 1) {
      at_end = p == d;
    } else if (platform::media::Movie* m = m_pPDMovieControl->GetMovie()) {
      // The playing test keeps a short clip that already rests at its end from being stopped again
      // on every tick.
      at_end = m->currentTime().Seconds() >= m->duration().Seconds() && m_pPDMovieControl->IsPlaying();
    }
    if (at_end) OnStop();
  }
  // These idle calls pause while no control is set, because the timer is cancelled then.
  if (m_pPDMoovCtrlView != nullptr) m_pPDMoovCtrlView->Idle();
}

// Toggles by what the control reports. The picture and the tip show what the next press will do,
// so they change to the opposite of the command given.
void CPDMovieContainerView::OnStart() {
  if (m_pPDMovieControl == nullptr) return;
  if (m_pPDMovieControl->IsPlaying()) {
    pStartBtn->setButtonImage("play_control", "play_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Play"));
    m_pPDMovieControl->Pause();
  } else {
    pStartBtn->setButtonImage("pause_control", "pause_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Pause"));
    m_pPDMovieControl->Play();
  }
  // Enabled after a pause as well, since a paused clip can still be stopped.
  pStopBtn->setEnabled(true);
  pStartBtn->SetNeedsDisplay();
}

// Serves both the stop button and the end of the clip found by OnTimer.
void CPDMovieContainerView::OnStop() {
  if (m_pPDMovieControl == nullptr) return;
  m_pPDMovieControl->Stop();
  pStartBtn->setButtonImage("play_control", "play_control_disable");
  pStartBtn->setToolTip(InlayLocalized("Play"));
  pStopBtn->setEnabled(false);
  LayOut();
  // Marks a stop that began in this view; the player's own Stop does not come through here.
  if (m_pPDMoovCtrlView != nullptr) m_pPDMoovCtrlView->SetUIStopFlag(true);
}

// Sets the play button from the control's real state. The player calls it after its own commands,
// which do not pass through OnStart or OnStop.
void CPDMovieContainerView::OnUpdateControllerState() {
  if (m_pPDMovieControl == nullptr || !m_pPDMovieControl->IsPlaying()) {
    pStartBtn->setButtonImage("play_control", "play_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Play"));
  } else {
    pStartBtn->setButtonImage("pause_control", "pause_control_disable");
    pStartBtn->setToolTip(InlayLocalized("Pause"));
  }
  pStartBtn->SetNeedsDisplay();
}

// The flag governs play, slider and stop. Full screen and volume depend on the clip having video
// and on the player allowing full screen, so they can be enabled while the flag is false.
void CPDMovieContainerView::SetControllerActivate(bool flag) {
  const bool hasVideo = pMovieView->movie() != nullptr && pMovieView->movie()->hasVideo();
  m_bControllerActivate = flag;
  pStartBtn->setEnabled(flag);
  pProSlider->SetEnabled(flag);
  // Stop is offered just while the clip is playing at the moment of this call.
  pStopBtn->setEnabled(flag && m_pPDMovieControl != nullptr && m_pPDMovieControl->IsPlaying());
  const bool full = hasVideo && (m_pPDMoovCtrlView == nullptr || m_pPDMoovCtrlView->IsCanFullScreen());
  pFullScreenBtn->setEnabled(full);
  pVolBtn->setEnabled(full);
}

void CPDMovieContainerView::SetAttendeeStatisticsCtl(bool flag) {
  m_bAttendeeStatisticsCtl = flag;
  pAttStatisticsBtn->setEnabled(flag);
  // An open attendee panel is closed along with the button that opens it.
  if (!flag && m_pMovieAttendeeControl && m_pMovieAttendeeControl->IsVisible()) m_pMovieAttendeeControl->OnOK();
}

void CPDMovieContainerView::OnChangeProgress(int seconds) {
  if (m_pPDMovieControl == nullptr) return;
  // The action cuts the slider's value to whole seconds, so the knob is put back on the second
  // really used: 12.7 becomes 12.
  pProSlider->SetValue(seconds);
  m_pPDMovieControl->GoToTime(seconds);
  // Reported after the movie has moved, in milliseconds: 12 seconds are sent as 12000.
  if (m_pPDMoovCtrlView != nullptr) m_pPDMoovCtrlView->OnSeekChange(static_cast<long>(seconds) * 1000);
}

// False also when there is no movie, so the property panel then uses the video titles.
bool CPDMovieContainerView::IsOnlyAudio() const {
  return pMovieView->movie() != nullptr && !pMovieView->movie()->hasVideo();
}

// Called while the player is being destroyed, so that clicks and slider moves no longer lead to
// it.
void CPDMovieContainerView::ClearButtonTarget() {
  for (CPDStripButton* b : {pVolBtn, pStartBtn, pStopBtn, pAttStatisticsBtn, pFullScreenBtn, pInfoBtn}) {
    b->setHasTarget(false);
  }
  pProSlider->action = nullptr;
}
