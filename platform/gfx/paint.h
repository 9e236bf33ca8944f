// What a Context paints with beyond a plain colour: line style, fill rules,
// blend modes, gradients and shadows.
#pragma once

#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/point.h"
#include "platform/gfx/size.h"

namespace platform::gfx {

enum class FillRule { kWinding, kEvenOdd };
enum class LineCap { kButt, kRound, kSquare };
enum class LineJoin { kMiter, kRound, kBevel };

// Separable and non-separable blend modes, then the Porter-Duff ones the
// drawing code uses (clear, copy, xor), then plus-lighter: source and
// destination added, each channel saturating at 1.
enum class BlendMode {
  kNormal, kMultiply, kScreen, kOverlay, kDarken, kLighten, kColorDodge, kColorBurn,
  kHardLight, kSoftLight, kDifference, kExclusion, kHue, kSaturation, kColor, kLuminosity,
  kClear, kCopy, kXor, kPlusLighter,
};

// Colour stops at offsets from 0 to 1, in ascending order.
struct GradientStop {
  double offset = 0;
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
struct Gradient {
  std::vector<GradientStop> stops;
  // Whether the end colours continue before the start and after the end.
  bool extend_start = false;
  bool extend_end = false;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// One patch of a mesh gradient: three corners (a triangle) or four (a
// quadrilateral with straight sides), each with its colour; colours blend
// smoothly in between.
struct MeshPatch {
  std::vector<Point> corners;
  std::vector<Color> colors;
  friend bool operator==(const MeshPatch&, const MeshPatch&) = default;
};

// A shadow under what is painted: offset in device pixels (x right, y up,
// whichever way the user space runs), blur radius in device pixels and its
// colour. A colour with alpha 0 means no shadow.
struct Shadow {
  Size offset;
  double blur = 0;
  Color color = Color::Clear();
  bool active() const { return color.a > 0; }
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

}  // namespace platform::gfx
