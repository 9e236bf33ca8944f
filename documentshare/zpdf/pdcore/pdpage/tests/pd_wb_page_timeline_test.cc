// A page with a time line: its keys, pointer, hit test, real background,
// animated drawing, timer, animation context and the animation events it
// takes from the presenter, over the real time line with scripted effects.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"

namespace {

using namespace pdviewtest;

const gfx::Color kBlue = gfx::Color::FromRgba8(0, 0, 200);
constexpr unsigned short kPageNo = 2;
constexpr unsigned long kPresenterNode = 77;

std::vector<int>& Callbacks() {
  static std::vector<int> seen;
  return seen;
}
void ViewerReceives(int group, int message, long, long, void*) { Callbacks().push_back(group * 100000 + message); }

// A rectangle without fill or line: its frame shows nothing.
class RectangleShape : public CPDShape {
 public:
  unsigned char GetAutoShapeType() override { return 1; }
};

class PageTimeLineTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    PDResetActiveDoc();
    PDGlobal::SetApp(&app);
    CPDDoc::SetGlobalCallback(&ViewerReceives);
    Callbacks().clear();
    doc.SetPageCount(12);
    page->SetPageNo(kPageNo);
    doc.AddView(&remote);
    remote.SetPresenterID(kPresenterNode);
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    page->SetPageTimeLine(tl.get());
  }
  void TearDown() override {
    page->SetPageTimeLine(nullptr);
    tl.reset();
    doc.RemoveView(&remote);
    CPDDoc::SetGlobalCallback(nullptr);
    PDGlobal::SetApp(nullptr);
    PDResetActiveDoc();
    PageViewTest::TearDown();
  }

  // A new time line for the page (the old one, with its sequences, goes).
  void Fresh() {
    page->SetPageTimeLine(nullptr);
    tl = std::make_unique<CPDTimeLine>(page);
    tl->SetPDDocument(&doc);
    page->SetPageTimeLine(tl.get());
  }
  // A main sequence of click effects, prepared as a shown page is.
  CPDSequence* Main(int clicks) {
    main = NewSequence(clicks);
    tl->SetMainSequence(main);
    return main;
  }
  CPDSequence* NewSequence(int clicks) {
    auto* s = new CPDSequence(tl.get());
    s->SetPDDocument(&doc);
    for (int i = 0; i < clicks; ++i) PDAddScriptedEffect(s, tagPDEffectTiming{1, 0, 100, 1}, 0, 0, &log);
    return s;
  }
  // An interactive sequence triggered by a click on the group.
  CPDSequence* TriggeredBy(CPDShapeGroup* group) {
    CPDSequence* s = NewSequence(1);
    s->GetEffectAt(0)->GetPDEffectStru().timing.triggerObjectID = group->GetObjectID();
    tl->AddInteractiveSequence(s);
    tagPDTimeLine rec = tl->GetPDTimeLineStru();
    rec.interactiveCount = static_cast<uint32_t>(tl->GetInteractiveSequenceCount());
    tl->SetPDTimeLineStru(rec);
    return s;
  }
  void Start() {
    tl->InitializeAnimation();
    tl->PrepareAnimation();
    page->StartTimer();
    log.clear();
  }
  void AnimationShown(bool on) { doc.SetPresentationSettings(on ? 1 : 0); }
  // The viewer's next-page commands so far.
  long NextPages() const { return std::count(viewer->messages.begin(), viewer->messages.end(), 10105); }
  // The viewer's page commands since the last call.
  std::vector<int> Commands() {
    std::vector<int> out;
    out.swap(viewer->messages);
    return out;
  }
  CPDShapeGroup* Box(const std::string& tag, tagPDRect r, unsigned short z, uint32_t kind = 0) {
    CPDShapeGroup* g = AddPainted(tag, r, kBlue, z);
    g->GetPDShapeGroupStru().kind = kind;
    return g;
  }

  pdtest::NullDocHost app;
  RemoteViewLog remote;
  std::unique_ptr<CPDTimeLine> tl;
  CPDSequence* main = nullptr;
  std::vector<std::string> log;
};

