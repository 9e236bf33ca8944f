// A view that shows a web page, and the engine behind it. The page's
// engine loads addresses into its main frame, runs scripts and answers
// their value later, installs user scripts (at document start, main frame
// only) and user style sheets, passes messages a page posts to a named
// handler on, and asks before every navigation and download. Offscreen
// (every test) the engine is FakeWebPage: nothing is fetched, and tests
// play the page. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/size.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Window;

// A script's value as the page's engine answered it.
struct ScriptValue {
  enum class Kind { kNone, kNumber, kString, kBool };
  Kind kind = Kind::kNone;  // also undefined, null, objects and failures
  double number = 0;
  std::string text;
  bool boolean = false;
};

class WebPage {
 public:
  // What the page asks and tells its owner; empty ones refuse or ignore.
  struct Callbacks {
    // A navigation to url: of the main frame or a subframe, or into a new
    // window. False refuses it.
    std::function<bool(const std::string& url, bool main_frame, bool new_window)> decide_navigation;
    // A download of url. False refuses it.
    std::function<bool(const std::string& url)> decide_download;
    std::function<void()> main_frame_started;
    std::function<void()> main_frame_finished;
    std::function<void(const std::string& title)> title_changed;
    // A new picture of the page (Picture), for engines drawn offscreen.
    std::function<void()> picture_changed;
    // A resource of the page (the page itself included) starts loading:
    // the number its end is told by. Each one then finishes or fails.
    std::function<int(const std::string& url)> resource_started;
    std::function<void(int id)> resource_finished;
    std::function<void(int id, const std::string& error)> resource_failed;
    std::function<void(const std::string& error)> main_frame_failed;
    // The request rules asked for could not be put in force: the load
    // that waited for them is dropped, and no load goes until rules are
    // asked for again. Without this one, told as a failed main frame.
    std::function<void(const std::string& why)> rules_failed;
    // A page posted text to the handler named name; page_url is the
    // address of the page that posted it.
    std::function<void(const std::string& name, const std::string& text, const std::string& page_url)> message;
    // The engine's process for the page ended without being asked to:
    // it took more memory than a page may (over_memory), or it crashed.
    // The page shows nothing more until it loads again.
    std::function<void(bool over_memory)> process_ended;
  };

  virtual ~WebPage() = default;
  virtual void SetCallbacks(Callbacks callbacks) = 0;
  virtual void Load(const std::string& url) = 0;
  virtual void StopLoading() = 0;
  // The script's value as a number, or none; answered on a later turn.
  virtual void EvaluateScript(const std::string& script, std::function<void(std::optional<double>)> done) = 0;
  virtual void AddUserScript(const std::string& source) = 0;
  virtual void AddUserStyleSheet(const std::string& css) = 0;
  virtual void AddScriptMessageHandler(const std::string& name) = 0;
  // Replaces the page with html, as if it had come from base_url (empty:
  // a blank page's address); its load is told as any other.
  virtual void LoadHTML(const std::string& html, const std::string& base_url) { (void)html, (void)base_url; }
  // The script's value, typed; answered on a later turn.
  virtual void EvaluateScriptValue(const std::string& script, std::function<void(ScriptValue)> done) {
    (void)script;
    if (done) done({});
  }
  // Lets the engine's own events run until done() answers true or limit
  // has passed: whether done() did. Engines without events of their own
  // only ask done().
  virtual bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    (void)limit;
    return done();
  }
  // From the next load on, the page's requests reach only the addresses
  // allowed (exactly as written) and data: and blob: ones; a page of a
  // file: address may then read the local files among them. A load asked
  // for before the rule is in force waits for it.
  virtual void RestrictRequests(const std::vector<std::string>& allowed) { (void)allowed; }
  // Ends whatever the page runs (a script that does not end): the
  // engine's process for it goes; the next load starts another.
  virtual void StopScripts() {}
  // Whether the window's mouse, scroll and key events reach the page
  // (they do until told otherwise), for engines whose view takes them
  // from the toolkit itself.
  virtual void SetAcceptsInput(bool accepts) { (void)accepts; }
  // The view showing the page is in window at rect (window points), or
  // in none (null); engines that draw natively follow it.
  virtual void Attach(Window* window, const gfx::Rect& rect) { (void)window, (void)rect; }
  // The size the page is laid out at, for engines drawn offscreen.
  virtual void Resize(gfx::Size size) { (void)size; }
  // The page's last picture, for engines drawn offscreen; null for
  // engines that draw themselves over the window.
  virtual const gfx::Image* Picture() const { return nullptr; }
  // Offscreen engines take a new picture of the page now: done(true) once
  // Picture() holds it, false when none could be taken.
  virtual void UpdatePicture(std::function<void(bool)> done) {
    if (done) done(false);
  }
  // The bytes of the page the main frame shows, as they were loaded: from
  // when its load is told finished until another page takes its place (a
  // load that fails before it shows anything leaves it); empty before.
  virtual std::string MainResourceData() const { return {}; }
  // What the page shows now, taken on a later turn; none when it cannot.
  virtual void Snapshot(std::function<void(std::optional<gfx::Image>)> done) {
    if (done) done(std::nullopt);
  }
  // Whether the engine's process for the page, when one starts from now on
  // (at the next load, or the first after it ended), compiles the page's
  // scripts to machine code; it does unless told otherwise. A page that
  // runs its scripts only for a few pictures spends more compiling them
  // than the compiled code saves.
  virtual void SetCompilesScripts(bool compiles) { (void)compiles; }
};

