// Time-line drawing: the areas refreshed around dirty rectangles, which
// groups a frame draws and in which order, the background rebuilt without
// what is animated, the repaints the sequences ask for and the snapshots.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/pdui/pd_cache_image_rep.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;
using Log = std::vector<std::string>;
using Op = gfx::RecordingContext::OpKind;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const gfx::Color kGreen = gfx::Color::FromRgba8(0, 200, 0);
const gfx::Color kWhite = gfx::Color::White();

bool Same(gfx::Image::Pixel p, gfx::Color c) {
  auto near = [](uint8_t v, double want) { return std::abs(int(v) - int(want * 255 + 0.5)) <= 2; };
  return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b) && p.a == 255;
}

// The page view as the time line sees it: memory contexts handed out in
// pixels (the time line counts its own in twips), the focus lock, the
// screen's current target, snapshots sent.
class DrawViewer : public FakeViewer {
 public:
  DrawViewer(CPDDocument& doc, int w, int h) : FakeViewer(doc, w, h) {}
  GraphicContext* CreateMemoryGC(void* view) override {
    GraphicContext* gc = FakeViewer::CreateMemoryGC(view);
    if (gc != nullptr) gc->SetMapMode(GraphicContext::kMapPixels);
    return gc;
  }
  bool WbViewLockFocus() override {
    messages.push_back(6014);
    return !failLock;
  }
  void WbViewUnLockFocus() override { messages.push_back(6015); }
  gfx::Context* GetScreenPtr(void*) override {
    return recorder != nullptr ? static_cast<gfx::Context*>(recorder) : screen.get();
  }
  void SetSnapshotCaptureAction(int action) override { captureActions.push_back(action); }
  bool ShouldSendSnapshot() override { return sendSnapshots; }
  void SendPDSnapshot(unsigned long image) override {
    ++sent;
    if (keepSnapshots) {
      kept.emplace_back(image, Pixels(image));
    } else {
      DeleteGCObject(image);
    }
  }
  ~DrawViewer() override {
    for (const auto& [image, pixels] : kept) DeleteGCObject(image);
  }
  // Premultiplied pixels of an image handle.
  static std::vector<uint8_t> Pixels(unsigned long image) {
    const gfx::RetainedImage* picture = PDImageOf(image);
    gfx::BitmapContext out(picture->width(), picture->height());
    out.DrawImage(gfx::Rect(0, 0, picture->width(), picture->height()), *picture);
    return out.PremultipliedRgba();
  }
  bool IsQsDoc(CPDDocument*) override { return quickStart; }
  // As the UI lends its cached page image when asked to: cleared, with the
  // borrowing context's picture drawn in.
  gfx::Context* WbCacheImageLock(GraphicContext* gc) override {
    if (lendsUIBitmaps) {
      messages.push_back(6086);
      const PDFloatRect r = gc->GetRect();
      return uiBitmaps.Lock(gfx::Rect(r.x, r.y, r.width, r.height), gc->GetCurrentGC());
    }
    if (!lendsPicture) return FakeViewer::WbCacheImageLock(gc);
    messages.push_back(6086);
    cache = std::make_unique<gfx::BitmapContext>(gc->GetRect().width, gc->GetRect().height, gfx::BitmapContext::Origin::kTopLeft);
    if (const auto* own = dynamic_cast<const gfx::BitmapContext*>(gc->GetCurrentGC())) {
      gfx::ImageDraw how;
      how.smooth = false;
      cache->DrawImage(gfx::Rect(0, 0, cache->width(), cache->height()), own->Snapshot(), how);
    }
    return cache.get();
  }
  // As the UI gives it back: an image sharing the lent bitmap's pixels.
  unsigned long WbCacheImageUnlock(GraphicContext* gc) override {
    if (!lendsUIBitmaps) return FakeViewer::WbCacheImageUnlock(gc);
    messages.push_back(6087);
    const gfx::RetainedImage image = uiBitmaps.Unlock();
    return image.empty() ? 0 : PDNewImageHandle(image);
  }

