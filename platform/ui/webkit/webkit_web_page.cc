#include "platform/ui/webkit/webkit_web_page.h"

#include <webkit2/webkit2.h>

#include <glib/gstdio.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/encoding.h"
#include "platform/base/run_loop.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/webkit/private_display.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
namespace {

// How often a web process measures its own memory.
constexpr double kMemoryPollSeconds = 600;

// How often an offscreen page lets the toolkit's main context run.
constexpr auto kPumpPeriod = std::chrono::milliseconds(10);

// The engine's process reads whether it compiles scripts from its
// environment as it starts, which it does inside a load that needs it.
constexpr char kCompilesScriptsVariable[] = "JSC_useJIT";

// While it lives, an engine process started takes scripts without
// compiling them; the variable is as it was again afterwards.
class ScriptsInterpreted {
 public:
  ScriptsInterpreted() {
    if (const char* v = std::getenv(kCompilesScriptsVariable)) before_ = v;
    ::setenv(kCompilesScriptsVariable, "false", 1);
  }
  ~ScriptsInterpreted() {
    if (before_) {
      ::setenv(kCompilesScriptsVariable, before_->c_str(), 1);
    } else {
      ::unsetenv(kCompilesScriptsVariable);
    }
  }
  ScriptsInterpreted(const ScriptsInterpreted&) = delete;
  ScriptsInterpreted& operator=(const ScriptsInterpreted&) = delete;

