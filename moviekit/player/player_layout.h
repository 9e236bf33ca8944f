// The movie player's geometry as pure functions of sizes: the status-code
// table (what each code allows), the movie box that keeps a 4:3 frame
// around the picture in either fit mode, when the fit button may be
// enabled, where a small picture goes, where an embedded player's control
// bar window goes, and the moves of the control bar's controls when some
// are hidden. Coordinates are the platform's y-up ones of the Parts.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/export.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"

extern "C" {
QVX_EXPORT extern const int AVMinEmbedControlbarWidth;   // 252
QVX_EXPORT extern const int AVMinEmbedControlbarHeight;  // 32
}

namespace moviekit {

// What one status code allows; every test of codes reads this.
struct PlayerStatusRule {
  int32_t code;
  bool control_bar;         // the status part of canShowControlbar
  bool importing_success;   // importingSuccess
  bool pictures_forwarded;  // a source hands pictures on
  bool fit_button;          // the fit button may be enabled
};
// The rule of code; codes the table does not name allow nothing but
// importing.
QVX_EXPORT PlayerStatusRule StatusRule(int32_t code);

inline constexpr platform::gfx::Size kDefaultPictureSize{480, 360};
inline constexpr double kBoxMargin = 10;
inline constexpr double kFitSlack = 20;
inline constexpr double kSlotWidth = 29;

// The 4:3 box around a picture of w x h.
QVX_EXPORT platform::gfx::Size FourThreeBox(platform::gfx::Size picture);

// The movie box's frame in a space of SW x SH (fit mode 0: fit to view,
// 1: natural size), the bar's height included; truncated. Nothing for a
// picture or space without area.
QVX_EXPORT std::optional<platform::gfx::Rect> MovieBoxFrame(platform::gfx::Size picture, platform::gfx::Size space,
                                                          double bar_height, int32_t fit_mode);

// Whether the fit button may be enabled.
QVX_EXPORT bool FitButtonEnabled(int32_t status, platform::gfx::Size box, platform::gfx::Size natural,
                                 platform::gfx::Size space, double bar_height, int32_t fit_mode);

// A picture smaller than 480 x 360 in its view's superview of size P:
// centred at its own size in natural-size mode, else filling P; nothing
// for other sizes.
QVX_EXPORT std::optional<platform::gfx::Rect> SmallPictureFrame(platform::gfx::Size picture,
                                                              platform::gfx::Size superview, bool full_screen,
                                                              int32_t fit_mode);

// The embedded control bar window's screen frame from the visible part V
// of the host view (screen coordinates, y up), the host view's frame size
// F, the enclosing view's visible part P (screen) and whether V was cut
// off below. Nothing for a V of no size.
QVX_EXPORT std::optional<platform::gfx::Rect> EmbedControlbarFrame(platform::gfx::Rect visible,
                                                                 platform::gfx::Size host, platform::gfx::Rect outer,
                                                                 bool clipped_below);

// The control bar's controls, left to right, with their hidden states.
struct ControlBarLayout {
  struct Item {
    platform::gfx::Rect frame;
    bool hidden = false;
    bool present = true;
  };
  Item start, slider, time, mute, volume, unmute, fit, full;
};

// The moves of the control bar when controls go (each a no-op when its
// condition does not hold).
QVX_EXPORT void HideFullscreenButton(ControlBarLayout& bar);
QVX_EXPORT void SetFitButtonHidden(ControlBarLayout& bar, bool hidden);
QVX_EXPORT void SetVolumeUIHidden(ControlBarLayout& bar);
QVX_EXPORT void SetTimeDisplayUIHidden(ControlBarLayout& bar);

}  // namespace moviekit
