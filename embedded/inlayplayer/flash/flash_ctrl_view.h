// The player of a Flash object: owns the page control, which shows the file
// in a web view inside the Flash container view, carries out the object's
// scenes through it, keeps the movie playing while the object plays, and
// supplies the status text and the property panel's texts. Positions are
// what the page control reports: frames for a Flash movie, milliseconds
// for a Flash video, in every position the player keeps, takes and tells.
// A position the meeting runs on with play time (a jump's) carries in its
// unit word the milliseconds it was run on: a movie turns those into
// frames at its rate. The movie goes to the frame due and, while it plays,
// follows its rate on the run loop's clock. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "embedded/inlayplayer/player_base.h"
#include "platform/base/run_loop.h"

class CInlayPlayerApp;
class CPDFlashContainerControl;
class CPDFlashContainerView;

class CFlashCtrlView : public CBaseCtrlView {
 public:
  CFlashCtrlView();
  ~CFlashCtrlView() override;

  CVideoPos& GetCurrentPosition() override;
  bool Open(const wchar_t*) override { return true; }
  void Play(const CVideoPos& pos) override;
  void Pause(const CVideoPos& pos) override;
  void Stop() override;
  void Seek(const CVideoPos& pos) override;
  void Idle() override;
  void initWithFrame(platform::ui::View* superView, Rect frame) override;
  void setContainerFrame(Rect frame) override;
  bool IsMovieReady() override;
  void DrawLoadInfo() override {}
  void Show() override {}
  void Hide() override {}
  void OnError(long) override {}
  void OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) override;
  void OnOpenStateChange(QT_OPENSTATE state) override;
  void UpdateMovieStatus() override;
  void SetDisplayMovieStatus(const char* text) override;
  void OnMovieTimeChanged() override;
  void OnSeekChange(long pos) override;
  void CheckPanelControl(unsigned long role, VIDEO_STATUS status) override;
  long HandleAction(short, void*) override { return 0; }
  void SetStatisticStatus(tagStatisticStatus status) override;
  const wchar_t* GetMovieFileTitle(const void* name) override;
  const wchar_t* GetMovieFileLocal(const void* folder) override;
  const wchar_t* GetMovieFileFormat(const void* extension) override;
  const wchar_t* GetMovieFileDuration() override;
  const wchar_t* GetMovieFileSize(const void* path) override;
  std::string GetMoviePath() override;
  bool IsFullscreen() override { return false; }
  void CloseFullScreenWindow() override;
  bool AttachMovieFromFileURL(const char* url) override;
  void ReAttachMovieView(platform::ui::View* view, bool fullScreen) override;
  void LayoutToFitMovie() override;
  void LayoutToFullMovie() override;
  void Cleanup() override;

  // The keep-playing check of every tick.
  void CheckPlayState();
  // The page finished loading: the object runs its state handling again.
  void OnDidFinishLoad();
  CPDFlashContainerControl* GetPDFlashContainerControl() const { return m_pContainerControl.get(); }
  CPDFlashContainerView* ContainerView() const;
  int32_t PendingStatus() const { return m_nInitStatus; }
  const CVideoPos& PendingPosition() const { return m_InitPos; }

  // The position every Flash player of the process restores on the next
  // tick; -1 for none.
  static int32_t RestorePosition();
  static void ResetRestorePositionForTesting();
  // The frames a Flash movie has played on the meeting's clock since its
  // start (a part of one included); -1 while not known.
  double PlayedFrames() const { return DueFrames(); }

 private:
  CInlayPlayerApp* Object() const;
  // Seek; due: a Flash movie is due at pos from now on; play: a play's.
  void SeekTo(const CVideoPos& pos, bool due, bool play = false);
  // Where a Flash movie is due, in frames from its first (a part of a
  // frame included), at its rate; -1 before any seek, or while its rate is
  // not known. The frames a position gave it, the milliseconds of play
  // since (run on by the meeting, and on the run loop's clock while it
  // plays).
  double DueFrames() const;
  // The frame a position names (its run-on part turned into frames), or,
  // for a Flash video, its value; -1 for a movie whose rate is not known.
  double FramesOf(const CVideoPos& pos) const;
  // Stands the due time where it is now (before the play state changes).
  void HoldDue();
  // Sends a loaded movie to the frame due; unless asked to, only when it
  // is more than a frame away from it.
  void FollowDue(bool always);

  std::unique_ptr<CPDFlashContainerControl> m_pContainerControl;
  uint8_t m_bTimeChangeSeen = 0;
  double m_dueFrames = -1;
  double m_dueRunMs = 0;
  platform::Duration m_dueAt{};
  platform::Duration m_dueToldAt = platform::Duration::min();  // when a position last set it
  // Where the last pause said, where the first of the pauses told since
  // the last play, seek or stop said, and whether there are such.
  CVideoPos m_pausedPos{-1};
  CVideoPos m_firstPausedPos{-1};
  bool m_bPauseStands = false;
  // False once destroyed: a script call may end this player (its object
  // went) while one of its operations waits for the call to return.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
