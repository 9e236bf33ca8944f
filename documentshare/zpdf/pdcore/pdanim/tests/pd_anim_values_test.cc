#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "documentshare/image/img_color.h"
#include "platform/base/testing/hex_bytes.h"

// Found by argument lookup: the rectangle is a global type.
bool operator==(const tagPDRect& a, const tagPDRect& b) { return RectEqual(&a, &b); }
std::ostream& operator<<(std::ostream& os, const tagPDRect& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using Bytes = std::vector<unsigned char>;

using qvx_testing::Hex;

tagPDVariant Var(uint8_t type, uint32_t word) {
  tagPDVariant v;
  v.type = type;
  v.dwValue = word;
  return v;
}

tagPDVariant FloatVar(float f) {
  tagPDVariant v;
  v.type = PDVT_FLOAT;
  v.fValue = f;
  return v;
}

// Each type's stored bytes, written by hand: read back into a variant
// whose word held 0xAAAAAAAA, then written out again.
TEST(PDVariant, StoredFormOfEveryType) {
  struct Case {
    uint8_t type;
    uint32_t word;      // the value word after reading
    const char* bytes;  // type byte and payload
  };
  const Case cases[] = {
      {0, 0xAAAAAAAA, "00"},
      {1, 0xAAAAAA01, "01 01"},
      {2, 0xFFFFFFFE, "02 FE FF FF FF"},
      {3, 0x3FC00000, "03 00 00 C0 3F"},  // 1.5f
      {4, 0x00000107, "04 07 01 00 00"},
      {5, 0x80000001, "05 01 00 00 80"},
      {6, 0xAA332211, "06 11 22 33"},
      {7, 0xAAAAAA9C, "07 9C"},
      {8, 0xAAAA1234, "08 34 12"},
      {9, 0xAAAAAAAA, "09"},
      {200, 0xAAAAAAAA, "C8"},
      {255, 0xAAAAAAAA, "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Bytes bytes = Hex(c.bytes);
    CPDMemArchive in(bytes.data(), bytes.size(), 0);
    tagPDVariant v = Var(PDVT_EMPTY, 0xAAAAAAAA);
    ASSERT_EQ(SerializePDVariantFromArchive(v, in), 1);
    EXPECT_EQ(in.Tell(), long(bytes.size()));
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.dwValue, c.word);
    EXPECT_EQ(sizeofPDVariant(v), bytes.size());

    CPDMemArchive out;
    EXPECT_EQ(SerializePDVariantToArchive(v, out), 1);
    EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetArchiveSize()), bytes);
  }
}

TEST(PDVariant, TruncatedPayloadIsRefused) {
  for (const char* text : {"", "02 01 02 03", "06 11 22", "08 34"}) {
    SCOPED_TRACE(text);
    Bytes bytes = Hex(text);
    CPDMemArchive in(bytes.data(), bytes.size(), 0);
    tagPDVariant v = Var(PDVT_LONG, 7);
    EXPECT_EQ(SerializePDVariantFromArchive(v, in), 0);
    EXPECT_EQ(v.dwValue, 7u);
  }
}

TEST(PDVariant, Conversions) {
  struct Case {
    const char* name;
    tagPDVariant v;
    float f;
    long l;
    unsigned char by;
    unsigned char b;
    unsigned short w;
  };
  const Case cases[] = {
      {"bool 3", Var(PDVT_BOOL, 3), 3, 3, 3, 3, 3},
      {"byte 200", Var(PDVT_BYTE, 0xFFFFFFC8), 200, 200, 200, 200, 200},
      {"long 256", Var(PDVT_LONG, 256), 256, 256, 0, 0, 256},
      {"long 3", Var(PDVT_LONG, 3), 3, 3, 3, 3, 3},
      {"long 65537", Var(PDVT_LONG, 65537), 65537, 65537, 1, 1, 1},
      {"long -1", Var(PDVT_LONG, 0xFFFFFFFF), -1, -1, 255, 255, 65535},
      {"float -2.7", FloatVar(-2.7f), -2.7f, -2, 254, 254, 65534},
      {"float 2.9", FloatVar(2.9f), 2.9f, 2, 2, 2, 2},
      {"word 40000", Var(PDVT_WORD, 0xAAAA9C40), 40000, 40000, 0x40, 0x40, 40000},
      {"formula id", Var(PDVT_FORMULA, 5), 0, 0, 0, 0, 0},
      {"text id", Var(PDVT_STRING, 5), 0, 0, 0, 0, 0},
      {"colour", Var(PDVT_COLOR, 0x00112233), 0, 0, 0, 0, 0},
      {"empty", Var(PDVT_EMPTY, 9), 0, 0, 0, 0, 0},
      {"type 77", Var(77, 9), 0, 0, 0, 0, 0},
      // Floats outside the integer range saturate; NaN gives 0.
      {"float 1e20", FloatVar(1e20f), 1e20f, 2147483647, 255, 255, 65535},
      {"float -1e20", FloatVar(-1e20f), -1e20f, -2147483647 - 1, 0, 0, 0},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFloatFromPDVariant(c.v), c.f);
    EXPECT_EQ(GetLongFromPDVariant(c.v), c.l);
    EXPECT_EQ(GetByteFromPDVariant(c.v), c.by);
    EXPECT_EQ(GetBoolFromPDVariant(c.v), c.b);
    EXPECT_EQ(GetWordFromPDVariant(c.v), c.w);
  }
  tagPDVariant nan = FloatVar(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(GetLongFromPDVariant(nan), 0);
  EXPECT_EQ(GetWordFromPDVariant(nan), 0);
}

