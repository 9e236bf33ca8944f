#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Contents(CPDMemArchive& ar) {
  return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

Bytes WriteUInt(uint32_t v) {
  CPDMemArchive ar;
  EXPECT_TRUE(CPDUInt32(v).SerializeToArchive(ar));
  return Contents(ar);
}

template <class T, class Wrapper>
bool ReadFrom(const Bytes& bytes, T& out, long* consumed = nullptr) {
  CPDMemArchive ar(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  const bool ok = Wrapper(out).SerializeFromArchive(ar);
  if (consumed != nullptr) *consumed = ar.Tell();
  return ok;
}

struct SignedCase {
  int32_t value;
  Bytes bytes;
  int32_t readBack;
};

TEST(PDCompactTest, SignedTableBothWays) {
  const SignedCase cases[] = {
      {0, {0x00}, 0},
      {63, {0x3F}, 63},
      {64, {0x80, 0x40}, 64},
      {-1, {0x7F}, -1},
      {-64, {0x40}, -64},
      {-65, {0xFF, 0x3F}, -65},
      {1000, {0x87, 0x68}, 1000},
      {-1000, {0xF8, 0x18}, -1000},
      {8191, {0xBF, 0x7F}, 8191},
      {8192, {0x80, 0xC0, 0x00}, 8192},
      {-8192, {0xC0, 0x00}, -8192},
      {-8193, {0xFF, 0xBF, 0x7F}, -8193},
      {1048576, {0x80, 0xA0, 0x80, 0x00}, 1048576},
      {-1048577, {0xFF, 0xDF, 0xFF, 0xFF}, -1048577},
      {268435455, {0xBF, 0xFF, 0xFF, 0xFF}, 268435455},
      // Clamped on writing.
      {268435456, {0xBF, 0xFF, 0xFF, 0xFF}, 268435455},
      {-268435457, {0xC0, 0x80, 0x80, 0x00}, -268435456},
      {INT32_MAX, {0xBF, 0xFF, 0xFF, 0xFF}, 268435455},
      {INT32_MIN, {0xC0, 0x80, 0x80, 0x00}, -268435456},
      // The fourth byte's bit 7 is a value bit.
      {1048576 + 128, {0x80, 0xA0, 0x80, 0x80}, 1048576 + 128},
  };
  for (const SignedCase& c : cases) {
    SCOPED_TRACE(c.value);
    int32_t v = c.value;
    CPDMemArchive ar;
    CPDInt32(v).SerializeToArchive(ar);
    EXPECT_EQ(Contents(ar), c.bytes);
    EXPECT_EQ(v, c.readBack);  // the wrapped variable itself is clamped
    EXPECT_LE(c.bytes.size(), CPDInt32(v).GetSerializeSize());
    int32_t r = 12345;
    long used = 0;
    ASSERT_TRUE((ReadFrom<int32_t, CPDInt32>(c.bytes, r, &used)));
    EXPECT_EQ(r, c.readBack);
    EXPECT_EQ(used, static_cast<long>(c.bytes.size()));
  }
  // A longer form than needed still reads, and never takes a fifth byte.
  int32_t r = 0;
  long used = 0;
  ASSERT_TRUE((ReadFrom<int32_t, CPDInt32>({0x80, 0x80, 0x80, 0xFF, 0x11}, r, &used)));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(used, 4);
}

TEST(PDCompactTest, UnsignedTableBothWays) {
  const std::pair<uint32_t, Bytes> cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {300, {0x82, 0x2C}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0x88, 0x80, 0x80, 0x80, 0x00}},
      {0x12345678, {0x89, 0x8D, 0x8A, 0xE7, 0x80}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
  };
  for (const auto& [value, bytes] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(WriteUInt(value), bytes);
    uint32_t v = value;
    EXPECT_LE(bytes.size(), CPDUInt32(v).GetSerializeSize());
    uint32_t r = 7;
    ASSERT_TRUE((ReadFrom<uint32_t, CPDUInt32>(bytes, r)));
    EXPECT_EQ(r, value);
  }
  // The fifth byte's low nibble is ignored.
  uint32_t r = 0;
  ASSERT_TRUE((ReadFrom<uint32_t, CPDUInt32>({0xFF, 0xFF, 0xFF, 0xFF, 0xF7}, r)));
  EXPECT_EQ(r, 0xFFFFFFFFu);
}

