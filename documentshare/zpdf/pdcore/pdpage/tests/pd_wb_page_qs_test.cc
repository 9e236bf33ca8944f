// The quick-start page's composition: the first paint saves the geometry
// of groups, shapes, text boxes, paragraphs and runs, every paint puts it
// back and re-bases the animatable properties, and after a text
// replacement the saved text geometry follows the new layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"
#include "platform/gfx/fixed_text_measurer.h"

namespace {

using namespace pdviewtest;

// Every position, size and inset on the page, flattened.
std::vector<long> Geometry(CPDWbPage* page) {
  std::vector<long> out;
  for (CPDShapeGroup* g : page->GetShapeGroups()) {
    const tagPDShapeGroup& r = g->GetPDShapeGroupStru();
    out.insert(out.end(), {r.position.x, r.position.y, r.size.cx, r.size.cy});
    for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
      tagPDShapeItem* item = g->GetShapeItemAt(i);
      CPDShape* s = item->shape;
      out.insert(out.end(), {item->x, item->y, s->GetShapePosition().x, s->GetShapePosition().y,
                             s->GetShapeSize().cx, s->GetShapeSize().cy});
      CPDTextBox* box = s->HasTextBox() ? s->GetCPDTextBox(nullptr) : nullptr;
      if (box == nullptr) continue;
      const tagPDTextBox& b = box->GetPDTextBoxStru();
      out.insert(out.end(), {b.leftInset, b.topInset, b.rightInset, b.bottomInset});
      for (CPDParagraph* p : box->GetParagraphs()) {
        out.insert(out.end(), {p->GetPDParagraphStru().bulletX, p->GetPDParagraphStru().bulletY});
        for (CPDText* t : p->GetStringText()) out.insert(out.end(), {t->GetPDTextStru().x, t->GetPDTextStru().y});
      }
    }
  }
  return out;
}

class QsCompositionTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    // A control group (kind 0) with a text of two paragraphs, and a
    // background group (kind 4).
    first = AddText(L"Dial", 100, 100);
    second = AddText(L"now", 100, 400);
    text = AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1), AddTextBox(2, nullptr, {first, second}));
    control = AddGroup({text});
    control->GetPDShapeGroupStru().position = {10, 20};
    control->GetPDShapeGroupStru().size = {1000, 500};
    control->GetPDShapeGroupStru().zOrder = 1;
    backdrop = AddGroup({FramedShape()});
    backdrop->GetPDShapeGroupStru().kind = 4;
    backdrop->GetPDShapeGroupStru().size = {3000, 2000};
    backdrop->GetPDShapeGroupStru().zOrder = 2;
    box = text->GetCPDTextBox(nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetParagraphs().size(), 2u);
    Ready();
  }
  void TearDown() override { PageViewTest::TearDown(); }
  // Moves everything the cache keeps.
  void Disturb() {
    control->GetPDShapeGroupStru().position = {77, 88};
    backdrop->GetPDShapeGroupStru().size = {1, 2};
    for (CPDShapeGroup* g : {control, backdrop}) {
      tagPDShapeItem* item = g->GetShapeItemAt(0);
      item->x += 5;
      item->shape->SetShapePosition({item->shape->GetShapePosition().x + 7, 9});
      item->shape->SetShapeSize({11, 12});
    }
    tagPDTextBox b = box->GetPDTextBoxStru();
    b.leftInset = 33;
    b.topInset = 44;
    box->SetPDTextBoxStru(b);
    tagPDParagraph p = box->GetParagraphs()[0]->GetPDParagraphStru();
    p.bulletX = 900;
    box->GetParagraphs()[0]->SetPDParagraphStru(p);
    first->ResetTextLocation(tagPDPoint{500, 600});
    second->ResetTextLocation(tagPDPoint{700, 800});
  }

  CPDText* first = nullptr;
  CPDText* second = nullptr;
  CPDShape* text = nullptr;
  CPDShapeGroup* control = nullptr;
  CPDShapeGroup* backdrop = nullptr;
  CPDTextBox* box = nullptr;
  tagPDRect frame{0, 0, 600, 450};
};

