#include "embedded/inlayplayer/flash/flash_ctrl_view.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "platform/base/encoding.h"
#include "platform/ui/window.h"

namespace {

constexpr int kControlGroupRoom = 34;
constexpr rsize_t kMaxName = 1024;

int32_t sRestorePos = -1;

// How near a run-on position a playing Flash video may be left.
constexpr int32_t kVideoNearbyMs = 250;

platform::gfx::Rect FromMacRect(const Rect& r) {
  return platform::gfx::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The milliseconds of play a position was run on with (its unit word);
// 0 for none, or for a word that cannot be one.
double RunOnMs(const CVideoPos& pos) { return pos.m_nUnit > 0 && pos.m_nUnit <= pos.m_nValue ? pos.m_nUnit : 0; }

double MsSince(platform::Duration at) {
  return std::chrono::duration<double, std::milli>(platform::RunLoop::Current().Now() - at).count();
}

std::wstring Widen(const std::string& s) {
  std::wstring w;
  platform::text::Utf8ToWide(s, w);
  return w;
}

}  // namespace

int32_t CFlashCtrlView::RestorePosition() { return sRestorePos; }
void CFlashCtrlView::ResetRestorePositionForTesting() { sRestorePos = -1; }

CFlashCtrlView::CFlashCtrlView() = default;

CFlashCtrlView::~CFlashCtrlView() {
  *m_alive = false;
  CPDFlashContainerView* view = ContainerView();
  if (m_pContainerControl && m_pContainerControl->JSCriticalFlag()) {
    // Inside one of the control's script calls: it goes once that returns.
    view->ClearButtonTarget();
    view->invalidateTimer();
    view->SetPDFlashCtrlView(nullptr);
    view->SetHidden(true);
    m_pContainerControl->SetReleaseSelf(true);
    (void)m_pContainerControl.release();
  } else if (m_pContainerControl) {
    view->ClearButtonTarget();
    view->SetPDFlashCtrlView(nullptr);
    // A movie's loaded page is kept for the next player of the movie.
    m_pContainerControl->UnAttachKeepingPage();
    m_pContainerControl.reset();
  }
}

CInlayPlayerApp* CFlashCtrlView::Object() const { return dynamic_cast<CInlayPlayerApp*>(m_pNotifySink); }

CPDFlashContainerView* CFlashCtrlView::ContainerView() const {
  return m_pContainerControl ? m_pContainerControl->FlashContainerView() : nullptr;
}

CVideoPos& CFlashCtrlView::GetCurrentPosition() {
  const CVideoPos previous = m_CurPos;
  int32_t value = m_CurPos.m_nValue;
  if (m_pContainerControl) {
    const int p = m_pContainerControl->GetCurrentPosition();
    // -1 while the page loads keeps the last position.
    if (p >= 0) value = p;
  } else {
    value = 0;
  }
  m_CurPos = value;
  if (m_pNotifySink != nullptr && m_CurPos.m_nValue != previous.m_nValue) {
    CVideoPos prev = previous;
    m_pNotifySink->OnPositionChange(this, prev, m_CurPos);
  }
  return m_CurPos;
}

void CFlashCtrlView::Play(const CVideoPos& pos) {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_PLAYING;
    m_InitPos = pos;
    return;
  }
  const std::shared_ptr<bool> alive = m_alive;
  const VIDEO_STATUS was = m_nStatus;
  if (m_pContainerControl && m_nStatus != VIDEO_STATUS_PLAYING) {
    HoldDue();
    m_pContainerControl->Play();
    if (!*alive) return;
    OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PLAYING);
  }
  m_bPauseStands = false;
  // A paused movie plays on from where it stands; a start, or a position
  // given while it plays (a jump's), is where it is due.
  SeekTo(pos, was != VIDEO_STATUS_PAUSED, true);
  if (!*alive) return;
  if (m_pNotifySink != nullptr) {
    m_pNotifySink->OnInitFullScn();
    m_pNotifySink->OnMute(true);
  }
}

