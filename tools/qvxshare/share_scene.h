// The shared application of the sample meeting: a window of 1280 x 800 in
// which a drawing is made, photo-like tiles are placed, a pattern brush
// fills an area, a region is scrolled and a stretch comes as DLC screen
// blocks, with the pointer moving. It
// comes out two ways from one list of steps: as recording-script lines
// that write the share through the send side (qvxrec's share_send word),
// and as the reference screen at a given time, drawn directly with the
// graphics layer, not through the share road.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace qvxshare {

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 800;

// One drawing step of the scene, at a time counted from the share's start.
struct ShareStep {
  // kBlocks: a screen area as DLC blocks of 64 x 64 (lossless mode 12).
  // kLine: a pen of width 1 from (x, y) to (x + width, y + height), one of
  // them 0, both end pixels drawn.
  enum class Kind { kFill, kPattern, kBitmap, kCopy, kPointer, kBlocks, kLine };
  Kind kind = Kind::kFill;
  uint32_t at_ms = 0;
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t rgb = 0;                 // fill colour
  int source_x = 0, source_y = 0;  // copy source
  // Pattern cell (8 x 8) or bitmap: top-down 0xRRGGBB pixels, width x height.
  int pixels_width = 0, pixels_height = 0;
  std::vector<uint32_t> pixels;
};

// The scene's steps, in time order; it lasts ShareSceneLength() ms.
std::vector<ShareStep> SampleShareScene();
uint32_t ShareSceneLength();

// The scene as script lines for channel, from start_ms on: the desktop's
// size first, then one share_send record per step time.
std::string ShareSceneScript(const std::vector<ShareStep>& steps, int channel, uint32_t start_ms);

// The shared desktop as the steps up to and including at_ms (from the
// share's start) leave it.
platform::gfx::Image ReferenceScreen(const std::vector<ShareStep>& steps, uint32_t at_ms);

}  // namespace qvxshare