TEST_F(QsCompositionTest, FirstPaintMovesNothingAndLaterPaintsRestoreIt) {
  const std::vector<long> before = Geometry(page);
  page->QsSetForegroundAndBackground(nullptr);
  EXPECT_FALSE(page->HasQsCache());
  page->QsSetForegroundAndBackground(&frame);
  ASSERT_TRUE(page->HasQsCache());
  EXPECT_EQ(Geometry(page), before);
  // Every object is re-based, the runs through their own saved state.
  EXPECT_TRUE(control->ArePropertiesSaved());
  EXPECT_TRUE(text->ArePropertiesSaved());
  EXPECT_TRUE(box->GetSavedPropertiesFlagForCentQs());
  EXPECT_TRUE(box->GetParagraphs()[0]->GetSavedPropertiesFlagForCentQs());
  EXPECT_TRUE(first->GetSavedPropertiesFlagForCentQs());
  EXPECT_EQ(first->GetOrgPosition().x, 100);
  EXPECT_EQ(first->GetOrgPosition().y, 100);

  Disturb();
  // Every position comes back, and the sizes of the background group and
  // its shape; the control's shape keeps its new size.
  tagPDRect other{5, 5, 90, 90};
  page->QsSetForegroundAndBackground(&other);
  std::vector<long> expected = before;
  expected[8] = 11;  // the control's shape: width, height
  expected[9] = 12;
  EXPECT_EQ(Geometry(page), expected);
  EXPECT_EQ(backdrop->GetPDShapeGroupStru().size.cx, 3000);
  // Re-based on what came back, not on the disturbed geometry.
  EXPECT_EQ(control->GetOrgRefPosition(nullptr).x, 10);
  EXPECT_EQ(control->GetOrgRefPosition(nullptr).y, 20);
  EXPECT_EQ(text->GetOrgPosition().x, before[6]);
  EXPECT_EQ(first->GetOrgPosition().x, 100);
  EXPECT_EQ(first->GetOrgPosition().y, 100);
}

TEST_F(QsCompositionTest, ShapeSizesComeBackOnlyInBackgroundGroups) {
  page->QsSetForegroundAndBackground(&frame);
  text->SetShapeSize({11, 12});
  backdrop->GetShapeItemAt(0)->shape->SetShapeSize({13, 14});
  page->QsSetForegroundAndBackground(&frame);
  EXPECT_EQ(text->GetShapeSize().cx, 11);
  EXPECT_EQ(backdrop->GetShapeItemAt(0)->shape->GetShapeSize().cx, 1000);
  // The general shapes' original geometry: position in the control,
  // size in the background.
  // The control's shape is re-based on its new size; the background's
  // takes the saved one.
  EXPECT_EQ(text->GetOrgSize().cx, 11);
  EXPECT_EQ(backdrop->GetShapeItemAt(0)->shape->GetOrgSize().cx, 1000);
  EXPECT_EQ(text->GetOrgPosition().x, text->GetShapePosition().x);
}

TEST_F(QsCompositionTest, ObjectsBeyondTheCacheKeepTheirGeometry) {
  page->QsSetForegroundAndBackground(&frame);
  // A shape joins the control and a group joins the page after the cache.
  CPDShape* late = FramedShape();
  control->AddShapeItem(new tagPDShapeItem{1234, 567, late});
  late->SetShapePosition({1234, 567});
  CPDShapeGroup* newcomer = AddGroup({FramedShape()});
  newcomer->GetPDShapeGroupStru().position = {4321, 765};
  newcomer->GetPDShapeGroupStru().zOrder = 3;
  Ready();
  ASSERT_EQ(page->GetShapeGroups().back(), newcomer);
  // And a run joins the first paragraph.
  CPDText* extra = AddText(L"more", 2222, 333);
  box->GetParagraphs()[0]->AddText(extra);
  page->QsSetForegroundAndBackground(&frame);
  EXPECT_EQ(extra->GetPDTextStru().x, 2222);
  EXPECT_EQ(control->GetShapeItemAt(1)->x, 1234);
  EXPECT_EQ(late->GetShapePosition().x, 1234);
  EXPECT_EQ(newcomer->GetPDShapeGroupStru().position.x, 4321);
}

TEST_F(QsCompositionTest, AfterATextReplacementTheFirstRunReturnsAndTheRestFollows) {
  page->QsSetForegroundAndBackground(&frame);
  // The new layout: the first run moved by (50, 30), the second by (80, 30).
  first->ResetTextLocation(tagPDPoint{150, 130});
  second->ResetTextLocation(tagPDPoint{180, 430});
  page->SetReplaceTextFlag(1);
  page->QsSetForegroundAndBackground(&frame);
  EXPECT_FALSE(page->IsReplaceTextFlag());
  EXPECT_EQ(first->GetPDTextStru().x, 100);
  EXPECT_EQ(first->GetPDTextStru().y, 100);
  EXPECT_EQ(second->GetPDTextStru().x, 130);
  EXPECT_EQ(second->GetPDTextStru().y, 400);
  // The insets follow the text.
  EXPECT_EQ(box->GetPDTextBoxStru().leftInset, -50);
  EXPECT_EQ(box->GetPDTextBoxStru().topInset, -30);
  // From now on that is what every paint restores.
  second->ResetTextLocation(tagPDPoint{0, 0});
  page->QsSetForegroundAndBackground(&frame);
  EXPECT_EQ(second->GetPDTextStru().x, 130);
}

TEST_F(QsCompositionTest, ReAnchoringWithoutTextOrCacheChangesNothing) {
  page->QSRebuildCentralDataStruct();  // no cache yet
  EXPECT_FALSE(page->HasQsCache());
  page->QsSetForegroundAndBackground(&frame);
  const std::vector<long> saved = Geometry(page);
  page->QSRebuildCentralDataStruct();
  page->QsSetForegroundAndBackground(&frame);
  EXPECT_EQ(Geometry(page), saved);
}