void CFlashCtrlView::Pause(const CVideoPos& pos) {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_PAUSED;
    m_InitPos = pos;
    return;
  }
  const std::shared_ptr<bool> alive = m_alive;
  const VIDEO_STATUS was = m_nStatus;
  // The document hands a record twice, the second time as late as a busy
  // machine makes it, and may have told the pause held where play had the
  // movie in between: the same pause told again, nothing but pauses told
  // since, holds where the last did.
  auto same = [&pos](const CVideoPos& p) {
    return p.m_nValue == pos.m_nValue && p.m_nUnit == pos.m_nUnit && p.m_nExtra == pos.m_nExtra;
  };
  const bool standing = was == VIDEO_STATUS_PAUSED && m_bPauseStands;
  const bool repeated = standing && (same(m_pausedPos) || same(m_firstPausedPos));
  if (!standing) m_firstPausedPos = pos;
  m_pausedPos = pos;
  HoldDue();
  if (m_pContainerControl) m_pContainerControl->Pause();
  if (!*alive) return;
  OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PAUSED);
  m_bPauseStands = true;
  // A playing movie is held where it is, or where the meeting holds it (a
  // position run on to the pause); one that stands goes where the position
  // puts it.
  if (!repeated) SeekTo(pos, was != VIDEO_STATUS_PLAYING || RunOnMs(pos) > 0);
  if (!*alive) return;
  // A movie playing on its page's own timer is held on the frame due at the
  // pause, wherever the page has got to: a busy page may not have caught up
  // yet, and what it last told of its frame may be older than the pause.
  // The page takes the frame after the pause, in the order sent.
  if (was == VIDEO_STATUS_PLAYING) {
    const CPDFlashView* web = m_pContainerControl ? m_pContainerControl->WebView() : nullptr;
    FollowDue(web == nullptr || !web->isDriven());
    if (!*alive) return;
  }
  if (m_pNotifySink != nullptr) m_pNotifySink->OnMute(false);
}

void CFlashCtrlView::Stop() {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_STOPPED;
    m_InitPos.m_nValue = 0;
    return;
  }
  if (m_nStatus == VIDEO_STATUS_STOPPED) return;
  m_bPauseStands = false;
  const std::shared_ptr<bool> alive = m_alive;
  // A stopped movie stands at its first frame.
  m_dueFrames = 0;
  m_dueRunMs = 0;
  m_dueAt = platform::RunLoop::Current().Now();
  if (m_pContainerControl) m_pContainerControl->Stop();
  if (!*alive) return;
  OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_STOPPED);
  GetCurrentPosition();
  if (m_pNotifySink != nullptr) m_pNotifySink->OnMute(false);
}

void CFlashCtrlView::Seek(const CVideoPos& pos) {
  if (m_bMovieReady && pos.m_nValue != -1) m_bPauseStands = false;
  SeekTo(pos, true);
}

void CFlashCtrlView::SeekTo(const CVideoPos& pos, bool due, bool play) {
  if (pos.m_nValue == -1) return;
  if (!m_bMovieReady) {
    m_InitPos = pos;
    if (pos.m_nValue != 0 && m_nInitStatus == VIDEO_STATUS_STOPPED) m_nInitStatus = VIDEO_STATUS_PAUSED;
    return;
  }
  const CVideoPos remembered = m_CurPos;
  const VIDEO_STATUS rememberedStatus = m_nStatus;
  const double run = RunOnMs(pos);
  // The document hands a record twice, the second time as late as a busy
  // machine makes it, and may have told the play dated in between: a play
  // told again from the very frames the play going on was told from (its
  // run-on part aside) is that play, and its due time stands.
  if (play && rememberedStatus == VIDEO_STATUS_PLAYING && run == 0 && m_dueFrames >= 0 &&
      pos.m_nValue == m_dueFrames) {
    return;
  }
  GetCurrentPosition();
  // A movie's frame: the run-on part in frames once its rate is known;
  // until then the frames the position names.
  const double frames = FramesOf(pos);
  const int32_t value =
      frames >= 0 ? static_cast<int32_t>(std::floor(frames + 1e-9)) : static_cast<int32_t>(pos.m_nValue - run);
  // A playing Flash video told where play has run it to (the document
  // dates a play it took in late so) is not sought for so little.
  const bool video = m_pContainerControl && m_pContainerControl->isFLV();
  const bool nearby = video && run > 0 && rememberedStatus == VIDEO_STATUS_PLAYING &&
                      std::abs(value - m_CurPos.m_nValue) <= kVideoNearbyMs;
  if (m_pContainerControl && value != m_CurPos.m_nValue && !nearby) {
    const std::shared_ptr<bool> alive = m_alive;
    m_pContainerControl->Seek(value);
    if (!*alive) return;
  }
  m_CurPos = CVideoPos(value);
  // The document may hand a record twice at once: a play told again at
  // the instant it was told, within a frame of it and not dated, keeps
  // the due time the first (or one dated) gave.
  const double dueNow = DueFrames();
  const platform::Duration now = platform::RunLoop::Current().Now();
  const bool repeated = rememberedStatus == VIDEO_STATUS_PLAYING && m_dueToldAt == now && run == 0 && dueNow >= 0 &&
                        std::fabs(pos.m_nValue - dueNow) < 1;
  if (due && !repeated) {
    m_dueFrames = pos.m_nValue - run;
    m_dueRunMs = run;
    m_dueAt = now;
    m_dueToldAt = now;
    const std::shared_ptr<bool> alive = m_alive;
    FollowDue(true);
    if (!*alive) return;
  }
  // While playing, the tick reports positions.
  if (rememberedStatus != VIDEO_STATUS_PLAYING && m_pNotifySink != nullptr &&
      remembered.m_nValue != m_CurPos.m_nValue) {
    CVideoPos prev = remembered;
    m_pNotifySink->OnPositionChange(this, prev, m_CurPos);
  }
}

