#include "embedded/inlayplayer/flash/pd_flash_view.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "embedded/inlayplayer/flash/flash_runtime_page.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "platform/base/encoding.h"
#include "platform/base/run_failures.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/web_view.h"
#include "platform/ui/webkit/webkit_web_page.h"
#include "platform/ui/window_system.h"

namespace {

constexpr char kElement[] = "document.getElementById('movie').";

CPDFlashElementFactory& Factory() {
  static CPDFlashElementFactory factory;
  return factory;
}

void Cancel(uint64_t& timer) {
  if (timer != 0) platform::RunLoop::Current().CancelTimer(timer);
  timer = 0;
}

}  // namespace

void SetFlashElementFactoryForTesting(CPDFlashElementFactory factory) { Factory() = std::move(factory); }

namespace {
bool& UndrivenPages() {
  static bool undriven = false;
  return undriven;
}
}  // namespace

void SetFlashPagesAsInAWindowForTesting(bool as_in_a_window) { UndrivenPages() = as_in_a_window; }

namespace {
bool& HeldPages() {
  static bool held = false;
  return held;
}
}  // namespace

void SetFlashPagesHeldForTesting(bool held) { HeldPages() = held; }

void HoldFlashPageForTesting(CPDFlashView& view, bool held) {
  platform::ui::WebView* web = view.engine() != nullptr ? view.engine()->WebView() : nullptr;
  if (web == nullptr) return;
  web->page().EvaluateScriptValue(
      std::string("window.qvxFlashHold && window.qvxFlashHold(") + (held ? "true" : "false") + ")", nullptr);
}

// ---- the placeholder ------------------------------------------------------------------

CPDFlashPlaceholder::CPDFlashPlaceholder(const std::string& page) {
  // The page's own functions: "function NAME(".
  static const std::string kFunction = "function ";
  for (size_t at = page.find(kFunction); at != std::string::npos; at = page.find(kFunction, at + 1)) {
    const size_t start = at + kFunction.size();
    const size_t open = page.find('(', start);
    if (open == std::string::npos) break;
    functions_.insert(page.substr(start, open - start));
  }
}

CPDFlashPlaceholder::~CPDFlashPlaceholder() {
  opening_.reset();
  if (movie_) movie_->setDelegate(nullptr);
}

namespace {
// What the movie layer opens: a local file (a file URL or an absolute
// path) or an http or https address, streamed as a movie object's is,
// with its read time-out and the server's certificate checked.
bool IsPlayableVideo(const std::string& url) {
  return strncasecmp(url.c_str(), "file:", 5) == 0 || (!url.empty() && url[0] == '/') ||
         strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}
}  // namespace

FlashScriptValue CPDFlashPlaceholder::CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) {
  if (!Defines(name)) return {};
  if (name == "SetFrame") {
    if (args.size() >= 2 && args[0].IsNumber() && args[1].IsNumber()) {
      box_ = platform::gfx::Rect(0, 0, std::max(0.0, args[0].number), std::max(0.0, args[1].number));
    }
  } else if (name == "StartMovie") {
    if (!movie_ && !opening_ && !args.empty() && args[0].IsString() && IsPlayableVideo(args[0].text)) {
      const std::string& url = args[0].text;
      if (platform::media::MovieFile::IsRemote(url)) {
        // A server may take long to answer, or never: the page draws on
        // meanwhile and the video plays once it has opened.
        opening_ = platform::media::MovieOpening::Start(
            url, [this, url](std::unique_ptr<platform::media::Movie> movie) { Opened(url, std::move(movie)); });
      } else {
        movie_ = platform::media::Movie::Open(url);
        if (movie_) movie_->setDelegate(this);
      }
    }
    if (movie_) movie_->play();
    playing_ = true;
    status_ = "play";
    Changed();
  } else if (name == "PauseMovie") {
    if (movie_) movie_->stop();
    playing_ = false;
    status_ = "pause";
  } else if (name == "StopMovie") {
    if (movie_) {
      movie_->stop();
      movie_->gotoBeginning();
      Changed();
    }
    seek_seconds_ = -1;
    playing_ = false;
    status_ = "stop";
  } else if (name == "SeekMovie") {
    if (!args.empty() && args[0].IsNumber() && args[0].number >= 0) {
      if (movie_) {
        movie_->setCurrentTime(platform::media::TimeValue::FromSeconds(args[0].number, movie_->timeScale()));
        Changed();
      } else if (opening_) {
        seek_seconds_ = args[0].number;  // taken once the video opens
      }
    }
  } else if (name == "GetCurrPos") {
    if (!movie_) return FlashScriptValue::Number(opening_ && seek_seconds_ > 0 ? seek_seconds_ : 0);
    return FlashScriptValue::Number(movie_->currentTime().Seconds());
  } else if (name == "GetDuration") {
    return FlashScriptValue::Number(movie_ ? movie_->duration().Seconds() : 0);
  } else if (name == "GetPlayStatus") {
    return FlashScriptValue::String(status_);
  }
  return {};
}

