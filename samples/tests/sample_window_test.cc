// The sample in a real window under a window manager (run by
// real_window_test.sh on a virtual display; skipped without one): what the
// display shows, read back from it, after resizes, full screen and a drag
// of the divider. Every wait is bounded; nothing is timed.
#include <gtest/gtest.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/qvxpfw/framework.h"
#include "outside/qvxpfw/options.h"
#include "outside/qvxpfw/player.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/plugin_policy.h"
#include "outside/qvxpfw/recording.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/gfx/recording_context.h"
#include "platform/gfx/text_measurer.h"
#include "platform/ui/gtk_window_backend.h"
#include "platform/ui/key_event.h"
#include "platform/ui/modal.h"
#include "platform/ui/modifiers.h"
#include "platform/ui/mouse_event.h"
#include "platform/ui/scroll_event.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "samples/tests/message_dialogs.h"
#include "widgetkit/popups/cu_warning_window.h"
#include "tools/mkclip/clip_writer.h"
#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxstream/stream_records.h"
#include "samples/tests/private_sound_server.h"
#include "samples/tests/video_shots.h"
#include "samples/tests/window_shots.h"

namespace {

using namespace std::chrono_literals;
using platform::gfx::Rect;
using platform::gfx::Size;

// Sees every frame the window draws (it draws nothing and takes no event),
// and the play time each was drawn at: a picture of the display shows the
// last frame drawn before it was taken.
class FrameWatcher : public platform::ui::View {
 public:
  Size drawn_at;
  int frames = 0;
  std::function<uint32_t()> play_time;
  std::vector<uint32_t> play_times;  // of each frame, while play_time is set
  void Draw(platform::gfx::Context&, const Rect&) override {
    ++frames;
    if (window() != nullptr) drawn_at = window()->size();
    if (play_time) play_times.push_back(play_time());
  }
  platform::ui::View* HitTest(platform::gfx::Point) override { return nullptr; }
};

// The first text view under view, or none.
platform::ui::StyledTextView* FindText(platform::ui::View* view) {
  for (platform::ui::View* v : view->subviews()) {
    if (auto* text = dynamic_cast<platform::ui::StyledTextView*>(v)) return text;
    if (platform::ui::StyledTextView* text = FindText(v)) return text;
  }
  return nullptr;
}

// The first table under view, or none.
platform::ui::TableView* FindTable(platform::ui::View* view) {
  for (platform::ui::View* v : view->subviews()) {
    if (auto* table = dynamic_cast<platform::ui::TableView*>(v)) return table;
    if (platform::ui::TableView* table = FindTable(v)) return table;
  }
  return nullptr;
}

// The runs of rows of pixels with dark ink in r, top and bottom (both
// inside the run).
std::vector<std::pair<int, int>> InkRuns(const platform::gfx::Image& img, const Rect& r) {
  std::vector<std::pair<int, int>> runs;
  bool in_run = false;
  for (int y = static_cast<int>(r.origin.y); y < std::min(img.height(), static_cast<int>(r.max_y())); ++y) {
    bool ink = false;
    for (int x = static_cast<int>(r.origin.x); x < std::min(img.width(), static_cast<int>(r.max_x())) && !ink; ++x) {
      const auto p = img.PixelAt(x, y);
      ink = p.r < 160 && p.g < 160 && p.b < 160;
    }
    if (ink && !in_run) runs.push_back({y, y});
    if (ink) runs.back().second = y;
    in_run = ink;
  }
  return runs;
}

using sampletest::ChangedBox;
using sampletest::ColourBox;
using sampletest::InWindow;
using sampletest::MovieFrameShown;
using sampletest::TextLines;

class SampleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
    setenv("NO_AT_BRIDGE", "1", 1);
    platform::RunLoop::ResetForTesting();
    ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
    if (!WaitFor([] { return !platform::ui::GtkWindowManagerName().empty(); }, 20s)) {
      GTEST_SKIP() << "no window manager runs";
    }
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    platform::paths::SetApplicationFolderForTesting(app);
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = app;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    config.headless = false;
    config.window_size = {1280, 800};
    player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player_) << error;
    watcher_ = static_cast<FrameWatcher*>(
        player_->window().content_view().AddSubview(std::make_unique<FrameWatcher>()));
    watcher_->SetAutoresizingMask(platform::ui::View::kFillSuperview);
    watcher_->SetFrame(Rect(0, 0, 1280, 800));
    // The pictures' page, standing.
    player_->Play();
    player_->Jump(100000);
    player_->Pause();
    ASSERT_TRUE(WaitFor([&] { return !ColourBox(Shot(), InWindow(Window().channel_view(0))).IsEmpty(); }, 60s))
        << "the page never showed";
  }
  void TearDown() override {
    if (watcher_ != nullptr) watcher_->play_time = nullptr;
    player_.reset();
    platform::ui::WindowSystem::ResetForTesting();
    platform::RunLoop::ResetForTesting();
    platform::paths::ResetForTesting();
  }
  qvxpfw::PlayerWindow& Window() { return player_->player_window(); }
  // The channel under that title, or none.
  size_t Channel(const std::string& title) {
    size_t i = 0;
    while (Window().channel_panel(i) != nullptr && Window().channel_title(i) != title) ++i;
    return i;
  }
  platform::gfx::Image Shot() { return platform::ui::GtkScreenshot(player_->window().backend()); }
  // The same, read back within r alone (the rest of the picture left
  // transparent black): far cheaper where a test reads one panel many
  // times a second.
  platform::gfx::Image ShotOf(const Rect& r) {
    GdkWindow* w = platform::ui::GtkBackendGdkWindow(player_->window().backend());
    if (w == nullptr) return {};
    const int width = gdk_window_get_width(w), height = gdk_window_get_height(w);
    const int x0 = std::clamp(int(r.origin.x), 0, width), y0 = std::clamp(int(r.origin.y), 0, height);
    const int x1 = std::clamp(int(r.max_x()), x0, width), y1 = std::clamp(int(r.max_y()), y0, height);
    platform::gfx::Image out(width, height);
    if (x1 == x0 || y1 == y0) return out;
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(w, x0, y0, x1 - x0, y1 - y0);
    if (pb == nullptr) return {};
    const int stride = gdk_pixbuf_get_rowstride(pb), channels = gdk_pixbuf_get_n_channels(pb);
    const guchar* bytes = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < gdk_pixbuf_get_height(pb); ++y)
      for (int x = 0; x < gdk_pixbuf_get_width(pb); ++x) {
        const guchar* p = bytes + y * stride + x * channels;
        out.SetPixel(x0 + x, y0 + y, {p[0], p[1], p[2], channels == 4 ? p[3] : guchar(255)});
      }
    g_object_unref(pb);
    return out;
  }
  // Runs the loop until ready() or the bound.
  static bool WaitFor(const std::function<bool()>& ready, platform::Duration bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > until) return false;
      platform::RunLoop::Current().RunFor(10ms);
    }
    return true;
  }
  // The first frame drawn at that size; what the display shows then.
  platform::gfx::Image FirstFrameAt(Size size) {
    watcher_->drawn_at = {};
    if (player_->window().size() == size) {
      watcher_->SetNeedsDisplay();
    } else {
      // As a user resizes it: the window manager decides, GTK allocates,
      // the window follows.
      player_->window().backend().SetSize(size);
    }
    EXPECT_TRUE(WaitFor([&] { return watcher_->drawn_at == size; }, 20s))
        << "drawn at " << watcher_->drawn_at.width << " x " << watcher_->drawn_at.height;
    return Shot();
  }

  std::unique_ptr<qvxpfw::Player> player_;
  FrameWatcher* watcher_ = nullptr;
};

// In the first frame at each new size the page is fitted to the document's
// area: what is on it scaled with the fit of a 4:3 page.
TEST_F(SampleWindowTest, TheFirstFrameAfterAResizeShowsThePageFitted) {
  sampletest::PageFitFollower page;
  for (const Size size : {Size{1280, 800}, Size{1280, 720}, Size{1580, 960}, Size{1920, 1080}, Size{1280, 800}}) {
    SCOPED_TRACE(std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)));
    const platform::gfx::Image shot = FirstFrameAt(size);
    ASSERT_EQ(shot.width(), int(size.width));
    page.Check(shot, InWindow(Window().channel_view(0)));
  }
}

// At 1280 x 720 the chat shows eight lines; no panel shown is empty, and
// none is the voices'.
TEST_F(SampleWindowTest, At1280By720TheChatShowsEightLines) {
  const platform::gfx::Image shot = FirstFrameAt({1280, 720});
  ASSERT_EQ(Window().channel_title(1), "Chat");
  EXPECT_GE(TextLines(shot, InWindow(Window().channel_view(1))), 8);
  for (size_t i = 0; Window().channel_panel(i) != nullptr; ++i) {
    if (Window().channel_panel(i)->IsHidden()) continue;
    SCOPED_TRACE(Window().channel_title(i));
    EXPECT_FALSE(Window().channel_view(i)->subviews().empty());
    EXPECT_NE(Window().channel_title(i), "Voices");
  }
}

// F11 puts the document area alone over the whole screen; Escape returns.
TEST_F(SampleWindowTest, F11ShowsTheDocumentAloneOverTheScreenAndEscapeReturns) {
  FirstFrameAt({1280, 800});
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Function(11));
  ASSERT_TRUE(WaitFor([&] { return watcher_->drawn_at.width > 1280; }, 20s)) << "not full screen";
  const Size full = player_->window().size();
  EXPECT_EQ(InWindow(Window().channel_panel(0)), Rect(0, 0, full.width, full.height));
  const platform::gfx::Image shot = Shot();
  // No control bar along the bottom: the page's or its background's colour.
  const auto bottom = shot.PixelAt(4, shot.height() - 4);
  EXPECT_FALSE(bottom.r == 245 && bottom.g == 245 && bottom.b == 247);
  EXPECT_FALSE(ColourBox(shot, Rect(0, 0, full.width, full.height)).IsEmpty());
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kEscape));
  EXPECT_TRUE(WaitFor([&] { return watcher_->drawn_at == Size{1280, 800}; }, 20s));
  EXPECT_FALSE(Window().control_bar()->IsHidden());
}

// A drag of the divider moves the split, on the display too.
TEST_F(SampleWindowTest, ADividerDragChangesTheSplit) {
  using T = platform::ui::MouseEvent::Type;
  FirstFrameAt({1280, 800});
  const Rect before = InWindow(Window().divider());
  const double y = before.origin.y + before.size.height / 2;
  auto mouse = [&](T type, double x) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = {x, y};
    player_->window().DispatchMouseEvent(e);
  };
  mouse(T::kDown, before.origin.x + 3);
  mouse(T::kDragged, before.origin.x - 200);
  mouse(T::kUp, before.origin.x - 200);
  const Rect after = InWindow(Window().divider());
  EXPECT_NEAR(after.origin.x, before.origin.x - 200, 4);
  const int frames = watcher_->frames;
  ASSERT_TRUE(WaitFor([&] { return watcher_->frames > frames; }, 20s));
  const platform::gfx::Image shot = Shot();
  // The divider's face where it went; the document's area narrower.
  const auto face = shot.PixelAt(static_cast<int>(after.origin.x + 2), static_cast<int>(y) + 20);
  EXPECT_EQ(face.r, 228);
  EXPECT_EQ(face.b, 235);
  EXPECT_NEAR(InWindow(Window().channel_panel(0)).size.width, before.origin.x - 200, 4);
}

