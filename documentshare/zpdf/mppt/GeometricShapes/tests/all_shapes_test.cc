// Every preset shape class over one box and a spread of adjust values,
// in and out of range: each builds, or refuses without a value, and every
// path it gives can be read. Run under the sanitizers this is the check
// that no value reaches undefined arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Prop;
using testing::TestPathGenerator;

// needsAdjust says whether Make must refuse an empty value list. The classes marked false draw
// from the box alone and succeed without values.
struct Class {
  const char* name;
  std::function<std::unique_ptr<Shape>(const GeometricProperty&)> make;
  bool needsAdjust;
};

template <class T>
Class Of(const char* name, bool needsAdjust = true) {
  // The lambda captures nothing, as the type T carries the choice of class. name is kept as a bare
  // pointer, so it has to be a string literal or something else that outlives the static table.
  return {name, [](const GeometricProperty& p) { return std::make_unique<T>(p); }, needsAdjust};
}

const std::vector<Class>& Classes() {
  static const std::vector<Class> classes = {
      Of<Bevel>("Bevel"),
      Of<Cube>("Cube"),
      Of<MagneticDisk>("MagneticDisk", false),
      Of<Can>("Can"),
      Of<PptCan>("PptCan"),
      Of<DirectAccessStorage>("DirectAccessStorage", false),
      Of<FoldedCorner>("FoldedCorner"),
      Of<PptFoldedCorner>("PptFoldedCorner"),
      Of<Donut>("Donut"),
      Of<PptDonut>("PptDonut"),
      Of<NoSymbal>("NoSymbal"),
      Of<PptNoSymbal>("PptNoSymbal"),
      Of<BlockArc>("BlockArc"),
      Of<PptBlockArc>("PptBlockArc"),
      Of<Heart>("Heart", false),
      Of<PptHeart>("PptHeart", false),
      Of<SmileyFace>("SmileyFace"),
      Of<Sun>("Sun"),
      Of<Moon>("Moon"),
      Of<Plaque>("Plaque"),
      Of<Home>("Home"),
      Of<Help>("Help"),
      Of<Information>("Information"),
      Of<BackOrPrevious>("BackOrPrevious"),
      Of<ForwardOrNext>("ForwardOrNext"),
      Of<Beginning>("Beginning"),
      Of<End>("End"),
      Of<Return>("Return"),
      Of<ActionButtonDocument>("ActionButtonDocument"),
      Of<Sound>("Sound"),
      Of<Movie>("Movie"),
      Of<CircularArrow>("CircularArrow"),
      Of<PptCircularArrow>("PptCircularArrow"),
      Of<BentArrow>("BentArrow"),
      Of<PptBentArrow>("PptBentArrow"),
      Of<UTurnArrow>("UTurnArrow"),
      Of<PptUTurnArrow>("PptUTurnArrow", false),
      Of<CurvedRightArrow>("CurvedRightArrow"),
      Of<CurvedLeftArrow>("CurvedLeftArrow"),
      Of<CurvedUpArrow>("CurvedUpArrow"),
      Of<CurvedDownArrow>("CurvedDownArrow"),
      Of<StripedRightArrow>("StripedRightArrow"),
      Of<PptStripedRightArrow>("PptStripedRightArrow"),
      Of<LeftArrowCallout>("LeftArrowCallout"),
      Of<RightArrowCallout>("RightArrowCallout"),
      Of<UpArrowCallout>("UpArrowCallout"),
      Of<DownArrowCallout>("DownArrowCallout"),
      Of<LeftRightArrowCallout>("LeftRightArrowCallout"),
      Of<UpDownArrowCallout>("UpDownArrowCallout"),
      Of<RoundedRectangularCallout>("RoundedRectangularCallout"),
      Of<OvalCallout>("OvalCallout"),
  };
  return classes;
}

// Reads every entry, so the sanitizers see each point the shape wrote.
size_t Touch(const Shape& shape) {
  // Unsigned, so that negative or huge coordinates wrap in the sum instead of causing a signed
  // overflow of the test's own making.
  size_t sum = 0;
  for (size_t i = 0; i < shape.GetPathCount(); ++i) {
    const auto path = shape.GetPath(static_cast<long>(i));
    EXPECT_NE(path, nullptr);
    // EXPECT_NE records the failure and carries on, so the null path has to be skipped before it
    // is read.
    if (path == nullptr) continue;
    // One count bounds both arrays: point j and type j belong to the same entry.
    for (size_t j = 0; j < path->GetPointCount(); ++j)
      sum += static_cast<size_t>(path->GetPathPoints()[j].x) + path->GetPathPoints()[j].y + path->GetPathTypes()[j];
  }
  return sum;
}

