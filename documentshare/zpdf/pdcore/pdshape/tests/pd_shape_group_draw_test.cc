// Animated drawing of a shape group: the plain drawing by target, the
// skew, opacity and mask paths, their nesting and sizes, with exact logs on
// the recording backend and pixels on cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_anim_test_fakes.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/mask1.h"
#include "platform/gfx/recording_context.h"

namespace {

using namespace pdshapetest;
using Op = platform::gfx::RecordingContext::OpKind;

// A shape that paints its current frame (device pixels) opaque red on the
// context it is handed, and notes each animated drawing.
class PaintShape : public CPDShape {
 public:
  explicit PaintShape(std::vector<std::string>* log) : m_pLog(log) {}
  void DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject*, CPDWbPage*) override {
    SaveProperties();
    if (m_pLog != nullptr) m_pLog->push_back(original != 0 ? "shape original" : "shape");
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    const tagPDPoint p = GetShapePosition();
    const tagPDSize s = GetShapeSize();
    tagPDRect r{p.x, p.y, p.x + s.cx, p.y + s.cy};
    PDRectLPtoDP(context, &r);
    gc->GetCurrentGC()->SetFillColor(platform::gfx::Color{1, 0, 0, 1});
    gc->GetCurrentGC()->FillRect(
        platform::gfx::Rect{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)});
  }
  tagPDRect GetCurDrawingRectWithOrgRotation() override {
    return reversed ? tagPDRect{500, 600, 100, 200} : CPDShape::GetCurDrawingRectWithOrgRotation();
  }
  bool reversed = false;

 private:
  std::vector<std::string>* m_pLog;
};

class GroupDrawTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    PDAnimOffscreenResetForTesting();
    SetPage(3000, 1500);  // 200 x 100 pixels
  }
  void TearDown() override {
    DvSetCurrentGC(nullptr);
    PDAnimOffscreenResetForTesting();
    ShapeTest::TearDown();
  }
  void SetPage(uint16_t w, uint16_t h) { page->GetPDPageHeader()->SetPageFrame(tagUPDRect16{0, 0, w, h}); }
  // A group of one painting shape at (x, y), w x h twips (multiples of 15
  // keep the pixels whole).
  CPDShapeGroup* Group(int32_t x, int32_t y, int32_t w, int32_t h, PaintShape** out = nullptr,
                       uint32_t textBox = CPDShape::kNoID) {
    auto* s = new PaintShape(&log);
    AddShape(s, CPDShape::kNoID, CPDShape::kNoID, textBox);
    s->SetShapeType(0);
    s->SetShapePosition({x, y});
    s->SetShapeSize({w, h});
    CPDShapeGroup* g = AddGroup({s});
    g->GetPDShapeGroupStru().position = {x, y};
    g->GetPDShapeGroupStru().size = {w, h};
    if (out != nullptr) *out = s;
    return g;
  }
  // A mask for the group of w x h pixels whose left half is set.
  void GiveMask(CPDShapeGroup* g, uint16_t w, uint16_t h, bool invert = false) {
    GraphicContext* handle = &m_rgc;
    g->InitializeDrawingMask(&handle, invert ? 1 : 0, nullptr);
    tagPDDrawingMask m = g->GetDrawingMask(nullptr);
    ASSERT_NE(m.bits, nullptr);
    m.width = w;
    m.height = h;
    const size_t row = PDMaskRowBytes(w);
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w / 2u; ++x) m.bits[y * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    ASSERT_TRUE(g->SetDrawingMask(m, nullptr));
    g->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
  }
  // The area of each off-screen composited onto the caller: an image that
  // holds the area, drawn unscaled from the area's top left (the caller
  // draws y down), clipped to the area.
  std::vector<platform::gfx::Rect> Images() const {
    std::vector<platform::gfx::Rect> out;
    platform::gfx::Rect clip;
    for (const auto& op : m_rec.ops()) {
      if (op.kind == Op::kClipToRect) clip = op.rect;
      if (op.kind != Op::kDrawImage) continue;
      EXPECT_EQ(op.rect.x(), clip.x());
      EXPECT_EQ(op.rect.y(), clip.y());
      EXPECT_GE(op.rect.width(), clip.width());
      EXPECT_GE(op.rect.height(), clip.height());
      EXPECT_EQ(op.image_width, int(op.rect.width()));
      out.push_back(clip);
    }
    return out;
  }
  // Draws through the engine's entry onto a fresh cairo bitmap.
  platform::gfx::Image Pixels(CPDShapeGroup* g,
                              platform::gfx::BitmapContext::Origin origin =
                                  platform::gfx::BitmapContext::Origin::kTopLeft) {
    platform::gfx::BitmapContext b(200, 100, origin);
    GraphicContext gc(&b, PDFloatRect{0, 0, 200, 100}, 0);
    GraphicContext* handle = &gc;
    g->DrawXP(&handle, 0, 0, nullptr, page);
    DvSetCurrentGC(nullptr);
    return b.ToImage();
  }

  std::vector<std::string> log;
  pdanimtest::RecordingTextBoxOps ops;
  platform::gfx::RecordingContext m_rec;
  GraphicContext m_rgc{&m_rec, PDFloatRect{0, 0, 200, 100}, 0};
  GraphicContext* m_handle = &m_rgc;
};

