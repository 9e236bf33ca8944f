// Rounded-rectangle drawing shared by the controls and the popups.
#pragma once

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/path.h"
#include "platform/gfx/rect.h"

// Leaves a closed rounded rectangle as the context's current path (a new
// path), for the caller to fill or stroke: each corner an arc of `radius`
// tangent to its two sides, starting from the middle of the right side.
QVX_EXPORT void AddRoundedRectToPath(platform::gfx::Context& context, const platform::gfx::Rect& rect,
                                     float radius);

// Into the current context: a rounded box of the outer colour, and inside
// it, inset by the line width on every side, one of the inner colour whose
// corners are 0.7 line widths tighter. Nothing without a current context.
QVX_EXPORT void TndStrokeRoundRectWithBezierFill(const platform::gfx::Rect& rect, float line_width,
                                                 float radius, const platform::gfx::Color& outer,
                                                 const platform::gfx::Color& inner);

namespace widgetkit {

// A rectangle with elliptical corners of rx by ry, each cut to half the
// side it sits on; no corners (a plain rectangle) for radii of 0 or less.
QVX_EXPORT platform::gfx::Path RoundedRectPath(const platform::gfx::Rect& rect, double rx, double ry);

}  // namespace widgetkit
