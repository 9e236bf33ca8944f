// A web page in a window of its own whose script can talk to the
// application: the page calls TandorMacNativeObject.notifyNative(text),
// gets "" back, and the text reaches the delegate as a page message read
// from a JSON object {"action": n, "result": n, "meetingKey": "..."}
// (anything else gives a message of zeros). The window is sized to the
// page's content after each load and does not scroll. The bridge and its
// messages serve only pages of the origin of the address given to setUrl
// (https, or that same file); main-frame navigation elsewhere, new windows
// and downloads are refused, and texts over 64 KiB are dropped. A failed
// load reaches the delegate once, on the next turn, as a message with the
// key "0". Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/base/export.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"

class QVX_EXPORT KyrenePageMessage {
 public:
  KyrenePageMessage() = default;
  // The fields of a JSON object; zeros and no key for anything else, and
  // a field of the wrong type stays as it was.
  static KyrenePageMessage initWithString(const std::string& text);
  int pageResult() const { return result_; }
  void setPageResult(int v) { result_ = v; }
  int pageAction() const { return action_; }
  void setPageAction(int v) { action_ = v; }
  const std::optional<std::string>& meetingKey() const { return meeting_key_; }
  void setMeetingKey(const std::string* key);

 private:
  int result_ = 0;
  int action_ = 0;
  std::optional<std::string> meeting_key_;
};

class PTPageNativeObject;

// The one operation of the manager's delegate.
class QVX_EXPORT KyreneEmbedPageDelegate {
 public:
  virtual ~KyreneEmbedPageDelegate() = default;
  // bridge: the page's bridge object, null for a failed load.
  virtual void pageMessage_message(PTPageNativeObject* bridge, const KyrenePageMessage& message) = 0;
};

// The page's bridge: it keeps the delegate it got when it was installed.
class QVX_EXPORT PTPageNativeObject {
 public:
  explicit PTPageNativeObject(KyreneEmbedPageDelegate* delegate) : delegate_(delegate) {}
  // What the page gets back: "".
  std::string notifyNative(const std::string& text);
  KyreneEmbedPageDelegate* delegate() const { return delegate_; }
  void setDelegate(KyreneEmbedPageDelegate* d) { delegate_ = d; }
  // Only "notifyNative" is seen by the page's script.
  static bool isSelectorExcludedFromWebScript(const std::string& selector) { return selector != "notifyNative:"; }
  static std::optional<std::string> webScriptNameForSelector(const std::string& selector);

 private:
  KyreneEmbedPageDelegate* delegate_ = nullptr;
};

class QVX_EXPORT KyreneEmbedPageManager {
 public:
  // Null: the engine of the current backend.
  explicit KyreneEmbedPageManager(std::unique_ptr<platform::ui::WebPage> page = nullptr);
  ~KyreneEmbedPageManager();

  void setUrl(const std::string& url);
  const std::string& url() const { return url_; }
  void show() { window_->Show(); }
  void hide() { window_->Hide(); }
  void fit2Page();
  platform::ui::WebView* webView() const { return view_; }
  platform::ui::Window& window() { return *window_; }
  void cleanUp() { view_->page().StopLoading(); }
  KyreneEmbedPageDelegate* delegate() const { return delegate_; }
  void setDelegate(KyreneEmbedPageDelegate* d) { delegate_ = d; }  // borrowed
  PTPageNativeObject* bridge() const { return bridge_.get(); }

  // The origin a page must have to use the bridge ("" for none).
  static std::string OriginOf(const std::string& url);
  static constexpr size_t kMaxMessage = 64 * 1024;

 private:
  void DidFinishLoad();
  void DidFailLoad();
  bool SameOrigin(const std::string& url) const;
  void Message(const std::string& text, const std::string& page_url);

  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::WebView* view_ = nullptr;  // owned through the window's content view
  std::string url_, origin_;
  KyreneEmbedPageDelegate* delegate_ = nullptr;
  std::unique_ptr<PTPageNativeObject> bridge_;
  // Checked by work posted for later: the manager may be gone by then.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool failure_pending_ = false;
};
