/*
 * Runs a Flash page inside a container view: SetFlashMovieURL fills a template with the movie's
 * address, loads the result into the web view, and the playback calls then reach the movie through
 * script functions or expressions on the page's movie element. Play, Pause, Stop, Seek, GotoFrame
 * and RunTo share one pattern: turn back if mbJSCritical is set, set it, make the script call, ask
 * CheckReleaseSelf, and end with Leave. webView_didFinishLoadForFrame sets mbLoadFinished, on
 * which positions, the frame rate and a seek after play depend. A Flash movie's page can pass from
 * one control to the next through the single static slot behind Kept().
 */
#include "embedded/inlayplayer/flash/pd_flash_container_control.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "embedded/inlayplayer/flash/flash_page.h"
#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/flash/pd_flash_container_view.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/web/pd_kept_web_view.h"
#include "platform/ui/workspace.h"

namespace {

constexpr auto kReleaseDelay = std::chrono::milliseconds(500);

std::string ElementExpression(const char* call) { return std::string("document.getElementById('movie').") + call; }

// The text's integer value: leading blanks, a sign and digits; 0 without.
int IntValue(const std::string& text) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  // Clamped instead of cut, so "3000000000" gives INT_MAX and not a negative number.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Seconds from the page as whole milliseconds; -1 for anything but a number.
int Milliseconds(const FlashScriptValue& v) {
  if (!v.IsNumber()) return -1;
  const float ms = static_cast<float>(v.number) * 1000.0f;
  // 12.5 seconds give 12500, and -1 gives -1000, a value the container's timer looks for. The test
  // is written as a negation so that NaN, which fails both comparisons, is turned away too; the
  // strict bounds keep the cast to int in range.
  if (!(ms > static_cast<float>(INT_MIN) && ms < static_cast<float>(INT_MAX))) return -1;
  return static_cast<int>(ms);
}

bool IsFileURL(const std::string& url) { return strncasecmp(url.c_str(), "file:", 5) == 0; }

// The one page kept between controls (see UnAttachKeepingPage), under
// the movie address its page was made for, with the movie's bytes.
CPDKeptWebView& Kept() {
  static CPDKeptWebView kept;
  return kept;
}

// The bytes of a movie small enough to keep its page for.
bool ReadKeptMovie(const std::string& url, std::string* bytes) {
  // 16 << 20 is 16777216 bytes; a file of exactly that size still counts.
  constexpr std::streamoff kLimit = 16 << 20;
  std::ifstream in(FlashMoviePath(url), std::ios::binary);
  if (!in.seekg(0, std::ios::end)) return false;
  const std::streamoff size = in.tellg();
  // Turns away an empty file, one over the limit, and the -1 tellg answers on failure.
  if (size <= 0 || size > kLimit || !in.seekg(0)) return false;
  bytes->resize(static_cast<size_t>(size));
  // False when fewer bytes arrive than were measured; bytes then holds a partial copy that callers
  // must not use.
  return static_cast<bool>(in.read(bytes->data(), size));
}

}  // namespace

CPDFlashContainerControl::CPDFlashContainerControl()
    : mPDFlashContainerView(std::make_unique<CPDFlashContainerView>(platform::gfx::Rect(0, 0, 350, 254))) {
  // Hidden until LoadPage has given it a page.
  WebView()->SetHidden(true);
}

// The alive flag goes false first, so that a posted finish or a movie-behind handler still waiting
// does nothing. The delegates and the release timer point at this object too and are let go before
// its members are destroyed.
CPDFlashContainerControl::~CPDFlashContainerControl() {
  *m_alive = false;
  if (CPDFlashView* web = WebView()) {
    web->setUIDelegate(nullptr);
    web->setResourceLoadDelegate(nullptr);
    web->setFrameLoadDelegate(nullptr);
    web->setDownloadDelegate(nullptr);
  }
  if (m_releaseTimer != 0) platform::RunLoop::Current().CancelTimer(m_releaseTimer);
  RemoveFlshTrust();
  mbJSCritical = 0;
  // The parent was handed a plain pointer to the container, which this control owns, so the
  // container leaves the view tree before it is destroyed.
  if (mPDFlashContainerView && mPDFlashContainerView->superview() != nullptr) {
    mPDFlashContainerView->RemoveFromSuperview();
  }
}

