#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_trace_capture.h"

namespace {

using namespace pdshapetest;
using pdobjtest::Concat;

class ShapeGroupTest : public ShapeTest {
 protected:
  // Reads a record into a new group on the current page.
  std::unique_ptr<CPDShapeGroup> ReadGroup(const Bytes& bytes, unsigned char mode, bool* ok = nullptr) {
    auto g = std::make_unique<CPDShapeGroup>();
    g->SetPDDocument(&doc);
    Bytes copy = bytes;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    doc.SetWorkingPage(page);
    const bool read = g->SerializeFromArchive(ar, mode, page);
    doc.SetWorkingPage(nullptr);
    if (ok != nullptr) *ok = read;
    return g;
  }
};

// Current form, one item, bound carried (flags bit 7): header (8), core
// (26), bound (8), one entry (8), tags id, kind.
Bytes CurrentGroupRecord(uint32_t shapeID) {
  return Concat(Concat(Hex("08 03 50 38000000 01"
                           "80 01 6400 C800 E803 F401 8403 0700 FFFFFFFF FFFFFFFF 44332211"
                           "0A00 1400 1E00 2800"
                           "FBFF 0600"),
                       U32(shapeID)),
                Hex("00000000 0200"));
}

// Early form: header (7), the copy of type, size and id (9), the core.
Bytes EarlyGroupRecord(uint32_t shapeID) {
  return Concat(Hex("50 03 3A000000 01"
                    "50 3A000000 01000000"
                    "80 01 6400 C800 E803 F401 8403 0700 FFFFFFFF FFFFFFFF 44332211"
                    "0A00 1400 1E00 2800"
                    "FBFF 0600"),
                U32(shapeID));
}

TEST_F(ShapeGroupTest, HandWrittenRecordsInBothFormsReadAndWriteBack) {
  CPDShape* shape = FramedShape();
  const uint32_t id = static_cast<uint32_t>(shape->GetObjectID());
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes record = mode == PDSER_CURRENT ? CurrentGroupRecord(id) : EarlyGroupRecord(id);
    bool ok = false;
    auto g = ReadGroup(record, mode, &ok);
    ASSERT_TRUE(ok);
    const tagPDShapeGroup& r = g->GetPDShapeGroupStru();
    EXPECT_EQ(r.position.x, 100);
    EXPECT_EQ(r.position.y, 200);
    EXPECT_EQ(r.size.cx, 1000);
    EXPECT_EQ(r.size.cy, 500);
    EXPECT_EQ(r.rotation, 900);
    EXPECT_EQ(g->GetZOrder(), 7);
    EXPECT_FALSE(g->HasActionSettins());
    EXPECT_FALSE(g->HasAnimationSettings());
    EXPECT_EQ(r.thirdID, 0x11223344u);
    EXPECT_EQ(r.bound[0], 10);
    EXPECT_EQ(r.bound[3], 40);
    EXPECT_EQ(r.kind, mode == PDSER_CURRENT ? 2u : 0u);
    EXPECT_EQ(r.tagsID, 0u);
    ASSERT_EQ(g->GetShapeItemCount(), 1);
    EXPECT_EQ(g->GetShapeItemAt(0)->x, -5);
    EXPECT_EQ(g->GetShapeItemAt(0)->y, 6);
    EXPECT_EQ(g->GetShapeItemAt(0)->shape, shape);
    EXPECT_EQ(shape->GetShapeGroup(), g.get());
    EXPECT_EQ(shape->GetShapePosition().x, -5);
    // Centroid: placement plus half the size.
    EXPECT_EQ(shape->GetShapeCentroid().x, -5 + 500);
    EXPECT_EQ(shape->GetShapeCentroid().y, 6 + 250);
    EXPECT_EQ(pdobjtest::Write(*g, mode), record);
  }
}

