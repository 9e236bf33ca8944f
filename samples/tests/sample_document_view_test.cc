// The sample meeting's document view, played in-process by the host on a
// manual clock, against the engine's own drawing of the stored document:
// at the snapshot times it shows the page the script's presenter lines
// have turned to, built as far as they have stepped it, with the
// annotations they have drawn by then; and each scripted page turn and
// build step shows within a tick of its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "documentshare/pdexport/pd_pdf_export.h"
#include "documentshare/qvxpd/testing/doc_view_reference.h"
#include "documentshare/qvxpd/testing/image_compare.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/recording.h"
#include "platform/base/paths.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/child_process.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"
#include "platform/print/print_system.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/key_event.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/print_panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "samples/tests/script_text.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/tests/deck_anim_shots.h"
#include "tools/mkclip/clip_writer.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxstream/stream_records.h"

namespace {

using namespace std::chrono_literals;
using qvxtesting::DocViewReference;
using Mark = DocViewReference::Mark;

constexpr uint32_t kDocumentChannel = 6;
constexpr uint32_t kSharedDoc = 0x20001;  // the id doc_share gives by default

// One document tick: the document player's timer period.
constexpr uint32_t kDocumentTickMs = 20;

// Channel differences within the usual tolerance, but no share of pixels
// beyond it: a pointer covers fewer pixels than that share would allow.
constexpr qvxtesting::ImageTolerance kExact{16, 0};

using sampletest::ReadAll;
using sampletest::ValueOf;

// Where the presenter's tools put a twip: on the pixel grid of its view (15
// twips a pixel), to the nearest pixel.
int16_t OnPixelGrid(long twips) { return static_cast<int16_t>(std::lround(twips / 15.0) * 15); }

DocViewReference::Point PointOf(const std::string& xy) {
  const size_t colon = xy.find(':');
  return {OnPixelGrid(std::stol(xy.substr(0, colon))), OnPixelGrid(std::stol(xy.substr(colon + 1)))};
}

DocViewReference::Colour ColourOf(const std::string& line, uint32_t fallback) {
  const std::string hex = ValueOf(line, "color");
  const uint32_t v = hex.empty() ? fallback : static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

int16_t NumberOf(const std::string& line, const std::string& key, int16_t fallback) {
  const std::string v = ValueOf(line, key);
  return v.empty() ? fallback : static_cast<int16_t>(std::stoi(v));
}

// The pages of the sample presentation with a line that has(line), read
// from the presentation's own script.
template <typename Has>
std::vector<uint32_t> DeckPagesWith(Has has) {
  std::vector<uint32_t> pages;
  std::istringstream in(ReadAll(QVX_SAMPLE_DECK));
  int page = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("page ", 0) == 0) ++page;
    if (page >= 0 && has(line) && (pages.empty() || pages.back() != static_cast<uint32_t>(page))) {
      pages.push_back(static_cast<uint32_t>(page));
    }
  }
  return pages;
}
// Pages with an animation sequence: the engine's static drawing is not
// what they show while their effects run or wait.
std::vector<uint32_t> AnimatedPages() {
  return DeckPagesWith([](const std::string& l) { return l.rfind("anim ", 0) == 0; });
}
// Pages that come up with a slide transition: a tick after the turn the
// transition is under way.
std::vector<uint32_t> TransitionPages() {
  return DeckPagesWith([](const std::string& l) { return l.rfind("transition ", 0) == 0; });
}

// The frames of the movie and sound objects on a page, in page twips,
// from the presentation's own "media" lines.
std::vector<std::array<int, 4>> MediaFramesOf(uint32_t page) {
  std::vector<std::array<int, 4>> frames;
  std::istringstream in(ReadAll(QVX_SAMPLE_DECK));
  int at = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("page ", 0) == 0) ++at;
    if (at != static_cast<int>(page) || line.rfind("media ", 0) != 0) continue;
    std::istringstream words(line);
    std::string media, kind, file;
    std::array<int, 4> f{};
    if (words >> media >> kind >> file >> f[0] >> f[1] >> f[2] >> f[3]) frames.push_back(f);
  }
  return frames;
}

// Where a page-twip frame falls in a view of the given size that shows the
// page fitted whole, in whole pixels.
platform::gfx::Rect FrameInView(const std::array<int, 4>& f, platform::gfx::Size view) {
  const double zoom = std::min(view.width * 15 / qvxdeck::kPageWidth, view.height * 15 / qvxdeck::kPageHeight);
  const auto px = [zoom](int twips) { return std::floor(twips / 15.0 * zoom + 0.5); };
  return platform::gfx::Rect(px(f[0]), px(f[1]), px(f[0] + f[2]) - px(f[0]), px(f[1] + f[3]) - px(f[1]));
}

// The engine's drawing of a page leaves its embedded objects to their own
// views: both pictures get each object's frame painted over, so that the
// rest of the page is compared as drawn. The margin takes the view's own
// rounding of the fitted zoom.
constexpr int kFrameMargin = 3;
void CoverMediaFrames(platform::gfx::Image& image, uint32_t page) {
  const platform::gfx::Size size{static_cast<double>(image.width()), static_cast<double>(image.height())};
  for (const auto& f : MediaFramesOf(page)) {
    const platform::gfx::Rect r = FrameInView(f, size);
    for (int y = std::max(0, int(r.y()) - kFrameMargin); y < std::min(image.height(), int(r.max_y()) + kFrameMargin); ++y)
      for (int x = std::max(0, int(r.x()) - kFrameMargin); x < std::min(image.width(), int(r.max_x()) + kFrameMargin); ++x)
        image.SetPixel(x, y, {0x80, 0x00, 0x80, 0xFF});
  }
}

// What the document view should show once the script's presenter lines up
// to some time have played.
struct Shown {
  bool shared = false;
  uint32_t page = 0;
  std::vector<Mark> marks;        // of every page; the pointer at most once
  std::map<uint32_t, int> builds;  // build steps taken, by page
  std::map<uint32_t, int> animation;  // animation steps and presses, by page
  // The presenter's zoom in percent, by page: recorded as her zoom's
  // read-out, which changes no attendee's view, so no picture depends on
  // it.
  std::map<uint32_t, uint32_t> zoom;
  uint32_t Zoom() const { return zoom.count(page) != 0 ? zoom.at(page) : 100; }
  // The view she last synchronised everyone's to: the page at percent from
  // the origin (twips), until her fit shows it whole again.
  struct Viewport {
    int x = 0, y = 0;
    uint32_t percent = 100;
  };
  std::optional<Viewport> viewport;
};

struct ScriptLine {
  uint32_t time;
  std::string word;
  std::string text;
};

// The document channel's presenter lines, in time order.
std::vector<ScriptLine> PresenterLines() {
  std::vector<ScriptLine> lines;
  std::istringstream in(ReadAll(QVX_SAMPLE_SCRIPT));
  for (std::string text; std::getline(in, text);) {
    std::istringstream words(text);
    std::string at, word;
    uint32_t ms = 0, channel = 0;
    if (!(words >> at) || at != "at" || !(words >> ms >> channel >> word) || channel != kDocumentChannel) continue;
    if (word.rfind("doc_", 0) == 0) lines.push_back({ms, word, text});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const ScriptLine& a, const ScriptLine& b) { return a.time < b.time; });
  return lines;
}

