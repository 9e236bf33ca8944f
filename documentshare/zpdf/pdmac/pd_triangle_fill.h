// The triangle gradient fill: a triangle shaded by a linear gradient that
// runs from its first corner towards the opposite side. The path-gradient
// brush draws its fans with it, the older shape painter its rectangle and
// path gradients.
#pragma once

#include "platform/gfx/context.h"
#include "platform/gfx/paint.h"
#include "platform/gfx/point.h"

// Where the gradient from a ends for the triangle abc: b when a and b share
// an x or a y, else c when a and c do, else the midpoint m of bc when a and
// m do, else the point of the line bc nearest to a (integer coordinates).
platform::gfx::Point GradientTriangleEnd(platform::gfx::Point a, platform::gfx::Point b, platform::gfx::Point c);

// Fills abc with the gradient from a to GradientTriangleEnd, not extended
// past either end; the context's state is as before afterwards. 0 without a
// context or a gradient (no stops), else 1.
int GradientTriangleFill(platform::gfx::Context* context, platform::gfx::Point a, platform::gfx::Point b,
                         platform::gfx::Point c, const platform::gfx::Gradient* gradient);