  bool failLock = false, sendSnapshots = false, quickStart = false, lendsPicture = false;
  // Lend through the UI's own bitmaps instead.
  bool lendsUIBitmaps = false;
  // Keep the snapshots sent, with their pixels when they arrived.
  bool keepSnapshots = false;
  std::vector<std::pair<unsigned long, std::vector<uint8_t>>> kept;
  PDCacheImageRep uiBitmaps;
  int sent = 0;
  std::vector<int> captureActions;
};

// What the groups' animated draws reach, named: "shape T" for a shape of
// group T drawn as it stands, "shape T:level" for one drawn for an animated
// object; "text T" and "text T:level" for its text box, "text T beside"
// for the box drawn beside the running objects. A shape drawn in its
// original state adds " original". The shapes paint as the page view's
// painting shapes do, at their item's placement.
class XPShape : public PaintingShape {
 public:
  XPShape(std::string tag, gfx::Color color, Log* log)
      : PaintingShape(tag, color, nullptr), m_tag(std::move(tag)), m_pLog(log) {}
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override {
    std::string what = "shape " + m_tag;
    if (anim != nullptr) what += ":" + std::to_string(anim->level);
    if (original != 0) what += " original";
    m_pLog->push_back(what);
    Draw(context, offset, page);
  }

 private:
  std::string m_tag;
  Log* m_pLog;
};

class LogTextOps : public CPDTextBoxAnimOps {
 public:
  explicit LogTextOps(Log* log) : m_prev(&PDTextBoxAnimOps()), m_pLog(log) { PDSetTextBoxAnimOps(this); }
  ~LogTextOps() override { PDSetTextBoxAnimOps(m_prev); }
  void DrawXP(CPDTextBox& b, void*, uint8_t, tagPDAnimObject* t, CPDWbPage*) override {
    m_pLog->push_back("text " + boxes[&b] + (t != nullptr ? ":" + std::to_string(t->level) : std::string()));
  }
  void DrawXP(CPDTextBox& b, void*, uint8_t, const PDAnimObjectList&, CPDWbPage*) override {
    m_pLog->push_back("text " + boxes[&b] + " beside");
  }
  std::map<CPDTextBox*, std::string> boxes;

 private:
  CPDTextBoxAnimOps* m_prev;
  Log* m_pLog;
};

// The log of what was drawn, with the text boxes' side installed.
struct DrawnParts {
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
  Log log;
  LogTextOps text{&log};
};

class TimeLineDrawTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    dv = std::make_unique<DrawViewer>(doc, kWidth, kHeight);
    PDSetViewer(dv.get());
  }
  void TearDown() override {
    tl.reset();
    PDSetViewer(nullptr);
    dv.reset();
    PageViewTest::TearDown();
  }

  // A group of one painted shape, with a text box of two paragraphs when
  // asked; z-order is the order of adding.
  CPDShapeGroup* Group(const std::string& tag, tagPDRect r, gfx::Color c, bool text = false, bool glass = false) {
    auto* shape = new XPShape(tag, c, &parts.log);
    shape->SetShapeFillID(Fill(0));
    shape->SetShapeStrokeLineID(AddLine(1));
    shape->SetTextBoxID(CPDShape::kNoID);
    Add(shape, PDOBJSET_SHAPE);
    shape->SetShapeSize(tagPDSize{r.right - r.left, r.bottom - r.top});
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    g->AddShapeItem(new tagPDShapeItem{r.left, r.top, shape});
    shape->SetShapePosition(tagPDPoint{r.left, r.top});
    tagPDShapeGroup& rec = g->GetPDShapeGroupStru();
    rec.zOrder = static_cast<unsigned short>(groups++);
    rec.position = tagPDPoint{r.left, r.top};
    rec.size = tagPDSize{r.right - r.left, r.bottom - r.top};
    if (text) {
      auto* box = new CPDTextBox;
      shape->SetTextBoxID(AddTextBox(2, box));
      parts.text.boxes[box] = tag;
    }
    g->SetTransparencyFlag(glass);
    return g;
  }
  // The time line over the page's groups with both background images (a
  // white page), prepared.
  void Start() {
    Ready();
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    tl->InitializeDrawingObjects(page->GetShapeGroups());
    const unsigned long white = Image(kWhite);
    tl->SetRealBackgroundBitmap(white);
    tl->SetBackgroundBitmap(white, 0);
    DeleteGCObject(white);
  }
  unsigned long Image(gfx::Color c) {
    gfx::BitmapContext b(kWidth, kHeight, gfx::BitmapContext::Origin::kTopLeft);
    b.SetFillColor(c);
    b.FillRect(gfx::Rect(0, 0, kWidth, kHeight));
    return PDNewImageHandle(b.Snapshot());
  }
  // A dirty rectangle given in pixels, recorded as the page records them:
  // in twips, 15 a pixel at zoom 1.
  void Dirty(tagPDRect r) {
    tagPDRect twips{r.left * 15, r.top * 15, r.right * 15, r.bottom * 15};
    tl->AddOneDirtyRect(&twips);
  }
  void DirtyTwips(tagPDRect r) { tl->AddOneDirtyRect(&r); }
  static gfx::Image::Pixel At(GraphicContext* gc, int x, int y) {
    auto* b = dynamic_cast<gfx::BitmapContext*>(gc->GetCurrentGC());
    return b->ToImage().PixelAt(x, y);
  }
  std::vector<gfx::Rect> ScreenImages(const gfx::RecordingContext& r) const {
    std::vector<gfx::Rect> out;
    for (const auto& op : r.OpsOfKind(Op::kDrawImage)) out.push_back(op.rect);
    return out;
  }

  std::unique_ptr<DrawViewer> dv;
  DrawnParts parts;
  int groups = 0;
  std::unique_ptr<CPDTimeLine> tl;
};