// Null without a container, and also once UnAttachKeepingPage has given the web view away.
CPDFlashView* CPDFlashContainerControl::WebView() const {
  return mPDFlashContainerView ? mPDFlashContainerView->WebView() : nullptr;
}

// Needs a web view. The parent may be null: the delegates and the frame are then set all the same.
void CPDFlashContainerControl::AttachPDFlashContainer_withFrame(platform::ui::View* parent,
                                                               const platform::gfx::Rect& frame) {
  CPDFlashView* web = WebView();
  web->setFrameLoadDelegate(this);
  web->setUIDelegate(this);
  web->setDownloadDelegate(this);
  web->setResourceLoadDelegate(this);
  if (parent != nullptr) parent->AddSubview(mPDFlashContainerView.get());
  mPDFlashContainerView->SetFrame(frame);
}

// Needs a web view. mFlashURL stays, but the load and video flags are reset, and clearing
// mbKeptPending stops a posted finish from acting. The container's timer is started in its
// constructor alone, so its ticks end here for good.
void CPDFlashContainerControl::UnAttachPDFlashContainer() {
  CPDFlashView* web = WebView();
  web->setFrameLoadDelegate(nullptr);
  web->setUIDelegate(nullptr);
  web->setDownloadDelegate(nullptr);
  web->setResourceLoadDelegate(nullptr);
  mPDFlashContainerView->invalidateTimer();
  mPDFlashContainerView->SetPDFlashCtrlView(nullptr);
  if (mPDFlashContainerView->superview() != nullptr) mPDFlashContainerView->RemoveFromSuperview();
  mbLoadFinished = 0;
  mbKeptPending = 0;
  mbisFLV = 0;
  mbFLVPlaying = 0;
}

void CPDFlashContainerControl::close() {
  if (CPDFlashView* web = WebView()) web->close();
}

CPDFlashView* CPDFlashContainerControl::KeptPageForTesting() { return static_cast<CPDFlashView*>(Kept().view()); }

void CPDFlashContainerControl::DropKeptPage() { Kept().Drop(); }

void CPDFlashContainerControl::UnAttachKeepingPage() {
  CPDFlashView* web = WebView();
  std::string movie;
  // ReadKeptMovie stands last, so the file is read only when the flags and the page have passed.
  // The bytes are taken now, for comparison with the file the next control is given.
  const bool keep = web != nullptr && mFlashURL && !mPageURL.empty() && !mbisFLV && mbLoadFinished && !mbKeptPending &&
                    !mbJSCritical && web->showsRuntimePage() && !web->isLoading() && !web->isClosed() &&
                    ReadKeptMovie(*mFlashURL, &movie);
  if (keep) {
    // It stands until taken up.
    mbJSCritical = 1;
    // Called directly: Pause would also change the strip and could schedule this control's
    // deletion.
    Call("PauseMovie");
    mbJSCritical = 0;
  }
  UnAttachPDFlashContainer();
  if (!keep) {
    close();
    return;
  }
  // The swap follows UnAttachPDFlashContainer, which still needs the web view to clear its
  // delegates; the kept page therefore no longer points at this control. WebView() is null from
  // here on.
  Kept().Keep(mPDFlashContainerView->SwapWebView(nullptr), mPageURL, std::move(movie));
}

