#include "platform/ui/webkit/webkit_web_page.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

class WebKitWebPage : public WebPage {
 public:
  WebKitWebPage() {
    context_ = webkit_web_context_new_ephemeral();
    content_ = webkit_user_content_manager_new();
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                    nullptr));
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnPolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(context_, "download-started", G_CALLBACK(OnDownload), this);
  }
  ~WebKitWebPage() override {
    Attach(nullptr, {});
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(context_, this);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
    for (auto* pending : pending_) pending->page = nullptr;
    g_object_unref(view_);
    g_object_unref(content_);
    g_object_unref(context_);
  }

  void SetCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void Load(const std::string& url) override { webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str()); }
  void StopLoading() override { webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_)); }

  void EvaluateScript(const std::string& script, std::function<void(std::optional<double>)> done) override {
    auto* pending = new Pending{this, std::move(done)};
    pending_.push_back(pending);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        OnEvaluated, pending);
  }
  void AddUserScript(const std::string& source) override {
    WebKitUserScript* s = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, s);
    webkit_user_script_unref(s);
  }
  void AddUserStyleSheet(const std::string& css) override {
    WebKitUserStyleSheet* s = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content_, s);
    webkit_user_style_sheet_unref(s);
  }
  void AddScriptMessageHandler(const std::string& name) override {
    webkit_user_content_manager_register_script_message_handler(content_, name.c_str());
    g_signal_connect(content_, ("script-message-received::" + name).c_str(), G_CALLBACK(OnMessage), this);
    handlers_.push_back(name);
  }
  void Attach(Window* window, const gfx::Rect& rect) override {
    if (window_ && window_ != window) GtkRemoveChildWidget(window_->backend(), view_);
    window_ = window;
    if (window_) GtkPlaceChildWidget(window_->backend(), view_, rect);
  }

 private:
  struct Pending {
    WebKitWebPage* page;
    std::function<void(std::optional<double>)> done;
  };

  static void OnEvaluated(GObject* object, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    std::optional<double> number;
    if (value && jsc_value_is_number(value)) number = jsc_value_to_double(value);
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    if (WebKitWebPage* page = pending->page) {
      std::erase(page->pending_, pending);
      if (pending->done) pending->done(number);
    }
    delete pending;
  }

  static gboolean OnPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    bool allow = false;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // Every navigation is judged as one of the main frame: stricter for
      // subframes, which WebKit does not tell apart here.
      allow = page->callbacks_.decide_navigation && uri &&
              page->callbacks_.decide_navigation(uri, true, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response)) {
        allow = true;
      } else {
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        allow = page->callbacks_.decide_download && uri && page->callbacks_.decide_download(uri);
      }
    }
    if (allow) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    if (event == WEBKIT_LOAD_FINISHED && !page->failed_ && page->callbacks_.main_frame_finished)
      page->callbacks_.main_frame_finished();
    if (event == WEBKIT_LOAD_STARTED) page->failed_ = false;
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    page->failed_ = true;
    if (page->callbacks_.main_frame_failed) page->callbacks_.main_frame_failed(error ? error->message : "");
    return TRUE;  // no error page
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // the page shows no context menu
  }

  static void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!(page->callbacks_.decide_download && uri && page->callbacks_.decide_download(uri)))
      webkit_download_cancel(download);
  }

  static void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!value || !jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page->view_));
    // One handler a page: the first registered one hears it.
    if (page->callbacks_.message && !page->handlers_.empty())
      page->callbacks_.message(page->handlers_.front(), text ? text : "", uri ? uri : "");
    g_free(text);
  }

  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* view_ = nullptr;
  Window* window_ = nullptr;
  Callbacks callbacks_;
  std::vector<std::string> handlers_;
  std::vector<Pending*> pending_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<WebPage> CreateWebKitWebPage() { return std::make_unique<WebKitWebPage>(); }

void UseWebKitEngine() { WebView::SetGtkEngineFactory(&CreateWebKitWebPage); }

}  // namespace platform::ui