// The lines up to and including time t played on the view's state. The
// recording words' defaults fill what a line leaves out.
Shown ShownAt(uint32_t t) {
  Shown s;
  for (const ScriptLine& l : PresenterLines()) {
    if (l.time > t) break;
    const std::string& line = l.text;
    Mark m;
    m.page = s.page;
    if (l.word == "doc_share") {
      s = Shown{};
      s.shared = true;
      continue;
    } else if (l.word == "doc_page") {
      s.page = static_cast<uint32_t>(std::stoul(ValueOf(line, "page")));
      continue;
    } else if (l.word == "doc_build") {
      ++s.builds[s.page];
      continue;
    } else if (l.word == "doc_zoom") {
      s.zoom[s.page] = static_cast<uint32_t>(std::stoul(ValueOf(line, "percent")));
      continue;
    } else if (l.word == "doc_viewport") {
      const std::string at = ValueOf(line, "at");
      const size_t colon = at.find(':');
      s.viewport = Shown::Viewport{std::stoi(at.substr(0, colon)), std::stoi(at.substr(colon + 1)),
                                   static_cast<uint32_t>(std::stoul(ValueOf(line, "percent")))};
      continue;
    } else if (l.word == "doc_fit") {
      s.viewport.reset();
      continue;
    } else if (l.word == "doc_step" || l.word == "doc_press") {
      ++s.animation[s.page];
      continue;
    } else if (l.word == "doc_media") {
      // The movie and the sound clip play in their objects: no mark.
      continue;
    } else if (l.word == "doc_pen" || l.word == "doc_highlight") {
      const bool pen = l.word == "doc_pen";
      m.kind = pen ? Mark::Kind::kPen : Mark::Kind::kHighlighter;
      std::istringstream words(line);
      for (std::string w; words >> w;) {
        if (w.rfind("pt=", 0) == 0) m.points.push_back(PointOf(w.substr(3)));
      }
      m.colour = ColourOf(line, pen ? 0xD02020 : 0xF0E020);
      m.width = NumberOf(line, "width", pen ? 45 : 240);
    } else if (l.word == "doc_rect") {
      m.kind = Mark::Kind::kRectangle;
      m.points = {PointOf(ValueOf(line, "from")), PointOf(ValueOf(line, "to"))};
      m.colour = ColourOf(line, 0x2040D0);
      m.width = NumberOf(line, "width", 45);
    } else if (l.word == "doc_text") {
      m.kind = Mark::Kind::kText;
      m.points = {PointOf(ValueOf(line, "at"))};
      m.colour = ColourOf(line, 0x202020);
      m.height = OnPixelGrid(NumberOf(line, "height", 360));
      m.text = ValueOf(line, "text");
    } else if (l.word == "doc_pointer") {
      // A presenter has one pointer: a new one takes the old one's place.
      s.marks.erase(std::remove_if(s.marks.begin(), s.marks.end(),
                                   [](const Mark& x) { return x.kind == Mark::Kind::kPointer; }),
                    s.marks.end());
      m.kind = Mark::Kind::kPointer;
      m.points = {PointOf(ValueOf(line, "at"))};
      m.colour = ColourOf(line, 0xE01010);
    } else {
      ADD_FAILURE() << "a presenter line this test does not follow: " << line;
      continue;
    }
    s.marks.push_back(m);
  }
  return s;
}

class SampleDocumentViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    app_ = app;
    platform::paths::SetApplicationFolderForTesting(app_);
    platform::RunLoop::ResetForTesting();
    platform::RunLoop::Current().SetClock(&clock_);
  }
  void TearDown() override {
    player_.reset();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }

  // extra: more script lines, played with the meeting's.
  void PlaySample(const std::string& extra = "") {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(qvxrec::ParseRecScript(ReadAll(QVX_SAMPLE_SCRIPT) + extra, qvxrec::RecordBuilderTable::Default(),
                                       recording, &error, QVX_SAMPLE_DOCUMENTS))
        << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = app_;
    config.step_clock = &clock_;
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
    player_->Play();
  }
  // Plays on to play time t.
  void PlayTo(uint32_t t) {
    const uint32_t now = player_->PlayTime();
    if (t > now) platform::RunLoop::Current().RunFor(std::chrono::milliseconds(t - now));
    ASSERT_EQ(player_->PlayTime(), t);
  }

  // The plug-in's own view in the window's coordinates.
  platform::gfx::Rect DocumentView() {
    platform::ui::View* body = player_->player_window().channel_view(0);
    platform::ui::View* view = body->subviews().at(0);
    return platform::gfx::Rect(view->ConvertPointToView(view->bounds().origin, nullptr), view->bounds().size);
  }
  platform::gfx::Image Shot() { return qvxtesting::CropImage(player_->window().Snapshot(), DocumentView()); }

  // An animated page: the engine's still drawing is not what it shows
  // while its effects run or wait; it is compared frame by frame below.
  static bool Animated(const Shown& s) {
    const std::vector<uint32_t> animated = AnimatedPages();
    return std::find(animated.begin(), animated.end(), s.page) != animated.end();
  }

  platform::gfx::Image Reference(const Shown& s) {
    DocViewReference reference;
    std::string error;
    EXPECT_TRUE(reference.Open(QVX_SAMPLE_DOCUMENTS "/presentation.hmf", kSharedDoc, &error)) << error;
    const uint32_t steps = s.builds.count(s.page) != 0 ? static_cast<uint32_t>(s.builds.at(s.page)) : 0;
    if (!s.viewport) return reference.Render(s.page, s.marks, DocumentView().size, steps);
    // Zoomed: the page as the engine draws it fitted whole into a view of
    // exactly its size at that zoom, seen from the origin on through the
    // document view's canvas, which is inside the view's two-pixel border.
    const platform::gfx::Size twips = reference.PageTwips(s.page);
    const double zoom = s.viewport->percent / 100.0;
    const platform::gfx::Size whole{std::round(twips.width * zoom / 15) + 2, std::round(twips.height * zoom / 15) + 2};
    const platform::gfx::Image page = reference.Render(s.page, s.marks, whole, steps);
    const platform::gfx::Size shown = CanvasRect().size;
    return qvxtesting::CropImage(page, platform::gfx::Rect(std::round(s.viewport->x * zoom / 15),
                                                           std::round(s.viewport->y * zoom / 15), shown.width,
                                                           shown.height));
  }
  // The page's scroll view inside the document view.
  platform::ui::ScrollView* PageScrollView() {
    std::vector<platform::ui::View*> todo{player_->player_window().channel_view(0)};
    while (!todo.empty()) {
      platform::ui::View* v = todo.back();
      todo.pop_back();
      if (auto* scroll = dynamic_cast<platform::ui::ScrollView*>(v)) return scroll;
      todo.insert(todo.end(), v->subviews().begin(), v->subviews().end());
    }
    return nullptr;
  }
  // Where the document view shows its canvas: inside its border, or
  // inside the scrollers while the page is larger than the view.
  platform::gfx::Rect CanvasRect() {
    const platform::ui::ScrollView* scroll = PageScrollView();
    if (scroll != nullptr && (scroll->has_horizontal_scroller() || scroll->has_vertical_scroller()))
      return platform::gfx::Rect({0, 0}, scroll->content_size());
    const platform::gfx::Size view = DocumentView().size;
    return platform::gfx::Rect(0, 0, view.width - 2, view.height - 2);
  }
  platform::gfx::Image CanvasShot() { return qvxtesting::CropImage(Shot(), CanvasRect()); }

  platform::ManualClock clock_;
  std::string app_;
  std::unique_ptr<qvxpfw::Player> player_;
};