// Expects mFlashURL to be set. On false nothing has changed and the caller loads a page as usual.
bool CPDFlashContainerControl::TakeKeptPage(const std::string& page) {
  CPDKeptWebView& kept = Kept();
  auto* view = static_cast<CPDFlashView*>(kept.view());
  if (view == nullptr || !view->showsRuntimePage() || !WebView()->canShowRuntimePage()) return false;
  // Each player is handed a file of its own: the same movie is the same
  // bytes, in the page the same settings make.
  const std::string at =
      kept.key() == *mFlashURL ? page : MakeFlashPage(g_htmlTemplate, kept.key(), ReadFlashSettings());
  // With a page kept for 1.swf and 2.swf now asked for, the expected text was built for 1.swf
  // under today's settings, so a changed setting shows up as a different text. If the texts agree,
  // the bytes of 2.swf must still equal those stored with the page.
  std::string movie;
  if (view->pageText() != at || !ReadKeptMovie(*mFlashURL, &movie) || movie != kept.detail()) return false;
  // The page goes on naming the old address while mFlashURL holds the new one; a later keep files
  // the page under the old address again.
  mPageURL = kept.key();
  std::unique_ptr<CPDFlashView> fresh = mPDFlashContainerView->SwapWebView(kept.TakeAs<CPDFlashView>());
  fresh->close();
  fresh.reset();
  CPDFlashView* web = WebView();
  // The delegates set at attach belonged to the view just destroyed, and the kept one lost its own
  // when it was detached.
  web->setFrameLoadDelegate(this);
  web->setUIDelegate(this);
  web->setDownloadDelegate(this);
  web->setResourceLoadDelegate(this);
  mbLoadFinished = 0;
  mbKeptPending = 1;
  mbRunSinceLoad = 1;  // a kept page has played: one made anew may be behind it
  std::weak_ptr<bool> alive = m_alive;
  // The same routine as for a real load, its rewind included. LoadPage and
  // UnAttachPDFlashContainer clear mbKeptPending, which cancels this finish if either runs first;
  // the weak flag covers a control already deleted.
  platform::RunLoop::Current().PostTask([this, alive] {
    if (auto a = alive.lock(); !a || !*a || !mbKeptPending) return;
    mbKeptPending = 0;
    if (CPDFlashView* view = WebView(); view != nullptr && !view->isClosed()) webView_didFinishLoadForFrame(view, true);
  });
  return true;
}

// mbLoadFinished is left alone here; Stop and RunTo clear it before they call.
void CPDFlashContainerControl::LoadPage(const std::string& page, const std::string& movieURL) {
  CPDFlashView* web = WebView();
  // A finish still on its way for a kept page must not be taken for the end of this load.
  mbKeptPending = 0;
  mPageURL = movieURL;
  web->loadHTMLString(page, movieURL);
  web->SetHidden(false);
  mbRunSinceLoad = 0;
}

void CPDFlashContainerControl::SetFlashMovieURL(const char* url) {
  if (url != nullptr) mFlashURL = std::string(url);
  if (!mFlashURL) return;
  mbFLVPlaying = 0;
  if (IsFlashVideoURL(*mFlashURL)) mbisFLV = 1;
  // A Flash movie plays from the local disk only.
  if (!mbisFLV && !IsFileURL(*mFlashURL)) {
    // Without an address isEmptyFlashPath answers true, and Play, Stop and RunTo do nothing.
    mFlashURL.reset();
    return;
  }
  const FlashSettings settings = ReadFlashSettings();
  std::string page;
  if (mbisFLV) {
    // A video's page embeds the bundled player movie; the video's own address reaches it later, as
    // the argument of StartMovie in Play. The trust file for the resource folder is written before
    // the page is loaded.
    const std::string resources = FlashResourcesFolder();
    const std::string player = "file://" + AddPercentEscapes(resources + "/player.swf");
    page = MakeFlashPage(g_htmlFLVTemplate, player, settings);
    AddFlashTrust(resources);
  } else {
    page = MakeFlashPage(g_htmlTemplate, *mFlashURL, settings);
    if (TakeKeptPage(page)) {
      mPDFlashContainerView->SetFlashType(false);
      return;
    }
  }
  mPDFlashContainerView->SetFlashType(mbisFLV != 0);
  // The empty address for a video leaves mPageURL empty, one of the reasons UnAttachKeepingPage
  // does not keep such a page.
  LoadPage(page, mbisFLV ? std::string() : *mFlashURL);
}