void CPDFlashPlaceholder::Opened(const std::string& url, std::unique_ptr<platform::media::Movie> movie) {
  opening_.reset();
  const double seek = seek_seconds_;
  seek_seconds_ = -1;
  if (!movie) {
    const std::string text = "Flash video: cannot open " + platform::text::TextForMessages(AddressForMessages(url));
    std::fprintf(stderr, "%s\n", text.c_str());
    InlayTrace(4, text);
    Changed();
    return;
  }
  movie_ = std::move(movie);
  movie_->setDelegate(this);
  if (seek >= 0) movie_->setCurrentTime(platform::media::TimeValue::FromSeconds(seek, movie_->timeScale()));
  if (playing_) movie_->play();
  Changed();
}

void CPDFlashPlaceholder::movieTimeDidChange(platform::media::Movie&) { Changed(); }

void CPDFlashPlaceholder::movieDidEnd(platform::media::Movie&) {
  playing_ = false;
  status_ = "stop";
  Changed();
}

void CPDFlashPlaceholder::Changed() {
  if (changed) changed();
}

std::string CPDFlashPlaceholder::Evaluate(const std::string& expression) {
  if (expression.compare(0, sizeof kElement - 1, kElement) != 0) return {};
  const std::string call = expression.substr(sizeof kElement - 1);
  if (call == "IsPlaying()") return playing_ ? "true" : "false";
  if (call == "TotalFrames()" || call == "CurrentFrame()") return "0";
  return {};
}

void CPDFlashPlaceholder::Draw(platform::gfx::Context& context) {
  if (box_.width() <= 0 || box_.height() <= 0) return;
  if (movie_ && movie_->hasVideo()) {
    const platform::gfx::Image picture = movie_->currentPicture();
    if (!picture.empty()) {
      // Fitted into the box, aspect kept, centred; black around it.
      const double scale = std::min(box_.width() / picture.width(), box_.height() / picture.height());
      const double w = picture.width() * scale, h = picture.height() * scale;
      context.SetFillColor(platform::gfx::Color::Black());
      context.FillRect(box_);
      context.DrawImage(
          platform::gfx::Rect(box_.x() + (box_.width() - w) / 2, box_.y() + (box_.height() - h) / 2, w, h), picture);
      return;
    }
  }
  const platform::gfx::Font font{"DejaVu Sans", 12};
  auto& measurer = platform::gfx::TextMeasurer::Current();
  // A box narrower than the text shows its start, cut with an ellipsis.
  const std::string text =
      platform::gfx::FitTextToWidth(opening_ ? InlayLocalized("Connecting server...") : notice_, font, box_.width());
  context.Save();
  context.ClipToRect(box_);
  context.SetFillColor(platform::gfx::Color{0.15, 0.15, 0.15, 1});
  context.FillRect(box_);
  const double w = measurer.Width(text, font);
  const auto metrics = measurer.Metrics(font);
  // Centred.
  const double x = box_.x() + std::max(0.0, (box_.width() - w) / 2);
  const double y = box_.y() + (box_.height() + metrics.ascent - metrics.descent) / 2;
  context.DrawText(text, platform::gfx::Point{x, y}, font, platform::gfx::Color::White());
  context.Restore();
}

// ---- the web view -------------------------------------------------------------------------

CPDFlashView::CPDFlashView(const platform::gfx::Rect& frame) : CPDWebView(frame) { SetMouseEnable(mouseEnable()); }

CPDFlashView::~CPDFlashView() {
  *alive_ = false;
  CancelTimers();
  if (runtime_page_) runtime_page_->SetCallbacks({});
}

void CPDFlashView::CancelTimers() {
  Cancel(movie_timer_);
  Cancel(drive_timer_);
  Cancel(live_timer_);
}

void CPDFlashView::SetMouseEnable(bool enable) {
  CPDWebView::SetMouseEnable(enable);
  if (platform::ui::WebView* web = engine() != nullptr ? engine()->WebView() : nullptr)
    web->page().SetAcceptsInput(enable);
}

