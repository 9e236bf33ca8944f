#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_generator.h"

#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/graphics/tests/pd_graphics_test_util.h"

namespace {

using namespace pdgraphicstest;

class GeneratedRecordTest : public GraphicsTest {};

// Whatever state the setters leave a record in, what it writes reads back
// to exactly its end, writes again byte for byte and stays within its
// estimate; the copy compares equal (text vectors never do).
TEST_F(GeneratedRecordTest, WritesReadBackAndWriteAgainIdentically) {
  for (uint32_t seed = 0; seed < 3000; ++seed) {
    SCOPED_TRACE(seed);
    pdgraphicsgen::Rng rng(seed);
    std::unique_ptr<CPDIDObject> record = pdgraphicsgen::RandomRecord(rng);
    record->SetPDDocument(&doc);
    const unsigned long estimate = record->GetSerializeSize();
    const Bytes once = pdobjtest::Write(*record, PDSER_CURRENT);
    ASSERT_FALSE(once.empty());
    ASSERT_LE(once.size(), estimate);

    Bytes copy = once;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    std::unique_ptr<CPDIDObject> back = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
    ASSERT_EQ(ar.Tell(), static_cast<long>(once.size()));
    ASSERT_EQ(back->GetUnrecogDataIndex(), -1);  // nothing left unread
    ASSERT_EQ(pdobjtest::Write(*back, PDSER_CURRENT), once);

    auto again = pdobjtest::ReadByFactory(doc, once, PDSER_CURRENT);
    ASSERT_TRUE(again);
    // Text vectors and drawing records never compare equal.
    const auto* v = dynamic_cast<CPDVector*>(back.get());
    const unsigned short type = back->GetObjectType();
    const bool drawing = type >= CPDVectorDraw::kType && type <= CPDBitmapDraw::kType;
    if (!drawing && (v == nullptr || v->GetType() != CPDVector::kText)) {
      EXPECT_TRUE(again->Compare(back.get()));
    }
  }
}

// Reading into a record that already holds data replaces all of it.
TEST_F(GeneratedRecordTest, ReadingIntoAUsedRecordReplacesItsContent) {
  using Make = std::unique_ptr<CPDIDObject> (*)(pdgraphicsgen::Rng&);
  const Make makers[] = {
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomMatrix(r); },
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomRegion(r); },
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomBitmap(r); },
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomVector(r); },
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomBrush(r); },
      [](pdgraphicsgen::Rng& r) -> std::unique_ptr<CPDIDObject> { return pdgraphicsgen::RandomPen(r); },
  };
  for (uint32_t seed = 0; seed < 800; ++seed) {
    SCOPED_TRACE(seed);
    pdgraphicsgen::Rng rng(seed);
    const Make make = makers[seed % std::size(makers)];
    Bytes stored[2];
    for (Bytes& b : stored) {
      std::unique_ptr<CPDIDObject> r = make(rng);
      r->SetPDDocument(&doc);
      b = pdobjtest::Write(*r, PDSER_CURRENT);
    }
    std::unique_ptr<CPDIDObject> obj = pdobjtest::ReadByFactory(doc, stored[0], PDSER_CURRENT);
    ASSERT_TRUE(obj);
    ASSERT_TRUE(pdobjtest::Read(*obj, stored[1], PDSER_CURRENT));
    ASSERT_EQ(pdobjtest::Write(*obj, PDSER_CURRENT), stored[1]);
  }
}

TEST(GeneratedPathDataTest, BothFormsAreExactAndStable) {
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    SCOPED_TRACE(seed);
    pdgraphicsgen::Rng rng(seed);
    const bool rle = seed % 2 == 1;
    std::unique_ptr<CPDPathData> data = pdgraphicsgen::RandomPathData(rng, rle, 600);
    const Bytes once = WriteSub(*data);
    ASSERT_EQ(once.size(), data->GetSerializeSize());
    CPDPathData back;
    back.SetEncodingMethod(rle ? 1 : 0);
    long used = 0;
    ReadSub(back, once, &used);
    ASSERT_EQ(used, static_cast<long>(once.size()));
    ASSERT_EQ(WriteSub(back), once);
    if (data->StoredCount() != 0) {
      ASSERT_EQ(back.GetPointsCount(), data->GetPointsCount());
      // Types outside the run-length form's marks change; points come
      // back as they went in, held to the 29 bits of the compact values in
      // the plain form.
      for (uint32_t i = 0; i < data->GetPointsCount(); ++i) {
        const tagPDPoint& p = data->GetPoints()[i];
        const tagPDPoint& q = back.GetPoints()[i];
        ASSERT_EQ(q.x, CPDInt32::Clamp(p.x)) << i;
        ASSERT_EQ(q.y, CPDInt32::Clamp(p.y)) << i;
        if (!rle) {
          ASSERT_EQ(back.GetTypes()[i], data->GetTypes()[i]) << i;
        }
      }
    }
  }
}

}  // namespace
