// Builds, dimming and hiding, mouse actions and tags of shape groups.
#include <gtest/gtest.h>

#include "documentshare/zpdf/mppt/tests/played_effects.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_viewer.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_wb_view_log.h"
#include "documentshare/zpdf/mppt/pd_ppt_shape_renderer.h"

namespace {

using namespace pdshapetest;

tagPDAnimationSettings Build(unsigned char grouping, unsigned char unit, unsigned char attached,
                             unsigned char afterEffect = 0, uint16_t entry = 0x0301) {
  tagPDAnimationSettings r{};
  r.entryEffect = entry;
  r.afterEffect = afterEffect;
  r.dimColor = {10, 20, 30};
  r.textAnimation = {grouping, unit, 0, attached};
  return r;
}

class ShapeBuildTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    PDInstallShapeRenderer();
    pptsteps::ResetPlayedEffects();
  }
  // A group of one text shape with n paragraphs of one letter each,
  // framed or not.
  CPDShapeGroup* TextGroup(bool frame, int paragraphs) {
    std::vector<CPDText*> letters;
    for (int i = 0; i < paragraphs; ++i) letters.push_back(AddText(L"a", 0, 300 * i));
    const uint32_t box = AddTextBox(paragraphs, nullptr, letters);
    CPDShape* s = frame ? AddShape(new CPDShape, AddFill(1, {1, 1, 1}), AddLine(1), box)
                        : AddShape(new CPDShape, AddFill(0, {1, 1, 1}), AddLine(0), box);
    return AddGroup({s});
  }
  std::vector<unsigned short> Played() const {
    std::vector<unsigned short> out;
    for (const auto& p : pptsteps::GetPlayedEffects()) out.push_back(p.effect);
    return out;
  }
  int ctx = 0;
  WbViewLog view;
};

