// Animated drawing of the shape kinds: what each hands the renderer in the
// original and the current state, callout and freeform rectangles, the
// general shape turned, picture attributes and bullet centres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"
#include "documentshare//zpdf/mppt/tests/fake_playback.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_anim_test_fakes.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using namespace pdshapetest;
using Op = platform::gfx::RecordingContext::OpKind;

// With the default, the first paragraph stays unset, so At(-2) names the whole shape. The bullet
// test passes it explicitly to name a paragraph or a text unit.
tagPDAnimObject At(int32_t level, int32_t first = PDANIM_UNSET) {
  tagPDAnimObject t;
  t.level = level;
  t.first = first;
  return t;
}

// All four edges must match exactly, with no tolerance.
bool Same(tagPDRect a, tagPDRect b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fixture for drawing one shape at a time in either state. The helpers hang a shape in a group of
// its own, and a test then calls DrawXP with 1 for the original state or 0 for the current one and
// reads what arrived in fakeplay::Calls().
class KindsAnimTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    RegisterShapeKinds();
    PDInstallShapeRenderer();
    // The call log and the view factor are reached through free functions, not through the
    // fixture, so both are reset here. Otherwise a preceding test's calls or scale would show up
    // in the counts and sizes.
    fakeplay::Reset();
    DvSetViewExtFactor(1, 1);
  }
  void TearDown() override {
    // m_gc dies with the fixture, so the current context is cleared first and cannot be left
    // pointing at it.
    DvSetCurrentGC(nullptr);
    ShapeTest::TearDown();
  }
  template <class S>
  S* InGroup(S* s, tagPDSize size = {1500, 750}) {
    // Sizes are in twips, 15 to the pixel: the default 1500 x 750 reaches the renderer as 100 x
    // 50. The group is given the same size as its one shape.
    AddShape(s, AddFill(1, {1, 2, 3}), AddLine(1));
    s->SetShapeSize(size);
    AddGroup({s})->GetPDShapeGroupStru().size = size;
    return s;
  }
  CPDShapeAutoShape* Callout(unsigned char type, std::vector<int32_t> adjust, tagPDSize size = {1000, 1000}) {
    auto* s = new CPDShapeAutoShape;
    // The count goes in before the values, because SetExtraData checks the buffer against it. It
    // is a single byte, so adjust may hold at most 255 values.
    s->SetPDShapeAutoShapeStru(tagPDShapeAutoShape{type, static_cast<unsigned char>(adjust.size())});
    if (!adjust.empty()) {
      // An accepted buffer passes to the shape and is not freed here. An empty list allocates
      // nothing and leaves the shape with count 0.
      auto* buf = static_cast<unsigned char*>(PDAllocMem(4 * adjust.size()));
      std::memcpy(buf, adjust.data(), 4 * adjust.size());
      EXPECT_EQ(s->SetExtraData(buf, 4 * adjust.size()), 4 * adjust.size());
    }
    return InGroup(s, size);
  }
  // A picture with a bitmap the renderer can hand on.
  CPDShapePicture* Picture(tagPDSize size = {1500, 750}) {
    auto* bitmap = new CPDBitmap;
    bitmap->SetPDBitmapStru(tagPDBitmap{1, 1, 24, 8, 0, 4});
    auto* bits = static_cast<unsigned char*>(PDAllocMem(4));
    std::memcpy(bits, "\xFF\xD8\xFF\xD9", 4);
    bitmap->SetPDBitmapExtraData(nullptr, 0, bits, 4);
    // The bitmap joins the document first, since the id Add returns is what the picture record
    // refers to.
    const uint32_t id = Add(bitmap, PDOBJSET_SHAPE_DRAWING);
    auto* pic = new CPDShapePicture;
    tagPDShapePicture rec{};
    rec.bitmapId = id;
    pic->SetPDShapePictureStru(rec);
    return InGroup(pic, size);
  }
  // Point-list kinds with a two-point outline.
  template <class S>
  S* WithPoints(S* s, unsigned char type) {
    // Two points of two 16-bit coordinates make the 8 bytes. The record announces 2 points before
    // SetExtraData is called, as the sizes are checked against it.
    auto* pts = static_cast<unsigned char*>(PDAllocMem(8));
    const int16_t xy[4] = {0, 0, 10, 10};
    std::memcpy(pts, xy, 8);
    // The freeform also takes one type byte for each point, the polyline has no such list. The
    // branch is chosen at compile time because each calls setters of its own class.
    if constexpr (std::is_same_v<S, CPDShapeAutoFreeform>) {
      s->SetPDShapeAutoFreeformStru({type, 2});
      auto* types = static_cast<unsigned char*>(PDAllocMem(2));
      types[0] = 0;
      types[1] = 1;
      s->SetExtraData(pts, 8, types, 2);
    } else {
      s->SetPDShapeAutoPolylineStru({type, 2});
      s->SetExtraData(pts, 8);
    }
    return s;
  }

  // The order of the members matters: m_gc is built on the address of m_ctx, and target on the
  // address of m_gc.
  platform::gfx::RecordingContext m_ctx;
  GraphicContext m_gc{&m_ctx, nullptr, 0};
  // A struct whose one member is the context pointer, so its address is also the address of that
  // pointer.
  struct {
    GraphicContext* gc;
  } target{&m_gc};
};