TEST_F(QsCompositionTest, PolylineEndsFollowTheRestoredShape) {
  // A line in a control group and one in a background group, both 250
  // wide when the cache is built and 400 wide after.
  auto addLine = [this](uint32_t kind, unsigned short z) {
    auto* line = new CPDShapeAutoPolyline;
    line->SetPDShapeAutoPolylineStru(tagPDShapeAutoPolyline{201, 3});
    auto* points = static_cast<unsigned char*>(PDAllocMem(12));
    std::fill(points, points + 12, 0);
    EXPECT_NE(line->SetExtraData(points, 12), 0u);
    AddShape(line, AddFill(1, {1, 1, 1}), AddLine(1));
    line->SetShapeSize({250, 10});
    line->SetShapePosition({60, 70});
    CPDShapeGroup* g = AddGroup({line});
    g->GetPDShapeGroupStru().kind = kind;
    g->GetPDShapeGroupStru().zOrder = z;
    return line;
  };
  CPDShapeAutoPolyline* inControl = addLine(0, 8);
  CPDShapeAutoPolyline* inBackground = addLine(4, 9);
  Ready();
  page->QsSetForegroundAndBackground(&frame);
  inControl->SetShapeSize({400, 10});
  inBackground->SetShapeSize({400, 10});
  page->QsSetForegroundAndBackground(&frame);
  struct Case {
    CPDShapeAutoPolyline* line;
    long width;  // the width the second end is placed at
  } cases[] = {{inControl, 400}, {inBackground, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    unsigned long count = 0;
    const tagPDPoint16* p = c.line->GetInternalDataForCentQs(count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(p[0].x, 60);
    EXPECT_EQ(p[0].y, 70);
    EXPECT_EQ(p[1].x, 60 + c.width);
    EXPECT_EQ(p[1].y, 70);
    EXPECT_EQ(p[2].x, 0);  // the other points stay
  }
}

TEST_F(QsCompositionTest, TagTextReachesEveryGroupsParagraphs) {
  platform::gfx::FixedTextMeasurer fixed(0.5);
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  CPDText* tagged = AddText(L"[n]", 0, 900);
  CPDShape* shape = AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1), AddTextBox(1, nullptr, {tagged}));
  CPDShapeGroup* g = AddGroup({shape});
  g->GetPDShapeGroupStru().zOrder = 5;
  CPDParagraph* p = shape->GetCPDTextBox(nullptr)->GetParagraphs().at(0);
  const unsigned char raw[] = {'[', 0, 'n', 0, ']', 0};
  auto* buffer = static_cast<unsigned char*>(PDAllocMem(sizeof raw));
  std::copy(raw, raw + sizeof raw, buffer);
  tagPDParagraph rec = p->GetPDParagraphStru();
  rec.textLength = 3;
  p->SetPDParagraphStru(rec);
  p->SetExtraData(nullptr, 0, buffer, sizeof raw);
  Ready();
  page->ReplaceTagText(L"[n]", nullptr, &doc);
  page->ReplaceTagText(nullptr, L"V", &doc);
  EXPECT_EQ(p->GetStringText().at(0), tagged);
  page->ReplaceTagText(L"[n]", L"V", &doc);
  ASSERT_EQ(p->GetStringText().size(), 1u);
  EXPECT_STREQ(p->GetStringText()[0]->GetString(), L"V");
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

TEST_F(QsCompositionTest, TheDocumentReplacesTagsOnItsCurrentPage) {
  platform::gfx::FixedTextMeasurer fixed(0.5);
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  CPDText* tagged = AddText(L"[n]", 0, 900);
  CPDShape* shape = AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1), AddTextBox(1, nullptr, {tagged}));
  AddGroup({shape});
  CPDParagraph* p = shape->GetCPDTextBox(nullptr)->GetParagraphs().at(0);
  const unsigned char raw[] = {'[', 0, 'n', 0, ']', 0};
  auto* buffer = static_cast<unsigned char*>(PDAllocMem(sizeof raw));
  std::copy(raw, raw + sizeof raw, buffer);
  tagPDParagraph rec = p->GetPDParagraphStru();
  rec.textLength = 3;
  p->SetPDParagraphStru(rec);
  p->SetExtraData(nullptr, 0, buffer, sizeof raw);
  Ready();
  ASSERT_EQ(doc.GetCurrentPage(), page);
  doc.ReplaceTagText(L"[n]", L"Room 4");
  ASSERT_EQ(p->GetStringText().size(), 1u);
  EXPECT_STREQ(p->GetStringText()[0]->GetString(), L"Room 4");
  // A later value replaces the earlier one.
  doc.ReplaceTagText(L"[n]", L"Room 5");
  EXPECT_STREQ(p->GetStringText()[0]->GetString(), L"Room 5");
  // Another tag leaves the text alone.
  doc.ReplaceTagText(L"[m]", L"X");
  EXPECT_STREQ(p->GetStringText()[0]->GetString(), L"Room 5");
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

}  // namespace