void CPDFlashView::loadHTMLString(const std::string& html, const std::string& movieURL) {
  if (isClosed()) return;
  page_ = html;
  element_.reset();
  next_notice_ = nullptr;
  loading_ = true;
  paced_ = false;
  const unsigned generation = ++generation_;
  CancelTimers();
  runtime_mode_ = false;
  // A movie whose compressed body cannot be what its header claims is not
  // handed to the runtime, which would make room for what it claims.
  bool refused = false;
  if (!movieURL.empty()) {
    if (const std::string why = FlashMovieRefusal(FlashMoviePath(movieURL)); !why.empty()) {
      refused = true;
      if (refused_.insert(movieURL).second) {
        const std::string movie = platform::text::TextForMessages(AddressForMessages(movieURL));
        std::fprintf(stderr, "Flash movie %s: %s; it is not played\n", movie.c_str(), why.c_str());
        InlayTrace(4, "CPDFlashView: movie " + movie + ": " + why + "; it is not played");
      }
    }
  }
  if (!Factory() && !movieURL.empty() && !refused && hung_.count(movieURL) == 0) {
    if (platform::ui::WebPage* page = RuntimePage()) {
      runtime_mode_ = true;
      process_ended_ = false;
      driven_ = platform::ui::WindowSystem::Current() != platform::ui::WindowBackendKind::kGtk && !UndrivenPages();
      follows_timeline_ = driven_ && FlashMovieFollowsItsTimeline(FlashMoviePath(movieURL));
      looked_at_ = false;
      // Such a movie's page runs its scripts for a few looks: the runtime
      // starting and a frame a look. Compiling them costs more than it saves.
      page->SetCompilesScripts(!follows_timeline_);
      LoadRuntimePage(*page, html, movieURL);
      SetNeedsDisplay();
      return;
    }
    // The runtime is there, but no web view can show its page (no
    // display): said once a movie.
    static std::set<std::string> told;
    if ((engine() == nullptr || engine()->WebView() == nullptr) && LoadFlashRuntimeScripts() != nullptr &&
        told.insert(movieURL).second) {
      const std::string movie = platform::text::TextForMessages(AddressForMessages(movieURL));
      std::fprintf(stderr, "Flash movie %s: no web view can show it here; a notice is shown instead\n", movie.c_str());
      // A headless play that would have drawn it on a display of its own
      // (none could be started, its private folder included) does not
      // show it as recorded.
      if (platform::ui::WindowSystem::PrivateDisplayAllowed())
        platform::NoteRunFailure("Flash movie " + movie + ": no web view could show it; it is not shown as recorded");
    }
  }
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Current().PostTask([this, alive, generation] {
    if (auto a = alive.lock(); a && *a) FinishLoad(generation);
  });
  SetNeedsDisplay();
}

bool CPDFlashView::canShowRuntimePage() {
  return !Factory() && engine() != nullptr && engine()->WebView() != nullptr && LoadFlashRuntimeScripts() != nullptr;
}