TEST_F(GroupDrawTest, ZeroWidthGroupDrawsOnlyForTargetsWithText) {
  CPDShapeGroup* g = Group(150, 150, 1500, 750, nullptr, AddTextBox(1));
  g->GetPDShapeGroupStru().size.cx = 0;
  struct Row {
    int32_t level;
    std::vector<std::string> shape, text;
  };
  const Row rows[] = {
      {-2, {}, {}},
      {-4, {}, {}},
      {-3, {}, {"DrawXP"}},
      {0, {}, {"DrawXP"}},
      {-1, {"shape"}, {"DrawXP"}},  // the whole object includes its text
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    log.clear();
    ops.calls.clear();
    tagPDAnimObject t;
    t.level = r.level;
    g->DrawXP(&m_handle, 0, &t, page);
    EXPECT_EQ(log, r.shape);
    EXPECT_EQ(ops.Ops(), r.text);
  }
  g->GetPDShapeGroupStru().size.cx = 1500;
  log.clear();
  tagPDAnimObject shape;
  shape.level = -2;
  g->DrawXP(&m_handle, 1, &shape, page);
  EXPECT_EQ(log, (std::vector<std::string>{"shape original"}));
}

TEST_F(GroupDrawTest, OpacityUpTo4095PixelsWide) {
  SetPage(65010, 1500);
  struct Row {
    int32_t width;  // twips; 90 on each side comes with the drawing rectangle
    bool drawn;
  };
  for (const Row& r : {Row{4095 * 15 - 180, true}, Row{4096 * 15 - 180, false}}) {
    SCOPED_TRACE(r.width);
    CPDShapeGroup* g = Group(90, 150, r.width, 750);
    g->ResetOpacity(0.5f, nullptr);
    m_rec.Clear();
    log.clear();
    g->DrawXP(&m_handle, 0, 0, nullptr, page);
    if (r.drawn) {
      // Within the page, with the alpha, straight onto the caller.
      ASSERT_EQ(m_rec.ops().size(), 6u);
      EXPECT_EQ(m_rec.ops()[0].kind, Op::kSave);
      EXPECT_EQ(m_rec.ops()[1].kind, Op::kClipToRect);
      EXPECT_EQ(m_rec.ops()[1].rect, (platform::gfx::Rect{0, 0, 4334, 100}));
      EXPECT_EQ(m_rec.ops()[2].kind, Op::kSetAlpha);
      EXPECT_EQ(m_rec.ops()[4].kind, Op::kFillRect);
      EXPECT_DOUBLE_EQ(m_rec.ops()[4].paint.alpha, 0.5);
      EXPECT_EQ(m_rec.ops()[4].rect.width(), 4095 - 12);
      EXPECT_EQ(m_rec.ops()[5].kind, Op::kRestore);
      EXPECT_EQ(log.size(), 1u);
    } else {
      EXPECT_TRUE(m_rec.ops().empty());
      EXPECT_TRUE(log.empty());
    }
  }
  EXPECT_EQ(PDAnimOffscreenCount(), 0u);
}