void CFlashCtrlView::Idle() {
  const std::shared_ptr<bool> alive = m_alive;
  CheckPlayState();
  if (!*alive) return;
  // Only a playing movie can fall out of step (on its own timer).
  if (m_nStatus == VIDEO_STATUS_PLAYING) {
    FollowDue(false);
    if (!*alive) return;
    GetCurrentPosition();
  }
  if (m_pNotifySink != nullptr) m_pNotifySink->OnIdle();
  if (m_bTimeChangeSeen) {
    OnMovieTimeChanged();
    m_bTimeChangeSeen = 0;
  }
}

double CFlashCtrlView::FramesOf(const CVideoPos& pos) const {
  if (pos.m_nValue < 0) return -1;
  const double run = RunOnMs(pos);
  if (run == 0 || (m_pContainerControl && m_pContainerControl->isFLV())) return pos.m_nValue;
  const double rate = m_pContainerControl ? m_pContainerControl->GetFrameRate() : 0;
  if (rate <= 0) return -1;
  return pos.m_nValue - run + run * rate / 1000;
}

double CFlashCtrlView::DueFrames() const {
  if (m_dueFrames < 0) return -1;
  double ms = m_dueRunMs;
  if (m_nStatus == VIDEO_STATUS_PLAYING) ms += MsSince(m_dueAt);
  if (ms <= 0) return m_dueFrames;
  const double rate = m_pContainerControl ? m_pContainerControl->GetFrameRate() : 0;
  if (rate <= 0) return -1;
  return m_dueFrames + ms * rate / 1000;
}

void CFlashCtrlView::HoldDue() {
  if (m_dueFrames >= 0 && m_nStatus == VIDEO_STATUS_PLAYING) m_dueRunMs += MsSince(m_dueAt);
  m_dueAt = platform::RunLoop::Current().Now();
}

void CFlashCtrlView::FollowDue(bool always) {
  if (!m_pContainerControl || m_dueFrames < 0) return;
  CPDFlashContainerControl& control = *m_pContainerControl;
  // A Flash video seeks itself; a movie whose rate is not known (its page
  // loads, or shows no runtime) is left where it is.
  if (control.isFLV() || control.GetFrameRate() <= 0) return;
  const int frames = control.GetLength();
  const double at = DueFrames();
  if (frames <= 0 || at < 0) return;
  // The frame begun (a frame's start counts as its own despite rounding),
  // and how far into it; a movie starts over after its last frame.
  const double begun = std::floor(at + 1e-9);
  const long due = static_cast<long>(std::fmod(begun, frames));
  const double into = std::clamp(at - begun, 0.0, 0.999);
  // A page driven by the run loop's clock runs the movie's own frames (its
  // scripts' too) on to those due from its start, and keeps in step.
  if (control.WebView() != nullptr && control.WebView()->isDriven()) {
    if (always) control.RunTo(begun + into);
    return;
  }
  // So is a window's movie of one frame, which animates by its scripts
  // alone, and one whose frames have scripts, which keep state a frame
  // gone to would not have: its page plays it on the clock it is told
  // from there.
  if (frames == 1 || (control.WebView() != nullptr && control.WebView()->isPaced())) {
    if (always) control.RunTo(begun + into);
    return;
  }
  if (!always) {
    const int shown = control.GetCurrentPosition();
    if (shown < 0) return;
    // A frame behind or ahead, counted round the loop, is in step.
    const long off = std::labs(shown - due);
    if (std::min(off, frames - off) <= 1) return;
  }
  control.GotoFrame(static_cast<double>(due) + into);
}

