// The web-page player's views: the window controller that owns the
// container view, keeps the current address and answers the web view's
// delegates, and the container view that holds the web view and follows
// the presenter's address announcements. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/base/notification_center.h"
#include "platform/ui/view.h"

class CWebCtrlView;

// Posted with the address whenever the player attaches one.
inline constexpr char kPDChangeWebURLNOtification[] = "PDChangeWebURLNOtification";
// Observed by every container view: the address shown as the presenter's.
inline constexpr char kPDSetWebURLNOtification[] = "PDSetWebURLNOtification";
// The key under which both carry their address text.
inline constexpr char kPDWebURLObjectKey[] = "object";

class CPDWebContainerView : public platform::ui::View {
 public:
  explicit CPDWebContainerView(const platform::gfx::Rect& frame);
  ~CPDWebContainerView() override;

  CPDWebView* WebView() const { return pWebView; }
  // Puts web in the web view's place, at its frame, and hands back the one
  // that was there; null leaves the place empty (for a view about to go).
  std::unique_ptr<CPDWebView> SwapWebView(std::unique_ptr<CPDWebView> web);
  void SetPDWebCtrlView(CWebCtrlView* player) { m_pPDWebCtrlView = player; }
  CWebCtrlView* PDWebCtrlView() const { return m_pPDWebCtrlView; }
  void OnSetURLByPresenter(const platform::Notification& n);
  void LayOut();
  void OnDidFinishLoad();

 protected:
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

 private:
  CPDWebView* pWebView = nullptr;  // a subview
  CWebCtrlView* m_pPDWebCtrlView = nullptr;
  platform::ScopedObserver observer_;
};

class CPDWebContainerControl : public CPDWebFrameLoadDelegate,
                               public CPDWebResourceLoadDelegate,
                               public CPDWebUIDelegate {
 public:
  // Builds the container view and its web view (what the interface file
  // "PDWebContainer" held) and makes itself the web view's delegate.
  CPDWebContainerControl();
  ~CPDWebContainerControl() override;

  CPDWebContainerView* WebContainerView() const { return mPDWebContainerView.get(); }
  CPDWebView* WebView() const;
  void AttachPDWebContainer_withFrame(platform::ui::View* superView, const platform::gfx::Rect& frame);
  void UnAttachPDWebContainer();
  // Detaches and closes, but a page of the web engine loaded at the address
  // given, and not navigated away from, is kept for the next control given
  // the same address (one page at a time, dropped once none has taken it
  // for CPDKeptWebView::kKeepFor): a jump away from a page with a web-page
  // object and back onto it shows the page again without loading it.
  void UnAttachKeepingPage();
  // The web view of the page kept, null without one.
  static CPDWebView* KeptPageForTesting();
  static void DropKeptPage();
  const std::string& webURL() const { return mWebURL; }
  // null reloads the kept address. A text without "http://", "https://"
  // or "ftp://" in front gets "http://".
  void SetWebURL(const char* url);
  bool loadFinished() const { return mbLoadFinished; }

  void webView_didStartProvisionalLoadForFrame(CPDWebView*, bool mainFrame) override;
  void webView_didFinishLoadForFrame(CPDWebView*, bool mainFrame) override;
  void webView_resource_didFinishLoadingFromDataSource(CPDWebView*, int) override {}
  std::vector<std::string> webView_contextMenuItemsForElement_defaultMenuItems(
      CPDWebView*, const std::vector<std::string>&) override {
    return {};
  }
  CPDWebView* webView_createWebViewWithRequest(CPDWebView*, const std::string& url) override;
  void webViewShow(CPDWebView* sender) override;

 private:
  // Takes up the page kept for mWebURL into a web view that has loaded
  // nothing; its load is told finished on a later pass, as a fresh one's
  // would be.
  bool TakeKeptPage();

  // Owned here while detached, borrowed by the super view while attached.
  std::unique_ptr<CPDWebContainerView> mPDWebContainerView;
  std::string mWebURL;
  bool mbLoadFinished = false;
  // The page shows another address than mWebURL's: a load began after its
  // finish (a link followed, the page's own navigation).
  bool mbNavigated = false;
  // A kept page taken up whose finish is on its way.
  bool mbKeptPending = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "http://" in front of an address that has none of the three schemes.
std::string WithWebScheme(const std::string& url);