TEST_F(TimeLineDrawTest, PreparedResourcesAreReleasedByFinish) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Start();
  EXPECT_TRUE(tl->IsAnimationPrepared());
  EXPECT_NE(tl->GetOffscreenBitmap(), 0u);
  tl->FinishAnimation();
  EXPECT_FALSE(tl->IsAnimationPrepared());
  EXPECT_FALSE(tl->HasOffscreenGC());
  EXPECT_EQ(dv->released, 1);  // the screen context goes back to the viewer
  // Without a view nothing is made.
  doc.RemoveView(&view);
  tl->PrepareAnimation();
  EXPECT_FALSE(tl->HasOffscreenGC());
  doc.AddView(&view);
}

TEST_F(TimeLineDrawTest, DirtyRectangleRefreshesItsGrownAreaLimitedToTheClip) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Start();
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  dv->recorder = &recorder;
  // The background context shows red, the off-screen frame white.
  gfx::Context* bg = tl->GetBackgroundGC()->GetCurrentGC();
  bg->SetFillColor(kRed);
  bg->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
  Dirty({10, 10, 20, 20});
  dv->messages.clear();
  tl->Animate();
  // (10, 10, 20, 20) grown by 15 is (-5, -5, 35, 35); the page ends at
  // 40 x 30.
  GraphicContext* off = tl->GetOffscreenGC();
  EXPECT_TRUE(Same(At(off, 0, 0), kRed));
  EXPECT_TRUE(Same(At(off, 34, 29), kRed));
  EXPECT_TRUE(Same(At(off, 35, 10), kWhite));
  EXPECT_EQ(ScreenImages(recorder), (std::vector<gfx::Rect>{gfx::Rect(0, 0, 35, 30)}));
  EXPECT_EQ(dv->messages, (std::vector<int>{6014, 6015}));
  EXPECT_EQ(dv->annotations, 1);
  EXPECT_TRUE(tl->GetDirtyRects().empty());
}