// The speaker's camera picture, wherever the window is sized or the divider
// dragged, keeps the shape it was sent in (640 x 360) to within 2 %,
// measured on the display; at 1280 x 800 it is at least 320 pixels wide.
TEST_F(SampleWindowTest, TheCameraPictureKeepsItsShapeAtEverySizeAndAfterADividerDrag) {
  const size_t video = Channel("Video");
  ASSERT_NE(Window().channel_panel(video), nullptr) << "the sample has cameras";
  // Bob speaks, his camera on.
  player_->Jump(24000);
  auto picture = [&](platform::gfx::Rect* out) {
    const platform::gfx::Image shot = Shot();
    *out = sampletest::CameraPicture(shot, InWindow(Window().channel_panel(video)));
    return !out->IsEmpty() && out->size.height > 40 &&
           qvxcams::ReadFrameCode(sampletest::SentPicture(shot, *out)).has_value();
  };
  auto check = [&](const char* what, double at_least_wide) {
    SCOPED_TRACE(what);
    platform::gfx::Rect r;
    ASSERT_TRUE(WaitFor([&] { return picture(&r); }, 30s)) << "no camera picture";
    EXPECT_NEAR(r.size.width / r.size.height, 640.0 / 360, 0.02 * 640 / 360)
        << r.size.width << " x " << r.size.height;
    EXPECT_GE(r.size.width, at_least_wide);
  };
  FirstFrameAt({1280, 800});
  check("1280 x 800", 320);
  FirstFrameAt({1920, 1080});
  check("1920 x 1080", 320);
  FirstFrameAt({1280, 800});
  using T = platform::ui::MouseEvent::Type;
  for (const double by : {-250.0, 150.0}) {
    const Rect divider = InWindow(Window().divider());
    const double y = divider.origin.y + divider.size.height / 2;
    auto mouse = [&](T type, double x) {
      platform::ui::MouseEvent e;
      e.type = type;
      e.location = {x, y};
      player_->window().DispatchMouseEvent(e);
    };
    mouse(T::kDown, divider.origin.x + 3);
    mouse(T::kDragged, divider.origin.x + 3 + by);
    mouse(T::kUp, divider.origin.x + 3 + by);
    const int frames = watcher_->frames;
    ASSERT_TRUE(WaitFor([&] { return watcher_->frames > frames; }, 20s));
    check(by < 0 ? "the divider dragged left" : "the divider dragged right", 0);
  }
}

// At 326 s the shared editor takes the main area at a scale of at least
// 0.6 (its desktop is 1280 x 800), with no band of the share view's own
// background larger than a tenth of the view.
TEST_F(SampleWindowTest, TheSharedDesktopTakesTheMainArea) {
  const size_t share = Channel("Shared screen");
  ASSERT_NE(Window().channel_panel(share), nullptr) << "the sample shares an application";
  FirstFrameAt({1280, 800});
  player_->Jump(326000);
  // The share view's background, where the desktop does not cover it.
  auto band = [](const platform::gfx::Image& img, const Rect& body, bool rows) {
    auto empty = [&](int i) {
      const int n = rows ? int(body.size.width) : int(body.size.height);
      for (int k = 0; k < n; k += 3) {
        const int x = rows ? int(body.origin.x) + k : i, y = rows ? i : int(body.origin.y) + k;
        const auto p = img.PixelAt(x, y);
        if (!(p.r < 8 && std::abs(p.g - 127) < 8 && std::abs(p.b - 127) < 8)) return false;
      }
      return true;
    };
    int count = 0;
    const int from = rows ? int(body.origin.y) : int(body.origin.x), to = rows ? int(body.max_y()) : int(body.max_x());
    for (int i = to - 1; i >= from && empty(i); --i) ++count;
    return count;
  };
  Rect body;
  platform::gfx::Image shot;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (Window().channel_panel(share)->IsHidden()) return false;
        body = InWindow(Window().channel_view(share));
        shot = Shot();
        // Drawn, and laid out to the desktop's shape.
        return body.size.height > 0 && std::fabs(body.size.width / body.size.height - 1.6) < 0.02 &&
               band(shot, body, true) < body.size.height;
      },
      60s))
      << "the share never took its place";
  const int empty_rows = band(shot, body, true), empty_columns = band(shot, body, false);
  EXPECT_LE(empty_rows, body.size.height / 10);
  EXPECT_LE(empty_columns, body.size.width / 10);
  const double scale = std::min((body.size.width - empty_columns) / 1280, (body.size.height - empty_rows) / 800);
  EXPECT_GE(scale, 0.6);
  // Double-clicked, the share alone over the screen.
  platform::ui::MouseEvent click;
  click.type = platform::ui::MouseEvent::Type::kDown;
  click.click_count = 2;
  click.location = {body.origin.x + body.size.width / 2, body.origin.y + body.size.height / 2};
  player_->window().DispatchMouseEvent(click);
  ASSERT_TRUE(WaitFor([&] { return watcher_->drawn_at.width > 1280; }, 20s)) << "not full screen";
  EXPECT_TRUE(Window().channel_panel(0)->IsHidden()) << "the document stays out of the way";
  const Rect alone = InWindow(Window().channel_panel(share));
  EXPECT_EQ(alone.size.width, player_->window().size().width);
  player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kEscape));
  EXPECT_TRUE(WaitFor([&] { return watcher_->drawn_at == Size{1280, 800}; }, 20s));
}

// From 210 s the presenter shows the page at one and a half times: on the
// display the page's view has its scrollers along its right and bottom,
// each with a knob shorter than its track; before it, none.
TEST_F(SampleWindowTest, AtThePresentersZoomTheDocumentShowsScrollBars) {
  FirstFrameAt({1280, 800});
  // Along the middle line of a scroller at the view's edge: knob-grey
  // pixels, and track-grey ones, only.
  auto knob = [](const platform::gfx::Image& shot, const Rect& view, bool vertical) {
    int knob = 0, track = 0;
    const int along = int(vertical ? view.size.height : view.size.width) - 15;
    for (int i = 0; i < along; ++i) {
      const int x = vertical ? int(view.max_x()) - 8 : int(view.origin.x) + i;
      const int y = vertical ? int(view.origin.y) + i : int(view.max_y()) - 8;
      const auto p = shot.PixelAt(x, y);
      if (p.r != p.g || p.g != p.b) return 0;
      if (std::abs(p.r - 140) <= 2) ++knob;
      else if (std::abs(p.r - 217) <= 2) ++track;
      else if (p.r < 138 || p.r > 219) return 0;
    }
    return track > 0 ? knob : 0;
  };
  player_->Jump(205000);
  Rect view;
  ASSERT_TRUE(WaitFor(
      [&] {
        view = InWindow(Window().channel_view(0));
        return !ColourBox(Shot(), view).IsEmpty();
      },
      60s));
  EXPECT_EQ(knob(Shot(), view, true), 0) << "a scroller on the fitted page";
  EXPECT_EQ(knob(Shot(), view, false), 0) << "a scroller on the fitted page";
  player_->Jump(222000);
  int down = 0, across = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        const platform::gfx::Image shot = Shot();
        down = knob(shot, view, true);
        across = knob(shot, view, false);
        return down > 0 && across > 0;
      },
      60s))
      << "no scrollers on the zoomed page";
  EXPECT_LT(down, view.size.height - 15);
  EXPECT_LT(across, view.size.width - 15);
}

// At 100 s no question has been asked and no poll opened: at 1280 x 800
// those panels are only their titles, and the rest fits the column without
// scrolling, the chat still showing eight lines.
TEST_F(SampleWindowTest, PanelsHoldingNothingYetAreOnlyTheirTitles) {
  const platform::gfx::Image shot = FirstFrameAt({1280, 800});
  const Rect column = InWindow(Window().side_column());
  for (const char* title : {"Questions", "Polls"}) {
    SCOPED_TRACE(title);
    const size_t i = Channel(title);
    ASSERT_NE(Window().channel_panel(i), nullptr);
    platform::ui::StyledTextView* text = FindText(Window().channel_view(i));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->TextUtf8(), "");
    EXPECT_EQ(InWindow(Window().channel_panel(i)).size.height, qvxpfw::PlayerWindow::kTitleHeight);
  }
  for (size_t i = 0; Window().channel_panel(i) != nullptr; ++i) {
    if (Window().channel_panel(i)->IsHidden() || i == 0) continue;
    SCOPED_TRACE(Window().channel_title(i));
    const Rect r = InWindow(Window().channel_panel(i));
    EXPECT_LE(r.max_y(), column.max_y()) << "below the fold";
    EXPECT_GE(r.size.height, qvxpfw::PlayerWindow::kTitleHeight);
  }
  const size_t chat = Channel("Chat");
  EXPECT_GE(TextLines(shot, InWindow(Window().channel_view(chat))), 8);
}

// At 260 s every side panel holds something and the column is too short for
// them all at their usual least height: at 1280 x 800 the poll's question
// and both its answers are in view, on the display, without scrolling the
// column; every other panel still shows its title and a line.
TEST_F(SampleWindowTest, At260SecondsThePollShowsItsQuestionAndBothAnswers) {
  FirstFrameAt({1280, 800});
  const size_t poll = Channel("Polls");
  ASSERT_NE(Window().channel_panel(poll), nullptr);
  player_->Jump(260000);
  platform::ui::StyledTextView* text = nullptr;
  const char* const shown[] = {"Monday works?", "a.Yes", "b.No"};
  const Rect column = InWindow(Window().side_column());
  // Each line's box in the window, while the text holds it.
  auto lines = [&](std::vector<Rect>* out) {
    out->clear();
    text = FindText(Window().channel_view(poll));
    if (text == nullptr) return false;
    const std::string all = text->TextUtf8();
    for (const char* line : shown) {
      const size_t at = all.find(line);
      if (at == std::string::npos) return false;
      out->push_back(text->ConvertRectToWindow(text->RectForRange(at, at + std::string(line).size())));
    }
    return true;
  };
  std::vector<Rect> boxes;
  auto in_view = [&] {
    if (!lines(&boxes)) return false;
    const Rect visible = InWindow(text);
    for (const Rect& b : boxes)
      if (b.origin.y < visible.origin.y || b.max_y() > visible.max_y() || b.max_y() > column.max_y()) return false;
    return true;
  };
  ASSERT_TRUE(WaitFor(in_view, 30s)) << "the poll's question or an answer is out of view";
  EXPECT_EQ(player_->window().size(), (Size{1280, 800}));
  const int frames = watcher_->frames;
  watcher_->SetNeedsDisplay();
  ASSERT_TRUE(WaitFor([&] { return watcher_->frames > frames; }, 20s));
  const platform::gfx::Image shot = Shot();
  for (size_t k = 0; k < boxes.size(); ++k) {
    SCOPED_TRACE(shown[k]);
    EXPECT_EQ(TextLines(shot, boxes[k]), 1);
  }
  for (size_t i = 0; Window().channel_panel(i) != nullptr; ++i) {
    if (Window().channel_panel(i)->IsHidden() || i == 0) continue;
    SCOPED_TRACE(Window().channel_title(i));
    const Rect r = InWindow(Window().channel_panel(i));
    EXPECT_LE(r.max_y(), column.max_y()) << "below the fold";
    EXPECT_GE(r.size.height, qvxpfw::PlayerWindow::kCrowdedPanelHeight);
  }
}

// After a jump no camera tile shows a picture stamped (by the frame number
// its bar code carries, counted from play time 0) before the jump time:
// at 3:40, where nobody with a camera has spoken for half a minute, the
// tiles show their names, as straight play does there; within a turn the
// speaker's tile shows the picture due at the jump time and those after
// it, not the pictures from the key frame on that the channel decoded to
// reach it. Playing and paused, the window read back every 20 ms for 4.5
// s of play.
TEST_F(SampleWindowTest, AfterAJumpNoCameraTileShowsAPictureFromBeforeIt) {
  const size_t video = Channel("Video");
  ASSERT_NE(Window().channel_panel(video), nullptr) << "the sample has cameras";
  FirstFrameAt({1280, 800});
  // The frame number the speaker's tile shows, if it shows a picture.
  auto shown = [&]() -> std::optional<uint32_t> {
    const platform::gfx::Image shot = Shot();
    const Rect r = sampletest::CameraPicture(shot, InWindow(Window().channel_panel(video)));
    if (r.IsEmpty() || r.size.height <= 40) return std::nullopt;
    return qvxcams::ReadFrameCode(sampletest::SentPicture(shot, r));
  };
  struct Case {
    uint32_t to;
    bool playing;
    bool picture_due;  // someone with a camera speaks there
  };
  for (const Case& c : {Case{220000, true, false}, Case{182000, true, true}, Case{24500, true, true},
                        Case{90500, true, true}, Case{220000, false, false}, Case{182000, false, true}}) {
    SCOPED_TRACE("jump to " + std::to_string(c.to) + (c.playing ? " ms, playing" : " ms, paused"));
    if (c.playing) {
      player_->Play();
    } else {
      player_->Pause();
    }
    player_->Jump(c.to);
    const uint32_t first = qvxcams::FrameAt(c.to);
    bool seen = false;
    // Paused the play time stands: as many pictures as 4.5 s of play.
    const auto until = std::chrono::steady_clock::now() + 60s;
    for (int n = 0; c.playing ? player_->PlayTime() < c.to + 4500 : n < 225; ++n) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the play does not go on";
      platform::RunLoop::Current().RunFor(20ms);
      const std::optional<uint32_t> frame = shown();
      if (!frame) continue;
      seen = true;
      ASSERT_GE(*frame, first) << "a picture from before the jump, at play time " << player_->PlayTime();
    }
    EXPECT_EQ(seen, c.picture_due);
  }
}

