// What the shape-member tests share: fill, line, shadow and 3-D records,
// a fixture drawing into a recording context in pixels, and readers of the
// recorded paths and their bounds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "documentshare/zpdf/mppt/pdpptfl.h"
#include "documentshare/zpdf/mppt/pdpptfl_fill.h"
#include "documentshare/zpdf/mppt/pdpptln.h"
#include "documentshare/zpdf/mppt/pdpptpy.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace pdpptwin::pytest {

using platform::gfx::RecordingContext;
using Kind = RecordingContext::OpKind;
using Pt = std::pair<int, int>;
using Pts = std::vector<Pt>;

inline tagPDPptFillFormat Solid(uint32_t color) {
  tagPDPptFillFormat f;
  std::memset(&f, 0, sizeof f);
  f.kind = 1;
  f.color.color = color;
  return f;
}
// Starts from a cleared solid record and changes only the kind, so nothing but the kind can decide
// how the fill is treated.
inline tagPDPptFillFormat NoFillOf(int kind) {
  tagPDPptFillFormat f = Solid(0);
  f.kind = kind;
  return f;
}
inline tagPDPptLineFormat Line() {
  tagPDPptLineFormat l{};
  l.dashStyle = 1;
  l.lineStyle = 1;
  l.pattern = kPptNone;
  l.width = 1;
  l.startArrowStyle = l.endArrowStyle = kPptNone;
  return l;
}
// The cleared effect record counts as not present, which leaves the preset type with its offset of
// 8 on both axes.
inline tagPDPptShadowFormat Shadow(int type) {
  tagPDPptShadowFormat s;
  std::memset(&s, 0, sizeof s);
  s.type = type;
  s.offsetX = s.offsetY = 8;
  s.color = 0x00FF00;
  return s;
}
inline tagPDPptThreeDFormat ThreeDOf(int kind) {
  tagPDPptThreeDFormat t;
  std::memset(&t, 0, sizeof t);
  t.kind = kind;
  return t;
}

class ShapeTest : public ::testing::Test {
 protected:
  // The rectangle reaches down to -1000, so shapes that turn or stick out to negative coordinates
  // still lie inside it.
  ShapeTest() : gc_(&rec_, PDFloatRect{-1000, -1000, 2000, 2000}, 0) { gc_.SetMapMode(GraphicContext::kMapPixels); }
  // Resets the state that outlives the fixture, so one test's line, fill or current GC cannot
  // carry over into the next.
  void TearDown() override {
    ResetLineStateForTesting();
    ResetFillStateForTesting();
    DvSetCurrentGC(nullptr);
  }
  // Every filled or stroked path, as its figures' points.
  std::vector<Pts> Paths(Kind kind) const {
    // Gives one point list per path of the wanted kind, with the path's figures run together in
    // it.
    std::vector<Pts> out;
    Pts current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) {
        const auto p = op.transform.Apply(op.points[0]);
        current.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      if (op.kind == Kind::kFillPath || op.kind == Kind::kStrokePath) {
        if (op.kind == kind) out.push_back(current);
        // Emptied after either kind, not just the wanted one; otherwise a list of strokes would
        // begin with the points of the fill before it.
        current.clear();
      }
    }
    return out;
  }
  // Figures of each filled path: the points from each move-to on.
  std::vector<std::vector<Pts>> FillFigures() const {
    std::vector<std::vector<Pts>> out;
    std::vector<Pts> current;
    for (const auto& op : rec_.ops()) {
      if (op.kind == Kind::kBeginPath) current.clear();
      if (op.kind == Kind::kMoveTo) current.emplace_back();
      // A line-to with no move-to before it has no figure to join and is skipped, since back()
      // needs a list that is not empty.
      if ((op.kind == Kind::kMoveTo || op.kind == Kind::kLineTo) && !current.empty()) {
        const auto p = op.transform.Apply(op.points[0]);
        current.back().push_back({int(std::lround(p.x)), int(std::lround(p.y))});
      }
      // The comma keeps both steps under the one condition: the figures are copied out first and
      // emptied afterwards.
      if (op.kind == Kind::kFillPath) out.push_back(current), current.clear();
      if (op.kind == Kind::kStrokePath) current.clear();
    }
    return out;
  }
  size_t Count(Kind kind) const { return rec_.OpsOfKind(kind).size(); }
  // Assigning a fresh recorder keeps rec_ at the same address, so the pointer held through gc_
  // still reaches it.
  void Clear() { rec_ = RecordingContext(); }

  // Must stay declared above gc_, whose constructor is given its address.
  RecordingContext rec_;
  GraphicContext gc_;
};

struct Box {
  int l, t, r, b;
};
inline Box Bounds(const Pts& p) {
  // The limits start inside out, so the first point sets all four of them. An empty list returns
  // them unchanged, with l greater than r.
  Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const auto& [x, y] : p) b.l = std::min(b.l, x), b.t = std::min(b.t, y), b.r = std::max(b.r, x), b.b = std::max(b.b, y);
  return b;
}
inline bool operator==(const Box& a, const Box& b) { return a.l == b.l && a.t == b.t && a.r == b.r && a.b == b.b; }
// Lets a failed EXPECT_EQ show the four edges; without it gtest would print the raw bytes of the
// box.
inline std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.l << "," << b.t << "," << b.r << "," << b.b << ")";
}

}  // namespace pdpptwin::pytest
