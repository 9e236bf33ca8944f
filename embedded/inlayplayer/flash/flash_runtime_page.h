// A Flash movie's page shown by the web engine with the Flash runtime: the
// runtime's script and our bridge (which makes the embed element answer the
// page's scripting calls from the movie) go in as user scripts, so the page
// text stays the template's. Calls into the page are answered before they
// return: the engine runs until the page answers, within a bound. Main
// thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "embedded/inlayplayer/flash/pd_flash_view.h"
#include "platform/base/run_loop.h"

namespace platform::ui {
class WebPage;
}

// The scripts a runtime page needs, read once from the bundle's resources;
// null when the runtime has not been installed (said once on stderr, with
// what to install). The runtime's script is the guarded one
// (GuardFlashRuntime). libraries: the file addresses of the runtime's
// ActionScript 3 libraries, the page's to read; empty when they are not
// installed (such movies then fail, and say so).
struct FlashRuntimeScripts {
  std::string runtime;
  std::string bridge;
  std::vector<std::string> libraries;
};
const FlashRuntimeScripts* LoadFlashRuntimeScripts();
// Where the scripts are read from instead of the bundle's resources ("":
// the bundle's again); the scripts are read again on the next use.
void SetFlashRuntimeFolderForTesting(const std::string& folder);

// The name the bridge posts the movie's state to: "loaded N" (N frames) or
// "failed: why".
inline constexpr char kFlashBridgeHandler[] = "qvxflash";

// The runtime's library files, in its builtins folder of the resources.
inline constexpr const char* kFlashRuntimeLibraries[] = {"builtin.abc", "playerglobal.abcs", "playerglobal.json",
                                                         "avmplus.abc"};

// The runtime's script with its ways out of the page taken over by the
// guard's (guard: a script function expression given the libraries, by
// name, as an object of file addresses): its external calls and its
// script evaluation go to the guard, and so do its fetches. Null when the
// runtime does not hold each of those ways exactly where this version has
// them: such a runtime is not run.
std::optional<std::string> GuardFlashRuntime(const std::string& runtime, const std::string& guard,
                                             const std::map<std::string, std::string>& libraries);

// What the page posts and answers, read strictly: the whole text, numbers
// in range, at most kFlashMessageLimit bytes (longer ones say nothing).
inline constexpr size_t kFlashMessageLimit = 1024;
// "loaded FRAMES RATE": frames 0..65535, a rate above 0 and at most 256.
struct FlashLoaded {
  int frames = 0;
  double rate = 0;
};
std::optional<FlashLoaded> ParseFlashLoaded(std::string_view message);
// The driven movie's tick: "FRAME DRAWN PLAYING NEXT", frame 0..65534,
// DRAWN and PLAYING 0 or 1, NEXT -1 (not playing) or 1..3600000 ms.
struct FlashTick {
  int frame = 0;
  bool drawn = false;
  bool playing = false;
  int next_ms = -1;
};
std::optional<FlashTick> ParseFlashTick(std::string_view answer);
// The least time to the next tick after one the clock fired, from the
// movie's rate as its load told: half a frame, at least 1 ms. A tick fired
// by the clock falls on a frame's time, so the next frame is a whole frame
// away; a sooner time is not the movie's.
int FlashTickFloorMs(double rate);

// The movie file at path is not played when its compressed body cannot be
// what its header claims: a length past what the body can inflate to, or
// past kFlashMovieLimit. Why, for a message; empty when it may be played
// (or cannot be read: its page says so then).
inline constexpr uint64_t kFlashMovieLimit = 256ull << 20;
std::string FlashMovieRefusal(const std::string& path);
// The local path of a file: address ("" for any other).
std::string FlashMoviePath(const std::string& url);

// Whether what a movie shows follows from its main timeline's place alone:
// no scripts anywhere (frame and init actions, ActionScript 3 code, clip
// events, buttons), no sprite with frames of its own, no video or streamed
// sound, nothing else it does not know. Driven, such a movie goes straight
// to the frame due when it is looked at or called, instead of running each
// frame as it comes. A movie it cannot read whole (cut short, compressed
// with LZMA, or past kFlashMovieScanLimit) is not.
inline constexpr uint64_t kFlashMovieScanLimit = 32ull << 20;
bool SwfFollowsItsTimeline(std::span<const uint8_t> movie);
bool FlashMovieFollowsItsTimeline(const std::string& path);

// The element of a runtime page. Functions of the page are called without
// waiting (a movie page's return nothing); expressions are waited for. An
// expression the page does not answer within the bound is given up, and so
// is every later call to that page (it answers nothing): a page whose
// script never ends cannot hold up the player more than once.
class CPDFlashRuntimeElement : public CPDFlashScriptElement {
 public:
  static constexpr std::chrono::milliseconds kCallLimit{3000};

  explicit CPDFlashRuntimeElement(platform::ui::WebPage& page) : page_(page) {}
  // Driven pages are told this clock's time (ms) before every call.
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // Told once, when a call is given up (the owner says so, naming the
  // movie).
  void SetStuckHandler(std::function<void()> stuck) { on_stuck_ = std::move(stuck); }
  FlashScriptValue CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) override;
  std::string Evaluate(const std::string& expression) override;
  bool stuck() const { return stuck_; }

  // A window's page: the element's own queries (IsPlaying, TotalFrames,
  // CurrentFrame) are answered from what the page last told of its state
  // and what was asked of it since, so that no call runs the run loop
  // while its caller works. frames: the movie's, as its load told.
  void AnswerFromToldState(int frames);
  // A state message of the page: "state FRAME PLAYING ASKED".
  void Told(const std::string& message);
  // Whether the state last told answers the last call made.
  bool caughtUp() const { return told_asked_ == asked_; }
  // When the page last told its state (the run loop's clock), for its
  // liveness.
  platform::Duration lastTold() const { return last_told_; }
  // How often the page tells its state at least while its movie stands and
  // nothing was asked of it since it last told (its bridge's beat; twice a
  // second otherwise, and at once after a call).
  static constexpr std::chrono::milliseconds kStandingBeat{4000};
  // How long the page may be silent, in any state, before it is taken for
  // one whose script does not end: its longest beat and more than the
  // stall a busy machine gives a process that runs (seconds) besides.
  static constexpr std::chrono::milliseconds kSilenceLimit{10000};
  static_assert(kSilenceLimit > kStandingBeat + std::chrono::seconds(5));
  // Whether it has been silent past the bound at now (the run loop's time).
  bool silentPastBound(platform::Duration now) const { return now - last_told_ > kSilenceLimit; }

 private:
  FlashScriptValue Run(const std::string& script);

  platform::ui::WebPage& page_;
  std::function<double()> clock_;
  std::function<void()> on_stuck_;
  bool stuck_ = false;
  // The told state, when queries are answered from it.
  bool told_state_ = false;
  int frames_ = 0, frame_ = 0;
  bool playing_ = false;
  unsigned asked_ = 0;       // calls made
  unsigned told_asked_ = 0;  // the calls the state last told knew of
  platform::Duration last_told_{};
};

// A script value as text, as the page's engine gives it: numbers in their
// shortest form ("5", "2.5"), true/false, nothing for undefined.
std::string FlashScriptText(const FlashScriptValue& value);
// name(args...) with the arguments as script literals.
std::string FlashScriptCall(const std::string& name, const std::vector<FlashScriptValue>& args);
