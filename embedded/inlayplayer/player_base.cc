/*
 * Gives players their default behaviour: scene codes become calls to the virtual transport
 * operations, exceptions from opening and idling stop here, and most other operations do nothing
 * or return a fixed value. State changes reported to CBaseCtrlView are stored in m_nStatus and
 * passed on to the notify sink. The toggle scene later reads that state through GetStatus to
 * choose between playing and pausing.
 */
#include "embedded/inlayplayer/player_base.h"

#include <cwchar>
#include <exception>

#include "platform/ui/view.h"

CPlayerBase::CPlayerBase(VIDEO_PLAYER style) : m_nStyle(style) {}
CPlayerBase::~CPlayerBase() = default;

bool CPlayerBase::SetFilename(const wchar_t* path) {
  try {
    return Open(path);
  } catch (...) {
    // The caller gets the same false whether Open refused the path or threw.
    return false;
  }
}

void CPlayerBase::SetScene(long scene, const CVideoPos* pos) {
  // Static, so that p can refer to it without a copy when the caller passes null.
  static const CVideoPos kNoPosition(-1);
  const CVideoPos& p = pos != nullptr ? *pos : kNoPosition;
  switch (scene) {
    case 2:
      Stop();
      break;
    case 3:
      Pause(p);
      break;
    case 4:
      Play(p);
      break;
    case 6:
      Seek(p);
      break;
    // The toggle depends on the current state: paused (3) leads to Play, playing (4) to Pause, and
    // 0, 1 or 5 to no call.
    case 7: {
      const VIDEO_STATUS s = GetStatus();
      if (s == VIDEO_STATUS_STOPPED || s == VIDEO_STATUS_PAUSED) {
        Play(p);
      } else if (s == VIDEO_STATUS_PLAYING) {
        Pause(p);
      }
      break;
    }
    default:
      break;
  }
}

void CPlayerBase::SetVolume(int) {}
void CPlayerBase::SetMute(bool) {}
void CPlayerBase::SetRect(Rect*) {}
void CPlayerBase::SetVisible(bool) {}
void CPlayerBase::SetFullScreen(bool) {}
void CPlayerBase::SetFlashProp(tagFlashProps) {}
void CPlayerBase::SetControlMode(unsigned long) {}
long CPlayerBase::SetMessage(unsigned long, unsigned long, unsigned long) { return 0; }

void CPlayerBase::OnIdle() {
  try {
    Idle();
  } catch (...) {
  }
}

CVideoPos& CPlayerBase::GetEndPosition() { return m_EndPos; }
CVideoPos& CPlayerBase::GetCurrentPosition() { return m_CurPos; }
bool CPlayerBase::GetRect(Rect*) { return false; }
bool CPlayerBase::GetMute() { return false; }
// Leaves *volume unwritten, so a caller needs its own starting value unless an override fills it
// in.
void CPlayerBase::GetVolume(int*) {}
CVideoCaps CPlayerBase::GetCaps() { return m_Caps; }
VIDEO_PLAYER CPlayerBase::GetStyle() { return m_nStyle; }
VIDEO_STATUS CPlayerBase::GetStatus() { return m_nStatus; }
long CPlayerBase::GetMajorVNo() { return 0; }
void CPlayerBase::ReleaseCtrl() {}
void CPlayerBase::ReleaseWnd() {}
tagFlashProps CPlayerBase::GetFlashProp() { return tagFlashProps{}; }
bool CPlayerBase::IsMouseCliped() { return false; }
void CPlayerBase::Idle() {}

// ---- CBaseCtrlView ------------------------------------------------------------------

CBaseCtrlView::CBaseCtrlView() : CPlayerBase(VIDEO_PLAYER_INLAY) {}

CBaseCtrlView::~CBaseCtrlView() {
  // The slots hold either null, which delete[] accepts, or arrays that ReplaceText allocated with
  // new[].
  delete[] m_pszFileTitle;
  delete[] m_pszFileLocal;
  delete[] m_pszFileFormat;
  delete[] m_pszFileDuration;
  delete[] m_pszFileSize;
}

// The old text is freed before the new one is read, so text must not point into slot. Clearing
// slot first keeps the destructor from freeing it twice if the allocation throws.
void CBaseCtrlView::ReplaceText(wchar_t*& slot, const wchar_t* text) {
  delete[] slot;
  slot = nullptr;
  if (text == nullptr) return;
  const size_t n = std::wcslen(text);
  slot = new wchar_t[n + 1];
  // Copies the terminator too: "abc" has n = 3 and takes 4 characters.
  std::wmemcpy(slot, text, n + 1);
}

void CBaseCtrlView::initWithFrame(platform::ui::View* superView, Rect) { m_pSuperView = superView; }
void CBaseCtrlView::setContainerFrame(Rect) {}
bool CBaseCtrlView::IsMovieReady() { return false; }
void CBaseCtrlView::DrawLoadInfo() {}
void CBaseCtrlView::OnError(long) {}

void CBaseCtrlView::OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) {
  if (m_pNotifySink == nullptr || oldStatus == newStatus) return;
  // Stored before the sink is called, so a GetStatus call from inside the callback already sees
  // the new state. Without a sink, or with equal states, m_nStatus stays as it was.
  m_nStatus = newStatus;
  m_pNotifySink->OnStateChange(this, oldStatus, newStatus);
}

void CBaseCtrlView::OnOpenStateChange(QT_OPENSTATE) {}
// Reads the same m_InitPos that GetCurrentPosition returns by reference, so a write through that
// reference shows here.
long CBaseCtrlView::GetInitPosition() { return m_InitPos.m_nValue; }
// Tests the lowest bit only: the initial role 2 gives false, 3 gives true.
bool CBaseCtrlView::IsPresenter() { return (m_nCurrentRole & 1u) != 0; }
void CBaseCtrlView::UpdateMovieStatus() {}
void CBaseCtrlView::SetDisplayMovieStatus(const char*) {}
void CBaseCtrlView::OnMovieTimeChanged() {}
void CBaseCtrlView::OnSeekChange(long) {}
void CBaseCtrlView::CheckPanelControl(unsigned long, VIDEO_STATUS) {}
long CBaseCtrlView::HandleAction(short, void*) { return 0; }
void CBaseCtrlView::SetStatisticStatus(tagStatisticStatus) {}
// Null even when m_pszFileTitle holds text; an override has to hand it out.
const wchar_t* CBaseCtrlView::GetMovieFileTitle(const void*) { return nullptr; }
const wchar_t* CBaseCtrlView::GetMovieFileLocal(const void*) { return nullptr; }
const wchar_t* CBaseCtrlView::GetMovieFileFormat(const void*) { return nullptr; }
const wchar_t* CBaseCtrlView::GetMovieFileDuration() { return nullptr; }
const wchar_t* CBaseCtrlView::GetMovieFileSize(const void*) { return nullptr; }
std::string CBaseCtrlView::GetMoviePath() { return {}; }
void CBaseCtrlView::Show() {}
void CBaseCtrlView::Hide() {}
bool CBaseCtrlView::IsFullscreen() { return false; }
void CBaseCtrlView::CloseFullScreenWindow() {}
bool CBaseCtrlView::AttachMovieFromFileURL(const char*) { return false; }
void CBaseCtrlView::ReAttachMovieView(platform::ui::View*, bool) {}
void CBaseCtrlView::LayoutToFitMovie() {}
void CBaseCtrlView::LayoutToFullMovie() {}
void CBaseCtrlView::Cleanup() {}
