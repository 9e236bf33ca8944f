// End to end on cairo: a page's main sequence of real kinds (a group on a
// motion path, a group fading in and a text box wiped in word by word),
// started by a click and driven through the page's timer by the run
// loop's manual clock. Frames at chosen times pass coarse pixel checks;
// the last is the page drawn without animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/pdui/pd_cache_image_rep.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_filter_effect.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_format_objects.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

constexpr int kW = 200, kH = 120;  // pixels of 15 twips
constexpr int32_t kTwips = 15;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kGreen = gfx::Color::FromRgba8(0, 160, 0);
const tagPDColor kInk{0, 0, 200};
const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);

// Text drawn without a font engine: each character but a space a solid box
// of its advance and the font's height, in the text's colour.
int BoxText(void* gc, const tagPDPoint& origin, const tagPDPoint&, tagPDColor, tagPDColor colour,
            const PDTextParameter& p, unsigned char, CPDWbPage*) {
  auto* context = static_cast<GraphicContext*>(gc);
  gfx::Context* cg = context != nullptr ? context->GetCurrentGC() : nullptr;
  if (cg == nullptr || p.pFontDesc == nullptr || p.pText == nullptr) return 1;
  const double height = p.pFontDesc->GetPDFontDescriptorStru().nHeight;
  cg->Save();
  cg->SetFillColor(gfx::Color::FromRgba8(colour.red, colour.green, colour.blue));
  double x = origin.x;
  for (uint32_t i = 0; i < p.dwCount; ++i) {
    const double advance = p.pDelta != nullptr ? p.pDelta[i] : 0;
    if (p.pText[i] != L' ') cg->FillRect(gfx::Rect(x / kTwips, origin.y / kTwips, advance / kTwips, height / kTwips));
    x += advance;
  }
  cg->Restore();
  return 1;
}

// The other entries of the front: shapes here paint themselves.
template <class F>
struct Nothing;
template <class... A>
struct Nothing<int (*)(A...)> {
  static int Call(A...) { return 1; }
};
const PDDrawFront kBoxFront{&Nothing<decltype(&DrawPath)>::Call,   &Nothing<decltype(&DrawPattern)>::Call,
                            &Nothing<decltype(&DrawBitmap)>::Call, &Nothing<decltype(&DrawRegion)>::Call,
                            &Nothing<decltype(&DrawClip)>::Call,   &BoxText};

// Fills its frame in one colour, at the place and size its animated
// state gives it.
class SolidShape : public CPDShape {
 public:
  explicit SolidShape(gfx::Color c) : m_color(c) {}
  bool Draw(void* context, tagPDPoint at, CPDWbPage*) override {
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    gfx::Context* cg = gc != nullptr ? gc->GetCurrentGC() : nullptr;
    if (cg == nullptr) return false;
    Paint(*cg, at, GetShapeSize());
    return true;
  }
  void DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim, CPDWbPage*) override {
    const AnimFrame f = BeginDrawXP(original, anim);
    GraphicContext* gc = *static_cast<GraphicContext**>(context);
    if (f.draw && gc != nullptr && gc->GetCurrentGC() != nullptr) Paint(*gc->GetCurrentGC(), f.position, f.size);
  }

 private:
  void Paint(gfx::Context& cg, tagPDPoint at, tagPDSize size) const {
    cg.Save();
    cg.SetFillColor(m_color);
    cg.FillRect(gfx::Rect(double(at.x) / kTwips, double(at.y) / kTwips, double(size.cx) / kTwips,
                          double(size.cy) / kTwips));
    cg.Restore();
  }
  gfx::Color m_color;
};