TEST_F(ShapeGroupTest, EveryCoreFieldHasItsOwnPlaceAndSign) {
  // No bound, no entries; each field a value of its own, signed ones below
  // zero, then the tags id and kind.
  const Bytes record =
      Hex("08 03 50 28000000 01"
          "00 00 9CFF 6400 E803 F401 7CFC FEFF 04030201 08070605 0C0B0A09"
          "00000000 0300");
  bool ok = false;
  auto g = ReadGroup(record, PDSER_CURRENT, &ok);
  ASSERT_TRUE(ok);
  const tagPDShapeGroup& r = g->GetPDShapeGroupStru();
  EXPECT_EQ(r.position.x, -100);
  EXPECT_EQ(r.position.y, 100);
  EXPECT_EQ(r.size.cx, 1000);
  EXPECT_EQ(r.size.cy, 500);
  EXPECT_EQ(r.rotation, -900);
  EXPECT_EQ(r.zOrder, 0xFFFE);
  EXPECT_EQ(r.actionSettingsID, 0x01020304u);
  EXPECT_EQ(r.animationSettingsID, 0x05060708u);
  EXPECT_EQ(r.thirdID, 0x090A0B0Cu);
  EXPECT_EQ(r.bound[0], 0);
  EXPECT_EQ(r.kind, 3u);
  EXPECT_EQ(pdobjtest::Write(*g, PDSER_CURRENT), record);

  // A record that ends inside the core leaves the group as it was.
  Bytes cut(record.begin(), record.begin() + 8 + 20);
  cut[3] = static_cast<unsigned char>(cut.size());
  auto kept = ReadGroup(cut, PDSER_CURRENT, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(kept->GetPDShapeGroupStru().zOrder, 0);
  EXPECT_EQ(kept->GetPDShapeGroupStru().position.x, 0);
}

TEST_F(ShapeGroupTest, ThreeHundredItemsUseTheExtraEntriesOfTheCurrentForm) {
  auto* g = AddGroup({});
  std::vector<CPDShape*> shapes;
  for (int i = 0; i < 300; ++i) {
    shapes.push_back(AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID));
    g->AddShapeItem(new tagPDShapeItem{i, -i, shapes.back()});
  }
  const Bytes current = pdobjtest::Write(*g, PDSER_CURRENT);
  EXPECT_EQ(g->GetShapeNum(), 255);
  EXPECT_NE(g->GetPDShapeGroupStru().flags & CPDShapeGroup::kFlagManyItems, 0);
  // Header 8, core 28 + 255 entries, tags id and kind, count, 45 entries.
  ASSERT_EQ(current.size(), 8u + 26 + 255 * 8 + 6 + 4 + 45 * 8);
  const size_t count = 8 + 26 + 255 * 8 + 6;
  EXPECT_EQ(Bytes(current.begin() + count, current.begin() + count + 4), Hex("2D000000"));
  const Bytes early = pdobjtest::Write(*g, PDSER_EARLY);

  // Read back by groups of their own: a shape has one group at a time.
  g->DeleteAllShapeItems();
  auto back = ReadGroup(current, PDSER_CURRENT);
  ASSERT_EQ(back->GetShapeItemCount(), 300);
  for (int i : {0, 254, 255, 299}) {
    EXPECT_EQ(back->GetShapeItemAt(static_cast<unsigned short>(i))->shape, shapes[i]) << i;
    EXPECT_EQ(back->GetShapeItemAt(static_cast<unsigned short>(i))->x, i);
  }
  EXPECT_EQ(pdobjtest::Write(*back, PDSER_CURRENT), current);

  // The early form carries the core's 255 only.
  back->DeleteAllShapeItems();
  EXPECT_EQ(ReadGroup(early, PDSER_EARLY)->GetShapeItemCount(), 255);
}

