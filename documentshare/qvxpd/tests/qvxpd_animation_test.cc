// The sample presentation's animated page in a recording of a presenter's
// session (the recording tool's session words: share, turn, steps, a
// press on the arrow), played headless by the host: the window's shots at
// chosen times show the page as the page's own time line, stepped on a
// manual clock outside the player, draws it at those times; a jump into
// the middle of an effect and a jump back show what a straight play shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "outside/qvxpfw/player.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "outside/qvxpfw/player_window.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/tests/deck_anim_shots.h"
#include "tools/qvxrec/rec_script.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"

namespace {

using namespace std::chrono_literals;
using platform::gfx::Image;
using qvxdeck::Differs;
using qvxdeck::InkOf;
using qvxdeck::InkOfFrame;
using qvxdeck::MapOf;
using qvxdeck::Mismatch;
using qvxdeck::ShotMapping;

const std::string kDeck = std::string(QVX_SAMPLE_DIR) + "/presentation.hmf";

// The channel's sync points, every 250 ms.
std::string Syncs() {
  std::string out;
  for (int t = 100; t <= 7000; t += 250) out += "at " + std::to_string(t) + " 6 sync\n";
  return out;
}

// Share at 0, the animated page at 500 ms, its first step at 1 s, its
// second at 3 s, a press on the arrow (9000, 7000, 3000 x 1600 twips) at
// 5 s.
std::string Session() {
  return "channel 6 qvxpd\n"
         "at 0 6 doc_share path=" + kDeck + "\n"
         "at 500 6 doc_page page=6\n"
         "at 1000 6 doc_step\n"
         "at 3000 6 doc_step\n"
         "at 5000 6 doc_press at=10500:7800\n" +
         Syncs();
}

// The host playing a session's recording on a manual clock, in a window
// of 1280 x 800.
class HostPlayTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::RunLoop::ResetForTesting(); }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
  }
  void StartPlayer(const std::string& session) {
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(session, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    // The session ran on a clock of its own.
    platform::RunLoop::Current().SetClock(&clock_);
    qvxpfw::Player::Config c;
    c.bundle_folder = QVXPD_APP_DIR;
    c.window_size = {1280, 800};
    c.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(r), std::move(c), &error);
    ASSERT_TRUE(player_) << error;
  }
  static void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }

  platform::ManualClock clock_;
  std::unique_ptr<qvxpfw::Player> player_;
};

class AnimatedPageHostTest : public HostPlayTest {
 protected:
  void SetUp() override {
    HostPlayTest::SetUp();
    StartPlayer(Session());
  }
};

// ---- the reference: the page's own time line on a manual clock ---------------

// The session's steps as the page sees them from its showing at 500 ms.
class Reference : public qvxdeck::ScriptedFrames {
 public:
  Reference() : ScriptedFrames(kDeck, 6, 500, {{1000, false}, {3000, false}, {5000, true, {10500, 7800}}}) {}
};

// The comparison itself, on a shot made from a frame by hand: the page
// scaled by 0.9 and moved into a grey window passes; the same shot against
// a frame of another moment of the animation does not.
TEST(ShotComparison, FindsThePageAndTellsItsMomentsApart) {
  Reference reference;
  ASSERT_TRUE(reference.ok());
  const Image fading = reference.At(1430);
  const Image still = reference.At(2950);
  Image shot(1280, 800);
  const ShotMapping placed{0.9, 0.9, 140, 60};
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const int fx = int((x - placed.dx) / placed.sx), fy = int((y - placed.dy) / placed.sy);
      const bool inside = fx >= 0 && fy >= 0 && fx < still.width() && fy < still.height();
      shot.SetPixel(x, y, inside ? qvxdeck::AnimStage::Px(still, fx, fy) : Image::Pixel{255, 255, 255, 255});
    }
  }
  const ShotMapping m = MapOf(InkOfFrame(still), InkOf(shot, platform::gfx::Rect(0, 0, 1280, 800)));
  EXPECT_NEAR(m.sx, 0.9, 0.01);
  EXPECT_NEAR(m.dx, 140, 2);
  EXPECT_NEAR(m.dy, 60, 2);
  EXPECT_LE(Mismatch(still, shot, m), 0.005);
  // Half faded and half turned, the shapes are elsewhere or other colours.
  EXPECT_GT(Mismatch(fading, shot, m), 0.02);
  EXPECT_GT(Differs(shot, Image(1280, 800)), 0.5);
}

