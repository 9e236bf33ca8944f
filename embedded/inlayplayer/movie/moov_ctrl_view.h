// The movie and sound player: opens the downloaded file, shows it in a
// movie container view inside the host view, carries out the object's
// scenes, reports play state and position back, lays the movie out to fit
// the object's frame, and supplies the property panel's texts. A clip at
// an http or https address opens on a thread of its own while the page
// draws on, showing that it connects; one that does not open is named on
// stderr and shows the notice. Positions are milliseconds in whole
// seconds (the movie time, truncated, × 1000). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "embedded/inlayplayer/player_base.h"
#include "platform/media/movie.h"

class CInlayPlayerApp;
class CPDMovieContainerView;
class CPDMovieControl;

// Loads and owns the container view ("PDMovieContainer" as code).
class CPDMovieContainerControl {
 public:
  CPDMovieContainerControl();
  ~CPDMovieContainerControl();
  CPDMovieContainerView* MoveContainerView() const { return mPDMovieContainerView.get(); }
  class CPDMovieView* MovieView() const;
  void AttachPDMovieContainer_withFrame(platform::ui::View* view, const platform::gfx::Rect& frame);
  void UnAttachPDMovieContainer();

 private:
  std::unique_ptr<CPDMovieContainerView> mPDMovieContainerView;
};

class CMoovCtrlView : public CBaseCtrlView, private platform::media::MovieDelegate {
 public:
  CMoovCtrlView();
  ~CMoovCtrlView() override;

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
  void Hide() override {}
  void OnError(long) override {}
  void OnPlayStateChange(VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) override;
  void OnOpenStateChange(QT_OPENSTATE state) override;
  void UpdateMovieStatus() override;
  void SetDisplayMovieStatus(const char* text) override;
  void OnMovieTimeChanged() override;
  void OnSeekChange(long ms) override;
  void CheckPanelControl(unsigned long role, VIDEO_STATUS status) override;
  long HandleAction(short, void*) override { return 0; }
  void SetStatisticStatus(tagStatisticStatus status) override;
  const wchar_t* GetMovieFileTitle(const void* name) override;
  const wchar_t* GetMovieFileLocal(const void* dir) override;
  const wchar_t* GetMovieFileFormat(const void* ext) override;
  const wchar_t* GetMovieFileDuration() override;
  const wchar_t* GetMovieFileSize(const void* path) override;
  std::string GetMoviePath() override;
  void Show() override;
  bool IsFullscreen() override { return false; }
  void CloseFullScreenWindow() override;
  bool AttachMovieFromFileURL(const char* url) override;
  void ReAttachMovieView(platform::ui::View* view, bool fullScreen) override;
  void LayoutToFitMovie() override;
  void LayoutToFullMovie() override;

  // An already open movie: steps 4 to 6 of an attach.
  bool LoadFinishedMove(std::unique_ptr<platform::media::Movie> movie);
  CPDMovieContainerView* ContainerView() const;
  CPDMovieControl* MovieControl() const { return m_pMovieControl.get(); }
  platform::media::Movie* Movie() const { return m_pMovie.get(); }
  // An http or https clip's open is under way.
  bool IsOpening() const { return m_pOpening != nullptr; }
  int32_t PendingStatus() const { return m_nInitStatus; }
  const CVideoPos& PendingPosition() const { return m_InitPos; }
  bool NeedDeleteSelf() const { return m_bNeedDeleteSelf; }

 private:
  // The movie's new time: its view draws the picture of it.
  void movieTimeDidChange(platform::media::Movie& movie) override;
  bool AttachSteps();
  // The rest of an attach, with the movie that opened (null: none did).
  bool AttachOpened(const std::string& url, std::unique_ptr<platform::media::Movie> movie);
  // The end of an http or https clip's open.
  void RemoteOpened(const std::string& url, std::unique_ptr<platform::media::Movie> movie);
  void NewMovieControl();
  // Whole-second movie time as milliseconds; 0 without a movie control.
  int32_t CurrentMs() const;
  // The sink as the object, for its scene entry and agenda test.
  CInlayPlayerApp* Object() const;

  std::unique_ptr<CPDMovieContainerControl> m_pContainerControl;
  std::unique_ptr<platform::media::Movie> m_pMovie;
  std::unique_ptr<CPDMovieControl> m_pMovieControl;
  uint8_t m_bTimeChangeSeen = 0;
  // The last file that would not open, traced once.
  std::string m_failedURL;
  // An http or https clip being opened.
  std::unique_ptr<platform::media::MovieOpening> m_pOpening;
};