TEST_F(GroupDrawTest, OpacityAndMaskWantAPage) {
  CPDShapeGroup* g = Group(150, 150, 1500, 750);
  g->ResetOpacity(0.5f, nullptr);
  g->Opacity(&m_handle, nullptr, nullptr);
  GiveMask(g, 112, 62);
  g->Mask(&m_handle, nullptr, nullptr);
  EXPECT_TRUE(Images().empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(GroupDrawTest, MaskWithinTwoPixelsIsUsedAsItIs) {
  // Drawing rectangles 90 twips (6 pixels) wider each side than the frame.
  struct Row {
    const char* name;
    int32_t w, h;  // frame in pixels
    platform::gfx::Rect expected;
  };
  const Row rows[] = {
      {"102 x 48 uses the mask's 100 x 50", 102 - 12, 48 - 12, {4, 4, 100, 50}},
      {"103 x 50 rescales", 103 - 12, 50 - 12, {4, 4, 103, 50}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CPDShapeGroup* g = Group(150, 150, r.w * 15, r.h * 15);
    GiveMask(g, 100, 50);
    m_rec.Clear();
    g->DrawXP(&m_handle, 0, 0, nullptr, page);
    const auto images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], r.expected);
  }
}

TEST_F(GroupDrawTest, MaskStandingPastThePageIsCutToIt) {
  // Frame to the page's right edge: the drawing rectangle, and the mask
  // sized by it, stand 6 pixels past it.
  CPDShapeGroup* g = Group(1500, 150, 1500, 750);
  GiveMask(g, 112, 62);
  m_rec.Clear();
  g->DrawXP(&m_handle, 0, 0, nullptr, page);
  const auto images = Images();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0], (platform::gfx::Rect{94, 4, 106, 62}));
}

TEST_F(GroupDrawTest, MaskedAndHalfTransparentPixels) {
  CPDShapeGroup* g = Group(150, 150, 1500, 750);  // pixels 10..110 x 10..60
  g->ResetOpacity(0.5f, nullptr);
  platform::gfx::Image faded = Pixels(g);
  EXPECT_NEAR(faded.PixelAt(50, 30).a, 128, 1);
  EXPECT_NEAR(faded.PixelAt(50, 30).r, 128, 1);  // premultiplied
  EXPECT_EQ(faded.PixelAt(5, 5).a, 0);
  EXPECT_EQ(faded.PixelAt(150, 30).a, 0);

  g->ResetOpacity(1.0f, nullptr);
  GiveMask(g, 112, 62);  // the drawing rectangle: 4..116 x 4..66, left half set
  platform::gfx::Image masked = Pixels(g);
  EXPECT_EQ(masked.PixelAt(30, 30).a, 0);     // under set bits
  EXPECT_EQ(masked.PixelAt(80, 30).a, 255);   // under clear bits
  EXPECT_EQ(masked.PixelAt(80, 30).r, 255);
  // The same again, and the stored mask unchanged by the drawing.
  const tagPDDrawingMask before = g->GetDrawingMask(nullptr);
  const std::vector<uint8_t> bits(before.bits, before.bits + PDMaskRowBytes(112) * 62);
  EXPECT_EQ(Pixels(g).pixels().size(), masked.pixels().size());
  EXPECT_TRUE(std::equal(masked.pixels().begin(), masked.pixels().end(), Pixels(g).pixels().begin()));
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), g->GetDrawingMask(nullptr).bits));

  // Inverted: the other half shows, the same both times.
  tagPDDrawingMask inv = g->GetDrawingMask(nullptr);
  inv.flags |= PDMASK_INVERT;
  ASSERT_TRUE(g->SetDrawingMask(inv, nullptr));
  platform::gfx::Image inverted = Pixels(g);
  EXPECT_EQ(inverted.PixelAt(30, 30).a, 255);
  EXPECT_EQ(inverted.PixelAt(80, 30).a, 0);
  EXPECT_TRUE(std::equal(inverted.pixels().begin(), inverted.pixels().end(), Pixels(g).pixels().begin()));
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), g->GetDrawingMask(nullptr).bits));
}