 private:
  std::optional<std::string> before_;
};

bool g_fail_rules = false;

// The resident memory a page's web process may take. The sample's movie
// needs about 330 MB, a movie of 16,000 frames no more: room for a few
// times that, and far from what a machine of a few GB has.
std::atomic<uint64_t> g_memory_bound{uint64_t{1536} << 20};

// The start of a small /proc file ("" when it cannot be read): one open,
// read and close, as the memory guard looks through every thread's list.
// A path relative to folder (an open folder's descriptor) is looked up
// from there: the guard's look through the threads names each thread's
// list within the open task folder, not from the root.
std::string ReadProcFile(const char* path, int folder = AT_FDCWD) {
  char text[512];
  const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// The program's children whose name starts with prefix (the engine's
// processes: "WebKitWebProces", "WebKitNetworkPr"), whichever of its
// threads started them. Those in known are taken as they are, their names
// not read again.
std::vector<pid_t> EngineProcesses(const std::string& prefix, std::span<const pid_t> known = {}) {
  std::vector<pid_t> out;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return out;
  const int folder = ::dirfd(tasks);
  char path[320];  // a task's name is at most 255 bytes
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::snprintf(path, sizeof path, "%s/children", task->d_name);
    const std::string children = ReadProcFile(path, folder);
    for (const char* at = children.c_str(); *at != '\0';) {
      char* end = nullptr;
      const long pid = std::strtol(at, &end, 10);
      if (end == at) break;
      at = end;
      if (std::find(known.begin(), known.end(), static_cast<pid_t>(pid)) != known.end()) {
        out.push_back(static_cast<pid_t>(pid));
        continue;
      }
      std::snprintf(path, sizeof path, "/proc/%ld/comm", pid);
      if (ReadProcFile(path).rfind(prefix, 0) == 0) out.push_back(static_cast<pid_t>(pid));
    }
  }
  ::closedir(tasks);
  return out;
}

// At the program's exit its engine processes end with it and are reaped,
// so that none outlives it (one whose page runs a script that does not end
// would stay, and say on stderr seconds later that its connection closed):
// killed, as an ephemeral session has nothing to keep, all at once and
// then waited for. Only in the process that made pages.
pid_t g_pages_maker = 0;
void EndEngineProcesses() {
  if (::getpid() != g_pages_maker) return;
  const std::vector<pid_t> engine = EngineProcesses("WebKit");
  for (const pid_t pid : engine) ::kill(pid, SIGKILL);
  for (const pid_t pid : engine) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

// Watches the web processes of the program (its children that run the
// engine's pages) and kills one whose resident memory reaches the bound.
// It reads them again before the fastest growth a process can have could
// take one from its last reading to the bound, so that none passes it,
// and seldom while all are far below it.
class MemoryGuard {
 public:
  // It watches for the program's life: never destroyed, so that neither
  // the program's exit nor that of a child forked from it waits on it.
  static MemoryGuard& Get() {
    static MemoryGuard* const guard = new MemoryGuard;
    return *guard;
  }
  // How many it has killed so far.
  uint64_t kills() const { return kills_.load(); }
  // A page was made, asked to load or to go elsewhere, which may start a
  // web process: the children are looked for often for a while.
  void Expect() {
    expect_until_ns_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               (std::chrono::steady_clock::now() + kExpectFor).time_since_epoch())
                               .count());
    if (wake_ >= 0) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    }
  }

 private:
  // Faster than a process's page faults add memory (a script that takes
  // all it can grows by a few GB a second).
  static constexpr uint64_t kBytesPerMs = uint64_t{8} << 20;
  static constexpr auto kShortest = std::chrono::milliseconds(1);
  static constexpr auto kLongest = std::chrono::milliseconds(100);
  // Looking for new processes reads a file for each of the program's
  // threads: four times a second after a page's start or load, for longer
  // than a loaded machine takes to start its process; otherwise seldom.
  static constexpr auto kExpectFor = std::chrono::seconds(10);
  static constexpr auto kScanExpected = std::chrono::milliseconds(250);
  static constexpr auto kScanOtherwise = std::chrono::seconds(5);

  MemoryGuard() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { std::thread([this] { Run(); }).detach(); }

  // Waits for span, or less when a page is expected to start a process.
  void Sleep(std::chrono::milliseconds span) {
    if (wake_ < 0) {
      std::this_thread::sleep_for(span);
      return;
    }
    pollfd p{wake_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(span.count())) > 0) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    }
  }

  // A watched process and its memory figures, kept open: a reading is one
  // call (ten a second for as long as a page lives, its movie playing or
  // not), not an open, a read and a close.
  struct Watched {
    pid_t pid;
    int statm;
  };

  // The program's children that run pages, those already watched kept as
  // they are (unless the process read is gone: its number may now be
  // another's).
  void ScanWebProcesses() {
    std::vector<Watched>& watched = watched_;
    std::vector<Watched>& now = scanned_;
    now.clear();
    // A process watched whose figures still read is the one found before
    // (one that ended reads none, and its number may now be another's).
    known_.clear();
    for (const Watched& w : watched)
      if (Resident(w.statm) != 0) known_.push_back(w.pid);
    for (const pid_t pid : EngineProcesses("WebKitWebProces", known_)) {
      auto kept = std::find_if(watched.begin(), watched.end(), [pid](const Watched& w) { return w.pid == pid; });
      if (kept != watched.end() && Resident(kept->statm) != 0) {
        now.push_back(*kept);
        watched.erase(kept);
        continue;
      }
      const int fd = ::open(("/proc/" + std::to_string(pid) + "/statm").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) now.push_back({pid, fd});
    }
    for (const Watched& gone : watched) ::close(gone.statm);
    watched.swap(now);
  }

  // Resident bytes, or 0 for a process that is gone.
  static uint64_t Resident(int statm) {
    char text[128];
    const ssize_t n = ::pread(statm, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  }

  void Run() {
    const std::vector<Watched>& watched = watched_;
    std::chrono::steady_clock::time_point last_scan{};
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      const bool expected = now.time_since_epoch() < std::chrono::nanoseconds(expect_until_ns_.load());
      if (last_scan == std::chrono::steady_clock::time_point{} ||
          now - last_scan >= (expected ? kScanExpected : kScanOtherwise)) {
        ScanWebProcesses();
        last_scan = now;
      }
      const uint64_t bound = g_memory_bound.load();
      uint64_t highest = 0;
      bool live = false;
      for (const Watched& w : watched) {
        const uint64_t resident = Resident(w.statm);
        live = live || resident != 0;
        // The next reading would come too late: it ends here.
        if (resident + kBytesPerMs * kShortest.count() >= bound) {
          ::kill(w.pid, SIGKILL);
          kills_.fetch_add(1);
          continue;
        }
        highest = std::max(highest, resident);
      }
      if (!live) {
        // Nothing to read: asleep until the next look for processes, or
        // until a page is expected to start one.
        const auto next = last_scan + (expected ? kScanExpected : kScanOtherwise);
        Sleep(std::max(std::chrono::milliseconds(kShortest),
                       std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now())));
        continue;
      }
      Sleep(std::clamp(std::chrono::milliseconds((bound - std::min(bound, highest)) / kBytesPerMs),
                       std::chrono::milliseconds(kShortest), std::chrono::milliseconds(kLongest)));
    }
  }

  std::atomic<uint64_t> kills_{0};
  std::atomic<int64_t> expect_until_ns_{0};
  // Written by Expect, so that a guard with nothing to read wakes for the
  // process a page is about to start.
  const int wake_;
  // The guard's own, not its thread's: a child forked from the program
  // (which has no such thread) still reaches them.
  std::vector<Watched> watched_, scanned_;
  std::vector<pid_t> known_;
};

