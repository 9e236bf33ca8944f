// The preset and point-list shape kinds: their bodies, their refusals, and
// their drawing through the renderer's facade onto a recording playback.
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare//zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"

#include <gtest/gtest.h>

#include <cstring>

#include "documentshare/zpdf/mppt/pdppt_step_hook.h"
#include "documentshare/zpdf/mppt/tests/fake_playback.h"
#include "documentshare/zpdf/mppt/tests/played_effects.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using namespace pdshapetest;
using pdobjtest::Concat;

// Base body of an auto shape 1000 x 500 without formats or text box.
constexpr const char* kBase = "01 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF";

// Fixture for both halves of the kinds' work: records go in through the factory and are compared
// byte for byte, and shapes are drawn onto a playback that logs the calls. The later fixtures
// build on it.
class ShapeKindsTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    RegisterShapeKinds();
    PDInstallShapeRenderer();
    // The playback log and the played effects are reached through free functions, so what an
    // earlier test left there would be counted in this one.
    fakeplay::Reset();
    pptsteps::ResetPlayedEffects();
  }
  void TearDown() override {
    // An observer may refer to locals of the test body, which are gone by now, so it is removed
    // before the base fixture is torn down.
    pptsteps::SetAnimateObserver(nullptr);
    DvSetCurrentGC(nullptr);
    ShapeTest::TearDown();
  }
  // Read through the factory, as a page reads it.
  std::unique_ptr<CPDIDObject> ReadRecord(const Bytes& record, unsigned char mode) {
    // A refused record gives a null pointer, which the tests on bad counts rely on.
    return pdobjtest::ReadByFactory(doc, record, mode);
  }
  // Reduces the log to the order of the kinds, for tests that compare the drawing order as a
  // whole.
  std::vector<fakeplay::Kind> Kinds() const {
    std::vector<fakeplay::Kind> out;
    for (const fakeplay::Call& c : fakeplay::Calls()) out.push_back(c.kind);
    return out;
  }

  platform::gfx::RecordingContext m_ctx;
  GraphicContext m_gc{&m_ctx, nullptr, 0};
  // The context pointer is the one member, so the address of target serves as the address of that
  // pointer.
  struct {
    GraphicContext* gc;
  } target{&m_gc};
};

// One body in hex, little-endian. autoType repeats the first byte of kind: C9 is 201, CA 202, CB
// 203.
struct BodyCase {
  const char* name;
  const char* kind;     // the kind's body, after the base
  const char* current;  // what the current form adds
  unsigned char autoType;
};

// Bodies written out by hand from the layouts: the factory picks the
// class, the reader reads it and the writer gives the same bytes.
TEST_F(ShapeKindsTest, HandWrittenBodiesReadAndWriteBack) {
  // In the adjustable row 80969800 is 10,000,000 and 806967FF is -10,000,000. The polyline holds
  // (10, -10) and (30, 40). A freeform stores its early coordinates first and then one type byte
  // for each point.
  const BodyCase cases[] = {
      {"boxed", "01", "", 1},
      {"adjustable, two values", "05 02 80969800 806967FF", "", 5},
      {"adjustable, none", "05 00", "", 5},
      {"polyline", "C9 0200 0A00 F6FF 1E00 2800", "", 201},
      {"freeform with both lists", "CA 0200 0100 0200 0300 0400 00 01", "01000000 0500 0600 02", 202},
      {"freeform without a current list", "CB 0100 0700 0800 03", "00000000", 203},
  };
  for (const BodyCase& c : cases) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      Bytes body = Concat(Hex(kBase), Hex(c.kind));
      // The early form ends after the first list. The second list, with its 32-bit count, belongs
      // to the current form.
      if (mode == PDSER_CURRENT) body = Concat(body, Hex(c.current));
      // The length counts its own head, which is 8 bytes in the current form and 7 in the early
      // one. The boxed body of 24 + 1 bytes gives 33 and 32.
      const Bytes head = mode == PDSER_CURRENT ? Concat(Hex("08 03 51"), U32(static_cast<uint32_t>(8 + body.size())))
                                               : Concat(Hex("51 03"), U32(static_cast<uint32_t>(7 + body.size())));
      const Bytes record = Concat(Concat(head, Hex("01")), body);
      std::unique_ptr<CPDIDObject> obj = ReadRecord(record, mode);
      ASSERT_TRUE(obj);
      auto* shape = dynamic_cast<CPDShape*>(obj.get());
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(shape->GetAutoShapeType(), c.autoType);
      // Reading and writing in the same form must give back each byte, the head and its length
      // included.
      EXPECT_EQ(pdobjtest::Write(*obj, mode), record);
    }
  }
}

// A reader of stored pages set up after the kinds (the recorder's, in the
// same process as a viewer) leaves each kind its own class.
TEST_F(ShapeKindsTest, BaseShapeReadersRegisteredLaterKeepTheKinds) {
  // SetUp has registered the kinds already, so this is the later registration, and it must not
  // replace their entries in the factory.
  RegisterShapeObjects();
  const Bytes body = Concat(Hex(kBase), Hex("05 02 80969800 806967FF"));
  const Bytes record = Concat(Concat(Concat(Hex("08 03 51"), U32(static_cast<uint32_t>(8 + body.size()))), Hex("01")), body);
  std::unique_ptr<CPDIDObject> obj = ReadRecord(record, PDSER_CURRENT);
  // The base class would also read a shape from these bytes, so the test is on the class and not
  // on a non-null result.
  EXPECT_NE(dynamic_cast<CPDShapeAutoShape*>(obj.get()), nullptr) << "read as the bare base shape";
}

