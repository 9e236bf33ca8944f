// The quick-start page's effect set: which notification does what to the
// group, the redraw through its own time line (one animated object and
// one dirty rectangle while it draws, none after), and the stored colours
// of text and check boxes.
#include "documentshare/zpdf/pdcore/pdpage/pd_shape_effect.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

// The time line keeps its own handle to an image it is given; both
// handles name the same pixels.
bool SameImage(unsigned long a, unsigned long b) {
  const platform::gfx::RetainedImage* x = PDImageOf(a);
  const platform::gfx::RetainedImage* y = PDImageOf(b);
  return x != nullptr && y != nullptr && x->impl() == y->impl();
}

using namespace pdviewtest;

const gfx::Color kGreen = gfx::Color::FromRgba8(0, 160, 0);

bool Same(tagPDColor a, tagPDColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class ShapeEffectTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    PDResetActiveDoc();
    PDGlobal::SetApp(&app);
    PDSetActiveDoc(PDActiveDoc{true, 0, 0, &doc});
  }
  void TearDown() override {
    PDGlobal::SetApp(nullptr);
    PDResetActiveDoc();
    PageViewTest::TearDown();
  }
  // A group of n painted shapes side by side (shape i at x = 100 i).
  CPDShapeGroup* Control(int n) {
    CPDShapeGroup* g = AddPainted("s0", {0, 0, 90, 90}, kGreen, 1);
    for (int i = 1; i < n; ++i) {
      auto* shape = new PaintingShape("s" + std::to_string(i), kGreen, &drawn);
      shape->SetShapeSize(tagPDSize{90, 90});
      Add(shape, PDOBJSET_SHAPE);
      g->AddShapeItem(new tagPDShapeItem{100 * i, 0, shape});
    }
    return g;
  }
  CPDShape* Shape(CPDShapeGroup* g, unsigned short i) { return g->GetShapeItemAt(i)->shape; }
  // Gives shape i a text box of one paragraph showing one text.
  CPDTextBox* GiveText(CPDShapeGroup* g, unsigned short i) {
    CPDText* text = AddText(L"Join", 0, 0);
    Shape(g, i)->SetTextBoxID(AddTextBox(1, nullptr, {text}));
    return Shape(g, i)->GetCPDTextBox(nullptr);
  }
  unsigned long Notify(CPDShapeGroup* g, unsigned long code, unsigned long a = 0, unsigned long b = 0) {
    return page->OnShapeEffect(g, code, a, b);
  }
  std::vector<unsigned char> Visibility(CPDShapeGroup* g) {
    std::vector<unsigned char> v;
    for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) v.push_back(Shape(g, i)->GetVisibility());
    return v;
  }
  void Shown() {
    Ready();
    page->CreateSnapShot(&view);
    ASSERT_NE(page->GetCurrentSnapShot(), 0u);
  }
  // The image the effect set's time line draws over (0 before the set).
  unsigned long DrawnOver() {
    CPDShapeEffect* set = page->GetShapeEffect();
    return set != nullptr && set->GetTimeLine() != nullptr ? set->GetTimeLine()->GetBackgroundBitmap() : 0;
  }
  // The first text of shape i's box.
  CPDText* TextOf(CPDShapeGroup* g, unsigned short i) {
    return Shape(g, i)->GetCPDTextBox(nullptr)->GetParagraphs().at(0)->GetStringText().at(0);
  }

  pdtest::NullDocHost app;
};

