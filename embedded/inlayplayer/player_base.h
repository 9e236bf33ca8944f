// The player side of a media object: the value types a player and its
// object exchange, the two callback interfaces, the abstract player and the
// base of the concrete players. Virtual operations keep their slot order;
// the base implementations answer at once and the concrete players override
// what matters. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "platform/gfx/rect.h"

namespace platform::ui {
class View;
}

// ---- value types -------------------------------------------------------------

// Play state of a player. 1 and 5 are reserved; seeking is not allowed in
// them.
enum VIDEO_STATUS : int32_t {
  VIDEO_STATUS_NONE = 0,
  VIDEO_STATUS_RESERVED1 = 1,
  VIDEO_STATUS_STOPPED = 2,
  VIDEO_STATUS_PAUSED = 3,
  VIDEO_STATUS_PLAYING = 4,
  VIDEO_STATUS_RESERVED5 = 5,
};

// The kind of player; every player here is built with kind 4.
enum VIDEO_PLAYER : int32_t { VIDEO_PLAYER_INLAY = 4 };

// 1: the media is open and its duration known; no other value acts.
enum QT_OPENSTATE : int32_t { QT_OPENSTATE_OPEN = 1 };

// A position in the media: unit, value, extra. Value -1 is no position.
struct CVideoPos {
  int32_t m_nUnit = 0;
  int32_t m_nValue = -1;
  int32_t m_nExtra = 0;

  CVideoPos() = default;
  CVideoPos(int32_t value) : m_nUnit(0), m_nValue(value), m_nExtra(0) {}  // NOLINT
  // Keeps the extra field.
  CVideoPos& operator=(int32_t value) {
    m_nUnit = 0;
    m_nValue = value;
    return *this;
  }
  operator int32_t() const { return m_nValue; }  // NOLINT
};

struct CVideoCaps {
  uint32_t m_dwCaps = 0xF0000000u;
};

struct tagFlashProps {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 1;
  bool operator==(const tagFlashProps&) const = default;
};

// Counts of other users whose statuses 800, 801, 802 and 803 are set, then
// the number of other users.
struct tagStatisticStatus {
  uint32_t nHandled = 0;
  uint32_t nNotViewing = 0;
  uint32_t nCannotPlay = 0;
  uint32_t nStatus803 = 0;
  uint32_t nOtherUsers = 0;
  bool operator==(const tagStatisticStatus&) const = default;
};

// The last play state an object keeps in its container (32 bytes).
struct tagVideoStatus {
  int32_t nStatus = 1;
  int32_t bFullScreen = 0;
  CVideoPos pos;
  tagFlashProps flash;
};
static_assert(sizeof(tagVideoStatus) == 32);
static_assert(sizeof(tagStatisticStatus) == 20);

class CPlayerBase;

// ---- interfaces ----------------------------------------------------------------

// How a player reports to its object.
class IPlayerNotifySink {
 public:
  virtual void OnStateChange(CPlayerBase* player, VIDEO_STATUS oldStatus,
                             VIDEO_STATUS newStatus) = 0;
  virtual void OnPositionEndChange(CPlayerBase* player, CVideoPos& end) = 0;
  virtual void OnPositionChange(CPlayerBase* player, CVideoPos& pos, CVideoPos& offset) = 0;
  virtual void OnMessage(CPlayerBase* player, unsigned long, unsigned long, unsigned long) = 0;
  virtual void OnMute(bool playing) = 0;
  virtual void OnValume(CPlayerBase* player, int volume) = 0;
  virtual void OnError(unsigned long code, bool, wchar_t* text) = 0;
  virtual void OnOpenOK(VIDEO_STATUS status) = 0;
  virtual void OnPubDataBlock(unsigned long id, unsigned char* data, unsigned long length,
                              tagHMFVdData*) = 0;
  virtual void OnInitAutoPlay() = 0;
  virtual void OnInitFullScn() = 0;
  virtual void OnShowStatus(const wchar_t* text) = 0;
  virtual long GetLocationInSink() = 0;
  virtual void OnIdle() = 0;