TEST(SampleDocumentScript, TheExpectedStateFollowsThePresenterLines) {
  // The reading of the script itself: a wrong reading would make every
  // comparison below check the wrong picture.
  const Shown before = ShownAt(2999);
  EXPECT_FALSE(before.shared);
  const Shown at45 = ShownAt(45000);
  EXPECT_EQ(at45.page, 1u);
  ASSERT_EQ(at45.marks.size(), 1u);
  EXPECT_EQ(at45.marks[0].kind, Mark::Kind::kPointer);
  EXPECT_EQ(at45.marks[0].points[0].x, 1800);
  const Shown at260 = ShownAt(260000);
  EXPECT_EQ(at260.page, 5u);
  EXPECT_EQ(at260.Zoom(), 100u);
  EXPECT_EQ(std::count_if(at260.marks.begin(), at260.marks.end(),
                          [](const Mark& m) { return m.kind == Mark::Kind::kPointer; }),
            1);
  EXPECT_EQ(ShownAt(200000).Zoom(), 150u);
  EXPECT_EQ(ShownAt(150000).builds.at(3), 3);
  // The animated page, stepped twice and pressed once, then the two pages
  // after it and the media page.
  EXPECT_EQ(AnimatedPages(), std::vector<uint32_t>{6});
  EXPECT_EQ(TransitionPages(), (std::vector<uint32_t>{6, 7, 8}));
  const Shown animated = ShownAt(275000);
  EXPECT_EQ(animated.page, 6u);
  EXPECT_EQ(animated.animation.at(6), 3);
  EXPECT_EQ(ShownAt(281000).page, 8u);
  EXPECT_EQ(ShownAt(300000).page, 9u);
  // The streamed movie's page, turned to while the application is shared.
  EXPECT_EQ(ShownAt(339000).page, 9u);
  EXPECT_EQ(ShownAt(341000).page, 10u);
  // 1000 twips is 66.7 pixels: the presenter's tools put it at pixel 67.
  EXPECT_EQ(OnPixelGrid(1000), 1005);
}

// Each kind of mark the script draws changes the reference's picture: a mark the reference dropped would make the comparisons above
// pass on a view that lost it too.
TEST(SampleDocumentReference, EveryMarkKindAndEachBuildStepShow) {
  DocViewReference reference;
  std::string error;
  ASSERT_TRUE(reference.Open(QVX_SAMPLE_DOCUMENTS "/presentation.hmf", kSharedDoc, &error)) << error;
  const platform::gfx::Size view{640, 500};
  const uint32_t page = 5;
  const platform::gfx::Image bare = reference.Render(page, std::vector<Mark>{}, view);
  ASSERT_FALSE(bare.empty());
  const Shown all = ShownAt(300000);
  std::vector<Mark::Kind> seen;
  for (Mark m : all.marks) {
    m.page = page;
    SCOPED_TRACE(static_cast<int>(m.kind));
    const platform::gfx::Image marked = reference.Render(page, {m}, view);
    ASSERT_FALSE(marked.empty());
    // Every pixel counts: a pointer is smaller than the share of pixels
    // the default tolerance lets differ.
    EXPECT_FALSE(qvxtesting::CompareImages(marked, bare, 16).Matches({16, 0}));
    if (std::find(seen.begin(), seen.end(), m.kind) == seen.end()) seen.push_back(m.kind);
  }
  EXPECT_EQ(seen.size(), 5u) << "pen, highlighter, rectangle, text and pointer";
  // Marks do not stay behind for the next picture.
  const platform::gfx::Image again = reference.Render(page, std::vector<Mark>{}, view);
  EXPECT_EQ(qvxtesting::SameImageOrExplain(again, bare, "reference_unmarked", {0, 0}), "");
  // Each build step shows more; more steps than the page has is refused,
  // not shown as the whole.
  const platform::gfx::Image none = reference.Render(3, std::vector<Mark>{}, view, 0);
  const platform::gfx::Image one = reference.Render(3, std::vector<Mark>{}, view, 1);
  EXPECT_FALSE(qvxtesting::CompareImages(one, none, 16).Matches({0, 0}));
  EXPECT_FALSE(reference.Render(3, std::vector<Mark>{}, view, 3).empty());
  EXPECT_TRUE(reference.Render(3, std::vector<Mark>{}, view, 4).empty());
}

// At each snapshot time the view equals the engine's drawing of the page
// the script shows then, with the marks drawn by then; at a time the
// presenter has zoomed (200 s) the page still shows fitted whole.
TEST_F(SampleDocumentViewTest, SnapshotsShowTheScriptedPageAndMarks) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  for (uint32_t seconds : {10u, 45u, 90u, 150u, 200u, 260u}) {
    const uint32_t t = seconds * 1000;
    SCOPED_TRACE("at " + std::to_string(seconds) + " s");
    PlayTo(t);
    const Shown shown = ShownAt(t);
    ASSERT_TRUE(shown.shared);
    if (Animated(shown)) continue;
    const platform::gfx::Image actual = Shot();
    ASSERT_FALSE(player_->AnyPluginFailed());
    const platform::gfx::Image expected = Reference(shown);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(qvxtesting::SameImageOrExplain(actual, expected, "sample_doc_at_" + std::to_string(seconds), kExact),
              "");
  }
}

