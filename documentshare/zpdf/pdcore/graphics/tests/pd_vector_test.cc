#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;
using pdobjtest::ReadByFactory;
using pdobjtest::Write;

using VectorTest = ReadBackTest<CPDVector>;

CPDRect* RectValue(const tagPDRect& r) {
  auto* v = new CPDRect();
  v->SetRect(r);
  return v;
}

CPDEllipse* EllipseValue(const tagPDRect& r) {
  auto* v = new CPDEllipse();
  v->SetRect(r);
  return v;
}

// Reserved byte, kind, then the value in its own stored form.
TEST_F(VectorTest, ValuesOfTheirKindBothWays) {
  const struct {
    const char* name;
    unsigned char kind;
    const char* body;
  } cases[] = {
      // Rectangle (1, 2)-(11, 22): corner 01 01, size 0A 0A.
      {"ellipse in the form of a rectangle", CPDVector::kEllipse, "07 05 01 01 0A 0A"},
      {"rectangle", CPDVector::kRect, "00 0B 01 01 0A 0A"},
      // Line (1, 2) to (4, 8): start 01 01, delta (3, 6) as 03 03.
      {"line", CPDVector::kLine, "00 06 01 01 03 03"},
      // Flags 2: run-length, one point (0, 0) of type 0.
      {"path", CPDVector::kPath, "00 08 02 01 02 01 00 00 00 00 00"},
      {"rectangle list of none", CPDVector::kRects, "00 0C 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes stored = Record(41, c.body);
    CPDVector* v = ReadBack(stored);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetType(), c.kind);
    EXPECT_EQ(v->GetVectorStru()->reserved, stored[5]);
    EXPECT_EQ(Write(*v, PDSER_CURRENT), stored);
  }
  CPDVector* e = ReadBack(Record(41, "07 05 01 01 0A 0A"));
  ASSERT_NE(e->GetEllipse(), nullptr);
  EXPECT_EQ(e->GetEllipse()->GetRect()->bottom, 22);
  CPDVector* p = ReadBack(Record(41, "00 08 02 01 02 01 00 00 00 00 00"));
  ASSERT_NE(p->GetPath(), nullptr);
  EXPECT_EQ(p->GetPath()->GetPathData()->GetPointsCount(), 1u);

  CPDVector line;
  line.SetPDDocument(&doc);
  auto* l = new CPDLine();
  l->SetLine({1, 2, 4, 8});
  line.SetLine(l);
  EXPECT_EQ(Write(line, PDSER_CURRENT), Record(41, "00 06 01 01 03 03"));
}

// The stored form cannot say that the value of kinds 0-12 is missing; such
// a vector is written as one that names no geometry.
TEST_F(VectorTest, AKindWithoutItsValueIsStoredAsKindFourteen) {
  CPDVector fresh;
  fresh.SetPDDocument(&doc);
  EXPECT_EQ(fresh.GetType(), 0);
  EXPECT_EQ(Write(fresh, PDSER_CURRENT), Record(41, "00 0E"));
  CPDVector rect;
  rect.SetPDDocument(&doc);
  rect.SetRectExisting();
  EXPECT_EQ(Write(rect, PDSER_CURRENT), Record(41, "00 0E"));
  CPDVector* back = ReadBack(Record(41, "00 0E"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetType(), 14);
}

TEST_F(VectorTest, KindThirteenStoresTwoBytesAndReadsAnEmptyText) {
  CPDVector v;
  v.SetPDDocument(&doc);
  v.SetText(new CPDText());
  EXPECT_EQ(v.GetType(), 13);
  EXPECT_EQ(Write(v, PDSER_CURRENT), Record(41, "00 0D"));
  EXPECT_EQ(v.GetSerializeSize(), 14u + CPDText().GetSerializeSize());
  CPDVector* back = ReadBack(Record(41, "00 0D"));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back->GetText(), nullptr);
  EXPECT_TRUE(back->IsThereText());
}