TEST_F(ShapeKindsTest, FieldsOfTheBodies) {
  // 0x2A is 42: 8 of head, 24 of base, and 10 for the type, the count and two 4-byte values.
  const Bytes adjustable = Concat(Concat(Hex("08 03 51 2A000000 01"), Hex(kBase)), Hex("05 02 80969800 806967FF"));
  auto a = ReadRecord(adjustable, PDSER_CURRENT);
  auto* auto5 = dynamic_cast<CPDShapeAutoShape*>(a.get());
  ASSERT_NE(auto5, nullptr);
  ASSERT_EQ(auto5->GetAdjustmentsDataSize(), 8u);
  EXPECT_EQ(auto5->GetAdjustmentsData()[0], 10000000);
  EXPECT_EQ(auto5->GetAdjustmentsData()[1], -10000000);
  // This size is not the stored length: it comes to 54 where the record takes 42 bytes.
  EXPECT_EQ(auto5->GetSerializeSize(), 44u + 2 + 8);

  const Bytes freeform =
      Concat(Concat(Hex("08 03 51 36000000 01"), Hex(kBase)), Hex("CA 0200 0100 0200 0300 0400 00 01 01000000 0500 0600 02"));
  auto f = ReadRecord(freeform, PDSER_CURRENT);
  auto* ff = dynamic_cast<CPDShapeAutoFreeform*>(f.get());
  ASSERT_NE(ff, nullptr);
  // No version is set yet, so the early list answers with its two types, while the current list
  // has its own count of 1.
  EXPECT_EQ(ff->GetSegmentTypeDataSize(), 2u);
  EXPECT_EQ(ff->GetCurrentPointCount(), 1u);
  // The 10 bytes are the two early points with 4 bytes of coordinates and one type each. The
  // current point is not in the sum.
  EXPECT_EQ(ff->GetSerializeSize(), 44u + 4 + 10);
  // The early list below version 100 (and without a document), the current one from 100.
  doc.SetOriginalDocVersion(99);
  // The early list is (1, 2) and (3, 4), two points of 4 bytes.
  EXPECT_EQ(ff->GetPointDataSize(), 8u);
  EXPECT_EQ(ff->GetPointData()[1].x, 3);
  doc.SetOriginalDocVersion(100);
  // The current list is the single point (5, 6). The version alone switches between the lists, and
  // nothing is read again.
  EXPECT_EQ(ff->GetPointDataSize(), 4u);
  EXPECT_EQ(ff->GetPointData()[0].y, 6);
}

