// Pictorial shapes: heart, smiley face, sun, moon and plaque.
#pragma once

#include <memory>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

// One closed Bezier figure: the left half, then its mirror about the
// centre's x run backwards.
class Heart : public Shape {
 public:
  explicit Heart(const GeometricProperty& property) : Shape(property) {}
  bool MakePaths() override;
  // The left half, from the notch down to the tip.
  virtual std::unique_ptr<Path> GetHalfHeartPath();
};

class PptHeart : public Heart {
 public:
  explicit PptHeart(const GeometricProperty& property) : Heart(property) {}
  std::unique_ptr<Path> GetHalfHeartPath() override;
};

class SmileyFace : public Shape {
 public:
  explicit SmileyFace(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class Sun : public Shape {
 public:
  explicit Sun(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class Moon : public Shape {
 public:
  explicit Moon(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class Plaque : public Shape {
 public:
  explicit Plaque(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

}  // namespace pd_geometric