// The presenter's viewport: the page shows at its zoom from its origin from
// its time on, until her fit shows it whole again; a jump to before it
// shows the page whole, one into it the zoom, one after the fit the whole
// page again, in either direction.
TEST_F(SampleDocumentViewTest, TheRecordedViewportZoomsThePageAtItsTimeAndAfterJumps) {
  uint32_t zoomed = 0, fitted = 0;
  for (const ScriptLine& l : PresenterLines()) {
    if (l.word == "doc_viewport") zoomed = l.time;
    if (l.word == "doc_fit") fitted = l.time;
  }
  ASSERT_GT(zoomed, 0u);
  ASSERT_GT(fitted, zoomed + 6000);
  ASSERT_TRUE(ShownAt(zoomed).viewport);
  ASSERT_EQ(ShownAt(zoomed).page, ShownAt(zoomed - 3000).page) << "the zoom is on the page shown before it";
  ASSERT_FALSE(ShownAt(fitted).viewport);
  PlaySample();
  ASSERT_NE(player_, nullptr);
  auto check = [&](const std::string& name) {
    const Shown shown = ShownAt(player_->PlayTime());
    const platform::gfx::Image expected = Reference(shown);
    ASSERT_FALSE(expected.empty());
    if (shown.viewport) {
      // The reference draws the page at that zoom into a canvas of the
      // page's size, the player into the page view's: the edges of the
      // page's picture land a fraction of a pixel apart (a level or two
      // of their antialiasing), where a pixel's shift would show whole.
      EXPECT_EQ(qvxtesting::SameImageOrExplain(CanvasShot(), expected, name, {48, 0.0001}), "");
    } else {
      EXPECT_EQ(qvxtesting::SameImageOrExplain(Shot(), expected, name, kExact), "");
    }
  };
  PlayTo(zoomed - kDocumentTickMs);
  check("sample_doc_before_viewport");
  const platform::gfx::Image whole = CanvasShot();
  PlayTo(zoomed + kDocumentTickMs);
  check("sample_doc_viewport");
  EXPECT_FALSE(qvxtesting::CompareImages(CanvasShot(), whole, 16).Matches({})) << "the page did not zoom";
  PlayTo(fitted + kDocumentTickMs);
  check("sample_doc_fitted_again");
  const struct {
    uint32_t to;
    const char* name;
  } jumps[] = {{zoomed - 3000, "sample_doc_jump_before_viewport"},
               {zoomed + 2000, "sample_doc_jump_into_viewport"},
               {fitted + 2000, "sample_doc_jump_after_fit"},
               {zoomed + 5000, "sample_doc_jump_back_into_viewport"},
               {zoomed - 2000, "sample_doc_jump_back_before_viewport"}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(std::string("jump to ") + std::to_string(j.to));
    player_->Jump(j.to);
    platform::RunLoop::Current().RunFor(500ms);
    check(j.name);
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// The knob along a scroller's middle line in the shot (rows down the right
// edge, or columns along the bottom): where it starts and how long it is,
// in pixels (its ends are antialiased: a pixel between the track's grey
// and the knob's counts for the part of it the knob covers); length 0
// where that line is not a scroller's track.
std::pair<double, double> KnobRun(const platform::gfx::Image& shot, bool vertical) {
  constexpr int kScroller = 15;
  constexpr double kTrack = 217, kKnob = 140;  // 0.85 and 0.55 grey
  const int along = vertical ? shot.height() - kScroller : shot.width() - kScroller;
  double first = -1, length = 0;
  for (int i = 0; i < along; ++i) {
    const platform::gfx::Image::Pixel p =
        vertical ? shot.PixelAt(shot.width() - kScroller / 2 - 1, i) : shot.PixelAt(i, shot.height() - kScroller / 2 - 1);
    if (p.r != p.g || p.g != p.b || p.r < kKnob - 2 || p.r > kTrack + 2) return {-1, 0};
    const double cover = std::clamp((kTrack - p.r) / (kTrack - kKnob), 0.0, 1.0);
    if (cover > 0.02 && first < 0) first = i + 1 - cover;
    length += cover;
  }
  return {first, length};
}

// While the presenter's view is zoomed the page is larger than the view:
// scrollers along its right and bottom, their knobs where her view is on
// the page and as long as the part of it shown. Before and after, none.
TEST_F(SampleDocumentViewTest, AtThePresentersZoomThePageShowsScrollBarsWhereHerViewIs) {
  uint32_t zoomed = 0, fitted = 0;
  for (const ScriptLine& l : PresenterLines()) {
    if (l.word == "doc_viewport") zoomed = l.time;
    if (l.word == "doc_fit") fitted = l.time;
  }
  ASSERT_GT(fitted, zoomed);
  const Shown shown = ShownAt(zoomed);
  ASSERT_TRUE(shown.viewport);
  DocViewReference reference;
  std::string error;
  ASSERT_TRUE(reference.Open(QVX_SAMPLE_DOCUMENTS "/presentation.hmf", kSharedDoc, &error)) << error;
  const platform::gfx::Size twips = reference.PageTwips(shown.page);
  const double zoom = shown.viewport->percent / 100.0;
  PlaySample();
  ASSERT_NE(player_, nullptr);
  PlayTo(zoomed - kDocumentTickMs);
  EXPECT_EQ(KnobRun(Shot(), true).second, 0) << "a scroller before the zoom";
  EXPECT_EQ(KnobRun(Shot(), false).second, 0) << "a scroller before the zoom";
  for (const uint32_t t : {zoomed + kDocumentTickMs, zoomed + 12000, fitted - kDocumentTickMs}) {
    SCOPED_TRACE(t);
    PlayTo(t);
    const platform::gfx::Image shot = Shot();
    // The shown part of the page over the whole of it, from her origin.
    const double shown_w = shot.width() - 15, shown_h = shot.height() - 15;
    const double page_w = std::round(twips.width * zoom / 15), page_h = std::round(twips.height * zoom / 15);
    const double at_x = std::round(shown.viewport->x * zoom / 15), at_y = std::round(shown.viewport->y * zoom / 15);
    const auto [top, tall] = KnobRun(shot, true);
    const auto [left, wide] = KnobRun(shot, false);
    EXPECT_NEAR(top, at_y * shown_h / page_h, 3);
    EXPECT_NEAR(tall, shown_h * shown_h / page_h, 3);
    EXPECT_NEAR(left, at_x * shown_w / page_w, 3);
    EXPECT_NEAR(wide, shown_w * shown_w / page_w, 3);
  }
  PlayTo(fitted + kDocumentTickMs);
  EXPECT_EQ(KnobRun(Shot(), true).second, 0) << "a scroller after the fit";
  EXPECT_EQ(KnobRun(Shot(), false).second, 0) << "a scroller after the fit";
  // A jump into her zoomed view shows them again.
  player_->Jump(zoomed + 3000);
  platform::RunLoop::Current().RunFor(500ms);
  EXPECT_GT(KnobRun(Shot(), true).second, 0);
  EXPECT_GT(KnobRun(Shot(), false).second, 0);
}

// Each scripted page turn and build step shows within a tick of its time:
// a tick before it the view still shows the earlier picture, a tick after
// it the new one.
TEST_F(SampleDocumentViewTest, TurnsAndBuildsShowWithinATick) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  for (const ScriptLine& l : PresenterLines()) {
    if (l.word != "doc_share" && l.word != "doc_page" && l.word != "doc_build") continue;
    SCOPED_TRACE(l.word + " at " + std::to_string(l.time) + " ms");
    const uint32_t before_t = l.time - kDocumentTickMs, after_t = l.time + kDocumentTickMs;
    PlayTo(before_t);
    const platform::gfx::Image before = Shot();
    PlayTo(after_t);
    const platform::gfx::Image after = Shot();
    ASSERT_FALSE(player_->AnyPluginFailed());
    EXPECT_FALSE(qvxtesting::CompareImages(after, before, 16).Matches({})) << "the view did not change";
    const std::string name = "sample_doc_turn_" + std::to_string(l.time);
    for (const auto& [t, shot, what] : {std::tuple{before_t, &before, "before"}, std::tuple{after_t, &after, "after"}}) {
      const Shown shown = ShownAt(t);
      if (!shown.shared) continue;  // before the share: the view is empty
      const std::vector<uint32_t> transitions = TransitionPages();
      if (t > l.time && l.word == "doc_page" &&
          std::find(transitions.begin(), transitions.end(), shown.page) != transitions.end()) {
        continue;  // the slide transition is under way
      }
      if (Animated(shown)) continue;
      platform::gfx::Image actual = *shot, expected = Reference(shown);
      if (!MediaFramesOf(shown.page).empty()) {
        // Each object shows its own view inside its frame: not the page.
        for (const auto& f : MediaFramesOf(shown.page)) {
          const platform::gfx::Rect r = FrameInView(f, {double(actual.width()), double(actual.height())});
          const int cx = int(r.x() + r.width() / 2), cy = int(r.y() + r.height() / 2);
          EXPECT_NE(actual.PixelAt(cx, cy), expected.PixelAt(cx, cy)) << "no object's view at " << cx << "," << cy;
        }
        CoverMediaFrames(actual, shown.page);
        CoverMediaFrames(expected, shown.page);
      }
      EXPECT_EQ(qvxtesting::SameImageOrExplain(actual, expected, name + "_" + what, kExact), "");
    }
  }
}

// The streamed movie's page: its object's view stands in its frame from
// the turn on, the rest of the page as the engine draws it; a jump onto
// the page from before it, after one away from it, shows what the
// straight play showed, and a jump back off it leaves the page it left.
TEST_F(SampleDocumentViewTest, TheStreamedMovieShowsInItsFrameAtItsTimeAndAfterJumps) {
  uint32_t turn = 0;
  for (const ScriptLine& l : PresenterLines())
    if (l.word == "doc_page" && ValueOf(l.text, "page") == "10") turn = l.time;
  ASSERT_GT(turn, 0u);
  const uint32_t page = ShownAt(turn).page;
  ASSERT_EQ(MediaFramesOf(page).size(), 1u);
  const auto frame = MediaFramesOf(page)[0];
  PlaySample();
  ASSERT_NE(player_, nullptr);
  // What the object shows inside its frame, and whether the page around
  // it is the engine's.
  auto check = [&](const platform::gfx::Image& shot, const std::string& name) {
    platform::gfx::Image actual = shot, expected = Reference(ShownAt(turn));
    const platform::gfx::Rect r = FrameInView(frame, {double(actual.width()), double(actual.height())});
    const int cx = int(r.x() + r.width() / 2), cy = int(r.y() + r.height() / 2);
    EXPECT_NE(actual.PixelAt(cx, cy), expected.PixelAt(cx, cy)) << "no object's view at " << cx << "," << cy;
    CoverMediaFrames(actual, page);
    CoverMediaFrames(expected, page);
    EXPECT_EQ(qvxtesting::SameImageOrExplain(actual, expected, name, kExact), "");
  };
  PlayTo(turn - 1000);
  const platform::gfx::Image before = Shot();
  PlayTo(turn + 1000);
  const platform::gfx::Image straight = Shot();
  check(straight, "sample_doc_stream_straight");
  ASSERT_FALSE(player_->AnyPluginFailed());
  for (uint32_t away : {turn - 1000, 100000u}) {
    SCOPED_TRACE("from " + std::to_string(away) + " ms");
    player_->Jump(away);
    platform::RunLoop::Current().RunFor(500ms);
    EXPECT_EQ(qvxtesting::CompareImages(Shot(), before, 16).Matches({16, 0}), away == turn - 1000)
        << "the jump off the page did not leave it";
    player_->Jump(turn + 500);
    platform::RunLoop::Current().RunFor(500ms);
    ASSERT_EQ(player_->PlayTime(), turn + 1000);
    const platform::gfx::Image jumped = Shot();
    check(jumped, "sample_doc_stream_jumped");
    EXPECT_EQ(qvxtesting::SameImageOrExplain(jumped, straight, "sample_doc_stream_jump_vs_straight", kExact), "");
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

#ifdef QVX_SAMPLE_STREAMED_SCRIPT
// ---- the streamed movie's pictures ------------------------------------------

// The media-stream channel's lines of the meeting as written at build
// time, and its data file.
std::string StreamLines() {
  std::istringstream in(ReadAll(QVX_SAMPLE_STREAMED_SCRIPT));
  const std::string ch = std::to_string(qvxstream::kStreamChannel), file = std::to_string(qvxstream::kStreamDataFile);
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string w0, w1, w2;
    words >> w0 >> w1 >> w2;
    if ((w0 == "channel" && w1 == ch) || (w0 == "at" && w2 == ch) || (w0 == "file" && w1 == file)) out += line + "\n";
  }
  return out;
}

// The movie frame the stream's picture shown at play time t carries: the
// last picture sent at or before t.
int StreamFrameAt(uint32_t t) {
  const uint32_t into = t - QVX_SAMPLE_STREAM_START;
  uint32_t k = into * qvxcams::kCameraFps / 1000;
  while (qvxcams::FrameTime(k) > into) --k;
  return int(qvxstream::MovieFrameAt(qvxcams::FrameTime(k), QVX_SAMPLE_MOVIE_FPS));
}

// The recorded stream plays in the object's frame: the flat colour at its
// middle codes the movie frame of a picture sent shortly before that time
// (the send side's pacing and the engine's playout take up to 200 ms), and
// after a jump onto the page in the middle of the stream the picture is
// the straight play's 50 ms later, before a packet of the next picture
// came at its time (the channel fetches the pictures before the jump time
// from the stream's data file), and stays so.
TEST_F(SampleDocumentViewTest, TheStreamedMoviesPicturesShowInItsFrameAtTheirTimesAndAfterJumps) {
  const std::string lines = StreamLines();
  ASSERT_NE(lines.find(" raw "), std::string::npos);
  uint32_t turn = 0;
  for (const ScriptLine& l : PresenterLines())
    if (l.word == "doc_page" && ValueOf(l.text, "page") == "10") turn = l.time;
  ASSERT_GT(turn, 0u);
  ASSERT_LT(turn, uint32_t(QVX_SAMPLE_STREAM_START));
  const auto frame = MediaFramesOf(ShownAt(turn).page).at(0);
  PlaySample(lines);
  ASSERT_NE(player_, nullptr);
  constexpr uint32_t kLatencyMs = 200;
  auto inTime = [](int n, uint32_t t) { return n >= StreamFrameAt(t - kLatencyMs) && n <= StreamFrameAt(t); };
  // The engine decodes on threads of its own: the picture of a time is
  // there once they are done with what was delivered by then.
  auto shown = [&](uint32_t t) -> int {
    PlayTo(t);
    int number = -1;
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(50ms);
      platform::RunLoop::Current().RunUntilIdle();
      const platform::gfx::Image shot = Shot();
      const platform::gfx::Rect r = FrameInView(frame, {double(shot.width()), double(shot.height())});
      const auto p = shot.PixelAt(int(r.x() + r.width() / 2), int(r.y() + r.height() / 2));
      const int n = mkclip::FrameFromColour(p.r, p.g, p.b);
      if (n == number && inTime(n, t)) break;
      number = n;
    }
    return number;
  };
  const uint32_t start = QVX_SAMPLE_STREAM_START, jump = start + 3800, soon = jump + 50, after = start + 5000;
  std::map<uint32_t, int> straight;
  // Paused, the channel decodes the picture it holds once no packet came
  // for a while (its check timer).
  constexpr auto kHeld = 1100ms;
  int paused = -1;
  for (uint32_t t : {start + 1000, soon, after, start + 9000}) {
    SCOPED_TRACE("at " + std::to_string(t) + " ms");
    straight[t] = shown(t);
    EXPECT_TRUE(inTime(straight[t], t)) << "frame " << straight[t] << ", sent for " << StreamFrameAt(t);
    if (t != soon) continue;
    player_->Pause();
    platform::RunLoop::Current().RunFor(kHeld);
    paused = shown(t);
    player_->Resume();
  }
  ASSERT_FALSE(player_->AnyPluginFailed());
  for (uint32_t away : {100000u, start + 9000}) {
    SCOPED_TRACE("from " + std::to_string(away) + " ms");
    player_->Jump(away);
    platform::RunLoop::Current().RunFor(200ms);
    player_->Jump(jump);
    EXPECT_EQ(shown(soon), straight[soon]);
    EXPECT_EQ(shown(after), straight[after]);
  }
  // A jump while paused shows what the straight play paused there shows.
  player_->Pause();
  player_->Jump(soon);
  platform::RunLoop::Current().RunFor(kHeld);
  EXPECT_EQ(shown(soon), paused) << "paused";
  EXPECT_FALSE(player_->AnyPluginFailed());
}
#endif

// ---- the animated page ----------------------------------------------------

// The script's showing of the animated page: when it turns to it, and its
// steps and presses there, as the page's own frames replay them.
struct AnimatedVisit {
  uint32_t page = 0, shown = 0;
  std::vector<qvxdeck::ScriptedFrames::Action> actions;
};
AnimatedVisit AnimatedVisitOf(uint32_t page) {
  AnimatedVisit v;
  v.page = page;
  bool on = false;
  for (const ScriptLine& l : PresenterLines()) {
    if (l.word == "doc_page") {
      if (on) break;
      on = std::stoul(ValueOf(l.text, "page")) == page;
      if (on) v.shown = l.time;
    } else if (on && l.word == "doc_step") {
      v.actions.push_back({l.time, false});
    } else if (on && l.word == "doc_press") {
      const DocViewReference::Point at = PointOf(ValueOf(l.text, "at"));
      v.actions.push_back({l.time, true, tagPDPoint{at.x, at.y}});
    }
  }
  return v;
}

// Before, during and after each effect, after the visit's start: the fade
// (800 ms from the first step) and the spin after it, the path (1.2 s from
// the second), the heart's colour (800 ms from the press). The first comes
// before the first step: headless the window is drawn at the shots only,
// and the page animates from its first drawing on.
constexpr uint32_t kAnimatedShots[] = {1500, 2400, 3300, 4500, 5600, 7000, 8400, 10000};
constexpr size_t kStillShot = 3;  // the spin over, the path not begun: every shape at rest

class SampleAnimatedPageTest : public SampleDocumentViewTest {
 protected:
  void SetUp() override {
    SampleDocumentViewTest::SetUp();
    const std::vector<uint32_t> animated = AnimatedPages();
    ASSERT_EQ(animated.size(), 1u);
    visit_ = AnimatedVisitOf(animated[0]);
    ASSERT_GT(visit_.shown, 0u) << "the script never shows the animated page";
    ASSERT_EQ(visit_.actions.size(), 3u);
    // The last effect ends before the script leaves the page.
    ASSERT_LT(visit_.shown + kAnimatedShots[std::size(kAnimatedShots) - 1], ShownPageChangeAfter(visit_.shown));
  }
  static uint32_t ShownPageChangeAfter(uint32_t t) {
    for (const ScriptLine& l : PresenterLines()) {
      if (l.time > t && l.word == "doc_page") return l.time;
    }
    return UINT32_MAX;
  }
  // The document view's part of the window at session time t.
  platform::gfx::Image DocumentShotAt(uint32_t t) {
    PlayTo(t);
    return Shot();
  }
  // Frames of the page's own time line on a manual clock, outside the
  // player, at these times on the page; made once the shots are taken (the
  // stage takes the run loop's clock while it lives).
  std::vector<platform::gfx::Image> FramesAt(const std::vector<uint32_t>& at) const {
    std::vector<platform::gfx::Image> frames;
    qvxdeck::ScriptedFrames reference(QVX_SAMPLE_DOCUMENTS "/presentation.hmf", static_cast<int>(visit_.page),
                                      visit_.shown, visit_.actions);
    EXPECT_TRUE(reference.ok());
    if (!reference.ok()) return frames;
    for (uint32_t t : at) frames.push_back(reference.At(visit_.shown + t));
    return frames;
  }
  // The page is fitted to the view: a still frame's ink and its shot's give
  // the scale, the same on both axes, and the offset.
  static qvxdeck::ShotMapping MappingOf(const platform::gfx::Image& frame, const platform::gfx::Image& shot) {
    const qvxdeck::InkBox shotInk = qvxdeck::InkOf(shot, platform::gfx::Rect(0, 0, shot.width(), shot.height()));
    EXPECT_FALSE(shotInk.empty()) << "the document view shows nothing of the page";
    const qvxdeck::ShotMapping m = qvxdeck::MapOf(qvxdeck::InkOfFrame(frame), shotInk);
    EXPECT_NEAR(m.sx, m.sy, 0.02);
    return m;
  }
  AnimatedVisit visit_;
};

TEST_F(SampleAnimatedPageTest, ShotsBeforeDuringAndAfterEachEffectAreThePagesOwnFrames) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  std::vector<platform::gfx::Image> shots;
  for (uint32_t at : kAnimatedShots) shots.push_back(DocumentShotAt(visit_.shown + at));
  ASSERT_FALSE(player_->AnyPluginFailed());
  const std::vector<platform::gfx::Image> frames =
      FramesAt(std::vector<uint32_t>(std::begin(kAnimatedShots), std::end(kAnimatedShots)));
  ASSERT_EQ(frames.size(), shots.size());
  const qvxdeck::ShotMapping m = MappingOf(frames[kStillShot], shots[kStillShot]);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("at " + std::to_string(kAnimatedShots[i]) + " ms on the page");
    EXPECT_LE(qvxdeck::Mismatch(frames[i], shots[i], m), 0.02);
    // Each moment is told apart from the one before it.
    if (i > 0) {
      EXPECT_GT(qvxdeck::Mismatch(frames[i - 1], shots[i], m), 0.002);
    }
  }
}