// Mask bits written by hand: one bit a pixel, most significant bit
// leftmost, rows of two bytes for a width of 16.
TEST_F(GroupDrawTest, HandWrittenMaskBitsHideTheirPixels) {
  // Frame of 4 x 1 pixels at (10, 10); the drawing rectangle, and so the
  // mask, is (4, 4) to (20, 17): 16 x 13.
  CPDShapeGroup* g = Group(150, 150, 60, 15);
  const pdobjtest::Bytes rows = Hex(
      "FFFF 0000 0000 0000 0000 0000"
      "0540"  // row 6 (pixel row 10): columns 5, 7 and 9 set
      "0000 0000 0000 0000 0000 FFFF");
  ASSERT_EQ(rows.size(), 26u);
  GraphicContext* handle = &m_rgc;
  g->InitializeDrawingMask(&handle, 0, nullptr);
  tagPDDrawingMask m = g->GetDrawingMask(nullptr);
  ASSERT_EQ(m.width, 16);
  ASSERT_EQ(m.height, 13);
  std::copy(rows.begin(), rows.end(), m.bits);
  ASSERT_TRUE(g->SetDrawingMask(m, nullptr));
  g->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
  const platform::gfx::Image out = Pixels(g);
  std::string row;
  for (int x = 9; x <= 14; ++x) row += out.PixelAt(x, 10).a == 255 ? '#' : '.';
  EXPECT_EQ(row, ".#.#..");  // the frame is pixels 10 to 13; 11 and 13 hidden
}

TEST_F(GroupDrawTest, SkewOpacityAndMaskNestInThatOrder) {
  CPDShapeGroup* g = Group(150, 150, 1500, 750);
  GiveMask(g, 112, 62);
  g->ResetOpacity(0.5f, nullptr);
  g->ResetSkew(100, 0, nullptr);
  ASSERT_EQ(g->GetAnimStatus(nullptr), PDANIM_STATUS_MASK | PDANIM_STATUS_OPACITY | PDANIM_STATUS_SKEW);
  platform::gfx::Image both = Pixels(g);
  EXPECT_EQ(both.PixelAt(30, 30).a, 0);
  EXPECT_NEAR(both.PixelAt(80, 30).a, 128, 1);
  // Opacity over mask: two levels of buffer, kept for the next frame.
  EXPECT_EQ(PDAnimOffscreenCount(), 2u);
  Pixels(g);
  EXPECT_EQ(PDAnimOffscreenCount(), 2u);
  // On the recording backend: one composite of the opacity buffer; the
  // mask composited into that buffer.
  m_rec.Clear();
  g->DrawXP(&m_handle, 0, 0, nullptr, page);
  EXPECT_EQ(Images(), (std::vector<platform::gfx::Rect>{{4, 4, 112, 62}}));
  // Skew alone draws the group plainly on the caller.
  g->ResetOpacity(1.0f, nullptr);
  g->SetAnimStatus(PDANIM_STATUS_MASK, 0, nullptr);
  m_rec.Clear();
  log.clear();
  g->DrawXP(&m_handle, 0, 0, nullptr, page);
  EXPECT_TRUE(Images().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"shape"}));
  ASSERT_EQ(m_rec.ops().size(), 2u);
  EXPECT_EQ(m_rec.ops()[0].kind, Op::kSetFillColor);
  EXPECT_EQ(m_rec.ops()[1].kind, Op::kFillRect);
  EXPECT_EQ(m_rec.ops()[1].rect, (platform::gfx::Rect{10, 10, 100, 50}));
  // Asked to draw plainly, the bits are passed by.
  g->ResetOpacity(0.5f, nullptr);
  m_rec.Clear();
  g->DrawXP(&m_handle, 0, 1, nullptr, page);
  EXPECT_TRUE(Images().empty());
}