std::string CPDFlashContainerControl::GetFlashMovieURL() const {
  return mFlashURL ? *mFlashURL : InlayLocalized("unknown");
}

FlashScriptValue CPDFlashContainerControl::Call(const std::string& name, const std::vector<FlashScriptValue>& args) {
  CPDFlashView* web = WebView();
  return web != nullptr ? web->callWebScriptMethod(name, args) : FlashScriptValue{};
}

std::string CPDFlashContainerControl::Evaluate(const std::string& expression) {
  CPDFlashView* web = WebView();
  return web != nullptr ? web->stringByEvaluatingJavaScriptFromString(expression) : std::string();
}

void CPDFlashContainerControl::SetFrameToWebView() {
  const platform::gfx::Rect b = WebView()->bounds();
  Call("SetFrame", {FlashScriptValue::Number(static_cast<int>(b.width())),
                    FlashScriptValue::Number(static_cast<int>(b.height()))});
}

// Asked after a guarded script call, since the script may have led the owner to call
// SetReleaseSelf. On true the caller must return at once, without further work on the page. The
// deletion waits for a timer because the caller's frames still use this object.
bool CPDFlashContainerControl::CheckReleaseSelf() {
  if (!mbReleaseSelf) return false;
  auto& loop = platform::RunLoop::Current();
  if (m_releaseTimer != 0) loop.CancelTimer(m_releaseTimer);
  m_releaseTimer = loop.AddTimer(kReleaseDelay, std::chrono::milliseconds(0), [this] {
    // Zeroed first, so the destructor does not cancel the timer that is running.
    m_releaseTimer = 0;
    ClearnSelf();
  });
  mbJSCritical = 0;
  mbReleaseSelf = 0;
  return true;
}

// For a control made with new whose owner has given up its pointer; nothing may touch the object
// after this. Detaching comes before closing, so the close finds no delegates.
void CPDFlashContainerControl::ClearnSelf() {
  UnAttachPDFlashContainer();
  close();
  delete this;
}

void CPDFlashContainerControl::Play() {
  if (mbJSCritical || !mFlashURL) return;
  mbJSCritical = 1;
  // Read once, so both halves of the method agree even if a script call changes the flags in
  // between.
  const bool loadedVideo = mbisFLV && mbLoadFinished;
  std::vector<FlashScriptValue> args;
  if (loadedVideo) {
    Call("SetReady");
    if (CheckReleaseSelf()) return;
    args.push_back(FlashScriptValue::String(*mFlashURL));
    mbFLVPlaying = 1;
  }
  // Before a video's page has loaded, this goes out without the address.
  Call("StartMovie", args);
  if (CheckReleaseSelf()) return;
  if (loadedVideo) {
    Call("FitSize");
    if (CheckReleaseSelf()) return;
    const int length = GetLength();
    if (CheckReleaseSelf()) return;
    // A length of -1, given when the page's answer was not a number, is ignored there.
    mPDFlashContainerView->SetSlideValue(length);
  }
  mPDFlashContainerView->SetPlayState("Playing");
  Leave();
}

void CPDFlashContainerControl::Pause() {
  if (mbJSCritical) return;
  mbJSCritical = 1;
  Call("PauseMovie");
  if (CheckReleaseSelf()) return;
  mPDFlashContainerView->SetPlayState("Paused");
  mbFLVPlaying = 0;
  Leave();
}