void CFlashCtrlView::CheckPlayState() {
  if (!m_pContainerControl) return;
  CPDFlashContainerControl& control = *m_pContainerControl;
  const std::shared_ptr<bool> alive = m_alive;
  if (sRestorePos != -1) {
    const int32_t restore = sRestorePos;
    sRestorePos = -1;
    control.SeekRestorePos(restore);
    if (!*alive) return;
  }
  if (m_nStatus == VIDEO_STATUS_PLAYING && !control.IsPlaying()) {
    // Restarted at the player's position until it plays; the next tick
    // applies the position again, for a page that was still loading.
    sRestorePos = m_CurPos.m_nValue;
    control.Seek(m_CurPos.m_nValue);
    if (!*alive) return;
    control.Play();
  } else if (m_nStatus != VIDEO_STATUS_PLAYING && IsPresenter() && control.isLoadFinished() && control.IsPlaying()) {
    // The presenter started the movie inside the page.
    OnPlayStateChange(VIDEO_STATUS_NONE, VIDEO_STATUS_PLAYING);
    if (CPDFlashContainerView* view = ContainerView()) view->SetPlayState("Playing");
  }
}

void CFlashCtrlView::initWithFrame(platform::ui::View* superView, Rect frame) {
  m_rcFrame = FromMacRect(frame);
  m_pContainerControl = std::make_unique<CPDFlashContainerControl>();
  m_pContainerControl->AttachPDFlashContainer_withFrame(superView, m_rcFrame);
  m_pSuperView = superView;
}

void CFlashCtrlView::setContainerFrame(Rect frame) {
  platform::gfx::Rect r(0, 0, 1, 1);
  if (m_pSuperView != nullptr) r = m_pSuperView->bounds();
  CPDFlashContainerView* view = ContainerView();
  if (view == nullptr) return;
  if (frame.right - frame.left > 0) r = FromMacRect(frame);
  m_rcFrame = r;
  view->SetFrame(r);
  LayoutToFitMovie();
}

bool CFlashCtrlView::IsMovieReady() { return m_pContainerControl && m_pContainerControl->isLoadFinished(); }

void CFlashCtrlView::OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) {
  if (m_pNotifySink == nullptr || oldStatus == newStatus) return;
  m_nStatus = newStatus;
  m_pNotifySink->OnStateChange(this, oldStatus, newStatus);
}

void CFlashCtrlView::OnOpenStateChange(QT_OPENSTATE state) {
  if (!m_pContainerControl || state != QT_OPENSTATE_OPEN || m_bMovieReady) return;
  m_bMovieReady = true;
  m_EndPos = m_pContainerControl->GetLength();
  if (m_pNotifySink != nullptr) m_pNotifySink->OnPositionEndChange(this, m_EndPos);
  Stop();
  const CVideoPos pending = m_InitPos;
  SetScene(m_nInitStatus, &pending);
  m_nStatus = static_cast<VIDEO_STATUS>(m_nInitStatus);
  if (m_pNotifySink != nullptr) {
    m_pNotifySink->OnOpenOK(m_nStatus);
    m_pNotifySink->OnInitAutoPlay();
  }
}

void CFlashCtrlView::OnDidFinishLoad() {
  if (m_pNotifySink != nullptr) m_pNotifySink->OnStateChange(this, VIDEO_STATUS_NONE, m_nStatus);
  // A fresh page starts at its first frame: the frame due once the load
  // has been taken in.
  std::weak_ptr<bool> alive = m_alive;
  platform::RunLoop::Current().PostTask([this, alive] {
    const std::shared_ptr<bool> a = alive.lock();
    if (!a || !*a) return;
    // A play asked for while the page loaded reached nothing; the frame
    // due is given after it (a play starts the page's clock anew).
    if (m_pContainerControl && m_nStatus == VIDEO_STATUS_PLAYING && !m_pContainerControl->isFLV() &&
        !m_pContainerControl->IsPlaying()) {
      m_pContainerControl->Play();
      if (!*a) return;
    }
    FollowDue(true);
  });
}