// The play times at which a headless play of the sample first shows the
// name tile in place of the speaker's camera picture, snapshots every 20 ms
// for 2.5 s from each time asked (the picture on show at it); 0 where the
// picture stays, or none showed.
std::vector<uint32_t> HeadlessNameTileTimes(const std::vector<uint32_t>& from) {
  constexpr uint32_t kStep = 20, kSpan = 2500;
  std::string made = (std::filesystem::temp_directory_path() / "qvx-headless-XXXXXX").string();
  if (mkdtemp(made.data()) == nullptr) return {};
  std::string times;
  for (const uint32_t t : from)
    for (uint32_t at = t; at <= t + kSpan; at += kStep) {
      char seconds[24];
      std::snprintf(seconds, sizeof seconds, "%s%u.%03u", times.empty() ? "" : ",", at / 1000, at % 1000);
      times += seconds;
    }
  const std::string until = std::to_string(from.back() / 1000 + kSpan / 1000 + 2);
  const int status = sampletest::RunAndWait({std::string(getenv("QVX_APP_DIR")) + "/qvxplayer", "--headless",
                                            "--snapshots=" + times, "--output=" + made, "--until=" + until,
                                            QVX_SAMPLE_RECORDING},
                                           {});
  std::vector<uint32_t> tiles;
  qvxpfw::Recording recording;
  std::string error;
  std::vector<qvxpfw::PluginPolicy> policies;
  size_t video = 0;
  if (status == 0 && recording.Load(QVX_SAMPLE_RECORDING, &error)) {
    for (size_t i = 0; i < recording.channels().size(); ++i) {
      policies.push_back(qvxpfw::PolicyFor(recording.channels()[i].bundle));
      if (recording.channels()[i].bundle == "qvxvideo") video = i;
    }
    for (const uint32_t t : from) {
      uint32_t tile = 0;
      bool seen = false;
      for (uint32_t at = t; at <= t + kSpan && tile == 0; at += kStep) {
        const auto shot = platform::gfx::Image::FromPngFile(qvxpfw::Options::SnapshotPath(made, at));
        if (!shot) break;
        const Rect panel = qvxpfw::PlayerWindow::PanelsInWindow(
            policies, {double(shot->width()), double(shot->height())})[video];
        const Rect r = sampletest::CameraPicture(*shot, panel);
        const bool picture = !r.IsEmpty() && r.size.height > 40;
        if (picture) seen = true;
        if (!picture && seen) tile = at;
      }
      tiles.push_back(tile);
    }
  }
  std::filesystem::remove_all(made);
  return tiles;
}

// After a camera's turn ends, its last picture gives way to the name tile
// at the same play time whether the play ran through the end of the turn
// or jumped to a time after it: the picture is shown as long after the
// jump as it would have been in straight play (which shows the pictures
// with the sound heard, its server's latency behind their times, and the
// turn's last one once the decoder has waited for more of it). Jumps
// to several times after the turns that end at 1:18 and 5:28, playing and
// paused: from just after the tile came, from 0:30 while Ann's camera is
// live (paused there a while with her voice standing, then jumping or
// playing on first), and from 3:20 while none is; read back from the
// display every 20 ms. Straight play in the window draws the tile when a
// headless play does, its sound's lag apart. Each time is known as closely
// as the display was read: between the play times of the frame the last
// picture still showing the camera read and of the one the first showing
// the name read (on a busy machine a reading can take a good part of a
// second, and its frames stand that far apart).
TEST_F(SampleWindowTest, AfterAJumpTheNameTileComesWhenItDoesInStraightPlay) {
  const size_t video = Channel("Video");
  ASSERT_NE(Window().channel_panel(video), nullptr) << "the sample has cameras";
  FirstFrameAt({1280, 800});
  watcher_->play_time = [this] { return player_->PlayTime(); };
  // The frames (counted from 1) the last reading that showed the picture
  // read, and the last reading read.
  size_t picture_frame = 0, read_frame = 0;
  auto picture_shown = [&] {
    const Rect panel = InWindow(Window().channel_panel(video));
    read_frame = watcher_->play_times.size();
    const platform::gfx::Image shot = ShotOf(panel);
    const Rect r = sampletest::CameraPicture(shot, panel);
    const bool shown = !r.IsEmpty() && r.size.height > 40;
    if (shown) picture_frame = read_frame;
    return shown;
  };
  // When the tile came: in a frame drawn at a play time from after to by;
  // and the heard sound's lag, as read around the turn's last frame, from
  // lag_least to lag_most.
  struct Came {
    uint32_t after = 0, by = 0;
    bool seen = false;
    uint32_t lag_least = UINT32_MAX, lag_most = 0;
  };
  // The tile's coming, playing on from now (after a reading that showed
  // the picture): in one of the frames after the last that showed the
  // picture, up to the one that first showed the tile. Not seen when the
  // picture still shows at until (and the most lag read). The lag is read
  // from a second before the turn's last frame (last_picture, after it)
  // to a second after.
  auto name_tile = [&](uint32_t until, uint32_t last_picture) -> Came {
    Came c;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (player_->PlayTime() < until + (c.lag_most > 0 ? c.lag_most : 0) &&
           std::chrono::steady_clock::now() < limit) {
      const uint32_t now = player_->PlayTime();
      if (now + 1000 >= last_picture && now <= last_picture + 1000) {
        const uint32_t lag = platform::audio::HeardLagMs();
        c.lag_least = std::min(c.lag_least, lag), c.lag_most = std::max(c.lag_most, lag);
      }
      platform::RunLoop::Current().RunFor(20ms);
      if (!picture_shown()) {
        const std::vector<uint32_t>& t = watcher_->play_times;
        if (read_frame == 0 || picture_frame >= read_frame) {
          std::printf("the name tile in frame %zu, the picture in frame %zu\n", read_frame, picture_frame);
          return {};
        }
        c.after = t[picture_frame], c.by = t[read_frame - 1], c.seen = true;
        if (c.lag_least > c.lag_most) c.lag_least = c.lag_most = platform::audio::HeardLagMs();
        return c;
      }
    }
    std::printf("the picture still shows at %u ms (the sound heard up to %u ms behind)\n", player_->PlayTime(),
                c.lag_most);
    return {};
  };
  auto text = [](const Came& c) {
    return std::to_string(c.after) + " to " + std::to_string(c.by) + " ms (the sound heard " +
           std::to_string(c.lag_least) + " to " + std::to_string(c.lag_most) + " ms behind)";
  };
  struct Turn {
    uint32_t starts;              // ms: the speaker's words start
    uint32_t last_picture_after;  // ms: a time after the turn's last picture
    std::vector<uint32_t> jumps;  // from just after the tile came
    std::vector<uint32_t> ends;   // from elsewhere in the play
  };
  const std::vector<Turn> turns = {Turn{75000, 78600, {79000, 80000, 80800, 81500}, {78700, 79900}},
                                   Turn{326000, 328800, {329200, 330000, 330800, 331500}, {329500, 331000}}};
  std::vector<uint32_t> after;
  for (const Turn& turn : turns) after.push_back(turn.last_picture_after + 3000);
  const std::vector<uint32_t> headless = HeadlessNameTileTimes(after);
  ASSERT_EQ(headless.size(), turns.size()) << "the headless play did not run";
  // Straight play, from inside each turn through its end, before any
  // pause of this test.
  std::vector<Came> straight;
  for (size_t n = 0; n < turns.size(); ++n) {
    const Turn& turn = turns[n];
    SCOPED_TRACE("the turn from " + std::to_string(turn.starts) + " ms");
    ASSERT_NE(headless[n], 0u) << "no name tile in the headless play";
    player_->Play();
    player_->Jump(turn.starts + 500);
    ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= turn.starts + 1500; }, 60s));
    ASSERT_TRUE(WaitFor(picture_shown, 60s)) << "no picture inside the turn";
    straight.push_back(name_tile(turn.last_picture_after + 6000, turn.last_picture_after));
    ASSERT_TRUE(straight[n].seen) << "the name tile never came in straight play";
    const Came& s = straight[n];
    std::printf("straight play: the name tile at %s; headless at %u ms\n", text(s).c_str(), headless[n]);
    // The window shows the pictures with the sound heard, the headless
    // play (whose sound has no output to wait for, its snapshots 20 ms
    // apart) at their times: the tile less the lag its last frame came
    // with, which lies in the range read.
    const double lo = double(s.after) - s.lag_most, hi = double(s.by) - s.lag_least;
    EXPECT_TRUE(lo - 200 <= headless[n] && double(headless[n]) - 20 - 200 <= hi)
        << "straight play " << text(s) << ", headless " << headless[n];
  }
  for (size_t n = 0; n < turns.size(); ++n) {
    const Turn& turn = turns[n];
    SCOPED_TRACE("the turn from " + std::to_string(turn.starts) + " ms");
    struct Jump {
      uint32_t from;  // 0: from where the play stands
      uint32_t to;
      bool playing;
    };
    std::vector<Jump> jumps;
    for (const uint32_t to : turn.jumps)
      for (const bool playing : {true, false}) jumps.push_back({0, to, playing});
    for (const uint32_t from : {30000u, 200000u})
      for (const uint32_t to : turn.ends)
        for (const bool playing : {false, true}) jumps.push_back({from, to, playing});
    for (const Jump& j : jumps) {
      const std::string what = "jump to " + std::to_string(j.to) + " ms" +
                               (j.from != 0 ? " from " + std::to_string(j.from) + " ms" : "") +
                               (j.playing ? "" : " (paused, then on)");
      SCOPED_TRACE(what);
      if (j.from != 0) {
        player_->Play();
        player_->Jump(j.from);
        ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= j.from + 1000; }, 60s));
        // Ann speaks from 0:30; at 3:20 nobody with a camera has for a while.
        if (j.from == 30000u) {
          ASSERT_TRUE(WaitFor(picture_shown, 60s)) << "Ann's camera is not live before the jump";
        } else {
          EXPECT_FALSE(picture_shown()) << "a camera is live before the jump";
        }
      }
      if (j.from != 0) {
        // A user pauses a while, Ann's voice standing, and plays on or
        // jumps from there.
        player_->Pause();
        WaitFor([] { return false; }, 2s);
        if (j.playing) {
          player_->Resume();
          WaitFor([] { return false; }, 300ms);
        }
      } else if (j.playing) {
        player_->Play();
      } else {
        player_->Pause();
      }
      player_->Jump(j.to);
      if (j.playing) {
        // The jump's first picture comes before the tile is read: a page
        // whose objects take a while to come up (the media page's web
        // view) must not pass for the name tile.
        EXPECT_TRUE(WaitFor(picture_shown, 60s)) << "no picture after the jump";
      } else {
        // Paused, the tile stands as the jump left it: the picture, since
        // straight play still shows it then.
        EXPECT_TRUE(WaitFor(picture_shown, 60s)) << "no picture after the jump";
        WaitFor([] { return false; }, 500ms);
        EXPECT_TRUE(picture_shown()) << "the paused play did not stand";
        player_->Resume();
      }
      const Came at = name_tile(turn.last_picture_after + 6000, turn.last_picture_after);
      std::printf("%s: the name tile at %s\n", what.c_str(), text(at).c_str());
      ASSERT_TRUE(at.seen) << "the name tile never came";
      // The turn's last picture waits a second of the decoder's clock
      // for packets after it, and is drawn as late as the sound heard
      // lagged when its frame came, in either play: straight play holds it
      // by the voice's hold as well, which a jump drops (on a loaded
      // machine that hold grows to hundreds of ms), so each play's tile
      // is taken less the lag read. A loaded machine moves each by tens of
      // ms; the fault was a whole second.
      const Came& s = straight[n];
      const double lo = double(at.after) - at.lag_most, hi = double(at.by) - at.lag_least;
      EXPECT_TRUE(lo - 400 <= double(s.by) - s.lag_least && double(s.after) - s.lag_most - 400 <= hi)
          << "the name tile at " << text(at) << ", in straight play at " << text(s);
    }
  }
}

