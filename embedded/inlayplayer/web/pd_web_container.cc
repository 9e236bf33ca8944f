/*
 * Puts a web view into a host view and loads an address in it, or takes up the page a former
 * control left behind. SetWebURL tries the kept page first and otherwise starts a load. The
 * delegate callbacks then track the page in mbLoadFinished and mbNavigated, which
 * UnAttachKeepingPage reads to decide whether the page is kept or closed. The container view owns
 * the web view and passes finished loads, and addresses arriving by notification, on to
 * m_pPDWebCtrlView.
 */
#include "embedded/inlayplayer/web/pd_web_container.h"

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/web/pd_kept_web_view.h"
#include "embedded/inlayplayer/web/pd_web_document.h"
#include "embedded/inlayplayer/web/web_ctrl_view.h"

namespace {

// The one page kept between controls (see UnAttachKeepingPage), under its
// address.
CPDKeptWebView& Kept() {
  // Shared by all controls, so keeping a second page closes the first.
  static CPDKeptWebView kept;
  return kept;
}

}  // namespace

std::string WithWebScheme(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "ftp://"}) {
    if (isCStringHasPrefix(url.c_str(), scheme)) return url;
  }
  return "http://" + url;
}

// ---- container view ------------------------------------------------------------------

CPDWebContainerView::CPDWebContainerView(const platform::gfx::Rect& frame) : View(frame) {
  auto web = std::make_unique<CPDWebView>(platform::gfx::Rect(0, 0, frame.width(), frame.height()));
  pWebView = static_cast<CPDWebView*>(AddSubview(std::move(web)));
  observer_ = platform::ScopedObserver(
      platform::NotificationCenter::Default(), kPDSetWebURLNOtification,
      [this](const platform::Notification& n) { OnSetURLByPresenter(n); });
}

CPDWebContainerView::~CPDWebContainerView() {
  // Reset first, so that no notification reaches the view while it is being taken down.
  observer_.Reset();
  if (pWebView != nullptr) pWebView->close();
  m_pPDWebCtrlView = nullptr;
}

// Puts web in the place and frame of the present web view and hands that one back without closing
// it, which is left to the caller. Given null, it leaves the container with no web view, and
// WebView() is null from then on.
std::unique_ptr<CPDWebView> CPDWebContainerView::SwapWebView(std::unique_ptr<CPDWebView> web) {
  std::unique_ptr<CPDWebView> was;
  platform::gfx::Rect frame(0, 0, bounds().width(), bounds().height());
  if (pWebView != nullptr) {
    frame = pWebView->frame();
    was.reset(static_cast<CPDWebView*>(pWebView->RemoveFromSuperview().release()));
  }
  pWebView = nullptr;
  if (web) {
    web->SetFrame(frame);
    pWebView = static_cast<CPDWebView*>(AddSubview(std::move(web)));
  }
  return was;
}

void CPDWebContainerView::OnSetURLByPresenter(const platform::Notification& n) {
  const std::string text = n.Get<std::string>(kPDWebURLObjectKey, std::string());
  if (m_pPDWebCtrlView != nullptr && !text.empty()) {
    m_pPDWebCtrlView->SetWebURLFromPresenter(text.c_str());
  }
}

void CPDWebContainerView::LayOut() { (void)bounds(); }

void CPDWebContainerView::OnDidFinishLoad() {
  if (m_pPDWebCtrlView != nullptr) m_pPDWebCtrlView->OnDidFinishLoad();
}

void CPDWebContainerView::FrameChanged(const platform::gfx::Rect&) { LayOut(); }

// ---- window controller ----------------------------------------------------------------

CPDWebContainerControl::CPDWebContainerControl()
    : mPDWebContainerView(std::make_unique<CPDWebContainerView>(platform::gfx::Rect(0, 0, 1, 1))) {
  CPDWebView* web = mPDWebContainerView->WebView();
  web->setFrameLoadDelegate(this);
  web->setResourceLoadDelegate(this);
  web->setUIDelegate(this);
}

// Clearing the flag keeps a task still queued by TakeKeptPage from touching this control.
CPDWebContainerControl::~CPDWebContainerControl() {
  *m_alive = false;
  CPDWebContainerView* view = WebContainerView();
  if (view == nullptr) return;
  // Attached, the super view holds the view by a borrowed reference only.
  if (view->superview() != nullptr) view->RemoveFromSuperview();
}

CPDWebView* CPDWebContainerControl::WebView() const {
  return mPDWebContainerView ? mPDWebContainerView->WebView() : nullptr;
}

void CPDWebContainerControl::AttachPDWebContainer_withFrame(platform::ui::View* superView,
                                                            const platform::gfx::Rect& frame) {
  CPDWebContainerView* view = WebContainerView();
  if (superView != nullptr) superView->AddSubview(view);
  view->SetFrame(frame);
  view->WebView()->SetFrame(platform::gfx::Rect(0, 0, frame.width(), frame.height()));
}

