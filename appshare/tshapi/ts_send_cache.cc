#include "appshare/tshapi/ts_send_cache.h"

namespace {

int32_t Up(int32_t v, int32_t g) {
  const int32_t r = v % g;
  return v - r + (r > 0 ? g : 0);
}
int32_t Down(int32_t v, int32_t g) { return v - v % g; }

}  // namespace

int RectSnap2Grid(TSRect16* rect, int16_t gridWidth, int16_t gridHeight) {
  if (rect == nullptr || gridWidth <= 0 || gridHeight <= 0) return 0;
  const int32_t left = Up(rect->left, gridWidth), top = Up(rect->top, gridHeight);
  const int32_t right = Down(rect->right, gridWidth), bottom = Down(rect->bottom, gridHeight);
  rect->left = int16_t(left);
  rect->top = int16_t(top);
  if (right <= left || bottom <= top) {
    rect->right = rect->left;
    rect->bottom = rect->top;
    return 0;
  }
  rect->right = int16_t(right);
  rect->bottom = int16_t(bottom);
  return 1;
}
