// What the host's window shows of a recorded document channel, compared
// pixel by pixel with the engine's own drawing of the stored document: the
// page due at each time, its annotations, and the same picture after a
// jump as in a straight play.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/qvxpd/testing/doc_view_reference.h"
#include "documentshare/qvxpd/testing/image_compare.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "outside/qvxpfw/player.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_script.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;
using platform::gfx::Image;
using qvxtesting::DocViewReference;

constexpr uint32_t kSharedDoc = 0x20001;  // the id doc_share gives

// Pages that tell each other apart: a block of its own colour and place on
// each, a bar across the top, and a line of text on the first.
const char kFourPages[] =
    "page title\n"
    "shape rectangle 0 0 14400 1200 fill=solid:1F3A93\n"
    "shape rectangle 1200 2400 3600 2400 fill=solid:D03030\n"
    "text 1200 6600 600 DejaVu_Sans 700 202020 | First page\n"
    "page shapes\n"
    "shape rectangle 0 0 14400 1200 fill=solid:1F3A93\n"
    "shape rectangle 6000 2400 3600 2400 fill=solid:30A040\n"
    "shape star-5 1200 6000 2400 2400 fill=solid:F08020\n"
    "page shapes\n"
    "shape rectangle 0 0 14400 1200 fill=solid:1F3A93\n"
    "shape rectangle 1200 6000 3600 2400 fill=solid:2060D0\n"
    "page shapes\n"
    "shape rectangle 0 0 14400 1200 fill=solid:1F3A93\n"
    "shape oval 7200 5400 4800 3600 fill=solid:8040C0\n";

class QvxpdViewCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
  }

  // The first `pages` pages of the deck above, saved as a stored document.
  std::string BuildDeck(int pages) {
    std::string text;
    int seen = 0;
    for (size_t at = 0; at < sizeof kFourPages - 1;) {
      const size_t end = std::string(kFourPages).find('\n', at);
      const std::string line = std::string(kFourPages).substr(at, end - at + 1);
      if (line.rfind("page ", 0) == 0 && ++seen > pages) break;
      text += line;
      at = end + 1;
    }
    std::string error;
    const auto script = qvxdeck::ParseScript(text, &error);
    EXPECT_TRUE(script.has_value()) << error;
    const std::string path = tmp_.Base() + "/deck" + std::to_string(pages) + ".hmf";
    if (script) {
      EXPECT_TRUE(qvxdeck::BuildPresentation(*script, tmp_.Base(), path, &error)) << error;
    }
    return path;
  }

  void Play(const std::string& script) {
    qvxpfw::Recording r;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error)) << error;
    qvxpfw::Player::Config c;
    c.bundle_folder = QVXPD_APP_DIR;
    c.window_size = {1280, 800};
    c.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(r), std::move(c), &error);
    ASSERT_TRUE(player_) << error;
    player_->Play();
  }
  static void Run(platform::Duration d) { platform::RunLoop::Current().RunFor(d); }

  // The plug-in's own view in the window's coordinates.
  platform::gfx::Rect DocumentView() {
    platform::ui::View* body = player_->player_window().channel_view(0);
    platform::ui::View* view = body->subviews().at(0);
    return platform::gfx::Rect(view->ConvertPointToView(view->bounds().origin, nullptr), view->bounds().size);
  }
  platform::gfx::Image Shot() { return qvxtesting::CropImage(player_->window().Snapshot(), DocumentView()); }

  // The reference of page with marks, at the document view's size.
  platform::gfx::Image Reference(const std::string& deck, uint32_t page,
                                 const std::vector<DocViewReference::Rectangle>& marks = {}) {
    DocViewReference reference;
    std::string error;
    EXPECT_TRUE(reference.Open(deck, kSharedDoc, &error)) << error;
    return reference.Render(page, marks, DocumentView().size);
  }

  PDTempFolderScope tmp_;
  platform::ManualClock clock_;
  std::unique_ptr<qvxpfw::Player> player_;
};

