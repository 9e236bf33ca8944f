/*
 * Drives one embedded clip: it opens a local file at once or a remote one through a pending
 * opening, hands the movie to the container view, and wraps it in a movie control that does the
 * playing, pausing, stopping and seeking. Commands that arrive before the clip is ready are kept
 * as a pending status and position, and OnOpenStateChange replays them. State and position changes
 * go back to the notify sink. Each attach or move to another host view makes a new movie control,
 * and the view's raw pointer to it is renewed at the same time. The two layout routines size the
 * picture from its natural size.
 */
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"

#include <sys/stat.h>

#include <cstdio>
#include <cwchar>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/pd_movie_container_view.h"
#include "embedded/inlayplayer/movie/pd_movie_control.h"
#include "platform/base/encoding.h"
#include "platform/media/movie.h"
#include "platform/ui/window.h"

namespace {

// Height that both layout routines take off the container before they size the picture, so that
// the texts and the button strip keep their room below it.
constexpr int kControlGroupRoom = 34;
// The title scan looks at this many characters of a name and ignores what follows.
constexpr rsize_t kMaxTitle = 1023;
// Longest folder text that is kept; a longer one is stored as empty text, not cut short.
constexpr rsize_t kMaxLocation = 1022;

// Turns edges into origin and size: left 10, top 20, right 110, bottom 70 becomes 10, 20, 100 wide
// and 50 high.
platform::gfx::Rect FromMacRect(const Rect& r) {
  return platform::gfx::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The 16.16 quotient of two 16-bit numbers, as the aspect test compares them.
int32_t FixRatio(int a, int b) {
  // A zero divisor saturates by the sign of a, so a zero height compares as the widest possible
  // shape.
  if (b == 0) return a >= 0 ? 0x7FFFFFFF : static_cast<int32_t>(0x80000000u);
  // Both numbers are cut to 16 bits, and the shift is done in 64 bits so that it cannot overflow.
  // 350 over 220 gives 22937600 / 220 = 104261, about 1.59 in 16.16.
  return static_cast<int32_t>((static_cast<int64_t>(static_cast<int16_t>(a)) << 16) / static_cast<int16_t>(b));
}

std::wstring Widen(const std::string& s) {
  std::wstring w;
  platform::text::Utf8ToWide(s, w);
  return w;
}

}  // namespace

// ---- container controller -------------------------------------------------------------

CPDMovieContainerControl::CPDMovieContainerControl()
    : mPDMovieContainerView(std::make_unique<CPDMovieContainerView>(platform::gfx::Rect(0, 0, 350, 254))) {}

// Defined here because the header only forward-declares the view, and unique_ptr needs the
// complete type to delete it.
CPDMovieContainerControl::~CPDMovieContainerControl() = default;

CPDMovieView* CPDMovieContainerControl::MovieView() const {
  return mPDMovieContainerView ? mPDMovieContainerView->MovieView() : nullptr;
}

// The host receives a raw pointer, so ownership of the view stays with this controller. With a
// null host the view is not added anywhere, but it still takes the frame.
void CPDMovieContainerControl::AttachPDMovieContainer_withFrame(platform::ui::View* view,
                                                                const platform::gfx::Rect& frame) {
  if (view != nullptr) view->AddSubview(mPDMovieContainerView.get());
  mPDMovieContainerView->SetFrame(frame);
}

// Clearing the control first also cancels the view's timer, so no tick runs for a view that has
// left its host.
void CPDMovieContainerControl::UnAttachPDMovieContainer() {
  mPDMovieContainerView->SetPDMovieControl(nullptr);
  if (mPDMovieContainerView->superview() != nullptr) mPDMovieContainerView->RemoveFromSuperview();
}

// ---- the player -------------------------------------------------------------------------

CMoovCtrlView::CMoovCtrlView() = default;

// The order matters. The pending opening goes first, because its callback holds this player. The
// view then gives up its pointers to the player, the movie and the control, and these are
// destroyed only afterwards. The control goes before the movie, since it was built on the movie's
// raw pointer.
CMoovCtrlView::~CMoovCtrlView() {
  m_pOpening.reset();
  if (m_pMovieControl) m_pMovieControl->Stop();
  if (CPDMovieContainerView* view = ContainerView()) {
    view->ClearButtonTarget();
    view->SetPDMoovCtrlView(nullptr);
    if (view->MovieView()->movie() != nullptr) view->MovieView()->setMovie(nullptr);
  }
  if (m_pMovie) m_pMovie->setDelegate(nullptr);
  if (m_pContainerControl) m_pContainerControl->UnAttachPDMovieContainer();
  m_pMovieControl.reset();
  m_pMovie.reset();
}

// Null when there is no sink or when the sink is of another type, so callers test the result.
CInlayPlayerApp* CMoovCtrlView::Object() const { return dynamic_cast<CInlayPlayerApp*>(m_pNotifySink); }

// Null until initWithFrame has made the container controller.
CPDMovieContainerView* CMoovCtrlView::ContainerView() const {
  return m_pContainerControl ? m_pContainerControl->MoveContainerView() : nullptr;
}

int32_t CMoovCtrlView::CurrentMs() const {
  return m_pMovieControl ? static_cast<int32_t>(m_pMovieControl->GetCurrentPosition() * 1000) : 0;
}

// More than a getter: it refreshes m_CurPos from the control and tells the sink when the value
// differs, for example from 3000 to 4000. Stop relies on this to report the jump back to the
// start.
CVideoPos& CMoovCtrlView::GetCurrentPosition() {
  CVideoPos previous = m_CurPos;
  m_CurPos = CurrentMs();
  if (m_pNotifySink != nullptr && m_CurPos.m_nValue != previous.m_nValue) {
    m_pNotifySink->OnPositionChange(this, previous, m_CurPos);
  }
  return m_CurPos;
}

// Before the clip is ready the request is just recorded, and a later command overwrites it;
// OnOpenStateChange replays whatever stands last. Pause and Stop follow the same pattern.
void CMoovCtrlView::Play(const CVideoPos& pos) {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_PLAYING;
    m_InitPos = pos;
    return;
  }
  if (m_pMovieControl) m_pMovieControl->Play();
  // A position of -1 makes Seek return at once, so playback goes on from where the movie stands.
  Seek(pos);
  if (m_pNotifySink != nullptr) {
    m_pNotifySink->OnInitFullScn();
    m_pNotifySink->OnMute(true);
  }
  if (CPDMovieContainerView* view = ContainerView()) view->OnUpdateControllerState();
}