platform::ui::WebPage* CPDFlashView::RuntimePage() {
  if (runtime_page_) return runtime_page_;
  platform::ui::WebView* web = engine() != nullptr ? engine()->WebView() : nullptr;
  if (web == nullptr) return nullptr;
  const FlashRuntimeScripts* scripts = LoadFlashRuntimeScripts();
  if (scripts == nullptr) return nullptr;
  platform::ui::WebPage& page = web->page();
  page.AddUserScript(scripts->runtime);
  // Offscreen every page is driven by the run loop's clock: its bridge runs
  // no frame of the movie before it is.
  if (platform::ui::WindowSystem::Current() != platform::ui::WindowBackendKind::kGtk)
    page.AddUserScript("window.qvxFlashWillBeDriven = true;");
  if (HeldPages()) page.AddUserScript("window.qvxFlashHeld = true;");
  page.AddUserScript(scripts->bridge);
  page.AddScriptMessageHandler(kFlashBridgeHandler);
  platform::ui::WebPage::Callbacks c;
  // The page itself only: the movie cannot take the view anywhere. A new
  // window is the UI delegate's to answer.
  c.decide_navigation = [this](const std::string& url, bool, bool new_window) {
    if (new_window) {
      InlayTrace(4, "CPDFlashView: the movie asked for a new window of " +
                        platform::text::TextForMessages(AddressForMessages(url)));
      if (CPDWebUIDelegate* ui = UIDelegate()) ui->webView_createWebViewWithRequest(this, url);
      return false;
    }
    if (loading_ && url == page_url_) return true;
    if (blanking_ && url == "about:blank") {
      blanking_ = false;
      return true;
    }
    InlayTrace(
        4, "CPDFlashView: the movie's page may not go to " + platform::text::TextForMessages(AddressForMessages(url)));
    return false;
  };
  c.decide_download = [](const std::string&) { return false; };
  c.main_frame_finished = [this] {
    if (!loading_ || !runtime_mode_) return;
    page_finished_ = true;
    if (waiting_) return;
    if (!movie_status_.empty()) FinishRuntimeLoad(generation_);
  };
  c.main_frame_failed = [](const std::string& error) {
    InlayTrace(4, "CPDFlashView: the movie's page did not load: " + platform::text::TextForMessages(error));
  };
  c.rules_failed = [this](const std::string& why) { RulesFailed(why); };
  c.message = [this](const std::string&, const std::string& text, const std::string&) {
    // Past the bound a message says nothing, but for a failure's words,
    // which are cut there.
    if (text.size() > kFlashMessageLimit) {
      InlayTrace(4, "CPDFlashView: the movie's page posted " + std::to_string(text.size()) + " bytes at once");
      if (text.rfind("failed", 0) == 0) MovieStatus(text.substr(0, kFlashMessageLimit));
      return;
    }
    if (text.rfind("state ", 0) == 0) {
      if (auto* e = dynamic_cast<CPDFlashRuntimeElement*>(element_.get()); e && runtime_mode_) e->Told(text);
      return;
    }
    if (text.rfind("refused ", 0) == 0) {
      CallRefused(text);
      return;
    }
    if (text == "script error") {
      ScriptError();
      return;
    }
    if (text == "behind") {
      if (movie_behind_ && runtime_mode_ && !loading_) movie_behind_();
      return;
    }
    if (text == "paced") {
      paced_ = true;
      return;
    }
    MovieStatus(text);
  };
  c.picture_changed = [web] { web->SetNeedsDisplay(); };
  c.process_ended = [this](bool over_memory) { ProcessEnded(over_memory); };
  page.SetCallbacks(std::move(c));
  runtime_page_ = &page;
  return runtime_page_;
}

void CPDFlashView::ShowPage(bool show) {
  if (platform::ui::WebView* web = engine() != nullptr ? engine()->WebView() : nullptr) web->SetHidden(!show);
}

void CPDFlashView::LoadRuntimePage(platform::ui::WebPage& page, const std::string& html, const std::string& movieURL) {
  ShowPage(true);
  page_url_ = movieURL;
  page_finished_ = false;
  movie_status_.clear();
  // The movie and the runtime's libraries.
  std::vector<std::string> allowed{movieURL};
  if (const FlashRuntimeScripts* scripts = LoadFlashRuntimeScripts())
    allowed.insert(allowed.end(), scripts->libraries.begin(), scripts->libraries.end());
  page.RestrictRequests(allowed);
  // Rules that cannot be set up fail the page at once.
  if (!runtime_mode_) return;
  // The page reads as the movie's own address, so that it may read the
  // movie's file and nothing beside it.
  page.LoadHTML(html, movieURL);
  std::weak_ptr<bool> alive = alive_;
  const unsigned generation = generation_;
  if (!driven_) {
    // The page's and the movie's loads are bounded together.
    movie_timer_ = platform::RunLoop::Current().AddTimer(kMovieLoadLimit, std::chrono::milliseconds(0),
                                                         [this, alive, generation] {
                                                           if (auto a = alive.lock(); !a || !*a) return;
                                                           movie_timer_ = 0;
                                                           LoadTimedOut(generation);
                                                         });
    return;
  }
  // Driven, the page and its movie load in no time of the run loop's
  // clock: the engine runs until both are there (or the bound passes), and
  // the finish is told on a later pass, as any.
  waiting_ = true;
  page.RunUntil([this, alive, generation] {
    if (auto a = alive.lock(); !a || !*a || generation != generation_) return true;
    // Rules that failed meanwhile have put the placeholder in its place.
    return !runtime_mode_ || process_ended_ || (page_finished_ && !movie_status_.empty());
  }, kMovieLoadLimit);
  if (auto a = alive.lock(); !a || !*a || generation != generation_) return;
  waiting_ = false;
  if (!runtime_mode_) return;
  // A page that did not finish loading runs a script that does not end:
  // ended at once, so that the movie asked for again meanwhile shows the
  // notice instead of being waited for as long again.
  if (!process_ended_ && !page_finished_) NotLoaded();
  platform::RunLoop::Current().PostTask([this, alive, generation] {
    if (auto a = alive.lock(); !a || !*a) return;
    if (!runtime_mode_) {
      if (generation != generation_ || !loading_) return;
      loading_ = false;
      if (CPDWebFrameLoadDelegate* d = frameLoadDelegate()) d->webView_didFinishLoadForFrame(this, true);
    } else if (process_ended_) {
      EndedWhileLoading(generation);
    } else if (page_finished_ && !movie_status_.empty()) {
      FinishRuntimeLoad(generation);
    } else {
      LoadTimedOut(generation);
    }
  });
}