// Shots on the page only once its first effects are over and while the
// path runs: the window is drawn as it would be on the screen, so the
// effects ran on time although nothing was shot before them.
TEST_F(SampleAnimatedPageTest, ShotsWithNoneBeforeThemOnThePageShowTheFramesDueThen) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  const std::vector<uint32_t> at = {kAnimatedShots[kStillShot], kAnimatedShots[kStillShot + 1]};
  std::vector<platform::gfx::Image> shots;
  for (uint32_t t : at) shots.push_back(DocumentShotAt(visit_.shown + t));
  ASSERT_FALSE(player_->AnyPluginFailed());
  const std::vector<platform::gfx::Image> frames = FramesAt(at);
  ASSERT_EQ(frames.size(), shots.size());
  const qvxdeck::ShotMapping m = MappingOf(frames[0], shots[0]);
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("at " + std::to_string(at[i]) + " ms on the page");
    EXPECT_LE(qvxdeck::Mismatch(frames[i], shots[i], m), 0.02);
  }
}

// A jump into the middle of the spin and of the path, and back into the
// fade, shows what the straight play showed at those times.
TEST_F(SampleAnimatedPageTest, AJumpIntoAnEffectAndBackShowsWhatAStraightPlayShows) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  const uint32_t fade = visit_.shown + kAnimatedShots[1], spin = visit_.shown + kAnimatedShots[2],
                 path = visit_.shown + kAnimatedShots[4];
  // Headless the window is drawn at the shots only, and the page animates
  // from its first drawing on: a shot before the first step draws it.
  DocumentShotAt(visit_.shown + kAnimatedShots[0]);
  std::map<uint32_t, platform::gfx::Image> straight;
  for (uint32_t t : {fade, spin, path}) straight[t] = DocumentShotAt(t);
  EXPECT_GT(qvxdeck::Differs(straight[fade], straight[spin]), 0.001);
  EXPECT_GT(qvxdeck::Differs(straight[spin], straight[path]), 0.001);
  for (uint32_t to : {path, spin, fade}) {
    SCOPED_TRACE("jump to " + std::to_string(to) + " ms");
    player_->Jump(to);
    // The page is drawn again on the loop's next passes.
    platform::RunLoop::Current().RunFor(0ms);
    platform::RunLoop::Current().RunFor(1ms);
    // The view timer keeps its beat across the jump, which falls elsewhere
    // in its period: a tick's difference in timing is allowed for.
    EXPECT_LE(qvxdeck::Mismatch(straight[to], Shot(), qvxdeck::ShotMapping{}), 0.01);
  }
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// ---- where the presenter's marks fall ----

