// The web view a Flash object's page loads into, and the one small bridge
// through which the page's script surface is answered. A Flash movie's page
// is shown by the toolkit's web view with the Flash runtime, which plays
// the movie; its requests reach the movie's file and nothing else, and its
// load finishes once the movie has been read and built (or has failed to
// be, or a bound has passed). Without the runtime or a web view that can
// show the page, and for a Flash video's page, the embedded element is our
// placeholder, which draws a notice over the embed's box and answers like a
// clip that never advances; that page's load finishes on a later pass of
// the run loop. Either way the element exists from the finish on, so a
// call made while the page loads reaches nothing. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/rect.h"
#include "platform/media/movie.h"

namespace platform::gfx {
class Context;
}
namespace platform::ui {
class WebPage;
}

// A value crossing the script bridge.
struct FlashScriptValue {
  enum class Kind { kUndefined, kNumber, kString, kBool };
  Kind kind = Kind::kUndefined;
  double number = 0;
  std::string text;
  bool boolean = false;

  static FlashScriptValue Number(double n) {
    FlashScriptValue v;
    v.kind = Kind::kNumber;
    v.number = n;
    return v;
  }
  static FlashScriptValue String(std::string s) {
    FlashScriptValue v;
    v.kind = Kind::kString;
    v.text = std::move(s);
    return v;
  }
  static FlashScriptValue Bool(bool b) {
    FlashScriptValue v;
    v.kind = Kind::kBool;
    v.boolean = b;
    return v;
  }
  bool IsNumber() const { return kind == Kind::kNumber; }
  bool IsString() const { return kind == Kind::kString; }
};

// The loaded page's script surface: its functions by name, and script
// expressions evaluated to text ("" for nothing).
class CPDFlashScriptElement {
 public:
  virtual ~CPDFlashScriptElement() = default;
  virtual FlashScriptValue CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) = 0;
  virtual std::string Evaluate(const std::string& expression) = 0;
  // Draws over the page, in the web view's coordinates.
  virtual void Draw(platform::gfx::Context& context) { (void)context; }
  // Called when what Draw shows has changed (set by the web view).
  std::function<void()> changed;
};

// Makes the element of a page that finished loading, from its text.
using CPDFlashElementFactory = std::function<std::unique_ptr<CPDFlashScriptElement>(const std::string& page)>;
// Null restores the placeholder.
void SetFlashElementFactoryForTesting(CPDFlashElementFactory factory);
// Runtime pages loaded from now on are run as in a window (their own
// timers play the movie, their told state answers) though no window
// system runs.
void SetFlashPagesAsInAWindowForTesting(bool as_in_a_window);
// The runtime of a window's page made from now on starts every load held,
// as a busy machine holds the page's process: its movie stands where it
// is, playing or not, until HoldFlashPageForTesting lets it go; the
// player's calls still reach it and it still tells its state.
void SetFlashPagesHeldForTesting(bool held);
class CPDFlashView;
// Holds (or lets go) the runtime of a page made as above.
void HoldFlashPageForTesting(CPDFlashView& view, bool held);

// The placeholder element. It answers the functions the page text defines
// and the element expressions the pages use: lengths and positions 0,
// the play state as last commanded. A Flash video is an ordinary movie
// container, though: the video page's player, given a local file (a file
// URL or an absolute path) or an http or https address to start, plays it
// through the movie layer and shows its pictures in the embed's box,
// aspect kept; positions and the duration are then the movie's, in
// seconds. An http or https video opens while the page draws on, showing
// that it connects; commands meanwhile act once it has opened. A video
// that does not open (a server whose certificate is not trusted, or that
// does not answer within the read time-out, included) is named on stderr;
// it, one of another scheme and a Flash movie show the notice.
class CPDFlashPlaceholder : public CPDFlashScriptElement, private platform::media::MovieDelegate {
 public:
  // Where no runtime can show the movie.
  static constexpr char kNotice[] = "Flash content cannot be played on this system";
  // Where the movie's page was ended: it stopped answering, it took more
  // memory than a page may, or its process ended unasked.
  static constexpr char kStoppedNotice[] = "The Flash movie stopped answering";
  static constexpr char kOverMemoryNotice[] = "The Flash movie took more memory than it may";
  static constexpr char kEndedNotice[] = "The Flash movie ended unexpectedly";
  // Where the runtime could not build the movie (its words on stderr).
  static constexpr char kFailedNotice[] = "The Flash movie cannot be shown";

