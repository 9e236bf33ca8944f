/*
 * Ties a page engine to a view's place in its window, and plays a page for tests. WebView reports
 * size through Resize and position through Attach, both driven by view notifications, with Draw
 * catching moves that sent none. FakeWebPage keeps what it is given and turns test calls into the
 * owner's callbacks.
 */
#include "platform/ui/web_view.h"

#include <memory>

#include "platform/base/run_loop.h"
#include "platform/gfx/context.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace platform::ui {

void FakeWebPage::Load(const std::string& url) {
  url_ = url;
  loading_ = true;
}

void FakeWebPage::EvaluateScript(const std::string& script, std::function<void(std::optional<double>)> done) {
  // Recorded before done is looked at, so scripts run without a callback are listed too. Scripts
  // other than the two size queries answer none.
  evaluated_.push_back(script);
  std::optional<double> value;
  if (script == "document.body.scrollWidth") value = content_.width;
  if (script == "document.body.scrollHeight") value = content_.height;
  if (!done) return;
  // As an engine answers: on a later turn.
  RunLoop::Current().PostTask([done = std::move(done), value] { done(value); });
}

void FakeWebPage::FinishLoad() {
  // Cleared before the callback, so a Load made from inside it leaves loading_ true.
  loading_ = false;
  if (callbacks_.main_frame_finished) callbacks_.main_frame_finished();
}

void FakeWebPage::FailLoad(const std::string& error) {
  loading_ = false;
  if (callbacks_.main_frame_failed) callbacks_.main_frame_failed(error);
}

bool FakeWebPage::Navigate(const std::string& url, bool main_frame, bool new_window) {
  if (!callbacks_.decide_navigation || !callbacks_.decide_navigation(url, main_frame, new_window)) return false;
  // An allowed subframe or new-window navigation returns true but leaves url_ as it was.
  if (main_frame && !new_window) Load(url);
  return true;
}

bool FakeWebPage::Download(const std::string& url) {
  return callbacks_.decide_download && callbacks_.decide_download(url);
}

std::optional<std::string> FakeWebPage::CallScript(const std::string& object, const std::string& method,
                                                   const std::string& text) {
  // The bridge's user script defines object.method, posting to a handler.
  for (const std::string& source : user_scripts_) {
    // A plain text match: method "send" needs "send(" somewhere in a source that also contains the
    // object's name.
    if (source.find(object) == std::string::npos || source.find(method + "(") == std::string::npos) continue;
    for (const std::string& handler : handlers_)
      if (source.find("messageHandlers." + handler + ".postMessage") != std::string::npos) {
        if (callbacks_.message) callbacks_.message(handler, text, url_);
        // The first matching handler ends the search, and the answer is an empty string even with
        // no message callback set.
        return std::string();
      }
  }
  return std::nullopt;
}

namespace {

WebView::EngineFactory& GtkFactory() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static auto* factory = new WebView::EngineFactory();
  return *factory;
}

}  // namespace

void WebView::SetGtkEngineFactory(EngineFactory factory) { GtkFactory() = std::move(factory); }

WebView::WebView(const gfx::Rect& frame, std::unique_ptr<WebPage> page) : View(frame), page_(std::move(page)) {
  // A page passed in wins; a factory that returns null still falls through to the fake, so page_
  // is never null afterwards.
  if (!page_ && WindowSystem::Current() == WindowBackendKind::kGtk && GtkFactory()) page_ = GtkFactory()();
  if (!page_) page_ = std::make_unique<FakeWebPage>();
  page_->Resize(frame.size);
}

// Detaches while the engine still exists; page_ itself is destroyed after this body.
WebView::~WebView() { page_->Attach(nullptr, {}); }

void WebView::Place() {
  // A hidden view's page is not shown over the window.
  placed_ = window() && !IsHidden() ? ConvertRectToWindow(bounds()) : gfx::Rect();
  page_->Attach(IsHidden() ? nullptr : window(), placed_);
}

void WebView::WindowChanged() { Place(); }

void WebView::HiddenChanged() { Place(); }

void WebView::FrameChanged(const gfx::Rect&) {
  page_->Resize(bounds().size);
  if (window()) Place();
}

void WebView::Draw(gfx::Context& context, const gfx::Rect&) {
  // A superview that moved takes this view along without telling it; an
  // engine drawing over the window follows once the move is drawn.
  if (window() && !(ConvertRectToWindow(bounds()) == placed_)) Place();
  // Drawn at the picture's own size from the view's origin, so one taken before a resize is not
  // stretched.
  if (const gfx::Image* picture = page_->Picture(); picture && !picture->empty())
    context.DrawImage(gfx::Rect(0, 0, picture->width(), picture->height()), *picture);
}

}  // namespace platform::ui