// A count that promises more than the record holds must fail the whole record, not give a
// shortened shape.
TEST_F(ShapeKindsTest, CountsBeyondTheRecordOrSixteenBitsAreRefused) {
  struct Case {
    const char* name;
    Bytes kind;
  };
  Bytes huge = Hex("CA 0000 70110100");  // M = 70,000, and all its entries there
  // An entry is 5 bytes, so 350,000 zeros back up the announced count. The record is then
  // complete, and the one thing left to refuse is a count above 16 bits.
  huge.resize(huge.size() + 70000 * 5, 0);
  const Case cases[] = {
      {"current list announcing 1000 entries, holding one", Hex("CA 0000 E8030000 0100 0200 03")},
      {"early list announcing 5 points, holding one", Hex("CA 0500 0100 0200 03")},
      {"polyline announcing 3 points, holding one", Hex("C9 0300 0100 0200")},
      {"adjust count 4, two values", Hex("05 04 01000000 02000000")},
      {"current list of 70,000 points", huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes body = Concat(Hex(kBase), c.kind);
    // The outer length is right in each case, so the refusal has to come from the count inside the
    // body.
    const Bytes record = Concat(Concat(Concat(Hex("08 03 51"), U32(static_cast<uint32_t>(8 + body.size()))), Hex("01")), body);
    EXPECT_FALSE(ReadRecord(record, PDSER_CURRENT));
  }
}

// SetExtraData takes over a buffer whose size fits the count in the record and returns the bytes
// taken. On a mismatch it returns 0 and the buffer stays with the caller. The record therefore has
// to be set first.
TEST_F(ShapeKindsTest, BuffersMustMatchTheirCounts) {
  CPDShapeAutoShape a;
  a.SetPDShapeAutoShapeStru(tagPDShapeAutoShape{5, 2});
  auto* four = static_cast<unsigned char*>(PDAllocMem(4));
  // Two values need 8 bytes.
  EXPECT_EQ(a.SetExtraData(four, 4), 0u);  // refused: the caller keeps it
  PDFreeMem(four);
  auto* eight = static_cast<unsigned char*>(PDAllocMem(8));
  // From here on the shape has the buffer, so it is not freed in the test.
  EXPECT_EQ(a.SetExtraData(eight, 8), 8u);
  EXPECT_EQ(a.GetAdjustmentsDataSize(), 8u);

  CPDShapeAutoFreeform f;
  f.SetPDShapeAutoFreeformStru(tagPDShapeAutoFreeform{202, 2});
  auto* points = static_cast<unsigned char*>(PDAllocMem(8));
  auto* types = static_cast<unsigned char*>(PDAllocMem(3));
  // Three types for two points refuse the pair as a whole. The points are not taken either, which
  // is why the same buffer can be offered again below.
  EXPECT_EQ(f.SetExtraData(points, 8, types, 3), 0u);
  PDFreeMem(types);
  types = static_cast<unsigned char*>(PDAllocMem(2));
  // The result is the size of the type list, not of the points.
  EXPECT_EQ(f.SetExtraData(points, 8, types, 2), 2u);

  CPDShapeAutoPolyline p;
  p.SetPDShapeAutoPolylineStru(tagPDShapeAutoPolyline{201, 1});
  auto* one = static_cast<unsigned char*>(PDAllocMem(8));
  // One point needs 4 bytes. A buffer that is too large is refused just like one that is too
  // small.
  EXPECT_EQ(p.SetExtraData(one, 8), 0u);
  PDFreeMem(one);
}

// ---- drawing ------------------------------------------------------------------------

// A text box that counts its drawings.
class CountingTextBox : public CPDTextBox {
 public:
  using CPDTextBox::Draw;
  // Counts the request before the base class acts on it, so a text box that finds nothing to draw
  // still counts as asked.
  void Draw(void* context, CPDWbPage* page) override {
    ++draws;
    CPDTextBox::Draw(context, page);
  }
  int draws = 0;
};

// The helpers are public because the animation observers call DrawOnce through a pointer to this
// class, from inside classes derived from it, where protected members could not be reached that
// way.
class ShapeKindsDrawTest : public ShapeKindsTest {
 public:
  // A boxed rectangle with a text box in a group.
  CPDShapeGroup* TextShapeGroup(bool frame, CPDShape** out = nullptr) {
    // With frame false the fill and the line are both made with 0, which leaves a shape of pure
    // text.
    auto* s = new CPDShapeAutoBoxedShape;
    s->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
    AddShape(s, AddFill(frame ? 1 : 0, {1, 1, 1}), AddLine(frame ? 1 : 0), AddTextBox(3, new CountingTextBox));
    s->SetShapeSize(tagPDSize{1500, 750});
    if (out != nullptr) *out = s;
    return AddGroup({s});
  }
  // The cast holds for shapes from TextShapeGroup, whose text box is a CountingTextBox.
  CountingTextBox* BoxOf(CPDShape* s) { return static_cast<CountingTextBox*>(s->GetCPDTextBox(nullptr)); }
  // (body drawn, text box drawn) after one draw of the group.
  std::pair<bool, bool> DrawOnce(CPDShapeGroup* g, CPDShape* s) {
    // The body is judged by a freshly cleared log, the text box by the difference in its counter,
    // which keeps running over the shape's life.
    fakeplay::Reset();
    const int before = BoxOf(s)->draws;
    g->Draw(&target, page);
    return {!fakeplay::Calls().empty(), BoxOf(s)->draws > before};
  }
};

// What the group's build state lets each kind draw.
TEST_F(ShapeKindsDrawTest, DrawFlagDecidesBodyAndTextBox) {
  // g and a go into the first and the fourth field of textAnimation. An empty during marks the row
  // without a build, whose steps are not played.
  struct Case {
    const char* name;
    bool frame, settings;
    unsigned char g, a;
    std::pair<bool, bool> idle;              // before and between steps
    std::vector<std::pair<bool, bool>> during;  // each child step of the first build step
  } cases[] = {
      {"no build", true, false, 1, 1, {true, true}, {}},
      {"framed text by paragraph", true, true, 1, 1, {true, true}, {{true, false}}},
      {"text alone", true, true, 1, 0, {true, true}, {{false, true}}},
      {"pure text", false, true, 1, 1, {false, true}, {{false, true}}},
  };
  // The observers below capture nothing, so they reach the list, the fixture and the shape through
  // these statics. They are set anew for each case.
  static std::vector<std::pair<bool, bool>>* seen = nullptr;
  static ShapeKindsDrawTest* self = nullptr;
  static CPDShape* shape = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShapeGroup* g = TextShapeGroup(c.frame, &shape);
    if (c.settings) {
      tagPDAnimationSettings r{};
      r.entryEffect = 0x0301;
      r.textAnimation = {c.g, 0, 0, c.a};
      GiveBuild(g, r);
    }
    // Drawn before the first step: a group whose build has not started shows what it shows with no
    // build at all.
    EXPECT_EQ(DrawOnce(g, shape), c.idle);
    if (c.during.empty()) continue;
    std::vector<std::pair<bool, bool>> during;
    seen = &during;
    self = this;
    // Runs in the middle of a build step and draws the group there, which records what its state
    // allows at that moment.
    pptsteps::SetAnimateObserver([](CPDShapeGroup* group, void*, CPDWbPage*) {
      seen->push_back(self->DrawOnce(group, shape));
    });
    // The steps themselves get a null context behind this pointer. The draws made by the observer
    // go to the fixture's own target.
    GraphicContext* ctx = nullptr;  // a drawing target, as the page hands it
    WbViewLog view;
    g->Animating(&ctx, page, &view);
    // seen points at a list local to this pass, so the observer is removed as soon as the steps
    // are over.
    pptsteps::SetAnimateObserver(nullptr);
    EXPECT_EQ(during, c.during);
    // From the second step on only the text box builds.
    if (c.g != 16 && c.settings && c.frame && c.a != 0) {
      during.clear();
      pptsteps::SetAnimateObserver([](CPDShapeGroup* group, void*, CPDWbPage*) {
        seen->push_back(self->DrawOnce(group, shape));
      });
      g->Animating(&ctx, page, &view);
      pptsteps::SetAnimateObserver(nullptr);
      // The frame came in with the first step. The second Animating must ask for the text box
      // alone, in a single child step.
      EXPECT_EQ(during, (std::vector<std::pair<bool, bool>>{{false, true}}));
    }
  }
}

// Covers two ways for a body to stay undrawn: its group is hidden, or it has no group at all.
TEST_F(ShapeKindsDrawTest, HiddenAndGroupless) {
  CPDShape* s = nullptr;
  CPDShapeGroup* g = TextShapeGroup(true, &s);
  tagPDAnimationSettings r{};
  r.afterEffect = 1;
  r.textAnimation = {16, 0, 0, 1};
  GiveBuild(g, r);
  g->Hide(nullptr);
  // Hidden and not building: the body stays away, the text box is asked.
  EXPECT_EQ(DrawOnce(g, s), (std::pair<bool, bool>{false, true}));
  // Added to the document but to no group, so Draw has no build state to go by and returns false.
  auto* loose = new CPDShapeAutoBoxedShape;
  AddShape(loose, CPDShape::kNoID, CPDShape::kNoID);
  EXPECT_FALSE(loose->Draw(&target, tagPDPoint{0, 0}, page));
  // DrawOnce cleared the log and drew no body, so it is still empty unless the loose shape drew.
  EXPECT_TRUE(fakeplay::Calls().empty());
}