void CPDWebContainerControl::UnAttachPDWebContainer() {
  CPDWebView* web = WebView();
  if (web != nullptr) {
    web->stopLoading();
    web->close();
    web->setUIDelegate(nullptr);
    web->setResourceLoadDelegate(nullptr);
    web->setFrameLoadDelegate(nullptr);
    web->setDownloadDelegate(nullptr);
  }
  if (CPDWebContainerView* view = WebContainerView(); view && view->superview() != nullptr) {
    view->RemoveFromSuperview();
  }
}

CPDWebView* CPDWebContainerControl::KeptPageForTesting() { return Kept().view(); }

void CPDWebContainerControl::DropKeptPage() { Kept().Drop(); }

void CPDWebContainerControl::UnAttachKeepingPage() {
  CPDWebView* web = WebView();
  // A page is kept only when it has finished loading, has not moved on and still stands at
  // mWebURL, the key it is kept under.
  const bool keep = web != nullptr && mbLoadFinished && !mbNavigated && !mbKeptPending && !web->isClosed() &&
                    web->engine()->WebView() != nullptr && !mWebURL.empty() && web->mainFrameURL() == mWebURL;
  if (!keep) {
    UnAttachPDWebContainer();
    return;
  }
  // The page outlives its tie to this control, so its delegate pointers must go before it is
  // handed over.
  web->setUIDelegate(nullptr);
  web->setResourceLoadDelegate(nullptr);
  web->setFrameLoadDelegate(nullptr);
  web->setDownloadDelegate(nullptr);
  CPDWebContainerView* view = WebContainerView();
  if (view->superview() != nullptr) view->RemoveFromSuperview();
  mbLoadFinished = false;
  Kept().Keep(view->SwapWebView(nullptr), mWebURL);
}

// Takes the kept page only for the same address and only while this control's own web view has no
// address yet; true means no load is needed. The page was loaded earlier, so its finish is
// reported by a posted task, which runs after SetWebURL has returned.
bool CPDWebContainerControl::TakeKeptPage() {
  CPDKeptWebView& kept = Kept();
  CPDWebView* fresh = WebView();
  if (kept.view() == nullptr || kept.key() != mWebURL || !fresh->mainFrameURL().empty() ||
      fresh->engine()->WebView() == nullptr) {
    return false;
  }
  mPDWebContainerView->SwapWebView(kept.Take())->close();
  CPDWebView* web = WebView();
  web->setFrameLoadDelegate(this);
  web->setResourceLoadDelegate(this);
  web->setUIDelegate(this);
  mbLoadFinished = false;
  mbNavigated = false;
  mbKeptPending = true;
  std::weak_ptr<bool> alive = m_alive;
  platform::RunLoop::Current().PostTask([this, alive] {
    // A later SetWebURL clears mbKeptPending: with page A taken up and address B set before the
    // loop runs, this task must not report B as finished.
    if (auto a = alive.lock(); !a || !*a || !mbKeptPending) return;
    mbKeptPending = false;
    if (CPDWebView* view = WebView(); view != nullptr && !view->isClosed()) webView_didFinishLoadForFrame(view, true);
  });
  return true;
}

void CPDWebContainerControl::SetWebURL(const char* url) {
  if (url != nullptr) mWebURL = WithWebScheme(url);
  // TakeKeptPage uses the web view unchecked, so the null test has to stand before it. A null url
  // leaves the former address in place and loads that again.
  if (mWebURL.empty() || WebView() == nullptr || TakeKeptPage()) return;
  mbLoadFinished = false;
  mbNavigated = false;
  mbKeptPending = false;
  WebView()->mainFrameLoadRequest(mWebURL);
}

void CPDWebContainerControl::webView_didStartProvisionalLoadForFrame(CPDWebView*, bool mainFrame) {
  // A start before the first finish counts as part of the load asked for; a later one means the
  // page has moved on and will not be kept.
  if (mainFrame && mbLoadFinished) mbNavigated = true;
}

void CPDWebContainerControl::webView_didFinishLoadForFrame(CPDWebView* view, bool) {
  if (view != nullptr) view->setAllowsScrolling(true);
  if (mPDWebContainerView) mPDWebContainerView->OnDidFinishLoad();
  mbLoadFinished = true;
}

CPDWebView* CPDWebContainerControl::webView_createWebViewWithRequest(CPDWebView*,
                                                                     const std::string& url) {
  return OpenWebDocumentForRequest(url);
}

void CPDWebContainerControl::webViewShow(CPDWebView* sender) { ShowWebDocumentOf(sender); }
