// Brackets and braces: open strokes, with the double forms keeping their
// fill area between the halves in a path of its own.
#pragma once

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

namespace pd_geometric {

class LeftBracket : public Shape, public Transformable {
 public:
  explicit LeftBracket(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class RightBracket : public LeftBracket {
 public:
  explicit RightBracket(const GeometricProperty& property) : LeftBracket(property) {}
  bool Transform() override;
};

class DoubleBracket : public Shape {
 public:
  explicit DoubleBracket(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

class LeftBrace : public Shape, public Transformable {
 public:
  explicit LeftBrace(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(2); }
  bool MakePaths() override;
};

class RightBrace : public LeftBrace {
 public:
  explicit RightBrace(const GeometricProperty& property) : LeftBrace(property) {}
  bool Transform() override;
};

class DoubleBrace : public Shape {
 public:
  explicit DoubleBrace(const GeometricProperty& property) : Shape(property) {}
  bool CheckAdjustPoints() override { return CheckAdjustPoint(1); }
  bool MakePaths() override;
};

// The right forms: the left one mirrored about the centre, run backwards.
bool MirrorAndReverse(Shape& shape);

}  // namespace pd_geometric
