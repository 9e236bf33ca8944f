// Banners: ribbons, curved ribbons, scrolls and waves.
#pragma once

#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// A raised band with a notched tail on each side; built as the left half
// and its mirror.
class UpRibbon : public Shape, public Transformable {
 public:
  explicit UpRibbon(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  // The height of a fold's curl.
  virtual long GetEllipseHeight();
};

class DownRibbon : public UpRibbon {
 public:
  explicit DownRibbon(const GeometricProperty& property) : UpRibbon(property) {}
  long GetEllipseHeight() override;
  bool Transform() override;
};

// A ribbon with an arched lower edge, found by flattening the arch.
class CurvedUpRibbon : public Shape, public Transformable {
 public:
  explicit CurvedUpRibbon(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(3); }
  bool MakePaths() override;
  virtual float GetAdj1();
  virtual float GetAdj2();
};

class CurvedDownRibbon : public CurvedUpRibbon {
 public:
  explicit CurvedDownRibbon(const GeometricProperty& property) : CurvedUpRibbon(property) {}
  float GetAdj1() override;
  float GetAdj2() override;
  bool Transform() override;
};

// A sheet rolled at the top and bottom; the filled parts are not stroked
// and one unfilled path carries every visible line.
class VerticalScroll : public Shape, public Transformable {
 public:
  explicit VerticalScroll(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class HorizontalScroll : public VerticalScroll {
 public:
  explicit HorizontalScroll(const GeometricProperty& property) : VerticalScroll(property) {}
  void GetBounds(Rect& bounds) override;
  bool Transform() override;
};

// A band whose top and bottom are the same wavy line.
class Wave : public Shape {
 public:
  explicit Wave(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
  virtual long GetWaveLength();
  // The Bezier chain of the top edge from the five key points.
  virtual std::vector<Point> GetWavePoints(const Point* keys);
  long GetHorizonOffset();
};

class DoubleWave : public Wave {
 public:
  explicit DoubleWave(const GeometricProperty& property) : Wave(property) {}
  long GetWaveLength() override;
  std::vector<Point> GetWavePoints(const Point* keys) override;
};

}  // namespace pd_geometric