// ---- keys ------------------------------------------------------------------------

TEST_F(PageTimeLineTest, KeyTableWithAnimationOnAndOff) {
  struct Case {
    bool shown;
    unsigned short key;
    bool taken;
    bool stepped;  // the main sequence moved
    std::vector<int> commands;
  };
  // One click effect, not yet played.
  const Case cases[] = {
      {true, 32, true, true, {}},     {true, 34, true, true, {}},     {true, 39, true, true, {}},
      {true, 40, true, true, {}},     {true, 33, true, false, {10106}}, {true, 37, true, false, {10106}},
      {true, 38, true, false, {10106}}, {true, 53, true, false, {10106}}, {true, 35, true, false, {10108}},
      {true, 36, true, false, {10201}}, {true, 41, false, false, {}},    {false, 32, true, false, {10105}},
      {false, 34, true, false, {10105}}, {false, 39, true, false, {10105}}, {false, 40, true, false, {10105}},
      {false, 33, true, false, {10106}}, {false, 37, true, false, {10106}}, {false, 38, true, false, {10106}},
      {false, 53, true, false, {10106}}, {false, 35, true, false, {10108}}, {false, 36, true, false, {10201}},
      {false, 41, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.shown ? " shown" : " not shown"));
    Fresh();
    Main(1);
    AnimationShown(c.shown);
    Start();
    Commands();
    const long before = main->GetNextToClickEffectIndex();
    EXPECT_EQ(page->OnKeyEvent(&view, c.key, 0), c.taken);
    EXPECT_EQ(main->GetNextToClickEffectIndex() != before, c.stepped);
    EXPECT_EQ(Commands(), c.commands);
    // End and home finish the animation first: its drawing contexts go.
    if (c.key == 35 || c.key == 36) {
      EXPECT_FALSE(tl->HasOffscreenGC());
    }
    if (c.key == 36) {
      EXPECT_EQ(viewer->switchedTo.back(), 0);
    }
  }
}

TEST_F(PageTimeLineTest, AutomaticPlayingIsTheTimeLines) {
  // One effect after the previous, 1.5 s long: the sequence adds 6 s after
  // its last effect.
  auto* s = new CPDSequence(tl.get());
  s->SetPDDocument(&doc);
  PDAddScriptedEffect(s, tagPDEffectTiming{3, 0, 1500, 1}, 0, 0, &log);
  tl->SetMainSequence(s);
  AnimationShown(true);
  EXPECT_EQ(page->GetAutoAnimationDuration(0), 7500u);
  page->StartAutoAnimation(nullptr, 42, 0);
  EXPECT_EQ(tl->GetAutoAnimationState(), 42) << "started on the time line with the value given";
  EXPECT_TRUE(s->IsAutoAnimation());
  page->StopAutoAnimation();
  EXPECT_EQ(tl->GetAutoAnimationState(), -10);
  EXPECT_FALSE(s->IsAutoAnimation());

  AnimationShown(false);
  EXPECT_EQ(page->GetAutoAnimationDuration(0), 0u);
  page->StartAutoAnimation(nullptr, 42, 0);
  EXPECT_EQ(tl->GetAutoAnimationState(), -10) << "nothing plays with animation off";
}

TEST_F(PageTimeLineTest, ForwardWithNothingLeftEmptiesTheNextPagesContextAndMovesOn) {
  Main(1);
  Start();
  CPDAnimContext saved;
  saved.AddOneSequenceStatus(new CPDSequenceStatus(tagSequenceStatus{0, 1, 40}));
  doc.SetAnimContext(&saved, kPageNo + 1);
  ASSERT_TRUE(page->OnKeyEventXP(&view, 39, 0, 0));  // the only click
  Advance(200);
  page->OnTimerXP(&view, 200001, 0);
  Commands();
  EXPECT_EQ(page->OnKeyEventXP(&view, 39, 0, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<int>{10105}));
  ASSERT_NE(doc.GetAnimContext(kPageNo + 1), nullptr);
  EXPECT_TRUE(doc.GetAnimContext(kPageNo + 1)->IsNull());
}

