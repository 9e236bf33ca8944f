// The window of one play. A menu strip along the top (File: Open), the
// control bar along the bottom, and between them the main area and the
// side column, split by a divider the user can drag.
//
// The views of the document, share and video plug-ins take the main area,
// side by side; every other channel sits in a titled panel of the side
// column, one under another, each as tall as its share of the column and
// never less than kMinPanelHeight; a panel of text with nothing in it yet
// is only its title. In a column too short for them all, a panel read as a
// whole keeps its text's height and the others shrink alike, down to
// kCrowdedPanelHeight (the column scrolls only when even that does not fit).
// A channel whose plug-in put nothing in its view takes no panel; so does
// one whose policy says it has none. With no main view the panels fill the
// window in as few rows as keep each at least kMinPanelWidth wide.
//
// The control bar: play/pause (its picture shows what a click does), back
// and forward 10 s, the seek bar (a click jumps; a drag scrubs, the play
// position set on release), the time and the length, mute and volume, and
// the status (waiting for data). Keys: Space, Left/Right 10 s, Home, End,
// Up/Down volume, M mute, F11 full screen (Escape leaves it), Ctrl+O open;
// a double click on the main area toggles full screen too, which shows the
// main area alone over the whole screen.
//
// With no channel at all the window invites a recording: an Open button and
// a drop target. The layout follows every resize at once; a headless
// snapshot is the same layout at the configured size. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/qvxpfw/plugin_policy.h"
#include "platform/base/notification_center.h"
#include "platform/gfx/color.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"
#include "platform/ui/window_system.h"

namespace platform::ui {
struct KeyEvent;
class View;
class Window;
}  // namespace platform::ui

namespace qvxpfw {

// The file types the Open panel offers.
inline constexpr const char* kRecordingExtensions[] = {"qvxrec"};

class PlayerWindow {
 public:
  static constexpr double kMenuBarHeight = 20;
  static constexpr double kControlBarHeight = 34;
  static constexpr double kTitleHeight = 18;
  static constexpr double kSideColumnShare = 0.3;
  // A wide window gives the main area what the column would not use.
  static constexpr double kMaxSideWidth = 480;
  static constexpr double kMinSideWidth = 180;
  static constexpr double kMinMainWidth = 320;
  static constexpr double kDividerWidth = 6;
  static constexpr double kMinPanelHeight = 80;
  // Its title and a line: the least a crowded column shrinks a panel to.
  static constexpr double kCrowdedPanelHeight = kTitleHeight + 18;
  static constexpr double kMinPanelWidth = 300;
  static constexpr uint32_t kStepMs = 10000;
  static constexpr double kVolumeStep = 0.1;

  // Below this a main view beside (or under) a fitted one is not made.
  static constexpr double kMinBesideFitted = 160;
  // At most this part of the column goes to a panel of a height of its own.
  static constexpr double kMaxFixedPanelShare = 0.4;
  // What a view of the main area shows where its channel shows nothing
  // (not started yet, or after a jump back before its start): the grey of
  // an empty document area.
  static constexpr platform::gfx::Color kEmptyMainView{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};

  // One channel's place in the layout.
  struct Slot {
    bool main = false;
    double share = 1;  // of the side column's height; 0 takes no place
    // A side panel as tall as this asks for its width (the whole panel,
    // title included), up to kMaxFixedPanelShare of the column's height.
    double (*height_for_width)(double width) = nullptr;
    // A main view's content (width / height of the body under its title):
    // beside another main view it gets the largest box of that shape the
    // area allows, the others the rest; alone it gets the whole area (and
    // fits its content inside). 0: unknown, equal columns.
    double aspect = 0;
    // That content's own width in pixels (0: unknown). Where the box of
    // its shape would show it below kLeastReadableScale and leave more
    // than kMostEmptyFitted of the area's side empty, the view takes the
    // whole side instead (it fills it, scrolling across the rest).
    double content_width = 0;
    // A side panel never lower than this (0: kMinPanelHeight).
    double min_height = 0;
    // The least a crowded column shrinks this side panel to, when more
    // than the others get (0: kCrowdedPanelHeight): a table's title row
    // and one row.
    double crowded_height = 0;
    // A side panel of messages: its height with its last message whole
    // (title included), which a crowded column keeps (up to
    // kMinPanelHeight) where it scrolls anyway or fits with it. 0: none.
    double message_height = 0;
    // A side panel of text holding nothing yet: only its title, so the
    // panels that hold something get the room.
    bool holds_nothing = false;
    // A side panel read as a whole: its height with all its text shown
    // (title included), kept up to kMaxFixedPanelShare of the column;
    // 0: none.
    double whole_height = 0;
  };
  struct Layout {
    platform::gfx::Rect main_area;  // root coordinates
    platform::gfx::Rect divider;    // empty without a side column
    platform::gfx::Rect side;       // the side column's frame
    double side_content_height = 0;
    // Per slot: main panels in root coordinates, side panels in the
    // column's content coordinates.
    std::vector<platform::gfx::Rect> panels;
  };
  // The layout of the area between the menu strip and the control bar (or
  // the whole size in full screen). side_width: where the divider was put
  // (clamped); none: kSideColumnShare of the width, up to kMaxSideWidth.
  // In full screen, solo
  // names the one main view shown (none: every main view).
  static Layout LayOut(const std::vector<Slot>& slots, platform::gfx::Size size, std::optional<double> side_width,
                       bool full_screen, std::optional<size_t> solo = std::nullopt);