void CFlashCtrlView::UpdateMovieStatus() {
  CPDFlashContainerView* view = ContainerView();
  if (view == nullptr) return;
  if (IsPresenter()) {
    const char* format = m_StatisticStatus.nHandled > 1 ? "%d/%d attendees done" : "%d/%d attendee done";
    char text[256];
    std::snprintf(text, sizeof text, InlayLocalized(format).c_str(), static_cast<int>(m_StatisticStatus.nHandled),
                  static_cast<int>(m_StatisticStatus.nOtherUsers));
    view->SetPlayState(text);
  } else {
    view->SetPlayState(m_pContainerControl->IsPlaying() ? "Playing" : InlayLocalized("Waiting for Playback"));
  }
}

void CFlashCtrlView::SetDisplayMovieStatus(const char* text) {
  CPDFlashContainerView* view = ContainerView();
  if (text == nullptr || view == nullptr) return;
  std::string state = text;
  if (strcasecmp(text, "Playing") != 0 && strcasecmp(text, "Paused") != 0 && strcasecmp(text, "Stopped") != 0) {
    state = InlayLocalized(state);
  }
  view->SetPlayState(state);
}

void CFlashCtrlView::OnMovieTimeChanged() {
  if (!m_pContainerControl) return;
  if (!m_bTimeChangeSeen) {
    m_bTimeChangeSeen = 1;
    return;
  }
  const int p = m_pContainerControl->GetCurrentPosition();
  if (p >= 0) m_CurPos = p;
  if (m_pNotifySink != nullptr) {
    if (CInlayPlayerApp* object = Object()) object->SetScene(6, &m_CurPos);
  }
}

void CFlashCtrlView::OnSeekChange(long pos) {
  if (m_pNotifySink == nullptr) return;
  const CVideoPos p(static_cast<int32_t>(pos));
  if (CInlayPlayerApp* object = Object()) object->SetScene(6, &p);
}

void CFlashCtrlView::CheckPanelControl(unsigned long role, VIDEO_STATUS) {
  CPDFlashContainerView* view = ContainerView();
  if (view != nullptr) {
    if ((role & 6u) != 0) {
      view->SetAttendeeStatisticsCtl(false);
      view->SetControllerActivate(false);
    } else if ((role & 1u) != 0) {
      view->SetAttendeeStatisticsCtl(true);
      view->SetControllerActivate(true);
    }
  }
  m_nCurrentRole = static_cast<uint32_t>(role);
  if (m_pNotifySink != nullptr && view != nullptr) {
    if (CInlayPlayerApp* object = Object(); object != nullptr && object->IsAgendaDoc()) {
      view->SetControllerActivate(true);
    }
  }
}

void CFlashCtrlView::SetStatisticStatus(tagStatisticStatus status) {
  int diff = 0;
  if (memcmp_s(&status, sizeof status, &m_StatisticStatus, sizeof m_StatisticStatus, &diff) == 0 && diff == 0) {
    return;
  }
  m_StatisticStatus = status;
  if (!m_bFileMissing) UpdateMovieStatus();
}

const wchar_t* CFlashCtrlView::GetMovieFileTitle(const void* arg) {
  const auto* name = static_cast<const wchar_t*>(arg);
  if (name == nullptr) return m_pszFileTitle;
  const size_t n = wcsnlen_s(name, kMaxName);
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == L'\\') start = i + 1;
  }
  size_t end = n;
  for (size_t i = start; i < n; ++i) {
    if (name[i] == L'.') {
      end = i;
      break;
    }
  }
  const std::wstring title(name + start, end - start);
  ReplaceText(m_pszFileTitle, title.c_str());
  return m_pszFileTitle;
}

const wchar_t* CFlashCtrlView::GetMovieFileLocal(const void* arg) {
  const auto* folder = static_cast<const wchar_t*>(arg);
  if (folder == nullptr) return m_pszFileLocal;
  const std::wstring copy(folder, wcsnlen_s(folder, kMaxName));
  ReplaceText(m_pszFileLocal, copy.c_str());
  return m_pszFileLocal;
}

const wchar_t* CFlashCtrlView::GetMovieFileFormat(const void* arg) {
  const auto* ext = static_cast<const wchar_t*>(arg);
  if (ext == nullptr || ext[0] == 0) return m_pszFileFormat;
  const std::wstring text(ext, wcsnlen_s(ext, kMaxName - 1));
  const size_t dot = text.rfind(L'.');
  // Without a dot the whole text is the format.
  ReplaceText(m_pszFileFormat, dot == std::wstring::npos ? text.c_str() : text.c_str() + dot + 1);
  return m_pszFileFormat;
}