// The page view's screen, which takes frames, and its cached page image,
// as the real view keeps it: a lock hands out a bitmap holding the
// borrower's picture.
class CachingViewer : public FakeViewer {
 public:
  using FakeViewer::FakeViewer;
  bool WbViewLockFocus() override { return true; }
  gfx::Context* GetScreenPtr(void*) override { return screen.get(); }
  gfx::Context* WbCacheImageLock(GraphicContext* gc) override {
    const PDFloatRect r = gc->GetRect();
    return m_cache.Lock(gfx::Rect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
  }
  unsigned long WbCacheImageUnlock(GraphicContext*) override {
    const gfx::RetainedImage image = m_cache.Unlock();
    return image.empty() ? 0 : PDNewImageHandle(image);
  }

 private:
  PDCacheImageRep m_cache;
};

// A frameless shape that shows only its text box.
class TextFrame : public CPDShape {
 public:
  bool Draw(void* context, tagPDPoint, CPDWbPage* page) override {
    CPDTextBox* box = GetCPDTextBox(page);
    if (box == nullptr) return false;
    box->Draw(context, page);
    return true;
  }
};

// The scene, in pixels.
constexpr tagPDRect kMoving{10, 10, 50, 50};  // red; 30 right and back
constexpr int32_t kMotionDx = 30;
constexpr tagPDRect kFading{120, 10, 160, 50};  // green
// "aaa bbb ccc" at (20, 80), 10 pixels a character, 20 high: the words
// cover x 20..50, 60..90 and 100..130.
constexpr int32_t kTextX = 20, kTextY = 80, kAdvancePx = 10, kTextHeightPx = 20;
constexpr int kWordX[3] = {20, 60, 100};
// Every word takes 400 ms; each starts one word's time after the one
// before it.
constexpr uint32_t kWordMs = 400;

tagPDRect Twips(tagPDRect r) { return {r.left * kTwips, r.top * kTwips, r.right * kTwips, r.bottom * kTwips}; }

class MainSequenceEndToEndTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    RegisterFormatObjects();
    RegisterTextObjects();
    PDRegisterAnimationBehaviors();
    PDSetDrawFront(&kBoxFront);
    page->SetPageFrame(kW * kTwips, kH * kTwips);
    viewer = std::make_unique<CachingViewer>(doc, kW, kH);
    PDSetViewer(viewer.get());
    viewer->screen->SetFillColor(gfx::Color::White());
    viewer->screen->FillRect(gfx::Rect(0, 0, kW, kH));
    doc.SetPresentationSettings(1);

