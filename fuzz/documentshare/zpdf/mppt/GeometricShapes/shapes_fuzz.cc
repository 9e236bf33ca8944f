// Builds one shape from either factory with a fuzzed box, centre and
// adjust values (the renderer takes these from the document), under a
// generator that records what it is asked, then reads every path.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"
#include "fuzz/documentshare/zpdf/mppt/GeometricShapes/shapes_fuzz_input.h"

namespace {

using pd_geometric::Point;
using pd_geometric::Rect;

// Decodes the input into a shape code, box, centre and adjust values, has one of two factories
// make the shape, and reads back every point and type of its paths. The generator must be set
// before Make, which may ask it for points on an ellipse. Inputs that give no shape, or whose Make
// fails, end early without an error.
int32_t Clamp(double v) {
  // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
  // becomes 0 first.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

class RecordingGenerator : public pd_geometric::PathGenerator {
 public:
  // Refuses and leaves the output pointers untouched, so a shape has to cope without these points.
  bool MakeArcPoints(const Rect&, float, float, Point*&, unsigned char*&) override { return false; }
  bool MakeEllipsePoints(const Rect&, Point*&, unsigned char*&) override { return false; }
  bool GetPointInEllipseByAnlge(Rect& box, float angle, Point& point) override {
    ++calls;
    const double a = static_cast<double>(angle) * 3.141592653589793 / 180.0;
    // The sum is done in double and clamped afterwards, so an extreme box cannot overflow. For a
    // 200 by 100 box at the origin, angle 0 gives (200, 50) and 90 gives (100, 100).
    point = Point(Clamp(box.left + box.width / 2.0 * (1 + std::cos(a))),
                  Clamp(box.top + box.height / 2.0 * (1 + std::sin(a))));
    return true;
  }
  size_t calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const shapefuzz::Build b = shapefuzz::Decode(data, size);
  const pd_geometric::GeometricProperty property(
      b.rect, b.center, b.adjustCount == shapefuzz::kNoArray ? nullptr : b.adjust.data(),
      b.adjustCount == shapefuzz::kNoArray ? 0 : static_cast<uint32_t>(b.adjust.size()));
  std::unique_ptr<pd_geometric::ShapeFactory> factory =
      b.factory ? std::make_unique<pd_geometric::PptShapeFactory>() : std::make_unique<pd_geometric::ShapeFactory>();
  std::unique_ptr<pd_geometric::Shape> shape = factory->MakeShape(b.code, property);
  if (shape == nullptr) return 0;
  RecordingGenerator generator;
  shape->SetPathGenerator(&generator);
  if (!shape->Make()) return 0;
  // Volatile keeps the compiler from dropping the reads below, which are the point of the loop; 64
  // bits leave room for summing 32-bit coordinates.
  volatile int64_t sum = 0;
  for (size_t i = 0; i < shape->GetPathCount(); ++i) {
    const std::shared_ptr<pd_geometric::Path> path = shape->GetPath(static_cast<long>(i));
    // An index below the path count must yield a path, so null counts as a failure.
    if (path == nullptr) __builtin_trap();
    const Point* points = path->GetPathPoints();
    const unsigned char* types = path->GetPathTypes();
    for (size_t j = 0; j < path->GetPointCount(); ++j) sum = sum + points[j].x + points[j].y + types[j];
  }
  return 0;
}