TEST(PDCompactTest, SizesAreUpperBounds) {
  int32_t one = 5, two = -8192, three = 8192, four = 1048576;
  EXPECT_EQ(CPDInt32(one).GetSerializeSize(), 2u);  // one-byte values count 2
  EXPECT_EQ(CPDInt32(two).GetSerializeSize(), 2u);
  EXPECT_EQ(CPDInt32(three).GetSerializeSize(), 3u);
  EXPECT_EQ(CPDInt32(four).GetSerializeSize(), 4u);
  uint32_t u1 = 1, u3 = 0x4000, u4 = 0x200000, u5 = 0x10000000;
  EXPECT_EQ(CPDUInt32(u1).GetSerializeSize(), 2u);
  EXPECT_EQ(CPDUInt32(u3).GetSerializeSize(), 3u);
  EXPECT_EQ(CPDUInt32(u4).GetSerializeSize(), 4u);
  EXPECT_EQ(CPDUInt32(u5).GetSerializeSize(), 5u);
}

TEST(PDCompactTest, TruncatedValuesFailAndLeaveTheVariable) {
  const Bytes cut[] = {{}, {0x80}, {0x80, 0xA0}, {0x80, 0xA0, 0x80}};
  for (const Bytes& b : cut) {
    int32_t v = 99;
    EXPECT_FALSE((ReadFrom<int32_t, CPDInt32>(b, v)));
    EXPECT_EQ(v, 99);
  }
  const Bytes ucut[] = {{}, {0x81}, {0xFF, 0xFF, 0xFF, 0xFF}};
  for (const Bytes& b : ucut) {
    uint32_t v = 99;
    EXPECT_FALSE((ReadFrom<uint32_t, CPDUInt32>(b, v)));
    EXPECT_EQ(v, 99u);
  }
  // A read limit ends the value like the archive's end does.
  Bytes b = {0x80, 0x40};
  CPDMemArchive ar(b.data(), b.size(), 0);
  int32_t v = 1;
  {
    CPDReadLimit limit(ar, 1);
    EXPECT_FALSE(CPDInt32(v).SerializeFromArchive(ar));
  }
  EXPECT_EQ(v, 1);
}

TEST(PDCompactTest, IdAndFloatAreFixedWidth) {
  uint32_t id = 0x80040005;
  float f = 1.5f;
  CPDMemArchive ar;
  CPDID32(id).SerializeToArchive(ar);
  CPDFloat(f).SerializeToArchive(ar);
  EXPECT_EQ(Contents(ar), (Bytes{0x05, 0x00, 0x04, 0x80, 0x00, 0x00, 0xC0, 0x3F}));
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  uint32_t id2 = 0;
  float f2 = 0;
  EXPECT_TRUE(CPDID32(id2).SerializeFromArchive(ar));
  EXPECT_TRUE(CPDFloat(f2).SerializeFromArchive(ar));
  EXPECT_EQ(id2, id);
  EXPECT_EQ(f2, f);
  EXPECT_FALSE(CPDFloat(f2).SerializeFromArchive(ar));
}