// A new document of two pages and a turn at 2 s: page 1 at 1 s, page 2 at
// 3 s, each as the engine draws it.
TEST_F(QvxpdViewCompareTest, TwoPagesShowAsTheEngineDrawsThem) {
  const std::string deck = BuildDeck(2);
  Play("channel 6 qvxpd\n"
       "at 0 6 doc_share path=" + deck + "\n"
       "at 2000 6 doc_page page=1\n"
       "at 100 6 sync\nat 5000 6 sync\n");
  Run(1000ms);
  const platform::gfx::Image first = Shot();
  Run(2000ms);
  const platform::gfx::Image second = Shot();
  ASSERT_FALSE(player_->AnyPluginFailed());
  const platform::gfx::Image page1 = Reference(deck, 0), page2 = Reference(deck, 1);
  // The two pages differ enough that a wrong page cannot pass.
  EXPECT_FALSE(qvxtesting::CompareImages(page1, page2, 16).Matches({}));
  EXPECT_EQ(qvxtesting::SameImageOrExplain(first, page1, "two_pages_at_1s"), "");
  EXPECT_EQ(qvxtesting::SameImageOrExplain(second, page2, "two_pages_at_3s"), "");
}

// A page filled with one colour, and an imported PDF page of another size
// whose band runs across its top.
const char kTwoSizes[] =
    "page shapes\n"
    "shape rectangle 0 0 14400 10800 fill=solid:1F3A93\n"
    "page pdf handout.pdf 1\n";

// Each page shows whole, fitted into the view: its right and bottom edges
// where the fit puts them for that page's size, turning to the page of
// another size and back. Checked against the geometry, not against the
// engine's own drawing, which shares the view's code.
TEST_F(QvxpdViewCompareTest, PagesOfTwoSizesEachShowFittedWhole) {
  std::string error;
  ASSERT_TRUE(qvxdeck::WriteInputs(tmp_.Base(), &error)) << error;
  const auto script = qvxdeck::ParseScript(kTwoSizes, &error);
  ASSERT_TRUE(script.has_value()) << error;
  const std::string deck = tmp_.Base() + "/two_sizes.hmf";
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, tmp_.Base(), deck, &error)) << error;
  platform::gfx::Size twips[2];
  {
    DocViewReference reference;
    ASSERT_TRUE(reference.Open(deck, kSharedDoc, &error)) << error;
    twips[0] = reference.PageTwips(0), twips[1] = reference.PageTwips(1);
  }
  ASSERT_EQ(twips[0].width, 14400);
  ASSERT_NE(twips[1].width, twips[0].width) << "the PDF page has a size of its own";

  Play("channel 6 qvxpd\n"
       "at 0 6 doc_share path=" + deck + "\n"
       "at 2000 6 doc_page page=1\n"
       "at 4000 6 doc_page page=0\n"
       "at 100 6 sync\nat 6000 6 sync\n");
  const platform::gfx::Size view = DocumentView().size;
  // The client is the view less its two-pixel border.
  const double cw = view.width - 2, ch = view.height - 2;
  struct Check {
    int at_ms;
    uint32_t page;
    Image::Pixel ink;
  };
  // The filled page's colour, the handout band's.
  const Check checks[] = {{1000, 0, {0x1F, 0x3A, 0x93, 255}},
                          {3000, 1, {120, 40, 140, 255}},
                          {5000, 0, {0x1F, 0x3A, 0x93, 255}}};
  int now = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " at " + std::to_string(c.at_ms) + " ms");
    Run(std::chrono::milliseconds(c.at_ms - now));
    now = c.at_ms;
    const Image shot = Shot();
    ASSERT_FALSE(player_->AnyPluginFailed());
    const platform::gfx::Size page = twips[c.page];
    const double zoom = std::min(cw * 15 / page.width, ch * 15 / page.height);
    const int w = static_cast<int>(std::lround(page.width / 15 * zoom));
    const int h = static_cast<int>(std::lround(page.height / 15 * zoom));
    auto near = [](Image::Pixel p, Image::Pixel q) {
      return std::abs(p.r - q.r) < 24 && std::abs(p.g - q.g) < 24 && std::abs(p.b - q.b) < 24;
    };
    const Image::Pixel white{255, 255, 255, 255};
    // Just inside and just outside the right edge, on the top band.
    EXPECT_TRUE(near(shot.PixelAt(w - 3, 10), c.ink)) << "the page stops short of its fitted width " << w;
    if (w + 3 < cw) {
      EXPECT_TRUE(near(shot.PixelAt(w + 3, 10), white)) << "the page runs past its fitted width " << w;
    }
    if (c.page == 0) {
      // The filled page: its bottom edge too.
      EXPECT_TRUE(near(shot.PixelAt(10, h - 3), c.ink)) << "the page stops short of its fitted height " << h;
      if (h + 3 < ch) {
        EXPECT_TRUE(near(shot.PixelAt(10, h + 3), white)) << "the page runs past its fitted height " << h;
      }
    }
  }
}

