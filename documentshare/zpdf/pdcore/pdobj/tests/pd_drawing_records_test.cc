/*
 * Checks how drawing records such as paths, clips, patterns, bitmap transfers and region drawings
 * are stored, read back and drawn. The storage half takes built objects or hand-written bytes
 * through Write and ReadByFactory, in the early and the current form, and compares bytes and
 * fields; a damaged point block must be refused without losing the record behind it. The drawing
 * half replaces the object lookup with a table of fixture members and draws into a recorder, so
 * that a test can inspect the resulting calls and count the lookups. That table is reached through
 * a global pointer, which is valid only between SetUp and TearDown.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdobj/tests/pd_obj_test_util.h"

namespace {

using namespace pdobjtest;

// ---- point blocks and stored records ---------------------------------------

class RecordsTest : public ObjectTest {
 protected:
  // Builds a path whose fixed fields serialize to the bytes of kPathFields, so a change to a value
  // here has to be repeated there and in kBlocks. Only the mode varies; its high four bits are the
  // paint action, which decides whether brushId is stored at all.
  std::unique_ptr<CPDPath> MakePath(const std::vector<tagPDPoint>& points,
                                    const std::vector<unsigned char>& types,
                                    unsigned char mode = 0x10) {
    auto path = std::make_unique<CPDPath>();
    path->SetPDDocument(&doc);
    tagPDPath s{};
    s.kind = 9;
    s.mode = mode;
    s.back = {1, 2, 3};
    s.fore = {4, 5, 6};
    s.rop = 0x0D;
    s.penId = 0x01020304;
    s.brushId = 0x0A0B0C0D;
    // The setter for the arrays is given no element count, so this field must match the length of
    // both vectors and is set before they are handed over.
    s.pointCount = static_cast<uint16_t>(points.size());
    path->SetPDPathStru(s);
    path->SetPDPathExtraData(const_cast<unsigned char*>(types.data()),
                             const_cast<tagPDPoint*>(points.data()), 0);
    return path;
  }
};

// The fields every test path carries: kind 9, mode 0x10, colours, rop, pen.
const char* const kPathFields = "09 10 01 02 03 04 05 06 0D 04 03 02 01";

// One point list with its expected bytes in both forms. The early record comes first here, whereas
// the RecordFixture tables list the current one first.
struct BlockCase {
  const char* name;
  std::vector<tagPDPoint> points;
  std::vector<unsigned char> types;
  const char* early;    // whole early record
  const char* current;  // whole current record, the block nested
};

// The sizes in the headers cover the whole record, header included. For the single move-to the
// early form counts 4 header bytes, 13 field bytes and 10 block bytes, which gives 27 or 1B. The
// current form has a 5-byte header and wraps the block in a record of its own with another 5, so
// the block counts 15 or 0F and the whole 33 or 21.
const BlockCase kBlocks[] = {
    {"one move-to", {{300, -200}}, {6},
     "01 00 1B 00  09 10 01 02 03 04 05 06 0D 04 03 02 01  01 00 02 00 01 06 2C 01 38 FF",
     "05 00 01 21 00  09 10 01 02 03 04 05 06 0D 04 03 02 01  05 00 00 0F 00"
     "  01 00 02 00 01 06 2C 01 38 FF"},
    {"five points",
     {{0, 0}, {3, -2}, {100, 5}, {1000, 1000}, {1200, 1000}},
     {6, 2, 2, 2, 2},
     "01 00 2D 00  09 10 01 02 03 04 05 06 0D 04 03 02 01"
     "  05 00 0A 00 01 06 01 F2 01 52 01 02 01 82 00 00 00 00 B6 64 05 E8 03 E8 03 B0 04 00",
     "05 00 01 33 00  09 10 01 02 03 04 05 06 0D 04 03 02 01  05 00 00 21 00"
     "  05 00 0A 00 01 06 01 F2 01 52 01 02 01 82 00 00 00 00 B6 64 05 E8 03 E8 03 B0 04 00"},
};

// Expected coordinates are cut to 16 bits before the comparison, since that is all a record keeps
// of them: 70000 comes back as 4464. The two ASSERTs leave only this helper when they fail, not
// the calling test, but they do stop the loop from indexing a missing array.
void ExpectPoints(const CPDPath& path, const std::vector<tagPDPoint>& points,
                  const std::vector<unsigned char>& types) {
  ASSERT_EQ(path.GetPointCount(), points.size());
  ASSERT_NE(path.GetPoints(), nullptr);
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(path.GetPoints()[i].x, static_cast<int16_t>(points[i].x));
    EXPECT_EQ(path.GetPoints()[i].y, static_cast<int16_t>(points[i].y));
    EXPECT_EQ(path.GetPointTypes()[i], types[i]);
  }
}

// Each block is checked in three steps: the built path writes the expected bytes, those bytes read
// back to the same points, and the object read writes the same bytes again. The last step shows
// that reading loses nothing the writer needs.
TEST_F(RecordsTest, PointBlockExamplesBothWays) {
  for (const BlockCase& c : kBlocks) {
    for (unsigned char mode : {PDSER_EARLY, PDSER_CURRENT}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Hex(mode == PDSER_EARLY ? c.early : c.current);
      EXPECT_EQ(Write(*MakePath(c.points, c.types), mode), record);
      auto obj = ReadByFactory(doc, record, mode);
      auto* path = dynamic_cast<CPDPath*>(obj.get());
      ASSERT_NE(path, nullptr);
      ExpectPoints(*path, c.points, c.types);
      EXPECT_EQ(path->GetPDPathStru().penId, 0x01020304u);
      EXPECT_EQ(path->GetPDPathStru().brushId, 0xFFFFFFFFu);  // paint action 1: none stored
      EXPECT_EQ(Write(*path, mode), record);
    }
  }
}

// MakePath sets a brush id for each mode, so the test shows the writer dropping it, not the caller
// leaving it out. Modes 0x00 and 0x10 give actions 0 and 1 and a 27-byte record; 0x20 and 0x35
// give 2 and 3 and 31 bytes. An id that was not stored reads back as 0xFFFFFFFF.
TEST_F(RecordsTest, BrushIdStoredOnlyForPaintActionsFromTwo) {
  for (unsigned char mode : {0x00, 0x10, 0x20, 0x35}) {
    SCOPED_TRACE(mode);
    const Bytes record = Write(*MakePath({{1, 1}}, {6}, mode), PDSER_EARLY);
    const bool stored = (mode >> 4) >= 2;
    // header 4, fields 13 (+4), block 10
    EXPECT_EQ(record.size(), 27u + (stored ? 4 : 0));
    auto obj = ReadByFactory(doc, record, PDSER_EARLY);
    ASSERT_TRUE(obj);
    EXPECT_EQ(static_cast<CPDPath*>(obj.get())->GetPDPathStru().brushId,
              stored ? 0x0A0B0C0Du : 0xFFFFFFFFu);
  }
}

TEST_F(RecordsTest, PointEncodingsRoundTripAtTheirLimits) {
  // The order matters, because a point may be stored as a difference from the one before it. From
  // the first to the second the step is 7 and -7, small enough for a nibble pair, whose range is
  // -8 to 7. The next step, 120 and -121, needs delta bytes. 127 and -128 are the limits of a
  // signed byte, 255 lies just beyond what one can hold, the repeated 5, 5 gives steps of zero,
  // and 70000 does not fit 16 bits.
  const std::vector<tagPDPoint> points = {
      {-32768, 32767}, {-32761, 32760}, {-32769 + 128, 32767 - 128}, {127, -128}, {-128, 127},
      {0, 0},          {255, 15},       {-8, 7},                     {70000, -70000}, {5, 5},
      {5, 5},          {5, 5},          {-1, -1}};
  std::vector<unsigned char> types(points.size(), 2);
  types[0] = 6;
  types.back() = 3;  // line-to closing the figure
  for (unsigned char mode : {PDSER_EARLY, PDSER_CURRENT}) {
    auto obj = ReadByFactory(doc, Write(*MakePath(points, types), mode), mode);
    ASSERT_TRUE(obj);
    ExpectPoints(*static_cast<CPDPath*>(obj.get()), points, types);
  }
}

// The first point has no predecessor: its delta byte is unsigned, its
// nibble pair unbiased.
TEST_F(RecordsTest, FirstPointDeltasAreUnsigned) {
  struct Case {
    const char* block;
    int32_t x, y;
  };
  const Case cases[] = {
      {"01 00 02 00 01 66 FF FF", 255, -1},  // x delta byte, y absolute byte
      {"01 00 02 00 01 F6 9C", 9, 12},       // nibble pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const Bytes body = Concat(Hex(kPathFields), Hex(c.block));
    Bytes record = Concat(Hex("01 00 00 00"), body);
    // The size is patched in after the parts are joined. One byte is enough as the header has a
    // one-byte size field: the first case makes 4 + 13 + 8 = 25 bytes.
    record[2] = static_cast<unsigned char>(record.size());
    auto obj = ReadByFactory(doc, record, PDSER_EARLY);
    ASSERT_TRUE(obj);
    auto* path = static_cast<CPDPath*>(obj.get());
    ASSERT_EQ(path->GetPointCount(), 1);
    EXPECT_EQ(path->GetPoints()[0].x, c.x);
    EXPECT_EQ(path->GetPoints()[0].y, c.y);
    EXPECT_EQ(path->GetPointTypes()[0], 6);
  }
}

// Each block breaks the agreement between the point count, the run bytes and the bytes left in the
// record. The reader has to notice this itself, since the record's header is in order and
// CreateObject still succeeds; the refusal comes from SerializeFromArchive.
TEST_F(RecordsTest, MalformedPointBlocksAreRefused) {
  const char* cases[] = {
      "02 00 02 00 03 06 00 00 00 00 00 00 00 00",  // runs give more points than the count
      "03 00 02 00 02 06 00 00 00 00 00 00 00 00",  // runs give fewer
      "01 00 03 00 01 06 00 00 00 00 00",           // odd run length
      "01 00 40 00 01 06 00 00 00 00",              // runs beyond the record
      "02 00 04 00 00 06 02 06 00 00 00 00 00 00",  // a run of length 0
      "02 00 02 00 02 06 00 00 00 00 00",           // coordinate bytes missing
  };
  for (const char* block : cases) {
    SCOPED_TRACE(block);
    Bytes record = Concat(Hex("01 00 00 00"), Concat(Hex(kPathFields), Hex(block)));
    record[2] = static_cast<unsigned char>(record.size());
    // A well-formed clip follows the damaged path in the same archive. It can be read only if the
    // refusal leaves the archive at the end of the path record as given by its size, and not at
    // the byte where parsing stopped.
    const Bytes clip = Hex("06 00 09 00  05 23 00 00 00");
    Bytes both = Concat(record, clip);
    CPDMemArchive ar(both.data(), both.size(), 0);
    auto path = CPDIDObject::CreateObject(ar, doc, PDSER_EARLY, nullptr);
    ASSERT_TRUE(path);
    EXPECT_FALSE(path->SerializeFromArchive(ar, PDSER_EARLY, nullptr));
    // A refused block leaves no points behind, so later code cannot take a half-read path for a
    // complete one.
    EXPECT_EQ(static_cast<CPDPath*>(path.get())->GetPoints(), nullptr);
    auto next = CPDIDObject::CreateObject(ar, doc, PDSER_EARLY, nullptr);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->SerializeFromArchive(ar, PDSER_EARLY, nullptr));
    EXPECT_EQ(next->GetObjectType(), CPDClip::GetType());
  }
}

// The packed setter holds the count's type bytes, then its points; a
// shorter buffer is refused rather than read past.
TEST_F(RecordsTest, PackedPointSetterChecksItsLength) {
  for (unsigned count : {3u, 12u}) {
    for (bool whole : {true, false}) {
      SCOPED_TRACE(std::to_string(count) + (whole ? " whole" : " short"));
      CPDPath path;
      tagPDPath s{};
      s.pointCount = static_cast<uint16_t>(count);
      path.SetPDPathStru(s);
      // A point takes 9 bytes in the packed form, one for its type and 8 for two 32-bit
      // coordinates. Three points need 27 bytes, and the short case offers 26. The count comes
      // from the struct, which therefore has to be set before this call.
      const unsigned long length = count * 9 - (whole ? 0 : 1);
      auto* buffer = static_cast<unsigned char*>(PDAllocMem(length));
      for (unsigned i = 0; i < count; ++i) buffer[i] = i == 0 ? 6 : 2;
      // The points are left out of the short buffer, because the last one would be written past
      // its end. Where they are written, memcpy is needed: with 3 points the coordinates begin at
      // offset 3, which is not aligned for a 32-bit integer.
      for (unsigned i = 0; i < count && whole; ++i) {
        const tagPDPoint p{static_cast<int32_t>(i), -static_cast<int32_t>(i)};
        std::memcpy(buffer + count + i * sizeof p, &p, sizeof p);
      }
      EXPECT_EQ(path.SetPDPathExtraData(buffer, length), whole);
      if (!whole) {
        EXPECT_EQ(path.GetPoints(), nullptr);
        continue;
      }
      ASSERT_NE(path.GetPoints(), nullptr);
      EXPECT_EQ(path.GetPoints()[count - 1].y, -static_cast<int32_t>(count - 1));
      EXPECT_EQ(path.GetPointTypes()[1], 2);
    }
  }
}

// The width of the size field is expected to change at 32 and at 5000 points, in both forms alike.
// The pairs in the table sit directly on either side of these limits, so a limit moved by one
// fails.
TEST_F(RecordsTest, PathSizeFieldFollowsThePointCount) {
  const struct {
    size_t count;
    int width;
  } cases[] = {{31, 1}, {32, 2}, {4999, 2}, {5000, 4}};
  for (const auto& c : cases) {
    std::vector<tagPDPoint> points;
    for (size_t i = 0; i < c.count; ++i) {
      // Steps of 300 are too large for a delta byte, which keeps the blocks long. Beyond 109
      // points x no longer fits a signed 16-bit value, and ExpectPoints compares what is left
      // after the cut.
      points.push_back({static_cast<int32_t>(i * 300), static_cast<int32_t>(i % 7)});
    }
    std::vector<unsigned char> types(c.count, 2);
    for (unsigned char mode : {PDSER_EARLY, PDSER_CURRENT}) {
      SCOPED_TRACE(std::to_string(c.count) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes record = Write(*MakePath(points, types), mode);
      ASSERT_FALSE(record.empty());
      EXPECT_EQ(SizeWidthOf(record), c.width);
      auto obj = ReadByFactory(doc, record, mode);
      ASSERT_TRUE(obj);
      ExpectPoints(*static_cast<CPDPath*>(obj.get()), points, types);
    }
  }
}

// Each entry holds the current form first, then the early one. The early size is one less, as its
// header lacks the leading byte for the header size. The table-colour pattern has one byte, 40,
// where the plain one has six colour bytes, so its size falls from 24 to 19. FieldsOfTheFixtures
// picks entries by index; a new entry belongs at the end.
const RecordFixture kRecords[] = {
    {"clip", "05 00 06 0A 00  05 23 00 00 00", "06 00 09 00  05 23 00 00 00"},
    {"pattern", "05 00 02 18 00  01 00 FF FF 0A 00 14 00 01 02 03 04 05 06 F0 FF 00 00 FE",
     "02 00 17 00  01 00 FF FF 0A 00 14 00 01 02 03 04 05 06 F0 FF 00 00 FE"},
    {"pattern, table colours", "05 60 02 13 00  01 00 FF FF 0A 00 14 00 40 F0 FF 00 00 FE",
     "02 60 12 00  01 00 FF FF 0A 00 14 00 40 F0 FF 00 00 FE"},
    {"bitmap transfer, source copy",
     "05 00 03 20 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06 CC 07 00 00 00",
     "03 00 1F 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06 CC 07 00 00 00"},
    {"bitmap transfer, pattern copy",
     "05 00 03 24 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06 F0 07 00 00 00"
     " 08 00 00 00",
     "03 00 23 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06 F0 07 00 00 00"
     " 08 00 00 00"},
    {"region drawing", "05 00 04 19 00  00 01 00 02 00 01 02 03 04 05 06 0D FF 00 00 FE 09 00 00 00",
     "04 00 18 00  00 01 00 02 00 01 02 03 04 05 06 0D FF 00 00 FE 09 00 00 00"},
    {"alpha blend",
     "05 00 07 27 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06"
     " 78 56 34 12 07 00 00 00 FF FF FF FF",
     "07 00 26 00  0A 00 14 00 64 00 32 00 00 00 00 00 64 00 32 00 01 02 03 04 05 06"
     " 78 56 34 12 07 00 00 00 FF FF FF FF"},
};

TEST_F(RecordsTest, HandWrittenRecordsReadAndWriteBackIdentically) {
  for (const RecordFixture& f : kRecords) ExpectReadAndWrittenBack(doc, f);
}

// Reading and writing back could hide two fields swapped in the same way on both sides, so this
// test checks single values against the bytes.
TEST_F(RecordsTest, FieldsOfTheFixtures) {
  auto blt = ReadByFactory(doc, Hex(kRecords[3].current), PDSER_CURRENT);
  const tagBitmapBlt& b = static_cast<CPDBitmapBlt*>(blt.get())->GetPDBitmapBltStru();
  EXPECT_EQ(b.destX, 10);
  EXPECT_EQ(b.destWidth, 100);
  EXPECT_EQ(b.srcHeight, 50);
  EXPECT_EQ(b.bitmapId, 7u);
  // The source copy ends after the bitmap id, and the missing brush id must read as 0xFFFFFFFF
  // rather than 0. The pattern copy in the next entry carries four more bytes, 08 00 00 00, and
  // yields 8.
  EXPECT_EQ(b.brushId, 0xFFFFFFFFu);
  auto blt2 = ReadByFactory(doc, Hex(kRecords[4].current), PDSER_CURRENT);
  EXPECT_EQ(static_cast<CPDBitmapBlt*>(blt2.get())->GetPDBitmapBltStru().brushId, 8u);

  auto pattern = ReadByFactory(doc, Hex(kRecords[2].current), PDSER_CURRENT);
  const tagPattern& p = static_cast<CPDPattern*>(pattern.get())->GetPDPatternStru();
  EXPECT_EQ(p.y, -1);
  EXPECT_EQ(p.back.red, 0);
  EXPECT_EQ(p.fore.red, 255);
  EXPECT_EQ(p.brushId, 0xFE0000FFu);

  auto alpha = ReadByFactory(doc, Hex(kRecords[6].current), PDSER_CURRENT);
  EXPECT_EQ(static_cast<CPDAlphaBlend*>(alpha.get())->GetPDAlphaBltStru().blend, 0x12345678u);
}

// The size equals the header size, 8, and the id fills four bytes. Only the current form knows
// this object: writing it in the early form gives no bytes, and reading an early header of type 0
// fails.
TEST_F(RecordsTest, NullObjectIsAHeaderOnly) {
  CPDNullObject null;
  null.SetPDDocument(&doc);
  const Bytes record = Write(null, PDSER_CURRENT);
  EXPECT_EQ(record, Hex("08 0C 00 08 FF FF FF FF"));
  auto back = ReadByFactory(doc, record, PDSER_CURRENT);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetObjectType(), 0);
  EXPECT_TRUE(Write(null, PDSER_EARLY).empty());
  CPDNullObject early;
  early.SetPDDocument(&doc);
  EXPECT_FALSE(Read(early, Hex("00 00 04 00"), PDSER_EARLY));
}

// A negative extent is turned round so that left stays below right: x 10 with width -30 gives -20
// to 10.
TEST_F(RecordsTest, Bounds) {
  CPDPattern pattern;
  pattern.SetPDPatternStru(tagPattern{10, 20, -30, 5, {}, {}, 0, 0});
  tagPDRect r{};
  pattern.GetBound(r);
  EXPECT_EQ(r.left, -20);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.bottom, 25);

  CPDBitmapBlt blt;
  // The edges need more than 16 bits, even though the fields are stored in 16: -5 + 65535 is 65530
  // and 32767 + 2 is 32769. Sums kept in a short would wrap.
  blt.SetPDBitmapBltStru(tagBitmapBlt{-5, 32767, 65535, 2, 0, 0, 0, 0, {}, {}, 0, 0, 0});
  blt.GetBound(r);
  EXPECT_EQ(r.left, -5);
  EXPECT_EQ(r.right, 65530);
  EXPECT_EQ(r.bottom, 32769);

  // A clip has no extent of its own and leaves the caller's rectangle as it was, so callers must
  // initialise it first.
  tagPDRect untouched{1, 2, 3, 4};
  CPDClip().GetBound(untouched);
  EXPECT_EQ(untouched.right, 3);
}

// ---- drawing through the recording context ----------------------------------

// Pages of the test: objects by id; null stands for the current page.
struct FakePages {
  // The pointers are not owned. They refer to fixture members or to locals of a test, which have
  // to outlive the draws that look them up.
  std::map<CPDWbPage*, std::map<unsigned long, CPDIDObject*>> objects;
  int lookups = 0;
};
// The lookup hook is a plain function pointer and cannot carry the fixture along, so the table of
// the running test is reached through this global.
FakePages* g_pages = nullptr;

// Searches the given page alone and never falls back from a page to the current one, which lets a
// test see which page was asked. A negative type accepts an object of whatever type; otherwise a
// mismatch counts as not found. Misses are counted too.
CPDIDObject* FakeLookup(CPDDocument*, CPDWbPage* page, unsigned long id, long type) {
  ++g_pages->lookups;
  auto& table = g_pages->objects[page];
  auto it = table.find(id);
  if (it == table.end()) return nullptr;
  if (type >= 0 && it->second->GetObjectType() != type) return nullptr;
  return it->second;
}

// Provides one pen, brush, bitmap and region with the ids 0x11 to 0x14 on a page, and a rendering
// that ends in the recorder. The member order matters: page and gc take the addresses of pageToken
// and recorder in their initialisers, so those two are declared before them.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pages = &pages;
    CPDDrawLookup::Set(&FakeLookup);
    rendering.SetGC(&gc);
    pen.SetObjectID(0x11);
    brush.SetObjectID(0x12);
    brush.SetPDBrushStru(tagPDBrush{2, {9, 8, 7}, 3, 0});
    bitmap.SetObjectID(0x13);
    region.SetObjectID(0x14);
    // The ids are the keys of the table, so they must have been set by now.
    for (CPDIDObject* o : std::initializer_list<CPDIDObject*>{&pen, &brush, &bitmap, &region}) {
      pages.objects[page][o->GetObjectID()] = o;
    }
  }
  void TearDown() override {
    // The hook and the global outlive the fixture. Clearing both keeps a later draw from reaching
    // a destroyed table.
    CPDDrawLookup::Set(nullptr);
    g_pages = nullptr;
  }

  FakePages pages;
  int pageToken = 0;
  // A page is only needed as an identity here: the address serves as a map key and is compared,
  // but the lookup does not read through it.
  CPDWbPage* page = reinterpret_cast<CPDWbPage*>(&pageToken);
  PDDrawRecorder recorder;
  GraphicContext gc{&recorder, PDFloatRect{}, 0};
  CPDRendering rendering;
  CPDPen pen;
  CPDBrush brush;
  CPDBitmap bitmap;
  CPDRegion region;
};

TEST_F(DrawTest, PathResolvesPenAndBrushOnceAndDrawsInPixelMapping) {
  CPDPath path;
  tagPDPath s{};
  s.kind = 11;
  // The high four bits are 3, the paint action. The low four, 0110, split into the pairs 10 and
  // 01, that is 2 and 1. These three numbers close the expected list of values.
  s.mode = 0x36;  // fill and outline, settings 2 and 1
  s.penId = 0x11;
  s.brushId = 0x12;
  s.pointCount = 2;
  path.SetPDPathStru(s);
  unsigned char types[] = {6, 3};
  tagPDPoint points[] = {{1, 2}, {3, 4}};
  path.SetPDPathExtraData(types, points, 0);

  path.Draw(rendering, page);
  ASSERT_EQ(recorder.calls.size(), 1u);
  const PDDrawCall& c = recorder.calls[0];
  EXPECT_EQ(c.op, PDDrawCall::Path);
  EXPECT_EQ(c.values, (std::vector<long>{11, 2, 3, 2, 1}));
  EXPECT_EQ(c.pen, &pen);
  EXPECT_EQ(c.brushId, 0x12u);
  EXPECT_EQ(c.points, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(c.types, (std::vector<unsigned char>{6, 3}));
  // The mapping is 1 while the path is drawn and back at 0 afterwards, so Draw has to restore what
  // it found.
  EXPECT_EQ(c.mapMode, 1);
  EXPECT_EQ(c.page, page);  // handed on for the lookups of the front
  EXPECT_EQ(gc.GetMapMode(), 0);
  EXPECT_EQ(DvGetCurrentGC(), &gc);
  EXPECT_EQ(pages.lookups, 2);

  // Cached: no further lookup; a context already in pixel mapping stays so
  // and is not made current again.
  DvSetCurrentGC(nullptr);
  // The current context was cleared just before, so a draw that made it current again would show
  // in the last check. With the mapping already at 1 there is nothing to switch or to restore.
  gc.SetMapMode(1);
  path.Draw(rendering, page);
  EXPECT_EQ(pages.lookups, 2);
  EXPECT_EQ(gc.GetMapMode(), 1);
  EXPECT_EQ(DvGetCurrentGC(), nullptr);
}

TEST_F(DrawTest, PathWithoutPointsDrawsNothing) {
  CPDPath path;
  path.Draw(rendering, page);
  EXPECT_TRUE(recorder.calls.empty());
}

// A brush id whose top byte is FE holds the colour itself, here with red in the lowest byte. The
// path passes the number on as it is, while the pattern builds a temporary brush of style 0 with
// the id 0xFFFFFFFF. The path's pen id of 0xFFFFFFFF means no pen, so none of the ids leads to a
// lookup.
TEST_F(DrawTest, LiteralColourBrushLooksNothingUp) {
  const uint32_t red = 0xFE000000 + 0xFF;
  CPDPath path;
  tagPDPath s{};
  s.mode = 0x20;
  s.penId = 0xFFFFFFFF;
  s.brushId = red;
  s.pointCount = 1;
  path.SetPDPathStru(s);
  unsigned char types[] = {6};
  tagPDPoint points[] = {{0, 0}};
  path.SetPDPathExtraData(types, points, 0);
  path.Draw(rendering, page);

  CPDPattern pattern;
  pattern.SetPDPatternStru(tagPattern{1, 2, 3, 4, {}, {}, 0xF0, red});
  pattern.Draw(rendering, page);

  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].brushLiteral, red);
  EXPECT_FALSE(recorder.calls[0].hasBrush);
  EXPECT_EQ(recorder.calls[0].pen, nullptr);
  const PDDrawCall& p = recorder.calls[1];
  EXPECT_EQ(p.op, PDDrawCall::Pattern);
  EXPECT_EQ(p.values, (std::vector<long>{1, 2, 3, 4}));
  ASSERT_TRUE(p.hasBrush);
  EXPECT_EQ(p.brushStyle, 0);
  EXPECT_EQ(p.brushId, 0xFFFFFFFFu);
  EXPECT_EQ(p.brushColor.red, 255);
  EXPECT_EQ(p.brushColor.green, 0);
  EXPECT_EQ(p.brushColor.blue, 0);
  EXPECT_EQ(pages.lookups, 0);
}

// Two ids are settled without a lookup and must stay distinguishable in the recorded call: 0
// passes no region and no marker, 0xFFFFFFFF passes the marker for none. Other ids, such as 0x14,
// are looked up.
TEST_F(DrawTest, ClipRegionNoneMarkerAndId) {
  struct Case {
    uint32_t id;
    const CPDRegion* region;
    bool marker;
    int lookups;
  };
  const Case cases[] = {{0, nullptr, false, 0}, {0xFFFFFFFF, nullptr, true, 0}, {0x14, &region, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    recorder.calls.clear();
    pages.lookups = 0;
    // A fresh clip for each case keeps a region resolved earlier from hiding a lookup.
    CPDClip clip;
    clip.SetPDClipStru(tagPDClip{5, c.id});
    clip.Draw(rendering, page);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].op, PDDrawCall::Clip);
    EXPECT_EQ(recorder.calls[0].values, (std::vector<long>{5}));
    EXPECT_EQ(recorder.calls[0].region, c.region);
    EXPECT_EQ(recorder.calls[0].noRegion, c.marker);
    EXPECT_EQ(pages.lookups, c.lookups);
  }
}

// The brush and the region of the same record are searched in different places: the brush on the
// page passed to Draw, the region under the null page. A region that is not found does not
// suppress the call.
TEST_F(DrawTest, RegionDrawingFindsItsRegionOnTheCurrentPageOnly) {
  CPDRegionDraw draw;
  draw.SetPDRegionDrawStru(tagRegionDraw{1, 2, 3, {}, {}, 0x0D, 0x12, 0x14});
  // The region lies on the page drawn, which is not the current page.
  draw.Draw(rendering, page);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].region, nullptr);
  EXPECT_EQ(recorder.calls[0].brushId, 0x12u);  // the brush comes from the page drawn
  EXPECT_EQ(recorder.calls[0].values, (std::vector<long>{1, 2, 3}));

  CPDRegion current;
  pages.objects[nullptr][0x14] = &current;
  // The same object finds the region now, so the earlier miss was not remembered as a result.
  draw.Draw(rendering, page);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].region, &current);
}

TEST_F(DrawTest, BitmapTransferTakesOnlyABrushForItsBrushId) {
  CPDBitmapBlt blt;
  blt.SetPDBitmapBltStru(tagBitmapBlt{1, 2, 3, 4, 5, 6, 7, 8, {}, {}, 0xF0, 0x13, 0x12});
  blt.Draw(rendering, page);
  // Looked up by id alone, a bitmap under the brush id is no brush.
  CPDBitmapBlt wrong;
  // The id 0x13 exists, but belongs to the bitmap. The lookup therefore succeeds, and Draw itself
  // has to check the type before it uses the object as a brush.
  wrong.SetPDBitmapBltStru(tagBitmapBlt{1, 2, 3, 4, 5, 6, 7, 8, {}, {}, 0xF0, 0x13, 0x13});
  wrong.Draw(rendering, page);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].op, PDDrawCall::Bitmap);
  // The recorder lists the positions before the sizes: target 1, 2 and source 5, 6, then target
  // size 3, 4 and source size 7, 8. The struct keeps each rectangle together instead.
  EXPECT_EQ(recorder.calls[0].values, (std::vector<long>{1, 2, 5, 6, 3, 4, 7, 8}));
  EXPECT_EQ(recorder.calls[0].bitmap, &bitmap);
  EXPECT_EQ(recorder.calls[0].brushId, 0x12u);
  EXPECT_EQ(recorder.calls[1].bitmap, &bitmap);
  EXPECT_FALSE(recorder.calls[1].hasBrush);
}

// The two lookups are for the bitmap and the brush; they take place although no call follows.
TEST_F(DrawTest, AlphaBlendResolvesAndPaintsNothing) {
  CPDAlphaBlend alpha;
  alpha.SetPDAlphaBltStru(tagAlphaBlt{0, 0, 1, 1, 0, 0, 1, 1, {}, {}, 0, 0x13, 0x12});
  alpha.Draw(rendering, page);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(pages.lookups, 2);
}

// With no hook installed a draw must treat each id as not found and still issue its call, without
// brush and region.
TEST_F(DrawTest, WithoutALookupNothingIsFound) {
  CPDDrawLookup::Set(nullptr);
  CPDRegionDraw draw;
  draw.SetPDRegionDrawStru(tagRegionDraw{0, 0, 0, {}, {}, 0, 0x12, 0x14});
  draw.Draw(rendering, page);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_FALSE(recorder.calls[0].hasBrush);
  EXPECT_EQ(recorder.calls[0].region, nullptr);
}

}  // namespace
