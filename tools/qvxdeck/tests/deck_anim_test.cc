// The sample presentation's animated page played by its own time line on
// the manual clock, outside the player: frames before, during and after
// each effect (the fade in, the spin after it, the motion path on the next
// step, the colour change a press on the arrow plays) show the shapes
// where and how the script has them at those times. These frames are what
// a player showing the page at the same times must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/kq_util.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/tests/deck_anim_shots.h"
#include "tools/qvxdeck/tests/deck_anim_stage.h"

namespace {

using qvxdeck::AnimStage;
using Pixel = platform::gfx::Image::Pixel;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0x20, 0x60, 0xD0};    // the rectangle, and the heart's new fill
constexpr Rgb kOrange{0xF0, 0x80, 0x20};  // the star
constexpr Rgb kGreen{0x30, 0xA0, 0x40};   // the oval
constexpr Rgb kRed{0xE0, 0x20, 0x40};     // the heart

bool Near(Pixel p, Rgb c, int tolerance = 6) {
  return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}
// Strictly between two colours on every channel that differs.
bool Between(Pixel p, Rgb a, Rgb b) {
  auto in = [](int v, int x, int y) { return x == y ? std::abs(v - x) <= 6 : v > std::min(x, y) + 10 && v < std::max(x, y) - 10; };
  return in(p.r, a.r, b.r) && in(p.g, a.g, b.g) && in(p.b, a.b, b.b);
}

// Probes in page pixels (15 twips), y down.
struct Probe {
  const char* what;
  int x, y;
};
constexpr Probe kRectangle{"rectangle", 166, 200};
constexpr Probe kStarTop{"star's top point", 453, 142};
constexpr Probe kStar{"star's middle", 453, 220};
constexpr Probe kOvalHome{"oval where it starts", 706, 200};
constexpr Probe kOvalFar{"oval half way", 810, 355};
constexpr Probe kOvalEnd{"oval where the path ends", 706, 400};
constexpr Probe kHeart{"heart", 147, 520};
constexpr Probe kArrow{"arrow", 700, 520};

class SampleAnimation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvxdeck::RegisterEngine(); }
  void SetUp() override {
    ASSERT_TRUE(doc.OpenFile(PDUTF16String(QVXDECK_SAMPLE_PRESENTATION, 1).c_str()));
    page = doc.LoadPage(kAnimatedPage, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetPageTimeLine(), nullptr);
    stage = std::make_unique<AnimStage>(doc, page);
    stage->Show();
  }
  void TearDown() override { stage.reset(); }

  // The group of the script's shape n: by z-order, after the page's
  // background group.
  CPDShapeGroup* Shape(int n) {
    std::map<unsigned short, CPDShapeGroup*> byZ;
    for (CPDShapeGroup* g : page->GetShapeGroups()) byZ[g->GetZOrder()] = g;
    auto it = byZ.begin();
    std::advance(it, n);
    return it->second;
  }
  static Pixel At(const platform::gfx::Image& frame, Probe p) { return AnimStage::Px(frame, p.x, p.y); }

  static constexpr long kAnimatedPage = 6;
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  std::unique_ptr<AnimStage> stage;
};