// Before, during and after each effect: the fade (1 s on), the spin after
// it, the path (3 s on), the heart's colour (5 s on).
constexpr uint32_t kShots[] = {900, 1430, 2100, 2500, 2950, 3630, 4400, 5430, 6200};

TEST_F(AnimatedPageHostTest, ShotsAtTheScriptedTimesShowThePagesOwnFrames) {
  Reference reference;
  ASSERT_TRUE(reference.ok());
  player_->Play();
  std::vector<Image> shots;
  for (uint32_t t : kShots) {
    Run(std::chrono::milliseconds(t - player_->PlayTime()));
    ASSERT_EQ(player_->PlayTime(), t);
    shots.push_back(player_->window().Snapshot());
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
  EXPECT_TRUE(player_->Channels()[0].failure.empty()) << player_->Channels()[0].failure;

  // Where the document view shows the page: calibrated on the frame where
  // every shape stands still and shows (the spin over, the path not begun).
  platform::ui::View* view = player_->player_window().channel_view(0);
  const platform::gfx::Rect area = view->ConvertRectToWindow(view->bounds());
  const Image still = reference.At(2950);
  // The star is never hidden: without it the page is not drawn at all.
  int star = 0;
  for (int y = int(area.y()); y < int(area.y() + area.height()); ++y) {
    for (int x = int(area.x()); x < int(area.x() + area.width()); ++x) {
      const Image::Pixel p = shots[4].PixelAt(x, y);
      star += std::abs(p.r - 0xF0) < 24 && std::abs(p.g - 0x80) < 24 && std::abs(p.b - 0x20) < 24 ? 1 : 0;
    }
  }
  ASSERT_GE(star, 200) << "the document view does not show the page's shapes";
  const qvxdeck::InkBox shotInk = InkOf(shots[4], area);
  ASSERT_FALSE(shotInk.empty());
  const ShotMapping m = MapOf(InkOfFrame(still), shotInk);
  EXPECT_NEAR(m.sx, m.sy, 0.05);

  Reference again;
  for (size_t i = 0; i < std::size(kShots); ++i) {
    SCOPED_TRACE(kShots[i]);
    EXPECT_LE(Mismatch(again.At(kShots[i]), shots[i], m), 0.02);
  }
}

// The document view's part of a shot.
Image DocumentPart(qvxpfw::Player& player, const Image& shot) {
  platform::ui::View* view = player.player_window().channel_view(0);
  const platform::gfx::Rect area = view->ConvertRectToWindow(view->bounds());
  Image part(int(area.width()), int(area.height()));
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) part.SetPixel(x, y, shot.PixelAt(int(area.x()) + x, int(area.y()) + y));
  }
  return part;
}