// Two shapes of one size differ in what goes with them: the boxed one passes its flip and no
// adjust values, the adjustable one passes its value as a fraction.
TEST_F(ShapeKindsDrawTest, WhatEachKindHandsTheRenderer) {
  auto* boxed = new CPDShapeAutoBoxedShape;
  boxed->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
  AddShape(boxed, AddFill(1, {1, 1, 1}), AddLine(1));
  boxed->SetShapeSize(tagPDSize{1500, 750});
  boxed->SetShapeFlag(CPDShape::kFlagFlipH);
  auto* adjustable = new CPDShapeAutoShape;
  adjustable->SetPDShapeAutoShapeStru(tagPDShapeAutoShape{5, 1});
  auto* value = static_cast<unsigned char*>(PDAllocMem(4));
  // 10,000,000 stands for 1.0, so this reaches the renderer as 0.5.
  const int32_t half = 5000000;
  std::memcpy(value, &half, 4);
  adjustable->SetExtraData(value, 4);
  AddShape(adjustable, AddFill(1, {1, 1, 1}), AddLine(1));
  adjustable->SetShapeSize(tagPDSize{1500, 750});
  auto* g = AddGroup({boxed, adjustable});
  g->Draw(&target, page);
  ASSERT_EQ(fakeplay::Calls().size(), 2u);
  const fakeplay::Call& b = fakeplay::Calls()[0];
  EXPECT_EQ(b.type, 1u);
  EXPECT_TRUE(b.adjust.empty());
  EXPECT_NE(b.flipH, 0);
  // 1500 twips / 15 = 100 pixels.
  EXPECT_EQ(b.size.cx, 100);
  const fakeplay::Call& a = fakeplay::Calls()[1];
  EXPECT_EQ(a.type, 5u);
  ASSERT_EQ(a.adjust.size(), 1u);
  EXPECT_FLOAT_EQ(a.adjust[0], 0.5f);
  // The group placed the second shape at (100, 10): the centroid is taken
  // from that placement.
  EXPECT_EQ(adjustable->GetShapeCentroid().x, 100 + 750);
}

TEST_F(ShapeKindsDrawTest, FreeformListByVersionAndTransformAfterAnEntryEffect) {
  // The early list has two points, the current one three: (0, 0), (1000, 500) and (1000, 0). The
  // number of points handed on therefore tells which list was used.
  const Bytes record =
      Concat(Concat(Hex("08 03 51 40000000 01"), Hex("01 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF")),
             Hex("CA 0200 0000 0000 E803 F401 00 01 03000000 0000 0000 00 E803 F401 01 E803 0000 01"));
  // An unsigned short so that the trace prints a number. As an unsigned char it would be streamed
  // as a character.
  for (unsigned short version : {99, 100}) {
    SCOPED_TRACE(version);
    doc.SetOriginalDocVersion(static_cast<unsigned char>(version));
    auto obj = ReadRecord(record, PDSER_CURRENT);
    ASSERT_TRUE(obj);
    auto* ff = dynamic_cast<CPDShapeAutoFreeform*>(obj.release());
    ASSERT_NE(ff, nullptr);
    // release() gave up ownership, so the shape is handed to the document at once.
    Add(ff, PDOBJSET_SHAPE);
    AddGroup({ff});
    fakeplay::Reset();
    ff->Draw(&target, tagPDPoint{0, 0}, page);
    ASSERT_EQ(fakeplay::Calls().size(), 1u);
    EXPECT_EQ(fakeplay::Calls()[0].kind, fakeplay::Kind::kFreeform);
    EXPECT_EQ(fakeplay::Calls()[0].points.size(), version >= 100 ? 3u : 2u);
  }
  // An entry effect doubled the shape: the transform maps the outline on.
  CPDShapeAutoFreeform shape;
  shape.SetPDDocument(&doc);
  {
    // A freeform of 1000 x 500 with both lists empty. The record fixes the original size that the
    // scale below is measured against.
    const Bytes body = Concat(Hex("08 03 51 27000000 01 01 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"),
                              Hex("CA 0000 00000000"));
    ASSERT_TRUE(pdobjtest::Read(shape, body, PDSER_CURRENT));
  }
  shape.SetShapePosition(tagPDPoint{2000, 1000});
  // Twice the size read, so both scales come to 2.0.
  shape.SetShapeSize(tagPDSize{2000, 1000});
  const tagDMatrix m = PDShapeOutlineMatrix(shape, tagPDPoint{1500, 750});
  EXPECT_EQ(m.xOffset, 0);
  EXPECT_EQ(m.yOffset, 0);
  EXPECT_FLOAT_EQ(m.xScale, 2.0f);
  EXPECT_FLOAT_EQ(m.yScale, 2.0f);
  // The centre is taken from the point passed in and the present size: 1500 + 2000 / 2 = 2500 and
  // 750 + 1000 / 2 = 1250. The shape's own position of (2000, 1000) does not enter.
  EXPECT_EQ(m.xCentre, 2500);
  EXPECT_EQ(m.yCentre, 1250);
}