TEST_F(ShapeGroupTest, EntriesThatNameNoUsableShapeAreSkipped) {
  CPDShape* shape = FramedShape();
  const uint32_t fill = AddFill(1, {1, 2, 3});
  const uint32_t shared = 0x80000005u;
  Bytes record = Hex("08 03 50 36000000 01 00 04 0000 0000 0000 0000 0000 0000 FFFFFFFF FFFFFFFF FFFFFFFF");
  for (uint32_t id : {fill, shared, 0x00FFFFFFu, static_cast<uint32_t>(shape->GetObjectID())}) {
    record = Concat(Concat(record, Hex("0100 0200")), U32(id));
  }
  // No tags id or kind: a record that ends there keeps their values.
  record[3] = static_cast<unsigned char>(record.size());
  bool ok = false;
  auto g = ReadGroup(record, PDSER_CURRENT, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(g->GetShapeItemCount(), 1);
  EXPECT_EQ(g->GetShapeItemAt(0)->shape, shape);
  EXPECT_EQ(g->GetPDShapeGroupStru().kind, 0u);
  // Written with the items it holds.
  const Bytes out = pdobjtest::Write(*g, PDSER_CURRENT);
  EXPECT_EQ(out[9], 1);
  EXPECT_EQ(g->GetSerializeSize(), 64u + 12);
}

#ifdef PDSHAPE_FAKE_APP_DIR
// The entries a group loses (an id no object on the page has, an object
// that is no shape) are traced once; a shared object is not the page's to
// hold and is not counted.
TEST_F(ShapeGroupTest, EntriesLostOnReadingAreTracedOnce) {
  PDTraceCapture traces(PDSHAPE_FAKE_APP_DIR);
  ASSERT_TRUE(traces.Bound());
  CPDShape* shape = FramedShape();
  const uint32_t fill = AddFill(1, {1, 2, 3});
  Bytes record = Hex("08 03 50 36000000 07 00 04 0000 0000 0000 0000 0000 0000 FFFFFFFF FFFFFFFF FFFFFFFF");
  for (uint32_t id : {fill, 0x80000005u, 0x00FFFFFFu, static_cast<uint32_t>(shape->GetObjectID())}) {
    record = Concat(Concat(record, Hex("0100 0200")), U32(id));
  }
  record[3] = static_cast<unsigned char>(record.size());
  bool ok = false;
  auto g = ReadGroup(record, PDSER_CURRENT, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(traces.Take(), "4|PD|CPDShapeGroup 7: 2 of its 4 shapes are not on the page; it draws without them\n");
  // A group whose shapes are all there says nothing.
  auto whole = ReadGroup(CurrentGroupRecord(static_cast<uint32_t>(FramedShape()->GetObjectID())), PDSER_CURRENT, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(traces.Take(), "");
}
#endif

TEST_F(ShapeGroupTest, KindsAndPlacementsAsStored) {
  auto* g = AddGroup({FramedShape()});
  g->GetShapeItemAt(0)->x = 70000;  // kept as its low 16 bits
  g->GetPDShapeGroupStru().kind = 7;
  Bytes out = pdobjtest::Write(*g, PDSER_CURRENT);
  g->DeleteAllShapeItems();
  auto back = ReadGroup(out, PDSER_CURRENT);
  EXPECT_EQ(back->GetShapeItemAt(0)->x, 4464);
  EXPECT_EQ(back->GetPDShapeGroupStru().kind, 0u);  // 7 written as 0
  // A stored kind of 7 leaves the kind as it was.
  out[out.size() - 2] = 7;
  auto seven = std::make_unique<CPDShapeGroup>();
  seven->GetPDShapeGroupStru().kind = 3;
  seven->SetPDDocument(&doc);
  ASSERT_TRUE(pdobjtest::Read(*seven, out, PDSER_CURRENT));
  EXPECT_EQ(seven->GetPDShapeGroupStru().kind, 3u);
}

TEST_F(ShapeGroupTest, ExtraCountBeyondTheRecordIsRefused) {
  CPDShape* shape = FramedShape();
  const Bytes id = U32(static_cast<uint32_t>(shape->GetObjectID()));
  // Claims 1000 extra entries, holds one.
  Bytes record = Concat(Concat(Hex("08 03 50 00000000 01 00 00 0000 0000 0000 0000 0000 0000"
                                   "FFFFFFFF FFFFFFFF FFFFFFFF 00000000 0000 E8030000 0100 0200"),
                               id),
                        {});
  record[3] = static_cast<unsigned char>(record.size());
  bool ok = true;
  auto g = ReadGroup(record, PDSER_CURRENT, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g->GetShapeItemCount(), 0);
  // The same record with a count of 1 reads.
  record[record.size() - 12] = 1;
  record[record.size() - 11] = 0;
  g = ReadGroup(record, PDSER_CURRENT, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g->GetShapeItemCount(), 1);
}

TEST_F(ShapeGroupTest, DestroyedShapeLeavesTheGroupInOrder) {
  DrawLog log;
  CPDShape* a = AddShape(new RecordingShape("a", &log), CPDShape::kNoID, CPDShape::kNoID);
  auto* b = new RecordingShape("b", &log);
  b->SetShapeSize(tagPDSize{10, 10});
  CPDShape* c = AddShape(new RecordingShape("c", &log), CPDShape::kNoID, CPDShape::kNoID);
  auto* g = AddGroup({a, b, c});
  delete b;
  ASSERT_EQ(g->GetShapeItemCount(), 2);
  int ctx = 0;
  g->Draw(&ctx, page);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].first, "a");
  EXPECT_EQ(log.calls[1].first, "c");
  EXPECT_EQ(log.calls[1].second.x, 200);
  // Deleting the items leaves the shapes with no group.
  g->DeleteAllShapeItems();
  EXPECT_EQ(a->GetShapeGroup(), nullptr);
  EXPECT_EQ(g->GetShapeItemCount(), 0);
}

TEST_F(ShapeGroupTest, AdjustPositionMovesItemsAndShapes) {
  CPDShape* a = FramedShape();
  auto* g = AddGroup({a, FramedShape()});
  EXPECT_EQ(g->AdjustPositionForReplaceText(5, -7), 2);
  EXPECT_EQ(g->GetShapeItemAt(1)->x, 105);
  EXPECT_EQ(a->GetShapePosition().y, -7);
  EXPECT_FALSE(g->AddShapeItem(nullptr));
  EXPECT_FALSE(g->DeleteShapeItemAt(2));
  EXPECT_EQ(g->GetShapeItemAt(2), nullptr);
}

std::vector<int>& ViewerMessages() {
  static std::vector<int> messages;
  return messages;
}

void RecordViewerMessage(int, int message, long, long, void*) { ViewerMessages().push_back(message); }

TEST_F(ShapeGroupTest, NotifyRoutesTheQuickStartCodes) {
  // Two shapes: the second is the check mark a check effect shows or hides.
  auto* g = AddGroup({FramedShape(), FramedShape()});
  CPDShape* mark = g->GetShapeItemAt(1)->shape;
  pdtest::NullDocHost app;
  PDGlobal::SetApp(&app);
  CPDDoc::SetGlobalCallback(&RecordViewerMessage);
  CPDTagsContainer::SetAllowedNamedActions({L"Go"});
  const std::wstring name = L"Go", tip = L"Next";
  const unsigned long nameArg = reinterpret_cast<unsigned long>(name.c_str());
  const unsigned long tipArg = reinterpret_cast<unsigned long>(tip.c_str());
  struct Case {
    unsigned long code, a, b;
    bool effect;                // one for the page's effect set
    std::vector<int> messages;  // to the viewer
    size_t cursors;
    unsigned char markVisible;  // after
  } cases[] = {
      {0, 0, 0, false, {}, 0, 1},  {1, 0, 2, true, {}, 0, 1},           {3, nameArg, 2, false, {162}, 0, 1},
      {4, 0, 1, false, {}, 1, 1},  {5, 9, tipArg, false, {1506}, 0, 1}, {6, 9, 0, false, {1507}, 0, 1},
      {12, 0, 0, false, {}, 0, 1}, {16, 0, 1, true, {}, 0, 0},          {2, 0, 0, true, {}, 0, 0},
      {21, 0, 0, false, {}, 0, 1},
  };
  // The page sets up its effect set with the first effect it is asked for.
  ASSERT_EQ(page->GetShapeEffect(), nullptr);
  bool effectSeen = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    mark->SetVisibility(1);
    ViewerMessages().clear();
    PDRequestedCursors().clear();
    EXPECT_TRUE(g->Notify(c.code, c.a, c.b, 0));
    effectSeen = effectSeen || c.effect;
    EXPECT_EQ(page->GetShapeEffect() != nullptr, effectSeen);
    EXPECT_EQ(ViewerMessages(), c.messages);
    EXPECT_EQ(PDRequestedCursors().size(), c.cursors);
    EXPECT_EQ(mark->GetVisibility(), c.markVisible);
  }
  CPDDoc::SetGlobalCallback(nullptr);
  CPDTagsContainer::SetAllowedNamedActions({});
  PDGlobal::SetApp(nullptr);
  PDResetActiveDoc();
  // Without a current page nothing is done.
  CPDShapeGroup alone;
  EXPECT_FALSE(alone.Notify(1, 0, 0, 0));
}