// The presenter's session of a four-page document: pages turned at 1, 2
// and 4 s, a rectangle drawn on the third page at 3 s.
const char kSession[] =
    "at 1000 6 doc_page page=1\n"
    "at 2000 6 doc_page page=2\n"
    "at 3000 6 doc_rect from=1000:1000 to=5000:4000\n"
    "at 4000 6 doc_page page=3\n"
    "at 100 6 sync\nat 5000 6 sync\n";
// The rectangle as doc_rect draws it by default: its corners where the
// presenter's tools put them, on the pixel grid of its view (15 twips a
// pixel). The player's view is not at zoom 1, so the grid shows.
const DocViewReference::Rectangle kSessionRect{2, 1005, 1005, 4995, 4005, {0x20, 0x40, 0xD0}, 45};

// Through the recorder and back through the host: each shot equals the
// presenter's own view at that time, the rectangle included.
TEST_F(QvxpdViewCompareTest, APresentersSessionPlaysBackAsThePresenterSawIt) {
  const std::string deck = BuildDeck(4);
  Play("channel 6 qvxpd\nat 0 6 doc_share path=" + deck + "\n" + kSession);
  Run(1500ms);
  const platform::gfx::Image at1500 = Shot();
  Run(2000ms);
  const platform::gfx::Image at3500 = Shot();
  Run(1000ms);
  const platform::gfx::Image at4500 = Shot();
  ASSERT_FALSE(player_->AnyPluginFailed());

  const platform::gfx::Image page3 = Reference(deck, 2, {kSessionRect});
  EXPECT_FALSE(qvxtesting::CompareImages(page3, Reference(deck, 2), 16).Matches({}));
  EXPECT_EQ(qvxtesting::SameImageOrExplain(at1500, Reference(deck, 1), "session_at_1500"), "");
  EXPECT_EQ(qvxtesting::SameImageOrExplain(at3500, page3, "session_at_3500"), "");
  EXPECT_EQ(qvxtesting::SameImageOrExplain(at4500, Reference(deck, 3), "session_at_4500"), "");
}

// A jump back from the end shows what a straight play shows at that time.
TEST_F(QvxpdViewCompareTest, AJumpBackShowsTheEarlierPictureAgain) {
  const std::string deck = BuildDeck(4);
  Play("channel 6 qvxpd\nat 0 6 doc_share path=" + deck + "\n" + kSession);
  Run(1500ms);
  const platform::gfx::Image played = Shot();
  Run(3000ms);
  player_->Jump(1500);
  // The page's content comes from the recording's cache again, asked for
  // at the loop's next pass: shown well within a tenth of a second (the
  // conference data view's own tick is a quarter of a second).
  Run(60ms);
  EXPECT_LT(player_->PlayTime(), 2000u);
  const platform::gfx::Image back = Shot();
  ASSERT_FALSE(player_->AnyPluginFailed());
  EXPECT_EQ(qvxtesting::SameImageOrExplain(back, Reference(deck, 1), "session_back_to_1500"), "");
  EXPECT_EQ(qvxtesting::SameImageOrExplain(back, played, "session_back_against_play", {0, 0}), "");
}

