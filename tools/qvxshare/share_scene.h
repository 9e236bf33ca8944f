// The shared application of the sample meeting: a window of 1280 x 800 in
// which a drawing is made, photo-like tiles are placed, a pattern brush
// fills an area, a region is scrolled and a stretch comes as DLC screen
// blocks, lines are typed into an editor and a photo comes as lossy blocks,
// with the pointer moving and changing shape. It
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
// When the presenter clicks into the editor, from the share's start.
constexpr uint32_t kEditorClickMs = 26000;

// One drawing step of the scene, at a time counted from the share's start.
struct ShareStep {
  // kBlocks: a screen area as DLC blocks of 64 x 64 in mode `dlc` (12
  // lossless, 11 lossy).
  // kText: `text` in `rgb` at height `height` (pixels per em) with its top
  // at (x, y), in the editor's face, over what is there.
  // kLine: a pen of width 1 from (x, y) to (x + width, y + height), one of
  // them 0, both end pixels drawn.
  // kPointerShape: a mono pointer of width x height with its hot spot at
  // (x, y); pixels are kTransparent, kBlack, kWhite or kInverted.
  enum class Kind { kFill, kPattern, kBitmap, kCopy, kPointer, kBlocks, kLine, kPointerShape, kText };
  static constexpr uint32_t kTransparent = 0, kBlack = 1, kWhite = 2, kInverted = 3;
  Kind kind = Kind::kFill;
  uint32_t at_ms = 0;
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t rgb = 0;                 // fill colour
  int source_x = 0, source_y = 0;  // copy source
  // Pattern cell (8 x 8) or bitmap: top-down 0xRRGGBB pixels, width x height.
  int pixels_width = 0, pixels_height = 0;
  std::vector<uint32_t> pixels;
  int dlc = 12;
  std::string text;
};

// The editor's face.
constexpr const char* kEditorFace = "DejaVu Sans";

// The scene's steps, in time order; it lasts ShareSceneLength() ms.
std::vector<ShareStep> SampleShareScene();
uint32_t ShareSceneLength();

// The scene as script lines for channel, from start_ms on: the desktop's
// size first, then one share_send record per step time.
std::string ShareSceneScript(const std::vector<ShareStep>& steps, int channel, uint32_t start_ms);

// The shared desktop as the steps up to and including at_ms (from the
// share's start) leave it.
platform::gfx::Image ReferenceScreen(const std::vector<ShareStep>& steps, uint32_t at_ms);

// The pointer the steps up to at_ms show, drawn over image the way a mono
// pointer is (its masks: transparent, black, white or inverted pixels);
// nothing while no shape or no position is known.
void DrawPointer(const std::vector<ShareStep>& steps, uint32_t at_ms, platform::gfx::Image& image);

// Where a played screen may differ from the reference at at_ms, one byte a
// pixel, rows from the top: kExact, kNear (within kNearest per channel: a
// lossy area) or kGlyphEdge (a text glyph's pixels and those next to them,
// which are not bounded).
enum Zone : uint8_t { kExact = 0, kNear = 1, kGlyphEdge = 2 };
constexpr int kNearest = 48;
constexpr double kMeanMost = 2.0;
std::vector<uint8_t> ToleranceZones(const std::vector<ShareStep>& steps, uint32_t at_ms);

// How a played screen (its share area from (left, top)) compares with the
// reference within the zones.
struct Closeness {
  int inexact = 0;       // kExact pixels that differ at all
  int far = 0;           // pixels outside glyph edges off by more than kNearest
  // Mean absolute difference per channel over the lossy areas (kNear) and
  // over the glyph edges, and how many pixels each has.
  double mean[3] = {}, glyph_mean[3] = {};
  int near_pixels = 0, glyph_pixels = 0;
  bool Holds() const {
    for (int k = 0; k < 3; ++k)
      if (mean[k] > kMeanMost || glyph_mean[k] > kMeanMost) return false;
    return inexact == 0 && far == 0;
  }
};
Closeness Compare(const platform::gfx::Image& shown, int left, int top, const platform::gfx::Image& reference,
                  const std::vector<uint8_t>& zones);

}  // namespace qvxshare