void CPDFlashView::LoadTimedOut(unsigned generation) {
  if (generation != generation_ || !loading_ || !runtime_mode_) return;
  if (page_finished_) {
    // The page is there; the movie did not say it was built. Whether the
    // page still answers at all: a page that does not runs a script that
    // does not end.
    InlayTrace(4, "CPDFlashView: the movie did not load in time");
    BoundPassed("the movie did not say it was loaded");
    FinishRuntimeLoad(generation);
    if (element_ && runtime_mode_) element_->Evaluate("typeof window.qvxFlashTick");
    return;
  }
  // A page that does not finish loading runs a script that does not end.
  NotLoaded();
  loading_ = false;
  if (CPDWebFrameLoadDelegate* d = frameLoadDelegate()) d->webView_didFinishLoadForFrame(this, true);
}

void CPDFlashView::BoundPassed(const std::string& what) {
  // Headless, the output is the recording's and the asks' alone: a bound
  // that a slower machine passes sooner makes the run end with status 1.
  if (!driven_) return;
  platform::NoteRunFailure("Flash movie " + platform::text::TextForMessages(AddressForMessages(page_url_)) + ": " +
                           what + " within its bound; the output may differ on another run");
}

void CPDFlashView::NotLoaded() {
  BoundPassed("its page did not load");
  std::fprintf(stderr, "Flash movie %s: its page does not load (a script that does not end?); it is ended\n",
               platform::text::TextForMessages(AddressForMessages(page_url_)).c_str());
  InlayTrace(4, "CPDFlashView: the movie's page did not load in time; its scripts are ended");
  PageStuck();
}

void CPDFlashView::ProcessEnded(bool over_memory) {
  if (!runtime_mode_ || process_ended_) return;
  process_ended_ = true;
  over_memory_ = over_memory;
  const std::string movie = platform::text::TextForMessages(AddressForMessages(page_url_));
  if (over_memory) {
    std::fprintf(stderr, "Flash movie %s: its page took more than the %llu MB a page may have; it is ended\n",
                 movie.c_str(), static_cast<unsigned long long>(platform::ui::WebProcessMemoryBound() >> 20));
  } else {
    std::fprintf(stderr, "Flash movie %s: its page's process ended unexpectedly; it is ended\n", movie.c_str());
  }
  InlayTrace(4, "CPDFlashView: the movie's page process ended" + std::string(over_memory ? " over its memory bound" : ""));
  // Headless, the movie is not shown as recorded: the run ends with
  // status 1, as for a bound passed.
  if (driven_) {
    platform::NoteRunFailure("Flash movie " + movie + ": " +
                             (over_memory ? "ended for its memory bound" : "its page's process ended") +
                             "; it is not shown as recorded");
  }
  // A driven load's wait ends and takes it from there.
  if (waiting_) return;
  if (loading_) {
    EndedWhileLoading(generation_);
  } else {
    PageStuck(EndedNotice());
  }
}

const char* CPDFlashView::EndedNotice() const {
  return over_memory_ ? CPDFlashPlaceholder::kOverMemoryNotice : CPDFlashPlaceholder::kEndedNotice;
}

void CPDFlashView::EndedWhileLoading(unsigned generation) {
  if (generation != generation_ || !loading_ || !runtime_mode_) return;
  Cancel(movie_timer_);
  PageStuck(EndedNotice());
  loading_ = false;
  if (CPDWebFrameLoadDelegate* d = frameLoadDelegate()) d->webView_didFinishLoadForFrame(this, true);
}