TEST_F(ShapeBuildTest, StepCountsOfTextBuilds) {
  struct Case {
    const char* name;
    bool frame;
    unsigned char g, u, a;
    bool textBuild;
    unsigned long steps, childAtStep1, childAtStep2;
  } cases[] = {
      {"by paragraph with the frame", true, 1, 0, 1, true, 4, 1, 1},
      {"by paragraph, text alone", true, 1, 0, 0, true, 3, 1, 1},
      {"pure text by paragraph", false, 1, 0, 1, true, 3, 1, 1},
      {"one object by word with the frame", true, 16, 1, 1, true, 1, 4, 4},
      {"one object by letter, text alone", true, 16, 2, 0, true, 1, 3, 3},
      {"one object at once with the frame", true, 16, 0, 1, false, 1, 1, 1},
      {"one object at once, text alone", true, 16, 0, 0, true, 1, 1, 1},
      {"pure text at once", false, 16, 0, 1, false, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDShapeGroup* g = TextGroup(c.frame, 3);
    GiveBuild(g, Build(c.g, c.u, c.a));
    EXPECT_EQ(g->HasTextBoxAnimation(), c.textBuild);
    EXPECT_EQ(g->GetAnimatingSteps(), c.steps);
    g->GotoAnimatingStepN(1);
    EXPECT_EQ(g->GetAnimatingChildSteps(), c.childAtStep1);
    if (c.steps >= 2) {
      g->GotoAnimatingStepN(2);
      EXPECT_EQ(g->GetAnimatingChildSteps(), c.childAtStep2);
    }
  }
  // A plain group of two shapes builds in one step.
  CPDShapeGroup* plain = AddGroup({FramedShape(), FramedShape()});
  GiveBuild(plain, Build(1, 0, 1));
  EXPECT_FALSE(plain->HasTextBoxAnimation());
  EXPECT_EQ(plain->GetAnimatingSteps(), 1u);
  EXPECT_EQ(plain->GetAnimatingChildSteps(), 1u);
}

TEST_F(ShapeBuildTest, OneStepPlaysEachChildStepThenEnds) {
  CPDShapeGroup* plain = AddGroup({FramedShape()});
  GiveBuild(plain, Build(1, 0, 1, 0, 0x0C01));
  plain->Animating(&ctx, page, &view);
  EXPECT_EQ(Played(), std::vector<unsigned short>{0x0C01});
  EXPECT_TRUE(plain->IsAnimatingOver());
  EXPECT_FALSE(plain->IsAnimating());

  // Framed text by paragraph: the first step builds the frame alone.
  CPDShapeGroup* text = TextGroup(true, 3);
  GiveBuild(text, Build(1, 0, 1));
  pptsteps::ResetPlayedEffects();
  text->Animating(&ctx, page, &view);
  EXPECT_EQ(Played().size(), 1u);
  EXPECT_TRUE(text->IsAnimtingShape());
  EXPECT_FALSE(text->IsAnimatingOver());
  for (int i = 0; i < 3; ++i) text->Animating(&ctx, page, &view);
  EXPECT_TRUE(text->IsAnimatingOver());
  EXPECT_EQ(text->GetCurrentAnimatingStep(), 4u);
  // Missing arguments play nothing.
  pptsteps::ResetPlayedEffects();
  text->Animating(nullptr, page, &view);
  text->Animating(&ctx, page, nullptr);
  EXPECT_TRUE(Played().empty());
}

// Before its first step a build has the page apply the previous build's
// after-effect: dim (2) or hide (3); none (0) leaves it as it is.
TEST_F(ShapeBuildTest, AStepFirstDimsOrHidesThePreviousBuild) {
  struct Case {
    unsigned char afterEffect;
    bool dimmed, hidden;
  } cases[] = {{0, false, false}, {2, true, false}, {3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.afterEffect));
    page->ClearAllObjectTables();
    CPDShapeGroup* first = AddGroup({FramedShape()});
    CPDShapeGroup* second = AddGroup({FramedShape()});
    tagPDAnimationSettings b = Build(1, 0, 1, c.afterEffect);
    b.buildOrder = 1;
    GiveBuild(first, b);
    b = Build(1, 0, 1);
    b.buildOrder = 2;
    GiveBuild(second, b);
    page->InitializeShapeGroup();
    ASSERT_EQ(page->GetIndexOfAnimatingShapeGroup(second), 1);
    first->Animating(&ctx, page, &view);
    EXPECT_FALSE(first->IsDimed());
    EXPECT_FALSE(first->IsHidden());
    second->Animating(&ctx, page, &view);
    EXPECT_EQ(first->IsDimed(), c.dimmed);
    EXPECT_EQ(first->IsHidden(), c.hidden);
    EXPECT_FALSE(second->IsDimed() || second->IsHidden());
  }
}
TEST_F(ShapeBuildTest, RandomEntryEffectDrawsOncePerStep) {
  CPDShapeGroup* g = TextGroup(true, 3);
  GiveBuild(g, Build(16, 1, 1, 0, CPDShapeGroup::kRandomEffect));
  std::vector<unsigned> draws = {3, 56};
  size_t next = 0;
  CPDShapeGroup::SetRandomSource([&] { return draws[next++]; });
  g->Animating(&ctx, page, &view);
  EXPECT_EQ(next, 1u);
  EXPECT_EQ(Played(), std::vector<unsigned short>(4, 0x0C02));
  g->ResetAnimating(nullptr);
  pptsteps::ResetPlayedEffects();
  g->Animating(&ctx, page, &view);
  EXPECT_EQ(Played(), std::vector<unsigned short>(4, 0x0302));  // 56 % 55 = 1
}

TEST_F(ShapeBuildTest, TimerTriggerAcrossTheTickWrap) {
  CPDShapeGroup* g = AddGroup({FramedShape()});
  tagPDAnimationSettings r = Build(16, 0, 1);
  r.trigger = 2;
  r.delay = 2000;
  CPDAnimationSettings* s = GiveBuild(g, r);
  EXPECT_TRUE(g->IsAnimationTriggedByTimer());
  EXPECT_FALSE(g->TimerTrigAnimation(10000, 12000));
  EXPECT_TRUE(g->TimerTrigAnimation(10000, 12001));
  // From 0xFFFFFF00 to 0x800 is 2304 ms.
  s->Record().delay = 2303;
  EXPECT_TRUE(g->TimerTrigAnimation(0xFFFFFF00ul, 0x800ul));
  s->Record().delay = 2304;
  EXPECT_FALSE(g->TimerTrigAnimation(0xFFFFFF00ul, 0x800ul));
  s->Record().delay = 2000;
  g->OverrideTimerTigger();
  EXPECT_FALSE(g->IsAnimationTriggedByTimer());
  EXPECT_FALSE(g->TimerTrigAnimation(10000, 12001));
  g->Animating(&ctx, page, &view);
  EXPECT_FALSE(g->IsTimerTriggerOverrided());
  s->Record().trigger = 0;
  EXPECT_FALSE(g->TimerTrigAnimation(10000, 12001));
}