// The offscreen engine. A test finishes or fails loads, sets what the
// size scripts answer, and plays the page's script: a call of
// "TandorMacNativeObject.notifyNative(text)" answers "" once a user script
// defines that object, and posts text to the handler it names.
class FakeWebPage : public WebPage {
 public:
  void SetCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
  void Load(const std::string& url) override;
  void StopLoading() override { loading_ = false; }
  void EvaluateScript(const std::string& script, std::function<void(std::optional<double>)> done) override;
  void AddUserScript(const std::string& source) override { user_scripts_.push_back(source); }
  void AddUserStyleSheet(const std::string& css) override { style_sheets_.push_back(css); }
  void AddScriptMessageHandler(const std::string& name) override { handlers_.push_back(name); }
  void LoadHTML(const std::string& html, const std::string& base_url) override {
    html_ = html;
    Load(base_url);
  }
  void SetAcceptsInput(bool accepts) override { accepts_input_ = accepts; }
  void SetCompilesScripts(bool compiles) override { compiles_scripts_ = compiles; }

  // Playing the page.
  void SetContentSize(gfx::Size size) { content_ = size; }
  void FinishLoad();
  void FailLoad(const std::string& error = "unreachable");
  // A link or redirect to url (main frame unless said): whether it went.
  bool Navigate(const std::string& url, bool main_frame = true, bool new_window = false);
  bool Download(const std::string& url);
  // The page's script calls a method of a global object: the answer, or
  // none when the object or method is not there.
  std::optional<std::string> CallScript(const std::string& object, const std::string& method,
                                        const std::string& text);

  const std::string& url() const { return url_; }
  // The text of the last page given as text.
  const std::string& html() const { return html_; }
  bool loading() const { return loading_; }
  bool accepts_input() const { return accepts_input_; }
  bool compiles_scripts() const { return compiles_scripts_; }
  const std::vector<std::string>& evaluated() const { return evaluated_; }
  const std::vector<std::string>& user_scripts() const { return user_scripts_; }
  const std::vector<std::string>& style_sheets() const { return style_sheets_; }
  const std::vector<std::string>& handlers() const { return handlers_; }

 private:
  Callbacks callbacks_;
  std::string url_;
  std::string html_;
  bool loading_ = false;
  bool accepts_input_ = true;
  bool compiles_scripts_ = true;
  gfx::Size content_;
  std::vector<std::string> evaluated_, user_scripts_, style_sheets_, handlers_;
};

class WebView : public View {
 public:
  using EngineFactory = std::function<std::unique_ptr<WebPage>()>;
  // Null: the engine of the current backend (the fake one offscreen, or
  // without a registered engine).
  explicit WebView(const gfx::Rect& frame, std::unique_ptr<WebPage> page = nullptr);
  ~WebView() override;
  WebPage& page() { return *page_; }
  // The engine new web views get while GTK runs; null forgets it.
  static void SetGtkEngineFactory(EngineFactory factory);
  // An offscreen engine's picture of the page.
  void Draw(gfx::Context& context, const gfx::Rect& dirty) override;

 protected:
  void WindowChanged() override;
  void FrameChanged(const gfx::Rect& old_frame) override;
  void HiddenChanged() override;

 private:
  // Tells the engine where the view is in its window now.
  void Place();

  std::unique_ptr<WebPage> page_;
  gfx::Rect placed_;  // where the engine was last told the view is
};

}  // namespace platform::ui