class PDGeometryTest : public ::testing::Test {
 protected:
  template <class T>
  Bytes Write(T& value) {
    CPDMemArchive ar;
    EXPECT_TRUE(value.SerializeToArchive(ar, doc_));
    EXPECT_LE(static_cast<unsigned long>(ar.GetArchiveSize()), value.GetSerializeSize());
    return Contents(ar);
  }
  template <class T>
  bool Read(const Bytes& bytes, T& value) {
    CPDMemArchive ar(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    const bool ok = value.SerializeFromArchive(ar, doc_);
    if (ok) {
      EXPECT_EQ(ar.Tell(), static_cast<long>(bytes.size()));
    }
    return ok;
  }
  CPDDocument doc_;
};

TEST_F(PDGeometryTest, PointIsXThenYMinusX) {
  tagPDPoint p{10, 10};
  EXPECT_EQ(Write(*std::make_unique<CPDPoint>(p)), (Bytes{0x0A, 0x00}));
  tagPDPoint q{0, 100};
  CPDPoint wq(q);
  EXPECT_EQ(Write(wq), (Bytes{0x00, 0x80, 0x64}));
  tagPDPoint r{};
  CPDPoint wr(r);
  ASSERT_TRUE(Read(Bytes{0x00, 0x80, 0x64}, wr));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 100);

  // x is clamped in the caller's point, y - x from the clamped x.
  tagPDPoint big{300000000, 300000010};
  CPDPoint wb(big);
  const Bytes stored = Write(wb);
  EXPECT_EQ(big.x, CPDInt32::kMax);
  tagPDPoint back{};
  CPDPoint wback(back);
  ASSERT_TRUE(Read(stored, wback));
  EXPECT_EQ(back.x, CPDInt32::kMax);
  EXPECT_EQ(back.y, 300000010);

  tagPDSize s{10, 100};
  CPDSize ws(s);
  EXPECT_EQ(Write(ws), (Bytes{0x0A, 0x80, 0x5A}));
}

TEST_F(PDGeometryTest, LineStoresStartAndDelta) {
  CPDLine line;
  line.SetLine({100, 100, 103, 98});
  EXPECT_EQ(Write(line), (Bytes{0x80, 0x64, 0x00, 0x03, 0x7B}));
  CPDLine back;
  ASSERT_TRUE(Read(Bytes{0x80, 0x64, 0x00, 0x03, 0x7B}, back));
  EXPECT_TRUE(back.Compare(&line));
  EXPECT_FALSE(back.Compare(nullptr));
}

TEST_F(PDGeometryTest, RectIsCornerThenWidthAndHeight) {
  CPDRect r;
  r.SetRect({10, 20, 110, 70});
  // (10, 20): 0A 0A; (100, 50): 80 64, -50 = 4E.
  EXPECT_EQ(Write(r), (Bytes{0x0A, 0x0A, 0x80, 0x64, 0x4E}));
  CPDEllipse e;
  ASSERT_TRUE(Read(Bytes{0x0A, 0x0A, 0x80, 0x64, 0x4E}, e));
  EXPECT_TRUE(e.Compare(&r));
}

TEST_F(PDGeometryTest, ArcAndBezierRoundTrip) {
  CPDPie arc;
  arc.SetPie({{-5, -5, 5, 5}, 30.0f, 270.0f});
  CPDArc2 arcBack;
  ASSERT_TRUE(Read(Write(arc), arcBack));
  EXPECT_TRUE(arcBack.Compare(&arc));
  EXPECT_EQ(arc.GetSerializeSize(), CPDRect::SizeOf(arc.GetArc()->rect) + 8);

  CPDBezier bz;
  bz.SetBezier({{{0, 0}, {10, 5}, {20, -5}, {30, 0}}});
  const Bytes b = Write(bz);
  // P0, then (10, 5), (10, -10), (10, 5) as points.
  EXPECT_EQ(b, (Bytes{0x00, 0x00, 0x0A, 0x7B, 0x0A, 0x6C, 0x0A, 0x7B}));
  CPDBezier back;
  ASSERT_TRUE(Read(b, back));
  EXPECT_TRUE(back.Compare(&bz));
}