TEST_F(ShapeEffectTest, NotificationsDoTheirEffectsAndRedrawOnlyTheGroup) {
  struct Case {
    const char* what;
    unsigned long code, a, b;
    std::vector<unsigned char> visibility;  // of the group's three shapes after
  } cases[] = {
      {"grey", 1, 1, 0, {1, 1, 1}},
      {"hide", 2, 0, 0, {0, 0, 0}},
      {"show, with the check mark", 2, 1, 1, {1, 0, 1}},
      {"show", 2, 1, 0, {1, 1, 1}},
      {"mouse over the image", 7, 1, 0, {0, 1, 1}},
      {"mouse off the image", 7, 0, 0, {1, 0, 1}},
      {"check shows the mark", 16, 0, 0, {1, 1, 1}},
      {"uncheck hides it", 16, 1, 0, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->ClearAllObjectTables();
    CPDShapeGroup* g = Control(3);
    Shown();
    const unsigned long over = DrawnOver();
    EXPECT_EQ(Notify(g, c.code, c.a, c.b), 1u);
    EXPECT_EQ(Visibility(g), c.visibility);
    // Redrawn over the page's snapshot.
    EXPECT_NE(DrawnOver(), over);
    EXPECT_TRUE(SameImage(DrawnOver(), page->GetCurrentSnapShot()));
    CPDTimeLine* own = page->GetShapeEffect()->GetTimeLine();
    EXPECT_TRUE(own->GetAnimObjects().empty());
    EXPECT_TRUE(own->GetDirtyRects().empty());
    EXPECT_EQ(page->GetShapeEffect()->GetAnimObject().group, g);
    EXPECT_EQ(page->GetShapeEffect()->GetAnimObject().level, -1);
  }
}

TEST_F(ShapeEffectTest, GreyGoesToTheGroupAndHidingClosesItsGate) {
  CPDShapeGroup* g = Control(2);
  CPDTextBox* box = GiveText(g, 0);
  const tagPDColor red{200, 40, 40};
  TextOf(g, 0)->ResetColor(red);
  Shown();
  // 0 greys the group's texts, non-zero gives their colour back.
  Notify(g, 1, 0);
  const tagPDColor grey = TextOf(g, 0)->GetCurColor();
  EXPECT_FALSE(Same(grey, red));
  EXPECT_TRUE(grey.red == grey.green && grey.green == grey.blue);
  Notify(g, 1, 1);
  EXPECT_TRUE(Same(TextOf(g, 0)->GetCurColor(), red));
  Notify(g, 2, 0);
  EXPECT_EQ(g->GetVisibilityGate(), 0);
  EXPECT_EQ(box->GetVisibleForXP(), 0);
  // A group an animation hid stays hidden when its control shows it.
  tagPDAnimObject whole{g, -1, 0, 0, 0};
  g->SetVisibility(0, &whole);
  Notify(g, 2, 1);
  EXPECT_EQ(g->GetVisibilityGate(), 1);
  EXPECT_EQ(Visibility(g), (std::vector<unsigned char>{0, 0}));
}

TEST_F(ShapeEffectTest, CodesThatAreNoEffectChangeNothing) {
  CPDShapeGroup* g = Control(3);
  Shown();
  for (unsigned long code : {18ul, 0ul, 3ul, 21ul, 255ul}) {
    SCOPED_TRACE(code);
    const unsigned long over = DrawnOver();
    EXPECT_EQ(Notify(g, code, 0, 0), 1u);
    EXPECT_EQ(Visibility(g), (std::vector<unsigned char>{1, 1, 1}));
    EXPECT_EQ(DrawnOver(), over);
  }
}

TEST_F(ShapeEffectTest, AnotherActiveDocumentDropsTheSnapshotInsteadOfDrawing) {
  CPDShapeGroup* g = Control(2);
  Shown();
  CPDDocument other;
  PDSetActiveDoc(PDActiveDoc{true, 0, 0, &other});
  Notify(g, 7, 1);
  EXPECT_EQ(Visibility(g), (std::vector<unsigned char>{0, 1}));
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  // Prepared, then the snapshot goes and with it the time line's picture.
  EXPECT_EQ(DrawnOver(), 0u);
  // Without a snapshot nothing is prepared or drawn.
  Notify(g, 7, 0);
  EXPECT_EQ(Visibility(g), (std::vector<unsigned char>{1, 0}));
  EXPECT_EQ(DrawnOver(), 0u);
}

TEST_F(ShapeEffectTest, EnteringATextButtonInItsHoverColourKeepsTheDefaultColourToGoBackTo) {
  CPDShapeGroup* g = Control(1);
  CPDTextBox* box = GiveText(g, 0);
  auto* tags = new CPDTags;
  auto* tag = new CPDTag;
  tag->SetPDDocument(&doc);
  auto text = [this](const std::wstring& s) { return Add(pdobjtest::NewUtf16String(s, &doc)); };
  tag->SetIDs(text(L"Tandor QS Text Button"),
              text(L"%TNDQS_RUN_BGN%HelpTEXT%TNDQS_RUN_SPR%255%TNDQS_RUN_SPR%65280%TNDQS_RUN_END%"));
  tags->AddTag(tag);
  g->GetPDShapeGroupStru().tagsID = Add(tags);
  ASSERT_NE(g->GetTags(), nullptr);
  g->GetTags()->InitalizeTags();
  Shown();

  const tagPDColor hover{255, 0, 0}, def{0, 255, 0};
  CPDText* t = box->GetParagraphs().at(0)->GetStringText().at(0);
  t->ResetColor(hover);
  Notify(g, 8, reinterpret_cast<unsigned long>(&hover), 0);
  EXPECT_TRUE(Same(t->GetCurColor(), hover));
  EXPECT_EQ(page->GetShapeEffect()->GetAnimObject().level, -3);
  // Leaving, the control hands back what it kept: the default colour.
  g->GetTags()->OnEvent(4, 0, 0);
  EXPECT_TRUE(Same(t->GetCurColor(), def));
}

TEST_F(ShapeEffectTest, HyperlinkColourAddressesTheTextAsRead) {
  CPDShapeGroup* g = Control(1);
  GiveText(g, 0);
  Shown();
  const tagPDColor blue{0, 0, 255}, black{0, 0, 0};
  TextOf(g, 0)->ResetColor(black);
  // Flags above 1 count as 1: one colour for the whole text.
  Notify(g, 9, reinterpret_cast<unsigned long>(&blue), 5);
  EXPECT_TRUE(Same(TextOf(g, 0)->GetCurColor(), blue));
  EXPECT_EQ(page->GetShapeEffect()->GetAnimObject().level, -3);
  // No colour: nothing.
  TextOf(g, 0)->ResetColor(black);
  Notify(g, 9, 0, 0);
  EXPECT_TRUE(Same(TextOf(g, 0)->GetCurColor(), black));
}

TEST_F(ShapeEffectTest, StoredColoursOfTextAndCheckBoxes) {
  const tagPDColor c{10, 20, 30};
  const auto colour = reinterpret_cast<unsigned long>(&c);
  struct Case {
    int items;
    unsigned long code;
    unsigned short shape;  // whose text changes
    bool restoreColour;    // else the record's colour
    bool changes;
  } cases[] = {
      {2, 17, 0, true, true},  {3, 19, 2, true, true},  {2, 19, 1, true, false},
      {4, 19, 2, true, false}, {3, 20, 2, false, true}, {4, 20, 2, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "code " << k.code << ", " << k.items << " items");
    page->ClearAllObjectTables();
    CPDShapeGroup* g = Control(k.items);
    CPDTextBox* box = GiveText(g, k.shape);
    Shown();
    // A redraw hands the time line the snapshot again, as a new handle.
    const unsigned long over = DrawnOver();
    EXPECT_EQ(Notify(g, k.code, colour), 1u);
    CPDText* t = box->GetParagraphs().at(0)->GetStringText().at(0);
    const tagPDColor got = k.restoreColour ? t->GetOrgColorOfPDText() : t->GetPDTextStru().foreColor;
    EXPECT_EQ(Same(got, c), k.changes);
    EXPECT_EQ(DrawnOver(), over);  // stored colours only, nothing drawn
  }
}

TEST_F(ShapeEffectTest, PageDrawsThroughTheAnimatedDrawingOnceItHasAnEffectSet) {
  CPDShapeGroup* g = Control(1);
  Shown();
  GraphicContext gc(viewer->screen.get(), PDFloatRect{0, 0, kWidth, kHeight}, 0);
  GraphicContext* handle = &gc;
  // The animated drawing composes in the view's cached page image.
  auto cached = [this] {
    const std::vector<int>& m = viewer->messages;
    return std::count(m.begin(), m.end(), 6086) > 0;
  };
  viewer->messages.clear();
  page->Draw(static_cast<void*>(&handle));
  EXPECT_FALSE(cached());
  Notify(g, 1, 1);
  viewer->messages.clear();
  drawn.clear();
  page->Draw(static_cast<void*>(&handle));
  EXPECT_TRUE(cached());
  EXPECT_EQ(drawn, (std::vector<std::string>{"s0"}));
  // Its time line draws over the page's snapshot, and over nothing once
  // the snapshot goes.
  CPDTimeLine* own = page->GetShapeEffect()->GetTimeLine();
  page->CreateSnapShot(&view);
  EXPECT_TRUE(SameImage(own->GetBackgroundBitmap(), page->GetCurrentSnapShot()));
  page->InvalidSnapShot(0);
  EXPECT_EQ(own->GetBackgroundBitmap(), 0u);
  // Its time line gets the page's real background.
  page->SetRealBackgroundBitmap(new GraphicContext(CreateGCBitmap(nullptr, 4, 4), PDFloatRect{0, 0, 4, 4}, 1));
  EXPECT_TRUE(
      SameImage(page->GetShapeEffect()->GetTimeLine()->GetRealBackgroundBitmap(), page->GetRealBackgroundBitmap()));
}

}  // namespace