// A jump into the streamed movie never shows an empty box: read back from
// the display after every frame the window draws (and at least every
// 20 ms) from the jump until the due picture has shown a while, the box
// shows the picture of before the jump, or the due one, or the display
// still shows the document as it stood before the jump; never the page,
// black, or an overlay where the picture should be. From the page before
// the stream's, paused and playing, to 5:50 and its neighbours.
TEST_F(SampleWindowTest, AJumpIntoTheStreamedMovieNeverShowsAnEmptyBox) {
  constexpr uint32_t kStart = QVX_SAMPLE_STREAM_START;
  // The movie frame the stream's picture of play time t carries.
  auto frame_due = [](uint32_t t) {
    if (t < kStart) return -1;
    uint32_t k = (t - kStart) * qvxcams::kCameraFps / 1000;
    while (qvxcams::FrameTime(k) > t - kStart) --k;
    return int(qvxstream::MovieFrameAt(qvxcams::FrameTime(k), QVX_SAMPLE_MOVIE_FPS));
  };
  FirstFrameAt({1280, 800});
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_panel(doc), nullptr);
  player_->Play();
  player_->Jump(kStart + 900);
  ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() > kStart + 1500; }, 60s)) << "the play does not go on";
  // The stream's picture: the part of the document view that changes while
  // the stream plays.
  const Rect view = InWindow(Window().channel_view(doc));
  const platform::gfx::Image a = Shot();
  platform::RunLoop::Current().RunFor(600ms);
  const platform::gfx::Image b = Shot();
  const Rect box = ChangedBox(a, b, view);
  ASSERT_GT(box.size.width - 1, 20) << "the stream's picture does not change in the document view";
  ASSERT_GT(box.size.height - 1, 20) << "the stream's picture does not change in the document view";
  auto shown = [&](const platform::gfx::Image& shot) { return MovieFrameShown(shot, box); };
  auto same_view = [&](const platform::gfx::Image& x, const platform::gfx::Image& y) {
    for (int j = int(view.origin.y); j < int(view.max_y()); ++j)
      for (int i = int(view.origin.x); i < int(view.max_x()); ++i) {
        const auto p = x.PixelAt(i, j), q = y.PixelAt(i, j);
        if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
      }
    return true;
  };
  struct Case {
    uint32_t from;  // the page before the stream's at 330 s
    uint32_t to;
    bool playing;
  };
  for (const Case& c : {Case{kStart + 3000, 350000, false}, Case{kStart + 3000, 350000, true}, Case{330000, 350000, false},
                        Case{330000, 350000, true}, Case{kStart + 2000, 349000, false}, Case{kStart + 2000, 351000, true},
                        Case{kStart + 9000, kStart + 2000, false}}) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to) + (c.playing ? ", playing" : ", paused"));
    player_->Play();
    player_->Jump(c.from);
    ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() > c.from + 1000; }, 60s)) << "the play does not go on";
    if (!c.playing) player_->Pause();
    platform::RunLoop::Current().RunFor(200ms);
    const platform::gfx::Image before_shot = Shot();
    const int before = c.from >= kStart ? shown(before_shot) : -1;
    if (c.from >= kStart) {
      ASSERT_GE(before, frame_due(c.from)) << "no picture on show before the jump";
    }
    player_->Jump(c.to);
    const auto jumped = std::chrono::steady_clock::now();
    auto last = jumped;
    int frames = watcher_->frames;
    std::optional<std::chrono::steady_clock::time_point> due_at;
    while (!due_at || std::chrono::steady_clock::now() - *due_at < 300ms) {
      ASSERT_LT(std::chrono::steady_clock::now() - jumped, 20s) << "the due picture never showed";
      platform::RunLoop::Current().RunFor(1ms);
      const auto now = std::chrono::steady_clock::now();
      if (watcher_->frames == frames && now - last < 20ms) continue;
      frames = watcher_->frames;
      last = now;
      const platform::gfx::Image shot = Shot();
      const int n = shown(shot);
      // The play goes on while the display is read: a picture up to a
      // little after the time read.
      const int lo = frame_due(c.to) - 1, hi = frame_due(c.playing ? player_->PlayTime() + 200 : c.to) + 1;
      const bool due = n >= lo && n <= hi;
      if (due && !due_at) due_at = now;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - jumped).count();
      ASSERT_TRUE(due || (!due_at && ((before >= 0 && n == before) || same_view(shot, before_shot))))
          << "frame " << n << " in the box " << ms << " ms after the jump (" << frame_due(c.to) << " due, " << before
          << " before)";
    }
  }
}

// What the process writes on stderr from now until Take: GTK and GLib
// write their criticals and warnings there.
class StderrCapture {
 public:
  StderrCapture() {
    char name[] = "/tmp/qvx-stderr-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) return;
    unlink(name);
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fd_, 2);
  }
  ~StderrCapture() { Take(); }
  std::string Take() {
    if (saved_ < 0) return text_;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    lseek(fd_, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) text_.append(buffer, size_t(n));
    close(fd_);
    std::fputs(text_.c_str(), stderr);  // still seen in the test's log
    return text_;
  }

 private:
  int fd_ = -1;
  int saved_ = -1;
  std::string text_;
};

// The lines of text that GTK, GDK or GLib complained in.
std::vector<std::string> Complaints(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    for (const char* what : {"Gtk-CRITICAL", "Gtk-WARNING", "Gdk-CRITICAL", "Gdk-WARNING", "GLib-CRITICAL",
                             "GLib-WARNING", "GLib-GObject-CRITICAL", "GLib-GObject-WARNING"}) {
      if (line.find(what) != std::string::npos) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

// The open dialog up now, or none.
GtkFileChooser* ShownChooser() {
  GtkFileChooser* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_FILE_CHOOSER(l->data);
  g_list_free(all);
  return found;
}

// Whether an open or save dialog, shown or hidden, is still there.
bool AnyChooser() {
  GList* all = gtk_window_list_toplevels();
  bool found = false;
  for (GList* l = all; l; l = l->next) found = found || GTK_IS_FILE_CHOOSER(l->data);
  g_list_free(all);
  return found;
}

// Whether the open or save dialog has its folder's files in its list: the
// dialog lists a folder's files once it has read them (or has read for a
// while), on the loop's later turns; one closed before that sets up the
// list of a dialog already gone, and GTK complains.
bool ChooserListed(GtkFileChooser* chooser) {
  int lists = 0, listed = 0;
  std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
    if (GTK_IS_TREE_VIEW(w) && gtk_widget_get_mapped(w)) {
      ++lists;
      if (gtk_tree_view_get_model(GTK_TREE_VIEW(w)) != nullptr) ++listed;
    }
    if (GTK_IS_CONTAINER(w))
      gtk_container_forall(
          GTK_CONTAINER(w), [](GtkWidget* child, gpointer f) { (*static_cast<std::function<void(GtkWidget*)>*>(f))(child); },
          &visit);
  };
  visit(GTK_WIDGET(chooser));
  return lists > 0 && listed == lists;
}

GtkWidget* ShownMessage(const std::string& title) {
  return sampletest::MessageDialogTitled(title, sampletest::DialogState::kVisible);
}

// Standing at the end, however it got there (End playing, then Right, or
// Right twice, or End again; End paused), the next Space plays from the
// start, as it does once the play has run to its end.
TEST_F(SampleWindowTest, AfterEndAndRightSpacePlays) {
  using platform::ui::KeyEvent;
  FirstFrameAt({1280, 800});
  const KeyEvent end = KeyEvent::Special(KeyEvent::Key::kEnd), right = KeyEvent::Special(KeyEvent::Key::kRight);
  struct Case {
    const char* what;
    bool paused;
    std::vector<KeyEvent> keys;
  };
  for (const Case& c : {Case{"End, Right", false, {end, right}}, Case{"End, Right, Right", false, {end, right, right}},
                        Case{"End, End", false, {end, end}}, Case{"paused, End, Right", true, {end, right}}}) {
    SCOPED_TRACE(c.what);
    player_->Play(200000);
    if (c.paused) player_->Pause();
    for (const KeyEvent& key : c.keys) {
      player_->window().DispatchKeyEvent(key);
      WaitFor([] { return false; }, 100ms);
    }
    ASSERT_TRUE(WaitFor([&] { return player_->state() == qvxpfw::Player::State::kEnded; }, 20s))
        << "at " << player_->PlayTime() << " of " << player_->EndTime();
    player_->window().DispatchKeyEvent(KeyEvent::Character(" "));
    EXPECT_TRUE(player_->state() == qvxpfw::Player::State::kPlaying ||
                player_->state() == qvxpfw::Player::State::kWaiting);
    EXPECT_TRUE(WaitFor([&] { return player_->PlayTime() >= 1000 && player_->PlayTime() < 60000; }, 30s))
        << "the play does not go on from the start: at " << player_->PlayTime();
    player_->Pause();
  }
}

// The GTK window a backend's drawing sits in, or null.
GtkWindow* GtkWindowOf(platform::ui::Window& window) {
  GdkWindow* gdk = platform::ui::GtkBackendGdkWindow(window.backend());
  if (gdk == nullptr) return nullptr;
  gpointer widget = nullptr;
  gdk_window_get_user_data(gdk, &widget);
  if (widget == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(widget));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Escape on the open dialog and on the save dialog closes it, and neither
// GTK nor GLib says a word on stderr on the way: the key goes to the
// dialog from the display (as xdotool types it), once the window manager
// has given the dialog the focus and the dialog lists its folder's files,
// as a user sees them before closing it.
TEST_F(SampleWindowTest, EscapeClosesTheOpenAndSaveDialogsWithNothingOnStderr) {
  FirstFrameAt({1280, 800});
  for (const char* key : {"o", "s"}) {
    SCOPED_TRACE(std::string("Ctrl+") + key);
    StderrCapture captured;
    bool pressed = false, aborted = false;
    {
      platform::ScopedTimer escape(platform::RunLoop::Current(), 50ms, 50ms, [&] {
        GtkFileChooser* c = ShownChooser();
        if (c == nullptr || pressed) return;
        GtkWidget* dialog = GTK_WIDGET(c);
        if (!gtk_widget_get_mapped(dialog) || !gtk_window_is_active(GTK_WINDOW(dialog)) || !ChooserListed(c)) return;
        pressed = sampletest::RunAndWait({"xdotool", "key", "Escape"}, {}) == 0;
      }, platform::RunLoopMode::kModalPanel);
      platform::ScopedTimer limit(platform::RunLoop::Current(), 60s, 0ms, [&] {
        aborted = true;
        platform::ui::ModalRun::Abort();
      }, platform::RunLoopMode::kModalPanel);
      player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character(key, platform::ui::kControl));
    }
    EXPECT_TRUE(pressed) << "no dialog came up and took the focus";
    EXPECT_FALSE(aborted) << "Escape did not close the dialog";
    EXPECT_EQ(ShownChooser(), nullptr);
    // What GTK does once the dialog is destroyed, on the loop's next turns,
    // its own timers (200 ms) included.
    EXPECT_TRUE(WaitFor([] { return !AnyChooser(); }, 20s)) << "the closed dialog is never destroyed";
    WaitFor([] { return false; }, 500ms);
    const std::vector<std::string> complaints = Complaints(captured.Take());
    EXPECT_TRUE(complaints.empty()) << complaints.front();
  }
}


// Where the window manager shows the window, its frame included.
GdkRectangle FrameOf(GtkWindow* window) {
  GdkRectangle r{};
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_frame_extents(gdk, &r);
  return r;
}

// The X window of a GTK window on the display, or 0.
unsigned long XWindowOf(GtkWindow* window) {
  GdkWindow* gdk = window != nullptr ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  return gdk != nullptr ? gdk_x11_window_get_xid(gdk) : 0;
}

// The first line xprop prints for a property of the X window, as the X
// server holds it ("WM_TRANSIENT_FOR(WINDOW): window id # 0x...",
// "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"); "" when it
// cannot be read.
std::string PropertyOnTheDisplay(unsigned long window, const char* property) {
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-xprop-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return "";
  const std::string out = dir + "/xprop.out";
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  std::string line;
  if (sampletest::RunAndWait({"xprop", "-id", id, property}, {}, out) == 0) {
    std::ifstream in(out);
    std::getline(in, line);
  }
  std::filesystem::remove_all(dir);
  return line;
}

// The window the display's WM_TRANSIENT_FOR of the X window names; 0 when
// it has none.
unsigned long TransientForOnTheDisplay(unsigned long window) {
  const std::string line = PropertyOnTheDisplay(window, "WM_TRANSIENT_FOR");
  const size_t at = line.find("window id # ");
  return at != std::string::npos ? std::strtoul(line.c_str() + at + 12, nullptr, 16) : 0;
}

// The window type the X window tells the window manager
// ("_NET_WM_WINDOW_TYPE_DIALOG"); "" when it has none.
std::string WindowTypeOnTheDisplay(unsigned long window) {
  const std::string line = PropertyOnTheDisplay(window, "_NET_WM_WINDOW_TYPE");
  const size_t at = line.find(" = ");
  if (at == std::string::npos) return "";
  const std::string types = line.substr(at + 3);
  return types.substr(0, types.find(','));
}

// The print dialog up now, or none.
GtkWindow* ShownPrintDialog() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (std::string(G_OBJECT_TYPE_NAME(l->data)) == "GtkPrintUnixDialog" && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WINDOW(l->data);
  g_list_free(all);
  return found;
}

// The open, Save as PDF and print dialogs, GTK's own, are each modal and,
// on the display, dialogs (their window type) transient for the player's
// window (its WM_TRANSIENT_FOR names it): any window manager keeps them
// over it.
TEST_F(SampleWindowTest, TheOpenSaveAndPrintDialogsAreTransientForThePlayerWindow) {
  FirstFrameAt({1280, 800});
  const unsigned long player = XWindowOf(GtkWindowOf(player_->window()));
  ASSERT_NE(player, 0u);
  for (const char* key : {"o", "s", "p"}) {
    SCOPED_TRACE(std::string("Ctrl+") + key);
    const bool print = std::string(key) == "p";
    bool read = false, aborted = false, modal = false;
    unsigned long dialog = 0, transient_for = 0;
    std::string type;
    {
      platform::ScopedTimer look(platform::RunLoop::Current(), 50ms, 50ms, [&] {
        if (read) return;
        GtkWindow* shown = print ? ShownPrintDialog() : GTK_WINDOW(ShownChooser());
        if (shown == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(shown))) return;
        // A file dialog is closed once it lists its folder (as GTK wants).
        if (!print && !ChooserListed(GTK_FILE_CHOOSER(shown))) return;
        read = true;
        modal = gtk_window_get_modal(shown);
        dialog = XWindowOf(shown);
        transient_for = TransientForOnTheDisplay(dialog);
        type = WindowTypeOnTheDisplay(dialog);
        gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
      }, platform::RunLoopMode::kModalPanel);
      platform::ScopedTimer limit(platform::RunLoop::Current(), 60s, 0ms, [&] {
        aborted = true;
        platform::ui::ModalRun::Abort();
      }, platform::RunLoopMode::kModalPanel);
      player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character(key, platform::ui::kControl));
    }
    ASSERT_TRUE(read) << "no dialog came up";
    EXPECT_FALSE(aborted) << "the dialog did not close";
    EXPECT_TRUE(modal);
    EXPECT_NE(dialog, 0u);
    EXPECT_EQ(transient_for, player) << std::hex << "WM_TRANSIENT_FOR 0x" << transient_for << ", the player 0x"
                                     << player;
    EXPECT_EQ(type, "_NET_WM_WINDOW_TYPE_DIALOG");
    EXPECT_TRUE(WaitFor([] { return !AnyChooser() && ShownPrintDialog() == nullptr; }, 20s))
        << "the closed dialog is never destroyed";
  }
}