// A page with one shape of each kind draws them through the facade in
// stored order, each with the bounds its frame, rotation and line give.
TEST_F(ShapeKindsDrawTest, PageOfEveryKindDrawsInStoredOrder) {
  // Each of the first three shapes stretches its bounds in a different way: the boxed one by its
  // line, type 60 beyond its frame, and the polyline by a quarter turn.
  auto* boxed = new CPDShapeAutoBoxedShape;
  boxed->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
  AddShape(boxed, AddFill(1, {1, 1, 1}), AddLine(1, 15));
  boxed->SetShapeSize(tagPDSize{100, 100});
  auto* adjustable = new CPDShapeAutoShape;
  adjustable->SetPDShapeAutoShapeStru(tagPDShapeAutoShape{60, 0});
  AddShape(adjustable, AddFill(1, {1, 1, 1}), CPDShape::kNoID);
  adjustable->SetShapeSize(tagPDSize{400, 200});
  auto* poly = new CPDShapeAutoPolyline;
  poly->SetPDShapeAutoPolylineStru(tagPDShapeAutoPolyline{201, 2});
  auto* pts = static_cast<unsigned char*>(PDAllocMem(8));
  // Both point lists use these coordinates, copied into separate buffers because each shape takes
  // over its own.
  const int16_t xy[4] = {0, 0, 1000, 500};
  std::memcpy(pts, xy, 8);
  poly->SetExtraData(pts, 8);
  AddShape(poly, CPDShape::kNoID, AddLine(1, 15));
  poly->SetShapeSize(tagPDSize{1000, 500});
  poly->SetShapeRotation(900);
  auto* free = new CPDShapeAutoFreeform;
  free->SetPDShapeAutoFreeformStru(tagPDShapeAutoFreeform{203, 2});
  auto* fpts = static_cast<unsigned char*>(PDAllocMem(8));
  std::memcpy(fpts, xy, 8);
  auto* types = static_cast<unsigned char*>(PDAllocMem(2));
  types[0] = 0;
  types[1] = 1;
  free->SetExtraData(fpts, 8, types, 2);
  AddShape(free, AddFill(1, {2, 2, 2}), AddLine(1, 15));
  free->SetShapeSize(tagPDSize{1000, 500});
  // Below version 100 a freeform draws from its early list.
  doc.SetOriginalDocVersion(99);

  auto* g1 = AddGroup({boxed, adjustable});  // at (0, 0) and (100, 10)
  auto* g2 = AddGroup({poly});
  auto* g3 = AddGroup({free});
  page->InitializeShapeGroup();
  // Groups are drawn one after another and the shapes of a group in the order they were added,
  // which gives the sequence checked below.
  for (CPDShapeGroup* g : page->GetShapeGroups()) g->Draw(&target, 0, page);
  using K = fakeplay::Kind;
  EXPECT_EQ(Kinds(), (std::vector<K>{K::kAutoShape, K::kAutoShape, K::kPolyline, K::kFreeform}));
  EXPECT_EQ(fakeplay::Calls()[1].type, 60u);

  tagPDRect r{};
  g1->GetDisplayBoundRect(&r, true);
  // The rectangle with its line, and type 60 half its size beyond its frame.
  EXPECT_EQ(r.left, 100 - 200);
  EXPECT_EQ(r.top, 10 - 100);
  EXPECT_EQ(r.right, 100 + 400 + 200);
  EXPECT_EQ(r.bottom, 10 + 200 + 100);
  g2->GetDisplayBoundRect(&r, true);
  // A quarter turn about (500, 250) swaps the sides: x runs from 250 to 750 and y from about -250
  // to 750, with -249 as the computed top. The line adds 15 on the left and top, 22 on the right
  // and bottom.
  EXPECT_EQ(r.left, 250 - 15);
  EXPECT_EQ(r.top, -249 - 15);
  EXPECT_EQ(r.right, 750 + 22);
  EXPECT_EQ(r.bottom, 750 + 22);
  g3->GetDisplayBoundRect(&r, true);
  // Unturned, the freeform keeps its width of 1000, and the line adds the same 22 on the right.
  EXPECT_EQ(r.right, 1000 + 22);
}

}  // namespace

namespace {

using namespace pdshapetest;
using pdobjtest::Concat;

TEST_F(ShapeKindsTest, PictureAndMediaBodiesByHand) {
  // The first byte of a body is the shape type, 0D for 13 and 10 for 16. Media kinds 1 and 2 are
  // followed by a 4-byte id. Kind 3 ends right after its own byte.
  struct Case {
    const char* name;
    const char* body;  // base, then the kind's body
    unsigned char kind;
  } cases[] = {
      {"picture", "0D 10 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF"
                  "010203 3412 7856 0F00 1E00 2D00 3C00 13 50 14 07000000",
       13},
      {"sound", "10 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 01 05000000", 16},
      {"movie", "10 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 02 06000000", 16},
      {"media without an object", "10 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 03", 16},
  };
  for (const Case& c : cases) {
    for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
      SCOPED_TRACE(std::string(c.name) + (mode == PDSER_EARLY ? " early" : " current"));
      const Bytes body = Hex(c.body);
      const Bytes head = mode == PDSER_CURRENT ? Concat(Hex("08 03 51"), U32(static_cast<uint32_t>(8 + body.size())))
                                               : Concat(Hex("51 03"), U32(static_cast<uint32_t>(7 + body.size())));
      const Bytes record = Concat(Concat(head, Hex("01")), body);
      auto obj = ReadRecord(record, mode);
      ASSERT_TRUE(obj);
      EXPECT_EQ(dynamic_cast<CPDShape*>(obj.get())->GetShapeType(), c.kind);
      if (auto* p = dynamic_cast<CPDShapePicture*>(obj.get())) {
        const tagPDShapePicture& r = *p->GetPDShapePictureStru();
        // The colour is stored as 01 02 03 with blue last.
        EXPECT_EQ(r.transparentColor.blue, 3);
        EXPECT_EQ(r.carried1, 0x1234);
        EXPECT_EQ(r.cropLeft, 15);
        // The four crop values are 15, 30, 45 and 60, so checking the first and the last pins the
        // order of the fields.
        EXPECT_EQ(r.cropBottom, 60);
        EXPECT_EQ(r.mode, 0x13);
        EXPECT_EQ(r.contrast, 20);
        EXPECT_EQ(r.bitmapId, 7u);
        EXPECT_EQ(p->GetSerializeSize(), 44u + 24);  // two more than the stored body
      }
      // The picture's in-memory size of 24 must not leak into the record, which again gets its 22
      // bytes.
      EXPECT_EQ(pdobjtest::Write(*obj, mode), record);
    }
  }
  // A kind without an object leaves the id as it was.
  CPDShapeMedia media;
  // The id is preset to 9 so that the read below has something to leave alone. An id reset to 0
  // would show.
  media.SetPDShapeMediaStru(tagPDShapeMedia{2, 9});
  media.SetPDDocument(&doc);
  ASSERT_TRUE(pdobjtest::Read(
      media, Hex("08 03 51 21000000 01 10 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 03"), PDSER_CURRENT));
  EXPECT_EQ(media.GetPDShapeMediaStru()->id, 9u);
}