void CPDFlashView::MovieStatus(const std::string& text) {
  if (!loading_ || !runtime_mode_ || !movie_status_.empty()) return;
  // "loaded FRAMES RATE" in range, or "failed: why"; nothing else is a status.
  const bool failed = text.rfind("failed", 0) == 0;
  if (!failed && !ParseFlashLoaded(text)) {
    InlayTrace(4, "CPDFlashView: the movie's page posted what is no status: " +
                      platform::text::TextForMessages(text.substr(0, 80)));
    return;
  }
  movie_status_ = text;
  // The runtime's own words may carry the movie's.
  const std::string said = platform::text::TextForMessages(movie_status_);
  const std::string movie = platform::text::TextForMessages(AddressForMessages(page_url_));
  if (failed) std::fprintf(stderr, "Flash movie %s: %s\n", movie.c_str(), said.c_str());
  InlayTrace(4, "CPDFlashView: movie " + movie + ": " + said);
  if (failed) {
    // Nothing to play: the notice that says so.
    next_notice_ = CPDFlashPlaceholder::kFailedNotice;
    CancelTimers();
    runtime_mode_ = false;
    driven_ = false;
    waiting_ = false;
    blanking_ = true;
    if (runtime_page_) runtime_page_->LoadHTML("<html><body style=\"margin:0;background:#000\"></body></html>", "");
    std::weak_ptr<bool> alive = alive_;
    platform::RunLoop::Current().PostTask([this, alive, generation = generation_] {
      if (auto a = alive.lock(); a && *a) FinishLoad(generation);
    });
    return;
  }
  if (page_finished_ && !waiting_) FinishRuntimeLoad(generation_);
}

void CPDFlashView::CallRefused(const std::string& text) {
  // "refused script", "refused call NAME" with a name of letters, digits
  // and "_$.", or "refused values NAME" with one of the page's functions.
  static constexpr std::string_view kCall = "refused call ";
  static constexpr std::string_view kValues = "refused values ";
  auto name_char = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
  };
  const std::string name = text.compare(0, kCall.size(), kCall) == 0 ? text.substr(kCall.size()) : std::string();
  const std::string values =
      text.compare(0, kValues.size(), kValues) == 0 ? text.substr(kValues.size()) : std::string();
  std::string said;
  if (text == "refused script") {
    said = "its script asked its page to run a script of its own";
  } else if (values == "SetFrame" || values == "StartMovie" || values == "PauseMovie" || values == "GotoFrame") {
    said = "its script asked its page to call " + values + " with values outside its box";
  } else if (!name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), name_char)) {
    said = "its script asked its page to call " + name;
  } else {
    InlayTrace(4, "CPDFlashView: the movie's page posted what is no refusal: " +
                      platform::text::TextForMessages(text.substr(0, 80)));
    return;
  }
  if (!runtime_mode_ || !calls_refused_.insert(page_url_).second) return;
  const std::string movie = platform::text::TextForMessages(AddressForMessages(page_url_));
  std::fprintf(stderr, "Flash movie %s: %s, which a movie may not; it is refused\n", movie.c_str(), said.c_str());
  InlayTrace(4, "CPDFlashView: movie " + movie + ": " + said + "; refused");
}

void CPDFlashView::ScriptError() {
  if (!runtime_mode_ || loading_ || !script_errors_.insert(page_url_).second) return;
  const std::string movie = platform::text::TextForMessages(AddressForMessages(page_url_));
  std::fprintf(stderr, "Flash movie %s: an error of its own script was not caught; the movie goes on as it can\n",
               movie.c_str());
  InlayTrace(4, "CPDFlashView: movie " + movie + ": an error of its script was not caught");
}

double CPDFlashView::movieFrameRate() const {
  if (!runtime_mode_ || loading_) return 0;
  const std::optional<FlashLoaded> loaded = ParseFlashLoaded(movie_status_);
  return loaded ? loaded->rate : 0;
}

void CPDFlashView::RulesFailed(const std::string& why) {
  if (!loading_ || !runtime_mode_) return;
  const std::string text = "its page's requests cannot be restricted (" + platform::text::TextForMessages(why) +
                           "); a notice is shown instead";
  const std::string movie = platform::text::TextForMessages(AddressForMessages(page_url_));
  std::fprintf(stderr, "Flash movie %s: %s\n", movie.c_str(), text.c_str());
  InlayTrace(4, "CPDFlashView: movie " + movie + ": " + text);
  CancelTimers();
  runtime_mode_ = false;
  driven_ = false;
  waiting_ = false;
  // Finished as any placeholder page is: on a later pass.
  std::weak_ptr<bool> alive = alive_;
  platform::RunLoop::Current().PostTask([this, alive, generation = generation_] {
    if (auto a = alive.lock(); a && *a) FinishLoad(generation);
  });
}

