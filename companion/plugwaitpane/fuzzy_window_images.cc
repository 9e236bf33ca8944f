/*
 * Turns an image kind into a flat grey picture: LookOf supplies the size and two grey levels, and
 * FuzzyWindowImage fills the area and leaves a one-pixel frame in the border level.
 */
#include "companion/plugwaitpane/fuzzy_window_images.h"

namespace {

struct Look {
  int width, height;
  uint8_t fill, border;  // grey levels
};

Look LookOf(FuzzyImageKind kind) {
  switch (kind) {
    case FuzzyImageKind::kWarning: return {16, 16, 0xf0, 0xc0};
    case FuzzyImageKind::kQuickStart: return {140, 54, 0xfd, 0xe4};
    case FuzzyImageKind::kEndMeeting: return {120, 32, 0xf4, 0xe0};
    case FuzzyImageKind::kConnectToAudio:
    case FuzzyImageKind::kShareFile:
    case FuzzyImageKind::kInviteAndRemind: return {200, 150, 0xf7, 0xe8};
    case FuzzyImageKind::kParticipants: return {96, 30, 0xf2, 0xe2};
    case FuzzyImageKind::kChat: return {60, 30, 0xf2, 0xe2};
    case FuzzyImageKind::kNotes: return {64, 30, 0xf2, 0xe2};
    case FuzzyImageKind::kRecord: return {30, 30, 0xee, 0xe0};
    case FuzzyImageKind::kArrow: return {24, 50, 0xf0, 0xe6};
    case FuzzyImageKind::kPListParticipant1: return {200, 40, 0xf6, 0xe6};
    case FuzzyImageKind::kPListParticipant2: return {80, 40, 0xf6, 0xe6};
    case FuzzyImageKind::kPListPresenter1: return {200, 30, 0xf6, 0xe6};
    case FuzzyImageKind::kPListPresenter2: return {80, 30, 0xf6, 0xe6};
  }
  // Reached for a value outside the enum. A single white pixel keeps the image from being empty,
  // so the pixel loop still runs once.
  return {1, 1, 0xff, 0xff};
}

}  // namespace

platform::gfx::Image FuzzyWindowImage(FuzzyImageKind kind) {
  const Look look = LookOf(kind);
  platform::gfx::Image image(look.width, look.height);
  for (int y = 0; y < look.height; ++y) {
    for (int x = 0; x < look.width; ++x) {
      // For kRecord, 30 by 30, columns and rows 0 and 29 are border and 1 to 28 are fill.
      const bool edge = x == 0 || y == 0 || x == look.width - 1 || y == look.height - 1;
      const uint8_t g = edge ? look.border : look.fill;
      image.SetPixel(x, y, {g, g, g, 255});
    }
  }
  return image;
}