TEST_F(ShapeKindsTest, PictureDrawsAsARectangleInADimmedGroupAndOnlyWhileBuiltWhenHidden) {
  auto* pic = new CPDShapePicture;
  AddShape(pic, AddFill(1, {9, 9, 9}), AddLine(1));
  pic->SetShapeSize(tagPDSize{1500, 750});
  // Rotation and flip are set so that the dimmed draw can be seen to ignore both.
  pic->SetShapeRotation(300);
  pic->SetShapeFlag(CPDShape::kFlagFlipH);
  tagPDShapePicture rec{};
  rec.bitmapId = CPDShapePicture::kNoBitmap;
  pic->SetPDShapePictureStru(rec);
  CPDShapeGroup* g = AddGroup({pic});
  tagPDAnimationSettings build{};
  build.afterEffect = 2;
  build.dimColor = {200, 0, 0};
  build.textAnimation = {16, 0, 0, 1};
  // The build has to be in place before Dim, as it supplies the after effect and the dim colour.
  GiveBuild(g, build);
  // Without a bitmap the renderer draws nothing.
  EXPECT_FALSE(pic->Draw(&target, tagPDPoint{0, 0}, page));
  EXPECT_TRUE(fakeplay::Calls().empty());
  g->Dim();
  ASSERT_TRUE(g->IsDimed());
  // The dim rectangle needs no bitmap, so the picture that could not be drawn a moment ago now
  // returns true.
  EXPECT_TRUE(pic->Draw(&target, tagPDPoint{0, 0}, page));
  ASSERT_EQ(fakeplay::Calls().size(), 1u);
  const fakeplay::Call& c = fakeplay::Calls()[0];
  EXPECT_EQ(c.kind, fakeplay::Kind::kAutoShape);
  EXPECT_EQ(c.type, 1u);
  EXPECT_EQ(c.rotation, 0.0f);
  EXPECT_EQ(c.flipH, 0);

  // Hidden, it draws only while its group builds.
  fakeplay::Reset();
  // The group is still dimmed, so this also shows that a hidden picture does not draw its dim
  // rectangle.
  pic->Hide();
  EXPECT_FALSE(pic->Draw(&target, tagPDPoint{0, 0}, page));
  EXPECT_TRUE(fakeplay::Calls().empty());
  CPDShapePicture loose;
  // A picture without a group cannot be building, so once hidden it is refused as well.
  loose.Hide();
  EXPECT_FALSE(loose.Draw(&target, tagPDPoint{0, 0}, page));
}

TEST_F(ShapeKindsTest, PictureCentroidAfterAnEntryEffect) {
  auto* pic = new CPDShapePicture;
  AddShape(pic, CPDShape::kNoID, CPDShape::kNoID);
  pic->SetShapeSize(tagPDSize{-5, 10});
  AddGroup({pic});
  // A centroid no calculation here would produce, so it is plain whether a draw replaced it.
  pic->SetShapeCentroid(tagPDPoint{77, 88});
  // The flag makes one draw keep the centroid as it was set. That draw clears it, and the next one
  // computes the centroid from the position again.
  pic->SetCustomDrawFlag(1);
  pic->Draw(&target, tagPDPoint{100, 100}, page);
  EXPECT_EQ(pic->GetShapeCentroid().x, 77);
  EXPECT_EQ(pic->GetCustomDrawFlag(), 0);
  pic->Draw(&target, tagPDPoint{100, 100}, page);
  // The shift rounds down: 100 - 3 = 97, where dividing -5 by 2 would round towards zero and give
  // 98.
  EXPECT_EQ(pic->GetShapeCentroid().x, 97);  // -5 >> 1 is -3
  EXPECT_EQ(pic->GetShapeCentroid().y, 105);
}

}  // namespace

// ---- general shapes ---------------------------------------------------------------

namespace {

using namespace pdshapetest;

// A drawing object of a chosen size that notes, when drawn, the view
// extent factors and the translation in force.
class ProbeObject : public CPDIDObject {
 public:
  // The size is free to choose because the drawing tables fill up by what their objects report.
  explicit ProbeObject(unsigned long size = 16) : m_size(size) {}
  unsigned long GetSerializeSize() override { return m_size; }
  void Draw(void* context, CPDWbPage*) override {
    ++draws;
    // Read during the draw, because the general shape puts the factors back before it returns.
    DvGetViewExtFactor(fx, fy);
    // The renderer hands its objects the context itself.
    auto* gc = static_cast<GraphicContext*>(context);
    if (gc != nullptr && gc->GetCurrentGC() != nullptr) tx = gc->GetCurrentGC()->CurrentTransform().tx;
  }
  int draws = 0;
  double fx = 0, fy = 0, tx = 0;

