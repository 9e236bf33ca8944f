// The web-page player: shows a live page inside the shared page through a
// window controller with one container view and web view, and reports
// navigation to its object. Play, pause, stop, seek, statistics and full
// screen mean nothing for a page and do nothing.
#pragma once

#include <memory>
#include <string>

#include "embedded/inlayplayer/player_base.h"

class CPDWebContainerControl;

// How a web player tells its object about navigation.
class IBrowserEventSink {
 public:
  virtual void OnNavigateComplete(const char* url, bool navigated) = 0;
  virtual void OnDownloadComplete() = 0;

 protected:
  ~IBrowserEventSink() = default;
};

class CWebCtrlView : public CBaseCtrlView {
 public:
  CWebCtrlView();
  ~CWebCtrlView() override;

  void initWithFrame(platform::ui::View* superView, Rect frame) override;
  void setContainerFrame(Rect frame) override;
  bool IsMovieReady() override;
  bool AttachMovieFromFileURL(const char* url) override;
  void ReAttachMovieView(platform::ui::View* view, bool fullScreen) override;
  void LayoutToFitMovie() override;
  void LayoutToFullMovie() override;
  CVideoPos& GetCurrentPosition() override { return m_CurPos; }
  long GetInitPosition() override { return 0; }
  bool IsPresenter() override { return (m_nCurrentRole & 1u) != 0; }
  bool Open(const wchar_t*) override { return true; }
  const wchar_t* GetMovieFileTitle(const void*) override { return m_pszFileTitle; }
  const wchar_t* GetMovieFileLocal(const void*) override { return m_pszFileLocal; }
  const wchar_t* GetMovieFileFormat(const void*) override { return m_pszFileFormat; }
  const wchar_t* GetMovieFileDuration() override { return m_pszFileDuration; }
  const wchar_t* GetMovieFileSize(const void*) override { return nullptr; }
  std::string GetMoviePath() override;
  bool IsFullscreen() override { return false; }

  void SetIBrowserEventSink(IBrowserEventSink* sink) { m_pBrowserSink = sink; }
  // The presenter's address, without telling anybody.
  void SetWebURLFromPresenter(const char* url);
  void OnDidFinishLoad() {}
  void CheckPlayState() {}

  CPDWebContainerControl* WebControl() const { return m_pWebControl.get(); }
  const platform::gfx::Rect& ContainerFrame() const { return m_rcFrame; }

 private:
  void ApplyFrame(const platform::gfx::Rect& frame);

  std::unique_ptr<CPDWebContainerControl> m_pWebControl;
  IBrowserEventSink* m_pBrowserSink = nullptr;
};