// Ctrl+S before the share: the alert that nothing was saved is titled for
// the player, sits over its window (a modal dialog, transient for it, on
// the display too), shows its whole text inside itself and ends on Escape.
TEST_F(SampleWindowTest, BeforeTheShareTheNothingSavedAlertIsReadableOverTheWindowAndEndsOnEscape) {
  player_->Jump(1000);
  player_->Pause();
  FirstFrameAt({1280, 800});
  const std::string message = "Nothing was saved: no document has been shared yet at this point of the recording.";
  bool seen = false, pressed = false, aborted = false;
  {
    platform::ScopedTimer look(platform::RunLoop::Current(), 50ms, 50ms, [&] {
      CUWarningPanelBase* alert = CUWarningPanelBase::RunningModal();
      if (alert == nullptr || pressed) return;
      GtkWindow* shown = GtkWindowOf(alert->window());
      if (shown == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(shown)) || !gtk_window_is_active(shown)) return;
      seen = true;
      EXPECT_EQ(alert->title(), "QVX2 Player");
      EXPECT_STREQ(gtk_window_get_title(shown), "QVX2 Player");
      GtkWindow* player = GtkWindowOf(player_->window());
      EXPECT_EQ(gtk_window_get_transient_for(shown), player);
      EXPECT_TRUE(gtk_window_get_modal(shown));
      EXPECT_EQ(TransientForOnTheDisplay(XWindowOf(shown)), XWindowOf(player));
      EXPECT_EQ(WindowTypeOnTheDisplay(XWindowOf(shown)), "_NET_WM_WINDOW_TYPE_DIALOG");
      const GdkRectangle over = FrameOf(player), at = FrameOf(shown);
      const int cx = at.x + at.width / 2, cy = at.y + at.height / 2;
      EXPECT_TRUE(cx > over.x && cx < over.x + over.width && cy > over.y && cy < over.y + over.height)
          << "alert at " << at.x << "," << at.y << " over the player at " << over.x << "," << over.y;
      // The whole text, read back from the widget and from what it draws.
      EXPECT_EQ(alert->warningText1().StringValue(), message);
      platform::gfx::RecordingContext recorder;
      const Size size = alert->window().size();
      alert->window().Draw(recorder, Rect(platform::gfx::Point{}, size));
      std::string drawn;
      for (const auto& op : recorder.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText)) {
        if (op.text == alert->yesButton().title()) continue;
        const platform::gfx::Point o = op.DeviceOrigin();
        const double width = platform::gfx::TextMeasurer::Current().Width(op.text, op.font);
        EXPECT_GE(o.x, 0) << op.text;
        EXPECT_LE(o.x + width, size.width) << op.text;
        EXPECT_LE(o.y, size.height) << op.text;
        for (char c : op.text) if (c != ' ') drawn += c;
      }
      std::string want;
      for (char c : message) if (c != ' ') want += c;
      EXPECT_EQ(drawn, want);
      pressed = sampletest::RunAndWait({"xdotool", "key", "Escape"}, {}) == 0;
    }, platform::RunLoopMode::kModalPanel);
    platform::ScopedTimer limit(platform::RunLoop::Current(), 60s, 0ms, [&] {
      aborted = true;
      platform::ui::ModalRun::Abort();
    }, platform::RunLoopMode::kModalPanel);
    player_->window().DispatchKeyEvent(platform::ui::KeyEvent::Character("s", platform::ui::kControl));
  }
  EXPECT_TRUE(seen) << "no alert came up and took the focus";
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(aborted) << "Escape did not end the alert";
  EXPECT_EQ(CUWarningPanelBase::RunningModal(), nullptr);
}

// At 260 s at 1280 x 800 every side panel of text that holds more than it
// shows is at its end (where a last message taller than the panel starts)
// with a whole line at its top: the character at the top left of its text
// area starts at or below the area's top.
TEST_F(SampleWindowTest, At260SecondsTheSidePanelsShowTheirTopLinesWhole) {
  FirstFrameAt({1280, 800});
  player_->Jump(260000);
  const size_t poll = Channel("Polls");
  ASSERT_TRUE(WaitFor(
      [&] {
        platform::ui::StyledTextView* text = FindText(Window().channel_view(poll));
        return text != nullptr && text->TextUtf8().find("b.No") != std::string::npos;
      },
      30s));
  int scrolled = 0;
  for (size_t i = 0; Window().channel_panel(i) != nullptr; ++i) {
    platform::ui::StyledTextView* text = FindText(Window().channel_view(i));
    if (Window().channel_panel(i)->IsHidden() || text == nullptr || text->MaxScrollValue() <= 0) continue;
    SCOPED_TRACE(Window().channel_title(i));
    ++scrolled;
    EXPECT_EQ(text->ScrollValue(), text->EndScrollValue()) << "not at its end";
    const Rect area = text->TextRect();
    const size_t top = text->CharacterIndexAt({area.origin.x + 1, area.origin.y + 1});
    const Rect first = text->RectForRange(top, top + 1);
    EXPECT_GE(first.origin.y, area.origin.y - 0.5) << "the line at the top is cut";
    EXPECT_GE(text->TextRect().size.height, first.size.height);
  }
  EXPECT_GE(scrolled, 3) << "the chat, the notes and the questions hold more than they show";
}

// At 800 x 600, at 100, 200, 260 and 300 s, every side panel of text kept
// at its end starts with a whole paragraph and shows its last line where
// its last message fits: the character at the top left
// of its text area starts the text or follows a line's end (never "PM):",
// the tail of a chat heading wrapped over a line above).
TEST_F(SampleWindowTest, At800By600TheSidePanelsAtTheirEndStartWithAWholeParagraph) {
  FirstFrameAt({800, 600});
  int scrolled = 0;
  for (const uint32_t at : {100000u, 200000u, 260000u, 300000u}) {
    player_->Play(at);
    const size_t chat = Channel("Chat");
    ASSERT_TRUE(WaitFor(
        [&] {
          platform::ui::StyledTextView* text = FindText(Window().channel_view(chat));
          return player_->PlayTime() >= at + 1000 && text != nullptr && text->MaxScrollValue() > 0;
        },
        30s));
    for (size_t i = 0; Window().channel_panel(i) != nullptr; ++i) {
      platform::ui::StyledTextView* text = FindText(Window().channel_view(i));
      if (Window().channel_panel(i)->IsHidden() || text == nullptr || text->storage().length() == 0 ||
          text->MaxScrollValue() <= 0)
        continue;
      SCOPED_TRACE(Window().channel_title(i) + " at " + std::to_string(at) + " ms");
      ++scrolled;
      EXPECT_EQ(text->ScrollValue(), text->EndScrollValue()) << "not at its end";
      const Rect area = text->TextRect();
      const size_t top = text->CharacterIndexAt({area.origin.x + 1, area.origin.y + 1});
      const std::u16string& all = text->storage().text();
      ASSERT_LE(top, all.size());
      EXPECT_TRUE(top == 0 || all[top - 1] == u'\n' || all[top - 1] == u'\r')
          << "the top line starts inside a paragraph: \"" << text->storage().Utf8(top, std::min(all.size(), top + 20))
          << "\"";
      const Rect first = text->RectForRange(top, top + 1);
      EXPECT_GE(first.origin.y, area.origin.y - 0.5) << "the line at the top is cut";
      // The last line shows whole, unless the last message alone is taller
      // than the panel (it then starts with its first line).
      const Rect last = text->RectForRange(all.size() - 1, all.size());
      if (text->LastItemHeight() <= text->bounds().height() + 0.5) {
        EXPECT_LE(last.max_y(), area.max_y() + 0.5) << "the last line is cut";
      }
    }
    player_->Pause();
  }
  EXPECT_GE(scrolled, 4);
}