 protected:
  ~IPlayerNotifySink() = default;
};

// How a player's own media views report to it.
class IQTEventSink {
 public:
  virtual void OnError(long type) = 0;
  virtual void OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) = 0;
  virtual void OnOpenStateChange(QT_OPENSTATE state) = 0;
  virtual long GetInitPosition() = 0;
  virtual bool IsPresenter() = 0;
  virtual void UpdateMovieStatus() = 0;
  virtual void OnMovieTimeChanged() = 0;

 protected:
  ~IQTEventSink() = default;
};

// ---- the abstract player ---------------------------------------------------------

class CPlayerBase {
 public:
  explicit CPlayerBase(VIDEO_PLAYER style);
  CPlayerBase(const CPlayerBase&) = delete;
  CPlayerBase& operator=(const CPlayerBase&) = delete;

  virtual ~CPlayerBase();
  // Open(path); an exception is false.
  virtual bool SetFilename(const wchar_t* path);
  // 2 stop, 3 pause, 4 play, 6 seek, 7 play/pause toggle; a null position
  // stands for -1.
  virtual void SetScene(long scene, const CVideoPos* pos);
  virtual void SetVolume(int volume);
  virtual void SetMute(bool mute);
  virtual void SetRect(Rect* rect);
  virtual void SetVisible(bool visible);
  virtual void SetFullScreen(bool fullScreen);
  virtual void SetFlashProp(tagFlashProps props);
  virtual void SetControlMode(unsigned long mode);
  virtual long SetMessage(unsigned long, unsigned long, unsigned long);
  // Idle(); an exception is swallowed.
  virtual void OnIdle();
  virtual CVideoPos& GetEndPosition();
  virtual CVideoPos& GetCurrentPosition();
  virtual bool GetRect(Rect* rect);
  virtual bool GetMute();
  virtual void GetVolume(int* volume);
  virtual CVideoCaps GetCaps();
  virtual VIDEO_PLAYER GetStyle();
  virtual VIDEO_STATUS GetStatus();
  virtual long GetMajorVNo();
  virtual void ReleaseCtrl();
  virtual void ReleaseWnd();
  virtual tagFlashProps GetFlashProp();
  virtual bool IsMouseCliped();
  virtual bool Open(const wchar_t* path) = 0;
  virtual void Play(const CVideoPos& pos) = 0;
  virtual void Pause(const CVideoPos& pos) = 0;
  virtual void Stop() = 0;
  virtual void Seek(const CVideoPos& pos) = 0;
  virtual void Idle();

  static bool CanPlay(VIDEO_STATUS s) { return s == VIDEO_STATUS_STOPPED || s == VIDEO_STATUS_PAUSED; }
  static bool CanStop(VIDEO_STATUS s) { return s == VIDEO_STATUS_PLAYING; }
  static bool CanPause(VIDEO_STATUS s) { return s == VIDEO_STATUS_PLAYING; }
  static bool CanSeek(VIDEO_STATUS s) {
    return s != VIDEO_STATUS_NONE && s != VIDEO_STATUS_RESERVED1 && s != VIDEO_STATUS_RESERVED5;
  }
  VIDEO_STATUS GetOldStatus() const { return m_nOldStatus; }
  bool GetUIStopFlag() const { return m_bUIStopFlag; }
  void SetUIStopFlag(bool flag) { m_bUIStopFlag = flag; }

 protected:
  VIDEO_PLAYER m_nStyle;
  CVideoCaps m_Caps;
  VIDEO_STATUS m_nStatus = VIDEO_STATUS_NONE;
  CVideoPos m_CurPos{-1};
  CVideoPos m_EndPos{-1};
  VIDEO_STATUS m_nOldStatus = VIDEO_STATUS_NONE;
  bool m_bUIStopFlag = false;
};

// ---- the base of the concrete players -------------------------------------------

class CBaseCtrlView : public CPlayerBase, public IQTEventSink {
 public:
  CBaseCtrlView();
  ~CBaseCtrlView() override;

