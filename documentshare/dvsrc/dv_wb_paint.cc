#include "documentshare/dvsrc/dv_wb_paint.h"

#include <algorithm>

namespace {

bool IsQuarterTurn(int degree) { return degree == 90 || degree == 270; }

// The turns in single precision, as the screen receives them.
constexpr float kQuarter = 1.5707964f, kHalf = 3.1415927f, kThreeQuarters = 4.712389f;

}  // namespace

void DvPaintBufferSize(int32_t w, int32_t h, int32_t clientW, int32_t clientH, int degree, bool centred,
                       int32_t& bw, int32_t& bh) {
  const bool quarter = IsQuarterTurn(degree);
  if (centred) {
    if (degree == 0 || degree == 180 || quarter) {
      bw = std::max(quarter ? clientH : clientW, w);
      bh = std::max(quarter ? clientW : clientH, h);
    } else {
      bw = w;
      bh = h;
    }
    return;
  }
  if (clientW > (quarter ? h : w)) {
    bw = quarter ? clientH : clientW;
    bh = quarter ? clientW : clientH;
  } else {
    bw = w;
    bh = h;
  }
}

DvPageTurn DvPageTurnFor(int32_t w, int32_t h, int32_t clientW, int32_t clientH, int degree, bool centred) {
  DvPageTurn t;
  switch (degree) {
    case 90:
      t = {static_cast<double>(centred ? std::max(h, clientW) : h), 0, kQuarter, true};
      break;
    case 180:
      t = {static_cast<double>(centred ? std::max(w, clientW) : w),
           static_cast<double>(centred ? std::max(h, clientH) : h), kHalf, true};
      break;
    case 270:
      t = {0, static_cast<double>(centred ? std::max(w, clientH) : w), kThreeQuarters, true};
      break;
    default: break;
  }
  return t;
}

void DvApplyPageTurn(platform::gfx::Context& context, const DvPageTurn& turn) {
  if (!turn.turned) return;
  context.Translate(turn.tx, turn.ty);
  context.Rotate(turn.radians);
}

bool DvUsesSnapshotPath(bool hasSnapshot, int degree, bool isQuickStartDoc) {
  return hasSnapshot && degree == 0 && !isQuickStartDoc;
}
