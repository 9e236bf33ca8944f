/*
 * Checks what a filter effect does to the group it animates: the drawing mask or opacity it sets
 * at a step, and what it leaves behind when it ends or is undone. The mask holder test stands
 * alone; the others share a fixture that builds one-shape groups, whose sizes in twips give known
 * mask sizes in pixels. A progress between 0 and 1 draws a step, 1.0 ends the effect and takes the
 * mask off, and -1.0 undoes it, bringing back the state from before its first step. Byte
 * comparisons take in the two scratch rows below the visible ones.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using pdpagetest::Bytes;
using pdpagetest::Contents;
using pdpagetest::Reader;
using namespace pdshapetest;

// ---- mask holder ----------------------------------------------------------------------------

TEST(DrawingMaskHolderTest, TakesOverBitsOnlyWhenTheyNameEnoughRows) {
  CPDDrawingMaskHolder m;
  ASSERT_TRUE(m.Initialize(40, 20, false));
  auto* few = static_cast<uint8_t*>(PDAllocMem0(2 * 3));
  EXPECT_FALSE(m.Set(tagPDDrawingMask{16, 2, 0, few, 3}));  // no room for the two scratch rows
  // Refused bits stay with the caller, so they are freed here; after the successful Set below the
  // holder owns the buffer and the test must not free it.
  PDFreeMem(few);
  auto* bits = static_cast<uint8_t*>(PDAllocMem0(2 * 4));
  ASSERT_TRUE(m.Set(tagPDDrawingMask{16, 2, PDMASK_INVERT, bits, 4}));
  EXPECT_EQ(m.Get().bits, bits);
  EXPECT_EQ(m.Get().rows, 4u);
  EXPECT_EQ(m.Get().flags, PDMASK_INVERT);
  // 16 pixels take 2 bytes a row, and 2 visible plus 2 scratch rows make 4 rows, hence 8 bytes.
  EXPECT_EQ(m.AllocatedBytes(), 8u);
  // A larger record on the taken-over bits is refused like any other.
  tagPDDrawingMask wider = m.Get();
  // 17 pixels need 4 bytes a row, so the four rows would take 16 bytes of a buffer that has 8. The
  // row count alone still looks sufficient, so the check must also weigh bytes.
  wider.width = 17;
  EXPECT_FALSE(m.Set(wider));
}  // the holder frees the bits it took over

// ---- steps on a group ---------------------------------------------------------------------

class FilterStepTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    // Reset both before and after each test, so that offscreen state does not pass from one test
    // to the next.
    PDAnimOffscreenResetForTesting();
    page->GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, 3000, 1500});  // 200 x 100 pixels
  }
  void TearDown() override {
    // The graphic context is a member of the fixture and dies after TearDown, so the current one
    // is cleared first and no pointer to it is left behind.
    DvSetCurrentGC(nullptr);
    PDAnimOffscreenResetForTesting();
    ShapeTest::TearDown();
  }
  // A group of one shape, w x h twips at (x, y); 15 twips a pixel, and
  // the drawing rectangle grows by 6 pixels on every side.
  CPDShapeGroup* Group(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* s = new CPDShape;
    AddShape(s, CPDShape::kNoID, CPDShape::kNoID, CPDShape::kNoID);
    s->SetShapeType(0);
    s->SetShapePosition({x, y});
    s->SetShapeSize({w, h});
    CPDShapeGroup* g = AddGroup({s});
    // The group gets the same rectangle as its shape, and the mask size follows from it: 1320
    // twips are 88 pixels, plus 6 on either side makes 100; 420 twips are 28, plus 12 makes 40.
    g->GetPDShapeGroupStru().position = {x, y};
    g->GetPDShapeGroupStru().size = {w, h};
    return g;
  }
  tagPDAnimObject Whole(CPDShapeGroup* g) {
    tagPDAnimObject t;
    t.group = g;
    t.level = PDANIM_LEVEL_WHOLE;
    return t;
  }
  static CPDFilterEffect* Filter(uint16_t type, uint16_t subtype, uint8_t in) {
    // The caller owns the result and wraps it in a unique_ptr. An in of 1 brings the group in, 0
    // takes it out.
    auto* f = new CPDFilterEffect;
    f->SetPDFilterEffectStru(tagPDFilterEffect{type, subtype, in});
    return f;
  }
  // Copies the bytes out, so a snapshot stays valid after the mask is redrawn or replaced. The
  // height + 2 takes in the scratch rows; a group without a mask gives an empty vector.
  static std::vector<uint8_t> MaskBytes(CPDShapeGroup* g, tagPDAnimObject* t) {
    const tagPDDrawingMask m = g->GetDrawingMask(t);
    if (m.bits == nullptr) return {};
    return std::vector<uint8_t>(m.bits, m.bits + PDMaskRowBytes(m.width) * (m.height + 2u));
  }
  // Animate is handed the address of the pointer to the graphic context, not the context itself,
  // which is why m_handle exists.
  void* Context() { return &m_handle; }

  // Declaration order matters: m_gc is built on the address of m_rec, and m_handle on that of
  // m_gc, so each must come after the one it points to.
  platform::gfx::RecordingContext m_rec;
  GraphicContext m_gc{&m_rec, PDFloatRect{0, 0, 200, 100}, 0};
  GraphicContext* m_handle = &m_gc;
};

// ---- record ----------------------------------------------------------------------------

TEST_F(FilterStepTest, HandWrittenRecordInBothForms) {
  // filterType 18 (wipe), subtype 25 (from the top), coming in.
  const Bytes body = {0x12, 0x00, 0x19, 0x00, 0x01};
  CPDFilterEffect early;
  early.SetPDDocument(&doc);
  {
    Reader in(body);
    ASSERT_TRUE(early.Do_Read_Early(in.ar()));
    EXPECT_EQ(in.ar().Tell(), 5);
  }
  EXPECT_EQ(early.GetPDFilterEffectStru().filterType, 18);
  EXPECT_EQ(early.GetPDFilterEffectStru().filterSubtype, 25);
  EXPECT_EQ(early.GetPDFilterEffectStru().transitionIn, 1);
  CPDMemArchive out;
  ASSERT_TRUE(early.Do_Write_Early(out));
  EXPECT_EQ(Contents(out), body);

  // Current form: object header (one-byte size field), then the body.
  const Bytes record = {0x08, 0x0C, 0x8A, 0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x00, 0x19, 0x00, 0x01};
  CPDFilterEffect current;
  current.SetPDDocument(&doc);
  Reader in(record);
  ASSERT_TRUE(current.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  EXPECT_TRUE(current.Compare(&early));
  CPDMemArchive again;
  ASSERT_TRUE(current.SerializeToArchive(again, PDSER_CURRENT));
  EXPECT_EQ(Contents(again), record);
  EXPECT_EQ(current.GetSerializeSize(), 17u);
  EXPECT_EQ(CPDFilterEffect::GetType(), 138);

  // One differing field must be enough to make the records unequal. From here on early no longer
  // matches, so the clone is compared with current instead.
  early.GetPDFilterEffectStru().transitionIn = 0;
  EXPECT_FALSE(current.Compare(&early));
  EXPECT_FALSE(current.Compare(nullptr));
  std::unique_ptr<CPDFilterEffect> clone(current.Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->Compare(&current));

  // Without its last byte the body has no transitionIn, and the read must report failure instead
  // of accepting the four bytes it has.
  CPDFilterEffect cut;
  Reader shortIn(Bytes(body.begin(), body.end() - 1));
  EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
}

TEST_F(FilterStepTest, AWipeDrawsItsMaskAndTheEndReleasesIt) {
  CPDShapeGroup* g = Group(150, 150, 1320, 420);  // 100 x 40 pixels
  tagPDAnimObject t = Whole(g);
  std::unique_ptr<CPDFilterEffect> f(Filter(18, 23, 1));
  ASSERT_EQ(f->Animate(Context(), 0.5f, nullptr, &t), 1);
  const tagPDDrawingMask m = g->GetDrawingMask(&t);
  ASSERT_NE(m.bits, nullptr);
  EXPECT_EQ(m.width, 100);
  EXPECT_EQ(m.height, 40);
  EXPECT_EQ(PDMaskRowBytes(m.width), 14u);
  EXPECT_EQ(m.flags & PDMASK_INVERT, PDMASK_INVERT);
  EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_MASK, &t), PDANIM_STATUS_MASK);
  // round(112 x 0.5) = 56 bits: seven whole bytes of every visible row.
  for (int r = 0; r < 42; ++r) {
    // Progress is taken over the padded row of 112 bits, so half of it covers 56 of the 100
    // visible pixels. Rows 40 and 41 are the scratch rows and must stay zero.
    for (int b = 0; b < 14; ++b) {
      ASSERT_EQ(m.bits[r * 14 + b], r < 40 && b < 7 ? 0xFF : 0x00) << r << "," << b;
    }
  }
  // On the first pass the wipe's mask is still in force. Ending at 1.0 removes the mask altogether
  // and does not bring the wipe's back, which is what -1.0 would do.
  for (uint8_t in : {0, 1}) {
    std::unique_ptr<CPDFilterEffect> e(Filter(3, 8, in));
    e->Animate(Context(), 0.2f, nullptr, &t);
    e->Animate(Context(), 1.0f, nullptr, &t);
    EXPECT_EQ(g->GetDrawingMask(&t).bits, nullptr);
    EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_MASK, &t), 0);
  }
  EXPECT_EQ(f->Animate(Context(), 0.5f, nullptr, nullptr), 0);
}

TEST_F(FilterStepTest, UnknownTypesKeepTheMaskClear) {
  for (uint16_t type : {0, 19, 500}) {
    SCOPED_TRACE(type);
    CPDShapeGroup* g = Group(0, 0, 480, 240);
    tagPDAnimObject t = Whole(g);
    std::unique_ptr<CPDFilterEffect> f(Filter(type, 23, 1));
    f->Animate(Context(), 0.7f, nullptr, &t);
    const std::vector<uint8_t> bytes = MaskBytes(g, &t);
    // An unknown type still gives the group a mask, with no bit set. Without this check the count
    // below would also pass for no mask at all, as 0 equals 0.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()));
  }
}

TEST_F(FilterStepTest, FadeInAndOutAndUndoRestoresTheOpacity) {
  CPDShapeGroup* g = Group(0, 0, 300, 300);
  tagPDAnimObject t = Whole(g);
  // An uneven starting opacity shows that a fade sets its value outright: at 0.25 the group has
  // 0.25 coming in and 1 - 0.25 = 0.75 going out, neither multiplied by 0.437. Only the undo
  // brings 0.437 back, within a small tolerance.
  g->ResetOpacity(0.437f, &t);
  std::unique_ptr<CPDFilterEffect> in(Filter(CPDFilterEffect::kFade, 0, 1));
  in->Animate(Context(), 0.25f, nullptr, &t);
  EXPECT_FLOAT_EQ(g->GetOpacity(&t), 0.25f);
  in->Animate(Context(), -1.0f, nullptr, &t);
  EXPECT_NEAR(g->GetOpacity(&t), 0.437f, 0.0005f);
  std::unique_ptr<CPDFilterEffect> out(Filter(CPDFilterEffect::kFade, 0, 0));
  out->Animate(Context(), 0.25f, nullptr, &t);
  EXPECT_FLOAT_EQ(g->GetOpacity(&t), 0.75f);
  EXPECT_EQ(g->GetDrawingMask(&t).bits, nullptr);  // a fade draws no mask
}

TEST_F(FilterStepTest, ASecondFilterPutsTheFirstOnesMaskBack) {
  CPDShapeGroup* g = Group(0, 0, 1320, 420);  // 100 x 40
  tagPDAnimObject t = Whole(g);
  std::unique_ptr<CPDFilterEffect> first(Filter(18, 23, 1));
  first->Animate(Context(), 0.5f, nullptr, &t);
  // The snapshot has to be taken before the second filter's first step, since that step saves this
  // mask and then draws its own.
  const std::vector<uint8_t> before = MaskBytes(g, &t);
  std::unique_ptr<CPDFilterEffect> second(Filter(3, 8, 1));
  second->Animate(Context(), 0.3f, nullptr, &t);
  // Makes sure the second filter really changed the mask; otherwise the comparison after the undo
  // would prove nothing.
  EXPECT_NE(MaskBytes(g, &t), before);
  second->Animate(Context(), -1.0f, nullptr, &t);
  EXPECT_EQ(MaskBytes(g, &t), before);
  EXPECT_EQ(g->GetAnimStatus(PDANIM_STATUS_MASK, &t), PDANIM_STATUS_MASK);
  EXPECT_FALSE(second->IsBackedUp());
}

// The mask in force when undoing may be smaller than the saved one: the
// saved one gets a buffer of its own size instead of being copied over the
// end of the small one (ASan watches).
TEST_F(FilterStepTest, UndoOntoAMaskOfAnotherSize) {
  CPDShapeGroup* g = Group(0, 0, 1320, 420);  // 100 x 40
  tagPDAnimObject t = Whole(g);
  std::unique_ptr<CPDFilterEffect> first(Filter(18, 23, 0));
  first->Animate(Context(), 0.5f, nullptr, &t);
  const std::vector<uint8_t> before = MaskBytes(g, &t);
  std::unique_ptr<CPDFilterEffect> second(Filter(5, 8, 0));
  second->Animate(Context(), 0.4f, nullptr, &t);
  // Something replaces the mask with a 16 x 2 one whose buffer has just
  // its own four rows.
  auto* small = static_cast<uint8_t*>(PDAllocMem0(2 * 4));
  // The group takes over this very buffer, so the test does not free it. It holds 8 bytes, while
  // the saved mask needs 14 x 42 = 588, so the undo cannot reuse it.
  ASSERT_TRUE(g->SetDrawingMask(tagPDDrawingMask{16, 2, 0, small, 4}, &t));
  ASSERT_EQ(g->GetDrawingMask(&t).bits, small);
  second->Animate(Context(), -1.0f, nullptr, &t);
  const tagPDDrawingMask m = g->GetDrawingMask(&t);
  EXPECT_EQ(m.width, 100);
  EXPECT_EQ(m.height, 40);
  EXPECT_GE(m.rows, 42u);
  EXPECT_EQ(MaskBytes(g, &t), before);
  // The taken-over buffer is the group's own: freeing it is clean.
  g->UninitializeDrawingMask(&t);
  EXPECT_EQ(g->GetDrawingMask(&t).bits, nullptr);
}

TEST_F(FilterStepTest, MaskSidesAreClampedNotWrapped) {
  // Sizes go in as twips and are expected back as pixels, after the 12 pixels of growth: 15 twips
  // are 1 pixel, which gives 13.
  struct Case {
    int32_t w, h;
    uint16_t wantW, wantH;
  };
  // 70012 pixels would wrap to 4476 in 16 bits.
  const Case cases[] = {{70000 * 15, 15, 65535, 13}, {1320, 420, 100, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    CPDShapeGroup* g = Group(0, 0, c.w, c.h);
    tagPDAnimObject t = Whole(g);
    g->InitializeDrawingMask(Context(), 0, &t);
    const tagPDDrawingMask m = g->GetDrawingMask(&t);
    EXPECT_EQ(m.width, c.wantW);
    EXPECT_EQ(m.height, c.wantH);
    EXPECT_NE(m.bits, nullptr);
    g->UninitializeDrawingMask(&t);
  }
}

TEST_F(FilterStepTest, TheRandomTransitionsUseTheEffectsOwnSeededOrder) {
  CPDShapeGroup* g = Group(0, 0, 1320, 1320);  // 100 x 100
  tagPDAnimObject t = Whole(g);
  std::vector<uint8_t> runs[2];
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<CPDFilterEffect> f(Filter(7, 0, 1));
    // The seed must be set before the first step, because that step builds the order. Both passes
    // use a new effect with the same seed, so their masks must be equal.
    f->RandomOrder().Seed(1234);
    f->Animate(Context(), 0.5f, nullptr, &t);
    EXPECT_EQ(f->GetRandomOrderCount(), 2500u);
    runs[i] = MaskBytes(g, &t);
    // Undoing drops the order as well as the mask, so the second pass starts from a clear group.
    f->Animate(Context(), -1.0f, nullptr, &t);
    EXPECT_EQ(f->GetRandomOrderCount(), 0u);
    EXPECT_EQ(g->GetDrawingMask(&t).bits, nullptr);
  }
  EXPECT_EQ(runs[0], runs[1]);
  long set = 0;
  for (uint8_t b : runs[0]) set += __builtin_popcount(b);
  // Half of the 2500 cells are shown, and a cell is 2 x 2 pixels, so exactly 5000 bits are set. A
  // bit set in the padding or the scratch rows would break the count.
  EXPECT_EQ(set, 1250 * 4);
}

}  // namespace
