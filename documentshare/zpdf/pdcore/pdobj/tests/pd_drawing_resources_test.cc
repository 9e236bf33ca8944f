/*
 * Checks the resources that drawings refer to by id: brushes, pens, regions and bitmaps.
 * Hand-written records are read and written back in both forms, and built objects are written,
 * read again and matched with Compare. Other tests cover the limits: the width of the size field,
 * the thinning of long rectangle lists, and lengths in a record that exceed its bytes. The struct
 * of an object holds the counts while a separate buffer holds the content, so the tests fill the
 * struct first and then hand over a buffer from the PDAllocMem family, which they do not free
 * themselves.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace {

using namespace pdobjtest;

using ResourcesTest = ObjectTest;

// Hand-written records: current form (header size, flags, type, size, id)
// and early form (type, flags, size, id), each read and written back.
const RecordFixture kFixtures[] = {
    {"red brush", "05 00 21 0A 00  00 FF 00 00 00", "21 00 09 00  00 FF 00 00 00"},
    {"pattern brush", "05 00 21 0E 00  05 11 22 33 00 04 03 02 01",
     "21 00 0D 00  05 11 22 33 00 04 03 02 01"},
    {"hatched brush", "05 00 21 0D 00  02 10 20 30 04 AA BB CC", "21 00 0C 00  02 10 20 30 04 AA BB CC"},
    {"style-7 pen", "05 00 20 11 00  07 0A 00 01 02 03 21 02 2C 01 9C FF",
     "20 00 10 00  07 0A 00 01 02 03 21 02 2C 01 9C FF"},
    {"region", "05 00 23 0F 00  01 00 FF FF 02 00 2C 01 04 00",
     "23 00 0E 00  01 00 FF FF 02 00 2C 01 04 00"},
    {"1-bit bitmap", "06 01 22 18 00 00  02 00 01 00 01 00 00 01 00 00 00  00 00 00 FF FF FF  80",
     "22 01 17 00 00  02 00 01 00 01 00 00 01 00 00 00  00 00 00 FF FF FF  80"},
};


TEST_F(ResourcesTest, HandWrittenRecordsReadAndWriteBackIdentically) {
  for (const RecordFixture& f : kFixtures) ExpectReadAndWrittenBack(doc, f);
}

// The fixtures are picked by index, so their order in the table must not change. Multi-byte values
// are stored lowest byte first: 04 03 02 01 reads as 0x01020304, and the hatched brush has just
// three such bytes, AA BB CC, giving 0xCCBBAA.
TEST_F(ResourcesTest, FieldsOfTheFixtures) {
  auto brush = ReadByFactory(doc, Hex(kFixtures[0].current), PDSER_CURRENT);
  auto* b = dynamic_cast<CPDBrush*>(brush.get());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetPDBrushStru().style, 0);
  EXPECT_EQ(b->GetPDBrushStru().color.red, 0xFF);
  EXPECT_EQ(b->GetPDBrushStru().color.green, 0);

  auto pattern = ReadByFactory(doc, Hex(kFixtures[1].current), PDSER_CURRENT);
  EXPECT_EQ(dynamic_cast<CPDBrush*>(pattern.get())->GetPDBrushStru().extra, 0x01020304u);
  auto hatched = ReadByFactory(doc, Hex(kFixtures[2].current), PDSER_CURRENT);
  EXPECT_EQ(dynamic_cast<CPDBrush*>(hatched.get())->GetPDBrushStru().extra, 0xCCBBAAu);

  auto pen = ReadByFactory(doc, Hex(kFixtures[3].current), PDSER_CURRENT);
  auto* p = dynamic_cast<CPDPen*>(pen.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPDPenStru().width, 10);
  EXPECT_EQ(p->GetPDPenStru().joinCap, 0x21);
  // Dashes take two bytes each in the record but four in memory, so two of them fill 8 bytes. The
  // sign has to survive the widening: 9C FF becomes -100, not 65436.
  ASSERT_EQ(p->GetUserDefineBufferSize(), 8u);
  EXPECT_EQ(p->GetUserDefineBuffer()[0], 300);
  EXPECT_EQ(p->GetUserDefineBuffer()[1], -100);

  auto region = ReadByFactory(doc, Hex(kFixtures[4].current), PDSER_CURRENT);
  auto* r = dynamic_cast<CPDRegion*>(region.get());
  ASSERT_NE(r, nullptr);
  // The same widening applies here: 8 bytes of coordinates in the record become one rectangle of
  // four 32-bit values, 16 bytes.
  ASSERT_EQ(r->GetRectListBufferSize(), 16u);
  const tagPDRect rect = r->GetRectListBuffer()[0];
  EXPECT_EQ(rect.left, -1);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 300);
  EXPECT_EQ(rect.bottom, 4);

  auto bitmap = ReadByFactory(doc, Hex(kFixtures[5].current), PDSER_CURRENT);
  auto* bm = dynamic_cast<CPDBitmap*>(bitmap.get());
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->GetBitmapColorTableBufferSize(), 6u);
  EXPECT_EQ(bm->GetBitmapBitsBufferSize(), 1u);
  EXPECT_EQ(bm->GetBitmapBitsBuffer()[0], 0x80);
}

// Only style 7 is followed by dashes. This pen has style 0, so its count of 5 is kept as a plain
// field and must not make the reader look for 10 more bytes.
TEST_F(ResourcesTest, PenOfAnotherStyleStoresNoDashes) {
  const Bytes record = Hex("05 00 20 0D 00  00 01 00 00 00 00 00 05");
  auto obj = ReadByFactory(doc, record, PDSER_CURRENT);
  auto* pen = dynamic_cast<CPDPen*>(obj.get());
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->GetPDPenStru().dashCount, 5);
  EXPECT_EQ(pen->GetUserDefineBuffer(), nullptr);
  EXPECT_EQ(Write(*pen, PDSER_CURRENT), record);
}

// The struct promises 3 dashes while the buffer of 8 bytes holds 2. The writer has to compare the
// two and produce nothing rather than read past the buffer. Once the count is 2, the same pen
// writes 5 + 8 + 4 = 17 bytes, or 11.
TEST_F(ResourcesTest, PenWriterRefusesMoreDashesThanItsBufferHolds) {
  CPDPen pen;
  pen.SetPDDocument(&doc);
  pen.SetPDPenStru(tagPDPen{7, 1, {0, 0, 0}, 0, 3});
  auto* dashes = static_cast<int32_t*>(PDAllocMem(8));
  dashes[0] = 5;
  dashes[1] = 6;
  pen.SetPDPenExtraData(dashes, 8);
  EXPECT_TRUE(Write(pen, PDSER_CURRENT).empty());
  pen.GetPDPenStru().dashCount = 2;
  EXPECT_EQ(Write(pen, PDSER_CURRENT), Hex("05 00 20 11 00  07 01 00 00 00 00 00 02 05 00 06 00"));
}

template <class T>
std::unique_ptr<T> Attached(CPDDocument& doc) {
  auto obj = std::make_unique<T>();
  obj->SetPDDocument(&doc);
  return obj;
}

// Left and bottom together encode the index, so no two rectangles in a list are equal and a
// comparison can tell which one was kept. Index 69999, for example, gives left 999 and bottom 69.
// The values also fit the 16 bits of a record.
tagPDRect* Rects(unsigned long n) {
  auto* list = static_cast<tagPDRect*>(PDAllocMem(n * sizeof(tagPDRect)));
  for (unsigned long i = 0; i < n; ++i) {
    list[i] = tagPDRect{static_cast<int32_t>(i % 1000), 1, 2, static_cast<int32_t>(i / 1000)};
  }
  return list;
}

// The width follows the amount of content, not the exact record length. 24 rectangles need about
// 200 bytes, which one byte could still express, yet the field is already two bytes wide. The
// cases sit on both sides of each limit.
TEST_F(ResourcesTest, SizeFieldWidthFollowsTheContent) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CPDIDObject>()> make;
    int width;
  };
  auto region = [&](unsigned long n) {
    auto r = Attached<CPDRegion>(doc);
    r->SetPDRegionStru(tagPDRegion{static_cast<uint16_t>(n)});
    r->SetPDRegionExtraData(Rects(n), n * sizeof(tagPDRect));
    return std::unique_ptr<CPDIDObject>(std::move(r));
  };
  auto bitmap = [&](unsigned char bits, unsigned long pixels) {
    auto b = Attached<CPDBitmap>(doc);
    b->SetPDBitmapStru(tagPDBitmap{1, 1, bits, 0, 0, static_cast<uint32_t>(pixels)});
    const unsigned long table = CPDBitmap::ColorTableSize(bits);
    // Depths without a colour table pass a null pointer with length 0. At 8 bits the table adds
    // 768 bytes, but the limit looks at the pixel bytes alone, so 0xEFFF still gives a width of 2.
    b->SetPDBitmapExtraData(table ? static_cast<unsigned char*>(PDAllocMem0(table)) : nullptr, table,
                            static_cast<unsigned char*>(PDAllocMem0(pixels)), pixels);
    return std::unique_ptr<CPDIDObject>(std::move(b));
  };
  auto pen = [&](unsigned char dashes) {
    auto p = Attached<CPDPen>(doc);
    p->SetPDPenStru(tagPDPen{7, 1, {}, 0, dashes});
    p->SetPDPenExtraData(static_cast<int32_t*>(PDAllocMem0(4ul * dashes)), 4ul * dashes);
    return std::unique_ptr<CPDIDObject>(std::move(p));
  };
  const Case cases[] = {
      {"23 rectangles", [&] { return region(23); }, 1},
      {"24 rectangles", [&] { return region(24); }, 2},
      {"999 rectangles", [&] { return region(999); }, 2},
      {"1000 rectangles", [&] { return region(1000); }, 4},
      {"0xEFFF pixel bytes", [&] { return bitmap(24, 0xEFFF); }, 2},
      {"0xF000 pixel bytes", [&] { return bitmap(24, 0xF000); }, 4},
      {"8-bit, 0xEFFF pixel bytes", [&] { return bitmap(8, 0xEFFF); }, 2},
      {"31 dashes", [&] { return pen(31); }, 1},
      {"32 dashes", [&] { return pen(32); }, 2},
  };
  for (const Case& c : cases) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      // A new object is made for each form, so nothing left from the first write can influence the
      // second.
      std::unique_ptr<CPDIDObject> obj = c.make();
      const Bytes record = Write(*obj, mode);
      ASSERT_FALSE(record.empty());
      EXPECT_EQ(SizeWidthOf(record), c.width);
      // And it reads back to an equal object.
      auto back = ReadByFactory(doc, record, mode);
      ASSERT_TRUE(back);
      EXPECT_TRUE(obj->Compare(back.get()));
    }
  }
}

// A table has one entry of 3 bytes for each possible pixel value: 2 at 1 bit, 16 at 4 bits, 256 at
// 8 bits. At 24 and 32 bits the pixel holds its colour and the table is empty.
TEST_F(ResourcesTest, BitmapColorTableByDepth) {
  EXPECT_EQ(CPDBitmap::ColorTableSize(24), 0u);
  EXPECT_EQ(CPDBitmap::ColorTableSize(32), 0u);
  EXPECT_EQ(CPDBitmap::ColorTableSize(8), 768u);
  EXPECT_EQ(CPDBitmap::ColorTableSize(4), 48u);
  EXPECT_EQ(CPDBitmap::ColorTableSize(1), 6u);
}

// The count in a record has 16 bits, so longer lists are thinned by a whole step. 70000 needs a
// step of 2 and leaves 35000; for 200000 a step of 3 would still leave over 66000, so it becomes 4
// and leaves 50000.
TEST_F(ResourcesTest, ThinningKeepsAtMost65535RectanglesEndingWithTheLast) {
  struct Case {
    unsigned long given;
    unsigned long kept;
  };
  const Case cases[] = {{65534, 65534}, {65535, 65535}, {70000, 35000}, {100000, 50000},
                        {200000, 50000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    CPDRegion region;
    region.SetPDDocument(&doc);
    // The cast wraps for the long lists, 70000 to 4464. The setter can learn the real number only
    // from the byte length and must then store the kept count in the struct.
    region.SetPDRegionStru(tagPDRegion{static_cast<uint16_t>(c.given)});
    tagPDRect* list = Rects(c.given);
    // Both samples are copied before the list is handed over, since it must not be read
    // afterwards. The quotient is the step, so kept entry 1 should be the one at that index. The
    // end is special: with a step of 2, entry 34999 would fall on index 69998, but the last
    // rectangle, 69999, is expected.
    const tagPDRect last = list[c.given - 1];
    const tagPDRect second = list[c.given / c.kept];
    region.SetPDRegionExtraData(list, c.given * sizeof(tagPDRect));
    ASSERT_EQ(region.GetRectListBufferSize(), c.kept * sizeof(tagPDRect));
    if (c.given >= CPDRegion::kMaxRects) {
      EXPECT_EQ(region.GetPDRegionStru().count, c.kept);
    }
    const tagPDRect* kept = region.GetRectListBuffer();
    EXPECT_EQ(std::memcmp(&kept[c.kept - 1], &last, sizeof last), 0);
    EXPECT_EQ(std::memcmp(&kept[1], &second, sizeof second), 0);
  }
}

// Compare has to look at the type, the struct and the separate buffer. The dashed pens, regions
// and bitmaps below have equal structs and differ only in their buffers, so a comparison of the
// structs alone would wrongly merge them.
TEST_F(ResourcesTest, CompareDeduplicatesEqualContentOnly) {
  auto brush = [&](unsigned char style, unsigned char red) {
    auto b = Attached<CPDBrush>(doc);
    b->SetPDBrushStru(tagPDBrush{style, {red, 0, 0}, 0, 0});
    return b;
  };
  EXPECT_TRUE(brush(0, 255)->Compare(brush(0, 255).get()));
  EXPECT_FALSE(brush(0, 255)->Compare(brush(0, 254).get()));
  EXPECT_FALSE(brush(0, 255)->Compare(brush(2, 255).get()));

  // A pen whose leading bytes match the brush's is still no brush.
  auto pen = Attached<CPDPen>(doc);
  pen->SetPDPenStru(tagPDPen{0, 255, {0, 0, 0}, 0, 0});
  EXPECT_FALSE(brush(0, 255)->Compare(pen.get()));
  EXPECT_FALSE(pen->Compare(brush(0, 255).get()));

  auto dashed = [&](int32_t second) {
    auto p = Attached<CPDPen>(doc);
    p->SetPDPenStru(tagPDPen{7, 1, {}, 0, 2});
    auto* d = static_cast<int32_t*>(PDAllocMem(8));
    d[0] = 3;
    d[1] = second;
    p->SetPDPenExtraData(d, 8);
    return p;
  };
  EXPECT_TRUE(dashed(4)->Compare(dashed(4).get()));
  EXPECT_FALSE(dashed(4)->Compare(dashed(5).get()));

  auto region = [&](int32_t left) {
    auto r = Attached<CPDRegion>(doc);
    r->SetPDRegionStru(tagPDRegion{1});
    tagPDRect* list = Rects(1);
    list[0].left = left;
    r->SetPDRegionExtraData(list, sizeof(tagPDRect));
    return r;
  };
  EXPECT_TRUE(region(1)->Compare(region(1).get()));
  EXPECT_FALSE(region(1)->Compare(region(2).get()));

  auto bitmap = [&](unsigned char pixel) {
    auto b = Attached<CPDBitmap>(doc);
    b->SetPDBitmapStru(tagPDBitmap{1, 1, 24, 0, 0, 1});
    auto* bits = static_cast<unsigned char*>(PDAllocMem(1));
    bits[0] = pixel;
    b->SetPDBitmapExtraData(nullptr, 0, bits, 1);
    return b;
  };
  EXPECT_TRUE(bitmap(7)->Compare(bitmap(7).get()));
  EXPECT_FALSE(bitmap(7)->Compare(bitmap(8).get()));
}

// Counts and sizes are checked against the record's bytes before anything
// is allocated: such a record is refused and the archive moves past it.
TEST_F(ResourcesTest, LengthsBeyondTheRecordAreRefused) {
  const char* cases[] = {
      // region of 0xFFFF rectangles with one present
      "05 00 23 0F 00  FF FF 00 00 00 00 00 00 00 00",
      // 24-bit bitmap claiming 0x7FFFFFFF pixel bytes
      "05 00 22 10 00  01 00 01 00 18 00 00 FF FF FF 7F",
      // 8-bit bitmap whose 768-byte table is missing
      "05 00 22 11 00  01 00 01 00 08 00 00 01 00 00 00 00",
      // style-7 pen with 200 dashes and one present
      "05 00 20 0F 00  07 01 00 00 00 00 00 C8 01 00",
  };
  // The sizes in the headers are correct and only the inner lengths are too large. That lets the
  // archive step over the refused record to the red brush behind it.
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const Bytes record = Concat(Hex(text), Hex("05 00 21 0A 00  00 FF 00 00 00"));
    Bytes copy = record;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    auto obj = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
    // The next record still reads.
    auto next = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, nullptr);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->SerializeFromArchive(ar, PDSER_CURRENT, nullptr));
    EXPECT_EQ(next->GetObjectType(), CPDBrush::GetType());
  }
}

TEST_F(ResourcesTest, TemporaryBrushOfAColour) {
  CPDBrush brush(tagPDColor{1, 2, 3});
  EXPECT_EQ(brush.GetObjectID(), 0xFFFFFFFFu);
  EXPECT_EQ(brush.GetObjectType(), 33);
  EXPECT_EQ(brush.GetPDBrushStru().style, 0);
  EXPECT_EQ(brush.GetPDBrushStru().color.blue, 3);
}

// The size is worked out from the struct alone, as no buffers are attached here. It counts content
// at its width in memory: three dashes add 12 bytes to the 22 of a plain pen, and three rectangles
// add 48 to the remaining 14. Changing the style from 7 drops the dashes although the count is
// still 3.
TEST_F(ResourcesTest, SerializeSizes) {
  CPDPen pen;
  pen.SetPDPenStru(tagPDPen{7, 1, {}, 0, 3});
  EXPECT_EQ(pen.GetSerializeSize(), 34u);
  pen.GetPDPenStru().style = 0;
  EXPECT_EQ(pen.GetSerializeSize(), 22u);
  EXPECT_EQ(CPDBrush().GetSerializeSize(), 28u);
  CPDRegion region;
  region.SetPDRegionStru(tagPDRegion{3});
  EXPECT_EQ(region.GetSerializeSize(), 62u);
}

}  // namespace