TEST(AllShapes, EveryClassOverASpreadOfAdjustValues) {
  TestPathGenerator gen;
  const Rect box(0, 0, 200, 100);
  for (const Class& c : Classes()) {
    // On the 1 x 1 box scaled lengths round to 0 or 1, which brings out coinciding points and
    // empty arcs.
    for (const Rect& r : {box, Rect(0, 0, 1, 1)}) {
      for (float v : {-0.1f, 0.0f, 0.1f, 0.5f, 0.7f, 1.0f, -1.0f, 10.0f}) {
        // One value fills all five slots, so related lengths meet or cross each other. Make has to
        // succeed even for -1 and 10, which means the shapes must cope with out-of-range values
        // and not reject them.
        const std::vector<float> adj(5, v);  // enough for every class
        auto shape = c.make(Prop(r, adj));
        shape->SetPathGenerator(&gen);
        EXPECT_TRUE(shape->Make()) << c.name << " " << v << " on " << r.width << " x " << r.height;
        EXPECT_GT(shape->GetPathCount(), 0u) << c.name << " " << v;
        Touch(*shape);
      }
    }
    auto bare = c.make(Prop(box, {}));
    bare->SetPathGenerator(&gen);
    // Success without values is required where needsAdjust is false, so a class cannot pass by
    // refusing everything.
    EXPECT_EQ(bare->Make(), !c.needsAdjust) << c.name;
    if (c.needsAdjust) {
      EXPECT_EQ(bare->GetPathCount(), 0u) << c.name;
    }
    Touch(*bare);

    auto unattached = c.make(Prop(box, std::vector<float>(5, 0.1f)));
    // Applies to the classes that need no values too: without a generator there is nothing to make
    // a path with.
    EXPECT_FALSE(unattached->Make()) << c.name << " without a generator";
  }
}

// Every type code through both factories, with values and boxes a
// document may hold: the shape builds or refuses, and what it builds can
// be read.
TEST(AllShapes, EveryCodeOverOutOfRangeValuesAndBoxes) {
  TestPathGenerator gen;
  ShapeFactory plain;
  PptShapeFactory older;
  // NaN compares false with every number, so it slips through a clamp written as plain
  // comparisons, and converting it to an integer is undefined.
  const float nan = std::nanf("");
  // The lists hold from none to six values, so a shape that reads further than the count it was
  // given runs past the end. The infinities and 1e30 do not fit an integer and must be limited
  // before conversion.
  const std::vector<std::vector<float>> values = {
      {}, {0.5f}, {-1, -1, -1, -1, -1, -1}, {10, 10, 10, 10, 10}, {nan, nan, nan, nan, nan},
      {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY}, {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f},
      {0.25f, 0.25f, 0.3f, 0.8f, 0.125f}};
  // Covers an ordinary, a tiny, an empty and a negative box. The last has its right edge at
  // 4147483000, beyond a 32-bit integer, so adding left and width needs a wider type or
  // saturation.
  const Rect boxes[] = {Rect(0, 0, 200, 100), Rect(0, 0, 1, 1), Rect(0, 0, 0, 0), Rect(-5, -5, -100, -50),
                        Rect(2147483000, -2147483000, 2000000000, 2000000000)};
  for (unsigned long code = 0; code < 256; ++code) {
    // The cast gives both list elements the same pointer type, without which the braced list has
    // no deducible type.
    for (ShapeFactory* factory : {&plain, static_cast<ShapeFactory*>(&older)}) {
      for (const Rect& box : boxes) {
        for (const auto& adj : values) {
          auto shape = factory->MakeShape(code, Prop(box, adj));
          // A null result means the factory has no shape for this code, which is an accepted
          // answer.
          if (shape == nullptr) continue;
          shape->SetPathGenerator(&gen);
          // The result is ignored on purpose, as refusing is allowed here. What counts is that the
          // call is well defined and that any paths left behind can be read.
          shape->Make();
          Touch(*shape);
        }
      }
    }
  }
}

}  // namespace
}  // namespace pd_geometric