TEST_F(ShapeBuildTest, StepNavigation) {
  CPDShapeGroup* g = TextGroup(true, 3);
  GiveBuild(g, Build(1, 0, 1));
  ASSERT_EQ(g->GetAnimatingSteps(), 4u);
  EXPECT_FALSE(g->BackOneStep(page));  // at step 0
  g->GotoAnimatingStepN(2);
  EXPECT_TRUE(g->BackOneStep(page));
  EXPECT_EQ(g->GetCurrentAnimatingStep(), 1u);
  g->GotoAnimatingStepN(7);
  EXPECT_EQ(g->GetCurrentAnimatingStep(), 1u);
  g->GotoBeforeLastStepAnimating(page);
  EXPECT_EQ(g->GetCurrentAnimatingStep(), 3u);
  g->DisableAnimating();
  EXPECT_TRUE(g->IsAnimatingOver());
  g->ResetAnimating(page);
  EXPECT_FALSE(g->IsAnimatingOver());
  EXPECT_EQ(g->GetCurrentAnimatingStep(), 0u);
}

TEST_F(ShapeBuildTest, DimAfterBuildLeavesSharedFormatsAlone) {
  const uint32_t fill = AddFill(1, {9, 9, 9});
  const uint32_t line = AddLine(1);
  CPDShape* a = AddShape(new CPDShape, fill, line);
  CPDShape* other = AddShape(new CPDShape, fill, line);
  AddGroup({other});
  CPDShapeGroup* g = AddGroup({a});
  GiveBuild(g, Build(16, 0, 1, 2));
  g->Dim();
  EXPECT_TRUE(g->IsDimed());
  EXPECT_EQ(a->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().payload[0], 10);
  EXPECT_EQ(other->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().payload[0], 9);
  g->UnDim(nullptr);
  EXPECT_FALSE(a->IsDimed());
  EXPECT_EQ(a->GetCPDFillFormat(nullptr)->GetPDFillFormatStru().payload[0], 9);
  // Another after effect does not dim.
  CPDShapeGroup* h = AddGroup({FramedShape()});
  GiveBuild(h, Build(16, 0, 1, 1));
  h->Dim();
  EXPECT_FALSE(h->IsDimed());
}

TEST_F(ShapeBuildTest, HideAfterBuildByAfterEffectAndFlashOnce) {
  struct Case {
    unsigned char after;
    uint16_t entry;
    bool hidden, hiddenAfterUnhide;
  } cases[] = {
      {1, 0x0301, true, true},
      {3, 0x0301, true, false},
      {0, 0x0F02, true, true},
      {0, 0x0301, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.after) << "/" << c.entry);
    CPDShapeGroup* g = AddGroup({FramedShape()});
    GiveBuild(g, Build(16, 0, 1, c.after, c.entry));
    g->Hide(nullptr);
    EXPECT_EQ(g->IsHidden(), c.hidden);
    g->UnHide(nullptr);
    EXPECT_EQ(g->IsHidden(), c.hiddenAfterUnhide);
  }
  CPDShapeGroup* empty = AddGroup({});
  EXPECT_TRUE(empty->IsHidden());
  EXPECT_TRUE(empty->IsDimed());
}

// Resetting the animation undoes the after effect that dimmed or hid a
// group, and leaves a group without a build as it was.
TEST_F(ShapeBuildTest, ResetAnimatingUndoesDimAndHide) {
  CPDShapeGroup* dimmed = AddGroup({FramedShape()});
  GiveBuild(dimmed, Build(16, 0, 1, 2));
  dimmed->Dim();
  ASSERT_TRUE(dimmed->IsDimed());
  CPDShapeGroup* hidden = AddGroup({FramedShape()});
  GiveBuild(hidden, Build(16, 0, 1, 3));
  hidden->Hide(nullptr);
  ASSERT_TRUE(hidden->IsHidden());
  CPDShapeGroup* plain = AddGroup({FramedShape()});
  plain->GotoAnimatingStepN(1);
  plain->DisableAnimating();
  for (CPDShapeGroup* g : {dimmed, hidden, plain}) g->ResetAnimating(page);
  EXPECT_FALSE(dimmed->IsDimed());
  EXPECT_FALSE(hidden->IsHidden());
  EXPECT_FALSE(plain->IsHidden());
  EXPECT_FALSE(plain->IsAnimatingOver());
  EXPECT_EQ(plain->GetCurrentAnimatingStep(), 0u);
}