    // The page's own background under the rest.
    AddSolid(Twips({0, 0, kW, kH}), gfx::Color::White(), 0)->GetPDShapeGroupStru().kind = 4;
    moving = AddSolid(Twips(kMoving), kRed, 1);
    fading = AddSolid(Twips(kFading), kGreen, 2);
    words = AddWords(3);
    Ready();
    plain = DrawPlain();

    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    page->SetPageTimeLine(tl.get());
    auto* sequence = new CPDSequence(tl.get());
    sequence->SetPDDocument(&doc);
    tl->SetMainSequence(sequence);
    // A click starts the path; the fade and the words go with it.
    AddEffect(sequence, moving, 1, 1000, {Motion()});
    AddEffect(sequence, fading, 2, 1000, {Visible(), Filter({CPDFilterEffect::kFade, 0, 1})});
    CPDEffect* wipe = AddEffect(sequence, words, 2, kWordMs, {Visible(), Filter({18, 23, 1})});
    tagPDEffectInformation& by = wipe->GetPDEffectStru().information;
    by.iterateType = 2;  // by word
    by.iterateDelay = 100;  // percent of a word's time
    by.paragraphLevel = 0;
    by.shapeIncluded = 0;
    page->InitializeShapeGroupXP();
  }
  void TearDown() override {
    page->SetPageTimeLine(nullptr);
    tl.reset();
    PDSetDrawFront(nullptr);
    PageViewTest::TearDown();
  }

  CPDShapeGroup* AddSolid(tagPDRect r, gfx::Color color, unsigned short z) {
    auto* shape = new SolidShape(color);
    AddShape(shape, AddFill(1, {1, 1, 1}), AddLine(0));
    shape->SetShapeType(0);
    shape->SetShapeSize(tagPDSize{r.right - r.left, r.bottom - r.top});
    shape->SetShapePosition(tagPDPoint{r.left, r.top});
    CPDShapeGroup* g = AddGroup({shape});
    g->GetShapeItemAt(0)->x = r.left;
    g->GetShapeItemAt(0)->y = r.top;
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.zOrder = z;
    rec.position = tagPDPoint{r.left, r.top};
    rec.size = tagPDSize{r.right - r.left, r.bottom - r.top};
    return g;
  }
  // A group of one frameless shape whose text box holds one paragraph of
  // n words of three letters.
  CPDShapeGroup* AddWords(int n) {
    std::wstring s;
    for (int i = 0; i < n; ++i) s += (i > 0 ? L" " : L"") + std::wstring(3, wchar_t(L'a' + i));
    CPDText* text = AddText(s, kTextX * kTwips, kTextY * kTwips, 0, 0, kTextHeightPx * kTwips, kAdvancePx * kTwips);
    tagPDText rec = text->GetPDTextStru();
    rec.foreColor = kInk;
    text->SetPDTextStru(rec);
    auto* paragraph = new CPDParagraph;
    paragraph->SetPDDocument(&doc);
    tagPDParagraph prec{};
    prec.level = 1;
    prec.bulletFormat.pictureId = 0xFFFFFFFFu;
    prec.runCount = 1;
    paragraph->SetPDParagraphStru(prec);
    const tagPDTextRun run{0, 0, 0, 0, 0, static_cast<uint32_t>(text->GetObjectID())};
    paragraph->SetExtraData(&run, 1, nullptr, 0);
    const uint32_t paragraphId = Add(paragraph);
    auto* box = new CPDTextBox;
    auto* ids = static_cast<unsigned char*>(PDAllocMem(4));
    const pdobjtest::Bytes id = pdshapetest::U32(paragraphId);
    std::copy(id.begin(), id.end(), ids);
    tagPDTextBox brec{};
    brec.paragraphCount = 1;
    box->SetPDTextBoxStru(brec);
    box->SetExtraData(ids, 4);
    const uint32_t boxId = Add(box);
    const tagPDRect frame = Twips({kTextX, kTextY, kTextX + 12 * kAdvancePx, kTextY + kTextHeightPx});
    CPDShape* shape = AddShape(new TextFrame, AddFill(0, {1, 1, 1}), AddLine(0), boxId);
    shape->SetShapeSize(tagPDSize{frame.right - frame.left, frame.bottom - frame.top});
    shape->SetShapePosition(tagPDPoint{frame.left, frame.top});
    CPDShapeGroup* g = AddGroup({shape});
    g->GetPDShapeGroupStru().zOrder = 3;
    g->GetPDShapeGroupStru().position = tagPDPoint{frame.left, frame.top};
    g->GetPDShapeGroupStru().size = tagPDSize{frame.right - frame.left, frame.bottom - frame.top};
    g->GetShapeItemAt(0)->x = frame.left;
    g->GetShapeItemAt(0)->y = frame.top;
    shape->GetCPDTextBox(nullptr);
    return g;
  }
  // Out and back along a straight path, so that the page ends as it began.
  CPDIDObject* Motion() {
    auto* m = new CPDMotionEffect;
    const tagPDRect r = Twips(kMoving);
    const tagPDPoint16 path[3] = {{int16_t(r.left), int16_t(r.top)},
                                  {int16_t(r.left + kMotionDx * kTwips), int16_t(r.top)},
                                  {int16_t(r.left), int16_t(r.top)}};
    auto* points = static_cast<tagPDPoint16*>(PDAllocMem(sizeof(path)));
    std::copy(path, path + 3, points);
    auto* types = static_cast<uint8_t*>(PDAllocMem0(3));
    m->SetPathData(points, sizeof(path), types, 3);
    m->GetPDMotionEffectStru().pointCount = 3;
    return m;
  }
  CPDIDObject* Filter(tagPDFilterEffect rec) {
    auto* f = new CPDFilterEffect;
    f->SetPDFilterEffectStru(rec);
    return f;
  }
  // What an entrance shows its target with from its start on.
  CPDIDObject* Visible() {
    auto* set = new CPDSetEffect;
    tagPDSetEffect rec;
    rec.propertyCode = 8;  // visibility
    rec.toValue.type = PDVT_BOOL;
    rec.toValue.byValue = 1;
    set->SetPDSetEffectStru(rec);
    return set;
  }
  // An effect on the group with one behaviour of each kind, as long as
  // the effect.
  CPDEffect* AddEffect(CPDSequence* sequence, CPDShapeGroup* target, uint8_t trigger, uint32_t ms,
                       std::vector<CPDIDObject*> kinds) {
    auto* e = new CPDEffect(sequence);
    e->SetPDDocument(&doc);
    tagPDEffect& r = e->GetPDEffectStru();
    r.targetID = static_cast<uint32_t>(target->GetObjectID());
    r.effectIndex = static_cast<uint16_t>(sequence->GetEffectCount());
    r.timing.triggerType = trigger;
    r.timing.duration = ms;
    r.timing.repeatCount = 1;
    r.timing.speed = 1000;
    for (CPDIDObject* kind : kinds) {
      auto* b = new CPDAnimationBehavior(e);
      b->SetPDDocument(&doc);
      tagPDAnimationBehavior rec;
      rec.kind = dynamic_cast<CPDMotionEffect*>(kind) != nullptr ? PDBEHAVIOR_MOTION
                 : dynamic_cast<CPDSetEffect*>(kind) != nullptr  ? PDBEHAVIOR_SET
                                                                 : PDBEHAVIOR_FILTER;
      rec.timing.duration = ms;
      rec.timing.repeatCount = 1;
      rec.timing.speed = 1000;
      b->SetPDAnimationBehaviorStru(rec);
      kind->SetPDDocument(&doc);
      b->SetBehaviorEffect(kind);
      e->AddBehavior(b);
    }
    r.behaviorCount = static_cast<uint16_t>(kinds.size());
    sequence->AddEffect(e);
    sequence->SetPDSequenceStru(tagPDSequence{static_cast<uint16_t>(r.effectIndex + 1)});
    return e;
  }
  // The page as it is drawn without animation, on a bitmap like the
  // screen's.
  gfx::Image DrawPlain() {
    gfx::BitmapContext bitmap(kW, kH, gfx::BitmapContext::Origin::kTopLeft);
    bitmap.SetFillColor(gfx::Color::White());
    bitmap.FillRect(gfx::Rect(0, 0, kW, kH));
    GraphicContext gc(&bitmap, PDFloatRect{0, 0, float(kW), float(kH)}, 0);
    GraphicContext* handle = &gc;
    for (CPDShapeGroup* g : page->GetShapeGroups()) g->Draw(&handle, page);
    DvSetCurrentGC(nullptr);
    return bitmap.ToImage();
  }
  // The page shown, its background images made as the page view makes
  // them, and the animation ready to take its first click.
  void Show() {
    tl->InitializeAnimation();
    gfx::BitmapContext* white = CreateGCBitmap(nullptr, kW, kH);
    white->SetFillColor(gfx::Color::White());
    white->FillRect(gfx::Rect(0, 0, kW, kH));
    page->SetRealBackgroundBitmap(new GraphicContext(white, PDFloatRect{0, 0, float(kW), float(kH)}, 1));
    const unsigned long image = PDNewImageHandle(white->Snapshot());
    tl->SetBackgroundBitmap(image, 0);
    DeleteGCObject(image);
    tl->PrepareAnimation();
    tl->RebuildBackground();
    page->StartTimer();
  }
  // The screen when the clock reaches ms after the click, the page's
  // timer having fired every period on the way.
  gfx::Image At(uint32_t ms) {
    while (m_nNow < ms) {
      const uint32_t step = std::min<uint32_t>(CPDTimeLine::kTimerPeriodMs, ms - m_nNow);
      Advance(static_cast<long>(step));
      m_nNow += step;
      page->OnTimerXP(&view, 200001, 0);
    }
    return viewer->screen->ToImage();
  }
  // Pixel (x, y) of the page, y down, on a y-up bitmap.
  static gfx::Image::Pixel Px(const gfx::Image& image, int x, int y) { return image.PixelAt(x, y); }
  static bool Near(gfx::Image::Pixel p, gfx::Color c, int tolerance = 3) {
    auto near = [&](uint8_t v, double want) { return std::abs(int(v) - int(want * 255 + 0.5)) <= tolerance; };
    return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b);
  }
  // Of word w, its left end and its right end: 'B' ink, '.' the page.
  static std::string Word(const gfx::Image& image, int w) {
    const int y = kTextY + kTextHeightPx / 2;
    std::string s;
    for (int x : {kWordX[w] + 2, kWordX[w] + 27}) {
      const gfx::Image::Pixel p = Px(image, x, y);
      s += Near(p, kBlue) ? 'B' : Near(p, gfx::Color::White()) ? '.' : '?';
    }
    return s;
  }

  std::unique_ptr<CPDTimeLine> tl;
  CPDShapeGroup* moving = nullptr;
  CPDShapeGroup* fading = nullptr;
  CPDShapeGroup* words = nullptr;
  gfx::Image plain;
  uint32_t m_nNow = 0;
};