void CMoovCtrlView::Pause(const CVideoPos& pos) {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_PAUSED;
    m_InitPos = pos;
    return;
  }
  if (m_pMovieControl) m_pMovieControl->Pause();
  Seek(pos);
  if (m_pNotifySink != nullptr) m_pNotifySink->OnMute(false);
  if (CPDMovieContainerView* view = ContainerView()) view->OnUpdateControllerState();
}

void CMoovCtrlView::Stop() {
  if (!m_bMovieReady) {
    m_nInitStatus = VIDEO_STATUS_STOPPED;
    // A stop that comes before the clip is ready also forgets a pending position, so the clip will
    // open at its start.
    m_InitPos.m_nValue = 0;
    return;
  }
  if (m_pMovieControl) {
    m_pMovieControl->Stop();
    m_pMovieControl->GoToStartTime();
  }
  // Read after the rewind, so that the sink hears of the return to the start if the position
  // moved.
  GetCurrentPosition();
  if (m_pNotifySink != nullptr) m_pNotifySink->OnMute(false);
  if (CPDMovieContainerView* view = ContainerView()) {
    view->LayOut();
    view->OnUpdateControllerState();
  }
}

void CMoovCtrlView::Seek(const CVideoPos& pos) {
  if (pos.m_nValue == -1) return;
  if (!m_bMovieReady) {
    m_InitPos = pos;
    // A stop stands for the start of the clip, so a nonzero position turns a pending stop into a
    // pause. Seeking to 5000 while the clip is opening is later replayed as a pause at 5000.
    if (pos.m_nValue != 0 && m_nInitStatus == VIDEO_STATUS_STOPPED) m_nInitStatus = VIDEO_STATUS_PAUSED;
    return;
  }
  // Position and status are copied before the control moves, so the test below judges the state
  // from before the seek.
  const CVideoPos previous = m_CurPos;
  const VIDEO_STATUS previousStatus = m_nStatus;
  if (m_pMovieControl) m_pMovieControl->Seek(pos.m_nValue);
  m_CurPos = pos;
  // Reported from here just when the clip was not playing and the position really differs.
  if (previousStatus != VIDEO_STATUS_PLAYING && m_pNotifySink != nullptr &&
      pos.m_nValue != previous.m_nValue) {
    CVideoPos prev = previous;
    m_pNotifySink->OnPositionChange(this, prev, m_CurPos);
  }
}

