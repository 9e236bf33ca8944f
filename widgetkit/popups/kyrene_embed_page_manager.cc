/*
 * Shows one web page in a window fitted to its content and hands the page's JSON messages to a
 * delegate. setUrl records the page's origin and starts the load; a finished load creates the
 * bridge object and sizes the window, while a failed one queues a default message for the
 * delegate. The recorded origin limits both main-frame navigation and the messages accepted. Work
 * that may finish later holds a weak pointer to alive_ to notice that the manager is gone.
 */
#include "widgetkit/popups/kyrene_embed_page_manager.h"

#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/run_loop.h"

namespace {

// kBridgeScript spells this name out too; change both together, or the page's posts find no
// handler.
constexpr const char* kHandler = "tandorNative";

// Defines the bridge in every page at document start; the text goes to
// the application's handler and the page gets "" back.
const char* const kBridgeScript =
    "window.TandorMacNativeObject = Object.freeze({notifyNative(text) {"
    " window.webkit.messageHandlers.tandorNative.postMessage(String(text)); return \"\"; }});";
const char* const kNoScrolling = "html, body { overflow: hidden !important; }";

// Accepts JSON integers only: 3.0 is a floating value and gives nothing, and 3000000000 gives
// nothing instead of wrapping.
std::optional<int> IntField(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  const auto v = it->get<int64_t>();
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return int(v);
}

}  // namespace

KyrenePageMessage KyrenePageMessage::initWithString(const std::string& text) {
  KyrenePageMessage m;
  // The false argument turns off exceptions, so malformed text comes back as a discarded value and
  // yields a default message.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return m;
  // Fields are read independently: with action 2 and a string as result, the action is taken and
  // the result keeps its default.
  if (auto v = IntField(j, "action")) m.action_ = *v;
  if (auto v = IntField(j, "result")) m.result_ = *v;
  auto key = j.find("meetingKey");
  if (key != j.end() && key->is_string()) m.meeting_key_ = key->get<std::string>();
  return m;
}

// Null removes the key, which is distinct from setting an empty one.
void KyrenePageMessage::setMeetingKey(const std::string* key) {
  if (key) meeting_key_ = *key;
  else meeting_key_.reset();
}

std::string PTPageNativeObject::notifyNative(const std::string& text) {
  if (delegate_) delegate_->pageMessage_message(this, KyrenePageMessage::initWithString(text));
  return "";
}

std::optional<std::string> PTPageNativeObject::webScriptNameForSelector(const std::string& selector) {
  if (selector == "notifyNative:") return std::string("notifyNative");
  return std::nullopt;
}

KyreneEmbedPageManager::KyreneEmbedPageManager(std::unique_ptr<platform::ui::WebPage> page) {
  // The "PTEmbedPage" window: one web view filling it.
  window_ = platform::ui::Window::Create({640, 480}, "PTEmbedPage");
  auto view = std::make_unique<platform::ui::WebView>(platform::gfx::Rect(0, 0, 640, 480), std::move(page));
  view->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  view_ = static_cast<platform::ui::WebView*>(window_->content_view().AddSubview(std::move(view)));
  platform::ui::WebPage& p = view_->page();
  // Script, style and handler are registered before setUrl can start a load, so the first page
  // already has them.
  p.AddUserScript(kBridgeScript);
  p.AddUserStyleSheet(kNoScrolling);
  p.AddScriptMessageHandler(kHandler);
  platform::ui::WebPage::Callbacks callbacks;
  // Requests for a new window are refused whatever their target. Subframes may go anywhere, but
  // the main frame must stay on the origin recorded by setUrl.
  callbacks.decide_navigation = [this](const std::string& to, bool main_frame, bool new_window) {
    if (new_window) return false;
    return !main_frame || SameOrigin(to);
  };
  callbacks.decide_download = [](const std::string&) { return false; };
  callbacks.main_frame_finished = [this] { DidFinishLoad(); };
  callbacks.main_frame_failed = [this](const std::string&) { DidFailLoad(); };
  callbacks.message = [this](const std::string& name, const std::string& text, const std::string& page_url) {
    if (name == kHandler) Message(text, page_url);
  };
  p.SetCallbacks(std::move(callbacks));
}