// The off-screens of the mask and opacity paths draw as the caller does:
// on a context with its origin at the bottom left (the default bitmap) as
// on one with it at the top left, the shown part of a masked group lands
// on the pixels its plain drawing covers, rows the right way up.
TEST_F(GroupDrawTest, MaskedPixelsLandWhereThePlainDrawingDoesOnEitherOrigin) {
  using Origin = platform::gfx::BitmapContext::Origin;
  for (Origin origin : {Origin::kTopLeft, Origin::kBottomLeft}) {
    SCOPED_TRACE(origin == Origin::kTopLeft ? "top left" : "bottom left");
    CPDShapeGroup* g = Group(150, 150, 1500, 750);  // pixels 10..110 x 10..60
    const platform::gfx::Image plain = Pixels(g, origin);
    // The drawing rectangle 4..116 x 4..66: bits set over its left half and
    // its top 31 rows, so only drawing x >= 60 and y >= 35 shows.
    GraphicContext* handle = &m_rgc;
    g->InitializeDrawingMask(&handle, 0, nullptr);
    tagPDDrawingMask m = g->GetDrawingMask(nullptr);
    ASSERT_EQ(m.width, 112);
    ASSERT_EQ(m.height, 62);
    const size_t row = PDMaskRowBytes(m.width);
    for (size_t y = 0; y < m.height; ++y) {
      for (size_t x = 0; x < m.width; ++x) {
        if (x < 56 || y < 31) m.bits[y * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    ASSERT_TRUE(g->SetDrawingMask(m, nullptr));
    g->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
    const platform::gfx::Image masked = Pixels(g, origin);
    g->ResetOpacity(0.5f, nullptr);
    const platform::gfx::Image both = Pixels(g, origin);
    ASSERT_EQ(masked.width(), plain.width());
    ASSERT_EQ(masked.height(), plain.height());
    // Drawing y is the image row from the top, or from the bottom.
    int wrong = 0, wrongFaded = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        const int imageRow = origin == Origin::kTopLeft ? y : 99 - y;
        const auto p = plain.PixelAt(x, imageRow);
        const bool shown = x >= 60 && y >= 35;
        const auto got = masked.PixelAt(x, imageRow);
        const uint8_t want = shown ? p.a : 0;
        wrong += got.a != want || (shown && got.r != p.r) ? 1 : 0;
        const int faded = both.PixelAt(x, imageRow).a;
        wrongFaded += std::abs(faded - (want == 255 ? 128 : 0)) > 1 ? 1 : 0;
      }
    }
    EXPECT_EQ(plain.PixelAt(80, origin == Origin::kTopLeft ? 40 : 59).a, 255);  // the group is there plainly
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wrongFaded, 0);
  }
}

// A shape with soft edges: a half-transparent fill whose edges fall
// between pixels, over which the mask and the compositing must round as
// drawing the group on a page-sized buffer, clearing under the mask and
// compositing the buffer would.
class SoftShape : public CPDShape {
 public:
  void DrawXP(void* context, tagPDPoint, unsigned char, tagPDAnimObject*, CPDWbPage*) override {
    SaveProperties();
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    tagPDRect r{GetShapePosition().x, GetShapePosition().y, GetShapePosition().x + GetShapeSize().cx,
                GetShapePosition().y + GetShapeSize().cy};
    PDRectLPtoDP(context, &r);
    platform::gfx::Context* cg = gc->GetCurrentGC();
    cg->SetFillColor(platform::gfx::Color{0.2, 0.7, 0.4, 0.6});
    cg->FillRect(platform::gfx::Rect{r.left + 0.3, r.top + 0.6, r.right - r.left - 0.9, r.bottom - r.top - 0.2});
    cg->SetFillColor(platform::gfx::Color{0.9, 0.1, 0.3, 0.8});
    cg->FillRect(platform::gfx::Rect{r.left - 3.5, r.top + 4.25, 20.4, 7.7});
  }
};

