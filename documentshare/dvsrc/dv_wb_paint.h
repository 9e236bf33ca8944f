// The page view's paint geometry: the size of the off-screen page buffer
// for a (turned, possibly centred) page, and the transform that turns the
// buffer's picture onto the screen. Pixels throughout.
#pragma once

#include <cstdint>

#include "platform/gfx/context.h"

// Buffer size for a page of w x h pixels turned by degree in a client of
// clientW x clientH. Centred: at least the client, seen turned. Not
// centred: the client (turned) when it is wider than the displayed page,
// else the page.
void DvPaintBufferSize(int32_t w, int32_t h, int32_t clientW, int32_t clientH, int degree, bool centred,
                       int32_t& bw, int32_t& bh);

// The screen transform of a turned page: translate, then rotate.
struct DvPageTurn {
  double tx = 0, ty = 0;
  double radians = 0;
  bool turned = false;  // false for 0 degrees (and any degree that is not a quarter turn)
};
DvPageTurn DvPageTurnFor(int32_t w, int32_t h, int32_t clientW, int32_t clientH, int degree, bool centred);
// Applies turn to context (nothing for an unturned page).
void DvApplyPageTurn(platform::gfx::Context& context, const DvPageTurn& turn);

// Whether a paint may repaint the page from its cached snapshot: only an
// unturned page of an ordinary document that has one.
bool DvUsesSnapshotPath(bool hasSnapshot, int degree, bool isQuickStartDoc);