TEST_F(PageTimeLineTest, KeysAreNotTakenWithoutTimeLineOrOnTheQuickStartDocument) {
  Main(1);
  Start();
  doc.SetDocID(0xFFE0000);
  const long before = main->GetNextToClickEffectIndex();
  EXPECT_EQ(page->OnKeyEventXP(&view, 32, 0, 0), 0);
  EXPECT_EQ(main->GetNextToClickEffectIndex(), before);
  doc.SetDocID(5);
  page->SetPageTimeLine(nullptr);
  EXPECT_EQ(page->OnKeyEventXP(&view, 32, 0, 0), 0);
  EXPECT_TRUE(Commands().empty());
}

// ---- hit test and pointer ----------------------------------------------------------

TEST_F(PageTimeLineTest, HitTestTakesEdgesAndTheTopmostGroup) {
  CPDShapeGroup* low = Box("low", {0, 0, 300, 200}, 1);
  CPDShapeGroup* high = Box("high", {200, 100, 450, 300}, 2);
  page->InitializeShapeGroupXP();
  struct Case {
    tagPDPoint at;
    CPDShapeGroup* hit;
  } cases[] = {
      {{300, 50}, low},     // right edge
      {{100, 200}, low},    // bottom edge
      {{301, 50}, nullptr}, {{0, 0}, low},     {{250, 150}, high},  // both: the later wins
      {{450, 300}, high},   {{451, 300}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    EXPECT_EQ(page->GetShapeGroupFromMousePosForXP(c.at), c.hit);
  }
}

TEST_F(PageTimeLineTest, FramelessRectangleCountsOnlyWithVisibleText) {
  const uint32_t boxID = AddTextBox(1, nullptr, {AddText(L"Go", 0, 0)});
  auto* bare = static_cast<RectangleShape*>(AddShape(new RectangleShape, CPDShape::kNoID, CPDShape::kNoID, boxID));
  CPDShapeGroup* g = AddGroup({bare});
  g->GetPDShapeGroupStru().size = tagPDSize{400, 300};
  page->InitializeShapeGroupXP();
  CPDTextBox* box = bare->GetCPDTextBox(nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(page->GetShapeGroupFromMousePosForXP({10, 10}), g);
  box->SetVisibility(0, nullptr);
  EXPECT_EQ(page->GetShapeGroupFromMousePosForXP({10, 10}), nullptr);
  // With a frame that shows it is hit whatever its text does.
  bare->SetShapeFillID(AddFill(1, {1, 2, 3}));
  bare->SetShapeStrokeLineID(AddLine(1));
  EXPECT_EQ(page->GetShapeGroupFromMousePosForXP({10, 10}), g);
  // A shape hidden by its animation shows nothing.
  bare->SetVisibility(0);
  EXPECT_EQ(g->GetVisibleForXP(), 0);
}

TEST_F(PageTimeLineTest, PressRunsTheShapesActionInsteadOfItsSequence) {
  Main(0);
  CPDShapeGroup* acting = Box("acting", {0, 0, 150, 150}, 1);
  auto* settings = new CPDActionSettings;
  tagPDActionSetting click{};
  click.action = 1;  // next page
  settings->SetPDActionSettingsStru(tagPDActionSettings{click, tagPDActionSetting{}});
  acting->GetPDShapeGroupStru().actionSettingsID = Add(settings);
  CPDShapeGroup* trigger = Box("trigger", {300, 0, 450, 150}, 2);
  CPDSequence* actingSeq = TriggeredBy(acting);
  CPDSequence* triggerSeq = TriggeredBy(trigger);
  page->InitializeShapeGroupXP();
  Start();

  EXPECT_TRUE(page->OnMouseEvent(&view, 2, 1, {5, 5}));  // pixels: (75, 75) twips
  EXPECT_EQ(NextPages(), 1);
  EXPECT_FALSE(actingSeq->IsInAnimating());
  EXPECT_TRUE(log.empty());

  EXPECT_TRUE(page->OnMouseEvent(&view, 2, 1, {25, 5}));
  EXPECT_TRUE(triggerSeq->IsInAnimating());
  EXPECT_EQ(NextPages(), 1);
}

TEST_F(PageTimeLineTest, TriggerCursorFollowsThePointer) {
  Main(0);
  CPDShapeGroup* plain = Box("plain", {0, 0, 150, 150}, 1);
  CPDShapeGroup* trigger = Box("trigger", {300, 0, 450, 150}, 2);
  TriggeredBy(trigger);
  page->InitializeShapeGroupXP();
  EXPECT_EQ(page->OnMouseEventXP(&view, 4, 1, {}, 0, trigger), 1);
  EXPECT_EQ(page->GetCursorID(), 15511);
  EXPECT_EQ(PDRequestedCursors(), (std::vector<int>{15511}));
  EXPECT_EQ(page->OnMouseEventXP(&view, 4, 1, {}, 0, plain), 1);
  EXPECT_EQ(page->GetCursorID(), 0);
  EXPECT_EQ(Callbacks(), (std::vector<int>{765281}));
  // Already the default cursor: nothing more is asked.
  page->OnMouseEventXP(&view, 4, 1, {}, 0, plain);
  EXPECT_EQ(Callbacks().size(), 1u);
  EXPECT_EQ(page->OnMouseEventXP(&view, 1, 1, {}, 0, plain), 0);
}

// ---- groups, background and drawing --------------------------------------------------

TEST_F(PageTimeLineTest, DrawableGroupsAreTheGroupTablesInZOrder) {
  CPDShapeGroup* c = Box("c", {0, 0, 10, 10}, 30);
  CPDShapeGroup* a = Box("a", {0, 0, 10, 10}, 10);
  CPDShapeGroup* b = Box("b", {0, 0, 10, 10}, 20);
  page->InitializeShapeGroupXP();
  EXPECT_EQ(page->GetShapeGroups(), (std::vector<CPDShapeGroup*>{a, b, c}));
}

TEST_F(PageTimeLineTest, RealBackgroundTakesTheLeadingBackgroundKinds) {
  struct Case {
    std::vector<uint32_t> kinds;
    unsigned char all;
    std::vector<int> drawn;  // indices of the groups drawn
    long firstForeground;
  } cases[] = {
      {{4, 2, 0, 4}, 1, {0, 1}, 2},
      {{4, 2}, 1, {0, 1}, 1},
      {{0, 4}, 1, {}, 0},
      {{0, 4}, 0, {0}, 1},
      {{}, 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kinds.size() << " groups, all " << int(c.all));
    page->ClearAllObjectTables();  // forgets the time line
    page->SetPageTimeLine(tl.get());
    std::vector<CPDShapeGroup*> groups;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      groups.push_back(Box("g" + std::to_string(i), {0, 0, 100, 100}, static_cast<unsigned short>(i + 1), c.kinds[i]));
    }
    page->InitializeShapeGroupXP();
    // Drawn in their original state: even a group an animation hid.
    for (CPDShapeGroup* group : groups) group->GetShapeItemAt(0)->shape->SetVisibility(0);
    this->drawn.clear();
    page->DrawRealBackground(nullptr, c.all);
    std::vector<int> drawn;
    for (const std::string& tag : this->drawn) drawn.push_back(std::stoi(tag.substr(1)));
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(page->GetFirstForegroundIndex(), c.firstForeground);
  }
}

TEST_F(PageTimeLineTest, RealBackgroundBitmapGoesToTheTimeLineAndIsDroppedOnce) {
  auto makeContext = [](int w = 8, int h = 6) {
    return new GraphicContext(CreateGCBitmap(nullptr, w, h), PDFloatRect{0, 0, float(w), float(h)}, 1);
  };
  // The time line keeps a handle of its own to the page's picture.
  auto sameAsPage = [&] {
    const platform::gfx::RetainedImage* mine = PDImageOf(tl->GetRealBackgroundBitmap());
    const platform::gfx::RetainedImage* pages = PDImageOf(page->GetRealBackgroundBitmap());
    return mine != nullptr && pages != nullptr && mine->width() == pages->width() &&
           mine->height() == pages->height();
  };
  page->SetRealBackgroundBitmap(makeContext());
  const unsigned long first = page->GetRealBackgroundBitmap();
  EXPECT_NE(first, 0u);
  EXPECT_TRUE(sameAsPage());
  // A new background replaces the old one (the old context and image go).
  page->SetRealBackgroundBitmap(makeContext(9, 7));
  EXPECT_NE(page->GetRealBackgroundBitmap(), 0u);
  EXPECT_TRUE(sameAsPage());
  EXPECT_EQ(PDImageOf(tl->GetRealBackgroundBitmap())->width(), 9);
  page->InvalidRealBackgroundBitmap();
  EXPECT_EQ(page->GetRealBackgroundBitmap(), 0u);
  EXPECT_EQ(tl->GetRealBackgroundBitmap(), 0u);
  page->InvalidRealBackgroundBitmap();
  // Dropping the snapshot drops the real background too.
  page->SetRealBackgroundBitmap(makeContext());
  page->InvalidSnapShot(0);
  EXPECT_EQ(page->GetRealBackgroundBitmap(), 0u);
}

// The page view hands the page its snapshot after each full paint: the
// time line animates over that picture, so a click can start an effect
// only once the page has one; dropping the snapshot takes it away again.
TEST_F(PageTimeLineTest, TheSnapshotIsWhatTheTimeLineAnimatesOver) {
  Main(1);
  tl->InitializeAnimation();
  page->StartTimer();
  auto picture = [](int w, int h) {
    gfx::BitmapContext* bitmap = CreateGCBitmap(nullptr, w, h);
    const unsigned long image = PDNewImageHandle(bitmap->Snapshot());
    delete bitmap;
    return image;
  };
  page->SetCurrentSnapShot(picture(8, 6), 0);
  ASSERT_NE(tl->GetBackgroundBitmap(), 0u);
  EXPECT_EQ(PDImageOf(tl->GetBackgroundBitmap())->width(), 8);
  // The first background prepares the animation's drawing over it.
  EXPECT_TRUE(tl->IsAnimationPrepared());
  EXPECT_NE(tl->GetOffscreenBitmap(), 0u);
  EXPECT_EQ(page->OnKeyEventXP(&view, 32, 0, 0), 1);
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 1);

  // A later snapshot replaces the picture; the time line holds its own
  // handle, so the page's release of the old one leaves it sound.
  page->SetCurrentSnapShot(picture(9, 7), 0);
  EXPECT_EQ(PDImageOf(tl->GetBackgroundBitmap())->width(), 9);
  page->InvalidSnapShot(0);
  EXPECT_EQ(page->GetCurrentSnapShot(), 0u);
  EXPECT_EQ(tl->GetBackgroundBitmap(), 0u);
}