 private:
  unsigned long m_size;
};

class GeneralShapeTest : public ShapeKindsTest {
 protected:
  void SetUp() override {
    ShapeKindsTest::SetUp();
    // The object counter is shared by the process. Starting it at 0 makes the first object's index
    // 1, whatever ran before.
    CPDShapeGeneral::SetObjectIndexCounterForTesting(0);
    DvSetViewExtFactor(1, 1);
  }
  void TearDown() override {
    // The view factor is process-wide too, and a test that leaves it at 3 must not scale the next
    // one.
    DvSetViewExtFactor(1, 1);
    ShapeKindsTest::TearDown();
  }
};

// An id carries the table in the bits from 18 up and the object's index below them. A new table
// starts when the next object would take the present one beyond 0x8000 bytes.
TEST_F(GeneralShapeTest, DrawingTablesSplitAboveTheLimit) {
  CPDShapeGeneral g;
  g.SetPDDocument(&doc);
  auto* first = new ProbeObject;
  EXPECT_EQ(g.AddDrawingObject(first), 1u);  // table 0, the process's first object
  ASSERT_EQ(g.GetDrawingObjectTableCount(), 1);
  // Claims a nearly full table without filling it: 0x7FF0 + 0x10 is 0x8000 and fits, anything more
  // does not.
  g.GetDrawingObjectTableAt(0)->SetObjectTableSize(0x7FF0);
  EXPECT_EQ(g.AddDrawingObject(new ProbeObject(0x10)), 2u);  // exactly the limit still fits
  EXPECT_EQ(g.GetDrawingObjectTableCount(), 1);
  const unsigned long third = g.AddDrawingObject(new ProbeObject(0x11));
  // Table 1, index 3: the index goes on counting across tables and does not restart at 1.
  EXPECT_EQ(third, (1ul << 18) | 3);
  EXPECT_EQ(g.GetDrawingObjectTableCount(), 2);
  EXPECT_EQ(g.GetPDShapeGeneralStru().tableCount, 2);
  EXPECT_EQ(g.GetDrawingObjectByID(1), first);
  EXPECT_EQ(g.GetDrawingObjectTableAt(0)->GetObjectNumber(), 2u);
  // Deleting: an unknown table changes nothing, a known id goes.
  EXPECT_TRUE(g.DeleteDrawingObjectByID(7ul << 18 | 1));
  EXPECT_TRUE(g.DeleteDrawingObjectByID(1));
  EXPECT_EQ(g.GetDrawingObjectByID(1), nullptr);
  EXPECT_EQ(g.GetDrawingObjectTableAt(0)->GetItemCount(), 1u);
  // Summed from the objects that remain, 0x10 and 0x11. The deleted one and the claimed table size
  // leave no trace.
  EXPECT_EQ(g.GetSerializeSize(), 44u + 2 + 0x10 + 0x11);
}

TEST_F(GeneralShapeTest, TheObjectIndexNeverReachesTheTableBits) {
  CPDShapeGeneral g;
  g.SetPDDocument(&doc);
  // 0x3FFFF is the largest index 18 bits can hold. One more would be 0x40000, which reads as table
  // 1, so the counter goes back to 1 and skips 0.
  CPDShapeGeneral::SetObjectIndexCounterForTesting(0x3FFFF);
  EXPECT_EQ(g.AddDrawingObject(new ProbeObject), 1u);
  EXPECT_EQ(g.GetDrawingObjectTableCount(), 1);
}

TEST_F(GeneralShapeTest, BodyWithTablesInBothForms) {
  CPDShapeGeneral g;
  g.SetPDDocument(&doc);
  // Id 1 and 300 x 150 are chosen so that g writes exactly the hand-written record further down.
  g.SetObjectID(1);
  g.SetShapeSize(tagPDSize{300, 150});
  for (unsigned char mode : {PDSER_CURRENT, PDSER_EARLY}) {
    SCOPED_TRACE(mode);
    const Bytes out = pdobjtest::Write(g, mode);
    auto back = ReadRecord(out, mode);
    ASSERT_TRUE(back);
    auto* general = dynamic_cast<CPDShapeGeneral*>(back.get());
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(pdobjtest::Write(*back, mode), out);
  }
  // The body by hand: no tables.
  const Bytes none = Hex("08 03 51 22000000 01 00 00 2C01 9600 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF 0000");
  auto read = ReadRecord(none, PDSER_CURRENT);
  ASSERT_TRUE(read);
  EXPECT_EQ(pdobjtest::Write(*read, PDSER_CURRENT), none);
  EXPECT_EQ(pdobjtest::Write(g, PDSER_CURRENT), none);
  // A table count the bytes cannot hold fails the record.
  Bytes cut = none;
  // The low byte of the table count, the first of the last two bytes. It announces five tables
  // with nothing behind it.
  cut[cut.size() - 2] = 5;
  EXPECT_FALSE(ReadRecord(cut, PDSER_CURRENT));
}

// The factor is the present side over the saved one. A negative width loses its sign, -200 / 100
// giving 2.0, while a negative height keeps it and gives -1.0.
TEST_F(GeneralShapeTest, DrawScalesToTheFrameForTheDrawOnly) {
  struct Case {
    tagPDSize saved, now;
    bool scaled;
    double fx, fy;
  } cases[] = {
      {{100, 100}, {100, 100}, true, 1.0, 1.0},
      {{100, 100}, {-200, 100}, true, 2.0, 1.0},
      {{100, 100}, {100, -100}, true, 1.0, -1.0},
      {{0, 100}, {100, 100}, false, 3.0, 3.0},  // no original width: the factors are left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now.cx << "x" << c.now.cy);
    auto* g = new CPDShapeGeneral;
    AddShape(g, CPDShape::kNoID, CPDShape::kNoID);
    g->SetShapeSize(c.saved);
    AddGroup({g});
    auto* probe = new ProbeObject;
    g->AddDrawingObject(probe);
    // The saved size is the divisor, so it has to be saved before the new size is set.
    g->SaveProperties();
    g->SetShapeSize(c.now);
    // No scaled row expects 3, so a probe that reads 3 saw untouched factors, and a 3 after the
    // draw shows they were put back.
    DvSetViewExtFactor(3, 3);
    EXPECT_TRUE(g->Draw(&target, tagPDPoint{0, 0}, page));
    EXPECT_EQ(probe->draws, 1);
    EXPECT_DOUBLE_EQ(probe->fx, c.fx);
    EXPECT_DOUBLE_EQ(probe->fy, c.fy);
    double x = 0, y = 0;
    DvGetViewExtFactor(x, y);
    EXPECT_EQ(x, 3.0);  // put back after the draw
  }
}

// Widening a metafile shape scales about the origin, so the shift has to bring its left edge back.
// With a factor of 2 it is (1500 - 3000) / 15 = -100 pixels.
TEST_F(GeneralShapeTest, MetafileShapesMapTheirOriginalFrame) {
  struct Case {
    tagPDSize saved, now;
    double tx;  // pixels
  } cases[] = {
      // Drawn where it was read: no move.
      {{300, 300}, {300, 300}, 0},
      // Twice as wide: the original left edge lands at x - 1500 x 2.
      {{300, 300}, {600, 300}, (1500.0 - 1500.0 * 2) / 15},
      // No original width: the factor stays 1.
      {{0, 300}, {600, 300}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved.cx << " to " << c.now.cx);
    auto* g = new CPDShapeGeneral;
    AddShape(g, CPDShape::kNoID, CPDShape::kNoID);
    g->SetShapeFlag(CPDShape::kFlagFromMetafile);
    g->SetShapeSize(c.saved);
    CPDShapeGroup* group = AddGroup({g});
    // The place is set both in the group's item and in the shape, so the two agree on the original
    // left edge of 1500.
    group->GetShapeItemAt(0)->x = 1500;
    g->SetShapePosition(tagPDPoint{1500, 0});
    auto* probe = new ProbeObject;
    g->AddDrawingObject(probe);
    // Fixes the original position and size. A width changed before this call would count as the
    // original.
    g->SaveProperties();
    g->SetShapeSize(c.now);
    g->Draw(&target, tagPDPoint{1500, 0}, page);
    // One pixel of tolerance leaves room for rounding and is still far below the shift of 100.
    EXPECT_NEAR(probe->tx, c.tx, 1.0);
  }
}

TEST_F(GeneralShapeTest, NeverDimmedAndHiddenUnlessBuilding) {
  auto* g = new CPDShapeGeneral;
  AddShape(g, AddFill(1, {1, 1, 1}), AddLine(1));
  CPDShapeGroup* group = AddGroup({g});
  // Dimming a general shape has no effect, and its group does not count as dimmed either.
  g->Dim(tagPDColor{1, 2, 3});
  EXPECT_FALSE(g->IsDimed());
  EXPECT_FALSE(group->IsDimed());
  auto* probe = new ProbeObject;
  g->AddDrawingObject(probe);
  g->Hide();
  EXPECT_FALSE(g->Draw(&target, tagPDPoint{0, 0}, page));
  // The refusal comes before the drawing objects are reached, so the probe is not called.
  EXPECT_EQ(probe->draws, 0);
}

}  // namespace