TEST_F(ShapeBuildTest, TextBuiltAloneLeavesTheFrameAndShowsIt) {
  CPDShapeGroup* g = TextGroup(true, 2);
  GiveBuild(g, Build(1, 0, 0, 2));
  CPDShape* s = g->GetShapeItemAt(0)->shape;
  EXPECT_TRUE(g->DoesntAnimateAttachedShape());
  EXPECT_TRUE(g->IsVisible());                    // the frame shows before the build
  g->GotoAnimatingStepN(g->GetAnimatingSteps());  // the text's last step is played
  g->Dim();
  EXPECT_FALSE(s->IsDimed());
  EXPECT_TRUE(s->GetCPDTextBox(nullptr)->IsDimed());
  // With the frame built too, the group waits invisible for its build.
  CPDShapeGroup* framed = TextGroup(true, 2);
  GiveBuild(framed, Build(1, 0, 1, 1));
  EXPECT_FALSE(framed->IsVisible());
  framed->GotoAnimatingStepN(1);
  EXPECT_TRUE(framed->IsVisible());
  EXPECT_TRUE(AddGroup({FramedShape()})->IsVisible());
}

// ---- mouse actions -------------------------------------------------------------------------

tagPDActionSetting Setting(unsigned char action, unsigned char flags = 0, uint32_t slide = 0) {
  tagPDActionSetting s{};
  s.action = action;
  s.flags = flags;
  s.slideIndex = slide;
  return s;
}

// A viewer that keeps the page moves it is asked for, as (kind, index).
class MoveViewer : public PDViewer {
 public:
  enum Kind { kNextPage, kPreviousPage, kSwitchPage, kEndShow };
  bool AsyncNextPage(CPDDocument* d) override { return Note(d, kNextPage, 0); }
  bool AsyncPreviousPage(CPDDocument* d) override { return Note(d, kPreviousPage, 0); }
  bool AsyncSwitchPage(CPDDocument* d, long index) override { return Note(d, kSwitchPage, index); }
  bool AsyncEndShow(CPDDocument* d) override { return Note(d, kEndShow, 0); }
  std::vector<std::pair<int, long>> moves;

 private:
  bool Note(CPDDocument* d, Kind kind, long index) {
    moves.emplace_back(kind, index);
    return d != nullptr;
  }
};

class ShapeActionTest : public ShapeBuildTest {
 protected:
  void SetUp() override {
    ShapeBuildTest::SetUp();
    PDSetViewer(&viewer);
  }
  void TearDown() override {
    PDSetViewer(nullptr);
    ShapeBuildTest::TearDown();
  }
  CPDShapeGroup* Acting(const tagPDActionSetting& click, const tagPDActionSetting& over) {
    auto* settings = new CPDActionSettings;
    settings->SetPDActionSettingsStru(tagPDActionSettings{click, over});
    CPDShapeGroup* g = AddGroup({FramedShape()});
    g->GetPDShapeGroupStru().actionSettingsID = Add(settings);
    return g;
  }
  MoveViewer viewer;
};

TEST_F(ShapeActionTest, ActionKindsDrivePageMoves) {
  struct Case {
    unsigned char action;
    uint32_t slide;
    bool handled;
    std::vector<std::pair<int, long>> moves;  // (kind, index)
  } cases[] = {
      {1, 0, true, {{MoveViewer::kNextPage, 0}}},
      {2, 0, true, {{MoveViewer::kPreviousPage, 0}}},
      {3, 0, true, {{MoveViewer::kSwitchPage, 0}}},
      {4, 0, true, {{MoveViewer::kSwitchPage, -1}}},
      {6, 0, true, {{MoveViewer::kEndShow, 0}}},
      {14, 5, true, {{MoveViewer::kSwitchPage, 5}}},
      {14, 40, true, {{MoveViewer::kSwitchPage, -1}}},  // past the 12 slides: the last
      {14, 0xFFFFFFFFu, true, {{MoveViewer::kSwitchPage, -1}}},
      {14, 0xFFFFFFFEu, false, {}},  // below -1: no slide
      {9, 0, true, {}},
      {13, 0, false, {}},
      {0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.action) << "/" << c.slide);
    viewer.moves.clear();
    CPDShapeGroup* g = Acting(Setting(c.action, 0, c.slide), Setting(c.action, 0, c.slide));
    EXPECT_EQ(g->OnMouseClickAboveShape(page, &view), c.handled);
    g->OnMouseMoveAboveShape(page, &view);
    std::vector<std::pair<int, long>> want = c.moves;
    want.insert(want.end(), c.moves.begin(), c.moves.end());
    EXPECT_EQ(viewer.moves, want);
  }
}

TEST_F(ShapeActionTest, LastViewedSlideIsTheOneLeft) {
  page->SetPageNo(7);
  doc.SetLastViewedSlideIndex(3);
  CPDShapeGroup* g = Acting(Setting(255), Setting(5));
  g->OnMouseMoveAboveShape(page, &view);
  ASSERT_EQ(viewer.moves.size(), 1u);
  EXPECT_EQ(viewer.moves[0].second, 3);
  EXPECT_EQ(doc.GetLastViewedSlideIndex(), 7);
}

