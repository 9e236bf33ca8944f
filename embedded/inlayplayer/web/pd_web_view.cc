/*
 * Gives its owners one web view whatever engine fetches the page. CPDWebView picks its engine
 * once, at construction, and forwards loads, stops and page data to it until closed_ is set. In
 * the other direction, PageEngine turns the toolkit page's callbacks into calls on the view's
 * delegates, looked up anew at each event, so a delegate may be set, changed or cleared at any
 * time between events.
 */
#include "embedded/inlayplayer/web/pd_web_view.h"

#include "embedded/inlayplayer/inlay_helpers.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window_system.h"

namespace {

// Where no display can host a web view: the view stays blank.
class BlankEngine : public CPDWebEngine {
 public:
  void LoadRequest(const std::string&) override {}
  void StopLoading() override {}
  void Close() override {}
};

// The page in the toolkit's web view, shown in a subview that fills the
// view; its events reach the view's delegates as the main frame's.
class PageEngine : public CPDWebEngine {
 public:
  PageEngine(CPDWebView& view, std::unique_ptr<platform::ui::WebPage> page) : view_(view) {
    auto web = std::make_unique<platform::ui::WebView>(
        platform::gfx::Rect(0, 0, view.bounds().width(), view.bounds().height()), std::move(page));
    web->SetAutoresizingMask(platform::ui::View::kFillSuperview);
    // The view takes ownership and web_ only borrows. Members are destroyed before the View base,
    // so the subview is still there when the engine's destructor uses it.
    web_ = static_cast<platform::ui::WebView*>(view.AddSubview(std::move(web)));
    platform::ui::WebPage::Callbacks c;
    c.decide_navigation = [this](const std::string& url, bool, bool new_window) {
      if (!new_window) return true;
      // A new window opens as a web document of our own.
      if (CPDWebUIDelegate* ui = view_.UIDelegate()) {
        // The delegate creates the view first and is then asked to show it. With no delegate, or a
        // null view, nothing opens; the false below keeps the request from going ahead in either
        // case.
        if (CPDWebView* opened = ui->webView_createWebViewWithRequest(&view_, url)) ui->webViewShow(opened);
      }
      return false;
    };
    // Nothing is saved from a shown page.
    c.decide_download = [](const std::string&) { return false; };
    c.main_frame_started = [this] {
      if (auto* d = view_.frameLoadDelegate()) d->webView_didStartProvisionalLoadForFrame(&view_, true);
    };
    c.title_changed = [this](const std::string& title) {
      // Kept even when no delegate listens, so Title() can answer later.
      title_ = title;
      if (auto* d = view_.frameLoadDelegate()) d->webView_didReceiveTitle_forFrame(&view_, title, true);
    };
    c.main_frame_finished = [this] {
      if (auto* d = view_.frameLoadDelegate()) d->webView_didFinishLoadForFrame(&view_, true);
    };
    c.main_frame_failed = [this](const std::string& error) {
      if (auto* d = view_.frameLoadDelegate()) d->webView_didFailProvisionalLoadWithError_forFrame(&view_, error, true);
    };
    c.picture_changed = [this] { web_->SetNeedsDisplay(); };
    c.resource_started = [this](const std::string& url) {
      auto* d = view_.resourceLoadDelegate();
      // Without a delegate the id is 0 and no request is announced. Otherwise the id the delegate
      // chose is handed to the page, which brings it back when the resource finishes or fails.
      if (!d) return 0;
      const int id = d->webView_identifierForInitialRequest(&view_, url);
      d->webView_resource_willSendRequest(&view_, id);
      return id;
    };
    c.resource_finished = [this](int id) {
      if (auto* d = view_.resourceLoadDelegate()) d->webView_resource_didFinishLoadingFromDataSource(&view_, id);
    };
    c.resource_failed = [this](int id, const std::string& error) {
      if (auto* d = view_.resourceLoadDelegate()) d->webView_resource_didFailLoadingWithError(&view_, id, error);
    };
    web_->page().SetCallbacks(std::move(c));
  }
  // The callbacks capture this engine, while the page lives on in the subview until the view
  // itself goes; they must be emptied first.
  ~PageEngine() override { web_->page().SetCallbacks({}); }
  void LoadRequest(const std::string& url) override { web_->page().Load(url); }
  void StopLoading() override { web_->page().StopLoading(); }
  // Loading stops while the callbacks are still set, so whatever the page reports while stopping
  // still reaches the delegates, which must be alive at that point.
  void Close() override {
    web_->page().StopLoading();
    web_->page().SetCallbacks({});
  }
  platform::ui::WebView* WebView() const override { return web_; }
  std::string Title() const override { return title_; }
  std::string PageData() override { return web_->page().MainResourceData(); }

 private:
  CPDWebView& view_;
  platform::ui::WebView* web_;  // a subview of view_
  std::string title_;
};

CPDWebEngineFactory& Factory() {
  static CPDWebEngineFactory factory;
  return factory;
}

bool g_told_blank = false;

// The choice falls through in order: an installed factory, unless it returns null; an on-screen
// page under GTK; an offscreen page if one can be made; the blank engine, with its notice traced
// once.
std::unique_ptr<CPDWebEngine> MakeEngine(CPDWebView& view) {
  if (Factory()) {
    if (auto engine = Factory()(view)) return engine;
  }
  if (platform::ui::WindowSystem::Current() == platform::ui::WindowBackendKind::kGtk) {
    return std::make_unique<PageEngine>(view, platform::ui::CreateWebKitWebPage());
  }
  if (auto page = platform::ui::CreateOffscreenWebKitWebPage()) {
    return std::make_unique<PageEngine>(view, std::move(page));
  }
  if (!g_told_blank) {
    g_told_blank = true;
    InlayTrace(4, "CPDWebView: no display can host a web view; web pages stay blank");
  }
  return std::make_unique<BlankEngine>();
}

}  // namespace

void SetWebEngineFactoryForTesting(CPDWebEngineFactory factory) { Factory() = std::move(factory); }
void ResetWebEngineNoticeForTesting() { g_told_blank = false; }

// engine_ is the first member, so it is built when the View base is ready but the address and
// delegates are not. An engine's constructor may use bounds and add subviews, but must not read
// those.
CPDWebView::CPDWebView() : engine_(MakeEngine(*this)) {}
CPDWebView::CPDWebView(const platform::gfx::Rect& frame) : View(frame), engine_(MakeEngine(*this)) {}

CPDWebView::~CPDWebView() {
  if (!closed_) engine_->Close();
}

void CPDWebView::mainFrameLoadRequest(const std::string& url) {
  if (closed_) return;
  // Recorded before the engine is asked, so a delegate told of the start during the call reads the
  // new address.
  main_frame_url_ = url;
  engine_->LoadRequest(url);
}

void CPDWebView::stopLoading() {
  if (!closed_) engine_->StopLoading();
}

void CPDWebView::close() {
  if (closed_) return;
  engine_->StopLoading();
  engine_->Close();
  // Set last; from here on loads and stops are ignored, pageData is empty and the destructor
  // leaves the engine alone.
  closed_ = true;
}

std::string CPDWebView::pageData() { return closed_ ? std::string() : engine_->PageData(); }