namespace {

using namespace pdshapetest;

// A page holding a shape of every kind: the facade's playback sees the
// preset, point-list and picture shapes in stored order, the media shape
// draws nothing, and the general shape draws its objects last.
TEST_F(GeneralShapeTest, EveryKindOnOnePageDrawsInStoredOrder) {
  // Keeps the freeform on its early list.
  doc.SetOriginalDocVersion(99);
  const int16_t xy[4] = {0, 0, 1000, 500};
  auto* boxed = new CPDShapeAutoBoxedShape;
  boxed->SetPDShapeAutoBoxedShapeStru(tagPDShapeAutoBoxedShape{1});
  auto* adjustable = new CPDShapeAutoShape;
  adjustable->SetPDShapeAutoShapeStru(tagPDShapeAutoShape{5, 0});
  auto* poly = new CPDShapeAutoPolyline;
  poly->SetPDShapeAutoPolylineStru(tagPDShapeAutoPolyline{201, 2});
  auto* pts = static_cast<unsigned char*>(PDAllocMem(8));
  std::memcpy(pts, xy, 8);
  poly->SetExtraData(pts, 8);
  auto* free = new CPDShapeAutoFreeform;
  free->SetPDShapeAutoFreeformStru(tagPDShapeAutoFreeform{203, 2});
  auto* fpts = static_cast<unsigned char*>(PDAllocMem(8));
  std::memcpy(fpts, xy, 8);
  free->SetExtraData(fpts, 8, static_cast<unsigned char*>(PDAllocMem0(2)), 2);
  auto* bitmap = new CPDBitmap;
  bitmap->SetPDBitmapStru(tagPDBitmap{1, 1, 24, 8, 0, 4});
  auto* bits = static_cast<unsigned char*>(PDAllocMem(4));
  std::memcpy(bits, "\xFF\xD8\xFF\xD9", 4);
  bitmap->SetPDBitmapExtraData(nullptr, 0, bits, 4);
  auto* picture = new CPDShapePicture;
  tagPDShapePicture rec{};
  // The id comes from adding the bitmap, so that is done before the record is handed to the
  // picture.
  rec.bitmapId = static_cast<uint32_t>(Add(bitmap, PDOBJSET_SHAPE_DRAWING));
  picture->SetPDShapePictureStru(rec);
  auto* media = new CPDShapeMedia;
  media->SetPDShapeMediaStru(tagPDShapeMedia{4, 0});
  auto* general = new CPDShapeGeneral;
  // Notes how many calls the playback had logged by the time the general shape's object was drawn,
  // which places it in an order the playback itself does not record.
  struct Probe : ProbeObject {
    void Draw(void* context, CPDWbPage* page) override {
      ProbeObject::Draw(context, page);
      playedBefore = fakeplay::Calls().size();
    }
    size_t playedBefore = 0;
  };
  auto* probe = new Probe;
  general->AddDrawingObject(probe);
  const uint32_t fill = AddFill(1, {1, 1, 1}), line = AddLine(1);
  // All seven shapes share one fill and one line, so the calls differ by kind and not by format.
  for (CPDShape* s : std::initializer_list<CPDShape*>{boxed, adjustable, poly, free, picture, media, general}) {
    AddShape(s, fill, line);
    s->SetShapeSize(tagPDSize{1500, 750});
  }
  AddGroup({boxed, adjustable});
  AddGroup({poly, free});
  AddGroup({picture, media, general});
  page->InitializeShapeGroup();
  ASSERT_EQ(page->GetShapeGroups().size(), 3u);
  for (CPDShapeGroup* g : page->GetShapeGroups()) g->Draw(&target, 0, page);
  using K = fakeplay::Kind;
  EXPECT_EQ(Kinds(), (std::vector<K>{K::kAutoShape, K::kAutoShape, K::kPolyline, K::kFreeform, K::kPicture}));
  EXPECT_EQ(probe->draws, 1);
  // Five calls came before: two presets, polyline, freeform and picture. The media shape stands
  // between the picture and the general shape and adds none.
  EXPECT_EQ(probe->playedBefore, 5u);
}

}  // namespace