  explicit CPDFlashPlaceholder(const std::string& page);
  ~CPDFlashPlaceholder() override;
  FlashScriptValue CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) override;
  std::string Evaluate(const std::string& expression) override;
  void Draw(platform::gfx::Context& context) override;

  // What the box shows where no video plays (kNotice unless set).
  void SetNotice(std::string notice) { notice_ = std::move(notice); }
  const std::string& notice() const { return notice_; }
  // The embed's box as the page last set it.
  const platform::gfx::Rect& Box() const { return box_; }
  bool Defines(const std::string& function) const { return functions_.count(function) != 0; }
  // The Flash video playing, when one opened.
  platform::media::Movie* movie() const { return movie_.get(); }
  // A remote video's open is under way.
  bool IsOpening() const { return opening_ != nullptr; }

 private:
  void movieTimeDidChange(platform::media::Movie&) override;
  void movieDidEnd(platform::media::Movie&) override;
  void Changed();
  // The end of a remote video's open.
  void Opened(const std::string& url, std::unique_ptr<platform::media::Movie> movie);

  std::set<std::string> functions_;
  std::string notice_ = kNotice;
  platform::gfx::Rect box_;
  bool playing_ = false;
  std::string status_ = "stop";
  std::unique_ptr<platform::media::Movie> movie_;
  // A remote video being opened, and where a seek meanwhile asked it to be
  // (negative: nowhere).
  std::unique_ptr<platform::media::MovieOpening> opening_;
  double seek_seconds_ = -1;
};

class CPDFlashView : public CPDWebView {
 public:
  explicit CPDFlashView(const platform::gfx::Rect& frame);
  ~CPDFlashView() override;

  // How long a runtime page may take from its own load to the movie's.
  static constexpr std::chrono::milliseconds kMovieLoadLimit{10000};

  // Replaces the page; the frame-load delegate hears of the finished load
  // on a later pass of the run loop. movieURL: the Flash movie the page
  // plays (a file URL, the only address its page may read); empty for a
  // page that reads no file of its own.
  void loadHTMLString(const std::string& html, const std::string& movieURL = {});
  const std::string& pageText() const { return page_; }
  bool isLoading() const { return loading_; }

  // The window script object's call of a page function; undefined while
  // no page has loaded.
  FlashScriptValue callWebScriptMethod(const std::string& name, const std::vector<FlashScriptValue>& args);
  std::string stringByEvaluatingJavaScriptFromString(const std::string& expression);
  CPDFlashScriptElement* element() const { return element_.get(); }
  // The page is shown by the web engine with the Flash runtime.
  bool showsRuntimePage() const { return runtime_mode_; }
  // A movie's page loaded now would be shown with the runtime (the web
  // engine and the runtime are there, and no element is made for tests).
  bool canShowRuntimePage();
  // What the runtime page's bridge last said of the movie ("loaded 48",
  // "failed: ..."), empty before.
  const std::string& movieStatus() const { return movie_status_; }
  // The movie's frames a second as the bridge told them once it was built
  // ("loaded FRAMES RATE"); 0 before, or for a page without the runtime.
  double movieFrameRate() const;
  // The movie is driven by the run loop's clock (offscreen).
  bool isDriven() const { return driven_ && runtime_mode_ && !loading_; }
  // Driven, the movie runs on to that many frames from its start: the
  // bridge's answer, "ok" or "behind" (it has run more), "" for none. A
  // window's page (its movie of one frame) is sent the call, "sent", and
  // tells through the handler below when it has run more.
  std::string RunMovieTo(double frames);
  // A window's page runs the movie's frames itself on the meeting's clock
  // (a movie of one frame, or one whose frames have scripts): run on to
  // the count due after a jump, not sent to a frame.
  bool isPaced() const { return paced_ && runtime_mode_ && !loading_ && !driven_; }
  void SetMovieBehindHandler(std::function<void()> behind) { movie_behind_ = std::move(behind); }
  static constexpr int kFramesACall = 240;