void CPDFlashView::FinishRuntimeLoad(unsigned generation) {
  if (generation != generation_ || !loading_ || isClosed() || runtime_page_ == nullptr) return;
  Cancel(movie_timer_);
  loading_ = false;
  auto element = std::make_unique<CPDFlashRuntimeElement>(*runtime_page_);
  {
    std::weak_ptr<bool> alive = alive_;
    element->SetStuckHandler([this, alive] {
      BoundPassed("its page did not answer");
      std::fprintf(stderr, "Flash movie %s: the page does not answer (a script that does not end?); it is ended\n",
                   platform::text::TextForMessages(AddressForMessages(page_url_)).c_str());
      // Not inside the call that gave up: the element is still in use.
      platform::RunLoop::Current().PostTask([this, alive] {
        if (auto a = alive.lock(); a && *a) PageStuck();
      });
    });
  }
  if (!driven_) {
    const std::optional<FlashLoaded> loaded = ParseFlashLoaded(movie_status_);
    element->AnswerFromToldState(loaded ? loaded->frames : 0);
    // The page tells its state twice a second (every few seconds while its
    // movie stands, at once after a call): one silent past the bound runs
    // a script that does not end. A page that speaks again within it goes
    // on as it was.
    std::weak_ptr<bool> alive = alive_;
    live_look_ = platform::RunLoop::Current().Now();
    live_timer_ = platform::RunLoop::Current().AddTimer(std::chrono::seconds(1), std::chrono::seconds(1), [this, alive] {
      if (auto a = alive.lock(); !a || !*a) return;
      auto* e = dynamic_cast<CPDFlashRuntimeElement*>(element_.get());
      if (e == nullptr || !runtime_mode_ || movie_status_.rfind("loaded", 0) != 0) return;
      // A look that comes late finds the player held, not the page: what
      // the page said meanwhile may still wait to be read.
      const platform::Duration now = platform::RunLoop::Current().Now();
      const bool late = now - live_look_ > std::chrono::seconds(3);
      live_look_ = now;
      if (late || !e->silentPastBound(now)) return;
      std::fprintf(stderr, "Flash movie %s: the page does not answer (a script that does not end?); it is ended\n",
                   platform::text::TextForMessages(AddressForMessages(page_url_)).c_str());
      InlayTrace(4, "CPDFlashView: the movie's page went silent; its scripts are ended");
      PageStuck();
    });
    // A look at the page's silence may come early with another wake.
    platform::RunLoop::Current().SetLeeway(live_timer_, std::chrono::milliseconds(500));
  }
  if (const std::optional<FlashLoaded> loaded = ParseFlashLoaded(movie_status_))
    tick_floor_ms_ = FlashTickFloorMs(loaded->rate);
  // Every page is told the run loop's time with each call: a window's
  // page paces a movie of one frame on it.
  element->SetClock(
      [] { return std::chrono::duration<double, std::milli>(platform::RunLoop::Current().Now()).count(); });
  element_ = std::move(element);
  if (driven_) element_->Evaluate(follows_timeline_ ? "qvxFlashDrive(true)" : "qvxFlashDrive()");
  SetNeedsDisplay();
  std::weak_ptr<bool> alive = alive_;
  if (CPDWebFrameLoadDelegate* d = frameLoadDelegate()) d->webView_didFinishLoadForFrame(this, true);
  if (auto a = alive.lock(); a && *a && driven_ && generation == generation_) DriveTick();
}

void CPDFlashView::PageStuck(const char* notice) {
  if (!runtime_mode_ || runtime_page_ == nullptr) return;
  hung_.insert(page_url_);
  Cancel(drive_timer_);
  Cancel(live_timer_);
  // No page takes its place: another would start a process of its own
  // for nothing (and one starting as the program ends finds no display).
  runtime_page_->StopScripts();
  // The page answers nothing from here on, as the placeholder would, and
  // the box shows its notice instead of the page's last picture.
  auto placeholder = std::make_unique<CPDFlashPlaceholder>(page_);
  placeholder->SetNotice(notice);
  element_ = std::move(placeholder);
  element_->changed = [this] { SetNeedsDisplay(); };
  element_->CallFunction("SetFrame", {FlashScriptValue::Number(bounds().width()),
                                      FlashScriptValue::Number(bounds().height())});
  ShowPage(false);
  runtime_mode_ = false;
  driven_ = false;
  SetNeedsDisplay();
}