// At 200 s, when the participant table is longest (all four have joined,
// none has left), at 1280 x 800 it holds more rows than it shows: a scroll
// bar shows, and wherever the wheel takes it, to its end too, every row
// shown is whole. Each row's time text ("h:MM PM / h:MM PM") has the same
// ink: every run of ink in the time column is as tall as the first row's
// at the top and touches neither end of the rows' area.
TEST_F(SampleWindowTest, At200SecondsTheParticipantTableShowsWholeRowsWhereverItIsScrolled) {
  FirstFrameAt({1280, 800});
  player_->Jump(200000);
  const size_t participants = Channel("Participants");
  ASSERT_NE(Window().channel_panel(participants), nullptr);
  platform::ui::TableView* table = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        table = FindTable(Window().channel_view(participants));
        return table != nullptr && table->ItemCount() == 4;
      },
      30s));
  ASSERT_GT(table->MaxScrollOffset(), 0) << "the column is crowded at 1280 x 800: the table holds more than it shows";
  // The time column's cells, clear of the scroll bar, under the titles.
  const Rect t = InWindow(table);
  const Rect column = table->ConvertRectToWindow(table->ColumnHeaderRect(1));
  const Rect rows(column.origin.x, t.origin.y + table->header_height(),
                  std::min(column.max_x(), t.max_x() - platform::ui::TableView::kScrollBarWidth) - column.origin.x,
                  t.size.height - table->header_height());
  auto shown = [&] {
    const int frames = watcher_->frames;
    watcher_->SetNeedsDisplay();
    EXPECT_TRUE(WaitFor([&] { return watcher_->frames > frames; }, 20s));
    return Shot();
  };
  int whole = 0;
  for (int step = 0; step < 12; ++step) {
    SCOPED_TRACE("after " + std::to_string(step) + " wheel steps, at " + std::to_string(table->scroll_offset()));
    const platform::gfx::Image shot = shown();
    // The bar's thumb, in the table's own colour for it, along the rows'
    // right edge, inside the panel and the side column as shown.
    const Rect thumb = table->ConvertRectToWindow(table->ScrollThumbRect());
    ASSERT_FALSE(thumb.IsEmpty());
    const Rect panel = InWindow(Window().channel_panel(participants));
    const Rect column = InWindow(Window().side_column());
    auto holds = [](const Rect& outer, const Rect& r) {
      return r.origin.x >= outer.origin.x && r.origin.y >= outer.origin.y && r.max_x() <= outer.max_x() &&
             r.max_y() <= outer.max_y();
    };
    EXPECT_TRUE(holds(panel, thumb) && holds(column, thumb))
        << "thumb " << thumb.origin.x << "," << thumb.origin.y << " " << thumb.size.width << "x" << thumb.size.height
        << "; panel " << panel.origin.x << "," << panel.origin.y << " " << panel.size.width << "x" << panel.size.height
        << "; column " << column.origin.x << "," << column.origin.y << " " << column.size.width << "x"
        << column.size.height;
    const auto knob = shot.PixelAt(int(thumb.origin.x + 1), int(thumb.origin.y + thumb.size.height / 2));
    constexpr platform::gfx::Color kThumb = platform::ui::TableView::kScrollThumb;
    EXPECT_NEAR(knob.r, kThumb.r * 255, 3);
    EXPECT_NEAR(knob.g, kThumb.g * 255, 3);
    EXPECT_NEAR(knob.b, kThumb.b * 255, 3);
    const auto runs = InkRuns(shot, rows);
    ASSERT_FALSE(runs.empty()) << "no row shown";
    if (step == 0) whole = runs.front().second - runs.front().first;  // the first row at the top, unscrolled
    for (const auto& [top, bottom] : runs) {
      EXPECT_GT(top, rows.origin.y) << "a row cut at the top";
      EXPECT_LT(bottom, rows.max_y() - 1) << "a row cut at the bottom";
      EXPECT_EQ(bottom - top, whole) << "a row not whole, " << top << " to " << bottom;
    }
    // A wheel turn of 7 pixels, at the table, as a mouse's wheel sends it.
    platform::ui::ScrollEvent wheel;
    wheel.location = {t.origin.x + t.size.width / 2, t.origin.y + t.size.height / 2};
    wheel.delta_y = -7;
    player_->window().DispatchScrollEvent(wheel);
  }
  EXPECT_EQ(table->scroll_offset(), table->MaxScrollOffset()) << "twelve turns of 7 pixels reach its end";
  // At other heights of the window the panel ends on whole rows too: at
  // the top and at the end, no row is cut at the bottom.
  for (const double height : {720.0, 735.0, 750.0, 765.0, 780.0}) {
    for (const bool end : {false, true}) {
      SCOPED_TRACE("1280 x " + std::to_string(int(height)) + (end ? ", at its end" : ", at its top"));
      FirstFrameAt({1280, height});
      table->SetScrollOffset(end ? 1e6 : 0);
      const platform::gfx::Image shot = shown();
      const Rect t = InWindow(table);
      const Rect area(rows.origin.x, t.origin.y + table->header_height(), rows.size.width,
                      t.size.height - table->header_height());
      const Rect p = InWindow(Window().channel_panel(participants)), c = InWindow(Window().side_column());
      SCOPED_TRACE("table " + std::to_string(t.origin.y) + " to " + std::to_string(t.max_y()) + ", panel " +
                   std::to_string(p.origin.y) + " to " + std::to_string(p.max_y()) + ", column " +
                   std::to_string(c.origin.y) + " to " + std::to_string(c.max_y()));
      const auto runs = InkRuns(shot, area);
      ASSERT_FALSE(runs.empty()) << "no row shown";
      for (const auto& [top, bottom] : runs) {
        EXPECT_GT(top, area.origin.y) << "a row cut at the top";
        EXPECT_LT(bottom, area.max_y() - 1) << "a row cut at the bottom";
        EXPECT_EQ(bottom - top, whole) << "a row not whole, " << top << " to " << bottom;
      }
    }
  }
}

// At 1920 x 1080, and after a divider drag widens the side column past the
// table's columns, the participant table's titles have no empty cell after
// them: in its title row one line only stands between titles (after
// "Name"); the next is at its right edge.
TEST_F(SampleWindowTest, TheParticipantTableHasNoEmptyTitleCell) {
  FirstFrameAt({1920, 1080});
  player_->Jump(200000);
  const size_t participants = Channel("Participants");
  ASSERT_NE(Window().channel_panel(participants), nullptr);
  platform::ui::TableView* table = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        table = FindTable(Window().channel_view(participants));
        return table != nullptr && table->ItemCount() == 4;
      },
      30s));
  auto check = [&] {
    const int frames = watcher_->frames;
    watcher_->SetNeedsDisplay();
    ASSERT_TRUE(WaitFor([&] { return watcher_->frames > frames; }, 20s));
    const platform::gfx::Image shot = Shot();
    const Rect t = InWindow(table);
    // Lines: runs of columns of pixels darker than the titles' fill (which
    // is 235) all down the title row, one at an edge between columns
    // that falls between pixels blended over two.
    std::vector<int> lines;
    bool in_line = false;
    for (int x = int(t.origin.x); x < int(t.max_x()) - 1; ++x) {
      bool line = true;
      for (int y = int(t.origin.y) + 2; y < int(t.origin.y + table->header_height()) - 2 && line; ++y) {
        const auto p = shot.PixelAt(x, y);
        line = p.r < 228 && p.r == p.g && p.g == p.b;
      }
      if (line && !in_line) lines.push_back(x - int(t.origin.x));
      in_line = line;
    }
    ASSERT_EQ(lines.size(), 1u) << "lines at " << (lines.size() > 1 ? lines[1] : -1) << " of " << t.size.width;
    EXPECT_NEAR(lines[0], table->ColumnWidth(table->columns()[0].property) - 1, 1.5);
  };
  check();
  // The divider 400 pixels to the left: the column wider than the table's
  // two columns can grow.
  using T = platform::ui::MouseEvent::Type;
  const Rect before = InWindow(Window().divider());
  const double y = before.origin.y + before.size.height / 2;
  auto mouse = [&](T type, double x) {
    platform::ui::MouseEvent e;
    e.type = type;
    e.location = {x, y};
    player_->window().DispatchMouseEvent(e);
  };
  mouse(T::kDown, before.origin.x + 3);
  mouse(T::kDragged, before.origin.x - 400);
  mouse(T::kUp, before.origin.x - 400);
  double columns = 0;
  for (const auto& c : table->columns()) columns += c.width;
  ASSERT_GT(table->bounds().size.width, columns + 50) << "the drag did not widen the table past its columns";
  check();
}

// A recording of a shared application alone, its share from 5 s, in a
// window: at 0.5 and 1 s, and after Home from inside the share, the window
// shows the share's heading over an empty area in the grey of an empty main
// view, nowhere the white of a bare window.
TEST(SampleWindowShareOnly, BeforeTheShareStartsAndAfterHomeTheWindowShowsNoWhite) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  setenv("NO_AT_BRIDGE", "1", 1);
  platform::RunLoop::ResetForTesting();
  ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
  auto wait_for = [](const std::function<bool()>& ready, platform::Duration bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > until) return false;
      platform::RunLoop::Current().RunFor(10ms);
    }
    return true;
  };
  if (!wait_for([] { return !platform::ui::GtkWindowManagerName().empty(); }, 20s)) {
    GTEST_SKIP() << "no window manager runs";
  }
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  {
    qvxpfw::Recording recording;
    std::string error;
    ASSERT_TRUE(recording.Load(QVX_SHARE_ONLY_RECORDING, &error)) << error;
    qvxpfw::Player::Config config;
    config.bundle_folder = app;
    config.backend = platform::ui::WindowBackendKind::kGtk;
    config.headless = false;
    config.window_size = {1280, 800};
    std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player) << error;
    qvxpfw::PlayerWindow& window = player->player_window();
    ASSERT_EQ(window.channel_title(0), "Shared screen");
    const auto shot = [&] { return platform::ui::GtkScreenshot(player->window().backend()); };
    // Pixels of the shot that are white, and those of the share's body
    // that are not the empty grey.
    constexpr platform::gfx::Color kEmpty = qvxpfw::PlayerWindow::kEmptyMainView;
    struct Count {
      int white = -1, not_empty = -1;
    };
    const auto count = [&](const platform::gfx::Image& img) {
      Count c;
      if (img.width() == 0) return c;
      c.white = c.not_empty = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const auto p = img.PixelAt(x, y);
          c.white += p.r == 255 && p.g == 255 && p.b == 255;
        }
      const Rect panel = InWindow(window.channel_panel(0));
      const Rect body(panel.origin.x, panel.origin.y + qvxpfw::PlayerWindow::kTitleHeight, panel.size.width - 1,
                      panel.size.height - qvxpfw::PlayerWindow::kTitleHeight);
      for (int y = int(body.origin.y); y < int(body.max_y()); ++y)
        for (int x = int(body.origin.x); x < int(body.max_x()); ++x) {
          const auto p = img.PixelAt(x, y);
          c.not_empty += std::abs(p.r - int(kEmpty.r * 255 + 0.5)) > 1 ||
                         std::abs(p.g - int(kEmpty.g * 255 + 0.5)) > 1 ||
                         std::abs(p.b - int(kEmpty.b * 255 + 0.5)) > 1;
        }
      return c;
    };
    // Standing at each time: what the display shows once it shows it.
    for (const uint32_t at : {500u, 1000u}) {
      SCOPED_TRACE(std::to_string(at) + " ms");
      player->Play(at);
      player->Pause();
      Count c;
      EXPECT_TRUE(wait_for([&] { c = count(shot()); return c.white == 0 && c.not_empty == 0; }, 60s))
          << c.white << " white pixels, " << c.not_empty << " of the body not the empty grey";
    }
    // Into the share, then Home.
    player->Play(6000);
    EXPECT_TRUE(wait_for([&] { return count(shot()).not_empty > 1000; }, 60s)) << "the share never showed";
    player->window().DispatchKeyEvent(platform::ui::KeyEvent::Special(platform::ui::KeyEvent::Key::kHome));
    player->Pause();
    ASSERT_LT(player->PlayTime(), 5000u);
    Count c;
    EXPECT_TRUE(wait_for([&] { c = count(shot()); return c.white == 0 && c.not_empty == 0; }, 60s))
        << "after Home: " << c.white << " white pixels, " << c.not_empty << " of the body not the empty grey";
  }
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}