// The guard's kills told so far: a page whose process ended unasked took
// more memory than it may when the guard killed one since.
uint64_t g_kills_told = 0;

class WebKitWebPage;

// The pages alive now, for the downloads of the shared context.
std::vector<WebKitWebPage*>& LivePages() {
  static std::vector<WebKitWebPage*> pages;
  return pages;
}

WebKitWebContext* SharedContext();

class WebKitWebPage : public WebPage {
 public:
  explicit WebKitWebPage(bool offscreen = false) {
    content_ = webkit_user_content_manager_new();
    view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", SharedContext(), "user-content-manager",
                                    content_, nullptr));
    g_object_ref_sink(view_);
    LivePages().push_back(this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnPolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view_, "resource-load-started", G_CALLBACK(OnResourceStarted), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    MemoryGuard::Get().Expect();
    if (g_pages_maker != ::getpid()) {
      g_pages_maker = ::getpid();
      std::atexit(EndEngineProcesses);
    }
    if (offscreen) {
      offscreen_ = gtk_offscreen_window_new();
      gtk_window_set_default_size(GTK_WINDOW(offscreen_), 320, 240);
      gtk_container_add(GTK_CONTAINER(offscreen_), view_);
      gtk_widget_show_all(offscreen_);
      // Our loop does not wait inside the toolkit's main context here.
      if (WindowSystem::Current() != WindowBackendKind::kGtk) {
        pump_ = ScopedTimer(RunLoop::Current(), kPumpPeriod, kPumpPeriod, [] {
          for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
          }
        });
      }
    }
  }
  ~WebKitWebPage() override {
    Attach(nullptr, {});
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    std::erase(LivePages(), this);
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_));
    for (auto* pending : pending_) pending->page = nullptr;
    for (auto* shot : shots_) shot->page = nullptr;
    for (auto* fetch : fetches_) fetch->page = nullptr;
    if (filter_save_) filter_save_->page = nullptr;
    // Loads still going end with the page.
    for (auto* load : loads_) {
      g_signal_handlers_disconnect_by_data(load->resource, load);
      g_object_unref(load->resource);
      delete load;
    }
    pump_.Cancel();
    if (offscreen_) {
      gtk_container_remove(GTK_CONTAINER(offscreen_), view_);
      gtk_widget_destroy(offscreen_);
    }
    g_object_unref(view_);
    g_object_unref(content_);
  }

  void SetCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void Load(const std::string& url) override {
    if (filter_pending_) {
      queued_load_ = [this, url] { Load(url); };
      return;
    }
    MemoryGuard::Get().Expect();
    std::optional<ScriptsInterpreted> interpreted;
    if (!compiles_scripts_) interpreted.emplace();
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
  }
  void LoadHTML(const std::string& html, const std::string& base_url) override {
    if (filter_pending_) {
      queued_load_ = [this, html, base_url] { LoadHTML(html, base_url); };
      return;
    }
    MemoryGuard::Get().Expect();
    std::optional<ScriptsInterpreted> interpreted;
    if (!compiles_scripts_) interpreted.emplace();
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view_), html.c_str(), base_url.empty() ? nullptr : base_url.c_str());
  }
  void SetCompilesScripts(bool compiles) override { compiles_scripts_ = compiles; }
  void StopLoading() override { webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(view_)); }

  void EvaluateScript(const std::string& script, std::function<void(std::optional<double>)> done) override {
    Evaluate(script, [done = std::move(done)](JSCValue* value) {
      std::optional<double> number;
      if (value && jsc_value_is_number(value)) number = jsc_value_to_double(value);
      if (done) done(number);
    });
  }
  void EvaluateScriptValue(const std::string& script, std::function<void(ScriptValue)> done) override {
    Evaluate(script, [done = std::move(done)](JSCValue* value) {
      ScriptValue v;
      if (value && jsc_value_is_number(value)) {
        v.kind = ScriptValue::Kind::kNumber;
        v.number = jsc_value_to_double(value);
      } else if (value && jsc_value_is_string(value)) {
        v.kind = ScriptValue::Kind::kString;
        gchar* text = jsc_value_to_string(value);
        v.text = text ? text : "";
        g_free(text);
      } else if (value && jsc_value_is_boolean(value)) {
        v.kind = ScriptValue::Kind::kBool;
        v.boolean = jsc_value_to_boolean(value);
      }
      if (done) done(std::move(v));
    });
  }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
    bool timed_out = false;
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &timed_out);
    while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
    if (!timed_out) g_source_remove(timer);
    return done();
  }
  void StopScripts() override { webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view_)); }
  void RestrictRequests(const std::vector<std::string>& allowed) override {
    if (restricted_ && allowed == allowed_) return;
    restricted_ = true;
    allowed_ = allowed;
    bool files = false;
    for (const std::string& url : allowed) files = files || url.rfind("file:", 0) == 0;
    g_object_set(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_)), "allow-file-access-from-file-urls",
                 files ? TRUE : FALSE, nullptr);
    CompileFilter(g_fail_rules ? std::string("not a rule list") : RequestRules(allowed));
  }
  // An insensitive widget passes no pointer or key event on to the page;
  // an offscreen one is given none.
  void SetAcceptsInput(bool accepts) override {
    if (!offscreen_) gtk_widget_set_sensitive(view_, accepts ? TRUE : FALSE);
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
  void Resize(gfx::Size size) override {
    if (size.width < 1 || size.height < 1 || size == size_) return;
    size_ = size;
    if (!offscreen_) return;
    gtk_widget_set_size_request(view_, size.width, size.height);
    gtk_window_resize(GTK_WINDOW(offscreen_), size.width, size.height);
    if (loaded_) TakePicture();
  }
  const gfx::Image* Picture() const override { return picture_.empty() ? nullptr : &picture_; }
  void UpdatePicture(std::function<void(bool)> done) override {
    if (!offscreen_) {
      if (done) done(false);
      return;
    }
    Snapshot([this, done = std::move(done)](std::optional<gfx::Image> image) {
      if (image) {
        picture_ = std::move(*image);
        if (callbacks_.picture_changed) callbacks_.picture_changed();
      }
      if (done) done(image.has_value());
    });
  }
  std::string MainResourceData() const override { return main_data_; }
  void Snapshot(std::function<void(std::optional<gfx::Image>)> done) override {
    auto* shot = new Shot{this, std::move(done)};
    shots_.push_back(shot);
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view_), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, OnSnapshot, shot);
  }
  void Attach(Window* window, const gfx::Rect& rect) override {
    if (offscreen_) return;  // drawn through its picture
    if (window_ && window_ != window) GtkRemoveChildWidget(window_->backend(), view_);
    window_ = window;
    if (window_) GtkPlaceChildWidget(window_->backend(), view_, rect);
  }

 private:
  struct Pending {
    WebKitWebPage* page;
    std::function<void(JSCValue*)> done;
  };
  // A rule list being compiled, in a private folder of its own; page is
  // cleared when a newer list replaces it or the page goes.
  struct FilterSave {
    WebKitWebPage* page;
    std::string folder;
  };

  void Evaluate(const std::string& script, std::function<void(JSCValue*)> done) {
    auto* pending = new Pending{this, std::move(done)};
    pending_.push_back(pending);
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        OnEvaluated, pending);
  }

  // Content-blocker rules: everything is blocked but data:, blob: and the
  // addresses allowed, matched whole and literally.
  static std::string RequestRules(const std::vector<std::string>& allowed) {
    std::string rules = R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
                        R"({"trigger":{"url-filter":"^data:"},"action":{"type":"ignore-previous-rules"}},)"
                        R"({"trigger":{"url-filter":"^blob:"},"action":{"type":"ignore-previous-rules"}})";
    for (const std::string& url : allowed) {
      std::string pattern = "^";
      bool nameable = true;
      for (const char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        nameable = nameable && u >= 0x20 && u < 0x7f && c != '"' && c != '\\';
        // A regular expression's special character, escaped inside JSON.
        if (std::string_view(".*+?()[]{}|^$").find(c) != std::string_view::npos) pattern += "\\\\";
        pattern += c;
      }
      pattern += "$";
      // An address no rule can name stays blocked.
      if (!nameable) continue;
      rules += R"(,{"trigger":{"url-filter":")" + pattern +
               R"(","url-filter-is-case-sensitive":true},"action":{"type":"ignore-previous-rules"}})";
    }
    return rules + "]";
  }

  void CompileFilter(const std::string& rules) {
    if (filter_save_) filter_save_->page = nullptr;
    filter_pending_ = true;
    std::string folder = std::string(g_get_tmp_dir()) + "/qvx-webrules-XXXXXX";
    if (g_mkdtemp_full(folder.data(), 0700) == nullptr) {
      FilterFailed("no private folder for the request rules");
      return;
    }
    filter_save_ = new FilterSave{this, folder};
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.c_str());
    GBytes* bytes = g_bytes_new(rules.data(), rules.size());
    webkit_user_content_filter_store_save(store, "requests", bytes, nullptr, OnFilterSaved, filter_save_);
    g_bytes_unref(bytes);
    g_object_unref(store);
  }

  static void RemoveFolder(const std::string& folder) {
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
      while (const char* name = g_dir_read_name(dir)) g_remove((folder + "/" + name).c_str());
      g_dir_close(dir);
    }
    g_rmdir(folder.c_str());
  }

  static void OnFilterSaved(GObject* store, GAsyncResult* result, gpointer data) {
    auto* save = static_cast<FilterSave*>(data);
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
    // The compiled rules are held in memory from here on.
    RemoveFolder(save->folder);
    if (WebKitWebPage* page = save->page) {
      page->filter_save_ = nullptr;
      if (filter) {
        webkit_user_content_manager_remove_all_filters(page->content_);
        webkit_user_content_manager_add_filter(page->content_, filter);
        page->filter_pending_ = false;
        if (auto load = std::move(page->queued_load_)) load();
      } else {
        page->FilterFailed(error ? error->message : "the request rules do not compile");
      }
    }
    if (filter) webkit_user_content_filter_unref(filter);
    if (error) g_error_free(error);
    delete save;
  }

  // Without its rules the page does not load at all: loads keep waiting
  // (filter_pending_ stays set), and the next RestrictRequests tries again
  // even with the same addresses.
  void FilterFailed(const std::string& why) {
    queued_load_ = nullptr;
    restricted_ = false;
    allowed_.clear();
    if (callbacks_.rules_failed) {
      callbacks_.rules_failed(why);
      return;
    }
    std::fprintf(stderr, "web page: requests cannot be restricted (%s); the page is not loaded\n",
                 text::TextForMessages(why).c_str());
    if (callbacks_.main_frame_failed) callbacks_.main_frame_failed(why);
  }
  struct Shot {
    WebKitWebPage* page;
    std::function<void(std::optional<gfx::Image>)> done;
  };
  // The main resource's bytes on their way; page is cleared when a newer
  // load starts or the page goes.
  struct Fetch {
    WebKitWebPage* page;
  };

  void TakePicture() {
    Snapshot([this](std::optional<gfx::Image> image) {
      if (!image) return;
      picture_ = std::move(*image);
      if (callbacks_.picture_changed) callbacks_.picture_changed();
    });
  }

  static void OnSnapshot(GObject* object, GAsyncResult* result, gpointer data) {
    auto* shot = static_cast<Shot*>(data);
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
    std::optional<gfx::Image> image;
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
      cairo_surface_flush(surface);
      const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      gfx::Image out(w, h);
      if (data && !out.empty() && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        // Native words 0xAARRGGBB (premultiplied) to bytes R, G, B, A.
        std::span<uint8_t> px = out.pixels();
        for (int y = 0; y < h; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
          for (int x = 0; x < w; ++x) {
            const uint32_t v = row[x];
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v), p[3] = uint8_t(v >> 24);
          }
        }
        image = std::move(out);
      }
    }
    if (surface) cairo_surface_destroy(surface);
    if (error) g_error_free(error);
    if (WebKitWebPage* page = shot->page) {
      std::erase(page->shots_, shot);
      if (shot->done) shot->done(std::move(image));
    }
    delete shot;
  }

  // One resource's load, until it has finished (its object may outlive
  // the page).
  struct ResourceLoad {
    WebKitWebPage* page;
    int id;
    WebKitWebResource* resource;  // a reference of ours
    bool failed = false;
  };

  static void OnResourceStarted(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                                gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    if (!page->callbacks_.resource_started) return;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto* load = new ResourceLoad{page, page->callbacks_.resource_started(uri ? uri : ""),
                          WEBKIT_WEB_RESOURCE(g_object_ref(resource))};
    page->loads_.push_back(load);
    g_signal_connect(resource, "failed", G_CALLBACK(OnResourceFailed), load);
    g_signal_connect(resource, "finished", G_CALLBACK(OnResourceFinished), load);
  }

  static void OnResourceFailed(WebKitWebResource*, GError* error, gpointer data) {
    auto* load = static_cast<ResourceLoad*>(data);
    if (load->failed) return;
    load->failed = true;
    if (load->page && load->page->callbacks_.resource_failed)
      load->page->callbacks_.resource_failed(load->id, error ? error->message : "");
  }

  // WebKit tells a failure before the finish that ends every load.
  static void OnResourceFinished(WebKitWebResource* resource, gpointer data) {
    auto* load = static_cast<ResourceLoad*>(data);
    g_signal_handlers_disconnect_by_data(resource, load);
    if (WebKitWebPage* page = load->page) {
      std::erase(page->loads_, load);
      if (!load->failed && page->callbacks_.resource_finished) page->callbacks_.resource_finished(load->id);
    }
    g_object_unref(load->resource);
    delete load;
  }

  static void OnTitle(GObject*, GParamSpec*, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(page->view_));
    if (page->callbacks_.title_changed) page->callbacks_.title_changed(title ? title : "");
  }

  static void OnEvaluated(GObject* object, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (WebKitWebPage* page = pending->page) {
      std::erase(page->pending_, pending);
      if (pending->done) pending->done(value);
    }
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    delete pending;
  }

  static gboolean OnPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    // A navigation may move the page to a process of its own.
    MemoryGuard::Get().Expect();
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

  // The finish is told once the page's bytes are kept, so whoever hears
  // it can have them at once.
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    if (event == WEBKIT_LOAD_FINISHED && !page->failed_) {
      WebKitWebResource* main = webkit_web_view_get_main_resource(view);
      if (main == nullptr) {
        page->Finished();
      } else {
        auto* fetch = new Fetch{page};
        page->fetches_.push_back(fetch);
        webkit_web_resource_get_data(main, nullptr, OnMainData, fetch);
      }
    }
    if (event == WEBKIT_LOAD_STARTED) {
      page->failed_ = false;
      page->loaded_ = false;
      for (auto* fetch : page->fetches_) fetch->page = nullptr;
      page->fetches_.clear();
      if (page->callbacks_.main_frame_started) page->callbacks_.main_frame_started();
    }
    // The frame shows the new page from here on.
    if (event == WEBKIT_LOAD_COMMITTED) page->main_data_.clear();
  }

  static void OnMainData(GObject* object, GAsyncResult* result, gpointer data) {
    auto* fetch = static_cast<Fetch*>(data);
    GError* error = nullptr;
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(object), result, &length, &error);
    if (WebKitWebPage* page = fetch->page) {
      std::erase(page->fetches_, fetch);
      // A page whose bytes cannot be had still finished; it has none.
      page->main_data_.assign(bytes != nullptr ? reinterpret_cast<const char*>(bytes) : "",
                              bytes != nullptr ? length : 0);
      page->Finished();
    }
    g_free(bytes);
    if (error) g_error_free(error);
    delete fetch;
  }

  void Finished() {
    loaded_ = true;
    if (offscreen_) TakePicture();
    if (callbacks_.main_frame_finished) callbacks_.main_frame_finished();
  }

  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    page->failed_ = true;
    if (page->callbacks_.main_frame_failed) page->callbacks_.main_frame_failed(error ? error->message : "");
    return TRUE;  // no error page
  }

  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* page = static_cast<WebKitWebPage*>(self);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // StopScripts
    const uint64_t kills = MemoryGuard::Get().kills();
    const bool over = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT || kills > g_kills_told;
    g_kills_told = kills;
    if (page->callbacks_.process_ended) page->callbacks_.process_ended(over);
  }

  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;  // the page shows no context menu
  }

  // Only the page it comes from is asked; one of no page's is refused.
  static void OnDownload(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitWebView* from = webkit_download_get_web_view(download);
    WebKitWebPage* page = nullptr;
    for (WebKitWebPage* p : LivePages()) {
      if (from != nullptr && WEBKIT_WEB_VIEW(p->view_) == from) page = p;
    }
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!(page && page->callbacks_.decide_download && uri && page->callbacks_.decide_download(uri)))
      webkit_download_cancel(download);
  }

  friend WebKitWebContext* SharedContext();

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

  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* view_ = nullptr;
  Window* window_ = nullptr;
  Callbacks callbacks_;
  std::vector<std::string> handlers_;
  std::vector<Pending*> pending_;
  std::vector<Shot*> shots_;
  std::vector<Fetch*> fetches_;
  std::string main_data_;
  std::vector<ResourceLoad*> loads_;
  GtkWidget* offscreen_ = nullptr;
  gfx::Size size_;
  gfx::Image picture_;
  ScopedTimer pump_;
  bool failed_ = false;
  bool loaded_ = false;
  // Request rules: the addresses allowed, the list being compiled, and
  // the load that waits for it.
  bool restricted_ = false;
  std::vector<std::string> allowed_;
  FilterSave* filter_save_ = nullptr;
  bool filter_pending_ = false;
  bool compiles_scripts_ = true;
  std::function<void()> queued_load_;
};