TEST_F(GroupDrawTest, MaskedGroupIsWhatThePageSizedTwoPassesGive) {
  namespace gfx = platform::gfx;
  struct Row {
    const char* name;
    int32_t x, y;  // twips
  };
  // Inside the page, at its top, and standing past its right, left and top
  // edges (the last two start the group's part before the page's origin).
  const Row rows[] = {{"inside", 450, 300},       {"at the top", 450, 0},       {"past the right", 2400, 300},
                      {"past the left", -300, 300}, {"past the top", 450, -300}, {"past the corner", -300, -300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* s = new SoftShape;
    AddShape(s, CPDShape::kNoID, CPDShape::kNoID, CPDShape::kNoID);
    s->SetShapeType(0);
    s->SetShapePosition({row.x, row.y});
    s->SetShapeSize({750, 600});
    CPDShapeGroup* g = AddGroup({s});
    g->GetPDShapeGroupStru().position = {row.x, row.y};
    g->GetPDShapeGroupStru().size = {750, 600};
    GraphicContext* handle = &m_rgc;
    g->InitializeDrawingMask(&handle, 0, nullptr);
    tagPDDrawingMask m = g->GetDrawingMask(nullptr);
    ASSERT_NE(m.bits, nullptr);
    // Bits by hand: runs that start and end inside bytes, rows alike in
    // threes.
    const size_t bytes = PDMaskRowBytes(m.width);
    const uint8_t pattern[3][3] = {{0xF0, 0x0F, 0x3C}, {0x00, 0xA5, 0xFF}, {0x81, 0x00, 0x7E}};
    for (size_t y = 0; y < m.height; ++y) {
      for (size_t b = 0; b < bytes; ++b) m.bits[y * bytes + b] = pattern[y % 3][b % 3];
    }
    ASSERT_TRUE(g->SetDrawingMask(m, nullptr));
    g->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
    auto background = [](gfx::BitmapContext& b) {
      b.SetFillColor(gfx::Color{0.1, 0.3, 0.8, 1});
      b.FillRect(gfx::Rect{0, 0, 200, 100});
      b.SetFillColor(gfx::Color{1, 0.9, 0.2, 0.5});
      b.FillRect(gfx::Rect{20.5, 10.5, 150, 70});
    };
    // The frame through the mask path.
    gfx::BitmapContext got(200, 100, gfx::BitmapContext::Origin::kTopLeft);
    background(got);
    GraphicContext gc(&got, PDFloatRect{0, 0, 200, 100}, 0);
    GraphicContext* gh = &gc;
    g->DrawXP(&gh, 0, 0, nullptr, page);
    DvSetCurrentGC(nullptr);
    // The two passes on a page-sized buffer.
    gfx::BitmapContext want(200, 100, gfx::BitmapContext::Origin::kTopLeft);
    background(want);
    gfx::BitmapContext buffer(200, 100, gfx::BitmapContext::Origin::kTopLeft);
    GraphicContext bc(&buffer, PDFloatRect{0, 0, 200, 100}, 0);
    GraphicContext* bh = &bc;
    bc.SetCurrentGC();
    g->DrawXP(&bh, 0, static_cast<tagPDAnimObject*>(nullptr), nullptr);
    DvSetCurrentGC(nullptr);
    tagPDRect R = g->GetCurDrawingRectWithOrgRotation(nullptr);
    GraphicContext* mh = &gc;
    PDRectLPtoDP(&mh, &R);
    DvSetCurrentGC(nullptr);
    ASSERT_EQ(R.right - R.left, m.width);
    ASSERT_EQ(R.bottom - R.top, m.height);
    ASSERT_TRUE(gfx::ClearUnderMask(buffer, std::span<const uint8_t>(m.bits, bytes * m.height), m.width, m.height,
                                    bytes, R.left, R.top));
    const gfx::Rect area = gfx::Rect{double(std::max(R.left, 0)), double(std::max(R.top, 0)),
                                     double(std::min(R.right, 200) - std::max(R.left, 0)),
                                     double(std::min(R.bottom, 100) - std::max(R.top, 0))};
    gfx::ImageDraw how;
    how.smooth = false;
    want.Save();
    want.ClipToRect(area);
    want.DrawImage(gfx::Rect{0, 0, 200, 100}, gfx::RetainedImage::ViewOf(buffer), how);
    want.Restore();
    const gfx::Image a = got.ToImage(), b = want.ToImage();
    int differ = 0, soft = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) {
        const auto p = a.PixelAt(x, y), q = b.PixelAt(x, y);
        differ += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a ? 1 : 0;
      }
    }
    const gfx::Image shown = buffer.ToImage();
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 200; ++x) soft += shown.PixelAt(x, y).a % 255 != 0 ? 1 : 0;
    }
    EXPECT_GT(soft, 100);  // the case blends
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(GroupDrawTest, TwentyMaskedGroupsShareOneBuffer) {
  std::vector<CPDShapeGroup*> groups;
  for (int i = 0; i < 20; ++i) {
    groups.push_back(Group(150 + 60 * i, 150, 600, 600));
    GiveMask(groups.back(), 52, 52);
  }
  for (int frame = 0; frame < 3; ++frame) {
    for (CPDShapeGroup* g : groups) g->DrawXP(&m_handle, 0, 0, nullptr, page);
  }
  EXPECT_EQ(PDAnimOffscreenCount(), 1u);
  EXPECT_EQ(Images().size(), 60u);
}