KyreneEmbedPageManager::~KyreneEmbedPageManager() {
  *alive_ = false;
  view_->page().StopLoading();
}

std::string KyreneEmbedPageManager::OriginOf(const std::string& url) {
  auto lower_prefix = [&](const char* p) {
    const std::string s(p);
    if (url.size() < s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
    return true;
  };
  if (lower_prefix("https://")) {
    // The search starts after the 8 characters of the scheme so that its slashes do not end the
    // origin. A port stays in the text, so the same host with and without one compares as
    // different.
    const size_t end = url.find_first_of("/?#", 8);
    std::string origin = url.substr(0, end);
    for (char& c : origin) c = char(std::tolower(static_cast<unsigned char>(c)));
    // No credentials or an empty host.
    if (origin.size() == 8 || origin.find('@') != std::string::npos) return "";
    return origin;
  }
  // A file's origin is its whole path with case kept, so two files never share one.
  if (lower_prefix("file://")) return url.substr(0, url.find_first_of("?#"));
  return "";
}

bool KyreneEmbedPageManager::SameOrigin(const std::string& url) const {
  // An unsupported URL also gives an empty origin, so without the first test two empty ones would
  // match.
  return !origin_.empty() && OriginOf(url) == origin_;
}

void KyreneEmbedPageManager::setUrl(const std::string& url) {
  url_ = url;
  // Set before Load because the navigation callback checks against it. Dropping the bridge next
  // makes Message ignore posts until the new load finishes.
  origin_ = OriginOf(url);
  bridge_.reset();
  view_->page().Load(url);
}

void KyreneEmbedPageManager::DidFinishLoad() {
  bridge_ = std::make_unique<PTPageNativeObject>(delegate_);
  fit2Page();
}

void KyreneEmbedPageManager::DidFailLoad() {
  // Failures arriving while a task is queued are merged into that one report.
  if (!delegate_ || failure_pending_) return;
  failure_pending_ = true;
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Current().PostTask([this, alive] {
    if (alive.expired()) return;
    // Cleared before the delegate runs, so a failure during its call can queue a new report. The
    // delegate is tested again because it may have changed since posting.
    failure_pending_ = false;
    if (!delegate_) return;
    KyrenePageMessage m;
    const std::string key = "0";
    m.setMeetingKey(&key);
    m.setPageResult(0);
    delegate_->pageMessage_message(nullptr, m);
  });
}

void KyreneEmbedPageManager::Message(const std::string& text, const std::string& page_url) {
  // Subframes can leave the origin, so the URL delivered with each message is checked too.
  if (text.size() > kMaxMessage || !bridge_ || !SameOrigin(page_url)) return;
  (void)bridge_->notifyNative(text);
}

void KyreneEmbedPageManager::fit2Page() {
  // The two replies may come in either order; the one that completes the pair resizes the window.
  // Each call has its own pair, so overlapping fits do not mix.
  auto size = std::make_shared<std::pair<std::optional<double>, std::optional<double>>>();
  std::weak_ptr<bool> alive = alive_;
  auto apply = [this, alive, size] {
    if (alive.expired() || !size->first || !size->second) return;
    // 640.8 becomes 640; a negative or non-finite measure becomes 0.
    auto whole = [](double v) { return std::isfinite(v) && v > 0 ? std::trunc(v) : 0.0; };
    window_->SetSize({whole(*size->first), whole(*size->second)});
  };
  view_->page().EvaluateScript("document.body.scrollWidth", [size, apply](std::optional<double> w) {
    // A missing answer is stored as 0 so that it still counts as arrived.
    size->first = w.value_or(0);
    apply();
  });
  view_->page().EvaluateScript("document.body.scrollHeight", [size, apply](std::optional<double> h) {
    size->second = h.value_or(0);
    apply();
  });
}