void CPDFlashContainerControl::Stop() {
  if (mbJSCritical || !mFlashURL) return;
  mbJSCritical = 1;
  if (!mbisFLV) {
    // A Flash movie goes back to its first frame with a fresh page; one
    // still loading is fresh already (a second load of it would only cost
    // the time of one, a jump's among them), and so is a kept one taken
    // up, rewound at its finish.
    if (!WebView()->isLoading() && !mbKeptPending) {
      // Until the new page finishes, GetCurrentPosition answers -1 and GetFrameRate 0.
      mbLoadFinished = 0;
      LoadPage(MakeFlashPage(g_htmlTemplate, *mFlashURL, ReadFlashSettings()), *mFlashURL);
      SetFrameToWebView();
      if (CheckReleaseSelf()) return;
    }
  } else if (mbFLVPlaying) {
    mbFLVPlaying = 0;
    Call("StopMovie");
    if (CheckReleaseSelf()) return;
  }
  WebView()->SetNeedsDisplay();
  mPDFlashContainerView->SetPlayState("Stopped");
  Leave();
}

void CPDFlashContainerControl::Seek(long pos) {
  if (mbJSCritical || pos < 0) return;
  mbJSCritical = 1;
  // The page counts in seconds: 1500 is sent as 1.5.
  Call("SeekMovie", {FlashScriptValue::Number(static_cast<float>(pos) / 1000.0f)});
  if (CheckReleaseSelf()) return;
  Leave();
}

void CPDFlashContainerControl::GotoFrame(double frame) {
  // Written as a negation so that NaN is refused along with negative frames.
  if (mbJSCritical || !(frame >= 0) || mbisFLV) return;
  mbJSCritical = 1;
  Call("GotoFrame", {FlashScriptValue::Number(frame)});
  if (CheckReleaseSelf()) return;
  Leave();
}

// Two kinds of page are served: one that runs its own frames and reports through a handler when it
// has passed the count, and one driven from outside, whose answer comes back as text. False means
// nothing was run, or the control is about to be deleted.
bool CPDFlashContainerControl::RunTo(double frames) {
  CPDFlashView* web = WebView();
  if (mbJSCritical || !(frames >= 0) || mbisFLV || !mFlashURL || web == nullptr) return false;
  // A window's page that runs its movie's frames itself (one of one
  // frame, or whose frames have scripts) is sent the count; one that has
  // passed it says so, and is made anew (it runs on to the count due once
  // loaded, the player asking again then).
  if (!web->isDriven() && web->showsRuntimePage() && !web->isLoading() && mbLoadFinished &&
      (GetLength() == 1 || web->isPaced())) {
    mbJSCritical = 1;
    std::weak_ptr<bool> alive = m_alive;
    // The handler can fire long after this call, so it checks everything afresh: control alive,
    // guard free, address held, page loaded.
    web->SetMovieBehindHandler([this, alive] {
      if (auto a = alive.lock(); !a || !*a || mbJSCritical || !mFlashURL) return;
      CPDFlashView* view = WebView();
      if (view == nullptr || view->isLoading() || !mbLoadFinished) return;
      mbJSCritical = 1;
      mbLoadFinished = 0;
      LoadPage(MakeFlashPage(g_htmlTemplate, *mFlashURL, ReadFlashSettings()), *mFlashURL);
      SetFrameToWebView();
      if (CheckReleaseSelf()) return;
      Leave();
    });
    web->RunMovieTo(frames);
    if (CheckReleaseSelf()) return false;
    Leave();
    return true;
  }
  if (!web->isDriven()) return false;
  mbJSCritical = 1;
  const std::string answer = web->RunMovieTo(frames);
  if (CheckReleaseSelf()) return false;
  // Its movie has run further than that: a fresh page runs it from its
  // start once loaded (the player asks again then). A fresh page already
  // past it (the movie's own scripts moved its timeline on as it loaded)
  // stays: another would only do the same, for ever.
  if (answer == "ok" || answer == "more") mbRunSinceLoad = 1;
  // A movie at frame 45 asked for 30 answers "behind" and gets a fresh page, and LoadPage clears
  // mbRunSinceLoad. A second "behind" before any "ok" or "more" therefore leaves that page alone.
  if (answer == "behind" && !web->isLoading() && mbRunSinceLoad) {
    mbLoadFinished = 0;
    LoadPage(MakeFlashPage(g_htmlTemplate, *mFlashURL, ReadFlashSettings()), *mFlashURL);
    SetFrameToWebView();
    if (CheckReleaseSelf()) return false;
  }
  Leave();
  return true;
}