TEST_F(VectorTest, CompareByKind) {
  auto kind = [](unsigned char k, unsigned char reserved = 0) {
    auto v = std::make_unique<CPDVector>();
    v->SetType(k);
    if (reserved != 0) {
      // The reserved byte is only ever read.
      Bytes stored = Record(41, "00 00");
      stored[5] = reserved;
      stored[6] = k;
      CPDMemArchive ar(stored.data(), stored.size(), 0);
      CPDDocument doc;
      v->SetPDDocument(&doc);
      EXPECT_TRUE(v->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
      v->SetPDDocument(nullptr);
    }
    return v;
  };
  EXPECT_FALSE(kind(13)->Compare(kind(13).get()));
  auto text = kind(13);
  EXPECT_FALSE(text->Compare(text.get()));
  EXPECT_TRUE(kind(20)->Compare(kind(20).get()));
  EXPECT_FALSE(kind(20)->Compare(kind(20, 1).get()));
  EXPECT_FALSE(kind(20)->Compare(kind(21).get()));
  // Kinds 0-12: both without their value equal, one without unequal.
  EXPECT_TRUE(kind(11)->Compare(kind(11).get()));
  auto withRect = kind(11);
  withRect->SetRect(RectValue({0, 0, 5, 5}));
  EXPECT_FALSE(withRect->Compare(kind(11).get()));
  auto sameRect = kind(11);
  sameRect->SetRect(RectValue({0, 0, 5, 5}));
  EXPECT_TRUE(withRect->Compare(sameRect.get()));
  auto ellipse = kind(5);
  ellipse->SetEllipse(EllipseValue({0, 0, 5, 5}));
  EXPECT_FALSE(withRect->Compare(ellipse.get()));
  CPDMatrix matrix;
  EXPECT_FALSE(withRect->Compare(&matrix));
  EXPECT_FALSE(withRect->Compare(nullptr));
}

TEST_F(VectorTest, SettersTouchOnlyTheirKind) {
  CPDVector v;
  v.SetPDDocument(&doc);
  v.SetEllipse(EllipseValue({1, 2, 11, 22}));
  v.SetArc(nullptr);
  EXPECT_EQ(v.GetType(), 5);
  EXPECT_NE(v.GetEllipse(), nullptr);
  auto* line = new CPDLine();
  v.SetLine(line);
  EXPECT_EQ(v.GetType(), 6);
  EXPECT_NE(v.GetEllipse(), nullptr);
  // Only the line is written; the ellipse stays owned until Cleanup.
  EXPECT_EQ(Write(v, PDSER_CURRENT), Record(41, "00 06 00 00 00 00"));
  v.Cleanup();
  EXPECT_EQ(v.GetEllipse(), nullptr);
  EXPECT_EQ(v.GetLine(), nullptr);
  EXPECT_EQ(v.GetType(), 6);
}

TEST_F(VectorTest, ReadingDropsTheValuesOfEveryKind) {
  CPDVector v;
  v.SetPDDocument(&doc);
  ASSERT_TRUE(pdobjtest::Read(v, Record(41, "07 05 01 01 0A 0A"), PDSER_CURRENT));
  ASSERT_NE(v.GetEllipse(), nullptr);
  ASSERT_TRUE(pdobjtest::Read(v, Record(41, "00 06 01 01 03 03"), PDSER_CURRENT));
  EXPECT_EQ(v.GetEllipse(), nullptr);
  EXPECT_NE(v.GetLine(), nullptr);
  EXPECT_EQ(v.GetVectorStru()->reserved, 0);
}

TEST_F(VectorTest, ATruncatedValueRefusesTheRecord) {
  for (const char* body : {"00 06 01", "00 07 05 01", "00 08 02 02 04 01 00", "00"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(ReadBack(Record(41, body)), nullptr);
  }
}

}  // namespace