// A page with three groups draws their shapes group by group, item by item.
TEST_F(ShapeGroupTest, PageRecordDrawsGroupsInStoredOrder) {
  DrawLog log;
  const char* tags[] = {"a1", "a2", "b1", "c1", "c2", "c3"};
  std::vector<CPDShape*> shapes;
  for (const char* t : tags) shapes.push_back(AddShape(new RecordingShape(t, &log), CPDShape::kNoID, CPDShape::kNoID));
  AddGroup({shapes[0], shapes[1]});
  AddGroup({shapes[2]});
  AddGroup({shapes[3], shapes[4], shapes[5]});
  page->InitializeShapeGroup();
  int ctx = 0;
  for (CPDShapeGroup* g : page->GetShapeGroups()) g->Draw(&ctx, 0, page);
  std::vector<std::string> drawn;
  for (const auto& call : log.calls) drawn.push_back(call.first);
  EXPECT_EQ(drawn, (std::vector<std::string>{"a1", "a2", "b1", "c1", "c2", "c3"}));
  EXPECT_EQ(log.calls[4].second.x, 100);
  EXPECT_EQ(log.calls[4].second.y, 10);
  // Through the stored page: written, read back on a new page.
  CPDMemArchive out;
  ASSERT_TRUE(page->SerializeToArchive(out, PDSER_CURRENT));
  Bytes bytes = pdobjtest::Contents(out);
  // Read back, the shapes are of the class the factory makes; the groups
  // adopt them in the same order.
  auto* again = new CPDWbPage(&doc);
  CPDMemArchive in(bytes.data(), bytes.size(), 0);
  doc.SetWorkingPage(again);
  ASSERT_TRUE(again->SerializeFromArchive(in, PDSER_CURRENT));
  doc.SetWorkingPage(nullptr);
  doc.SetCurrentPage(again);
  again->InitializeShapeGroup();
  ASSERT_EQ(again->GetShapeGroups().size(), 3u);
  std::vector<size_t> counts;
  for (CPDShapeGroup* g : again->GetShapeGroups()) counts.push_back(g->GetShapeItemCount());
  EXPECT_EQ(counts, (std::vector<size_t>{2, 1, 3}));
  std::vector<int> xs;
  for (CPDShapeGroup* g : again->GetShapeGroups()) {
    for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) xs.push_back(g->GetShapeItemAt(i)->x);
  }
  EXPECT_EQ(xs, (std::vector<int>{0, 100, 0, 0, 100, 200}));
}

}  // namespace