TEST_F(TimeLineDrawTest, TickWithoutDirtyRectanglesDrawsNothingAndSendsNoSnapshot) {
  Group("page", {0, 0, 600, 450}, kWhite);
  CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
  Start();
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  dv->recorder = &recorder;
  dv->sendSnapshots = true;
  dv->messages.clear();
  tl->Animate();
  EXPECT_TRUE(recorder.ops().empty());
  EXPECT_TRUE(parts.Take().empty());
  EXPECT_TRUE(dv->messages.empty());
  EXPECT_EQ(dv->sent, 0);
  EXPECT_TRUE(dv->captureActions.empty());
  // With one, the frame is drawn and one snapshot goes out.
  Dirty({10, 10, 20, 20});
  tl->Animate();
  EXPECT_EQ(parts.Take(), (Log{"shape a:-1"}));
  EXPECT_EQ(dv->sent, 1);
  EXPECT_EQ(dv->captureActions, (std::vector<int>{3}));
  EXPECT_EQ(recorder.OpsOfKind(Op::kDrawImage).size(), 1u);
}

TEST_F(TimeLineDrawTest, FrameDrawsAnimatedGroupsAndWhatLiesAboveThem) {
  struct Case {
    int32_t level;
    Log drawn;
  };
  // The animated group has a shape and text. Above it: one group touching
  // the dirty rectangle by an edge, one apart from it, one apart with a
  // transparency fill. Below it one static group; the bottom group is the
  // page's background.
  const Case cases[] = {
      // The shape alone goes below the static text.
      {PDANIM_LEVEL_SHAPE, {"shape anim:-2", "text anim beside", "shape touch", "shape glass"}},
      // A paragraph goes over the static shape and the other paragraphs.
      {0, {"shape anim", "text anim beside", "text anim:0", "shape touch", "shape glass"}},
      // All the text animated: the static shape is not drawn again.
      {PDANIM_LEVEL_ALL_TEXT, {"text anim:-3", "shape touch", "shape glass"}},
      {PDANIM_LEVEL_WHOLE, {"shape anim:-1", "text anim:-1", "shape touch", "shape glass"}},
  };
  Group("page", {0, 0, 600, 450}, kWhite);
  Group("below", {0, 0, 300, 300}, kGreen);
  CPDShapeGroup* anim = Group("anim", {100, 100, 200, 200}, kRed, true);
  Group("touch", {200, 50, 300, 150}, kGreen);
  Group("apart", {400, 300, 500, 400}, kGreen);
  Group("glass", {400, 300, 500, 400}, kGreen, false, true);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    tagPDAnimObject o{anim, c.level};
    tl->AddOneAnimObject(&o);
    DirtyTwips({100, 100, 200, 200});
    parts.Take();
    tl->Animate();
    EXPECT_EQ(parts.Take(), c.drawn);
    tl->RemoveOneAnimObject(&o);
  }
  // Nothing animated: the frame only restores and copies.
  DirtyTwips({100, 100, 200, 200});
  tl->Animate();
  EXPECT_TRUE(parts.Take().empty());
}

TEST_F(TimeLineDrawTest, AnimatedDrawPicksTheEffectPathByStatus) {
  struct Case {
    unsigned char status, original, plain;
    std::string drawn;
  };
  const Case cases[] = {
      {0, 0, 0, "shape g:-1"},
      {7, 0, 1, "shape g:-1 original"},  // plain: no effect path, the object as it was
      {7, 1, 0, "shape g original"},     // the whole group as it was
  };
  CPDShapeGroup* g = Group("g", {150, 150, 300, 300}, kRed);
  Start();
  GraphicContext* gc = tl->GetOffscreenGC();
  tagPDAnimObject o{g, PDANIM_LEVEL_WHOLE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    g->SetAnimStatus(7, 0, &o);
    g->SetAnimStatus(c.status, 1, &o);
    g->DrawXP(&gc, c.original, c.plain, &o, page);
    EXPECT_EQ(parts.Take(), (Log{c.drawn}));
  }
  EXPECT_TRUE(g->ArePropertiesSaved());
  g->SetAnimStatus(7, 0, &o);
  // A skewed group takes the skew path, which draws the group over the
  // widened rectangle.
  gc->GetCurrentGC()->SetFillColor(kWhite);
  gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
  g->ResetSkew(150, 0, &o);
  g->DrawXP(&gc, 0, 0, &o, page);
  EXPECT_EQ(parts.Take(), (Log{"shape g:-1"}));
  EXPECT_TRUE(Same(At(gc, 15, 15), kRed));
  EXPECT_TRUE(Same(At(gc, 25, 15), kWhite));
  g->ResetSkew(0, 0, &o);
  // Half transparent: the opacity path lays the group at half strength.
  gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
  g->ResetOpacity(0.5f, &o);
  g->DrawXP(&gc, 0, 0, &o, page);
  EXPECT_EQ(parts.Take(), (Log{"shape g:-1"}));
  EXPECT_TRUE(Same(At(gc, 15, 15), gfx::Color::FromRgba8(228, 128, 128)));
  g->ResetOpacity(1.0f, &o);
  // The shape alone of a group stored without width draws nothing; the
  // whole group still does.
  g->GetPDShapeGroupStru().size.cx = 0;
  for (int32_t level : {PDANIM_LEVEL_SHAPE, PDANIM_LEVEL_NEITHER}) {
    tagPDAnimObject part{g, level};
    g->DrawXP(&gc, 0, 0, &part, page);
  }
  EXPECT_TRUE(parts.Take().empty());
  g->DrawXP(&gc, 0, 0, &o, page);
  EXPECT_EQ(parts.Take(), (Log{"shape g:-1"}));
}