TEST_F(GroupDrawTest, OldTransparentBackgroundsClearTheFrameFirst) {
  struct Row {
    const char* name;
    int app;
    unsigned char version, kind, flags;
    bool clears;
  };
  const Row rows[] = {
      {"old presentation", 1, 99, 4, CPDShapeGroup::kFlagTransparent, true},
      {"version 100", 1, 100, 4, CPDShapeGroup::kFlagTransparent, false},
      {"other kind", 1, 99, 3, CPDShapeGroup::kFlagTransparent, false},
      {"no transparency flag", 1, 99, 4, 0, false},
      {"not a presentation", 2, 99, 4, CPDShapeGroup::kFlagTransparent, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    doc.OnSetAppType(r.app);
    doc.SetOriginalDocVersion(r.version);
    CPDShapeGroup* g = Group(150, 150, 1500, 750);
    g->GetPDShapeGroupStru().kind = r.kind;
    g->GetPDShapeGroupStru().flags = r.flags;
    m_rec.Clear();
    g->DrawXP(&m_handle, 0, nullptr, page);
    const bool cleared = m_rec.ops().size() > 2 && m_rec.ops()[0].kind == Op::kSave &&
                         m_rec.ops()[1].kind == Op::kSetBlendMode && m_rec.ops()[2].kind == Op::kFillRect &&
                         m_rec.ops()[2].rect == platform::gfx::Rect{0, 0, 200, 100};
    EXPECT_EQ(cleared, r.clears);
    // Fading, such a group is drawn through an off-screen, which it clears
    // instead of the page.
    g->ResetOpacity(0.5f, nullptr);
    m_rec.Clear();
    g->DrawXP(&m_handle, 0, 0, nullptr, page);
    EXPECT_EQ(Images().size(), r.clears ? 1u : 0u);
  }
}

TEST_F(GroupDrawTest, DrawingRectanglesUniteAndOrder) {
  PaintShape* s = nullptr;
  CPDShapeGroup* g = Group(150, 150, 1500, 750, &s);
  s->reversed = true;
  const tagPDRect r = g->GetCurDrawingRectWithOrgRotation();
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom, 600);
  tagPDAnimObject shape;
  shape.level = -2;
  const tagPDRect t = g->GetCurDrawingRectWithOrgRotation(&shape);
  EXPECT_EQ(t.left, 100);
  EXPECT_EQ(t.bottom, 600);
  tagPDAnimObject none;
  none.level = -4;
  const tagPDRect n = g->GetCurDrawingRectWithOrgRotation(&none);
  EXPECT_EQ(n.right, 0);
  // The original rectangle: the snapshot widened by 90.
  const tagPDRect o = g->GetOrgDrawingRectXP();
  EXPECT_EQ(o.left, 60);
  EXPECT_EQ(o.right, 150 + 1500 + 90);
}

TEST_F(GroupDrawTest, BesideRunningTargetsTheAnimatedPartsAreLeftOut) {
  CPDShapeGroup* g = Group(150, 150, 1500, 750, nullptr, AddTextBox(2));
  CPDShapeGroup* other = Group(150, 150, 1500, 750);
  tagPDAnimObject shapeOfG, textOfG, shapeOfOther;
  shapeOfG.group = g;
  shapeOfG.level = -2;
  textOfG.group = g;
  textOfG.level = -3;
  shapeOfOther.group = other;
  shapeOfOther.level = -1;
  g->DrawXP(&m_handle, 0, nullptr, PDAnimObjectList{&shapeOfG, &shapeOfOther}, page);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ops.Ops(), (std::vector<std::string>{"DrawXP"}));
  g->DrawXP(&m_handle, 0, nullptr, PDAnimObjectList{&textOfG}, page);
  EXPECT_EQ(log, (std::vector<std::string>{"shape"}));
  EXPECT_EQ(ops.calls.size(), 1u);
}

}  // namespace