// A jump into the middle of the spin and of the path, and back into the
// fade, show what the straight play showed at those times. The window is
// drawn before the first step, as a window on the screen is: headless the
// page animates from its first drawing on.
TEST_F(AnimatedPageHostTest, AJumpIntoAnEffectAndBackShowsWhatAStraightPlayShows) {
  player_->Play();
  Run(std::chrono::milliseconds(900 - player_->PlayTime()));
  player_->window().Snapshot();
  const uint32_t times[] = {1430, 2100, 3630};
  std::vector<Image> straight;
  for (uint32_t t : times) {
    Run(std::chrono::milliseconds(t - player_->PlayTime()));
    straight.push_back(DocumentPart(*player_, player_->window().Snapshot()));
  }
  // The moments differ in the document view: the comparisons below can
  // tell them apart.
  EXPECT_GT(Differs(straight[0], straight[1]), 0.002);
  EXPECT_GT(Differs(straight[1], straight[2]), 0.002);
  struct Jump {
    uint32_t to;
    size_t shot;
  } jumps[] = {{3630, 2}, {2100, 1}, {1430, 0}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.to);
    player_->Jump(j.to);
    // The page is drawn again on the loop's next passes.
    Run(0ms);
    Run(std::chrono::milliseconds(1));
    // The view timer keeps its beat across the jump, which falls elsewhere
    // in its period: a tick's difference in timing is allowed for.
    EXPECT_LE(Mismatch(straight[j.shot], DocumentPart(*player_, player_->window().Snapshot()), ShotMapping{}), 0.01);
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// ---- slide transitions -----------------------------------------------------------

// Share at 0 and show the first page; turn to the last page at 500 ms. It
// comes in with a box out from the centre at speed 2: 28 steps over 70 ms.
std::string TransitionSession() {
  return "channel 6 qvxpd\n"
         "at 0 6 doc_share path=" + kDeck + "\n"
         "at 500 6 doc_page page=8\n" +
         Syncs();
}

// The step clock's time, set by hand.
class HeldClock final : public pdtransit::TransitionClock {
 public:
  uint64_t Now() override { return now; }
  uint64_t now = 0;
};

// The first and the last page drawn as the page view draws them, and the
// transition between them played by the engine alone: its screen after
// steps at the given times from its start.
class TransitionReference {
 public:
  TransitionReference() {
    qvxdeck::RegisterEngine();
    ok_ = doc_.OpenFile(PDUTF16String(kDeck.c_str(), 1).c_str());
    // A page loaded retires the one before it: each is drawn in turn.
    CPDWbPage* first = ok_ ? doc_.LoadPage(0, 0) : nullptr;
    if (first != nullptr) from_ = Drawn(first);
    CPDWbPage* last = first != nullptr ? doc_.LoadPage(8, 0) : nullptr;
    ok_ = last != nullptr && last->GetPageTransition() != nullptr;
    if (!ok_) return;
    transition_ = *last->GetPageTransition();
    to_ = Drawn(last);
  }
  bool ok() const { return ok_; }
  const Image& from() const { return from_; }
  const Image& to() const { return to_; }
  uint16_t code() const { return transition_.wTransitionCode; }

  // steps: the times (ms from the start) the transition is stepped at,
  // the last one the time of the frame.
  Image At(std::initializer_list<uint32_t> steps) const {
    const int w = from_.width(), h = from_.height();
    transit_test::PageContext work(w, h), next(w, h);
    Put(work, from_);
    Put(next, to_);
    transit_test::FakeTransitionPage page(&work.gc, w, h);
    page.transition = transition_;
    page.screen.DrawImage(platform::gfx::Rect(0, 0, w, h), platform::gfx::RetainedImage(from_));
    HeldClock clock;
    pdtransit::SetTransitionClock(&clock);
    std::unique_ptr<pdtransit::Transition> t = StartTransitSlide(&work.target, &next.target, 1, &page, nullptr);
    for (uint32_t ms : steps) {
      clock.now = ms * 1000ull;
      if (t != nullptr) t->Step();
    }
    pdtransit::SetTransitionClock(nullptr);
    return page.screen.ToImage();
  }

 private:
  static void Put(transit_test::PageContext& into, const Image& picture) {
    into.bitmap->DrawImage(platform::gfx::Rect(0, 0, picture.width(), picture.height()),
                           platform::gfx::RetainedImage(picture));
  }
  Image Drawn(CPDWbPage* page) {
    qvxdeck::AnimStage stage(doc_, page);
    stage.Show();
    return stage.Screen();
  }
  CPDDocument doc_;
  tagPDTransition transition_{};
  Image from_, to_;
  bool ok_ = false;
};

class TransitionHostTest : public HostPlayTest {
 protected:
  void SetUp() override {
    HostPlayTest::SetUp();
    // The reference draws on a clock of its own: first.
    reference_ = std::make_unique<TransitionReference>();
    ASSERT_TRUE(reference_->ok());
    ASSERT_EQ(reference_->code(), 0x0C01);
    StartPlayer(TransitionSession());
  }
  void RunTo(uint32_t t) { Run(std::chrono::milliseconds(t - player_->PlayTime())); }
  Image Shot() { return player_->window().Snapshot(); }
  platform::gfx::Rect Area() const {
    platform::ui::View* view = player_->player_window().channel_view(0);
    return view->ConvertRectToWindow(view->bounds());
  }

  std::unique_ptr<TransitionReference> reference_;
};

// The transition counts from the turn's recorded time, whenever the
// channel takes the record in (it does every 20 ms). The first paint
// after it (a shot 20 ms on) starts it 20 ms in and the page's timer
// steps it every 30 ms from there.
constexpr uint32_t kTurn = 500;
// Before, during (20 and 55 ms in, of 70) and after the transition.
constexpr uint32_t kTransitionShots[] = {400, kTurn + 20, kTurn + 55, kTurn + 200};

TEST_F(TransitionHostTest, ShotsDuringTheTransitionShowTheEnginesFramesDueThen) {
  player_->Play();
  std::vector<Image> shots;
  for (uint32_t t : kTransitionShots) {
    RunTo(t);
    ASSERT_EQ(player_->PlayTime(), t);
    shots.push_back(Shot());
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
  const platform::gfx::Rect area = Area();
  // Where the view shows the page: from the new page, shown whole at the end.
  const qvxdeck::InkBox ink = InkOf(shots[3], area);
  ASSERT_FALSE(ink.empty());
  const ShotMapping m = MapOf(InkOfFrame(reference_->to()), ink);
  EXPECT_NEAR(m.sx, m.sy, 0.05);
  EXPECT_LE(Mismatch(reference_->to(), shots[3], m), 0.02);
  EXPECT_LE(Mismatch(reference_->from(), shots[0], m), 0.02);
  // Stepped at the first paint (20 ms), at the timer's tick 30 ms later
  // and at the shot.
  const Image early = reference_->At({20});
  const Image late = reference_->At({20, 50, 55});
  EXPECT_LE(Mismatch(early, shots[1], m), 0.02);
  EXPECT_LE(Mismatch(late, shots[2], m), 0.02);
  // Neither is a page whole, nor the other's moment.
  EXPECT_GT(Mismatch(reference_->to(), shots[1], m), 0.02);
  EXPECT_GT(Mismatch(reference_->to(), shots[2], m), 0.02);
  EXPECT_GT(Mismatch(late, shots[1], m), 0.02);
}

// A jump back before the turn and one past the transition show what the
// straight play showed then.
TEST_F(TransitionHostTest, AJumpBackBeforeTheTurnAndPastTheTransitionShowsWhatAStraightPlayShows) {
  player_->Play();
  std::vector<Image> straight;
  for (uint32_t t : kTransitionShots) {
    RunTo(t);
    straight.push_back(Shot());
  }
  struct Jump {
    uint32_t to;
    size_t shot;
  } jumps[] = {{400, 0}, {kTurn + 180, 3}, {400, 0}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.to);
    player_->Jump(j.to);
    // The page is drawn again on the loop's next passes.
    Run(0ms);
    Run(std::chrono::milliseconds(1));
    EXPECT_LE(Differs(Shot(), straight[j.shot]), 0.005);
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// A jump into the transition, 20 and 55 ms after the turn, shows the
// engine's frame due then, counted from the turn; so does one back into it
// from past its end. A straight play stepped the box more often (it grows
// by a pixel more each step), so the two stand within a few pixels.
TEST_F(TransitionHostTest, AJumpIntoTheTransitionShowsWhatAStraightPlayShows) {
  player_->Play();
  std::vector<Image> straight;
  for (uint32_t t : kTransitionShots) {
    RunTo(t);
    straight.push_back(Shot());
  }
  const ShotMapping m = MapOf(InkOfFrame(reference_->to()), InkOf(straight[3], Area()));
  struct Jump {
    uint32_t to;
    size_t shot;
  } jumps[] = {{kTurn + 20, 1}, {kTurn + 55, 2}, {kTurn + 180, 3}, {kTurn + 20, 1}};
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.to);
    player_->Jump(j.to);
    Run(0ms);
    Run(std::chrono::milliseconds(1));
    const Image shot = Shot();
    if (j.shot == 3) {
      EXPECT_LE(Mismatch(reference_->to(), shot, m), 0.02);
      EXPECT_LE(Differs(shot, straight[j.shot]), 0.005);
    } else {
      // The shot is a millisecond on: the engine stepped once to then.
      EXPECT_LE(Mismatch(reference_->At({player_->PlayTime() - kTurn}), shot, m), 0.02);
      EXPECT_GT(Mismatch(reference_->to(), shot, m), 0.02);
      EXPECT_LE(Differs(shot, straight[j.shot]), 0.015);
    }
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

}  // namespace
