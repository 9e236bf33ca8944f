// Building shapes in tests: a property over a box with its adjust values,
// and the kinds of a shape's paths.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric::testing {

// Centred on the middle of r unless a centre is given. The adjust values
// must outlive the shape's Make.
inline GeometricProperty Prop(const Rect& r, const std::vector<float>& adj) {
  const Point middle(static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.left} + r.width / 2, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.top} + r.height / 2, INT32_MIN, INT32_MAX)));
  return GeometricProperty(r, middle, adj.empty() ? nullptr : adj.data(), static_cast<uint32_t>(adj.size()));
}
inline GeometricProperty Prop(const Rect& r, const Point& center, const std::vector<float>& adj) {
  GeometricProperty p = Prop(r, adj);
  p.center = center;
  return p;
}

// Builds a shape of one class: lets one table hold many classes.
using Maker = std::function<std::unique_ptr<Shape>(const GeometricProperty&)>;

template <class T>
Maker MakerOf() {
  return [](const GeometricProperty& p) { return std::make_unique<T>(p); };
}

using Kinds = std::vector<std::pair<PathFillType, PathStrokeType>>;

inline Kinds KindsOf(const Shape& shape) {
  Kinds out;
  for (size_t i = 0; i < shape.GetPathCount(); ++i) {
    const auto path = shape.GetPath(static_cast<long>(i));
    out.emplace_back(path->GetPathFillType(), path->GetPathStrokeType());
  }
  return out;
}

// Lifts the path creation limit when a test ends, however it ends.
struct PathLimit {
  explicit PathLimit(long count) { SetPathCreationLimitForTesting(count); }
  ~PathLimit() { SetPathCreationLimitForTesting(-1); }
};

}  // namespace pd_geometric::testing