// A word of a page, in twips, as the engine lays the page out: from the
// page's vector PDF, through poppler's text boxes.
struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

using qvx_testing::CommandOutput;

std::vector<Word> WordsOf(const std::string& pdf, int page) {
  std::vector<Word> words;
  const std::string n = std::to_string(page + 1);
  std::istringstream in(CommandOutput("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' -"));
  for (std::string line; std::getline(in, line);) {
    double v[4];
    const char* keys[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
    bool ok = line.find("<word ") != std::string::npos;
    for (int i = 0; ok && i < 4; ++i) {
      const size_t at = line.find(keys[i]);
      ok = at != std::string::npos;
      if (ok) v[i] = std::stod(line.substr(at + std::strlen(keys[i]))) * 20;
    }
    const size_t open = line.find('>'), close = line.rfind("</word>");
    if (ok && open != std::string::npos && close != std::string::npos && close > open)
      words.push_back({line.substr(open + 1, close - open - 1), v[0], v[1], v[2], v[3]});
  }
  return words;
}

// The highlight runs along the pictures' page title, the frame holds the
// bulleted page's last item and no other, and the note on the handout sits
// in the white beside its title band, above its panel: measured on the
// presentation the deck tool built, not on numbers taken from the script.
TEST(SampleDocumentMarks, TheMarksFallOnWhatTheyMark) {
  const std::string dir = (std::filesystem::temp_directory_path() / "qvx-marks-XXXXXX").string();
  std::string made = dir;
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::string pdf = made + "/deck.pdf";
  {
    platform::gfx::PdfWriter writer;
    std::string error;
    ASSERT_TRUE(PDDrawStoredDocumentAsPdf(QVX_SAMPLE_DOCUMENTS "/presentation.hmf", writer, &error)) << error;
    const auto bytes = writer.Finish();
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(platform::WriteFileAtomically(pdf, *bytes, 0644));
  }
  const Shown end = ShownAt(300000);
  auto markOf = [&end](Mark::Kind kind) -> const Mark* {
    for (const Mark& m : end.marks)
      if (m.kind == kind) return &m;
    return nullptr;
  };

  const Mark* highlight = markOf(Mark::Kind::kHighlighter);
  ASSERT_NE(highlight, nullptr);
  const std::vector<Word> titles = WordsOf(pdf, static_cast<int>(highlight->page));
  ASSERT_FALSE(titles.empty());
  const Word& title = titles.front();
  EXPECT_EQ(title.text, "Pictures");
  for (const DocViewReference::Point& p : highlight->points) {
    // Through the middle third of the line.
    EXPECT_GT(p.y, title.y0 + (title.y1 - title.y0) / 3);
    EXPECT_LT(p.y, title.y1 - (title.y1 - title.y0) / 3);
  }
  EXPECT_LE(highlight->points.front().x, title.x0 + 30);
  EXPECT_GE(highlight->points.back().x, title.x1 - 30);

  const Mark* frame = markOf(Mark::Kind::kRectangle);
  ASSERT_NE(frame, nullptr);
  const double left = std::min(frame->points[0].x, frame->points[1].x),
               right = std::max(frame->points[0].x, frame->points[1].x),
               top = std::min(frame->points[0].y, frame->points[1].y),
               bottom = std::max(frame->points[0].y, frame->points[1].y);
  const std::vector<Word> bullets = WordsOf(pdf, static_cast<int>(frame->page));
  ASSERT_FALSE(bullets.empty());
  const double lastLine = bullets.back().y0;
  int inside = 0;
  for (const Word& w : bullets) {
    const bool held = w.x0 >= left && w.x1 <= right && w.y0 >= top && w.y1 <= bottom;
    const bool apart = w.y1 <= top || w.y0 >= bottom;
    SCOPED_TRACE(w.text);
    if (w.y0 == lastLine) {
      EXPECT_TRUE(held);
      ++inside;
    } else {
      EXPECT_TRUE(apart);  // the frame's line crosses no other item
    }
  }
  EXPECT_EQ(inside, 5) << "the bullet and \"Questions from the room\"";

  const Mark* note = markOf(Mark::Kind::kText);
  ASSERT_NE(note, nullptr);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadFile(pdf, platform::gfx::PdfDocument::kMaxBytes, bytes));
  const auto doc = platform::gfx::PdfDocument::FromData(bytes);
  ASSERT_TRUE(doc);
  // At a pixel a point: the band from the top, down the page's left edge
  // (the band is the only thing that reaches it); then down the middle from
  // there, white until the panel.
  const platform::gfx::Size size = doc->PageSize(static_cast<int>(note->page));
  platform::gfx::BitmapContext back(int(size.width), int(size.height));
  back.SetFillColor(platform::gfx::Color::White());
  back.FillRect(platform::gfx::Rect(0, 0, size.width, size.height));
  back.DrawPdfPage(*doc, static_cast<int>(note->page), platform::gfx::Rect(0, 0, size.width, size.height));
  const platform::gfx::Image page = back.ToImage();
  auto white = [&page](int x, int y) {
    const platform::gfx::Image::Pixel p = page.PixelAt(x, y);
    return p.r > 0xF0 && p.g > 0xF0 && p.b > 0xF0;
  };
  int y = 0;
  while (y < page.height() && !white(1, y)) ++y;
  const double bandBottom = y * 20.0;
  while (y < page.height() && white(page.width() / 2, y)) ++y;
  const double panelTop = y * 20.0;
  ASSERT_GT(bandBottom, 0);
  ASSERT_LT(panelTop, page.height() * 20.0);
  EXPECT_GE(note->points[0].y, bandBottom);
  EXPECT_LE(note->points[0].y + note->height, panelTop);
  EXPECT_LT(note->points[0].x, size.width * 20 / 2);  // beside the band's start, on the page
  std::filesystem::remove_all(made);
}

