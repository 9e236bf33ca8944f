// One outline of a shape: integer points with a type byte each, and how
// the renderer fills and strokes it. Arcs and ellipses stay symbolic
// records that the renderer expands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

enum PointType : unsigned char {
  PointLine = 1,
  PointBezier = 3,
  PointArcAngles = 4,  // x = start, y = sweep, whole degrees
  PointEllipse = 5,    // two entries: opposite corners
  PointArcBox = 6,     // first two entries of an arc record
  PointFlagNewFigure = 0x40,
  PointFlagClose = 0x80,
};
constexpr unsigned char kPointKindMask = 0x0F;

enum PathFillType : int32_t {
  PathFillDarken = 0,
  PathFillLighten = 1,
  PathFillDarkenMore = 2,
  PathFillLightenMore = 3,
  PathFillNone = 4,
  PathFillNormal = 5,
};

enum PathStrokeType : int32_t {
  PathStrokeNone = 0,
  PathStrokeNormal = 1,
  PathStrokeNoHead = 2,
  PathStrokeShadowAlways = 1000,
};

struct PathImpl {
  std::vector<Point> points;
  std::vector<unsigned char> types;  // one per point
  PathFillType fillType = PathFillNormal;
  PathStrokeType strokeType = PathStrokeNormal;
  PathGenerator* generator = nullptr;  // not owned
};

// A handle: copies share the implementation; Clone makes an independent one.
class Path {
 public:
  Path(PathGenerator* generator, PathFillType fill, PathStrokeType stroke);
  Path(const Point* points, const unsigned char* types, long count, PathGenerator* generator,
       PathFillType fill, PathStrokeType stroke);

  std::unique_ptr<Path> Clone() const;
  bool Valid() const { return impl_ != nullptr; }

  size_t GetPointCount() const;
  const Point* GetPathPoints() const;
  const unsigned char* GetPathTypes() const;
  PathGenerator* GetPathGenerator() const;
  void SetPathGenerator(PathGenerator* generator);
  PathFillType GetPathFillType() const;
  void SetPathFillType(PathFillType fill);
  PathStrokeType GetPathStrokeType() const;
  void SetStrokeType(PathStrokeType stroke);

  bool AddLine(const Point& a, const Point& b);
  bool AddLines(const Point* points, long n);
  bool AddPolygon(const Point* points, long n);
  bool AddBeziers(const Point* points, long n);
  bool AddRectangle(const Rect& r);
  bool AddEllipse(const Rect& r);
  bool AddArc(const Rect& r, float start, float sweep);
  bool AddPie(const Rect& r, float start, float sweep);
  bool AddPath(const Path* other, unsigned char connect);
  void CloseFigure();
  bool Reset();
  void Translate(long dx, long dy);
  void Reverse();
  // Mirrors, then rotates about center; angle in radians, clockwise on screen.
  bool Transform(const Point& center, unsigned char flipH, unsigned char flipV, float angle);

 private:
  void Append(const Point& p, unsigned char type);
  std::shared_ptr<PathImpl> impl_;
};

}  // namespace pd_geometric