TEST_F(TimeLineDrawTest, DrawingRectangleIsWidenedByASkewThatIsNotAWholeTurn) {
  CPDShapeGroup* g = Group("g", {100, 100, 300, 200}, kRed, true);
  Ready();
  const tagPDRect plain = g->GetCurDrawingRectXP(0);
  ASSERT_TRUE(IsNotNullRect(&plain));
  const tagPDRect skewed = RectSkewX(&plain, 15.0f);
  ASSERT_GT(skewed.right, plain.right);
  struct Case {
    int16_t skew;
    tagPDRect want;
  };
  const Case cases[] = {{0, plain}, {3600, plain}, {-3600, plain}, {150, skewed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skew);
    g->ResetSkew(c.skew, 0, nullptr);
    const tagPDRect got = g->GetCurDrawingRectXP(1);
    EXPECT_TRUE(RectEqual(&got, &c.want)) << got.left << " " << got.top << " " << got.right << " " << got.bottom;
  }
  g->ResetSkew(150, 0, nullptr);
  const tagPDRect without = g->GetCurDrawingRectXP(0);
  EXPECT_TRUE(RectEqual(&without, &plain));
}

TEST_F(TimeLineDrawTest, RebuildLeavesOutTheAnimatedPartsAndLaterTransparentGroups) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Group("glass below", {0, 0, 100, 100}, kGreen, false, true);
  CPDShapeGroup* anim = Group("anim", {100, 100, 200, 200}, kRed, true);
  Group("above", {200, 50, 300, 150}, kGreen);
  Group("glass", {400, 300, 500, 400}, kGreen, false, true);
  Start();
  tagPDAnimObject o{anim, PDANIM_LEVEL_SHAPE};
  tl->AddOneAnimObject(&o);
  // The old picture is kept alive, so a new one cannot take its place.
  ASSERT_NE(PDImageOf(tl->GetBackgroundBitmap()), nullptr);
  const platform::gfx::RetainedImage before = *PDImageOf(tl->GetBackgroundBitmap());
  dv->messages.clear();
  tl->RebuildBackground();
  // From the first content group: the transparent group below the animated
  // one is drawn, the animated shape is not, its text is.
  EXPECT_EQ(parts.Take(), (Log{"shape glass below", "text anim beside", "shape above"}));
  EXPECT_EQ(dv->messages, (std::vector<int>{6086, 6087}));
  ASSERT_NE(PDImageOf(tl->GetBackgroundBitmap()), nullptr);
  EXPECT_NE(PDImageOf(tl->GetBackgroundBitmap())->impl(), before.impl());
  EXPECT_NE(page->GetCurrentSnapShot(), 0u);
  EXPECT_NE(page->GetCurrentSnapShot(), tl->GetBackgroundBitmap());
  // Nothing animated: every group whole, from the first content group.
  tl->RemoveOneAnimObject(&o);
  page->SetFirstContentGroupIndex(3);
  tl->RebuildBackground();
  EXPECT_EQ(parts.Take(), (Log{"shape above", "shape glass"}));
}

