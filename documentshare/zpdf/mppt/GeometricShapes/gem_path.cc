/*
 * Records an outline as two parallel arrays, points and type bytes, which must stay equally long.
 * Ellipses and arcs are not flattened: an ellipse is two box corners, an arc is a record of two
 * corners and a (start, sweep) pair in whole degrees. Methods that move or reverse points
 * therefore look at the type first. The data sits behind a shared pointer, and Clone gives a path
 * arrays of its own.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"

#include <algorithm>
#include <cmath>

#include "documentshare/image/gem_transform.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"

namespace pd_geometric {

namespace {
// Drops the flags, so that an entry marked as a new figure or as closing still compares equal to
// its kind.
unsigned char Kind(unsigned char type) { return type & kPointKindMask; }
}  // namespace

Path::Path(PathGenerator* generator, PathFillType fill, PathStrokeType stroke)
    : impl_(std::make_shared<PathImpl>()) {
  impl_->generator = generator;
  impl_->fillType = fill;
  impl_->strokeType = stroke;
}

Path::Path(const Point* points, const unsigned char* types, long count, PathGenerator* generator,
           PathFillType fill, PathStrokeType stroke)
    : Path(generator, fill, stroke) {
  // A null array or a count of zero or less leaves a valid but empty path.
  if (count > 0 && points != nullptr && types != nullptr) {
    impl_->points.assign(points, points + count);
    impl_->types.assign(types, types + count);
  }
}

std::unique_ptr<Path> Path::Clone() const {
  // Points and types are copied; the generator pointer is shared with the source.
  auto copy = std::make_unique<Path>(impl_->generator, impl_->fillType, impl_->strokeType);
  copy->impl_->points = impl_->points;
  copy->impl_->types = impl_->types;
  return copy;
}

size_t Path::GetPointCount() const { return impl_->points.size(); }
const Point* Path::GetPathPoints() const { return impl_->points.empty() ? nullptr : impl_->points.data(); }
const unsigned char* Path::GetPathTypes() const { return impl_->types.empty() ? nullptr : impl_->types.data(); }
PathGenerator* Path::GetPathGenerator() const { return impl_->generator; }
void Path::SetPathGenerator(PathGenerator* generator) { impl_->generator = generator; }
PathFillType Path::GetPathFillType() const { return impl_->fillType; }
void Path::SetPathFillType(PathFillType fill) { impl_->fillType = fill; }
PathStrokeType Path::GetPathStrokeType() const { return impl_->strokeType; }
void Path::SetStrokeType(PathStrokeType stroke) { impl_->strokeType = stroke; }

void Path::Append(const Point& p, unsigned char type) {
  impl_->points.push_back(p);
  impl_->types.push_back(type);
}

bool Path::AddLine(const Point& a, const Point& b) {
  Append(a, PointLine);
  Append(b, PointLine);
  return true;
}

bool Path::AddLines(const Point* points, long n) {
  for (long i = 0; i < n; ++i) Append(points[i], PointLine);
  return true;
}

bool Path::AddPolygon(const Point* points, long n) {
  AddLines(points, n);
  CloseFigure();
  return true;
}

bool Path::AddBeziers(const Point* points, long n) {
  // The start is stored as a line entry, which joins the curve to what came before and which
  // Reverse relies on to tell runs apart. Ten points make a start and three cubic segments.
  for (long i = 0; i < n; ++i) Append(points[i], i == 0 ? PointLine : PointBezier);
  return true;
}

bool Path::AddRectangle(const Rect& r) {
  const Point corners[4] = {{r.GetLeft(), r.GetTop()},
                            {r.GetRight(), r.GetTop()},
                            {r.GetRight(), r.GetBottom()},
                            {r.GetLeft(), r.GetBottom()}};
  return AddPolygon(corners, 4);
}

bool Path::AddEllipse(const Rect& r) {
  // Without a generator nothing is appended, so the arrays stay as they were.
  if (impl_->generator == nullptr) return false;
  Append({r.GetLeft(), r.GetTop()}, PointEllipse);
  Append({r.GetRight(), r.GetBottom()}, PointEllipse);
  return true;
}

bool Path::AddArc(const Rect& r, float start, float sweep) {
  if (impl_->generator == nullptr) return false;
  Append({r.GetLeft(), r.GetTop()}, PointArcBox);
  Append({r.GetRight(), r.GetBottom()}, PointArcBox);
  // The angles ride in an integer point, so fractions are cut: a start of 44.9 is kept as 44.
  Append({TruncToInt(start), TruncToInt(sweep)}, PointArcAngles);
  return true;
}

bool Path::AddPie(const Rect& r, float start, float sweep) {
  const Point c(TruncToInt(static_cast<double>(int64_t{r.left} + r.width / 2)),
                TruncToInt(static_cast<double>(int64_t{r.top} + r.height / 2)));
  // The centre goes in before and after the arc, which gives the pie its two straight sides.
  Append(c, PointLine);
  AddArc(r, start, sweep);
  Append(c, PointLine);
  return true;
}

bool Path::AddPath(const Path* other, unsigned char connect) {
  if (other == nullptr || other->impl_->points.empty()) return false;
  // Copy first: other may share this implementation.
  const std::vector<Point> points = other->impl_->points;
  std::vector<unsigned char> types = other->impl_->types;
  // Zero starts a new figure; any other value leaves the first entry as it is, so the points run
  // on from the current figure. The flag is set on the copy.
  if (connect == 0) types.front() |= PointFlagNewFigure;
  impl_->points.insert(impl_->points.end(), points.begin(), points.end());
  impl_->types.insert(impl_->types.end(), types.begin(), types.end());
  return true;
}

void Path::CloseFigure() {
  if (!impl_->types.empty()) impl_->types.back() |= PointFlagClose;
}

bool Path::Reset() {
  impl_->points.clear();
  impl_->types.clear();
  return true;
}

void Path::Translate(long dx, long dy) {
  for (size_t i = 0; i < impl_->points.size(); ++i) {
    // The pair holds degrees, not a position, so a move must leave it alone.
    if (Kind(impl_->types[i]) == PointArcAngles) continue;
    impl_->points[i].x = static_cast<int32_t>(impl_->points[i].x + dx);
    impl_->points[i].y = static_cast<int32_t>(impl_->points[i].y + dy);
  }
}

void Path::Reverse() {
  std::vector<unsigned char>& types = impl_->types;
  const size_t n = types.size();
  if (n == 0) return;
  // Bezier runs: reverse the type bytes of each run so that its type-1
  // start moves to the run's new first entry.
  bool inRun = false;
  size_t runStart = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!inRun && types[i] == PointBezier) {
      // Steps back to take in the run's line entry; the test for 0 keeps the unsigned index from
      // wrapping.
      runStart = i == 0 ? 0 : i - 1;
      inRun = true;
    }
    if (inRun && types[i] == PointLine) {
      // For a line entry and three Bezier entries, 1 3 3 3 becomes 3 3 3 1 here. The full turn
      // below makes it 1 3 3 3 again, now over the points in reverse order.
      std::reverse(types.begin() + static_cast<long>(runStart), types.begin() + static_cast<long>(i));
      inRun = false;
    }
  }
  // A run that reaches the end has no following line entry to finish it.
  if (inRun) std::reverse(types.begin() + static_cast<long>(runStart), types.end());

  const std::vector<Point> points = impl_->points;
  const std::vector<unsigned char> oldTypes = types;
  std::vector<Point> outPoints;
  std::vector<unsigned char> outTypes;
  outPoints.reserve(n);
  outTypes.reserve(n);
  // Built back to front, then turned round once.
  for (size_t pos = 0; pos < n;) {
    // The bound makes sure that the whole three-entry record is there.
    if (Kind(oldTypes[pos]) == PointArcBox && pos + 2 < n) {
      // The record keeps its entry order and runs the other way.
      const Point& angles = points[pos + 2];
      // Starts at the old end and sweeps back: (180, -60) becomes (120, 60).
      outPoints.push_back({TruncToInt(static_cast<double>(angles.x) + angles.y),
                           TruncToInt(-static_cast<double>(angles.y))});
      outTypes.push_back(oldTypes[pos + 2]);
      outPoints.push_back(points[pos + 1]);
      outTypes.push_back(oldTypes[pos + 1]);
      outPoints.push_back(points[pos]);
      outTypes.push_back(oldTypes[pos]);
      pos += 3;
    } else {
      outPoints.push_back(points[pos]);
      outTypes.push_back(oldTypes[pos]);
      ++pos;
    }
  }
  std::reverse(outPoints.begin(), outPoints.end());
  std::reverse(outTypes.begin(), outTypes.end());
  impl_->points = std::move(outPoints);
  impl_->types = std::move(outTypes);
}

// Flips first, then turns about center by an angle in radians. Arc angles are adjusted in the
// loop, while positions are turned afterwards in one call. An empty path succeeds; a null result
// from that call gives false.
bool Path::Transform(const Point& center, unsigned char flipH, unsigned char flipV, float angle) {
  std::vector<Point>& points = impl_->points;
  const std::vector<unsigned char>& types = impl_->types;
  if (points.empty()) return true;
  // A negligible angle skips the turn, so the flipped coordinates are not rounded again.
  const bool rotate = std::fabs(static_cast<double>(angle)) > static_cast<double>(0.00001f);
  const float scaled = angle * 180.0f;
  const double degrees = static_cast<double>(scaled) / 3.141592653589793;
  for (size_t i = 0; i < points.size(); ++i) {
    Point& p = points[i];
    if (Kind(types[i]) == PointArcAngles) {
      int64_t s = p.x;
      int64_t sw = p.y;
      if (flipH) {
        // A mirror in x turns (270, 90), top to right, into (-90, -90), top to left.
        s = 180 - s;
        sw = -sw;
      }
      if (flipV) {
        // A mirror in y turns (0, 90), right to bottom, into (360, -90), right to top. After both
        // flips the sweep has its old sign.
        s = 360 - s;
        sw = -sw;
      }
      p.x = rotate ? TruncToInt(static_cast<double>(s) + degrees) : TruncToInt(static_cast<double>(s));
      p.y = TruncToInt(static_cast<double>(sw));
    } else {
      if (flipH) p.x = TruncToInt(2.0 * center.x - p.x);
      if (flipV) p.y = TruncToInt(2.0 * center.y - p.y);
    }
  }
  if (!rotate) return true;
  std::vector<tagGemIntPoint> copy(points.size());
  // Angle pairs are copied too, only to keep the indexes in step; their turned values are ignored
  // below.
  for (size_t i = 0; i < points.size(); ++i) copy[i] = {points[i].x, points[i].y};
  const tagGemIntPoint c = {center.x, center.y};
  tagGemIntPoint* turned = RotatePointByDegree(copy.data(), static_cast<int>(copy.size()), &c, angle);
  if (turned == nullptr) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    if (Kind(types[i]) == PointArcAngles) continue;
    points[i] = {turned[i].x, turned[i].y};
  }
  // The returned buffer belongs to this method and is freed once its points are copied back.
  PDFreeMem(turned);
  return true;
}

}  // namespace pd_geometric