void CMoovCtrlView::Idle() {
  if (m_pNotifySink != nullptr) m_pNotifySink->OnIdle();
}

// The host view is remembered for later use: setContainerFrame falls back on its bounds, and
// leaving full screen returns the container to it.
void CMoovCtrlView::initWithFrame(platform::ui::View* superView, Rect frame) {
  m_rcFrame = FromMacRect(frame);
  m_pContainerControl = std::make_unique<CPDMovieContainerControl>();
  m_pContainerControl->AttachPDMovieContainer_withFrame(superView, m_rcFrame);
  m_pSuperView = superView;
}

void CMoovCtrlView::setContainerFrame(Rect frame) {
  platform::gfx::Rect r(1, 1, 1, 1);
  if (m_pSuperView != nullptr) r = m_pSuperView->bounds();
  CPDMovieContainerView* view = ContainerView();
  if (view == nullptr) return;
  // The width alone decides. A frame with no width makes the container fill the host view. The
  // result is kept in m_rcFrame, which ReAttachMovieView uses when the view comes back from full
  // screen.
  if (frame.right - frame.left > 0) r = FromMacRect(frame);
  m_rcFrame = r;
  view->SetFrame(r);
  LayoutToFitMovie();
}

void CMoovCtrlView::movieTimeDidChange(platform::media::Movie&) {
  if (CPDMovieContainerView* view = ContainerView())
    if (CPDMovieView* movieView = view->MovieView()) movieView->SetNeedsDisplay();
}

// Not the same as m_bMovieReady, which decides whether commands run or wait. After a failed open
// there is a control but no movie: this returns false, although the flag is set and commands no
// longer wait.
bool CMoovCtrlView::IsMovieReady() { return m_pMovie != nullptr && m_pMovieControl != nullptr; }

void CMoovCtrlView::OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) {
  if (m_pNotifySink == nullptr || oldStatus == newStatus) return;
  // Stored before the sink is told, so a sink that reads the status during the call sees the new
  // one.
  m_nStatus = newStatus;
  m_pNotifySink->OnStateChange(this, oldStatus, newStatus);
  if (m_nStatus == VIDEO_STATUS_PLAYING) m_nOldStatus = VIDEO_STATUS_PLAYING;
}

void CMoovCtrlView::OnOpenStateChange(QT_OPENSTATE state) {
  // While m_bMovieReady is set, later attaches return here, so the pending scene is replayed for
  // the first open and not for a replacement clip.
  if (state != QT_OPENSTATE_OPEN || !m_pMovieControl || m_bMovieReady) return;
  // Must be set before the Stop below, which would otherwise only record itself as pending and
  // wipe the stored position.
  m_bMovieReady = true;
  m_EndPos = static_cast<int32_t>(m_pMovieControl->GetDuration() * 1000);
  if (m_pNotifySink != nullptr) m_pNotifySink->OnPositionEndChange(this, m_EndPos);
  Stop();
  // A copy, so that nothing done during the replay can change the position being replayed.
  const CVideoPos pending = m_InitPos;
  SetScene(m_nInitStatus, &pending);
  m_nStatus = static_cast<VIDEO_STATUS>(m_nInitStatus);
  if (m_pNotifySink != nullptr) {
    m_pNotifySink->OnOpenOK(static_cast<VIDEO_STATUS>(m_nInitStatus));
    m_pNotifySink->OnInitAutoPlay();
  }
}