double CPDFlashContainerControl::GetFrameRate() const {
  const CPDFlashView* web = WebView();
  return web != nullptr && !mbisFLV && mbLoadFinished ? web->movieFrameRate() : 0;
}

void CPDFlashContainerControl::PlayWithPos(int pos) {
  if (!mFlashURL) return;
  Play();
  // Play has dropped the guard by now, so Seek can take it. While the page is still loading, the
  // position is dropped.
  if (mbLoadFinished) Seek(pos);
}

void CPDFlashContainerControl::SeekRestorePos(int pos) {
  if (mbLoadFinished) Seek(pos);
}

// A video is judged by this control's own flag, a movie by the page's answer; no answer counts as
// not playing.
bool CPDFlashContainerControl::IsPlaying() {
  if (mbisFLV) return mbFLVPlaying != 0;
  return strcasecmp(Evaluate(ElementExpression("IsPlaying()")).c_str(), "true") == 0;
}

// Milliseconds for a video, -1 if the page gives no number; frames for a movie, 0 if it gives no
// answer.
int CPDFlashContainerControl::GetLength() {
  if (mbisFLV) return Milliseconds(Call("GetDuration"));
  const std::string frames = Evaluate(ElementExpression("TotalFrames()"));
  return frames.empty() ? 0 : IntValue(frames);
}

int CPDFlashContainerControl::GetCurrentPosition() {
  if (!mbLoadFinished) return -1;
  if (mbisFLV) return Milliseconds(Call("GetCurrPos"));
  const std::string frame = Evaluate(ElementExpression("CurrentFrame()"));
  return frame.empty() ? -1 : IntValue(frame);
}

std::string CPDFlashContainerControl::GetPlayStatus() {
  const FlashScriptValue v = Call("GetPlayStatus");
  return v.IsString() ? v.text : std::string();
}

void CPDFlashContainerControl::AddFlashTrust(const std::string& folder) {
  const FlashSettings settings = ReadFlashSettings();
  // Without the folder the player movie runs untrusted.
  if (!createOrVerifyDirectoryPath(settings.trustFolder)) return;
  // Also notes the file's name in mstrFlashTrustFile, which RemoveFlshTrust uses to delete it.
  WriteFlashTrustFile(settings.trustFolder, folder, &mstrFlashTrustFile);
}

void CPDFlashContainerControl::RemoveFlshTrust() {
  if (mstrFlashTrustFile.empty()) return;
  ::unlink(mstrFlashTrustFile.c_str());
  mstrFlashTrustFile.clear();
}

// mbLoadFinished is set last: while the container passes the news on, isLoadFinished still answers
// false and PlayWithPos would start the movie without seeking.
void CPDFlashContainerControl::webView_didFinishLoadForFrame(CPDWebView*, bool) {
  SetFrameToWebView();
  WebView()->SetNeedsDisplay();
  Evaluate(ElementExpression("Rewind()"));
  mPDFlashContainerView->OnDidFinishLoad();
  mbLoadFinished = 1;
}

CPDWebView* CPDFlashContainerControl::webView_createWebViewWithRequest(CPDWebView*, const std::string&) {
  const std::string page = ReadFlashSettings().settingsPage;
  if (!page.empty()) platform::ui::OpenURL(page);
  // Null tells the web view that no new window was made.
  return nullptr;
}
