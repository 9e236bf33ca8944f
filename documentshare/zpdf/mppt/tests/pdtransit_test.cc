/*
 * Checks the slide-transition code from the outside: the code table, the speed factors, whole runs
 * through TransitSlide, and a few small rectangle and bitmap helpers. Most run tests build a
 * Scene, play one transition code on it, then look at the calls its fake page logged, the map
 * modes of the two contexts and the pixels left on the screen. A Scene's third argument is how far
 * its scripted clock moves at each read, so timed runs pass without real waiting. kTable serves
 * two tests: it is the expected answer for every code and the source of the codes that are played.
 */
#include "documentshare/zpdf/mppt/pdtransit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using pdtransit::Routine;
using transit_test::Differences;
using transit_test::Scene;
namespace gfx = platform::gfx;

// The code table as ranges of codes and the routine they run; every code
// outside them runs none.
struct CodeRange {
  unsigned first, last;
  Routine routine;
};
// The gaps count as much as the entries: 0x0A01 to 0x0A04, 0x0D01 and 0x0F0C to 0x0F0F, for
// instance, must give kNone. A routine may stand under two codes, as kFade does under 0x0701 and
// 0x0F09.
const CodeRange kTable[] = {
    {0x0101, 0x0101, Routine::kCut},        {0x0102, 0x0102, Routine::kCutThroughBlack},
    {0x0201, 0x0201, Routine::kRandom},     {0x0301, 0x0302, Routine::kBlinds},
    {0x0401, 0x0402, Routine::kCheckerboard}, {0x0501, 0x0508, Routine::kCover},
    {0x0601, 0x0601, Routine::kDissolve},   {0x0701, 0x0701, Routine::kFade},
    {0x0801, 0x0808, Routine::kUnCover},    {0x0901, 0x0902, Routine::kRandomBars},
    {0x0A05, 0x0A08, Routine::kStrips},     {0x0B01, 0x0B04, Routine::kWipe},
    {0x0C01, 0x0C02, Routine::kBox},        {0x0E01, 0x0E04, Routine::kSplit},
    {0x0F05, 0x0F05, Routine::kCircleOut},  {0x0F06, 0x0F06, Routine::kDiamondOut},
    {0x0F07, 0x0F08, Routine::kCombOut},    {0x0F09, 0x0F09, Routine::kFade},
    {0x0F0A, 0x0F0A, Routine::kNewsFlash},  {0x0F0B, 0x0F0B, Routine::kPlusOut},
    {0x0F10, 0x0F10, Routine::kWedge},      {0x0F11, 0x0F11, Routine::kWheel1Spoke},
    {0x0F12, 0x0F12, Routine::kWheel2Spoke}, {0x0F13, 0x0F13, Routine::kWheel3Spoke},
    {0x0F14, 0x0F14, Routine::kWheel4Spoke}, {0x0F15, 0x0F15, Routine::kWheel8Spoke},
};

TEST(TransitCodeTable, EveryCodeRunsTheRoutineOfItsRange) {
  // The counter is wider than the 16-bit code on purpose: an unsigned short would wrap from 0xFFFF
  // to 0 and the loop would not end.
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    Routine expected = Routine::kNone;
    for (const CodeRange& r : kTable)
      if (code >= r.first && code <= r.last) expected = r.routine;
    // ASSERT stops at the first wrong code, where EXPECT could print tens of thousands of
    // failures.
    ASSERT_EQ(pdtransit::RoutineOf(static_cast<unsigned short>(code)), expected) << std::hex << code;
  }
  EXPECT_STREQ(pdtransit::RoutineName(pdtransit::RoutineOf(0x0A03)), "TransitNone");
  EXPECT_STREQ(pdtransit::RoutineName(pdtransit::RoutineOf(0x0A07)), "TransitStrips");
  for (unsigned code = 0x0F0C; code <= 0x0F0F; ++code)
    EXPECT_EQ(pdtransit::RoutineOf(static_cast<unsigned short>(code)), Routine::kNone);
}