TEST_F(ShapeActionTest, WhatTheGroupAsksFor) {
  struct Case {
    tagPDActionSetting click, over;
    bool highlight, move, click_;
  } cases[] = {
      {Setting(0), Setting(0), false, false, false},
      {Setting(0, 2), Setting(255, 2), true, false, true},  // an empty mouse-over still lights up
      {Setting(1), Setting(0, 2), true, true, true},
      {Setting(255), Setting(1, 2), false, true, false},
      {Setting(6), Setting(255), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.click.action) << "/" << int(c.over.action));
    CPDShapeGroup* g = Acting(c.click, c.over);
    EXPECT_TRUE(g->HasActionSettins());
    EXPECT_EQ(g->DoesNeedHighlightWhenMouseOver(), c.highlight);
    EXPECT_EQ(g->DoesNeedHighlightWhenMouseClick(), c.highlight);
    EXPECT_EQ(g->DoesNeedMouseMove(), c.move);
    EXPECT_EQ(g->DoesNeedMouseClick(), c.click_);
  }
  CPDShapeGroup* none = AddGroup({});
  EXPECT_FALSE(none->OnMouseClickAboveShape(page, &view));
  none->Highlight();
  EXPECT_EQ(none->GetHighlightStatus(), 1);
  none->Unhighlight();
  EXPECT_EQ(none->GetHighlightStatus(), 0);
}

TEST_F(ShapeActionTest, SettingsIdNamingAnotherTypeGivesNoSettings) {
  CPDShapeGroup* g = AddGroup({FramedShape()});
  g->GetPDShapeGroupStru().actionSettingsID = AddLine(1);
  EXPECT_TRUE(g->HasActionSettins());
  EXPECT_EQ(g->GetPDActionSettings(), nullptr);
  EXPECT_FALSE(g->DoesNeedMouseClick());
  EXPECT_FALSE(g->OnMouseClickAboveShape(page, &view));
}

TEST_F(ShapeActionTest, TagsResolveOnceAndTakeTheGroupAsContainer) {
  auto text = [this](const std::wstring& t) { return Add(pdobjtest::NewUtf16String(t, &doc)); };
  auto* tag = new CPDTag;
  tag->SetIDs(text(L"Tandor QS Checkbox"), text(L"%TNDQS_RUN_BGN%Box1%TNDQS_RUN_SPR%CHECKED%TNDQS_RUN_END%"));
  auto* tags = new CPDTags;
  tags->SetPDDocument(&doc);
  tags->AddTag(tag);
  CPDShapeGroup* g = AddGroup({});
  g->GetPDShapeGroupStru().tagsID = Add(tags);
  ASSERT_EQ(g->GetTags(), tags);
  EXPECT_EQ(g->GetTags(), tags);
  EXPECT_EQ(tags->GetContainer(), g);
  ASSERT_NE(tag->GetTheAction(), nullptr);  // the tags were taken
  unsigned char checked = 9;
  EXPECT_TRUE(g->QsGetProperty(L"box1", PDQS_CHECKED, &checked));
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(g->QsSetProperty(L"Box1", PDQS_CHECKED, nullptr));
  EXPECT_TRUE(g->QsGetProperty(L"Box1", PDQS_CHECKED, &checked));
  EXPECT_EQ(checked, 0);
  EXPECT_FALSE(g->QsSetProperty(L"Other", PDQS_CHECKED, nullptr));
  // An id naming another type, or none at all, gives no tags.
  CPDShapeGroup* wrong = AddGroup({});
  wrong->GetPDShapeGroupStru().tagsID = AddLine(1);
  EXPECT_EQ(wrong->GetTags(), nullptr);
  EXPECT_FALSE(wrong->QsSetProperty(L"Box1", PDQS_CHECKED, nullptr));
  wrong->GetPDShapeGroupStru().tagsID = CPDShapeGroup::kNoID;
  EXPECT_EQ(wrong->GetTags(), nullptr);
}

TEST_F(ShapeActionTest, TagsWithoutACurrentPageMakePageZeroCurrent) {
  CPDDocument other;
  other.SetCurrentPagePos(4);
  CPDShapeGroup g;
  g.SetPDDocument(&other);
  g.GetPDShapeGroupStru().tagsID = 5;
  EXPECT_EQ(g.GetTags(), nullptr);
  EXPECT_EQ(other.GetCurrentPagePos(), 0);
}

}  // namespace