void CMoovCtrlView::UpdateMovieStatus() {
  CPDMovieContainerView* view = ContainerView();
  if (view == nullptr) return;
  char text[256];
  if (IsPresenter()) {
    // The English text is the lookup key, and its translation is then used as the format, so a
    // translation must keep both numbers in this order. One of five gives "1/5 attendee done", two
    // of five "2/5 attendees done".
    const char* format = m_StatisticStatus.nHandled <= 1 ? "%d/%d attendee done" : "%d/%d attendees done";
    std::snprintf(text, sizeof text, InlayLocalized(format).c_str(), static_cast<int>(m_StatisticStatus.nHandled),
                  static_cast<int>(m_StatisticStatus.nOtherUsers));
    view->SetPlayState(text);
  } else {
    const bool playing = m_pMovieControl && m_pMovieControl->IsPlaying();
    view->SetPlayState(InlayLocalized(playing ? "Playing" : "Waiting for Playback"));
  }
}

void CMoovCtrlView::SetDisplayMovieStatus(const char* text) {
  CPDMovieContainerView* view = ContainerView();
  if (text == nullptr || view == nullptr) return;
  view->SetPlayState(InlayLocalized(text));
}

// The first notice that finds a control is swallowed and just sets m_bTimeChangeSeen. Later ones
// store the position and pass it to the object as scene 6, without an OnPositionChange to the
// sink.
void CMoovCtrlView::OnMovieTimeChanged() {
  if (!m_pMovieControl) return;
  if (!m_bTimeChangeSeen) {
    m_bTimeChangeSeen = 1;
    return;
  }
  m_CurPos = CurrentMs();
  if (m_pNotifySink != nullptr) {
    if (CInlayPlayerApp* object = Object()) object->SetScene(6, &m_CurPos);
  }
}

// Comes from the slider after the container view has already moved the movie, so this just passes
// the new position on to the object.
void CMoovCtrlView::OnSeekChange(long ms) {
  if (m_pNotifySink == nullptr) return;
  const CVideoPos pos(static_cast<int32_t>(ms));
  if (CInlayPlayerApp* object = Object()) object->SetScene(6, &pos);
}

void CMoovCtrlView::CheckPanelControl(unsigned long role, VIDEO_STATUS) {
  CPDMovieContainerView* view = ContainerView();
  if (view != nullptr) {
    // Bits 2 and 4 are tested before bit 1, so a role of 3 gets the controls switched off. A role
    // with none of these bits leaves them as they are.
    if ((role & 6u) != 0) {
      view->SetAttendeeStatisticsCtl(false);
      view->SetControllerActivate(false);
    } else if ((role & 1u) != 0) {
      view->SetAttendeeStatisticsCtl(true);
      view->SetControllerActivate(true);
    }
  }
  m_nCurrentRole = static_cast<uint32_t>(role);
  // Runs after the role test so that it can override it: in an agenda document the controller is
  // active even for role 2, while the attendee statistics stay as the role set them.
  if (m_pNotifySink != nullptr && view != nullptr) {
    if (CInlayPlayerApp* object = Object(); object != nullptr && object->IsAgendaDoc()) {
      view->SetControllerActivate(true);
    }
  }
}

void CMoovCtrlView::SetStatisticStatus(tagStatisticStatus status) {
  int diff = 0;
  // Byte comparison of the whole structure; an unchanged status causes no new text and no redraw.
  if (memcmp_s(&status, sizeof status, &m_StatisticStatus, sizeof m_StatisticStatus, &diff) == 0 && diff == 0) {
    return;
  }
  m_StatisticStatus = status;
  // When m_bFileMissing is set the new counts are stored, but the text on the strip is left alone.
  if (!m_bFileMissing) UpdateMovieStatus();
}

