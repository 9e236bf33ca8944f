// The preset-shape model: value types, the path generator interface, the
// shape base and the second base of turned and mirrored shapes. Pure
// geometry in device pixels, y axis down; nothing here draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pd_geometric {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  Point() = default;
  Point(int32_t px, int32_t py) : x(px), y(py) {}
  bool operator==(const Point&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  Rect() = default;
  Rect(int32_t l, int32_t t, int32_t w, int32_t h) : left(l), top(t), width(w), height(h) {}
  int32_t GetLeft() const { return left; }
  int32_t GetTop() const { return top; }
  // Saturated: boxes come from documents and may lie near the limits.
  int32_t GetRight() const { return Saturated(int64_t{left} + width); }
  int32_t GetBottom() const { return Saturated(int64_t{top} + height); }
  bool operator==(const Rect&) const = default;

 private:
  static int32_t Saturated(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
};

// The construction input of every shape. The adjust array is borrowed:
// the caller keeps it alive until Make has returned.
struct GeometricProperty {
  Rect rect;
  Point center;
  const float* adjustValues = nullptr;
  uint32_t adjustCount = 0;
  GeometricProperty() = default;
  GeometricProperty(const Rect& r, const Point& c, const float* values, uint32_t count)
      : rect(r), center(c), adjustValues(values), adjustCount(count) {}
};

// Implemented by the shape renderer; expands arcs and ellipses.
class PathGenerator {
 public:
  virtual ~PathGenerator() = default;
  virtual bool MakeArcPoints(const Rect& box, float start, float sweep, Point*& points,
                             unsigned char*& types) = 0;
  virtual bool MakeEllipsePoints(const Rect& box, Point*& points, unsigned char*& types) = 0;
  // The point of the ellipse inscribed in box at the parametric angle
  // (degrees, clockwise from +x).
  virtual bool GetPointInEllipseByAnlge(Rect& box, float angle, Point& point) = 0;
};

class Path;

struct ShapeImpl {
  std::vector<std::shared_ptr<Path>> paths;  // drawing order
  GeometricProperty property;
  PathGenerator* generator = nullptr;  // not owned
};

class Shape {
 public:
  explicit Shape(const GeometricProperty& property);
  virtual ~Shape() = default;
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  virtual void GetBounds(Rect& bounds);
  virtual bool CheckAdjustPoints();
  virtual bool MakePaths() = 0;
  virtual bool CheckPathGenerator();

  bool Make();
  size_t GetPathCount() const;
  std::shared_ptr<Path> GetPath(long index) const;
  bool AddPath(const std::shared_ptr<Path>& path);
  void AddShape(const Shape& other);
  void SetPathGenerator(PathGenerator* generator);
  PathGenerator* GetPathGenerator() const;
  const GeometricProperty* GetGemProp() const;
  bool CheckAdjustPoint(long n) const;

 private:
  std::shared_ptr<ShapeImpl> impl_;
};

// Second base of shapes built as a turned or mirrored copy of another.
class Transformable {
 public:
  virtual ~Transformable() = default;
  virtual bool Transform() { return true; }
};

}  // namespace pd_geometric