namespace {

using namespace pdshapetest;

// Two groups naming one shape, or one group naming it twice: the shape is
// placed once, and destroying it leaves no item naming it.
TEST_F(ShapeTest, AShapeIsPlacedByOneGroupOnly) {
  CPDShape* shape = FramedShape();
  const Bytes id = U32(static_cast<uint32_t>(shape->GetObjectID()));
  Bytes record = Hex("08 03 50 00000000 01 00 02 0000 0000 0000 0000 0000 0000 FFFFFFFF FFFFFFFF FFFFFFFF");
  record = pdobjtest::Concat(pdobjtest::Concat(pdobjtest::Concat(record, Hex("0100 0100")), id),
                             pdobjtest::Concat(Hex("0200 0200"), id));
  record[3] = static_cast<unsigned char>(record.size());
  auto first = std::make_unique<CPDShapeGroup>();
  auto second = std::make_unique<CPDShapeGroup>();
  for (auto* g : {first.get(), second.get()}) {
    g->SetPDDocument(&doc);
    Bytes copy = record;
    CPDMemArchive ar(copy.data(), copy.size(), 0);
    ASSERT_TRUE(g->SerializeFromArchive(ar, PDSER_CURRENT, page));
  }
  EXPECT_EQ(first->GetShapeItemCount(), 2);
  EXPECT_EQ(second->GetShapeItemCount(), 0);
  EXPECT_EQ(shape->GetShapeGroup(), first.get());
  ASSERT_TRUE(page->DeleteObjectByID(shape->GetObjectID()));
  EXPECT_EQ(first->GetShapeItemCount(), 0);
}

}  // namespace