// A null name reads back the stored title. Otherwise the folder and the last extension are
// removed: "C:\clips\intro.v2.mp4" gives "intro.v2". A name without a dot gives an empty title.
const wchar_t* CMoovCtrlView::GetMovieFileTitle(const void* arg) {
  const auto* name = static_cast<const wchar_t*>(arg);
  if (name == nullptr) return m_pszFileTitle;
  const size_t n = wcsnlen_s(name, kMaxTitle);
  size_t start = 0;
  size_t dot = std::wstring::npos;
  for (size_t i = 0; i < n; ++i) {
    if (name[i] == L'\\') start = i + 1;
  }
  // Starts after the last backslash, so a dot in a folder name is not taken for the extension.
  for (size_t i = start; i < n; ++i) {
    if (name[i] == L'.') dot = i;
  }
  const std::wstring title = dot == std::wstring::npos ? std::wstring() : std::wstring(name + start, dot - start);
  ReplaceText(m_pszFileTitle, title.c_str());
  return m_pszFileTitle;
}

const wchar_t* CMoovCtrlView::GetMovieFileLocal(const void* arg) {
  const auto* dir = static_cast<const wchar_t*>(arg);
  if (dir == nullptr) return m_pszFileLocal;
  // Scans one character past the limit, so a length of 1023 shows that the text is too long
  // without reading it to its end.
  const size_t n = wcsnlen_s(dir, kMaxLocation + 1);
  ReplaceText(m_pszFileLocal, n > kMaxLocation ? L"" : dir);
  return m_pszFileLocal;
}

const wchar_t* CMoovCtrlView::GetMovieFileFormat(const void* arg) {
  const auto* ext = static_cast<const wchar_t*>(arg);
  if (ext == nullptr || ext[0] == 0) return m_pszFileFormat;
  // Takes what follows the last dot, so "a.b.mp4" gives "mp4"; text without a dot is stored as it
  // is.
  const wchar_t* dot = std::wcsrchr(ext, L'.');
  ReplaceText(m_pszFileFormat, dot != nullptr ? dot + 1 : ext);
  return m_pszFileFormat;
}

// Worked out again from the control on each call, with zero seconds when there is no control.
const wchar_t* CMoovCtrlView::GetMovieFileDuration() {
  const long seconds = m_pMovieControl ? m_pMovieControl->GetDuration() : 0;
  ReplaceText(m_pszFileDuration, Widen(stringMovieDuration(seconds)).c_str());
  return m_pszFileDuration;
}

// Given a path, it reads the size from the disk and stores the text; a file that cannot be
// examined gives the word for unknown. The property panel passes null and gets the text stored
// last.
const wchar_t* CMoovCtrlView::GetMovieFileSize(const void* arg) {
  const auto* path = static_cast<const wchar_t*>(arg);
  if (path == nullptr) return m_pszFileSize;
  std::string utf8;
  platform::text::WideToUtf8(std::wstring_view(path, wcsnlen_s(path, 1024)), utf8);
  struct stat st;
  const std::string text = ::stat(utf8.c_str(), &st) == 0
                               ? stringFromFileSize(static_cast<double>(static_cast<uint64_t>(st.st_size)))
                               : InlayLocalized("unknown");
  ReplaceText(m_pszFileSize, Widen(text).c_str());
  return m_pszFileSize;
}

std::string CMoovCtrlView::GetMoviePath() {
  if (!m_pMovie) return InlayLocalized("unknown");
  const std::string& url = m_pMovie->url();
  static const char kFile[] = "file://";
  return url.compare(0, sizeof kFile - 1, kFile) == 0 ? url.substr(sizeof kFile - 1) : url;
}

void CMoovCtrlView::Show() {
  CPDMovieContainerView* view = ContainerView();
  if (view != nullptr && view->isFullScreen()) {
    LayoutToFullMovie();
  } else {
    LayoutToFitMovie();
  }
}

void CMoovCtrlView::CloseFullScreenWindow() {
  CPDMovieContainerView* view = ContainerView();
  if (view == nullptr) return;
  // A host window with a title bar shows the menu bar afterwards.
  const bool menuBar = m_pSuperView != nullptr && m_pSuperView->window() != nullptr &&
                       !m_pSuperView->window()->borderless();
  view->CloseFullScreenWindow(menuBar);
}

void CMoovCtrlView::NewMovieControl() {
  // This assignment destroys the former control, so the view must get the new pointer straight
  // away. That also restarts the view's timer and resets its slider.
  m_pMovieControl = std::make_unique<CPDMovieControl>(m_pMovie.get(), this);
  if (CPDMovieContainerView* view = ContainerView()) {
    view->SetPDMovieControl(m_pMovieControl.get());
    view->SetPDMoovCtrlView(this);
  }
  m_pMovieControl->InitializeQT(this);
}