TEST(PDRounding, HalfAwayFromZeroSaturating) {
  struct Case {
    double v;
    int32_t round;
    int16_t round16;
    int32_t trunc;
  };
  const Case cases[] = {
      {2.5, 3, 3, 2},
      {-2.5, -3, -3, -2},
      {-2.4, -2, -2, -2},
      {0.49, 0, 0, 0},
      {1e12, INT32_MAX, INT16_MAX, INT32_MAX},
      {-1e12, INT32_MIN, INT16_MIN, INT32_MIN},
      {40000.0, 40000, INT16_MAX, 40000},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
      {std::numeric_limits<double>::infinity(), INT32_MAX, INT16_MAX, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(PDRound(c.v), c.round);
    EXPECT_EQ(PDRound<int16_t>(c.v), c.round16);
    EXPECT_EQ(PDTruncate<int32_t>(c.v), c.trunc);
  }
}

TEST(PDAnimObject, IdenticalNeedsBothAndAllFields) {
  auto* g = reinterpret_cast<CPDShapeGroup*>(0x1000);
  tagPDAnimObject a{g, 0, -10, -10, -10};
  tagPDAnimObject b = a;
  EXPECT_TRUE(IdenticalAnimObject(&a, &b));
  EXPECT_FALSE(IdenticalAnimObject(&a, nullptr));
  EXPECT_FALSE(IdenticalAnimObject(nullptr, &a));
  for (int field = 0; field < 5; ++field) {
    tagPDAnimObject c = a;
    if (field == 0) c.group = nullptr;
    if (field == 1) c.level = 1;
    if (field == 2) c.unit = 0;
    if (field == 3) c.first = 0;
    if (field == 4) c.last = 0;
    EXPECT_FALSE(IdenticalAnimObject(&a, &c)) << field;
  }
}

TEST(PDRects, Operations) {
  struct Case {
    tagPDRect a, b;
    bool intersect, included;
    tagPDRect orRect, andRect;
  };
  const Case cases[] = {
      // Touching corners intersect in a degenerate rectangle.
      {{0, 0, 10, 10}, {10, 10, 20, 20}, true, false, {0, 0, 20, 20}, {10, 10, 10, 10}},
      // The null rectangle pulls the union toward the origin.
      {{5, 5, 10, 10}, {0, 0, 0, 0}, false, false, {0, 0, 10, 10}, {0, 0, 0, 0}},
      {{2, 3, 4, 5}, {0, 0, 10, 10}, true, true, {0, 0, 10, 10}, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false, false, {0, 0, 20, 10}, {0, 0, 0, 0}},
      {{-20, -20, 30, 30}, {0, 0, 100, 50}, true, false, {-20, -20, 100, 50}, {0, 0, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
    EXPECT_EQ(RectIntersect(&c.a, &c.b), c.intersect);
    EXPECT_EQ(RectIncluded(&c.a, &c.b), c.included);
    EXPECT_EQ(RectOr(&c.a, &c.b), c.orRect);
    EXPECT_EQ(RectAnd(&c.a, &c.b), c.andRect);
    EXPECT_TRUE(RectEqual(&c.a, &c.a));
    EXPECT_FALSE(RectUnequal(&c.a, &c.a));
    EXPECT_TRUE(RectUnequal(&c.a, &c.b));
  }
  const tagPDRect zero{}, one{0, 0, 0, 1};
  EXPECT_FALSE(IsNotNullRect(&zero));
  EXPECT_TRUE(IsNotNullRect(&one));
}

TEST(PDGeometry, SkewRotateCentre) {
  const tagPDRect square{0, 0, 100, 100};
  EXPECT_EQ(RectSkewX(&square, 45), (tagPDRect{0, 0, 200, 100}));
  EXPECT_EQ(RectSkewX(&square, -45), (tagPDRect{0, 0, 200, 100}));
  EXPECT_EQ(RectSkewX(&square, 0), square);
  EXPECT_EQ(RectSkewY(&square, -45), (tagPDRect{0, 0, 100, 200}));
  // A widening that would pass the integer range stops at its end.
  const tagPDRect tall{0, 0, 10, 2000000000};
  EXPECT_EQ(RectSkewX(&tall, 89.9f).right, INT32_MAX);

  const tagPDRect wide{0, 0, 100, 50};
  EXPECT_EQ(RectRotate(&wide, nullptr, 0.0), wide);
  const tagPDPoint centre{50, 25};
  const tagPDRect turned = RectRotate(&wide, &centre, 90.0);
  EXPECT_NEAR(turned.right - turned.left, 50, 1);
  EXPECT_NEAR(turned.bottom - turned.top, 100, 1);
  EXPECT_NEAR(turned.left, 25, 1);
  EXPECT_NEAR(turned.top, -25, 1);

  struct Centre {
    tagPDPoint pos;
    tagPDSize size;
    tagPDPoint want;
  };
  const Centre centres[] = {
      {{-3, -3}, {2, 2}, {-1, -1}},  // -2 + 0.5 truncates toward zero
      {{0, 0}, {3, 5}, {2, 3}},
      {{10, 20}, {0, 0}, {10, 20}},
  };
  for (const Centre& c : centres) {
    const tagPDPoint p = Centroid(&c.pos, &c.size);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
  EXPECT_FLOAT_EQ(ConvertPDPercentToPPTPercent(100), 1.0f);
  EXPECT_FLOAT_EQ(ConvertPDPercentToPPTPercent(25), 0.25f);
}

TEST(PDGeometry, PointAlongPath) {
  const tagPDPoint16 two[] = {{0, 0}, {10, 20}};
  const tagPDPoint16 three[] = {{0, 0}, {10, 0}, {10, 10}};
  const float lengths[] = {10, 10};
  struct Case {
    const char* name;
    float fraction;
    unsigned long count;
    const tagPDPoint16* points;
    const float* lengths;
    float total;
    int16_t x, y;
  };
  const Case cases[] = {
      {"no points", 0.5f, 0, two, nullptr, 0, 0, 0},
      {"two at a quarter", 0.25f, 2, two, nullptr, 0, 3, 5},
      {"fraction 0", 0, 2, two, nullptr, 0, 0, 0},
      {"fraction 1", 1, 3, three, lengths, 20, 10, 10},
      {"one point", 0.5f, 1, two, nullptr, 0, 0, 0},
      {"three, no lengths", 0.5f, 3, three, nullptr, 20, 0, 0},
      {"three, total 0", 0.5f, 3, three, lengths, 0, 0, 0},
      {"three at a quarter", 0.25f, 3, three, lengths, 20, 5, 0},
      {"three at three quarters", 0.75f, 3, three, lengths, 20, 10, 5},
      {"past the end", 1.5f, 3, three, lengths, 20, 10, 10},
      {"before the start", -0.5f, 3, three, lengths, 20, -10, 0},
      // Extrapolating far outside the 16-bit range stops at its end.
      {"two, far out", 10000.0f, 2, two, nullptr, 0, 32767, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagPDPoint16 p = LocatePointAtPath(c.fraction, c.count, c.points, c.lengths, c.total);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  EXPECT_EQ(LocatePointAtPath(0.5f, 2, nullptr, nullptr, 0).x, 0);
}

TEST(PDGeometry, GreyScaleFillsAllThreeBytes) {
  const tagPDColor colour{200, 100, 50};
  uint8_t r = 0, g = 0, b = 0;
  GrayScaleColor8(200, 100, 50, &r, &g, &b);
  const tagPDColor grey = GrayScaleColor(colour);
  EXPECT_EQ(grey.red, r);
  EXPECT_EQ(grey.green, r);
  EXPECT_EQ(grey.blue, r);
  const tagPDColor white = GrayScaleColor(tagPDColor{255, 255, 255});
  EXPECT_EQ(white.red, 253);
}

}  // namespace
