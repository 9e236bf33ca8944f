#include "embedded/inlayplayer/web/pd_web_container.h"

#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/web/pd_web_document.h"
#include "embedded/inlayplayer/web/web_ctrl_view.h"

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
  observer_.Reset();
  if (pWebView != nullptr) pWebView->close();
  m_pPDWebCtrlView = nullptr;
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

CPDWebContainerControl::~CPDWebContainerControl() {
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

void CPDWebContainerControl::SetWebURL(const char* url) {
  if (url != nullptr) mWebURL = WithWebScheme(url);
  if (!mWebURL.empty() && WebView() != nullptr) WebView()->mainFrameLoadRequest(mWebURL);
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