// File -> Open of a file that is no recording while the sample plays, as a
// user does it in GTK's open dialog: the sample plays on in its window, a
// dialog says why the file does not play, and neither GTK nor GLib
// complains on stderr on the way.
TEST(SampleWindowOpen, OpeningAFileThatCannotPlayKeepsThePlayAndSaysWhyWithoutGtkComplaints) {
  if (!platform::ui::WindowSystem::HasDisplay()) GTEST_SKIP() << "no display";
  setenv("NO_AT_BRIDGE", "1", 1);
  platform::RunLoop::ResetForTesting();
  platform::ui::ResetAlertsForTesting();
  ASSERT_TRUE(platform::ui::WindowSystem::UseGtk());
  auto wait_for = [](const std::function<bool()>& ready, platform::Duration bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > until) return false;
      platform::RunLoop::Current().RunFor(10ms);
    }
    return true;
  };
  if (!wait_for([] { return !platform::ui::GtkWindowManagerName().empty(); }, 20s)) {
    GTEST_SKIP() << "no window manager runs";
  }
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-open-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string broken = dir + "/broken.qvxrec";
  std::ofstream(broken) << "not a recording";

  StderrCapture captured;
  {
    std::vector<std::string> failures;
    qvxpfw::Framework f(0, 0, nullptr, [&](const std::string& why) { failures.push_back(why); });
    f.SetOptionsForTesting(qvxpfw::Options());
    f.SetWindowBackendForTesting(platform::ui::WindowBackendKind::kGtk);
    ASSERT_TRUE(wait_for([&] { return f.start_window() != nullptr; }, 20s));
    f.start_window()->window().BackendFilesDropped({QVX_SAMPLE_RECORDING});
    ASSERT_TRUE(wait_for([&] { return f.player() != nullptr && f.player()->PlayTime() > 1000; }, 60s))
        << "the sample does not play";
    qvxpfw::Player* playing = f.player();
    const std::string title = playing->window().title();

    // Ctrl+O; in the dialog, the file chosen and opened.
    bool accepted = false;
    platform::ScopedTimer choose(platform::RunLoop::Current(), 50ms, 50ms, [&] {
      GtkFileChooser* c = ShownChooser();
      if (c == nullptr || accepted) return;
      char* now = gtk_file_chooser_get_filename(c);
      const bool chosen = now != nullptr && broken == now;
      g_free(now);
      if (!chosen) {
        gtk_file_chooser_set_filename(c, broken.c_str());
        return;
      }
      accepted = true;
      gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT);
    }, platform::RunLoopMode::kModalPanel);
    platform::ScopedTimer limit(platform::RunLoop::Current(), 60s, 0ms, [] { platform::ui::ModalRun::Abort(); },
                                platform::RunLoopMode::kModalPanel);
    playing->window().DispatchKeyEvent(platform::ui::KeyEvent::Character("o", platform::ui::kControl));
    choose.Cancel();
    limit.Cancel();
    EXPECT_TRUE(accepted) << "the open dialog never took the file";

    const std::string alert_title = "Cannot play broken.qvxrec";
    ASSERT_TRUE(wait_for([&] { return ShownMessage(alert_title) != nullptr; }, 30s)) << "no dialog says why";
    // A modal dialog over the playing window, on the display too.
    GtkWindow* alert = GTK_WINDOW(ShownMessage(alert_title));
    ASSERT_TRUE(wait_for([&] { return gtk_widget_get_mapped(GTK_WIDGET(alert)); }, 30s));
    EXPECT_TRUE(gtk_window_get_modal(alert));
    EXPECT_EQ(TransientForOnTheDisplay(XWindowOf(alert)), XWindowOf(GtkWindowOf(playing->window())));
    EXPECT_EQ(WindowTypeOnTheDisplay(XWindowOf(alert)), "_NET_WM_WINDOW_TYPE_DIALOG");
    const auto& alerts = platform::ui::ShownAlertsForTesting();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].message.empty());
    // The same play, on.
    EXPECT_EQ(f.player(), playing);
    EXPECT_EQ(playing->window().title(), title);
    const uint32_t before = playing->PlayTime();
    EXPECT_TRUE(wait_for([&] { return playing->PlayTime() >= before + 500; }, 30s)) << "the play stopped";
    EXPECT_EQ(playing->state(), qvxpfw::Player::State::kPlaying);
    EXPECT_TRUE(failures.empty());
    gtk_widget_destroy(ShownMessage(alert_title));
    wait_for([] { return false; }, 100ms);
  }
  const std::vector<std::string> complaints = Complaints(captured.Take());
  EXPECT_TRUE(complaints.empty()) << complaints.front();
  std::filesystem::remove_all(dir);
  platform::ui::ResetAlertsForTesting();
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}

// The media page's Flash movie after a jump shows the frame straight play
// shows then, playing or held as straight play has it: the presenter plays
// it from its first frame at 286 s at 12 frames a second and holds it at
// 289.5 s. Space then plays or holds it on in step.
TEST_F(SampleWindowTest, AJumpOntoTheFlashMovieShowsTheFrameDue) {
  using platform::ui::KeyEvent;
  FirstFrameAt({1280, 800});
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_view(doc), nullptr);
  // Due at play time t (ms); the page is up from 282 s.
  auto due = [](uint32_t t) { return t < 286000 ? 0 : int((std::min(t, 289500u) - 286000) * 12 / 1000); };
  // Whether the window shows a frame within one of the frames due while
  // the picture was taken; the last frame read in shown.
  int shown = -1;
  auto in_step = [&] {
    const uint32_t before = player_->PlayTime();
    shown = sampletest::FlashFrameShown(Shot(), InWindow(Window().channel_view(doc)));
    const uint32_t after = player_->PlayTime();
    return shown >= 0 && shown >= due(before) - 1 && shown <= due(after) + 1;
  };
  struct Case {
    uint32_t from, to;
    bool playing;
  };
  // From before the page and after it, and inside the movie.
  for (const Case& c :
       {Case{200000, 287800, false}, Case{200000, 287800, true}, Case{320000, 287800, false},
        Case{320000, 287800, true}, Case{200000, 291100, true}, Case{295600, 285600, true}, Case{320000, 286900, true},
        Case{287000, 288400, true}, Case{288600, 286700, true}, Case{288000, 287300, false}}) {
    SCOPED_TRACE("jump from " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                 (c.playing ? " ms, playing" : " ms, paused"));
    player_->Play(c.from);
    if (!c.playing) player_->Pause();
    ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= c.from; }, 30s));
    player_->Jump(c.to);
    // Half a second of play after the jump; paused, the clock stands.
    if (c.playing) {
      ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= c.to + 500; }, 30s));
    }
    EXPECT_TRUE(WaitFor(in_step, 20s)) << "shows frame " << shown << " at " << player_->PlayTime();
    if (!c.playing) {
      // Held: as long as six frames of play later it still shows it.
      WaitFor([] { return false; }, 500ms);
      EXPECT_TRUE(in_step()) << "shows frame " << shown << ", held at " << player_->PlayTime();
    }
    // Space: a held movie plays on, a playing one is held.
    player_->window().DispatchKeyEvent(KeyEvent::Character(" "));
    const uint32_t from = player_->PlayTime();
    if (!c.playing) {
      ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= from + 1000; }, 30s));
    } else {
      WaitFor([] { return false; }, 500ms);
    }
    EXPECT_TRUE(WaitFor(in_step, 20s)) << "after Space, shows frame " << shown << " at " << player_->PlayTime();
    player_->Pause();
  }
}

// While the media page's Flash movie plays, its picture is whole in every
// picture of the screen: nothing the page draws under it (the sound clip's
// strip beside it redraws twice a second) shows through. The movie's stage
// is dark blue with white marks, no darker pixel anywhere on it.
TEST_F(SampleWindowTest, NothingShowsThroughThePlayingFlashMovie) {
  FirstFrameAt({1280, 800});
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_view(doc), nullptr);
  const Rect area = InWindow(Window().channel_view(doc));
  // The stage: the box of its dark blue.
  auto stage = [&](const platform::gfx::Image& img) {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = int(area.origin.y); y < std::min(img.height(), int(area.max_y())); ++y)
      for (int x = int(area.origin.x); x < std::min(img.width(), int(area.max_x())); ++x) {
        const auto p = img.PixelAt(x, y);
        if (p.r < 10 && p.g < 10 && p.b > 110 && p.b < 145)
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  };
  player_->Play(286300);
  // Laid out to its box (the page shows the stage at its own size first).
  Rect box;
  ASSERT_TRUE(WaitFor([&] { return (box = stage(Shot())).size.width > 200; }, 30s)) << "the movie never filled its box";
  int pictures = 0, spoilt = 0;
  std::string first;
  while (player_->PlayTime() < 289300) {
    // The window goes on drawing between the pictures.
    WaitFor([] { return false; }, 5ms);
    const platform::gfx::Image shot = ShotOf(box);
    ++pictures;
    int dark = 0;
    for (int y = int(box.origin.y) + 1; y < int(box.max_y()) - 1; ++y)
      for (int x = int(box.origin.x) + 1; x < int(box.max_x()) - 1; ++x) dark += shot.PixelAt(x, y).b < 100 ? 1 : 0;
    if (dark == 0) continue;
    if (spoilt++ == 0) {
      std::ostringstream where;
      where << dark << " px at " << player_->PlayTime() << " ms";
      first = where.str();
    }
  }
  EXPECT_GT(pictures, 10);
  EXPECT_EQ(spoilt, 0) << spoilt << " of " << pictures << " pictures show something over the movie, first " << first;
}

// Stopped by the end asked for (--until), the window's clock stands and so
// does the media page's Flash movie, on the frame due there.
TEST_F(SampleWindowTest, TheFlashMovieStandsWhereThePlayEndsAsked) {
  watcher_ = nullptr;  // the window's, which goes with the player
  player_.reset();
  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
  qvxpfw::Player::Config config;
  config.bundle_folder = getenv("QVX_APP_DIR");
  config.backend = platform::ui::WindowBackendKind::kGtk;
  config.headless = false;
  config.window_size = {1280, 800};
  config.until_ms = 287300;
  player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
  ASSERT_TRUE(player_) << error;
  player_->Play(284000);
  ASSERT_TRUE(WaitFor([&] { return player_->state() == qvxpfw::Player::State::kEnded; }, 60s))
      << "at " << player_->PlayTime();
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_view(doc), nullptr);
  const int due = (287300 - 286000) * 12 / 1000;
  int frame = -1;
  auto shown = [&] { return frame = sampletest::FlashFrameShown(Shot(), InWindow(Window().channel_view(doc))); };
  EXPECT_TRUE(WaitFor([&] { return shown() >= due - 1 && frame <= due + 1; }, 20s)) << "shows frame " << frame;
  // Still there as long as six frames of play later.
  WaitFor([] { return false; }, 500ms);
  EXPECT_GE(shown(), due - 1);
  EXPECT_LE(frame, due + 1);
}

std::vector<pid_t> WebPageProcesses();

// The Flash movie's frame a headless play of the sample shows at each play
// time (ms), from its snapshots; -1 where none shows.
std::vector<int> HeadlessFlashFrames(const std::vector<uint32_t>& times) {
  std::string made = (std::filesystem::temp_directory_path() / "qvx-headless-XXXXXX").string();
  if (mkdtemp(made.data()) == nullptr) return {};
  std::string list;
  for (const uint32_t t : times) {
    char seconds[24];
    std::snprintf(seconds, sizeof seconds, "%s%u.%03u", list.empty() ? "" : ",", t / 1000, t % 1000);
    list += seconds;
  }
  const uint32_t last = *std::max_element(times.begin(), times.end());
  const int status =
      sampletest::RunAndWait({std::string(getenv("QVX_APP_DIR")) + "/qvxplayer", "--headless", "--snapshots=" + list,
                              "--output=" + made, "--until=" + std::to_string(last / 1000 + 1), QVX_SAMPLE_RECORDING},
                             {});
  std::vector<int> frames;
  qvxpfw::Recording recording;
  std::string error;
  if (status == 0 && recording.Load(QVX_SAMPLE_RECORDING, &error)) {
    std::vector<qvxpfw::PluginPolicy> policies;
    size_t doc = 0;
    for (size_t i = 0; i < recording.channels().size(); ++i) {
      policies.push_back(qvxpfw::PolicyFor(recording.channels()[i].bundle));
      if (recording.channels()[i].bundle == "qvxpd") doc = i;
    }
    for (const uint32_t t : times) {
      const auto shot = platform::gfx::Image::FromPngFile(qvxpfw::Options::SnapshotPath(made, t));
      if (!shot) {
        frames.push_back(-1);
        continue;
      }
      const Rect panel =
          qvxpfw::PlayerWindow::PanelsInWindow(policies, {double(shot->width()), double(shot->height())})[doc];
      frames.push_back(sampletest::FlashFrameShown(*shot, panel));
    }
  }
  std::filesystem::remove_all(made);
  return frames;
}

