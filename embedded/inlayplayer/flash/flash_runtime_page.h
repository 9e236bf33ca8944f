// A Flash movie's page shown by the web engine with the Flash runtime: the
// runtime's script and our bridge (which makes the embed element answer the
// page's scripting calls from the movie) go in as user scripts, so the page
// text stays the template's. Calls into the page are answered before they
// return: the engine runs until the page answers, within a bound. Main
// thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/pd_flash_view.h"

namespace platform::ui {
class WebPage;
}

// The scripts a runtime page needs, read once from the bundle's resources;
// null when the runtime has not been installed (said once on stderr, with
// what to install).
struct FlashRuntimeScripts {
  std::string runtime;
  std::string bridge;
};
const FlashRuntimeScripts* LoadFlashRuntimeScripts();
// Where the scripts are read from instead of the bundle's resources ("":
// the bundle's again); the scripts are read again on the next use.
void SetFlashRuntimeFolderForTesting(const std::string& folder);

// The name the bridge posts the movie's state to: "loaded N" (N frames) or
// "failed: why".
inline constexpr char kFlashBridgeHandler[] = "qvxflash";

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
  // When the page last told its state (steady clock), for its liveness.
  std::chrono::steady_clock::time_point lastTold() const { return last_told_; }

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
  std::chrono::steady_clock::time_point last_told_;
};

// A script value as text, as the page's engine gives it: numbers in their
// shortest form ("5", "2.5"), true/false, nothing for undefined.
std::string FlashScriptText(const FlashScriptValue& value);
// name(args...) with the arguments as script literals.
std::string FlashScriptCall(const std::string& name, const std::vector<FlashScriptValue>& args);