namespace {

using namespace pdshapetest;

// Found by the fuzz target: a record whose extra count says 0, followed by
// bytes the reader keeps, was written without the count, so the kept
// bytes were read as a count the next time.
TEST_F(ShapeTest, AnExtraCountReadIsWrittenBackBeforeTheKeptBytes) {
  const Bytes record =
      Hex("08 03 50 34000000 01 00 00 0000 0000 0000 0000 0000 0000"
          "FFFFFFFF FFFFFFFF FFFFFFFF 00000000 0000 00000000 0A00FFFF 02000000");
  CPDShapeGroup g;
  g.SetPDDocument(&doc);
  ASSERT_TRUE(pdobjtest::Read(g, record, PDSER_CURRENT));
  EXPECT_EQ(pdobjtest::Write(g, PDSER_CURRENT), record);
}

TEST_F(ShapeGroupTest, AnimationCentreOfTheShapesTurnsWithTheGroup) {
  CPDShape* a = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  a->SetShapePosition(tagPDPoint{0, 0});
  a->SetShapeSize(tagPDSize{200, 200});
  CPDShape* b = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  b->SetShapePosition(tagPDPoint{200, 0});
  b->SetShapeSize(tagPDSize{200, 100});
  auto* g = AddGroup({a, b});
  g->GetPDShapeGroupStru().size = tagPDSize{1000, 1000};
  // The union (0, 0, 400, 200) has its centre at (200, 100).
  EXPECT_EQ(g->GetOrgAnimCenter().x, 200);
  EXPECT_EQ(g->GetOrgAnimCenter().y, 100);
  EXPECT_EQ(a->GetOrgAnimCenter().x, 100);
  g->SetCurRefPosition(tagPDPoint{50, -20});
  EXPECT_EQ(g->GetCurAnimCenter().x, 250);
  EXPECT_EQ(g->GetCurAnimCenter().y, 80);
  EXPECT_EQ(g->GetCurRefPosition(nullptr).x, 50);
  EXPECT_EQ(g->GetOrgRefPosition(nullptr).x, 0);

  // Turned a quarter about the group's own centre (500, 500).
  CPDShape* c = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  c->SetShapeSize(tagPDSize{200, 200});
  auto* turned = AddGroup({c});
  turned->GetPDShapeGroupStru().size = tagPDSize{1000, 1000};
  turned->GetPDShapeGroupStru().rotation = 900;
  const tagPDPoint centre = turned->GetOrgAnimCenter();
  EXPECT_EQ(std::abs(centre.x - 500) + std::abs(centre.y - 500), 800);
  EXPECT_TRUE(centre.x == 900 || centre.y == 900);
}

// A page of the information document, once read, has bound its shapes'
// text boxes; a page of another document leaves them for later.
TEST_F(ShapeTest, InformationPagesBindTheirTextBoxesAsTheyAreRead) {
  struct Host : pdtest::NullDocHost {
    bool info = false;
    bool IsInfoDoc(const CPDDoc*) const override { return info; }
  };
  const uint32_t boxId = AddTextBox(0);
  CPDShape* shape = AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1), boxId);
  AddGroup({shape});
  CPDMemArchive ar;
  ASSERT_TRUE(page->SerializeToArchive(ar, PDSER_CURRENT));
  const std::vector<unsigned char> bytes(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());

  for (bool info : {false, true}) {
    SCOPED_TRACE(info);
    Host host;
    host.info = info;
    CPDDocument other(&host);
    auto* header = new CPDDocumentHeader;
    header->SetPageCount(12);
    other.SetPDDocumentHeader(header);
    auto* read = new CPDWbPage(&other);
    other.SetCurrentPage(read);
    CPDMemArchive in(const_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
    ASSERT_TRUE(read->SerializeFromArchive(in, PDSER_CURRENT));
    ASSERT_EQ(read->GetShapeGroups().size(), 1u);
    CPDShape* readShape = read->GetShapeGroups().front()->FirstShape();
    ASSERT_NE(readShape, nullptr);
    EXPECT_EQ(readShape->GetShapeGroup(), read->GetShapeGroups().front());
    auto* box = dynamic_cast<CPDTextBox*>(read->GetObjectByIDandType(boxId, CPDTextBox::kType));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetShape(), info ? readShape : nullptr);
  }
}

}  // namespace