// One ephemeral context for the process's pages, kept for its life: its
// network process and session start once, not at every page shown. Each
// page keeps its own web process, user content (scripts, request rules)
// and settings.
WebKitWebContext* SharedContext() {
  static WebKitWebContext* const context = [] {
    // An ephemeral session, whose web processes measure their memory
    // seldom: every 30 s that reads all of a large process's mappings,
    // the largest cost of a page whose movie stands. The memory guard
    // bounds their memory.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
    auto* c = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                              "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    g_object_unref(data);
    g_signal_connect(c, "download-started", G_CALLBACK(WebKitWebPage::OnDownload), nullptr);
    return c;
  }();
  return context;
}

}  // namespace

std::unique_ptr<WebPage> CreateWebKitWebPage() { return std::make_unique<WebKitWebPage>(); }

void UseWebKitEngine() { WebView::SetGtkEngineFactory(&CreateWebKitWebPage); }

void FailRequestRulesForTesting(bool fail) { g_fail_rules = fail; }

uint64_t WebProcessMemoryBound() { return g_memory_bound.load(); }
void SetWebProcessMemoryBoundForTesting(uint64_t bytes) { g_memory_bound = bytes; }

bool CanShowOffscreenWebPages() {
  static const bool can = [] {
    if (WindowSystem::Current() == WindowBackendKind::kGtk) return true;
    // Without a display of its own the program starts one.
    if (!WindowSystem::HasDisplay() && !(WindowSystem::PrivateDisplayAllowed() && StartPrivateDisplay())) return false;
    // The engine's processes draw these small pages with Mesa's software
    // rasterizer where there is no GPU (a virtual display): on the thread
    // that draws, not on a pool of a thread per core whose hand-overs cost
    // more than such a page's drawing. A setting of the user's stays.
    setenv("LP_NUM_THREADS", "0", 0);
    gdk_set_allowed_backends("x11,wayland");
#if defined(__SANITIZE_ADDRESS__)
    // GTK's start-up keeps blocks for the process's life; where a headless
    // play starts it, the leak check's quick stacks would not reach the
    // suppressions that name the toolkit.
    __lsan::ScopedDisabler keep;
#endif
    if (gtk_init_check(nullptr, nullptr) != FALSE) return true;
    // A display named that does not answer: the program's own in its place,
    // where it may start one.
    const std::optional<WindowSystem::NamedDisplay> named = WindowSystem::EnvironmentDisplay();
    const std::string which = named ? named->value : std::string();
    if (WindowSystem::PrivateDisplayAllowed() && StartPrivateDisplay() && gtk_init_check(nullptr, nullptr) != FALSE)
      return true;
    std::fprintf(stderr, "web pages and Flash movies show a notice: the display %s cannot be opened\n",
                 text::TextForMessages(which).c_str());
    return false;
  }();
  return can;
}

std::unique_ptr<WebPage> CreateOffscreenWebKitWebPage() {
  if (!CanShowOffscreenWebPages()) return nullptr;
  return std::make_unique<WebKitWebPage>(true);
}

}  // namespace platform::ui