TEST_F(PageTimeLineTest, PageDrawingGoesThroughTheAnimatedDrawing) {
  Main(1);
  CPDShapeGroup* g = Box("g", {0, 0, 150, 150}, 1);
  page->InitializeShapeGroupXP();
  GraphicContext target(viewer->screen.get(), PDFloatRect{0, 0, kWidth, kHeight}, 0);
  GraphicContext* handle = &target;
  struct Case {
    bool shown;
    unsigned char original, plain;
    CPDWbPage* page;
  } cases[] = {{true, 0, 0, page}, {false, 1, 1, nullptr}};
  CPDShape* shape = g->GetShapeItemAt(0)->shape;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? "animation shown" : "animation not shown");
    AnimationShown(c.shown);
    Commands();
    // Hidden by an animation: the current state leaves it out, the
    // original draws it.
    shape->SetVisibility(0);
    drawn.clear();
    page->Draw(static_cast<void*>(&handle));
    EXPECT_EQ(drawn, c.original != 0 ? std::vector<std::string>{"g"} : std::vector<std::string>{});
    shape->SetVisibility(1);
    drawn.clear();
    page->Draw(static_cast<void*>(&handle));
    EXPECT_EQ(drawn, (std::vector<std::string>{"g"}));
    // Through the cached page image, then onto the caller's context.
    EXPECT_EQ(Commands(), (std::vector<int>{6086, 6087, 6086, 6087}));
  }
  EXPECT_TRUE(tl->IsAnimationInitialized());
  EXPECT_EQ(viewer->ScreenAt(5, 5), (gfx::Image::Pixel{0, 0, 200, 255}));
}