// ---- the shown document printed and saved as PDF ----

class SampleDocumentPdfTest : public SampleDocumentViewTest {
 protected:
  void SetUp() override {
    SampleDocumentViewTest::SetUp();
    dir_ = (std::filesystem::temp_directory_path() / "qvx-docpdf-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    // The print goes through the print dialog, never to a print server
    // (the road through a queue is the document UI's own test).
    printer_.connects = false;
    platform::print::PrintSystem::SetForTesting(&printer_);
  }
  void TearDown() override {
    platform::ui::Menu::ResetForTesting();
    platform::ui::ResetFilePanelsForTesting();
    platform::ui::ResetPrintPanelsForTesting();
    platform::print::PrintSystem::SetForTesting(nullptr);
    SampleDocumentViewTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  // The next save panel answers path.
  static void Answer(const std::string& path) {
    platform::ui::ScriptedFilePanelStep step;
    step.answer = platform::ui::FilePanelAnswer{{path}, {}};
    platform::ui::ScriptFilePanelForTesting(step);
  }
  // Where the page lies in a shot of the document view: the title page's
  // band spans its width along its top; the height follows from the
  // page's shape.
  static platform::gfx::Rect PageBox(const platform::gfx::Image& shot) {
    int left = shot.width(), right = -1, top = shot.height();
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const platform::gfx::Image::Pixel p = shot.PixelAt(x, y);
        if (p.b > 0x70 && p.r < 0x40 && p.g < 0x60) {
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
        }
      }
    const double width = right - left + 1;
    return platform::gfx::Rect(left, top, width, std::round(width * 10800 / 14400));
  }
  // The checks every PDF of the shown document passes: the presentation's
  // eleven pages at its page size, its words as text, and a first page that
  // poppler draws as the view showed it.
  void CheckPdf(const std::string& pdf, const platform::gfx::Image& shown) {
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           11\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       720 x 540 pts"), std::string::npos) << info;
    const std::string text = CommandOutput("pdftotext -f 1 -l 1 '" + pdf + "' -");
    EXPECT_NE(text.find("Quarterly Review"), std::string::npos) << text;
    // Every page at that size, the imported handout on page 5 (a picture
    // page) too, printed or saved.
    const std::string sizes = CommandOutput("pdfinfo -f 1 -l 11 '" + pdf + "'");
    for (int page = 1; page <= 11; ++page) {
      char line[64];
      std::snprintf(line, sizeof line, "Page %4d size:  720 x 540 pts", page);
      EXPECT_NE(sizes.find(line), std::string::npos) << line << "\n" << sizes;
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadFile(pdf, platform::gfx::PdfDocument::kMaxBytes, bytes));
    const auto doc = platform::gfx::PdfDocument::FromData(bytes);
    ASSERT_TRUE(doc);
    // The handout fills its page as its own PDF page did: its teal panel
    // from 60 to 660 points across and 160 to 460 down, within two points.
    {
      platform::gfx::BitmapContext back(720, 540);
      back.SetFillColor(platform::gfx::Color::White());
      back.FillRect(platform::gfx::Rect(0, 0, 720, 540));
      back.DrawPdfPage(*doc, 4, platform::gfx::Rect(0, 0, 720, 540));
      const platform::gfx::Image handout = back.ToImage();
      auto teal = [&handout](int x, int y) {
        const platform::gfx::Image::Pixel p = handout.PixelAt(x, y);
        return p.r < 0x40 && p.g > 0x70 && p.b > 0x70;
      };
      for (const auto& [x, y] : {std::pair{62, 300}, {658, 300}, {360, 162}, {360, 458}})
        EXPECT_TRUE(teal(x, y)) << x << ", " << y;
      for (const auto& [x, y] : {std::pair{58, 300}, {662, 300}, {360, 158}, {360, 462}})
        EXPECT_FALSE(teal(x, y)) << x << ", " << y;
    }
    const platform::gfx::Rect box = PageBox(shown);
    ASSERT_GT(box.width(), 200) << "no page in the view";
    platform::gfx::BitmapContext page(int(box.width()), int(box.height()));
    page.SetFillColor(platform::gfx::Color::White());
    page.FillRect(platform::gfx::Rect(0, 0, box.width(), box.height()));
    page.DrawPdfPage(*doc, 0, platform::gfx::Rect(0, 0, box.width(), box.height()));
    EXPECT_EQ(qvxtesting::SameImageOrExplain(page.ToImage(), qvxtesting::CropImage(shown, box),
                                             "sample_doc_pdf_page1", {48, 0.02}),
              "");
  }

  std::string dir_;
  platform::print::FakePrintSystem printer_;
};

// Ctrl+P and the view's menu print, Ctrl+S and the menu save as PDF: each
// gives the document's pages, vector, with their text.
TEST_F(SampleDocumentPdfTest, PrintAndSaveAsPdfGiveTheDocumentsVectorPages) {
  struct Case {
    bool print;
    bool key;
    const char* name;
  };
  const Case cases[] = {
      {true, true, "ctrl-p"},
      {true, false, "menu-print"},
      {false, true, "ctrl-s"},
      {false, false, "menu-save"},
  };
  PlaySample();
  ASSERT_NE(player_, nullptr);
  PlayTo(10000);  // the title page, unmarked
  const platform::gfx::Image shown = Shot();
  const platform::gfx::Rect view = DocumentView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = dir_ + "/" + c.name + ".pdf";
    // A print goes through the print dialog, here to a file as its "Print
    // to File" would; a save through the save panel.
    if (c.print) {
      platform::ui::ExportNextPrintForTesting(pdf);
    } else {
      Answer(pdf);
    }
    if (c.key) {
      // The root view has the focus: the key reaches the document view
      // through the window.
      player_->window().DispatchKeyEvent(
          platform::ui::KeyEvent::Character(c.print ? "p" : "s", platform::ui::kShortcut));
    } else {
      const int item = c.print ? 0 : 1;
      platform::ui::Menu::SetPopUpHandlerForTesting([item](const platform::ui::Menu& menu, platform::gfx::Point) {
        return menu.item(item).title == (item == 0 ? "Print\u2026" : "Save as PDF\u2026") ? item : -1;
      });
      platform::ui::MouseEvent down;
      down.type = platform::ui::MouseEvent::Type::kDown;
      down.button = platform::ui::MouseEvent::Button::kSecondary;
      down.location = platform::gfx::Point(view.x() + view.width() / 2, view.y() + view.height() / 2);
      player_->window().DispatchMouseEvent(down);
      down.type = platform::ui::MouseEvent::Type::kUp;
      player_->window().DispatchMouseEvent(down);
      platform::ui::Menu::ResetForTesting();
    }
    if (!c.print) {
      // The save's exporter runs on: the player's only child process.
      int status = 0;
      ASSERT_GT(waitpid(-1, &status, 0), 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CheckPdf(pdf, shown);
  }
  // A cancelled panel makes nothing.
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character("p", platform::ui::kShortcut));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 4);
  // The document view has had the focus since its click: the play keys
  // still reach the player.
  const auto playing = player_->state();
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character(" "));
  EXPECT_NE(player_->state(), playing);
  EXPECT_TRUE(printer_.printed.empty());
  EXPECT_FALSE(player_->AnyPluginFailed());
}