TEST_F(TimeLineDrawTest, AnimatedGroupAtIndexZeroIsComposedFromTheFirstContentGroup) {
  CPDShapeGroup* a = Group("a", {0, 0, 100, 100}, kRed);
  Group("b", {50, 50, 150, 150}, kGreen);
  Start();
  page->SetFirstContentGroupIndex(0);
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  Dirty({0, 0, 100, 100});
  tl->Animate();
  EXPECT_EQ(parts.Take(), (Log{"shape a:-1", "shape b"}));
}

TEST_F(TimeLineDrawTest, ManyGroupsComposeInTheCachedPageImage) {
  Group("page", {0, 0, 600, 450}, kWhite);
  CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
  Start();
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  dv->recorder = &recorder;
  const unsigned long before = tl->GetOffscreenBitmap();
  Dirty({4, 4, 10, 10});
  dv->messages.clear();
  dv->sendSnapshots = true;
  tl->Animate();
  EXPECT_EQ(dv->messages, (std::vector<int>{6086, 6087, 6014, 6015}));
  // The cached image comes back as the off-screen image; the frame reaches
  // the screen from it.
  EXPECT_NE(tl->GetOffscreenBitmap(), before);
  EXPECT_EQ(ScreenImages(recorder), (std::vector<gfx::Rect>{gfx::Rect(0, 0, 25, 25)}));
  EXPECT_EQ(dv->sent, 1);
  // The off-screen context has its own target back.
  EXPECT_NE(tl->GetOffscreenGC()->GetCurrentGC(), dv->cache.get());
  EXPECT_NE(dynamic_cast<gfx::BitmapContext*>(tl->GetOffscreenGC()->GetCurrentGC()), nullptr);
}

TEST_F(TimeLineDrawTest, ScreenContextFollowsTheViewsScreenAndAFailedLockSkipsTheCopy) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Start();
  const int made = dv->screenContexts;
  Dirty({0, 0, 5, 5});
  tl->Animate();
  EXPECT_EQ(dv->screenContexts, made);  // same screen: kept
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  dv->recorder = &recorder;
  Dirty({0, 0, 5, 5});
  tl->Animate();
  EXPECT_EQ(dv->screenContexts, made + 1);
  EXPECT_EQ(tl->GetScreenGC()->GetCurrentGC(), &recorder);
  EXPECT_EQ(recorder.OpsOfKind(Op::kDrawImage).size(), 1u);
  dv->failLock = true;
  Dirty({0, 0, 5, 5});
  tl->Animate();
  EXPECT_EQ(recorder.OpsOfKind(Op::kDrawImage).size(), 1u);
  EXPECT_TRUE(tl->GetDirtyRects().empty());
}

TEST_F(TimeLineDrawTest, RepaintsTheSequencesAskFor) {
  Group("page", {0, 0, 600, 450}, kWhite);
  CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
  Ready();
  tl = std::make_unique<CPDTimeLine>(page);
  tl->SetPDDocument(&doc);
  tl->InitializeDrawingObjects(page->GetShapeGroups());
  tl->PrepareAnimation();
  // Without the background images the rectangles wait.
  Dirty({0, 0, 5, 5});
  tl->RestoreDisplay();
  tl->UpdateDirty();
  EXPECT_EQ(tl->GetDirtyRects().size(), 1u);
  EXPECT_TRUE(parts.Take().empty());
  const unsigned long white = Image(kWhite);
  tl->SetRealBackgroundBitmap(white);
  tl->SetBackgroundBitmap(white, 0);
  DeleteGCObject(white);

  // With an animated object the update only rebuilds; the next tick paints.
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  dv->messages.clear();
  tl->UpdateDirty();
  EXPECT_EQ(parts.Take(), (Log{}));  // the whole group is animated
  EXPECT_EQ(dv->messages, (std::vector<int>{6086, 6087}));
  EXPECT_EQ(tl->GetDirtyRects().size(), 1u);
  tl->RemoveOneAnimObject(&o);
  // Without one it repaints at once and sends a snapshot.
  dv->sendSnapshots = true;
  dv->messages.clear();
  tl->UpdateDirty();
  EXPECT_EQ(parts.Take(), (Log{"shape a"}));
  EXPECT_EQ(dv->messages, (std::vector<int>{6086, 6087, 6014, 6015}));
  EXPECT_TRUE(tl->GetDirtyRects().empty());
  EXPECT_EQ(dv->sent, 1);
  // The quick-start document's repaint only forgets the rectangles.
  dv->quickStart = true;
  Dirty({0, 0, 5, 5});
  dv->messages.clear();
  tl->RestoreDisplay();
  EXPECT_TRUE(dv->messages.empty());
  EXPECT_TRUE(tl->GetDirtyRects().empty());
  dv->quickStart = false;
  Dirty({0, 0, 5, 5});
  tl->RestoreDisplay();
  EXPECT_EQ(parts.Take(), (Log{"shape a"}));
  EXPECT_EQ(dv->sent, 1);  // no snapshot from a restore
}