TEST_F(MainSequenceEndToEndTest, FramesAfterAClickAndTheLastIsThePagePlain) {
  ASSERT_TRUE(Near(Px(plain, 30, 30), kRed));
  ASSERT_TRUE(Near(Px(plain, 140, 30), kGreen));
  for (int w = 0; w < 3; ++w) ASSERT_EQ(Word(plain, w), "BB") << w;

  Show();
  ASSERT_TRUE(Space());
  // The effects start on the timer's first tick after the click; each
  // word then has its 400 ms, one after another.
  const gfx::Image wordZero = At(230);
  EXPECT_EQ(Word(wordZero, 0), "B.");  // wiped in from its left half way
  EXPECT_EQ(Word(wordZero, 1), "..");
  EXPECT_EQ(Word(wordZero, 2), "..");

  const gfx::Image half = At(530);
  // Half way along its path the moving group is at the far end of it.
  EXPECT_TRUE(Near(Px(half, kMoving.left + kMotionDx + 2, 30), kRed));
  EXPECT_TRUE(Near(Px(half, kMoving.right + kMotionDx - 3, 30), kRed));
  EXPECT_TRUE(Near(Px(half, kMoving.left + 3, 30), gfx::Color::White()));
  // The fading group is part way between the page and its colour.
  const gfx::Image::Pixel faded = Px(half, 140, 30);
  EXPECT_GT(int(faded.r), 30);
  EXPECT_LT(int(faded.r), 225);
  EXPECT_GT(int(faded.g), 160);
  EXPECT_EQ(Word(half, 0), "BB");

  const gfx::Image wordOne = At(630);
  EXPECT_EQ(Word(wordOne, 0), "BB");
  EXPECT_EQ(Word(wordOne, 1), "B.");
  EXPECT_EQ(Word(wordOne, 2), "..");

  const gfx::Image wordTwo = At(1030);
  EXPECT_EQ(Word(wordTwo, 1), "BB");
  EXPECT_EQ(Word(wordTwo, 2), "B.");
  // Back where it started, the moving group has left the far end.
  EXPECT_TRUE(Near(Px(wordTwo, kMoving.left + 3, 30), kRed));
  EXPECT_TRUE(Near(Px(wordTwo, kMoving.right + kMotionDx - 3, 30), gfx::Color::White()));

  const gfx::Image last = At(1500);
  EXPECT_FALSE(tl->IsInAnimating());
  ASSERT_EQ(last.width(), plain.width());
  ASSERT_EQ(last.height(), plain.height());
  // Small tolerance: the frames went through the cached page image.
  int differ = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const gfx::Image::Pixel g = last.PixelAt(x, y), w = plain.PixelAt(x, y);
      differ += std::abs(g.r - w.r) > 3 || std::abs(g.g - w.g) > 3 || std::abs(g.b - w.b) > 3 ? 1 : 0;
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