  bool AcceptsFirstResponder() const override { return true; }
  // Clicks and mouse moves reach the page only while the mouse is enabled:
  // our views' hit test passes over the view, and the toolkit's own web
  // view, which takes the window's events itself, is told to take none.
  void SetMouseEnable(bool enable) override;
  platform::ui::View* HitTest(platform::gfx::Point point) override;
  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  void WillDisplay() override;

 private:
  void FinishLoad(unsigned generation);
  // The runtime page, when the web engine and the runtime are there.
  platform::ui::WebPage* RuntimePage();
  void LoadRuntimePage(platform::ui::WebPage& page, const std::string& html, const std::string& movieURL);
  void FinishRuntimeLoad(unsigned generation);
  // The bound on a runtime page's load passed.
  void LoadTimedOut(unsigned generation);
  void MovieStatus(const std::string& text);
  // A call of the movie's script that its page refused: said once a movie.
  void CallRefused(const std::string& text);
  // An error of the movie's script that no script caught, once it plays:
  // said once a movie.
  void ScriptError();
  // The page's request rules could not be put in force: it loads nothing,
  // and the placeholder takes its place at once.
  void RulesFailed(const std::string& why);
  void CancelTimers();
  // Whether the engine's own view of the page shows (over the box).
  void ShowPage(bool show);
  // Offscreen the page's picture is taken, not drawn by the engine: the
  // movie is driven, its frame set from the run loop's clock, and its
  // picture taken anew when the view is drawn after another frame was
  // (headless, only a snapshot draws: frames no snapshot shows are never
  // read back).
  // clocked: fired by the clock, at a frame's time (the next one is then
  // at least the floor away); else after a call.
  void DriveTick(bool clocked = false);
  // A call to the page was given up: its scripts end, the view shows the
  // notice, and the movie is not run again by this view.
  void PageStuck(const char* notice = CPDFlashPlaceholder::kStoppedNotice);
  // The notice of a page whose process ended unasked.
  const char* EndedNotice() const;
  // The page's process ended unasked (over its memory bound, or crashed):
  // said with the movie's name, and the page is taken for stuck.
  void ProcessEnded(bool over_memory);
  void EndedWhileLoading(unsigned generation);
  // The page did not finish loading in time: said, and taken for stuck.
  void NotLoaded();
  // A bound on the engine passed (what did not come): noted for the run
  // when headless.
  void BoundPassed(const std::string& what);

  std::string page_;
  std::unique_ptr<CPDFlashScriptElement> element_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  unsigned generation_ = 0;
  bool loading_ = false;
  // The runtime page: set up once (its scripts and callbacks), the address
  // it loads as, whether its own load finished, and the bound on the
  // movie's load.
  platform::ui::WebPage* runtime_page_ = nullptr;
  bool runtime_mode_ = false;
  std::string page_url_;
  bool page_finished_ = false;
  std::string movie_status_;
  uint64_t movie_timer_ = 0;
  std::set<std::string> hung_;     // movies whose scripts did not end (or took too much memory)
  std::set<std::string> refused_;  // movies refused for their header, said once
  std::set<std::string> calls_refused_;  // movies whose script's call was refused, said once
  std::set<std::string> script_errors_;  // movies whose script's error was said
  const char* next_notice_ = nullptr;    // what the next placeholder says, when not kNotice
  int tick_floor_ms_ = 1;          // the least time after a clocked tick
  bool blanking_ = false;       // the black page that follows is on its way
  bool process_ended_ = false;  // the page's process ended unasked
  bool over_memory_ = false;    // over its memory bound
  bool driven_ = false;
  // Driven, a movie whose pictures follow its timeline alone goes to its
  // frame due when it is looked at or called, not on a tick at each frame.
  bool follows_timeline_ = false;
  bool looked_at_ = false;   // such a movie plays: a look ticks it
  uint64_t live_timer_ = 0;  // a window's page's liveness check
  platform::Duration live_look_{};  // when it last looked
  bool waiting_ = false;  // a driven load waits for the engine
  uint64_t drive_timer_ = 0;
  bool picture_stale_ = false;  // a driven frame drawn since the picture
  int picture_frame_ = -1;      // that frame
  std::function<void()> movie_behind_;
  bool paced_ = false;  // the bridge said so as the movie loaded
};