// Visibility belongs to the current state: a hidden shape is skipped with 0 and still drawn with
// 1.
TEST_F(KindsAnimTest, HiddenShapesDrawOnlyTheirOriginalState) {
  auto* pic = Picture();
  auto* boxed = new CPDShapeAutoBoxedShape;
  boxed->SetPDShapeAutoBoxedShapeStru({1});
  InGroup(boxed);
  for (CPDShape* s : std::initializer_list<CPDShape*>{pic, boxed}) {
    s->SetVisibility(0, nullptr);
    fakeplay::Reset();
    s->DrawXP(&target, {}, 0, nullptr, page);
    EXPECT_TRUE(fakeplay::Calls().empty());
    s->DrawXP(&target, {}, 1, nullptr, page);
    // The log is not cleared between the two draws, so a count of 1 also shows that the current
    // state added nothing.
    EXPECT_EQ(fakeplay::Calls().size(), 1u);
  }
}

TEST_F(KindsAnimTest, OriginalStateUsesTheSnapshotCurrentStateTheAnimatedFrame) {
  auto* boxed = new CPDShapeAutoBoxedShape;
  boxed->SetPDShapeAutoBoxedShapeStru({1});
  InGroup(boxed);
  // Level -2 addresses the shape as a whole. Offset and Rotate then change the animated frame and
  // leave the snapshot behind the original state alone.
  tagPDAnimObject alone = At(-2);
  boxed->Offset(1500, 0, &alone);
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  boxed->Rotate(900, &alone);  // about its own centre
  fakeplay::Reset();
  boxed->DrawXP(&target, {}, 1, nullptr, page);
  boxed->DrawXP(&target, {}, 0, nullptr, page);
  ASSERT_EQ(fakeplay::Calls().size(), 2u);
  const fakeplay::Call& org = fakeplay::Calls()[0];
  const fakeplay::Call& cur = fakeplay::Calls()[1];
  EXPECT_EQ(org.position.x, 0);
  // 1500 / 15 = 100 pixels. Turning about the centre must add nothing to this move.
  EXPECT_EQ(cur.position.x - org.position.x, 100);  // 1500 twips
  EXPECT_FLOAT_EQ(org.rotation, 0.0f);
  EXPECT_NE(cur.rotation, 0.0f);
  // The width handed on is that of the unturned frame, 1500 / 15. The quarter turn travels in
  // rotation and does not swap the sides.
  EXPECT_EQ(cur.size.cx, 100);
}

// The factor is 1 for a picture with no paragraph and 0 once a paragraph is linked, with nothing
// else changed between the two draws.
TEST_F(KindsAnimTest, PictureFactorFollowsItsBulletLink) {
  doc.SetOriginalDocVersion(100);  // earlier JPEG pictures are drawn with 0 whatever is passed
  auto* pic = Picture();
  pic->DrawXP(&target, {}, 0, nullptr, page);
  CPDParagraph paragraph;
  pic->SetParagraph(&paragraph);
  pic->DrawXP(&target, {}, 0, nullptr, page);
  ASSERT_EQ(fakeplay::Calls().size(), 2u);
  EXPECT_FLOAT_EQ(fakeplay::Calls()[0].transparency, 1.0f);
  EXPECT_FLOAT_EQ(fakeplay::Calls()[1].transparency, 0.0f);
  // Zero size draws nothing.
  pic->SetShapeSize({0, 750});
  pic->DrawXP(&target, {}, 0, nullptr, page);
  // Nothing was reset, so the two earlier calls remain and a third would show.
  EXPECT_EQ(fakeplay::Calls().size(), 2u);
}

