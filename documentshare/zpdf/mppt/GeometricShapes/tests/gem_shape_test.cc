/*
 * Follows Shape::Make through its three steps, adjust values, path generator and paths, using a
 * probe that logs each step and can be told to refuse. The first refusal ends Make, so the log
 * shows how far it came. Further tests cover what shapes share: AddShape hands over the same path
 * objects, and the property is copied while its adjust values stay borrowed.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/gem_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/gem_path.h"
#include "documentshare/zpdf/mppt/GeometricShapes/gem_utils.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::TestPathGenerator;

// Records which steps of Make ran.
class ProbeShape : public Shape {
 public:
  ProbeShape(const GeometricProperty& p, long needs, bool result) : Shape(p), needs_(needs), result_(result) {}
  bool CheckAdjustPoints() override {
    log += "adjust ";
    // A need of 0 skips the base check, which is how a shape without adjust values passes with a
    // null pointer.
    return needs_ == 0 || CheckAdjustPoint(needs_);
  }
  bool CheckPathGenerator() override {
    log += "generator ";
    return Shape::CheckPathGenerator();
  }
  bool MakePaths() override {
    log += "paths";
    auto path = NewShapePath(*this, PathFillNormal, PathStrokeNoHead);
    path->AddLine({0, 0}, {10, 0});
    // Added before the result is returned, so a shape whose MakePaths refuses still holds one
    // path, as "paths refuse" expects.
    AddPath(path);
    return result_;
  }
  std::string log;

 private:
  long needs_;
  bool result_;
};

TEST(ShapeMake, StepsInOrderStoppingAtTheFirstRefusal) {
  const float adj[2] = {0.1f, 0.2f};
  TestPathGenerator gen;
  struct Case {
    const char* name;
    const float* values;
    uint32_t count;
    long needs;
    bool withGenerator;
    bool pathsResult;
    bool made;
    std::string log;
    size_t paths;
  };
  // A count equal to the need is enough. A null array is refused whatever its count, and so is a
  // negative need.
  const Case cases[] = {
      {"all pass", adj, 2, 2, true, true, true, "adjust generator paths", 1},
      {"exact count", adj, 1, 1, true, true, true, "adjust generator paths", 1},
      {"too few", adj, 1, 2, true, true, false, "adjust ", 0},
      {"null values", nullptr, 2, 1, true, true, false, "adjust ", 0},
      {"null values, none needed", nullptr, 0, 0, true, true, true, "adjust generator paths", 1},
      {"no generator", adj, 2, 2, false, true, false, "adjust generator ", 0},
      {"paths refuse", adj, 2, 2, true, false, false, "adjust generator paths", 1},
      {"negative need", adj, 2, -1, true, true, false, "adjust ", 0},
  };
  for (const Case& c : cases) {
    ProbeShape shape(GeometricProperty(Rect(0, 0, 10, 10), Point(5, 5), c.values, c.count), c.needs, c.pathsResult);
    if (c.withGenerator) shape.SetPathGenerator(&gen);
    EXPECT_EQ(shape.Make(), c.made) << c.name;
    EXPECT_EQ(shape.log, c.log) << c.name;
    EXPECT_EQ(shape.GetPathCount(), c.paths) << c.name;
  }
}

TEST(ShapePaths, IndicesAndSharing) {
  TestPathGenerator gen;
  const GeometricProperty prop(Rect(0, 0, 10, 10), Point(0, 0), nullptr, 0);
  ProbeShape a(prop, 0, true);
  ProbeShape b(prop, 0, true);
  a.SetPathGenerator(&gen);
  b.SetPathGenerator(&gen);
  ASSERT_TRUE(a.Make());
  EXPECT_EQ(a.GetPath(-1), nullptr);
  EXPECT_EQ(a.GetPath(1), nullptr);
  ASSERT_NE(a.GetPath(0), nullptr);

  b.AddShape(a);
  ASSERT_EQ(b.GetPathCount(), 1u);
  // Turning b about its centre (0, 0) takes (10, 0) to (0, 10), and a shows the change too, since
  // both hold the same Path.
  EXPECT_EQ(TransformShape(b, 0, 0, 1.5707964f), 1u);
  EXPECT_EQ(Entries(*a.GetPath(0)), (std::vector<Entry>{{0, 0, 1}, {0, 10, 1}}));
  EXPECT_EQ(a.GetPath(0), b.GetPath(0));

  // A second Make appends a second set.
  ASSERT_TRUE(a.Make());
  EXPECT_EQ(a.GetPathCount(), 2u);
}

TEST(ShapeProperty, IsTheShapesOwnCopy) {
  float adj[1] = {0.5f};
  GeometricProperty prop(Rect(1, 2, 3, 4), Point(5, 6), adj, 1);
  ProbeShape shape(prop, 1, true);
  prop.rect = Rect();
  const GeometricProperty* own = shape.GetGemProp();
  EXPECT_EQ(own->rect, Rect(1, 2, 3, 4));
  EXPECT_EQ(own->rect.GetRight(), 4);
  EXPECT_EQ(own->rect.GetBottom(), 6);
  EXPECT_EQ(own->center, Point(5, 6));
  // The array must therefore outlive the shape, whereas the rectangle can change in the caller's
  // property without effect.
  EXPECT_EQ(own->adjustValues, adj);  // borrowed, not copied
  EXPECT_EQ(shape.GetPathGenerator(), nullptr);
  Transformable plain;
  EXPECT_TRUE(plain.Transform());
}

}  // namespace
}  // namespace pd_geometric
