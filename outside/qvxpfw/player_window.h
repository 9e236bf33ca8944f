// The window of one play. The views of the document, share and video
// plug-ins take the main area; every other channel sits in a titled panel
// of a side column (with no main view the panels fill the window in as few
// rows as keep each at least kMinPanelWidth wide). A seek bar along the bottom shows the current and total
// time and jumps where it is clicked; a status line says when the play
// waits for data or a plug-in failed. The layout follows every resize, and
// a headless snapshot is the same layout at the configured size.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "outside/qvxpfw/plugin_policy.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
struct KeyEvent;
class View;
class Window;
}  // namespace platform::ui

namespace qvxpfw {

class PlayerWindow {
 public:
  static constexpr double kSeekBarHeight = 22;
  static constexpr double kTitleHeight = 18;
  static constexpr double kSideColumnShare = 0.3;
  static constexpr double kMinPanelWidth = 300;

  // Where each channel's panel goes in a window of that size, in channel
  // order; main[i] says whether channel i's view takes the main area.
  static std::vector<platform::gfx::Rect> LayOut(const std::vector<bool>& main, platform::gfx::Size size);

  struct Callbacks {
    std::function<bool(const platform::ui::KeyEvent&)> on_key;  // keys no channel took
    std::function<void(uint32_t ms)> on_seek;                    // a click on the seek bar
    std::function<void()> on_close;
  };

  PlayerWindow(platform::ui::WindowBackendKind backend, platform::gfx::Size size, Callbacks callbacks);
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  // A panel for one channel; returns the view its plug-in lives in.
  platform::ui::View* AddChannel(const PluginPolicy& policy, const std::string& bundle);
  // Shown after the panel's title, e.g. "waiting for data" or "failed".
  void SetChannelNote(size_t index, const std::string& note);
  void SetStatus(const std::string& status);
  void ShowTime(uint32_t now_ms, uint32_t end_ms);
  void Show();
  bool SavePng(const std::string& path);

  platform::ui::Window& window() { return *window_; }
  // The view a channel's plug-in lives in, in channel order.
  platform::ui::View* channel_view(size_t index) const;
  const std::string& channel_title(size_t index) const;
  const std::string& channel_note(size_t index) const;
  // The panel (title and body) around it.
  platform::ui::View* channel_panel(size_t index) const;
  platform::ui::View* seek_bar() const;
  // The seek bar's track in window coordinates: a click at x jumps to
  // (x - left) / width of the play.
  platform::gfx::Rect SeekTrackInWindow() const;
  const std::string& status() const { return status_; }

 private:
  class RootView;
  class PanelView;
  class SeekBarView;

  std::unique_ptr<platform::ui::Window> window_;
  RootView* root_ = nullptr;  // owned by the window's content view
  std::string status_;
};

}  // namespace qvxpfw

namespace qvxpfw {
// A play time as M:SS, or H:MM:SS from an hour on.
std::string FormatPlayTime(uint32_t ms);
}  // namespace qvxpfw