TEST_F(PageTimeLineTest, RunningTargetsDrawTheOthersBesideThem) {
  Main(1);
  CPDShapeGroup* moving = Box("moving", {0, 0, 150, 150}, 1);
  CPDShapeGroup* still = Box("still", {300, 0, 450, 150}, 2);
  page->InitializeShapeGroupXP();
  tagPDAnimObject target{moving, -1, -10, -10, -10};
  tl->AddOneAnimObject(&target);
  GraphicContext gc(viewer->screen.get(), PDFloatRect{0, 0, kWidth, kHeight}, 0);
  GraphicContext* handle = &gc;
  drawn.clear();
  page->DrawXP(&handle, 0, 0, page);
  EXPECT_EQ(drawn, (std::vector<std::string>{"still"}));
  // The original appearance ignores what runs.
  drawn.clear();
  page->DrawXP(&handle, 1, 0, nullptr);
  EXPECT_EQ(drawn, (std::vector<std::string>{"moving", "still"}));
  (void)still;
  // Without a context nothing is drawn.
  drawn.clear();
  page->DrawXP(nullptr, 0, 0, page);
  EXPECT_TRUE(drawn.empty());
  tl->RemoveOneAnimObject(&target);
}

// ---- timer and updates -----------------------------------------------------------------

TEST_F(PageTimeLineTest, TimerStartsOnlyWhileAnimationShowsButFullScreenAlwaysRenewsIt) {
  using Requests = std::vector<std::pair<unsigned long, unsigned long>>;
  Main(1);
  AnimationShown(false);
  page->StartTimer();
  EXPECT_TRUE(view.GetTimerRequests().empty());
  page->FullScreenNotify(0);
  EXPECT_EQ(view.GetTimerRequests(), (Requests{{200001, 30}}));
  AnimationShown(true);
  page->StartTimer();
  EXPECT_EQ(view.GetTimerRequests().size(), 2u);
  EXPECT_EQ(page->OnTimerXP(&view, 200001, 0), 1u);
  EXPECT_EQ(page->OnUpdateEvent(&view, 1, 0), 1);  // freeze: the timer goes
  EXPECT_EQ(view.GetDeletedTimers().size(), 1u);
  EXPECT_EQ(page->OnUpdateEvent(&view, 2, 0), 1);  // melt: it comes back
  EXPECT_EQ(view.GetTimerRequests().size(), 3u);
  EXPECT_EQ(page->OnUpdateEvent(&view, 3, 0), 0);
  page->SetPageTimeLine(nullptr);
  EXPECT_EQ(page->OnTimerXP(&view, 200001, 0), 0u);
}