// A random pick must lead to a real routine, and never to kRandom, which would ask for another
// pick. The fixed positions matter to the generator test below, which relies on entry 14 being the
// cut.
TEST(TransitCodeTable, RandomListHoldsOnlyListedCodes) {
  for (unsigned short code : aTransitionEntryEffect) {
    const Routine r = pdtransit::RoutineOf(code);
    EXPECT_NE(r, Routine::kNone) << std::hex << code;
    EXPECT_NE(r, Routine::kRandom);
  }
  EXPECT_EQ(aTransitionEntryEffect[0], 0x0301);
  EXPECT_EQ(aTransitionEntryEffect[14], 0x0101);
  EXPECT_EQ(aTransitionEntryEffect[48], 0x0F11);
  EXPECT_EQ(aTransitionEntryEffect[52], 0x0F15);
}

TEST(TransitSpeed, OneAndTwoAreSlowerEverythingElseHalf) {
  const struct {
    unsigned char speed;
    float factor;
  } cases[] = {{0, 0.5f}, {1, 0.9f}, {2, 0.7f}, {3, 0.5f}, {255, 0.5f}};
  // The factor multiplies the run time, so a smaller one is faster: speed 1 is the slowest at 0.9,
  // speed 2 comes next at 0.7. Exact comparison is fine, as both sides are the same float
  // constants.
  for (const auto& c : cases) EXPECT_EQ(pdtransit::SpeedFactor(c.speed), c.factor) << int(c.speed);
}

TEST(TransitSpeed, FactorSetsTheRunLength) {
  // A timed run lasts factor x 100,000 ticks; the clock moves 101 a read,
  // so a run may take one step's rounding longer.
  const struct {
    unsigned char speed;
    double ticks;
  } cases[] = {{0, 50000}, {3, 50000}, {255, 50000}, {1, 90000}, {2, 70000}};
  for (const auto& c : cases) {
    Scene scene(100, 100, 101);
    scene.Play(0x0B03, c.speed);
    // The step count stays at 50 whatever the speed; only the time per step changes, from 1,000
    // ticks at factor 0.5 to 1,800 at 0.9.
    EXPECT_EQ(scene.page.Steps().size(), 50u);
    EXPECT_GE(double(scene.clock.now()), c.ticks) << int(c.speed);
    // The 3 percent of slack is 1,500 ticks on a run of 50,000, more than one step of 1,000 plus a
    // clock read of 101.
    EXPECT_LE(double(scene.clock.now()), c.ticks * 1.03) << int(c.speed);
  }
}

TEST(TransitSlide, MissingArgumentsAnswerZeroAndTouchNothing) {
  Scene scene(20, 10);
  // Complete runs leave the context in twips, so finding pixels still set at the end shows that
  // the refused calls did not get as far as the map mode.
  scene.work.gc.SetMapMode(GraphicContext::kMapPixels);
  EXPECT_EQ(scene.Play(0x0101, 0, 0), 0);  // no new-page image
  EXPECT_EQ(TransitSlide(nullptr, &scene.next.target, 1, &scene.page, nullptr), 0);
  EXPECT_EQ(TransitSlide(&scene.work.target, nullptr, 1, &scene.page, nullptr), 0);
  // TransitSlide is overloaded on the page type, so a bare nullptr would be ambiguous; each cast
  // picks one overload, and both must refuse a null page.
  EXPECT_EQ(TransitSlide(&scene.work.target, &scene.next.target, 1, static_cast<CPDTransitionPage*>(nullptr),
                         nullptr),
            0);
  EXPECT_EQ(TransitSlide(&scene.work.target, &scene.next.target, 1, static_cast<CPDWbPage*>(nullptr), nullptr),
            0);
  EXPECT_TRUE(scene.page.calls.empty());
  EXPECT_EQ(scene.work.gc.GetMapMode(), GraphicContext::kMapPixels);
}