TEST_F(PDGeometryTest, EmptyListsAndTheirSizes) {
  CPDLines lines;
  EXPECT_EQ(Write(lines), (Bytes{0x00}));
  EXPECT_EQ(lines.GetSerializeSize(), 2u);
  CPDPolygon poly;
  poly.SetFillMode(1);
  EXPECT_EQ(Write(poly), (Bytes{0x01, 0x00}));
  EXPECT_EQ(poly.GetSerializeSize(), 3u);

  CPDLines back;
  tagPDPoint pts[] = {{1, 1}};
  back.SetPoints(1, pts);
  ASSERT_TRUE(Read(Bytes{0x00}, back));
  EXPECT_EQ(back.GetPointsNum(), 0u);
  EXPECT_EQ(back.GetPoints(), nullptr);
  EXPECT_TRUE(back.Compare(&lines));
}

TEST_F(PDGeometryTest, PointListsAreRelativeToThePreviousPoint) {
  const tagPDPoint pts[] = {{100, 100}, {103, 98}, {103, 1000}};
  CPDPolygon poly;
  poly.SetFillMode(2);
  poly.SetPoints(3, pts);
  const Bytes b = Write(poly);
  // fill, count 3, P0 (80 64 00), (3, -2): 03 7B, (0, 902): 00 87 06.
  EXPECT_EQ(b, (Bytes{0x02, 0x03, 0x80, 0x64, 0x00, 0x03, 0x7B, 0x00, 0x87, 0x06}));
  CPDPolygon back;
  ASSERT_TRUE(Read(b, back));
  EXPECT_TRUE(back.Compare(&poly));
  ASSERT_EQ(back.GetPointsNum(), 3u);
  EXPECT_EQ(back.GetPoints()[2].y, 1000);

  CPDCurve curve;
  curve.SetPoints(3, pts);
  curve.SetOffset(1);
  curve.SetSegmentsNum(2);
  curve.SetTension(0.5f);
  CPDCurve cback;
  ASSERT_TRUE(Read(Write(curve), cback));
  EXPECT_TRUE(cback.Compare(&curve));
  cback.SetTension(0.25f);
  EXPECT_FALSE(cback.Compare(&curve));

  CPDClosedCurve closed;
  closed.SetFillMode(1);
  closed.SetTension(1.0f);
  closed.SetPoints(2, pts);
  CPDClosedCurve clback;
  ASSERT_TRUE(Read(Write(closed), clback));
  EXPECT_TRUE(clback.Compare(&closed));
}

TEST_F(PDGeometryTest, ListsWithAndWithoutArraysDiffer) {
  CPDLines a, b;
  const tagPDPoint pts[] = {{1, 2}, {3, 4}};
  a.SetPoints(2, pts);
  b.SetPoints(2, pts);
  EXPECT_TRUE(a.Compare(&b));
  const tagPDPoint other[] = {{1, 2}, {3, 5}};
  b.SetPoints(2, other);
  EXPECT_FALSE(a.Compare(&b));
  b.SetPoints(0, nullptr);
  EXPECT_FALSE(a.Compare(&b));
  EXPECT_FALSE(b.Compare(&a));
}

TEST_F(PDGeometryTest, RectListStoresEachRectangleAlone) {
  const tagPDRect rs[] = {{10, 20, 110, 70}, {10, 20, 110, 70}};
  CPDRects list;
  list.SetRects(2, rs);
  const Bytes one = {0x0A, 0x0A, 0x80, 0x64, 0x4E};
  Bytes expect = {0x02};
  expect.insert(expect.end(), one.begin(), one.end());
  expect.insert(expect.end(), one.begin(), one.end());
  EXPECT_EQ(Write(list), expect);
  CPDRects back;
  ASSERT_TRUE(Read(expect, back));
  EXPECT_TRUE(back.Compare(&list));
}

