// The page control of a Flash object: loads the container view with its
// web view ("PDFlashContainer" as code), builds the page that embeds the
// file from one of the two templates, drives it through the page's script
// functions and element expressions, answers the web view's delegates and,
// for a Flash video, records the bundle's resource folder in a trust file.
// Its script calls are guarded against re-entrance; when the player is
// destroyed inside one, the control detaches and deletes itself 0.5 s
// after that call returns. Positions are frames (Flash movie) or
// milliseconds (Flash video). Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/base/run_loop.h"

class CPDFlashContainerView;

class CPDFlashContainerControl : public CPDWebFrameLoadDelegate,
                                 public CPDWebResourceLoadDelegate,
                                 public CPDWebUIDelegate {
 public:
  CPDFlashContainerControl();
  ~CPDFlashContainerControl() override;
  CPDFlashContainerControl(const CPDFlashContainerControl&) = delete;
  CPDFlashContainerControl& operator=(const CPDFlashContainerControl&) = delete;

  CPDFlashContainerView* FlashContainerView() const { return mPDFlashContainerView.get(); }
  CPDFlashView* WebView() const;
  void AttachPDFlashContainer_withFrame(platform::ui::View* parent, const platform::gfx::Rect& frame);
  void UnAttachPDFlashContainer();
  // An absolute URL; null reloads the one held.
  void SetFlashMovieURL(const char* url);
  // The URL held, else the localized "unknown".
  std::string GetFlashMovieURL() const;
  void Play();
  void PlayWithPos(int pos);
  void SeekRestorePos(int pos);
  void Pause();
  void Stop();
  void Seek(long pos);
  // A Flash movie's page goes to that frame (the page's GotoFrame), guarded
  // as Seek; a negative frame does nothing. A part of a frame tells a page
  // driven by the player's clock how far into the frame the movie is.
  void GotoFrame(double frame);
  // A Flash movie's page driven by the run loop's clock runs its movie on
  // to that many frames from its start (a part of one: how far into it);
  // a movie that has run further already is given a fresh page, which
  // runs none until asked again. False when the page is not so driven.
  bool RunTo(double frames);
  // A Flash movie's frames a second as its page told them; 0 while not
  // known (the page is loading, or shows no runtime).
  double GetFrameRate() const;
  bool IsPlaying();
  int GetLength();
  int GetCurrentPosition();
  std::string GetPlayStatus();
  void ResetLoadFinishedState() { mbLoadFinished = 0; }
  bool isLoadFinished() const { return mbLoadFinished != 0; }
  bool isFLV() const { return mbisFLV != 0; }
  bool isFLVPlaying() const { return mbFLVPlaying != 0; }
  bool isEmptyFlashPath() const { return !mFlashURL.has_value(); }
  void SetFLVPlaying(bool playing) { mbFLVPlaying = playing ? 1 : 0; }
  bool JSCriticalFlag() const { return mbJSCritical != 0; }
  void SetReleaseSelf(bool release) { mbReleaseSelf = release ? 1 : 0; }
  // After a script call: when the owner asked for it, the deletion is
  // scheduled, the guard dropped, and true is answered.
  bool CheckReleaseSelf();
  // Detaches, closes and deletes this control.
  void ClearnSelf();
  void AddFlashTrust(const std::string& folder);
  void RemoveFlshTrust();
  const std::string& FlashTrustFile() const { return mstrFlashTrustFile; }
  // The page goes; later loads are ignored.
  void close();
  // Detaches and closes, but a Flash movie's loaded runtime page is kept,
  // paused, for the next control given the same movie (one page at a time,
  // dropped once none has taken it for CPDKeptWebView::kKeepFor):
  // a jump away from a page with a movie and back onto it takes the page
  // up again at the frame due instead of loading it anew.
  void UnAttachKeepingPage();
  // The web view of the page kept, null without one.
  static CPDFlashView* KeptPageForTesting();
  static void DropKeptPage();

  // CPDWebFrameLoadDelegate
  void webView_didFinishLoadForFrame(CPDWebView* view, bool mainFrame) override;
  // CPDWebUIDelegate: a new window opens the settings page in the browser.
  CPDWebView* webView_createWebViewWithRequest(CPDWebView* view, const std::string& url) override;
  std::vector<std::string> webView_contextMenuItemsForElement_defaultMenuItems(
      CPDWebView*, const std::vector<std::string>&) override {
    return {};
  }

 private:
  FlashScriptValue Call(const std::string& name, const std::vector<FlashScriptValue>& args = {});
  std::string Evaluate(const std::string& expression);
  // movieURL: the Flash movie the page plays; empty for a Flash video.
  void LoadPage(const std::string& page, const std::string& movieURL);
  void SetFrameToWebView();
  // Takes up the page kept for this movie, when it shows page; its load
  // is told finished on a later pass, as a fresh one's would be.
  bool TakeKeptPage(const std::string& page);
  // Ends a guarded call.
  void Leave() { mbJSCritical = 0; }

  std::unique_ptr<CPDFlashContainerView> mPDFlashContainerView;
  std::optional<std::string> mFlashURL;
  // The movie address the web view's page was made for.
  std::string mPageURL;
  uint8_t mbLoadFinished = 0;
  // The page's movie was run on since the page was loaded.
  uint8_t mbRunSinceLoad = 0;
  uint8_t mbisFLV = 0;
  uint8_t mbFLVPlaying = 0;
  std::string mstrFlashTrustFile;
  uint8_t mbJSCritical = 0;
  uint8_t mbReleaseSelf = 0;
  platform::RunLoop::TimerId m_releaseTimer = 0;
  // A kept page taken up whose finish is on its way.
  uint8_t mbKeptPending = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