const wchar_t* CFlashCtrlView::GetMovieFileDuration() {
  if (m_pContainerControl) m_pContainerControl->GetLength();
  return nullptr;
}

const wchar_t* CFlashCtrlView::GetMovieFileSize(const void* arg) {
  const auto* path = static_cast<const wchar_t*>(arg);
  if (path == nullptr) return m_pszFileSize;
  std::string utf8;
  platform::text::WideToUtf8(std::wstring_view(path, wcsnlen_s(path, kMaxName)), utf8);
  struct stat st;
  // Counted in 64 bits: files of 4 GiB and more keep their size.
  const std::string text = ::stat(utf8.c_str(), &st) == 0
                               ? stringFromFileSize(static_cast<double>(static_cast<uint64_t>(st.st_size)))
                               : InlayLocalized("unknown");
  ReplaceText(m_pszFileSize, Widen(text).c_str());
  return m_pszFileSize;
}

std::string CFlashCtrlView::GetMoviePath() {
  if (!m_pContainerControl) return InlayLocalized("unknown");
  return m_pContainerControl->GetFlashMovieURL();
}

void CFlashCtrlView::CloseFullScreenWindow() {
  CPDFlashContainerView* view = ContainerView();
  if (view == nullptr) return;
  const bool menuBar = m_pSuperView != nullptr && m_pSuperView->window() != nullptr &&
                       !m_pSuperView->window()->borderless();
  view->CloseFullScreenWindow(menuBar);
}

bool CFlashCtrlView::AttachMovieFromFileURL(const char* url) {
  if (url == nullptr) return false;
  if (m_pContainerControl) {
    m_pContainerControl->SetFlashMovieURL(url);
    ContainerView()->SetPDFlashCtrlView(this);
  }
  OnOpenStateChange(QT_OPENSTATE_OPEN);
  return true;
}

void CFlashCtrlView::ReAttachMovieView(platform::ui::View* parent, bool fullScreen) {
  CPDFlashContainerView* view = ContainerView();
  if (view == nullptr) return;
  view->SetPDFlashCtrlView(nullptr);
  if (view->superview() != nullptr) view->RemoveFromSuperview();
  m_pContainerControl->ResetLoadFinishedState();
  if (parent != nullptr) parent->AddSubview(view);
  view->SetFrame(fullScreen && parent != nullptr ? parent->frame() : m_rcFrame);
  view->SetPDFlashCtrlView(this);
  LayoutToFullMovie();
  // A playing movie goes on from the frame due, kept whole across the
  // reload (m_CurPos is a frame, as every position of a movie).
  const bool playing = m_nStatus == VIDEO_STATUS_PLAYING;
  HoldDue();
  const double dueFrames = m_dueFrames, dueRunMs = m_dueRunMs;
  const platform::Duration dueAt = m_dueAt;
  if (playing && DueFrames() >= 0) m_CurPos = CVideoPos(static_cast<int32_t>(std::floor(DueFrames() + 1e-9)));
  m_pContainerControl->SetFlashMovieURL(nullptr);
  if (!m_pContainerControl->isFLV()) {
    const std::shared_ptr<bool> alive = m_alive;
    Stop();
    if (!*alive) return;
    Play(m_CurPos);
    if (!*alive) return;
    if (playing && dueFrames >= 0) {
      m_dueFrames = dueFrames;
      m_dueRunMs = dueRunMs;
      m_dueAt = dueAt;
      FollowDue(true);
    }
  }
}

void CFlashCtrlView::LayoutToFitMovie() {
  CPDFlashContainerView* view = ContainerView();
  if (view == nullptr) return;
  if (CPDFlashView* web = view->WebView()) {
    const platform::gfx::Rect f = view->frame();
    web->SetFrameSize(platform::gfx::Size{double(static_cast<int>(f.width())),
                                          double(static_cast<int>(f.height() - kControlGroupRoom))});
  }
  view->LayOut();
  view->SetNeedsDisplay();
}

void CFlashCtrlView::LayoutToFullMovie() { LayoutToFitMovie(); }

void CFlashCtrlView::Cleanup() {
  if (CPDFlashContainerView* view = ContainerView()) {
    view->invalidateTimer();
    view->SetPDFlashCtrlView(nullptr);
  }
}