  // Each channel's panel in window coordinates in a window of that size, as
  // a play lays them out before any scroll or drag (for those who measure
  // snapshots); empty for a channel that takes no place. A main view placed
  // only while shown takes a place when shown says so (by index); a main
  // view fitted to its content has the shape aspects says (by index); a
  // side panel holds nothing yet when empty says so (by index). A panel
  // read as a whole is laid out as though its text took no more than its
  // least height.
  static std::vector<platform::gfx::Rect> PanelsInWindow(const std::vector<PluginPolicy>& policies,
                                                         platform::gfx::Size window,
                                                         const std::vector<bool>& shown = {},
                                                         const std::vector<double>& aspects = {},
                                                         const std::vector<bool>& empty = {});

  struct Callbacks {
    std::function<bool(const platform::ui::KeyEvent&)> on_key;  // keys neither a channel nor the window took
    std::function<void()> on_play_pause;
    std::function<void(uint32_t ms)> on_seek;   // a click, a step, a key, the end of a drag
    std::function<void(uint32_t ms)> on_scrub;  // the seek bar dragged there
    std::function<void(double volume)> on_volume;  // 0..1
    std::function<void(bool muted)> on_mute;
    std::function<void(const std::string& path)> on_open;  // chosen in the Open panel or dropped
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
  // Also lays the panels out again when a plug-in filled or emptied its view.
  void ShowTime(uint32_t now_ms, uint32_t end_ms);
  void ShowPlaying(bool playing);
  void ShowVolume(double volume, bool muted);
  // The recording's name in the title bar.
  void SetTitle(const std::string& title);
  void Show();
  bool SavePng(const std::string& path, std::string* error = nullptr);

  // Full screen: the main area alone, over the whole window; with a
  // channel named, that channel's view alone.
  void SetFullScreen(bool on, std::optional<size_t> solo = std::nullopt);
  bool full_screen() const { return full_screen_; }
  // The Open panel, filtered to recordings; a chosen file goes to on_open.
  void RunOpenPanel();

  platform::ui::Window& window() { return *window_; }
  // The view a channel's plug-in lives in, in channel order.
  platform::ui::View* channel_view(size_t index) const;
  const std::string& channel_title(size_t index) const;
  const std::string& channel_note(size_t index) const;
  // The panel (title and body) around it; hidden while it takes no place.
  platform::ui::View* channel_panel(size_t index) const;
  platform::ui::View* control_bar() const;
  platform::ui::View* divider() const;
  platform::ui::View* main_area() const;
  platform::ui::View* side_column() const;
  // The seek bar's track in window coordinates: a click at x jumps to
  // (x - left) / width of the play.
  platform::gfx::Rect SeekTrackInWindow() const;
  // The play/pause button, the step buttons and mute in window coordinates.
  platform::gfx::Rect PlayButtonInWindow() const;
  platform::gfx::Rect BackButtonInWindow() const;
  platform::gfx::Rect ForwardButtonInWindow() const;
  platform::gfx::Rect MuteButtonInWindow() const;
  platform::gfx::Rect VolumeTrackInWindow() const;
  platform::gfx::Rect OpenButtonInWindow() const;
  platform::gfx::Rect FileMenuInWindow() const;
  // What the play button shows: the pause picture while playing.
  bool shows_pause() const;
  const std::string& status() const { return status_; }

 private:
  class RootView;
  class PanelView;
  class ControlBarView;
  class DividerView;
  class MenuStripView;
  class StartView;

  void Relayout();
  bool HandleKey(const platform::ui::KeyEvent& e);
  void StepVolume(double delta);

  Callbacks callbacks_;
  std::unique_ptr<platform::ui::Window> window_;
  RootView* root_ = nullptr;  // owned by the window's content view
  std::unique_ptr<platform::ui::View> side_content_owner_;  // the side column's content
  std::string status_;
  bool full_screen_ = false;
  uint32_t now_ms_ = 0;
  uint32_t end_ms_ = 0;
  double volume_ = 1;
  bool muted_ = false;
  platform::ScopedObserver content_observer_;
};

// A play time as M:SS, or H:MM:SS from an hour on.
std::string FormatPlayTime(uint32_t ms);

}  // namespace qvxpfw