// A busy machine holds the media page's Flash movie back: its page comes up
// late, its process stalls, and the run loop that drives the player stands
// a while. However late, the movie holds the frame due where the play is
// held: floor((t - 286 s) x 12) at the play time t it is held at, the
// presenter having played it from its first frame at 286 s and held it at
// 289.5 s, which a headless play of the sample shows at the same times.
// The holds are the test's own (the page's processes stopped, the loop not
// run, each for a fixed while) and let go; what is checked is only the
// frame the movie stands on once it is held. (The movie's own full-screen
// button is off in a recording's play: the player's window test takes a
// held page there and back.)
TEST_F(SampleWindowTest, AMovieHeldBackByABusyMachineHoldsTheFrameDue) {
  using platform::ui::KeyEvent;
  FirstFrameAt({1280, 800});
  auto due = [](uint32_t t) { return t < 286000 ? 0 : int((std::min(t, 289500u) - 286000) * 12 / 1000); };
  auto frame = [&] {
    return sampletest::FlashFrameShown(Shot(), InWindow(Window().channel_view(Channel("Document"))));
  };
  // The page's processes stopped while the loop runs, then the loop held
  // too, then both let go.
  auto hold = [&] {
    std::vector<pid_t> pages;
    WaitFor([&] { return !(pages = WebPageProcesses()).empty(); }, 30s);
    for (const pid_t pid : pages) ::kill(pid, SIGSTOP);
    WaitFor([] { return false; }, 700ms);
    std::this_thread::sleep_for(300ms);
    for (const pid_t pid : pages) ::kill(pid, SIGCONT);
  };
  // The movie stands on the frame due: shown, and still shown as long as
  // six frames of play later.
  int shown = -1;
  auto holds = [&](int n) {
    if (!WaitFor([&] { return (shown = frame()) == n; }, 30s)) return false;
    WaitFor([] { return false; }, 500ms);
    return (shown = frame()) == n;
  };
  enum class How { kRecordedPause, kSpace, kFullScreen, kUntil };
  struct Case {
    const char* what;
    uint32_t to;  // jumped to from 100 s while playing
    How how;
  };
  uint32_t space_at = 0;
  std::vector<std::pair<uint32_t, int>> held_at;  // play time, frame held
  for (const Case& c : {Case{"a jump to 288.73 s, held by the presenter", 288730, How::kRecordedPause},
                        Case{"a jump to 286.38 s, held by the presenter", 286380, How::kRecordedPause},
                        Case{"Space at 287.6 s", 286380, How::kSpace},
                        Case{"F11 and back, held by the presenter", 286380, How::kFullScreen},
                        Case{"--until=287.5", 286380, How::kUntil}}) {
    SCOPED_TRACE(c.what);
    if (c.how == How::kUntil) {
      watcher_ = nullptr;  // the window's, which goes with the player
      player_.reset();
      qvxpfw::Recording recording;
      std::string error;
      ASSERT_TRUE(recording.Load(QVX_SAMPLE_RECORDING, &error)) << error;
      qvxpfw::Player::Config config;
      config.bundle_folder = getenv("QVX_APP_DIR");
      config.backend = platform::ui::WindowBackendKind::kGtk;
      config.headless = false;
      config.window_size = {1280, 800};
      config.until_ms = 287500;
      player_ = qvxpfw::Player::Create(std::move(recording), config, &error);
      ASSERT_TRUE(player_) << error;
    }
    player_->Play(100000);
    ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= 100000; }, 30s));
    player_->Jump(c.to);
    hold();
    if (c.how == How::kSpace) {
      ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= 287600; }, 60s));
      // Paused while the page is stopped.
      const std::vector<pid_t> pages = WebPageProcesses();
      for (const pid_t pid : pages) ::kill(pid, SIGSTOP);
      player_->window().DispatchKeyEvent(KeyEvent::Character(" "));
      WaitFor([] { return false; }, 300ms);
      for (const pid_t pid : pages) ::kill(pid, SIGCONT);
      ASSERT_EQ(player_->state(), qvxpfw::Player::State::kPaused);
      space_at = player_->PlayTime();
    } else if (c.how == How::kFullScreen) {
      ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= 287000; }, 60s));
      player_->window().DispatchKeyEvent(KeyEvent::Function(11));
      ASSERT_TRUE(WaitFor([&] { return watcher_->drawn_at.width > 1280; }, 20s)) << "not full screen";
      hold();
      player_->window().DispatchKeyEvent(KeyEvent::Special(KeyEvent::Key::kEscape));
      ASSERT_TRUE(WaitFor([&] { return watcher_->drawn_at == Size{1280, 800}; }, 20s)) << "not back";
      hold();
    }
    uint32_t at = 0;
    if (c.how == How::kUntil) {
      ASSERT_TRUE(WaitFor([&] { return player_->state() == qvxpfw::Player::State::kEnded; }, 60s));
      at = player_->PlayTime();
    } else if (c.how == How::kSpace) {
      at = player_->PlayTime();
    } else {
      // Held by the presenter's pause while the meeting plays on.
      ASSERT_TRUE(WaitFor([&] { return player_->PlayTime() >= 289800; }, 60s));
      at = 289500;
    }
    EXPECT_TRUE(holds(due(at))) << "held at " << at << " ms on frame " << shown << ", due " << due(at);
    held_at.push_back({at, shown});
    std::printf("%s: frame %d held at %u ms, due %d\n", c.what, shown, at, due(at));
    if (c.how != How::kUntil) player_->Pause();
  }
  // A headless play shows the same frames at those times.
  std::vector<uint32_t> times;
  for (const auto& [t, held] : held_at) times.push_back(t);
  const std::vector<int> headless = HeadlessFlashFrames(times);
  ASSERT_EQ(headless.size(), times.size());
  for (size_t i = 0; i < times.size(); ++i)
    EXPECT_EQ(headless[i], due(times[i])) << "headless at " << times[i] << " ms";
  EXPECT_GT(space_at, 0u);
}

// With the media page's Flash movie showing, the keys typed at the window
// (from the display, as xdotool types them) are the player's: Space holds
// the play and plays it on, Right jumps on, Ctrl+W and Ctrl+Q close, and
// the player goes, with nothing said on stderr. (How fast the program
// quits there is measured by BM_QuitOnMediaPage.)
TEST_F(SampleWindowTest, WithTheFlashMovieShowingTheKeysAreThePlayers) {
  FirstFrameAt({1280, 800});
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_view(doc), nullptr);
  player_->Play(287000);
  ASSERT_TRUE(WaitFor([&] { return sampletest::FlashFrameShown(Shot(), InWindow(Window().channel_view(doc))) >= 0; }, 30s))
      << "the movie never showed";
  // The window has the display's keyboard.
  GdkWindow* gdk = platform::ui::GtkBackendGdkWindow(player_->window().backend());
  ASSERT_NE(gdk, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    GdkWindow* top = gdk_window_get_toplevel(gdk);
    return gdk_window_get_state(top) & GDK_WINDOW_STATE_FOCUSED;
  }, 20s)) << "the window never has the keyboard";
  StderrCapture captured;
  auto key = [&](const char* name) { return sampletest::RunAndWait({"xdotool", "key", name}, {}) == 0; };
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(WaitFor([&] { return player_->state() == qvxpfw::Player::State::kPaused; }, 20s))
      << "Space did not pause: at " << player_->PlayTime();
  ASSERT_TRUE(key("space"));
  EXPECT_TRUE(WaitFor([&] { return player_->state() == qvxpfw::Player::State::kPlaying; }, 20s))
      << "Space did not play on";
  const uint32_t before = player_->PlayTime();
  ASSERT_TRUE(key("Right"));
  EXPECT_TRUE(WaitFor([&] { return player_->PlayTime() >= before + 4000; }, 20s))
      << "Right did not jump on: at " << player_->PlayTime();
  player_->Pause();
  // Ctrl+W and Ctrl+Q close the window (the player's own handler here).
  int closes = 0;
  player_->on_window_closed = [&] { ++closes; };
  ASSERT_TRUE(key("ctrl+w"));
  EXPECT_TRUE(WaitFor([&] { return closes == 1; }, 20s)) << "Ctrl+W did not close";
  ASSERT_TRUE(key("ctrl+q"));
  EXPECT_TRUE(WaitFor([&] { return closes == 2; }, 20s)) << "Ctrl+Q did not quit";
  player_->on_window_closed = nullptr;
  watcher_ = nullptr;  // the window's, which goes with the player
  player_.reset();
  EXPECT_EQ(captured.Take(), "");
}

// The web engine's page processes started for this process (its
// descendants), by pid.
std::vector<pid_t> WebPageProcesses() {
  auto parent_of = [](pid_t pid, std::string* name) -> pid_t {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) return 0;
    if (name != nullptr) *name = line.substr(open + 1, close - open - 1);
    return static_cast<pid_t>(std::atoi(line.c_str() + close + 4));
  };
  std::vector<pid_t> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string n = entry.path().filename().string();
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::atoi(n.c_str());
    std::string name;
    pid_t up = parent_of(pid, &name);
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    for (int depth = 0; depth < 4 && up > 1; ++depth, up = parent_of(up, nullptr)) {
      if (up == getpid()) {
        out.push_back(pid);
        break;
      }
    }
  }
  return out;
}

// Run in a process of its own: a page an earlier test's player kept (its
// object outlives the player in the process) would have lost its timers
// to the loop's reset between tests.
class SampleWindowPageEnded : public SampleWindowTest {};

// The media page's movie, its web process stopped past the silence a
// page may keep (a busy machine's stall that does not end): the page is
// ended and the box shows the notice, and the keys typed at the window
// still act: Space plays on, F11 and Escape go to full screen and back,
// Ctrl+Q quits. How long each took is printed; each is bounded only
// as a hang would pass it.
TEST_F(SampleWindowPageEnded, WithTheMoviesPageEndedForItsSilenceTheKeysStillAct) {
  FirstFrameAt({1280, 800});
  const size_t doc = Channel("Document");
  ASSERT_NE(Window().channel_view(doc), nullptr);
  // Held on the movie's page, which stands there however long the page
  // takes to be ended.
  player_->Play(287000);
  player_->Pause();
  auto frame = [&] { return sampletest::FlashFrameShown(Shot(), InWindow(Window().channel_view(doc))); };
  ASSERT_TRUE(WaitFor([&] { return frame() >= 0; }, 30s)) << "the movie never showed";
  GdkWindow* gdk = platform::ui::GtkBackendGdkWindow(player_->window().backend());
  ASSERT_NE(gdk, nullptr);
  ASSERT_TRUE(WaitFor(
      [&] {
        GdkWindow* top = gdk_window_get_toplevel(gdk);
        return gdk_window_get_state(top) & GDK_WINDOW_STATE_FOCUSED;
      },
      20s))
      << "the window never has the keyboard";
  const std::vector<pid_t> pages = WebPageProcesses();
  ASSERT_FALSE(pages.empty()) << "no web process of the movie's page";
  // Let go whatever is still stopped, however the test ends.
  struct Continue {
    std::vector<pid_t> pids;
    ~Continue() {
      for (const pid_t pid : pids) ::kill(pid, SIGCONT);
    }
  } go_on{pages};
  StderrCapture captured;
  for (const pid_t pid : pages) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  using Clock = std::chrono::steady_clock;
  const auto stopped = Clock::now();
  // The notice in place of the stage.
  ASSERT_TRUE(WaitFor([&] { return frame() == -1; }, 120s)) << "the page was never ended";
  const double ended = std::chrono::duration<double>(Clock::now() - stopped).count();
  auto key = [&](const char* name) { return sampletest::RunAndWait({"xdotool", "key", name}, {}) == 0; };
  auto timed = [&](const char* name, const std::function<bool()>& acted) {
    const auto sent = Clock::now();
    if (!key(name)) return -1.0;
    if (!WaitFor(acted, 20s)) return -1.0;
    return std::chrono::duration<double>(Clock::now() - sent).count();
  };
  const double space = timed("space", [&] { return player_->state() == qvxpfw::Player::State::kPlaying; });
  EXPECT_GE(space, 0) << "Space did not play on: at " << player_->PlayTime();
  const double f11 = timed("F11", [&] { return watcher_->drawn_at.width > 1280; });
  EXPECT_GE(f11, 0) << "F11 did not go to full screen";
  const double escape = timed("Escape", [&] { return watcher_->drawn_at == Size{1280, 800}; });
  EXPECT_GE(escape, 0) << "Escape did not come back from full screen";
  int closes = 0;
  player_->on_window_closed = [&] { ++closes; };
  const double quit = timed("ctrl+q", [&] { return closes == 1; });
  EXPECT_GE(quit, 0) << "Ctrl+Q did not quit";
  player_->on_window_closed = nullptr;
  watcher_ = nullptr;  // the window's, which goes with the player
  player_.reset();
  const std::string err = captured.Take();
  EXPECT_NE(err.find(": the page does not answer (a script that does not end?); it is ended"), std::string::npos)
      << err;
  std::printf(
      "page ended %.2f s after its process stopped; Space acted in %.3f s, F11 %.3f s, Escape %.3f s, "
      "Ctrl+Q %.3f s\n",
      ended, space, f11, escape, quit);
}

}  // namespace