// A title page, then a list built a first-level item a click.
const char kBuiltDeck[] =
    "page title\n"
    "shape rectangle 0 0 14400 1200 fill=solid:1F3A93\n"
    "text 1200 6600 600 DejaVu_Sans 700 202020 | Before the list\n"
    "page bullets\n"
    "text 1000 1200 560 DejaVu_Sans 700 202020 | The list\n"
    "bullets 1000 1800 12400 8000 440 DejaVu_Sans 203040 build=click\n"
    "item 1 | First\n"
    "item 2 | Under the first\n"
    "item 1 | Second\n"
    "item 1 | Third\n";

// The list's page turned to at 1 s and built at 2, 3 and 4 s, the title
// page again at 6 s and the list at 7 s.
const char kBuildSession[] =
    "at 1000 6 doc_page page=1\n"
    "at 2000 6 doc_build\n"
    "at 3000 6 doc_build\n"
    "at 4000 6 doc_build\n"
    "at 6000 6 doc_page page=0\n"
    "at 7000 6 doc_page page=1\n"
    "at 100 6 sync\nat 8000 6 sync\n";

// The recorded steps show one by one in a straight play, and a jump to any
// time (onto the page before its first step, between steps, after the
// last, to the start, back onto the page left built) shows the page as the
// straight play does there: the page is never shown built further, or
// less far, than the steps recorded by then.
TEST_F(QvxpdViewCompareTest, RecordedBuildStepsShowInPlayAndAfterJumps) {
  std::string error;
  const auto script = qvxdeck::ParseScript(kBuiltDeck, &error);
  ASSERT_TRUE(script.has_value()) << error;
  const std::string deck = tmp_.Base() + "/built.hmf";
  ASSERT_TRUE(qvxdeck::BuildPresentation(*script, tmp_.Base(), deck, &error)) << error;
  Play("channel 6 qvxpd\nat 0 6 doc_share path=" + deck + "\n" + kBuildSession);
  auto built = [&](uint32_t steps) {
    DocViewReference reference;
    std::string e;
    EXPECT_TRUE(reference.Open(deck, kSharedDoc, &e)) << e;
    return reference.Render(1, std::vector<DocViewReference::Mark>{}, DocumentView().size, steps);
  };
  const platform::gfx::Image none = built(0), one = built(1), two = built(2), all = built(3);
  ASSERT_FALSE(all.empty());
  // Each step shows more: a step lost or doubled cannot pass. A word is
  // fewer pixels than the usual share of differing ones: none may differ.
  constexpr qvxtesting::ImageTolerance kEveryPixel{16, 0};
  EXPECT_FALSE(qvxtesting::CompareImages(one, none, 16).Matches(kEveryPixel));
  EXPECT_FALSE(qvxtesting::CompareImages(two, one, 16).Matches(kEveryPixel));
  EXPECT_FALSE(qvxtesting::CompareImages(all, two, 16).Matches(kEveryPixel));

  struct At {
    uint32_t ms;
    const platform::gfx::Image* want;
  };
  const At straight[] = {{1500, &none}, {2500, &one}, {3500, &two}, {4500, &all}, {7500, &all}};
  for (const At& a : straight) {
    Run(std::chrono::milliseconds(a.ms - player_->PlayTime()));
    EXPECT_EQ(qvxtesting::SameImageOrExplain(Shot(), *a.want, "built_play_" + std::to_string(a.ms), kEveryPixel), "");
  }
  const At jumps[] = {{1500, &none}, {3500, &two}, {4500, &all}, {500, nullptr}, {2500, &one},
                      {7500, &all},  {1500, &none}, {2500, &one}};
  for (const At& a : jumps) {
    player_->Jump(a.ms);
    Run(60ms);
    if (a.want == nullptr) continue;  // the title page
    EXPECT_EQ(qvxtesting::SameImageOrExplain(Shot(), *a.want, "built_jump_" + std::to_string(a.ms), kEveryPixel),
              "");
  }
  ASSERT_FALSE(player_->AnyPluginFailed());
}

}  // namespace