TEST(TransitSlide, PageRectangleIsThePageInPixels) {
  Scene scene(40, 30);
  // A cut suits this check because it makes a single call, whose rectangle must then be the whole
  // page.
  ASSERT_EQ(scene.Play(0x0101), 1);
  ASSERT_EQ(scene.page.calls.size(), 1u);
  const tagPDRect r = scene.page.calls[0].rect;
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(scene.page.calls[0].flags, kTransitShowFinish);
}

// Every routine, also when it cannot get memory for its work, leaves both
// contexts in twips and ends with exactly one finishing call.
TEST(TransitSlide, EveryRunEndsWithOneFinishAndTwips) {
  // Codes outside the table and the random code 0x0201 come first; the loop below adds each code
  // of each range, so that all directions of a routine are run.
  std::vector<unsigned short> codes = {0, 0x0100, 0x0A03, 0x0D01, 0x0F0C, 0xFFFF, 0x0201};
  for (const CodeRange& r : kTable)
    for (unsigned c = r.first; c <= r.last; ++c) codes.push_back(static_cast<unsigned short>(c));
  for (bool failing : {false, true}) {
    for (unsigned short code : codes) {
      Scene scene(37, 23, 3000);
      scene.work.gc.SetMapMode(GraphicContext::kMapPixels);
      // Failure is switched on only after the scene is built, so it strikes the transition and not
      // the setup. It is reset straight after the run, before the screen is compared.
      PDAllocMemSetFailing(failing);
      const unsigned char answer = scene.Play(code);
      PDAllocMemResetStats();
      EXPECT_EQ(answer, 1);
      EXPECT_EQ(scene.page.finishes, 1) << std::hex << code << " failing " << failing;
      EXPECT_EQ(scene.work.gc.GetMapMode(), GraphicContext::kMapTwips);
      EXPECT_EQ(scene.next.gc.GetMapMode(), GraphicContext::kMapTwips);
      EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << std::hex << code << " failing " << failing;
    }
  }
}

TEST(TransitSlide, RandomCodePicksFromTheListByTheGenerator) {
  const struct {
    int drawn;
    unsigned long firstFlags;
    size_t calls;
  } cases[] = {
      {14, kTransitShowFinish, 1},       // cut
      {14 + 53, kTransitShowFinish, 1},  // cut again: the draw is taken modulo 53
      {15, kTransitShow, 2},             // cut through black: black, then the new page
      {17, kTransitShow, 2},             // fade: runs as none
  };
  for (const auto& c : cases) {
    Scene scene(20, 20);
    int draws = 0;
    // The generator is replaced by one that returns the chosen number and counts its calls; one
    // run must draw exactly once.
    pdtransit::SetTransitionRandom([&] {
      ++draws;
      return c.drawn;
    });
    ASSERT_EQ(scene.Play(0x0201), 1);
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(scene.page.calls.size(), c.calls) << c.drawn;
    EXPECT_EQ(scene.page.calls[0].flags, c.firstFlags) << c.drawn;
  }
}

// Each code a random pick can give ends with the new page on the screen and
// as the page's snapshot.
TEST(TransitSlide, EveryRandomCodeEndsOnTheNewPage) {
  // The sizes cover an even page, one with odd sides that do not divide evenly into bars or boxes,
  // and a page of a single pixel, where many computed strips are empty.
  for (const auto& size : {std::pair{64, 48}, std::pair{33, 17}, std::pair{1, 1}}) {
    for (unsigned short code : aTransitionEntryEffect) {
      Scene scene(size.first, size.second, 777);
      ASSERT_EQ(scene.Play(code), 1);
      EXPECT_EQ(scene.page.finishes, 1) << std::hex << code;
      EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "") << std::hex << code << " " << size.first;
      EXPECT_EQ(Differences(scene.page.snapshot, scene.NewPage()), "") << std::hex << code;
    }
  }
}