  // CPlayerBase
  CVideoPos& GetCurrentPosition() override { return m_InitPos; }
  bool Open(const wchar_t*) override { return false; }
  void Play(const CVideoPos&) override {}
  void Pause(const CVideoPos&) override {}
  void Stop() override {}
  void Seek(const CVideoPos&) override {}

  // Slots after the abstract player's. frame is a Mac rectangle.
  virtual void initWithFrame(platform::ui::View* superView, Rect frame);
  virtual void setContainerFrame(Rect frame);
  virtual bool IsMovieReady();
  virtual void DrawLoadInfo();
  void OnError(long type) override;
  void OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) override;
  void OnOpenStateChange(QT_OPENSTATE state) override;
  long GetInitPosition() override;
  bool IsPresenter() override;
  void UpdateMovieStatus() override;
  virtual void SetDisplayMovieStatus(const char* text);
  void OnMovieTimeChanged() override;
  virtual void OnSeekChange(long);
  virtual void CheckPanelControl(unsigned long role, VIDEO_STATUS status);
  virtual long HandleAction(short, void*);
  virtual void SetStatisticStatus(tagStatisticStatus status);
  virtual const wchar_t* GetMovieFileTitle(const void* path);
  virtual const wchar_t* GetMovieFileLocal(const void* path);
  virtual const wchar_t* GetMovieFileFormat(const void* path);
  virtual const wchar_t* GetMovieFileDuration();
  virtual const wchar_t* GetMovieFileSize(const void* path);
  // The address or path the player shows; "" for none.
  virtual std::string GetMoviePath();
  virtual void Show();
  virtual void Hide();
  virtual bool IsFullscreen();
  virtual void CloseFullScreenWindow();
  // url null: no address.
  virtual bool AttachMovieFromFileURL(const char* url);
  virtual void ReAttachMovieView(platform::ui::View* view, bool fullScreen);
  virtual void LayoutToFitMovie();
  virtual void LayoutToFullMovie();
  virtual void SetNeedShowLocation(bool show) { m_bNeedShowLocation = show; }
  virtual bool IsShowLocation() { return m_bNeedShowLocation; }
  virtual void SetCanFullScreen(bool can) { m_bCanFullScreen = can; }
  virtual bool IsCanFullScreen() { return m_bCanFullScreen; }
  virtual bool IsInSelfLoop() { return m_bInSelfLoop; }
  virtual void SetNeedDeleteSelf(bool del) { m_bNeedDeleteSelf = del; }
  virtual void Cleanup();

  void SetIPlayerNotifySink(IPlayerNotifySink* sink) { m_pNotifySink = sink; }
  IPlayerNotifySink* GetIPlayerNotifySink() const { return m_pNotifySink; }
  tagStatisticStatus GetStatisticStatus() const { return m_StatisticStatus; }
  platform::ui::View* GetSuperView() const { return m_pSuperView; }

  // Set by the object.
  uint8_t m_bFileMissing = 0;
  int32_t m_nContext = -1;
  uint32_t m_nCurrentRole = 2;

 protected:
  // Frees *slot and stores a copy of text (null stays null).
  static void ReplaceText(wchar_t*& slot, const wchar_t* text);

  IPlayerNotifySink* m_pNotifySink = nullptr;
  platform::ui::View* m_pSuperView = nullptr;
  bool m_bMovieReady = false;
  int32_t m_nInitStatus = 2;
  CVideoPos m_InitPos{-1};
  tagStatisticStatus m_StatisticStatus;
  wchar_t* m_pszFileTitle = nullptr;
  wchar_t* m_pszFileLocal = nullptr;
  wchar_t* m_pszFileFormat = nullptr;
  wchar_t* m_pszFileDuration = nullptr;
  wchar_t* m_pszFileSize = nullptr;
  platform::gfx::Rect m_rcFrame;
  bool m_bNeedShowLocation = false;
  bool m_bCanFullScreen = true;
  bool m_bInSelfLoop = false;
  bool m_bNeedDeleteSelf = false;
};
