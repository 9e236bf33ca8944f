// The web view the web-page player shows, with the frame-load,
// resource-load and UI delegates its owners answer. What fetches and draws
// the page is a replaceable engine: the toolkit's web view over the window
// (or, with offscreen windows, laid out offscreen and drawn as a picture);
// where no display can host one, an engine that loads nothing (the view
// stays blank, reports no events, and the trace says so once). Tests
// install a scripted engine that reports through the delegates as a page
// would. Main thread only; delegates are not owned.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

class CPDWebView;

namespace platform::ui {
class WebView;
}

class CPDWebFrameLoadDelegate {
 public:
  virtual ~CPDWebFrameLoadDelegate() = default;
  virtual void webView_didStartProvisionalLoadForFrame(CPDWebView*, bool mainFrame) { (void)mainFrame; }
  virtual void webView_didReceiveTitle_forFrame(CPDWebView*, const std::string& title, bool mainFrame) {
    (void)title, (void)mainFrame;
  }
  virtual void webView_didFinishLoadForFrame(CPDWebView*, bool mainFrame) { (void)mainFrame; }
  virtual void webView_didFailProvisionalLoadWithError_forFrame(CPDWebView*, const std::string& error,
                                                                bool mainFrame) {
    (void)error, (void)mainFrame;
  }
};

class CPDWebResourceLoadDelegate {
 public:
  virtual ~CPDWebResourceLoadDelegate() = default;
  virtual int webView_identifierForInitialRequest(CPDWebView*, const std::string& url) {
    (void)url;
    return 0;
  }
  virtual void webView_resource_willSendRequest(CPDWebView*, int id) { (void)id; }
  virtual void webView_resource_didFailLoadingWithError(CPDWebView*, int id, const std::string& error) {
    (void)id, (void)error;
  }
  virtual void webView_resource_didFinishLoadingFromDataSource(CPDWebView*, int id) { (void)id; }
};

class CPDWebUIDelegate {
 public:
  virtual ~CPDWebUIDelegate() = default;
  // A page asks for a new window; the view that shows it, or null.
  virtual CPDWebView* webView_createWebViewWithRequest(CPDWebView*, const std::string& url) {
    (void)url;
    return nullptr;
  }
  virtual void webViewShow(CPDWebView*) {}
  virtual std::vector<std::string> webView_contextMenuItemsForElement_defaultMenuItems(
      CPDWebView*, const std::vector<std::string>& defaults) {
    return defaults;
  }
};

// Fetches and draws the page of one view.
class CPDWebEngine {
 public:
  virtual ~CPDWebEngine() = default;
  virtual void LoadRequest(const std::string& url) = 0;
  virtual void StopLoading() = 0;
  virtual void Close() = 0;
  // The main frame's page bytes.
  virtual std::string PageData() { return {}; }
  // The toolkit's view that shows the page, when there is one.
  virtual platform::ui::WebView* WebView() const { return nullptr; }
  // The main frame's title, as last received.
  virtual std::string Title() const { return {}; }
};

using CPDWebEngineFactory = std::function<std::unique_ptr<CPDWebEngine>(CPDWebView&)>;
// Null restores the engine chosen by the display.
void SetWebEngineFactoryForTesting(CPDWebEngineFactory factory);
// The blank engine's notice is given again.
void ResetWebEngineNoticeForTesting();

class CPDWebView : public platform::ui::View {
 public:
  CPDWebView();
  explicit CPDWebView(const platform::gfx::Rect& frame);
  ~CPDWebView() override;

  // The main frame loads a request for url.
  void mainFrameLoadRequest(const std::string& url);
  const std::string& mainFrameURL() const { return main_frame_url_; }
  void stopLoading();
  // Stops and releases the page; later loads are ignored.
  void close();
  bool isClosed() const { return closed_; }
  std::string pageData();

  void setFrameLoadDelegate(CPDWebFrameLoadDelegate* d) { frame_load_ = d; }
  void setResourceLoadDelegate(CPDWebResourceLoadDelegate* d) { resource_load_ = d; }
  void setUIDelegate(CPDWebUIDelegate* d) { ui_ = d; }
  void setDownloadDelegate(void* d) { download_ = d; }
  CPDWebFrameLoadDelegate* frameLoadDelegate() const { return frame_load_; }
  CPDWebResourceLoadDelegate* resourceLoadDelegate() const { return resource_load_; }
  CPDWebUIDelegate* UIDelegate() const { return ui_; }
  void* downloadDelegate() const { return download_; }

  void setAllowsScrolling(bool allows) { allows_scrolling_ = allows; }
  bool allowsScrolling() const { return allows_scrolling_; }
  virtual void SetMouseEnable(bool enable) { mbMouseEnable = enable; }
  bool mouseEnable() const { return mbMouseEnable; }
  void removeMenu() { has_menu_ = false; }
  bool hasMenu() const { return has_menu_; }

  CPDWebEngine* engine() const { return engine_.get(); }

 private:
  std::unique_ptr<CPDWebEngine> engine_;
  std::string main_frame_url_;
  CPDWebFrameLoadDelegate* frame_load_ = nullptr;
  CPDWebResourceLoadDelegate* resource_load_ = nullptr;
  CPDWebUIDelegate* ui_ = nullptr;
  void* download_ = nullptr;
  bool allows_scrolling_ = false;
  bool mbMouseEnable = false;
  bool has_menu_ = true;
  bool closed_ = false;
};