TEST(TransitCutThroughBlack, ShowsABlackPageThenTheNewOne) {
  Scene scene(30, 20);
  std::vector<bool> blackBefore;
  // The callback looks at the work bitmap at the moment of each call, because the black page is
  // gone once the run is over. Two opposite corners of the 30 by 20 page stand for the whole.
  scene.page.onCall = [&](const transit_test::FakeTransitionPage::Call&) {
    const gfx::Image work = scene.work.bitmap->ToImage();
    blackBefore.push_back(transit_test::SameColor(work.PixelAt(0, 0), gfx::Color::Black()) &&
                          transit_test::SameColor(work.PixelAt(29, 19), gfx::Color::Black()));
  };
  ASSERT_EQ(scene.Play(0x0102), 1);
  ASSERT_EQ(scene.page.calls.size(), 2u);
  EXPECT_EQ(scene.page.calls[0].flags, kTransitShow);
  EXPECT_EQ(scene.page.calls[1].flags, kTransitShowFinish);
  EXPECT_EQ(blackBefore, (std::vector<bool>{true, false}));
  EXPECT_EQ(Differences(scene.Screen(), scene.NewPage()), "");
}

// Here the routines are called directly. Played through TransitSlide a fade still shows the new
// page, as the random test's two calls for entry 17 show, so those calls come from around the
// routine and not from it.
TEST(TransitEmptyRoutines, FadeAndNewsFlashCallNothing) {
  Scene scene(10, 10);
  EXPECT_EQ(scene.Call(TransitFade, 0x0701), 1);
  EXPECT_EQ(scene.Call(TransitNewsFlash, 0x0F0A), 1);
  EXPECT_TRUE(scene.page.calls.empty());
}

TEST(PDRect2Rect, KeepsTheLow16BitsOneWayAndSignExtendsBack) {
  // Values chosen around the 16-bit limits: 70000 - 65536 = 4464, 65535 has all 16 bits set and
  // reads as -1, and 32768 is the sign bit alone, -32768. The trip back cannot restore the upper
  // bits.
  tagPDRect pd{70000, -1, 65535, 32768};
  Rect r{};
  PDRect2Rect(pd, r, 1);
  EXPECT_EQ(r.left, 4464);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.right, -1);
  EXPECT_EQ(r.bottom, -32768);
  tagPDRect back{};
  PDRect2Rect(back, r, 0);
  EXPECT_EQ(back.left, 4464);
  EXPECT_EQ(back.top, -1);
  EXPECT_EQ(back.right, -1);
  EXPECT_EQ(back.bottom, -32768);
}

TEST(Comb16PixMap, InvertsRowsPaddedTo16Bits) {
  const struct {
    unsigned long width, height;
    unsigned char invert;
    size_t changed;  // leading bytes complemented
  } cases[] = {{1, 3, 1, 6}, {17, 2, 1, 8}, {16, 1, 1, 2}, {17, 2, 2, 0}, {17, 2, 0, 0}, {0, 2, 1, 0}, {5, 0, 1, 0}};
  for (const auto& c : cases) {
    unsigned char mask[16];
    // Each byte gets its own value, so a byte changed past the expected end, or one left out,
    // shows up by its index.
    for (int i = 0; i < 16; ++i) mask[i] = static_cast<unsigned char>(0x10 + i);
    EXPECT_EQ(Comb16PixMap(c.width, c.height, mask, c.invert), 0);
    for (size_t i = 0; i < 16; ++i) {
      const unsigned char original = static_cast<unsigned char>(0x10 + i);
      EXPECT_EQ(mask[i], i < c.changed ? 255 - original : original) << c.width << " byte " << i;
    }
  }
  EXPECT_EQ(Comb16PixMap(1, 1, nullptr, 1), 0);
  unsigned char pixels[4] = {1, 2, 3, 4};
  EXPECT_EQ(Comb32PixMap(1, 1, pixels), 0);
  EXPECT_EQ(pixels[3], 4);
}

}  // namespace
