/*
 * Drives how a shape is built and keeps the result. Make lets the subclass check its adjust
 * values, then requires a path generator, and only then runs MakePaths, so SetPathGenerator has to
 * come before Make. MakePaths appends to a list whose order is the drawing order, and callers read
 * it back by index.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"

namespace pd_geometric {

Shape::Shape(const GeometricProperty& property) : impl_(std::make_shared<ShapeImpl>()) {
  impl_->property = property;
}

void Shape::GetBounds(Rect& bounds) { bounds = impl_->property.rect; }

bool Shape::CheckAdjustPoints() { return true; }

bool Shape::CheckPathGenerator() { return impl_->generator != nullptr; }

bool Shape::Make() { return impl_ && CheckAdjustPoints() && CheckPathGenerator() && MakePaths(); }

size_t Shape::GetPathCount() const { return impl_->paths.size(); }

std::shared_ptr<Path> Shape::GetPath(long index) const {
  // Unsigned comparison: a negative index is out of range too.
  if (static_cast<unsigned long>(index) >= impl_->paths.size()) return nullptr;
  return impl_->paths[static_cast<size_t>(index)];
}

bool Shape::AddPath(const std::shared_ptr<Path>& path) {
  impl_->paths.push_back(path);
  return true;
}

// Only the pointers are copied, so both shapes then hold the same Path objects and transforming
// one shape's paths also moves the other's.
void Shape::AddShape(const Shape& other) {
  if (&other == this) {
    // Inserting a vector's own range into itself is undefined, hence the temporary copy.
    const auto copy = impl_->paths;
    impl_->paths.insert(impl_->paths.end(), copy.begin(), copy.end());
    return;
  }
  impl_->paths.insert(impl_->paths.end(), other.impl_->paths.begin(), other.impl_->paths.end());
}

void Shape::SetPathGenerator(PathGenerator* generator) { impl_->generator = generator; }

PathGenerator* Shape::GetPathGenerator() const { return impl_->generator; }

const GeometricProperty* Shape::GetGemProp() const { return &impl_->property; }

// n is the number of values needed, not an index.
bool Shape::CheckAdjustPoint(long n) const {
  const GeometricProperty& p = impl_->property;
  return p.adjustValues != nullptr && static_cast<unsigned long>(p.adjustCount) >= static_cast<unsigned long>(n);
}

}  // namespace pd_geometric