TEST_F(TimeLineDrawTest, NewBackgroundWithRebuildIsRebuiltAtOnce) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Group("a", {60, 60, 150, 150}, kRed);
  Start();
  parts.Take();
  const unsigned long green = Image(kGreen);
  tl->SetBackgroundBitmap(green, 1);
  DeleteGCObject(green);
  EXPECT_EQ(parts.Take(), (Log{"shape a"}));
  EXPECT_TRUE(tl->IsAnimationPrepared());
}

TEST_F(TimeLineDrawTest, BackgroundStaysValidAfterThePageReplacesItsSnapshot) {
  // The centred page view turns every image it is given into a new one and
  // frees the one given.
  dv->centred = true;
  dv->canvas = PDFloatSize{float(kWidth), float(kHeight)};
  dv->pageView = &view;
  Group("page", {0, 0, 600, 450}, kWhite);
  CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
  Start();
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  tl->RebuildBackground();
  page->SetCurrentSnapShot(0);
  for (int i = 0; i < 2; ++i) {
    Dirty({0, 0, 20, 20});
    tl->Animate();
    tl->RebuildBackground();
  }
  EXPECT_NE(tl->GetBackgroundBitmap(), 0u);
  EXPECT_EQ(PDImageOf(tl->GetBackgroundBitmap())->width(), kWidth);
}

}  // namespace