// ---- animation context -----------------------------------------------------------------

TEST_F(PageTimeLineTest, SavedContextIsTheDocumentsForThePageAndRestoresIt) {
  Main(2);
  Start();
  page->OnKeyEventXP(&view, 32, 0, 0);
  Advance(200);
  page->OnTimerXP(&view, 200001, 0);
  page->SaveAnimContext();
  CPDAnimContext* saved = page->GetAnimContext();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved, doc.GetAnimContext(kPageNo));
  ASSERT_EQ(saved->GetSequenceStatusCount(), 1u);
  EXPECT_EQ(saved->GetSequenceStatusAt(0)->GetPDSequenceStatusStru().currentEffect, 1);

  // Another time line for the page comes back to the same step.
  const std::unique_ptr<CPDAnimContext> copy = saved->Clone();
  Fresh();
  CPDSequence* again = Main(2);
  Start();
  page->RestoreAnimContext();
  EXPECT_EQ(again->GetNextToClickEffectIndex(), 1);
  EXPECT_TRUE(*tl->GetAnimContect() == *copy);
}

// ---- events from the presenter -----------------------------------------------------------

// The stored context: i32 page, u32 sequence count, each u16 id, i32 next
// effect, u32 elapsed; u32 effect count, each u16 sequence, u16 effect, u8
// state, u32 time. Little-endian.
const std::vector<unsigned char> kContextAtStepOne = {
    0x02, 0x00, 0x00, 0x00,                                // page 2
    0x01, 0x00, 0x00, 0x00,                                // one sequence
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 0: effect 1 next, none running
    0x00, 0x00, 0x00, 0x00,                                // no effects
};