// Also runs with a null movie after a failed open. The control is still made and the clip still
// counts as open, so waiting commands are not held for ever. Without a movie view there is nothing
// to attach and the result is true.
bool CMoovCtrlView::AttachSteps() {
  CPDMovieView* movieView = m_pContainerControl ? m_pContainerControl->MovieView() : nullptr;
  if (movieView == nullptr) return true;
  movieView->setControllerVisible(false);
  movieView->setEditable(false);
  movieView->setMovie(m_pMovie.get());
  // The picture follows the movie's time.
  if (m_pMovie) m_pMovie->setDelegate(this);
  NewMovieControl();
  // Needs the control made just above; without one the call returns and nothing is replayed.
  OnOpenStateChange(QT_OPENSTATE_OPEN);
  // An attach ends stopped, even when a pending play was replayed a moment ago. RemoteOpened
  // therefore gives the scene again.
  m_pMovieControl->Stop();
  return true;
}

// For a remote address true means that opening has begun, not that the clip can be played. A false
// result can mean that this player has deleted itself, so the caller must not go on using it
// blindly.
bool CMoovCtrlView::AttachMovieFromFileURL(const char* url) {
  if (url == nullptr) return false;
  // Whatever was opening is replaced.
  m_pOpening.reset();
  if (platform::media::MovieFile::IsRemote(url)) {
    // A server may take long to answer, or never: the page draws on and
    // the object's commands wait (as for any clip not ready) until it has
    // opened.
    const std::string address = url;
    m_pOpening = platform::media::MovieOpening::Start(
        address,
        [this, address](std::unique_ptr<platform::media::Movie> movie) { RemoteOpened(address, std::move(movie)); });
    SetDisplayMovieStatus("Connecting server...");
    return true;
  }
  // Opening may run the loop, and the object may ask to delete this player
  // meanwhile; it only marks the request, and the deletion happens here.
  m_bInSelfLoop = true;
  std::unique_ptr<platform::media::Movie> movie = platform::media::Movie::Open(url);
  m_bInSelfLoop = false;
  if (m_bNeedDeleteSelf) {
    // No member may be touched after this; movie is a local variable and frees itself on return.
    delete this;
    return false;
  }
  return AttachOpened(url, std::move(movie));
}

void CMoovCtrlView::RemoteOpened(const std::string& url, std::unique_ptr<platform::media::Movie> movie) {
  m_pOpening.reset();
  if (!movie) std::fprintf(stderr, "Movie object: cannot open %s\n", AddressForMessages(url).c_str());
  // What the object asked while the clip opened; an attach stops the movie.
  const bool first = !m_bMovieReady;
  const int32_t status = m_nInitStatus;
  const CVideoPos pos = m_InitPos;
  AttachOpened(url, std::move(movie));
  // Just the first open replays the scene. A pending stop needs nothing more, since the attach
  // leaves the clip stopped.
  if (first && m_bMovieReady && m_pMovie && (status == VIDEO_STATUS_PLAYING || status == VIDEO_STATUS_PAUSED)) {
    SetScene(status, &pos);
  }
  // The connecting notice gives way to the play state.
  if (!m_bFileMissing) UpdateMovieStatus();
}

bool CMoovCtrlView::AttachOpened(const std::string& url, std::unique_ptr<platform::media::Movie> movie) {
  // A file that cannot be read or decoded: the object keeps its frame with
  // a notice, and the page plays on without it.
  if (!movie) {
    // Repeated tries of the same address are traced once. A success clears the stored address, so
    // a later failure is traced again.
    if (m_failedURL != url) {
      InlayTrace(4, "CMoovCtrlView::AttachMovieFromFileURL, cannot open the clip " + url);
      m_failedURL = url;
    }
  } else {
    m_failedURL.clear();
  }
  // Tested before the move below, which leaves movie empty.
  if (CPDMovieContainerView* view = ContainerView()) view->SetCannotPlay(!movie);
  m_pMovie = std::move(movie);
  return AttachSteps();
}

