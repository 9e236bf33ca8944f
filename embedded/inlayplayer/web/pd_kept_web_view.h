// A loaded page kept past the player that showed it, for the next player
// of the same page to take up instead of loading it again: a jump away
// from a page with a web object and back onto it shows the page at once,
// in the web process it had. A keeper holds one page, hidden and in no
// view, and drops (closes) it once none has taken it for kKeepFor of the
// run loop's clock. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "embedded/inlayplayer/web/pd_web_view.h"
#include "platform/base/run_loop.h"

class CPDKeptWebView {
 public:
  static constexpr std::chrono::seconds kKeepFor{30};

  // Keeps view under key, with what a taker checks beside it (detail);
  // the page kept before is dropped.
  void Keep(std::unique_ptr<CPDWebView> view, std::string key, std::string detail = {});
  // The page kept, open and on this thread's run loop; null without one.
  CPDWebView* view() const;
  // Empty without a page.
  const std::string& key() const;
  const std::string& detail() const;
  // Hands the page over, shown again and its drop cancelled; null without
  // one (see view).
  std::unique_ptr<CPDWebView> Take();
  // For the keeper of one kind of view, which it gets back.
  template <class View>
  std::unique_ptr<View> TakeAs() {
    return std::unique_ptr<View>(static_cast<View*>(Take().release()));
  }
  // Closes the page kept, if any.
  void Drop();

 private:
  struct Kept;
  // Made with the first page kept, and never freed: a keeper of static
  // storage takes nothing before then (nor from a bundle unloaded
  // without a page kept), and a page kept at exit goes with the process.
  Kept* kept_ = nullptr;
};