TEST_F(PageTimeLineTest, EventsAreTakenOnlyFromThePresentersNode) {
  struct Case {
    const char* what;
    bool localPresenter;
    unsigned long sender;
    unsigned char kind;
    bool withContext;
    bool taken;
  } cases[] = {
      {"presenter's event", false, kPresenterNode, 129, true, true},
      {"own events on the presenter's machine", true, kPresenterNode, 129, true, false},
      {"another node", false, kPresenterNode + 1, 129, true, false},
      {"no sender", false, 0, 129, true, false},
      {"unknown kind", false, kPresenterNode, 132, true, false},
      {"kind 128", false, kPresenterNode, 128, true, false},
      {"forward without context", false, kPresenterNode, 129, false, false},
      {"flush carries none", false, kPresenterNode, 136, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDvSessionCtrlContext().SetPresenter(c.localPresenter ? 1 : 0);
    Fresh();
    Main(2);
    Start();
    std::unique_ptr<CPDAnimContext> context = tl->GetAnimContect()->Clone();
    const long before = main->GetNextToClickEffectIndex();
    EXPECT_EQ(page->OnAnimEventReceive(c.kind, c.withContext ? context.get() : nullptr, 0, c.sender), c.taken);
    if (c.kind == 129) {
      EXPECT_EQ(main->GetNextToClickEffectIndex() != before, c.taken);
    }
  }
  // No presenter known: nothing is taken.
  CDvSessionCtrlContext().SetPresenter(0);
  remote.SetPresenterID(0);
  Fresh();
  Main(1);
  Start();
  EXPECT_FALSE(page->OnAnimEventReceive(136, nullptr, 0, 0));
}

TEST_F(PageTimeLineTest, EventRecordMustBeExactlyOneContext) {
  struct Case {
    const char* what;
    unsigned char kind;
    std::vector<unsigned char> bytes;
    bool taken;
  };
  std::vector<unsigned char> shortRecord(kContextAtStepOne.begin(), kContextAtStepOne.end() - 1);
  std::vector<unsigned char> longRecord = kContextAtStepOne;
  longRecord.push_back(0);
  std::vector<unsigned char> tooMany = kContextAtStepOne;
  tooMany[4] = 2;  // two sequences claimed, one there
  const Case cases[] = {
      {"exact", 129, kContextAtStepOne, true},
      {"one byte short", 129, shortRecord, false},
      {"one byte over", 129, longRecord, false},
      {"count past the end", 129, tooMany, false},
      {"empty", 130, {}, false},
      {"flush with bytes", 136, kContextAtStepOne, false},
      {"flush without", 136, {}, true},
      {"unknown kind", 135, kContextAtStepOne, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Main(2);
    Start();
    EXPECT_EQ(page->OnAnimEventReceiveRecord(c.kind, c.bytes.data(), static_cast<unsigned long>(c.bytes.size()), 0,
                                             kPresenterNode),
              c.taken);
  }
}

TEST_F(PageTimeLineTest, PresentersRecordBringsTheTimeLineToItsStep) {
  Main(3);
  Start();
  // The presenter played effect 0 and clicks again: the attendee's time
  // line, still before its first click, first takes the presenter's state,
  // then plays effect 1.
  ASSERT_TRUE(page->OnAnimEventReceiveRecord(129, kContextAtStepOne.data(),
                                             static_cast<unsigned long>(kContextAtStepOne.size()), 0, kPresenterNode));
  EXPECT_EQ(main->GetNextToClickEffectIndex(), 2);
}

}  // namespace