namespace {

TEST_F(TimeLineDrawTest, CopiesUseTheirMargins) {
  Group("page", {0, 0, 600, 450}, kWhite);
  Start();
  auto paint = [](GraphicContext* gc, gfx::Color c) {
    gc->GetCurrentGC()->SetFillColor(c);
    gc->GetCurrentGC()->FillRect(gfx::Rect(0, 0, kWidth, kHeight));
  };
  struct Case {
    const char* what;
    bool toBackground;
    bool single;
    int reach;  // the last pixel column painted right of the rectangle
  };
  // Dirty (10, 10, 12, 12): the background takes it grown by 4, the
  // off-screen frame grown by 15; one given rectangle is copied as it is.
  const Case cases[] = {{"to background", true, false, 15}, {"to off-screen", false, false, 26},
                        {"one to background", true, true, 11}, {"one to off-screen", false, true, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicContext* to = c.toBackground ? tl->GetBackgroundGC() : tl->GetOffscreenGC();
    GraphicContext* from = c.toBackground ? tl->GetOffscreenGC() : tl->GetBackgroundGC();
    paint(to, kWhite);
    paint(from, kRed);
    tagPDRect one{150, 150, 180, 180};  // twips: pixels 10 to 12
    tl->FreeDirtyRects();
    Dirty({10, 10, 12, 12});
    tagPDRect* rect = c.single ? &one : nullptr;
    if (c.toBackground) {
      tl->UpdateBackgroundFromOffscreen(rect);
    } else {
      tl->UpdateOffscreenFromBackground(rect);
    }
    EXPECT_TRUE(Same(At(to, c.reach, 11), kRed));
    EXPECT_TRUE(Same(At(to, c.reach + 1, 11), kWhite));
  }
}

}  // namespace

namespace {

// A group moving ten pixels to the right between two ticks, on a page with
// or without its background group: with it the frame is composed in the
// cached page image (copied back, or shared with the UI's bitmap), without
// it in the off-screen context.
class TimeLineTrailTest : public TimeLineDrawTest {
 protected:
  void MoveAndCheck(bool withPageGroup, bool uiBitmaps = false) {
    dv->lendsPicture = true;
    dv->lendsUIBitmaps = uiBitmaps;
    if (withPageGroup) Group("page", {0, 0, 600, 450}, kWhite);
    // 6 x 6 pixels at (4, 4); the shapes paint a pixel for 15 twips.
    CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
    Start();
    if (!withPageGroup) page->SetFirstContentGroupIndex(0);
    tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
    tl->AddOneAnimObject(&o);
    tl->RebuildBackground();
    Dirty({4, 4, 10, 10});
    tl->Animate();
    EXPECT_TRUE(Same(dv->ScreenAt(6, 6), kRed));
    // The dirty rectangle covers both places.
    a->GetShapeItemAt(0)->x += 150;
    Dirty({4, 4, 20, 10});
    tl->Animate();
    EXPECT_TRUE(Same(dv->ScreenAt(6, 6), kWhite));
    EXPECT_TRUE(Same(dv->ScreenAt(16, 6), kRed));
    EXPECT_TRUE(Same(dv->ScreenAt(16, 12), kWhite));
    tl->RemoveOneAnimObject(&o);
  }
};

TEST_F(TimeLineTrailTest, ComposedInTheCachedPageImage) { MoveAndCheck(true); }

TEST_F(TimeLineTrailTest, ComposedInTheOffscreenContext) { MoveAndCheck(false); }

TEST_F(TimeLineTrailTest, ComposedInTheUIsBitmapsSharedBack) { MoveAndCheck(true, true); }

// Frames composed in the UI's bitmaps come back as images sharing their
// pixels. A frame the meeting still holds keeps its pixels while later
// frames are drawn, and every frame reaches the screen whole.
TEST_F(TimeLineDrawTest, FramesSharedWithTheUIKeepTheirPixelsOverLaterTicks) {
  dv->lendsUIBitmaps = true;
  dv->sendSnapshots = true;
  dv->keepSnapshots = true;
  Group("page", {0, 0, 600, 450}, kWhite);
  CPDShapeGroup* a = Group("a", {60, 60, 150, 150}, kRed);
  // Above a and overlapping it, redrawn on every frame.
  Group("b", {120, 60, 180, 120}, kGreen, false, true);
  Start();
  tagPDAnimObject o{a, PDANIM_LEVEL_WHOLE};
  tl->AddOneAnimObject(&o);
  tl->RebuildBackground();
  const std::vector<uint8_t> background = DrawViewer::Pixels(tl->GetBackgroundBitmap());
  // a steps 5 pixels right each tick, for more ticks than there are
  // bitmaps, while every frame sent is held.
  for (int tick = 0; tick < 4; ++tick) {
    SCOPED_TRACE(tick);
    const int x = 4 + 5 * tick;
    if (tick > 0) a->GetShapeItemAt(0)->x += 75;
    Dirty({x - 5, 4, x + 6, 10});
    tl->Animate();
    EXPECT_TRUE(Same(dv->ScreenAt(x, 9), kRed));
    EXPECT_TRUE(Same(dv->ScreenAt(x + 5, 9), kRed));
    EXPECT_TRUE(Same(dv->ScreenAt(x - 1, 9), kWhite));  // no trail
    EXPECT_TRUE(Same(dv->ScreenAt(9, 5), kGreen));      // b stays over a
  }
  ASSERT_EQ(dv->kept.size(), 4u);
  for (const auto& [image, pixels] : dv->kept) EXPECT_EQ(DrawViewer::Pixels(image), pixels);
  EXPECT_NE(dv->kept[0].second, dv->kept[3].second);
  EXPECT_EQ(DrawViewer::Pixels(tl->GetBackgroundBitmap()), background);
  EXPECT_LE(dv->uiBitmaps.BitmapCount(), PDCacheImageRep::kBitmaps);
}

}  // namespace