// Before the presenter shares the document (at 3 s), Ctrl+S and Ctrl+P
// ask for no file and write nothing: an alert says why. Once it is
// shared, Ctrl+S saves it.
TEST_F(SampleDocumentPdfTest, BeforeTheShareSaveAndPrintSayNothingWasWritten) {
  PlaySample();
  ASSERT_NE(player_, nullptr);
  PlayTo(1000);
  player_->Pause();
  platform::ui::ResetAlertsForTesting();
  const std::string pdf = dir_ + "/early.pdf";
  for (const char* key : {"s", "p"}) {
    SCOPED_TRACE(key);
    Answer(pdf);
    platform::ui::ExportNextPrintForTesting(pdf);
    player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character(key, platform::ui::kShortcut));
    const auto& alerts = platform::ui::ShownAlertsForTesting();
    ASSERT_FALSE(alerts.empty()) << "nothing said";
    EXPECT_NE(alerts.back().message.find("no document has been shared yet"), std::string::npos)
        << alerts.back().message;
    platform::ui::ResetFilePanelsForTesting();
    platform::ui::ResetPrintPanelsForTesting();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  player_->Resume();
  PlayTo(10000);
  Answer(pdf);
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character("s", platform::ui::kShortcut));
  int status = 0;
  ASSERT_GT(waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  platform::ui::ResetAlertsForTesting();
}

}  // namespace
