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

// The element of a runtime page. A call the page does not answer within
// the bound is given up, and so is every later call to that page (it
// answers nothing): a page whose script never ends cannot hold up the
// player more than once.
class CPDFlashRuntimeElement : public CPDFlashScriptElement {
 public:
  static constexpr std::chrono::milliseconds kCallLimit{3000};

  explicit CPDFlashRuntimeElement(platform::ui::WebPage& page) : page_(page) {}
  // Driven pages are told this clock's time (ms) before every call.
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // Told once, when a call is given up.
  void SetStuckHandler(std::function<void()> stuck) { on_stuck_ = std::move(stuck); }
  FlashScriptValue CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) override;
  std::string Evaluate(const std::string& expression) override;
  bool stuck() const { return stuck_; }

 private:
  FlashScriptValue Run(const std::string& script);

  platform::ui::WebPage& page_;
  std::function<double()> clock_;
  std::function<void()> on_stuck_;
  bool stuck_ = false;
};

// A script value as text, as the page's engine gives it: numbers in their
// shortest form ("5", "2.5"), true/false, nothing for undefined.
std::string FlashScriptText(const FlashScriptValue& value);
// name(args...) with the arguments as script literals.
std::string FlashScriptCall(const std::string& name, const std::vector<FlashScriptValue>& args);