// The movie is taken by value, so when there is no view to show it a false return also destroys
// it.
bool CMoovCtrlView::LoadFinishedMove(std::unique_ptr<platform::media::Movie> movie) {
  if (!m_pContainerControl || m_pContainerControl->MovieView() == nullptr) return false;
  m_pMovie = std::move(movie);
  return AttachSteps();
}

// Moves the one container view between the host view and the full-screen window. The control is
// taken away first, which stops the timer during the move, and a new one is made at the end. The
// clip is already open by then, so no pending scene is replayed.
void CMoovCtrlView::ReAttachMovieView(platform::ui::View* view, bool fullScreen) {
  CPDMovieContainerView* container = ContainerView();
  if (container == nullptr) return;
  container->SetPDMovieControl(nullptr);
  if (container->superview() != nullptr) container->RemoveFromSuperview();
  if (view != nullptr) view->AddSubview(container);
  container->SetFrame(fullScreen && view != nullptr ? view->frame() : m_rcFrame);
  if (CPDMovieView* movieView = container->MovieView()) {
    movieView->setControllerVisible(false);
    movieView->setEditable(false);
    movieView->setMovie(m_pMovie.get());
    NewMovieControl();
  }
  // The fit layout does not enlarge a picture past its natural size, or past 350 by 220 for small
  // ones, so full screen needs its own.
  if (fullScreen) LayoutToFullMovie();
}

void CMoovCtrlView::LayoutToFitMovie() {
  CPDMovieContainerView* view = ContainerView();
  CPDMovieView* movieView = view != nullptr ? view->MovieView() : nullptr;
  if (movieView != nullptr && m_pMovie) {
    const platform::gfx::Size natural = m_pMovie->naturalSize();
    // Each side has its own minimum, so a clip of 100 by 100 gets a view of 350 by 220.
    int w = static_cast<int>(natural.width > 350 ? natural.width : 350);
    int h = static_cast<int>(natural.height > 220 ? natural.height : 220);
    const int aw = static_cast<int>(view->bounds().width());
    const int ah = static_cast<int>(view->bounds().height() - kControlGroupRoom);
    if (aw < w || ah < h) {
      // Shrinks by the side that is tighter and keeps the shape. A 1280 by 720 clip in a room of
      // 640 by 480 is the wider shape, so the width becomes 640 and the height 640 * 720 / 1280 =
      // 360.
      if (FixRatio(w, h) > FixRatio(aw, ah)) {
        h = aw * h / w;
        w = aw;
      } else {
        w = ah * w / h;
        h = ah;
      }
    }
    movieView->SetFrameSize(platform::gfx::Size{double(w), double(h)});
  }
  if (view != nullptr) {
    view->LayOut();
    view->SetNeedsDisplay();
  }
}

void CMoovCtrlView::LayoutToFullMovie() {
  CPDMovieContainerView* view = ContainerView();
  CPDMovieView* movieView = view != nullptr ? view->MovieView() : nullptr;
  if (movieView == nullptr || !m_pMovie) return;
  const platform::gfx::Size natural = m_pMovie->naturalSize();
  const int nw = static_cast<int>(natural.width);
  const int nh = static_cast<int>(natural.height);
  const int aw = static_cast<int>(view->frame().width());
  const int ah = static_cast<int>(view->frame().height() - kControlGroupRoom);
  int w = aw;
  int h = ah;
  // Unlike the fit layout this also enlarges. With a room of 1920 by 1046, a 640 by 480 clip takes
  // the full height and a width of 1394. A movie with no natural size, or a view with no room,
  // skips this and uses the whole area.
  if (nw > 0 && nh > 0 && ah > 0) {
    const float ratio = static_cast<float>(double(nw) / double(nh));
    const float area = static_cast<float>(double(aw) / double(ah));
    if (ratio > area) {
      w = aw;
      h = static_cast<int>(aw / ratio);
    } else {
      h = ah;
      w = static_cast<int>(ah * ratio);
    }
  }
  movieView->SetFrameSize(platform::gfx::Size{double(w), double(h)});
  view->LayOut();
  view->SetNeedsDisplay();
}