void CPDFlashView::DriveTick(bool clocked) {
  if (!driven_ || !element_ || runtime_page_ == nullptr) return;
  auto& loop = platform::RunLoop::Current();
  Cancel(drive_timer_);
  const std::optional<FlashTick> tick = ParseFlashTick(element_->Evaluate("qvxFlashTick()"));
  if (!tick) return;
  if (tick->drawn) {
    picture_stale_ = true;
    picture_frame_ = tick->frame;
    SetNeedsDisplay();
  }
  // A movie that follows its timeline alone shows nothing between looks
  // that a look would not: it is ticked when looked at or called, not at
  // each frame.
  looked_at_ = follows_timeline_ && tick->playing;
  if (tick->playing && tick->next_ms > 0 && !follows_timeline_) {
    const int next = clocked ? std::max(tick->next_ms, tick_floor_ms_) : tick->next_ms;
    std::weak_ptr<bool> alive = alive_;
    drive_timer_ = loop.AddTimer(std::chrono::milliseconds(next), std::chrono::milliseconds(0), [this, alive] {
      if (auto a = alive.lock(); !a || !*a) return;
      drive_timer_ = 0;
      DriveTick(true);
    });
  }
}

std::string CPDFlashView::RunMovieTo(double frames) {
  char call[64];
  std::snprintf(call, sizeof call, "qvxFlashRunTo(%.6f, %d)", frames, kFramesACall);
  // A window's page is not waited for: one that has passed the count
  // tells so (movie_behind_).
  if (!driven_ && runtime_mode_ && !loading_ && element_ && frames >= 0) {
    element_->CallFunction("qvxFlashRunTo", {FlashScriptValue::Number(frames), FlashScriptValue::Number(kFramesACall)});
    return "sent";
  }
  if (!isDriven() || !element_) return {};
  // A few hundred frames a call: a long run on is many calls, each well
  // inside the bound a call is waited for.
  std::string answer;
  do {
    answer = element_->Evaluate(call);
  } while (answer == "more" && isDriven() && element_);
  DriveTick();
  return answer;
}

void CPDFlashView::WillDisplay() {
  // Driven, what is drawn is the frame due now, even when its tick, due at
  // the same time, has not run yet.
  if (driven_ && element_ && runtime_page_ != nullptr && (drive_timer_ != 0 || looked_at_)) DriveTick();
  if (!picture_stale_) return;
  picture_stale_ = false;
  if (!driven_ || runtime_page_ == nullptr) return;
  bool done = false;
  runtime_page_->UpdatePicture([&done](bool) { done = true; });
  if (!runtime_page_->RunUntil([&done] { return done; }, CPDFlashRuntimeElement::kCallLimit)) {
    InlayTrace(4, "CPDFlashView: no picture of frame " + std::to_string(picture_frame_) + " in time");
    BoundPassed("no picture of frame " + std::to_string(picture_frame_) + " came");
  }
}

void CPDFlashView::FinishLoad(unsigned generation) {
  // A later load replaced this one.
  if (generation != generation_ || isClosed()) return;
  loading_ = false;
  if (Factory()) element_ = Factory()(page_);
  if (!element_) {
    auto placeholder = std::make_unique<CPDFlashPlaceholder>(page_);
    if (next_notice_ != nullptr) placeholder->SetNotice(next_notice_);
    element_ = std::move(placeholder);
  }
  next_notice_ = nullptr;
  element_->changed = [this] { SetNeedsDisplay(); };
  // The placeholder draws the box; no page of the engine covers it.
  ShowPage(false);
  SetNeedsDisplay();
  if (CPDWebFrameLoadDelegate* d = frameLoadDelegate()) d->webView_didFinishLoadForFrame(this, true);
}

FlashScriptValue CPDFlashView::callWebScriptMethod(const std::string& name, const std::vector<FlashScriptValue>& args) {
  if (!element_) return {};
  FlashScriptValue result = element_->CallFunction(name, args);
  // A call may start, stop or move the driven movie.
  if (driven_) DriveTick();
  return result;
}

std::string CPDFlashView::stringByEvaluatingJavaScriptFromString(const std::string& expression) {
  if (!element_) return {};
  return element_->Evaluate(expression);
}

platform::ui::View* CPDFlashView::HitTest(platform::gfx::Point point) {
  if (!mouseEnable()) return nullptr;
  return CPDWebView::HitTest(point);
}

void CPDFlashView::Draw(platform::gfx::Context& context, const platform::gfx::Rect&) {
  context.SetFillColor(platform::gfx::Color::Black());
  context.FillRect(bounds());
  if (element_) element_->Draw(context);
}