std::string Show(Pixel p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

TEST_F(SampleAnimation, FramesBeforeDuringAndAfterEachEffect) {
  ASSERT_EQ(stage->width(), 960);
  ASSERT_EQ(stage->height(), 720);
  struct Expect {
    Probe probe;
    Rgb colour;
  };
  auto check = [&](const char* when, const platform::gfx::Image& frame, std::vector<Expect> expects) {
    for (const Expect& e : expects) {
      EXPECT_TRUE(Near(At(frame, e.probe), e.colour)) << when << ": " << e.probe.what << " " << Show(At(frame, e.probe));
    }
  };

  // Shown: the rectangle waits for its entrance, the others are in place.
  const auto shown = stage->At(60);
  check("shown", shown,
        {{kRectangle, kWhite}, {kStarTop, kOrange}, {kStar, kOrange}, {kOvalHome, kGreen}, {kHeart, kRed},
         {kArrow, {0x40, 0x40, 0x40}}});

  // The first step fades the rectangle in over 800 ms.
  ASSERT_TRUE(stage->Step());
  const auto fading = stage->At(60 + 430);
  EXPECT_TRUE(Between(At(fading, kRectangle), kWhite, kBlue)) << Show(At(fading, kRectangle));
  check("fading", fading, {{kStarTop, kOrange}, {kOvalHome, kGreen}});

  // After it the star turns once round in 1000 ms: half way its top point
  // is down, the top of its frame is empty.
  const auto turning = stage->At(60 + 30 + 800 + 500);
  check("turning", turning, {{kRectangle, kBlue}, {kStarTop, kWhite}, {kStar, kOrange}});
  const auto turned = stage->At(60 + 30 + 800 + 1000 + 90);
  check("turned", turned, {{kRectangle, kBlue}, {kStarTop, kOrange}, {kStar, kOrange}, {kOvalHome, kGreen}});
  EXPECT_FALSE(page->GetPageTimeLine()->IsInAnimating());

  // The second step moves the oval along its path in 1200 ms: half way
  // it is on the path's first leg, then it rests at the path's end.
  const uint32_t second = stage->now();
  ASSERT_TRUE(stage->Step());
  const auto moving = stage->At(second + 30 + 600);
  check("moving", moving, {{kOvalHome, kWhite}, {kOvalFar, kGreen}, {kStarTop, kOrange}, {kRectangle, kBlue}});
  const auto moved = stage->At(second + 30 + 1200 + 90);
  check("moved", moved, {{kOvalHome, kWhite}, {kOvalFar, kWhite}, {kOvalEnd, kGreen}, {kHeart, kRed}});

  // A press on the arrow plays its own sequence: the heart turns blue.
  const uint32_t press = stage->now();
  ASSERT_TRUE(stage->Press(Shape(5)));
  const auto recolouring = stage->At(press + 30 + 400);
  EXPECT_TRUE(Between(At(recolouring, kHeart), kRed, kBlue)) << Show(At(recolouring, kHeart));
  const auto recoloured = stage->At(press + 30 + 800 + 90);
  check("recoloured", recoloured, {{kHeart, kBlue}, {kOvalEnd, kGreen}, {kRectangle, kBlue}, {kStarTop, kOrange}});

  // A press on a shape that triggers nothing changes nothing.
  ASSERT_TRUE(stage->Press(Shape(1)));
  const auto still = stage->At(stage->now() + 300);
  check("still", still, {{kHeart, kBlue}, {kOvalEnd, kGreen}, {kRectangle, kBlue}});
}

// A page object made anew (as a jump makes it) has no time line when its
// context arrives: the document keeps the context pending and restores it
// once the page is drawn with one. Both steps ended: the rectangle is in,
// the oval rests at its path's end.
TEST_F(SampleAnimation, APendingContextIsRestoredOnceThePageHasATimeLine) {
  ASSERT_TRUE(stage->Step());
  stage->At(60 + 30 + 800 + 1000 + 90);
  ASSERT_TRUE(stage->Step());
  const auto ended = stage->At(stage->now() + 30 + 1200 + 90);
  ASSERT_TRUE(Near(At(ended, kOvalEnd), kGreen));
  std::unique_ptr<CPDAnimContext> context = page->GetPageTimeLine()->SaveAnimContext()->Clone();
  ASSERT_NE(context, nullptr);
  stage.reset();

  CPDDocument again;
  ASSERT_TRUE(again.OpenFile(PDUTF16String(QVXDECK_SAMPLE_PRESENTATION, 1).c_str()));
  again.OnAnimEventReceive(kAnimatedPage, 134, context.get(), 0, 1);
  EXPECT_EQ(again.GetPendingAnimPages(), std::vector<uint32_t>{uint32_t(kAnimatedPage)});
  CPDWbPage* fresh = again.LoadPage(kAnimatedPage, 0);
  ASSERT_NE(fresh, nullptr);
  AnimStage shown(again, fresh);
  shown.Show();
  const auto before = shown.At(60);
  EXPECT_TRUE(Near(At(before, kRectangle), kWhite)) << Show(At(before, kRectangle));
  EXPECT_TRUE(Near(At(before, kOvalHome), kGreen)) << Show(At(before, kOvalHome));

  ASSERT_TRUE(again.ApplyPendingAnimContext(fresh));
  EXPECT_TRUE(again.GetPendingAnimPages().empty());
  EXPECT_FALSE(again.ApplyPendingAnimContext(fresh));  // applied once
  const auto restored = shown.At(shown.now() + 90);
  EXPECT_TRUE(Near(At(restored, kRectangle), kBlue)) << Show(At(restored, kRectangle));
  EXPECT_TRUE(Near(At(restored, kOvalHome), kWhite)) << Show(At(restored, kOvalHome));
  EXPECT_TRUE(Near(At(restored, kOvalEnd), kGreen)) << Show(At(restored, kOvalEnd));
  EXPECT_TRUE(Near(At(restored, kStarTop), kOrange)) << Show(At(restored, kStarTop));
}

// The sample deck opened anew and its animated page shown, as a jump
// shows it.
struct ShownAnew {
  ShownAnew() {
    if (!doc.OpenFile(PDUTF16String(QVXDECK_SAMPLE_PRESENTATION, 1).c_str())) return;
    page = doc.LoadPage(6, 0);
    if (page == nullptr || page->GetPageTimeLine() == nullptr) return;
    stage = std::make_unique<AnimStage>(doc, page);
    stage->Show();
  }
  CPDTimeLine* line() const { return page->GetPageTimeLine(); }
  CPDDocument doc;
  CPDWbPage* page = nullptr;
  std::unique_ptr<AnimStage> stage;
};

// The page stepped by an attendee's time line as the presenter steps it,
// each step taken on a tick with the context the presenter sent with it
// (the page's as it stood then); the frames at the given times.
struct SteppedOnTime {
  std::vector<std::unique_ptr<CPDAnimContext>> contexts;
  std::vector<platform::gfx::Image> frames;
};
SteppedOnTime StepOnTime(const std::vector<uint32_t>& steps, const std::vector<uint32_t>& frames) {
  SteppedOnTime out;
  ShownAnew shown;
  if (shown.stage == nullptr) return out;
  tagPDRect rect = shown.page->GetPageRect();
  size_t s = 0;
  for (uint32_t f : frames) {
    for (; s < steps.size() && steps[s] <= f; ++s) {
      shown.stage->At(steps[s]);
      out.contexts.push_back(shown.line()->GetAnimContect()->Clone());
      shown.line()->OnAnimEventReceive(129, out.contexts.back().get(), &rect, 0);
    }
    out.frames.push_back(shown.stage->At(f));
  }
  return out;
}

// The steps as events sent ago ms before now.
std::vector<PDDatedAnimEvent> Sent(const SteppedOnTime& sent, const std::vector<uint32_t>& ago, uint32_t now) {
  std::vector<PDDatedAnimEvent> events;
  for (size_t i = 0; i < ago.size() && i < sent.contexts.size(); ++i) {
    PDDatedAnimEvent e;
    e.tick = now - ago[i];
    e.type = 129;
    e.context = sent.contexts[i]->Clone();
    events.push_back(std::move(e));
  }
  return events;
}

// Steps taken in late, after the page is shown anew (as a jump shows it),
// are played at their own times with the ticks that fell since: the frame
// is the one of steps taken on time, tick for tick (only the last tick is
// drawn, which may leave an edge's antialiasing a shade apart), and not
// the frame of the tick before. Steps at 480 and 2580 ms on the page,
// frames in the spin after the fade and on the path.
TEST_F(SampleAnimation, StepsPlayedLateAtTheirTimesGiveTheFramesOfStepsTakenOnTime) {
  stage.reset();
  constexpr double kShade = 0.0005;
  const std::vector<uint32_t> steps = {480, 2580}, frames = {1470, 1500, 3150, 3180};
  const SteppedOnTime onTime = StepOnTime(steps, frames);
  ASSERT_EQ(onTime.frames.size(), frames.size());
  for (size_t i : {1, 3}) {
    SCOPED_TRACE(frames[i]);
    ShownAnew shown;
    ASSERT_NE(shown.stage, nullptr);
    // Now is the frame's time on the page; the view timer ticks on it.
    const uint32_t now = GetTickCount();
    std::vector<uint32_t> ago;
    for (uint32_t at : steps) {
      if (at <= frames[i]) ago.push_back(frames[i] - at);
    }
    tagPDRect rect = shown.page->GetPageRect();
    EXPECT_TRUE(shown.line()->PlayDatedEvents(Sent(onTime, ago, now), &rect, CPDTimeLine::TickGrid{now, AnimStage::kTickMs}));
    EXPECT_LE(qvxdeck::Differs(shown.stage->Screen(), onTime.frames[i]), kShade);
    EXPECT_GT(qvxdeck::Differs(shown.stage->Screen(), onTime.frames[i - 1]), 4 * kShade);
    // The time line's clock is the loop's again.
    EXPECT_EQ(shown.line()->Now(), now);
  }
}

// Steps taken ten minutes ago: the page stands as they left it, the oval
// at its path's end.
TEST_F(SampleAnimation, StepsTakenLongAgoLeaveThePageAsTheyEnded) {
  stage.reset();
  const SteppedOnTime sent = StepOnTime({480, 2580}, {3000});
  ASSERT_EQ(sent.contexts.size(), 2u);
  ShownAnew shown;
  ASSERT_NE(shown.stage, nullptr);
  const uint32_t now = GetTickCount();
  tagPDRect rect = shown.page->GetPageRect();
  shown.line()->PlayDatedEvents(Sent(sent, {600000, 597900}, now), &rect, CPDTimeLine::TickGrid{now, AnimStage::kTickMs});
  EXPECT_FALSE(shown.line()->IsInAnimating());
  const auto ended = shown.stage->Screen();
  EXPECT_TRUE(Near(At(ended, kRectangle), kBlue)) << Show(At(ended, kRectangle));
  EXPECT_TRUE(Near(At(ended, kOvalHome), kWhite)) << Show(At(ended, kOvalHome));
  EXPECT_TRUE(Near(At(ended, kOvalEnd), kGreen)) << Show(At(ended, kOvalEnd));
  EXPECT_TRUE(Near(At(ended, kStarTop), kOrange)) << Show(At(ended, kStarTop));
}

}  // namespace
