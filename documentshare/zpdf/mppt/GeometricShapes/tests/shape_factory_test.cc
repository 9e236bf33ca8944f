/*
 * Checks which class ShapeFactory and PptShapeFactory make for each type code, and which paths the
 * line callouts build. Table holds the expected pair of classes per code; the first test walks
 * every code below 256 against it, so a code without an entry must give null from both factories.
 * The second test sets a path generator, calls Make and compares path kinds and points with lists
 * put together per case. A new code below 256 needs its entry in Table, or the first test fails.
 */
#include "documentshare/zpdf/mppt/GeometricShapes/shape_factory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "documentshare/zpdf/mppt/GeometricShapes/action_buttons.h"
#include "documentshare/zpdf/mppt/GeometricShapes/arc_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/arrow_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/banner_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/basic_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/bracket_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/callout_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/figure_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/flowchart_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/line_callout_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/ring_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/solid_shapes.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/shape_test_util.h"
#include "documentshare/zpdf/mppt/GeometricShapes/tests/test_path_generator.h"

namespace pd_geometric {
namespace {

using testing::Entries;
using testing::Entry;
using testing::Kinds;
using testing::KindsOf;
using testing::Prop;
using testing::TestPathGenerator;
using E = std::vector<Entry>;

template <class T>
std::type_index Of() {
  return std::type_index(typeid(T));
}

// plain is checked against ShapeFactory, older against PptShapeFactory. type_index has no default
// constructor, so neither has Expected, and table[code] would not compile; entries go in with
// emplace and come out with find.
struct Expected {
  std::type_index plain;
  std::type_index older;
};

// Type code -> the class each factory makes; codes not listed give null.
std::map<unsigned long, Expected> Table() {
  std::map<unsigned long, Expected> t;
  // For codes on which both factories agree. emplace leaves an existing entry alone, so if a code
  // were listed twice the first class would stand without any message.
  auto both = [&](std::initializer_list<unsigned long> codes, std::type_index c) {
    for (unsigned long code : codes) t.emplace(code, Expected{c, c});
  };
  auto each = [&](unsigned long code, std::type_index plain, std::type_index older) {
    t.emplace(code, Expected{plain, older});
  };
  both({2, 3, 4, 6, 7, 8, 10, 11, 12, 22, 33, 34, 35, 36, 37, 38, 39, 40, 43, 44, 50, 51,
        52, 59, 63, 64, 70, 71, 72, 74, 75, 79, 81, 82, 89, 90, 91, 92, 93, 94, 95, 96, 105},
       Of<Polygon>());
  both({1, 61}, Of<Rectangle>());
  both({9, 73}, Of<Oval>());
  both({5}, Of<RoundedRectangle>());
  both({62}, Of<AlternateProcess>());
  both({69}, Of<Terminator>());
  each(13, Of<Can>(), Of<PptCan>());
  each(18, Of<Donut>(), Of<PptDonut>());
  each(25, Of<Arc>(), Of<PptArc>());
  both({224}, Of<Pie>());
  each(225, Of<Chord>(), Of<PptChord>());
  both({101}, Of<VerticalScroll>());
  both({102}, Of<HorizontalScroll>());
  each(20, Of<BlockArc>(), Of<PptBlockArc>());
  each(19, Of<NoSymbal>(), Of<PptNoSymbal>());
  both({14}, Of<Cube>());
  both({15}, Of<Bevel>());
  both({17}, Of<SmileyFace>());
  both({29}, Of<LeftBracket>());
  both({30}, Of<RightBracket>());
  both({26}, Of<DoubleBracket>());
  both({31}, Of<LeftBrace>());
  both({32}, Of<RightBrace>());
  both({27}, Of<DoubleBrace>());
  both({77}, Of<SummingJunction>());
  both({78}, Of<Or>());
  each(41, Of<BentArrow>(), Of<PptBentArrow>());
  each(42, Of<UTurnArrow>(), Of<PptUTurnArrow>());
  both({24}, Of<Moon>());
  both({85}, Of<SequentialAccessStorage>());
  both({83}, Of<StoredData>());
  both({87}, Of<DirectAccessStorage>());
  both({86}, Of<MagneticDisk>());
  both({84}, Of<Delay>());
  both({88}, Of<Display>());
  both({76}, Of<PunchedTape>());
  both({103}, Of<Wave>());
  both({104}, Of<DoubleWave>());
  each(21, Of<Heart>(), Of<PptHeart>());
  both({106}, Of<RoundedRectangularCallout>());
  both({97}, Of<UpRibbon>());
  both({98}, Of<DownRibbon>());
  each(60, Of<CircularArrow>(), Of<PptCircularArrow>());
  both({67}, Of<Document>());
  both({68}, Of<MultiDocument>());
  both({23}, Of<Sun>());
  both({107}, Of<OvalCallout>());
  both({129}, Of<BackOrPrevious>());
  both({130}, Of<ForwardOrNext>());
  both({131}, Of<Beginning>());
  both({132}, Of<End>());
  both({126}, Of<Home>());
  both({133}, Of<Return>());
  both({136}, Of<Movie>());
  both({134}, Of<ActionButtonDocument>());
  both({135}, Of<Sound>());
  both({127}, Of<Help>());
  both({128}, Of<Information>());
  both({45}, Of<CurvedRightArrow>());
  both({46}, Of<CurvedLeftArrow>());
  both({47}, Of<CurvedUpArrow>());
  both({48}, Of<CurvedDownArrow>());
  both({28}, Of<Plaque>());
  both({57}, Of<LeftRightArrowCallout>());
  both({58}, Of<UpDownArrowCallout>());
  both({54}, Of<LeftArrowCallout>());
  both({53}, Of<RightArrowCallout>());
  both({56}, Of<DownArrowCallout>());
  both({55}, Of<UpArrowCallout>());
  each(16, Of<FoldedCorner>(), Of<PptFoldedCorner>());
  both({99}, Of<CurvedUpRibbon>());
  both({100}, Of<CurvedDownRibbon>());
  both({65}, Of<PredefinedProcess>());
  each(66, Of<InternalStorage>(), Of<PptInternalStorage>());
  each(49, Of<StripedRightArrow>(), Of<PptStripedRightArrow>());
  both({80}, Of<Sort>());
  // Not a shape and its Ppt version this time: 125 gives the class of code 1 from one factory and
  // that of code 15 from the other.
  each(125, Of<Rectangle>(), Of<Bevel>());
  both({109, 110, 111, 112, 121, 122, 123, 124}, Of<LineCalloutBorder>());
  both({113, 114, 115, 116, 117, 118, 119, 120}, Of<LineCalloutNoBorder>());
  return t;
}

TEST(ShapeFactory, EveryCodeGivesItsClassOrNull) {
  const auto table = Table();
  ShapeFactory plain;
  PptShapeFactory older;
  const std::vector<float> adj = {0.25f, 0.25f};
  const GeometricProperty prop = Prop(Rect(0, 0, 200, 100), adj);
  for (unsigned long code = 0; code < 256; ++code) {
    std::unique_ptr<Shape> a = plain.MakeShape(code, prop);
    std::unique_ptr<Shape> b = older.MakeShape(code, prop);
    const auto it = table.find(code);
    if (it == table.end()) {
      EXPECT_EQ(a, nullptr) << code;
      EXPECT_EQ(b, nullptr) << code;
      continue;
    }
    // Leaves the test on null, because typeid on a dereferenced null pointer to a polymorphic
    // class throws std::bad_typeid.
    ASSERT_NE(a, nullptr) << code;
    ASSERT_NE(b, nullptr) << code;
    // typeid sees the object's own class, not a base, so a PptCan where Can is expected fails
    // although PptCan derives from Can.
    EXPECT_EQ(std::type_index(typeid(*a)), it->second.plain) << code;
    EXPECT_EQ(std::type_index(typeid(*b)), it->second.older) << code;
  }
  // The small codes border on listed ones, such as 108 between 107 and 109. The last has 1 in its
  // low 32 bits, so cutting it to that width would make a Rectangle.
  for (unsigned long code : {0ul, 108ul, 137ul, 223ul, 226ul, 1000ul, 0x100000001ul})
    EXPECT_EQ(plain.MakeShape(code, prop), nullptr) << code;
}

TEST(ShapeFactory, LineCalloutsCarryLineThenBarThenBox) {
  TestPathGenerator gen;
  const Rect box(100, 100, 200, 50);
  const std::vector<float> adj = {-0.25f, 1.5f, 0.0f, 0.5f};
  // The adjust values are pairs of fractions of the box, x then y: -0.25 gives x = 100 - 50 = 50
  // and 1.5 gives y = 100 + 75 = 175; the pair 0.0, 0.5 gives (100, 125).
  const E line = {{50, 175, 1}, {100, 125, 1}};
  const E boxOutline = {{100, 100, 1}, {300, 100, 1}, {300, 150, 1}, {100, 150, 0x81}};
  struct Case {
    unsigned long code;
    bool older;
    int barX;  // 0: no bar
    PathStrokeType boxStroke;
  };
  // 113 is built by both factories to show where they part: the bar stands at 50, the x of the
  // line's first point, or at 100, the x of the box's left edge.
  const Case cases[] = {
      {109, false, 0, PathStrokeNoHead},  {113, false, 50, PathStrokeNone}, {113, true, 100, PathStrokeNone},
      {116, true, 100, PathStrokeNone},   {117, false, 0, PathStrokeNone},  {121, false, 50, PathStrokeNoHead},
      {124, true, 100, PathStrokeNoHead},
  };
  for (const Case& c : cases) {
    ShapeFactory plain;
    PptShapeFactory older;
    ShapeFactory& factory = c.older ? older : plain;
    std::unique_ptr<Shape> callout = factory.MakeShape(c.code, Prop(box, adj));
    ASSERT_NE(callout, nullptr);
    callout->SetPathGenerator(&gen);
    ASSERT_TRUE(callout->Make()) << c.code;
    // Both lists grow in step and in the order the callout adds its paths, so an absent bar moves
    // the box from index 2 to index 1.
    Kinds kinds = {{PathFillNone, PathStrokeShadowAlways}};
    std::vector<E> paths = {line};
    if (c.barX != 0) {
      kinds.push_back({PathFillNone, PathStrokeNoHead});
      paths.push_back({{c.barX, 100, 1}, {c.barX, 150, 1}});
    }
    kinds.push_back({PathFillNormal, c.boxStroke});
    paths.push_back(boxOutline);
    EXPECT_EQ(KindsOf(*callout), kinds) << c.code;
    ASSERT_EQ(callout->GetPathCount(), paths.size()) << c.code;
    for (size_t i = 0; i < paths.size(); ++i)
      EXPECT_EQ(Entries(*callout->GetPath(static_cast<long>(i))), paths[i]) << c.code << " path " << i;
  }

  // An odd or missing count draws no line; the bar needs two values, the
  // box none.
  struct Short {
    std::vector<float> adj;
    size_t paths;
  };
  // Code 121 gives three paths with four values. Three values leave the bar and the box; none or
  // one leave just the box.
  for (const Short& s : {Short{{0.5f, 0.5f, 0.25f}, 2}, Short{{}, 1}, Short{{0.5f}, 1}}) {
    ShapeFactory plain;
    std::unique_ptr<Shape> callout = plain.MakeShape(121, Prop(box, s.adj));
    callout->SetPathGenerator(&gen);
    ASSERT_TRUE(callout->Make());
    ASSERT_EQ(callout->GetPathCount(), s.paths) << s.adj.size();
    // The box comes last whatever is left out, here at index 1 or 0.
    EXPECT_EQ(Entries(*callout->GetPath(static_cast<long>(s.paths) - 1)), boxOutline);
  }
  // Two values: a line of one point.
  const std::vector<float> one = {0.5f, 0.5f};
  ShapeFactory plain;
  std::unique_ptr<Shape> dot = plain.MakeShape(109, Prop(box, one));
  dot->SetPathGenerator(&gen);
  ASSERT_TRUE(dot->Make());
  // x = 100 + 0.5 * 200 = 200 and y = 100 + 0.5 * 50 = 125; without a second pair the line path
  // still exists and holds that one point.
  EXPECT_EQ(Entries(*dot->GetPath(0)), (E{{200, 125, 1}}));
}

}  // namespace
}  // namespace pd_geometric