TEST_F(PDGeometryTest, CountsBeyondTheRecordFailBeforeAllocating) {
  // A count of 2^32 - 1 points in a few bytes is refused, the old value
  // kept.
  const tagPDPoint pts[] = {{7, 7}};
  CPDLines lines;
  lines.SetPoints(1, pts);
  EXPECT_FALSE(Read(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x01, 0x02}, lines));
  ASSERT_EQ(lines.GetPointsNum(), 1u);
  EXPECT_EQ(lines.GetPoints()[0].x, 7);
  // Two points promised, one there.
  EXPECT_FALSE(Read(Bytes{0x02, 0x01, 0x01, 0x01}, lines));
  EXPECT_EQ(lines.GetPointsNum(), 1u);
  CPDRects rects;
  EXPECT_FALSE(Read(Bytes{0x05, 0x00, 0x00, 0x00, 0x00}, rects));
  EXPECT_EQ(rects.GetRectsNum(), 0u);
}

TEST_F(PDGeometryTest, RandomValuesRoundTrip) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> small(-20000, 20000);
  std::uniform_int_distribution<uint32_t> uany(0, UINT32_MAX);
  for (int i = 0; i < 5000; ++i) {
    // Scalars: clamped value back, full unsigned range back.
    int32_t v = i % 2 ? any(rng) : small(rng);
    const int32_t expect = CPDInt32::Clamp(v);
    CPDMemArchive ar;
    CPDInt32(v).SerializeToArchive(ar);
    uint32_t u = uany(rng) >> (i % 32);
    CPDUInt32(u).SerializeToArchive(ar);
    ar.Seek(CPDArchive::PDSeekBegin, 0);
    int32_t rv = 0;
    uint32_t ru = 0;
    ASSERT_TRUE(CPDInt32(rv).SerializeFromArchive(ar));
    ASSERT_TRUE(CPDUInt32(ru).SerializeFromArchive(ar));
    ASSERT_EQ(rv, expect);
    ASSERT_EQ(ru, u);
    ASSERT_EQ(ar.Tell(), ar.GetArchiveSize());
  }
  for (int i = 0; i < 500; ++i) {
    // Polylines whose steps stay in range come back exactly.
    std::vector<tagPDPoint> pts(1 + i % 17);
    int32_t x = small(rng) * 1000, y = small(rng) * 1000;
    for (tagPDPoint& p : pts) {
      x += small(rng);
      y += small(rng) * (i % 3 == 0 ? 500 : 1);
      p = {CPDInt32::Clamp(x) / 2, CPDInt32::Clamp(y) / 2};
    }
    CPDLines lines;
    lines.SetPoints(pts.size(), pts.data());
    CPDLines back;
    ASSERT_TRUE(Read(Write(lines), back));
    ASSERT_TRUE(back.Compare(&lines)) << i;
  }
}

TEST_F(PDGeometryTest, SizesHoldWhatOutOfRangeFirstPointsWrite) {
  // The first x is clamped before the next point's delta is taken; the
  // size must count that larger delta (Write checks size >= written).
  constexpr int32_t far = 1 << 30;
  const tagPDPoint pts[] = {{far, 0}, {far, 0}};
  CPDLines lines;
  lines.SetPoints(2, pts);
  Write(lines);
  EXPECT_EQ(lines.GetPoints()[0].x, CPDInt32::kMax);
  CPDLine line;
  line.SetLine({far, 0, far, 0});
  Write(line);
  CPDBezier bz;
  bz.SetBezier({{{far, 0}, {far, 0}, {far, 0}, {far, 0}}});
  Write(bz);
}

TEST(PDTypeConverterTest, ByteAndShort) {
  EXPECT_EQ(CPDTypeConverter::ByteToShort(0xFF), -1);
  EXPECT_EQ(CPDTypeConverter::ByteToShort(0x80), -128);
  EXPECT_EQ(CPDTypeConverter::ShortToByte(-1), 0xFF);
  EXPECT_EQ(CPDTypeConverter::ShortToByte(300), 0x2C);
}

}  // namespace
