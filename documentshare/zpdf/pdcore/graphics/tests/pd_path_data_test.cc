/*
 * Checks the two stored forms of a point list, run-length and plain, and the graphics path that
 * wraps one. Lists are built from Pt values by Path, written with WriteSub, compared with
 * hand-written bytes and read back through PointsOf. The list's bytes do not name their own form,
 * so a reader is told it first, by SetEncodingMethod, by the argument of Read, or by the graphics
 * path's flags byte. Damaged lists are read directly, so that the result, the error flag and the
 * size of heap blocks can be seen.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;

struct Pt {
  int32_t x, y;
  unsigned char type;
};

// Builds path data from the points; method 1 selects the run-length form, 0 and 2 the plain one.
// The caller owns the result. p and t end with this function, so the tests rely on SetPoints
// keeping its own copy.
std::unique_ptr<CPDPathData> Path(const std::vector<Pt>& pts, unsigned char method) {
  auto d = std::make_unique<CPDPathData>();
  std::vector<tagPDPoint> p;
  std::vector<unsigned char> t;
  for (const Pt& q : pts) {
    p.push_back({q.x, q.y});
    t.push_back(q.type);
  }
  d->SetPoints(static_cast<uint32_t>(pts.size()), p.data(), t.data());
  d->SetEncodingMethod(method);
  return d;
}

// Indexes both arrays up to the count, so it must not be called on path data that has a count but
// no arrays. An empty list gives an empty vector.
std::vector<Pt> PointsOf(const CPDPathData& d) {
  std::vector<Pt> out;
  for (uint32_t i = 0; i < d.GetPointsCount(); ++i) {
    out.push_back({d.GetPoints()[i].x, d.GetPoints()[i].y, d.GetTypes()[i]});
  }
  return out;
}

// Lets EXPECT_EQ compare whole vectors of Pt; it stands in the namespace of Pt so that the vector
// comparison finds it.
bool operator==(const Pt& a, const Pt& b) { return a.x == b.x && a.y == b.y && a.type == b.type; }

// Hand-written stored forms, each written from its points and read back
// to them; the size estimate is exact.
struct FormCase {
  const char* name;
  unsigned char method;
  std::vector<Pt> points;
  const char* stored;
};

TEST(PathDataTest, StoredFormsBothWays) {
  // A run-length list is count, number of run bytes, (length, flag) pairs, then points. In the
  // first case flag F1 packs the step (3, -2) into B6, whose halves are 3 + 8 and -2 + 8; flag 51
  // then stores 20 and -2 as the bytes 14 and FE. A plain list is count, types, then coordinates
  // in groups of seven bits: -3 is 7D, 2000 is 8F 50 (15 * 128 + 80), and 100 needs 80 64 because
  // 64 alone would read as negative.
  const FormCase cases[] = {
      {"run-length three points", 1, {{0, 0, 0}, {3, -2, 1}, {20, -2, 1}},
       "03 06 01 00 01 F1 01 51 00 00 00 00 B6 14 FE"},
      {"x 1000 after 900: one-byte difference", 1, {{900, 0, 1}, {1000, 0, 1}},
       "02 04 01 01 01 61 84 03 00 00 64 00"},
      {"x 1000 after 0: two bytes", 1, {{0, 0, 1}, {1000, 0, 1}},
       "02 04 01 01 01 41 00 00 00 00 E8 03 00"},
      {"-1000 in 16 bits", 1, {{-1000, -1000, 0}}, "01 02 01 00 18 FC 18 FC"},
      {"mark 0x80 with kind 3", 1, {{0, 0, 0x83}}, "01 02 01 0F 00 00 00 00"},
      {"plain", 0, {{5, -3, 0}, {100, 2000, 1}}, "02 00 01 05 7D 80 64 8F 50"},
      {"plain keeps any type", 2, {{0, 0, 0x47}}, "01 47 00 00"},
      {"empty run-length", 1, {}, "00"},
      {"empty plain", 0, {}, "00"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dOwner = Path(c.points, c.method);
  CPDPathData& d = *dOwner;
    const Bytes stored = Hex(c.stored);
    EXPECT_EQ(WriteSub(d), stored);
    EXPECT_EQ(d.GetSerializeSize(), stored.size());
    CPDPathData back;
    // Must come before the read: the empty list is 00 in both forms, and nothing in the bytes
    // tells them apart.
    back.SetEncodingMethod(c.method);
    long used = 0;
    const bool ok = ReadSub(back, stored, &used);
    // The run-length reader answers false for an empty list.
    EXPECT_EQ(ok, !(c.method == 1 && c.points.empty()));
    // Holds for the empty run-length list too: its count byte is consumed although the reader
    // answers false.
    EXPECT_EQ(used, static_cast<long>(stored.size()));
    EXPECT_EQ(PointsOf(back), c.points);
  }
}

TEST(PathDataTest, MarkThirtyReadsBackAsEighty) {
  // Type 0x33 gets the same flag byte, 0F, as 0x83 in the table above, so the reader cannot tell
  // them apart and gives 0x83 for both.
  auto dOwner = Path({{0, 0, 0x33}}, 1);
  CPDPathData& d = *dOwner;
  const Bytes stored = WriteSub(d);
  EXPECT_EQ(stored, Hex("01 02 01 0F 00 00 00 00"));
  CPDPathData back;
  back.SetEncodingMethod(1);
  ASSERT_TRUE(ReadSub(back, stored));
  EXPECT_EQ(back.GetTypes()[0], 0x83);
}

TEST(PathDataTest, LongRunsSplitAt255) {
  std::vector<Pt> pts{{0, 0, 1}};
  // The first point has flag 01 and stands alone; the other 300 share one flag, and a run length
  // is a single byte, so they split into 255 + 45.
  for (int i = 1; i <= 300; ++i) pts.push_back({i, 0, 1});  // 300 flags 0xF1
  auto dOwner = Path(pts, 1);
  CPDPathData& d = *dOwner;
  const Bytes stored = WriteSub(d);
  // Count 301 (82 2D), L = 6, runs (1, 01) (255, F1) (45, F1).
  ASSERT_GE(stored.size(), 9u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 9), Hex("82 2D 06 01 01 FF F1 2D F1"));
  // After the 9 bytes of count and runs, the first point takes two 16-bit values and each later
  // step of (1, 0) one byte, 313 in all.
  EXPECT_EQ(stored.size(), 9u + 4 + 300);
  CPDPathData back;
  back.SetEncodingMethod(1);
  ASSERT_TRUE(ReadSub(back, stored));
  EXPECT_EQ(PointsOf(back), pts);
}

// Damaged run-length lists are refused whole: no points are kept and the
// archive's error flag tells the framing.
TEST(PathDataTest, MalformedRunLengthListsAreRefused) {
  // Most rows break one rule. In "run of length 0" the runs 0 and 2 still add up to the count 2
  // and the 8 point bytes are all there, so only the ban on empty runs refuses it. In "point bytes
  // past the end" two points of 4 bytes need 8 and 6 remain. 7E reads as -2.
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {
      {"odd run bytes", "02 03 02 00 00 00 00 00 00 00 00 00"},
      {"no run bytes", "01 00 00 00 00 00"},
      {"negative run bytes", "01 7E 01 00 00 00 00 00"},
      {"run of length 0", "02 04 00 00 02 00 00 00 00 00 00 00 00 00"},
      {"runs give fewer flags", "03 02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"runs give more flags", "02 04 02 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"more runs than points", "01 04 01 00 01 00 00 00 00 00 00 00 00 00"},
      {"point bytes past the end", "02 02 02 00 00 00 00 00 00 00"},
      {"count beyond the bytes", "85 00 02 01 00"},
      {"run bytes beyond the bytes", "02 10 01 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = Hex(c.stored);
    CPDMemArchive ar(bytes.data(), bytes.size(), 0);
    CPDPathData d;
    EXPECT_EQ(d.Read(ar, true), CPDPathData::ReadResult::Refused);
    EXPECT_TRUE(ar.HasReadError());
    EXPECT_EQ(d.GetPoints(), nullptr);
    EXPECT_EQ(d.GetTypes(), nullptr);
  }
}

TEST(PathDataTest, TruncatedPlainListsAreRefused) {
  // The first list stops inside the second x, whose 80 announces another byte; the second has four
  // of the six coordinates its three points need; in the third the count itself is unfinished.
  for (const char* stored : {"02 00 01 05 7D 80", "03 00 01 02 00 00 00 00", "80"}) {
    SCOPED_TRACE(stored);
    Bytes bytes = Hex(stored);
    CPDMemArchive ar(bytes.data(), bytes.size(), 0);
    CPDPathData d;
    EXPECT_EQ(d.Read(ar, false), CPDPathData::ReadResult::Refused);
    EXPECT_EQ(d.GetPoints(), nullptr);
  }
}

TEST(PathDataTest, HugeCountsAreRefusedBeforeAllocating) {
  // 2^30 = CPDUInt32 84 80 80 00, with a few bytes after it.
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "run-length" : "plain");
    Bytes bytes = Hex("84 80 80 00 02 01 00 00 00 00 00 00");
    CPDMemArchive ar(bytes.data(), bytes.size(), 0);
    CPDPathData d;
    // Started after the input bytes and the archive exist, so that their own blocks do not count,
    // and anew for each form.
    LargestAllocation watch;
    EXPECT_EQ(d.Read(ar, rle), CPDPathData::ReadResult::Refused);
    if (LargestAllocation::Watching()) {
      EXPECT_LT(watch.Largest(), 4096u);
    }
  }
  // The watch sees the blocks of a list that does fit.
  std::vector<Pt> pts(1000, Pt{1, 1, 1});
  const Bytes fits = WriteSub(*Path(pts, 0));
  LargestAllocation watch;
  CPDPathData d;
  ASSERT_TRUE(ReadSub(d, fits));
  if (LargestAllocation::Watching()) {
    EXPECT_GE(watch.Largest(), 1000u * sizeof(tagPDPoint));
  }
}

// A count set without its arrays cannot be stored; it goes out as an
// empty list rather than a count no reader can follow.
TEST(PathDataTest, ACountWithoutItsArraysIsStoredEmpty) {
  tagPDPoint p[2] = {{1, 2}, {3, 4}};
  unsigned char t[2] = {0, 1};
  for (unsigned char method : {0, 1}) {
    // Round 0 lacks both arrays, 1 the points and 2 the types.
    for (int which = 0; which < 3; ++which) {
      CPDPathData d;
      d.SetPoints(2, which == 1 ? nullptr : p, which == 2 ? nullptr : t);
      // Both arrays were set just before, so this round also shows that a later call with null
      // drops them while the count stays 2.
      if (which == 0) d.SetPoints(2, nullptr, nullptr);
      d.SetEncodingMethod(method);
      EXPECT_EQ(d.GetPointsCount(), 2u);
      EXPECT_EQ(WriteSub(d), Hex("00"));
      EXPECT_EQ(d.GetSerializeSize(), 1u);
    }
  }
}

TEST(PathDataTest, ReadingReplacesWhatWasHeld) {
  auto dOwner = Path({{1, 1, 1}, {2, 2, 1}}, 0);
  CPDPathData& d = *dOwner;
  // The bytes hold one plain point (10, 11) of type 3; the two points held before must be gone,
  // not added to.
  ASSERT_TRUE(ReadSub(d, Hex("01 03 0A 0B")));
  EXPECT_EQ(PointsOf(d), (std::vector<Pt>{{10, 11, 3}}));
}

TEST(PathDataTest, CompareCoversCountsArraysAndPoints) {
  auto aOwner = Path({{1, 2, 0}, {3, 4, 1}}, 0);
  CPDPathData& a = *aOwner;
  auto sameOwner = Path({{1, 2, 0}, {3, 4, 1}}, 1);
  CPDPathData& same = *sameOwner;  // the form is not compared
  auto pointOwner = Path({{1, 2, 0}, {3, 5, 1}}, 0);
  CPDPathData& point = *pointOwner;
  auto typeOwner = Path({{1, 2, 0}, {3, 4, 3}}, 0);
  CPDPathData& type = *typeOwner;
  // Two lists with equal counts and no arrays are equal, yet either differs from a list of the
  // same count that has its arrays.
  CPDPathData noArrays;
  noArrays.SetPoints(2, nullptr, nullptr);
  CPDPathData noArrays2;
  noArrays2.SetPoints(2, nullptr, nullptr);
  EXPECT_TRUE(a.Compare(&same));
  EXPECT_FALSE(a.Compare(&point));
  EXPECT_FALSE(a.Compare(&type));
  EXPECT_FALSE(a.Compare(&noArrays));
  EXPECT_TRUE(noArrays.Compare(&noArrays2));
  EXPECT_FALSE(a.Compare(nullptr));
}

// ---- graphics path ----

TEST(GraphicsPathTest, FlagsPickTheFormOfItsPathData) {
  CPDGraphicsPath g;
  g.SetFillMode(1);
  g.SetEncodingMethod(2);
  // The path data was made with method 0, but the flags byte 03 (fill mode 1, run-length bit 2)
  // decides, so it is written run-length. release() passes ownership on; the test never deletes
  // it.
  g.SetPathData(Path({{0, 0, 0}, {3, -2, 1}, {20, -2, 1}}, 0).release());
  const Bytes stored = Hex("03 03 06 01 00 01 F1 01 51 00 00 00 00 B6 14 FE");
  EXPECT_EQ(g.GetSerializeSize(), stored.size());
  EXPECT_EQ(WriteSub(g), stored);
  CPDGraphicsPath back;
  ASSERT_TRUE(ReadSub(back, stored));
  EXPECT_EQ(back.GetFillMode(), 1);
  // The setter takes the bit value 2, while the getter gives 1 for a set bit.
  EXPECT_EQ(back.GetEncodingMethod(), 1);
  ASSERT_NE(back.GetPathData(), nullptr);
  EXPECT_TRUE(back.Compare(&g));

  CPDGraphicsPath plain;
  plain.SetPathData(Path({{5, -3, 0}}, 1).release());
  EXPECT_EQ(WriteSub(plain), Hex("00 01 00 05 7D"));
}

// The estimate measures the form the flags name, not the one the path
// data was last written in.
TEST(GraphicsPathTest, EstimateBoundsTheFormWritten) {
  std::vector<Pt> pts;
  // The type changes at each point, so no two neighbours can share a run, and x jumps by 2000, too
  // far for a one-byte step.
  for (int i = 0; i < 50; ++i) pts.push_back({i % 2 ? 1000 : -1000, i % 3 ? 1 : -1000, static_cast<unsigned char>(i % 4)});
  CPDGraphicsPath g;
  g.SetEncodingMethod(2);
  g.SetPathData(Path(pts, 0).release());
  // Taken before the write, while the path data still carries method 0; measuring that form would
  // give the plain size.
  const unsigned long estimate = g.GetSerializeSize();
  EXPECT_EQ(WriteSub(g).size(), estimate);
}

TEST(GraphicsPathTest, WithoutPathDataAnEmptyOneIsStored) {
  CPDGraphicsPath g;
  g.SetEncodingMethod(2);
  EXPECT_EQ(WriteSub(g), Hex("02 00"));
  EXPECT_EQ(g.GetSerializeSize(), 2u);
  CPDGraphicsPath back;
  // This read succeeds although the run-length reader itself answers false for an empty list, so
  // that answer alone must not refuse the path.
  EXPECT_TRUE(ReadSub(back, Hex("02 00")));
  ASSERT_NE(back.GetPathData(), nullptr);
  EXPECT_EQ(back.GetPathData()->GetPointsCount(), 0u);
}

TEST(GraphicsPathTest, SettersOrBitsInAndAReadRefusesBadPathData) {
  CPDGraphicsPath g;
  g.SetEncodingMethod(2);
  g.SetFillMode(0);
  // The setters only add bits, so 0 after 2 leaves the run-length bit set.
  g.SetEncodingMethod(0);
  EXPECT_EQ(g.GetEncodingMethod(), 1);
  // Flags 02, then a list of two points with an odd number of run bytes, 3; the refusal must reach
  // the caller.
  EXPECT_FALSE(ReadSub(g, Hex("02 02 03 02 00 00 00 00 00 00 00")));
  CPDGraphicsPath a, b;
  a.SetFillMode(1);
  EXPECT_FALSE(a.Compare(&b));
  b.SetFillMode(1);
  EXPECT_TRUE(a.Compare(&b));
  // An empty path data object is not equal to having none, although both would be stored as a zero
  // count.
  b.SetPathData(new CPDPathData());
  EXPECT_FALSE(a.Compare(&b));
}

}  // namespace
