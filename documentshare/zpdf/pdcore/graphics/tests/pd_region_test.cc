#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

class RegionTest : public GraphicsTest {};

CPDRegionUnit* RectsUnit(const tagPDRect& r) {
  auto* rects = new CPDRects();
  rects->SetRects(1, &r);
  auto* unit = new CPDRegionUnit();
  unit->SetRects(rects);
  return unit;
}

CPDRegionUnit* PathUnit() {
  tagPDPoint p{0, 0};
  unsigned char t = 0;
  auto* data = new CPDPathData();
  data->SetPoints(1, &p, &t);
  auto* path = new CPDGraphicsPath();
  path->SetPathData(data);
  auto* unit = new CPDRegionUnit();
  unit->SetPath(path);
  return unit;
}

// Count 2; rectangle unit: type 2, one rectangle (1, 2)-(11, 22) as the
// compact corner and size; path unit: type 3, flags 0, one plain point
// (0, 0) of type 0; then the modes 0 and 2.
constexpr const char* kTwoUnits = "02 02 01 01 01 0A 0A 03 00 01 00 00 00 00 02";

TEST_F(RegionTest, UnitsThenModesBothWays) {
  CPDRegion2 region;
  region.SetPDDocument(&doc);
  region.AddUnit(RectsUnit({1, 2, 11, 22}), 0);
  region.AddUnit(PathUnit(), 2);
  const Bytes stored = Record(42, kTwoUnits);
  const Bytes written = Write(region, PDSER_CURRENT);
  EXPECT_EQ(written, stored);
  EXPECT_LE(written.size(), region.GetSerializeSize());

  auto obj = ReadByFactory(doc, stored, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* back = dynamic_cast<CPDRegion2*>(obj.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetUnitCount(), 2u);
  EXPECT_EQ(back->GetRegionStru()->unitCount, 2u);
  ASSERT_NE(back->GetRegionUnitAt(0)->GetRects(), nullptr);
  EXPECT_EQ(back->GetRegionUnitAt(0)->GetRects()->GetRects()[0].bottom, 22);
  EXPECT_TRUE(back->GetRegionUnitAt(1)->IsTherePath());
  EXPECT_EQ(back->GetActionAt(1), 2);
  EXPECT_TRUE(back->Compare(&region));
  EXPECT_EQ(Write(*back, PDSER_CURRENT), stored);
}

TEST_F(RegionTest, LookupsPastTheEnd) {
  CPDRegion2 region;
  region.AddUnit(RectsUnit({0, 0, 1, 1}), 4);
  region.AddUnit(nullptr, 1);  // ignored
  EXPECT_EQ(region.GetUnitCount(), 1u);
  CPDRegionUnit* unit = nullptr;
  unsigned char mode = 0;
  EXPECT_TRUE(region.GetUnit(0, unit, mode));
  EXPECT_EQ(mode, 4);
  EXPECT_FALSE(region.GetUnit(1, unit, mode));
  EXPECT_EQ(region.GetRegionUnitAt(1), nullptr);
  EXPECT_EQ(region.GetActionAt(1), 255);
}

TEST_F(RegionTest, CompareGoesUnitByUnitAndModeByMode) {
  auto make = [](unsigned char mode, int right) {
    auto r = std::make_unique<CPDRegion2>();
    r->AddUnit(RectsUnit({0, 0, right, 1}), mode);
    return r;
  };
  auto a = make(0, 5);
  EXPECT_TRUE(a->Compare(make(0, 5).get()));
  EXPECT_FALSE(a->Compare(make(1, 5).get()));
  EXPECT_FALSE(a->Compare(make(0, 6).get()));
  auto longer = make(0, 5);
  longer->AddUnit(new CPDRegionUnit(), 0);
  EXPECT_FALSE(a->Compare(longer.get()));
  CPDMatrix matrix;
  EXPECT_FALSE(a->Compare(&matrix));
  EXPECT_FALSE(a->Compare(nullptr));
}

TEST(RegionUnitTest, TypeOneStoresOneByte) {
  CPDRegionUnit a, b;
  EXPECT_EQ(WriteSub(a), Hex("01"));
  EXPECT_EQ(a.GetSerializeSize(), 1u);
  EXPECT_TRUE(a.Compare(&b));
  CPDRegionUnit nine(static_cast<char>(9));
  EXPECT_EQ(WriteSub(nine), Hex("09"));
  EXPECT_FALSE(a.Compare(&nine));
}

// A unit whose type names geometry it does not hold goes out as type 1:
// its reader would otherwise look for a rectangle list or a path that is
// not there.
TEST(RegionUnitTest, TypeWithoutItsGeometryIsStoredAsTypeOne) {
  CPDRegionUnit rects(static_cast<char>(2));
  CPDRegionUnit path(static_cast<char>(3));
  CPDRegionUnit pathGone;
  pathGone.SetPath(new CPDGraphicsPath());
  pathGone.SetPath(nullptr);
  EXPECT_EQ(pathGone.GetType(), 3);
  for (CPDRegionUnit* u : {&rects, &path, &pathGone}) {
    EXPECT_EQ(WriteSub(*u), Hex("01"));
    EXPECT_EQ(u->GetSerializeSize(), 1u);
  }
}

TEST(RegionUnitTest, SettersKeepTheOtherGeometry) {
  CPDRegionUnit u;
  u.SetPath(new CPDGraphicsPath());
  auto* r = new CPDRects();
  u.SetRects(r);
  EXPECT_EQ(u.GetType(), 2);
  EXPECT_NE(u.GetPath(), nullptr);
  // Only the rectangles are stored for type 2.
  EXPECT_EQ(WriteSub(u), Hex("02 00"));
  CPDRegionUnit back;
  ASSERT_TRUE(ReadSub(back, Hex("02 00")));
  EXPECT_EQ(back.GetPath(), nullptr);
  EXPECT_NE(back.GetRects(), nullptr);
}

TEST_F(RegionTest, CountsTheRecordCannotHoldAreRefused) {
  const struct {
    const char* name;
    const char* body;
  } cases[] = {
      {"2^30 units", "84 80 80 00 01 01"},
      {"more units than bytes", "04 01 01 00"},
      {"a mode missing", "02 01 01 00"},
      {"rectangles beyond the record", "01 02 85 00 00"},
      {"a bad path", "01 03 02 01 03 02 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bad = Record(42, c.body);
    const Bytes next = Record(42, "01 01 05");
    auto second = RefusedThenNext(doc, bad, next);
    ASSERT_TRUE(second);
    EXPECT_EQ(static_cast<CPDRegion2*>(second.get())->GetActionAt(0), 5);
  }
}

}  // namespace
