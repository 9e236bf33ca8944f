// Small helpers every painter of the renderer shares.
#pragma once

#include <cstdint>

#include "platform/gfx/context.h"

namespace GdiplusRender {

// Saves the graphics state and restores it on every way out.
class SavedState {
 public:
  explicit SavedState(platform::gfx::Context& ctx) : m_ctx(ctx) { m_ctx.Save(); }
  ~SavedState() { m_ctx.Restore(); }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;

 private:
  platform::gfx::Context& m_ctx;
};

// Truncated towards zero and held to the int32 range (NaN: 0).
inline int32_t Truncated(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace GdiplusRender
