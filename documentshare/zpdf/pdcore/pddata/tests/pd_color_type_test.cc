#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

#include <gtest/gtest.h>

#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

using Bytes = std::vector<unsigned char>;

class PDColorTypeTest : public ::testing::Test {
 protected:
  template <class T>
  Bytes Write(T& value) {
    CPDMemArchive ar;
    EXPECT_TRUE(value.SerializeToArchive(ar, doc_));
    return Bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
  }
  template <class T>
  bool Read(const Bytes& bytes, T& value, long* used = nullptr) {
    CPDMemArchive ar(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    const bool ok = value.SerializeFromArchive(ar, doc_);
    if (used != nullptr) *used = ar.Tell();
    return ok;
  }
  CPDDocument doc_;
};

TEST_F(PDColorTypeTest, ColoursInStoredOrder) {
  CPDColor red;
  red.SetColor({255, 0, 0});
  EXPECT_EQ(Write(red), (Bytes{0xFF, 0x00, 0x00}));
  tagPDColorAlpha blue{0, 0, 255, 128};
  CPDColorA wb(blue);
  EXPECT_EQ(Write(wb), (Bytes{0x00, 0x00, 0xFF, 0x80}));
  tagPDColorAlpha back{};
  CPDColorA wback(back);
  ASSERT_TRUE(Read(Bytes{1, 2, 3, 4}, wback));
  EXPECT_EQ(back.alpha, 4);
  EXPECT_FALSE(Read(Bytes{1, 2, 3}, wback));
  EXPECT_EQ(back.red, 1);  // unchanged by the failed read
}

TEST_F(PDColorTypeTest, MapMatrixOsInfoTime) {
  CPDColorMap map;
  map.SetColorMap({{1, 2, 3, 4, 5, 6, 7, 8}});
  EXPECT_EQ(Write(map), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  CPDColorMatrix matrix;
  tagPDColorMatrix m{};
  m.m[0][4] = 9;
  m.m[4][0] = 7;
  matrix.SetColorMatrix(m);
  const Bytes mb = Write(matrix);
  ASSERT_EQ(mb.size(), 25u);
  EXPECT_EQ(mb[4], 9);
  EXPECT_EQ(mb[20], 7);

  CPDOsInfo os;
  os.SetOsInfo({1, 2, 0x0304});
  EXPECT_EQ(Write(os), (Bytes{1, 2, 0x04, 0x03}));

  CPDTime t;
  t.SetTime({{12, 34, 56, 78, 12}, 3456});
  const Bytes tb = Write(t);
  EXPECT_EQ(tb, (Bytes{12, 34, 56, 78, 12, 0x80, 0x0D}));
  EXPECT_EQ(t.GetSerializeSize(), 8u);  // one above what it writes
  CPDTime back;
  ASSERT_TRUE(Read(tb, back));
  EXPECT_EQ(back.GetTime()->value, 3456);
}

TEST_F(PDColorTypeTest, ColourTables) {
  CPDColorTable empty;
  EXPECT_EQ(Write(empty), (Bytes{0x00}));
  EXPECT_EQ(empty.GetSerializeSize(), 1u);

  const tagPDColor pal[] = {{1, 2, 3}, {4, 5, 6}};
  CPDColorTable table;
  table.SetColors(2, pal);
  EXPECT_EQ(Write(table), (Bytes{2, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(table.GetSerializeSize(), 7u);
  EXPECT_TRUE(table.Compare(&table));

  CPDColorTable back;
  ASSERT_TRUE(Read(Bytes{2, 1, 2, 3, 4, 5, 6}, back));
  EXPECT_TRUE(back.Compare(&table));
  const tagPDColor other[] = {{1, 2, 3}, {4, 5, 7}};
  back.SetColors(2, other);
  EXPECT_FALSE(back.Compare(&table));
  EXPECT_FALSE(back.Compare(nullptr));
  EXPECT_FALSE(back.Compare(&empty));
  ASSERT_TRUE(Read(Bytes{0}, back));
  EXPECT_EQ(back.GetColors(), nullptr);
  EXPECT_TRUE(back.Compare(&empty));

  // Entries missing from the record: refused, table kept.
  table.SetColors(2, pal);
  EXPECT_FALSE(Read(Bytes{3, 1, 2, 3, 4, 5, 6}, table));
  EXPECT_EQ(table.GetColorsNum(), 2);

  const tagPDColorAlpha apal[] = {{1, 2, 3, 4}};
  CPDColorTableA ta;
  ta.SetColors(1, apal);
  EXPECT_EQ(Write(ta), (Bytes{1, 1, 2, 3, 4}));
  CPDColorTableA taBack;
  ASSERT_TRUE(Read(Bytes{1, 1, 2, 3, 4}, taBack));
  EXPECT_TRUE(taBack.Compare(&ta));
}

TEST_F(PDColorTypeTest, VariantForms) {
  struct Case {
    void (*set)(CPDVariant&);
    Bytes bytes;
  };
  const Case cases[] = {
      {[](CPDVariant& v) { v.SetWordValue(0x1234); }, {0x08, 0x34, 0x12}},
      {[](CPDVariant& v) { v.SetLongValue(-2); }, {0x02, 0xFE, 0xFF, 0xFF, 0xFF}},
      {[](CPDVariant& v) { v.SetVariantType(0); }, {0x00}},
      {[](CPDVariant& v) { v.SetVariantType(255); }, {0xFF}},
      {[](CPDVariant& v) { v.SetBoolValue(true); }, {0x01, 0x01}},
      {[](CPDVariant& v) { v.SetFloatValue(1.5f); }, {0x03, 0x00, 0x00, 0xC0, 0x3F}},
      {[](CPDVariant& v) { v.SetColorValue({1, 2, 3}); }, {0x06, 1, 2, 3}},
      {[](CPDVariant& v) { v.SetByteValue(9); }, {0x07, 9}},
      {[](CPDVariant& v) { v.SetColorAValue({1, 2, 3, 4}); }, {0x09, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CPDVariant v;
    c.set(v);
    EXPECT_EQ(Write(v), c.bytes);
    EXPECT_EQ(v.GetSerializeSize(), c.bytes.size());
    CPDVariant back;
    long used = 0;
    ASSERT_TRUE(Read(c.bytes, back, &used));
    EXPECT_EQ(used, static_cast<long>(c.bytes.size()));
    EXPECT_EQ(Write(back), c.bytes);
  }
  // An unknown type reads its byte only and leaves the value area.
  CPDVariant v;
  v.SetLongValue(77);
  long used = 0;
  ASSERT_TRUE(Read(Bytes{10, 1, 2, 3}, v, &used));
  EXPECT_EQ(used, 1);
  EXPECT_EQ(v.GetVariantType(), 10);
  EXPECT_EQ(v.GetLongValue(), 77);
  // A payload that is not there whole.
  EXPECT_FALSE(Read(Bytes{2, 1, 2}, v));
  EXPECT_EQ(v.GetVariantType(), 10);
}

}  // namespace