// The current state needs at least 30 twips in one direction, the original state has no such
// limit. 20 x 20 and 20 x 29 both fall short, the second by one twip.
TEST_F(KindsAnimTest, SmallPointListsDrawOnlyInTheirOriginalState) {
  auto* ff = InGroup(WithPoints(new CPDShapeAutoFreeform, 202), {20, 20});
  auto* pl = InGroup(WithPoints(new CPDShapeAutoPolyline, 201), {20, 29});
  for (CPDShape* s : std::initializer_list<CPDShape*>{ff, pl}) {
    fakeplay::Reset();
    s->DrawXP(&target, {}, 0, nullptr, page);
    EXPECT_TRUE(fakeplay::Calls().empty());
    s->DrawXP(&target, {}, 1, nullptr, page);
    EXPECT_EQ(fakeplay::Calls().size(), 1u);
  }
  // 30 in one direction is enough.
  pl->SetShapeSize({30, 0});
  fakeplay::Reset();
  pl->DrawXP(&target, {}, 0, nullptr, page);
  // The height of 0 does not matter here, unlike the zero width that stops a picture.
  EXPECT_EQ(fakeplay::Calls().size(), 1u);
}

// Adjust values count 10,000,000 as the full side. On a 1000 x 1000 shape -5000000 is -500 and
// 15000000 is 1500, and the rectangle grows to take in the leader's points.
TEST_F(KindsAnimTest, CalloutRectanglesGrowAroundTheirLeaders) {
  // Early versions read a pair as x, y: (-500, 1500) pushes out the left and the bottom. From
  // version 100 the pair is y, x, so the same numbers push out the top and the right.
  const std::vector<int32_t> four{-5000000, 15000000, 0, 0};
  // The third pair is 2000 and 500. Early it moves the right edge to 2000, from version 100 the
  // bottom edge. A type that wants six values and gets four keeps its plain frame.
  const std::vector<int32_t> six{-5000000, 15000000, 0, 0, 20000000, 5000000};
  struct Row {
    const char* name;
    unsigned char type;
    std::vector<int32_t> adjust;
    unsigned char version;
    tagPDRect expected;
  };
  const Row rows[] = {
      {"early 110", 110, four, 99, {-500, 0, 1000, 1500}},
      {"early 111 wants six", 111, four, 99, {0, 0, 1000, 1000}},
      {"early 111", 111, six, 99, {-500, 0, 2000, 1500}},
      {"xml 109", 109, four, 100, {0, -500, 1500, 1000}},
      {"xml 110 wants six", 110, four, 100, {0, 0, 1000, 1000}},
      {"xml 110", 110, six, 100, {0, -500, 1500, 2000}},
      {"xml 112 has no rule", 112, std::vector<int32_t>(8, 15000000), 100, {0, 0, 1000, 1000}},
      {"not a callout", 5, four, 99, {0, 0, 1000, 1000}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.SetOriginalDocVersion(r.version);
    CPDShapeAutoShape* s = Callout(r.type, r.adjust);
    tagPDRect rect{};
    s->CalculateRealDrawingRect(rect);
    EXPECT_TRUE(Same(rect, r.expected)) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  }
  // Type 60 takes no adjust values here and reaches half its size beyond the frame on each side:
  // 1000 - 200 = 800, 1000 - 100 = 900, 1400 + 200 = 1600, 1200 + 100 = 1300.
  CPDShapeAutoShape* star = Callout(60, {}, {400, 200});
  star->SetShapePosition({1000, 1000});
  tagPDRect rect{};
  star->CalculateRealDrawingRect(rect);
  EXPECT_TRUE(Same(rect, {800, 900, 1600, 1300}));
  // The drawing rectangle starts from it: widened by 90 and the line.
  const tagPDRect d = star->GetCurDrawingRectXP(0);
  // These are bounds and not exact values, because the line adds its own share to the 90.
  EXPECT_LE(d.left, 800 - 90);
  EXPECT_GE(d.right, 1600 + 90);
}

TEST_F(KindsAnimTest, GeneralShapeTurnsInsideASavedState) {
  // The transform has to be read during the draw, since it is put back before DrawXP returns.
  class Probe : public CPDIDObject {
   public:
    unsigned long GetSerializeSize() override { return 16; }
    void Draw(void* context, CPDWbPage*) override {
      auto* gc = static_cast<GraphicContext*>(context);
      t = gc->GetCurrentGC()->CurrentTransform();
      ++draws;
    }
    platform::gfx::AffineTransform t;
    int draws = 0;
  };
  struct Row {
    int16_t angle;
    bool turned;
  };
  for (const Row& r : {Row{900, true}, Row{3600, false}, Row{-3600, false}}) {
    SCOPED_TRACE(r.angle);
    auto* g = new CPDShapeGeneral;
    AddShape(g, CPDShape::kNoID, CPDShape::kNoID);
    g->SetShapeSize({1500, 1500});
    AddGroup({g})->GetPDShapeGroupStru().size = {1500, 1500};
    auto* probe = new Probe;
    g->AddDrawingObject(probe);
    g->Rotate(r.angle, nullptr);
    // The recording context is shared by the rows, so the operations of the row before are
    // dropped.
    m_ctx.Clear();
    g->DrawXP(&target, {}, 0, nullptr, page);
    ASSERT_EQ(probe->draws, 1);
    // The factor 3.1415 is part of the expectation. For 900 it gives a cosine of about 0.00005
    // where exact pi gives 0, far outside the tolerance of 1e-9.
    const double a = r.turned ? r.angle * 3.1415 / 1800 : 0.0;
    EXPECT_NEAR(probe->t.b, std::sin(a), 1e-9);
    EXPECT_NEAR(probe->t.a, std::cos(a), 1e-9);
    int saves = 0, restores = 0;
    for (const auto& op : m_ctx.ops()) {
      saves += op.kind == Op::kSave;
      restores += op.kind == Op::kRestore;
    }
    // A turn adds one saved state to the one a plain draw makes. A full turn either way, 3600 or
    // -3600, counts as no turn.
    EXPECT_EQ(saves, r.turned ? 2 : 1);
    EXPECT_EQ(saves, restores);
    EXPECT_DOUBLE_EQ(m_ctx.CurrentTransform().b, 0.0);
  }
}

TEST_F(KindsAnimTest, FreeformTurnedBoundHoldsItsOutlineMovedFar) {
  doc.SetOriginalDocVersion(100);
  // The length 0x40 is 64 bytes and covers the whole record: 8 of head, 24 of base and 32 of
  // freeform body.
  const Bytes record = pdobjtest::Concat(
      pdobjtest::Concat(Hex("08 03 51 40000000 01"), Hex("01 00 E803 F401 0000 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF")),
      // early list of two, current list: (32000, 0), (32700, 500), (32000, 500)
      Hex("CA 0200 0000 0000 E803 F401 00 01 03000000 007D 0000 00 BC7F F401 01 007D F401 01"));
  auto obj = pdobjtest::ReadByFactory(doc, record, PDSER_CURRENT);
  ASSERT_TRUE(obj);
  auto* ff = dynamic_cast<CPDShapeAutoFreeform*>(obj.release());
  ASSERT_NE(ff, nullptr);
  Add(ff, PDOBJSET_SHAPE);
  ff->SetShapePosition({32000, 0});
  AddGroup({ff})->GetPDShapeGroupStru().size = {1000, 500};
  // The stored points stay as read and the offset comes on top: 32,700 + 10,000 = 42,700, which 16
  // bits would read as -22,836.
  ff->Offset(10000, 0, nullptr);
  tagPDRect r{42000, 0, 43000, 500};
  tagPDPoint c{42500, 250};
  ff->InflateByRotationXP(&r, 0, c);
  // Moved by 10,000 the points reach x = 42,700, past 16 bits.
  EXPECT_EQ(r.left, 42000 - 20);
  // The points end at 42,700, so this edge comes from the box. The bound holds both box and
  // outline, with 20 added on each side.
  EXPECT_EQ(r.right, 43000 + 20);
  EXPECT_EQ(r.top, -20);
  EXPECT_EQ(r.bottom, 520);
  // Before version 100 the plain turned box.
  doc.SetOriginalDocVersion(99);
  tagPDRect plain{42000, 0, 43000, 500};
  ff->InflateByRotationXP(&plain, 0, c);
  // The shape has no rotation, so the plain turned box is the rectangle passed in.
  EXPECT_TRUE(Same(plain, {42000, 0, 43000, 500}));
}

TEST_F(KindsAnimTest, PictureAttributesChangeWhatIsDrawnNotWhatIsStored) {
  auto* pic = InGroup(new CPDShapePicture);
  tagPDShapePicture rec{};
  rec.mode = 1;
  rec.brightness = 40;
  rec.contrast = 60;
  rec.bitmapId = CPDShapePicture::kNoBitmap;
  pic->SetPDShapePictureStru(rec);
  // Taken before the first change, these bytes are compared with a second write at the end.
  const auto stored = pdobjtest::Write(*pic, PDSER_CURRENT);
  struct Row {
    uint32_t value;
    uint8_t fields;
    uint8_t mode, brightness, contrast;
  };
  // The rows build on one another: 0x01 sets the contrast, 0x02 the brightness and 0x08 the mode,
  // where 2 reads back as 0x12. With 0x04 none of the three changes.
  for (const Row& r : {Row{70, 0x01, 1, 40, 70}, Row{20, 0x02, 1, 20, 70}, Row{2, 0x08, 0x12, 20, 70},
                       Row{5, 0x04, 0x12, 20, 70}}) {
    pic->ResetPictureAtrr(r.value, r.fields);
    EXPECT_EQ(pic->GetPDShapePictureStru()->mode, r.mode);
    EXPECT_EQ(pic->GetPDShapePictureStru()->brightness, r.brightness);
    EXPECT_EQ(pic->GetPDShapePictureStru()->contrast, r.contrast);
  }
  // When both bits are asked for, contrast answers before brightness. Mode together with 0x04
  // gives 0.
  EXPECT_EQ(pic->GetCurPictureAtrr(0x01 | 0x02), 70u);
  EXPECT_EQ(pic->GetCurPictureAtrr(0x02), 20u);
  EXPECT_EQ(pic->GetCurPictureAtrr(0x08), 0x12u);
  EXPECT_EQ(pic->GetCurPictureAtrr(0x08 | 0x04), 0u);
  pic->SetPictureContrast(0.25f);
  EXPECT_TRUE(pic->bIsChangingContrast());
  pic->OnGrayScale(1);
  // Setting the contrast raised this flag, and the switch to gray scale must drop it again.
  EXPECT_FALSE(pic->bIsChangingContrast());
  EXPECT_EQ(pic->GetPDShapePictureStru()->mode, 0x10);
  EXPECT_EQ(pdobjtest::Write(*pic, PDSER_CURRENT), stored);
}

TEST_F(KindsAnimTest, BulletCentresFollowParagraphOrTextUnit) {
  // The four hooks return different numbers, so a single coordinate tells which of them answered.
  class CentreOps : public pdanimtest::RecordingTextBoxOps {
   public:
    tagPDPoint ParagraphOrgAnimCenter(CPDParagraph&) override { return {10, 20}; }
    tagPDPoint ParagraphCurAnimCenter(CPDParagraph&) override { return {11, 21}; }
    tagPDPoint TextUnitOrgAnimCenter(CPDTextUnit&) override { return {30, 40}; }
    tagPDPoint TextUnitCurAnimCenter(CPDTextUnit&) override { return {31, 41}; }
  } ops;
  auto* pic = InGroup(new CPDShapePicture, {100, 100});
  pic->SetShapePosition({200, 200});
  // At level 0 a first of -1 asks for the paragraph's centre and a first of 3 for the text unit's.
  // Level -2 asks for the shape's own centre.
  tagPDAnimObject para = At(0, -1), unit = At(0, 3), shape = At(-2);
  // No links yet: (0, 0).
  EXPECT_EQ(pic->CalcOrgAnimCenter(&para).x, 0);
  CPDParagraph paragraph;
  pic->SetParagraph(&paragraph);
  EXPECT_EQ(pic->CalcOrgAnimCenter(&para).x, 10);
  EXPECT_EQ(pic->CalcCurAnimCenter(&para).y, 21);
  // A linked paragraph does not stand in for the missing text unit.
  EXPECT_EQ(pic->CalcOrgAnimCenter(&unit).x, 0);
  // Text units have no class here yet: only the link's address is handed on.
  alignas(16) static unsigned char unitStorage[64];
  // The storage is never read as a text unit: the hooks above ignore their argument.
  pic->SetTextUnit(reinterpret_cast<CPDTextUnit*>(unitStorage));
  EXPECT_EQ(pic->CalcOrgAnimCenter(&unit).x, 30);
  EXPECT_EQ(pic->CalcCurAnimCenter(&unit).y, 41);
  // 200 + 100 / 2 = 250, the shape's own centre, although both links are set.
  EXPECT_EQ(pic->CalcOrgAnimCenter(&shape).x, 250);
}

}  // namespace
