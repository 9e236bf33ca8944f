#include "mediachannels/appshare/as_attende_view.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mediachannels/appshare/kq_as_player_ctrl.h"
#include "mediachannels/appshare/share_playback_loader.h"
#include "mediachannels/appshare/tests/fake_as_host.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/font.h"
#include "platform/gfx/raster/bitmap32.h"
#include "platform/gfx/raster/scaled_copy.h"
#include "platform/ui/scroll_event.h"
#include "platform/ui/window.h"

extern "C" {
void* QVXNewInstance(uintptr_t parentView);
int QVXInitCCInterface(uint32_t, void*, IQVXCCPSECtl*, IQVXPlayCCSink*, IQVXCCPSESink**, IQVXPlayCCCtl**);
void QVXDeleteInstance(void*);
}

namespace {

using platform::gfx::Image;
using platform::gfx::raster::Bitmap32;

// A decoder stand-in behind the export names.
struct FakeDecoder {
  ASOffScreen image;
  bool hasImage = false;
  int32_t cursor = -1;
  Bitmap32 pointerBits[2];
  GrafPort pointerPorts[2];
  PixMap pointer[2];
  int records = 0, clears = 0;
  uint8_t changed = 2;

  void MakeImage(int w, int h, uint32_t left, uint32_t right) {
    image.bits = Bitmap32(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) image.bits.Row(y)[x] = Bitmap32::kOpaque | (x < w / 2 ? left : right);
    }
    InitPortOver(image.port, image.bits);
    hasImage = true;
  }
  // A 2 x 2 pointer; each bitmap's pixels given row by row as 0 (black) or 1
  // (white).
  void MakePointer(int x, int y, const int first[4], const int second[4]) {
    for (int i = 0; i < 2; ++i) {
      pointerBits[i] = Bitmap32(2, 2);
      const int* px = i == 0 ? first : second;
      for (int k = 0; k < 4; ++k) pointerBits[i].Row(k / 2)[k % 2] = Bitmap32::kOpaque | (px[k] ? 0xFFFFFF : 0);
      InitPortOver(pointerPorts[i], pointerBits[i]);
      pointer[i] = PortPixMap(&pointerPorts[i]);
    }
    cursor = int32_t(uint32_t(x) << 16 | uint32_t(y));
  }
};

FakeDecoder* g_fake = nullptr;

int FakeHandleData(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint8_t* changed) {
  ++g_fake->records;
  *changed = g_fake->changed;
  return 0;
}
ASOffScreen* FakeOffScreen(int* w, int* h) {
  if (!g_fake->hasImage) return nullptr;
  if (w) *w = g_fake->image.bits.width();
  if (h) *h = g_fake->image.bits.height();
  return &g_fake->image;
}
int32_t FakeCursor(const PixMap** a, const PixMap** b) {
  if (g_fake->cursor == -1) return -1;
  *a = &g_fake->pointer[0];
  *b = &g_fake->pointer[1];
  return g_fake->cursor;
}
void FakeClear() { ++g_fake->clears; }

void* Lookup(const char* name) {
  const std::string n = name;
  if (n == "AsHandleData") return reinterpret_cast<void*>(&FakeHandleData);
  if (n == "AsGetOffScreenData") return reinterpret_cast<void*>(&FakeOffScreen);
  if (n == "AsGetCursorData") return reinterpret_cast<void*>(&FakeCursor);
  if (n == "AsQvx2Clear") return reinterpret_cast<void*>(&FakeClear);
  return nullptr;
}

uint32_t Rgb(const Image::Pixel& p) { return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b; }
constexpr uint32_t kBackground = 0x007F7F;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

struct ViewTest : ::testing::Test {
  void SetUp() override {
    g_fake = &fake;
    SetSharePlaybackLookupForTesting(Lookup);
    platform::RunLoop::Main().SetClock(&clock);
    window = platform::ui::Window::Create({100, 100});
    ASSERT_EQ(ctrl.AsSetViewHIView(&window->content_view()), 0);
  }
  void TearDown() override {
    ctrl.AsSetViewHIView(nullptr);
    window.reset();
    platform::RunLoop::Main().SetClock(nullptr);
    SetSharePlaybackLookupForTesting(nullptr);
    g_fake = nullptr;
  }
  uint32_t At(int x, int y) { return Rgb(window->Snapshot().PixelAt(x, y)); }
  // The decoder's image, and a record that changed it: the view shows.
  void Share(int w, int h, uint32_t left, uint32_t right) {
    fake.MakeImage(w, h, left, right);
    ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  }

  FakeDecoder fake;
  platform::ManualClock clock;
  std::unique_ptr<platform::ui::Window> window;
  CKqAsPlayerCtrl ctrl;
};

TEST_F(ViewTest, WideImageFillsTheWidthAtTheTop) {
  Share(40, 20, kRed, kBlue);
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(90, 49), kBlue);
  EXPECT_EQ(At(10, 50), kBackground);
  EXPECT_EQ(At(90, 99), kBackground);
}

TEST_F(ViewTest, TallImageFillsTheHeightAtTheLeft) {
  Share(20, 40, kRed, kBlue);
  EXPECT_EQ(At(10, 90), kRed);
  EXPECT_EQ(At(49, 10), kBlue);
  EXPECT_EQ(At(50, 10), kBackground);
  EXPECT_EQ(At(99, 99), kBackground);
}

TEST_F(ViewTest, PointerIsOredThenNotXored) {
  Share(40, 20, kRed, kBlue);
  // Black/black, black/white; white/white, white/black.
  const int first[4] = {0, 0, 1, 1}, second[4] = {0, 1, 1, 0};
  fake.MakePointer(4, 4, first, second);  // at (10, 10) in the view
  EXPECT_EQ(At(10, 10), 0x000000u);
  EXPECT_EQ(At(11, 10), 0xFFFFFFu);
  EXPECT_EQ(At(10, 11), 0x00FFFFu);  // the image inverted
  EXPECT_EQ(At(11, 11), kRed);
  EXPECT_EQ(At(12, 12), kRed);  // the pointer keeps its own size
}

TEST_F(ViewTest, NoPointerPositionDrawsOnlyTheImage) {
  Share(40, 20, kRed, kBlue);
  const int black[4] = {0, 0, 0, 0};
  for (uint32_t pos : {0xFFFF0004u, 0x0004FFFFu, 0xFFFFFFFFu}) {
    fake.MakePointer(4, 4, black, black);
    fake.cursor = int32_t(pos);
    EXPECT_EQ(At(10, 10), kRed) << std::hex << pos;
  }
}

TEST_F(ViewTest, RedrawsAtMostOncePerTimerPeriod) {
  Share(40, 20, kRed, kBlue);
  auto& loop = platform::RunLoop::Main();
  loop.RunFor(std::chrono::milliseconds(300));
  window->DisplayIfNeeded();
  ASSERT_FALSE(window->NeedsDisplay());
  for (int i = 0; i < 5; ++i) ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  EXPECT_EQ(fake.records, 6);
  EXPECT_FALSE(window->NeedsDisplay());  // records never draw directly
  loop.RunFor(std::chrono::milliseconds(299));
  EXPECT_FALSE(window->NeedsDisplay());
  loop.RunFor(std::chrono::milliseconds(1));
  EXPECT_TRUE(window->NeedsDisplay());
  window->DisplayIfNeeded();
  loop.RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(window->NeedsDisplay());
  // A record that changed nothing marks nothing.
  fake.changed = 0;
  ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  loop.RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(window->NeedsDisplay());
}

// Thin strokes on white, as a shared desktop's text: lines of words and
// one-pixel rules standing and lying at every phase.
Bitmap32 TextPicture(int w, int h) {
  Bitmap32 bits(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits.Row(y)[x] = Bitmap32::kOpaque | 0xFFFFFF;
  {
    auto context = bits.NewContext();
    platform::gfx::Font font;
    font.size = 11;
    for (int line = 0; line < 12; ++line)
      context->DrawText("keep the photos. draft: the year in numbers", platform::gfx::Point{10.0, 20.0 + 18 * line},
                        font, platform::gfx::Color::Black());
  }
  for (int k = 0; k < 40; ++k) {
    const int x = 500 + k * 11 + k % 3, y = 20 + k * 7;
    for (int i = 0; i < 200; ++i) bits.Set(x, 250 + i, Bitmap32::kOpaque);
    for (int i = 0; i < 300; ++i) bits.Set(20 + i, y + 260, Bitmap32::kOpaque | 0x202020);
  }
  return bits;
}

// The picture scaled to w x h by cairo's good filter.
Bitmap32 CairoScaled(const Bitmap32& picture, int w, int h) {
  Bitmap32 copy = picture.Copy();
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.Row(0)), CAIRO_FORMAT_RGB24, copy.width(), copy.height(),
      copy.width() * 4);
  Bitmap32 out(w, h);
  cairo_surface_t* target = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.Row(0)),
                                                                CAIRO_FORMAT_RGB24, w, h, w * 4);
  cairo_t* cr = cairo_create(target);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(source);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, double(picture.width()) / w, double(picture.height()) / h);
  cairo_pattern_set_matrix(p, &m);
  cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, p);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(source);
  return out;
}

struct Difference {
  int largest = 0;
  double mean = 0;
};

// Per channel, over the pixels of the window's image.
Difference Compare(const Image& shown, const Bitmap32& expected) {
  Difference d;
  double sum = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const Image::Pixel p = shown.PixelAt(x, y);
      const uint32_t e = expected.Row(y)[x];
      for (const int diff : {std::abs(int(p.r) - int(e >> 16 & 0xFF)), std::abs(int(p.g) - int(e >> 8 & 0xFF)),
                             std::abs(int(p.b) - int(e & 0xFF))}) {
        d.largest = std::max(d.largest, diff);
        sum += diff;
      }
    }
  }
  d.mean = sum / (3.0 * expected.width() * expected.height());
  return d;
}

// At 0.6 to 0.7 the share's strokes survive: what the view draws is the
// picture scaled by cairo's good filter, within a few levels, where a copy
// that takes the nearest pixel is far off.
TEST_F(ViewTest, AScaledShareKeepsItsStrokes) {
  constexpr int kW = 1000, kH = 600;
  fake.image.bits = TextPicture(kW, kH);
  InitPortOver(fake.image.port, fake.image.bits);
  fake.hasImage = true;
  for (const int shownW : {600, 650, 690, 700}) {
    const int shownH = shownW * kH / kW;
    SCOPED_TRACE(shownW);
    window->SetSize({double(shownW), double(shownH)});
    ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
    ASSERT_EQ(ctrl.GetView()->bounds().size.width, shownW);
    const Image shown = window->Snapshot();
    const Bitmap32 expected = CairoScaled(fake.image.bits, shownW, shownH);
    const Difference filtered = Compare(shown, expected);
    EXPECT_LE(filtered.largest, 8);
    EXPECT_LE(filtered.mean, 0.5);

    Bitmap32 sampled(shownW, shownH);
    platform::gfx::raster::ScaledCopy(sampled, {0, 0, shownW, shownH}, fake.image.bits, {0, 0, kW, kH}, 0xCC);
    const Difference point = Compare(sampled.ToImage(), expected);
    EXPECT_GT(point.largest, 24) << "the picture has no strokes a sampled copy loses";
    EXPECT_GT(point.mean, filtered.mean * 4);
  }
}

// Fitted, unless that draws the share below 0.6 of its size with more than
// a tenth of the view empty along one side: then it fills that side less a
// scroller's width and runs past the other, whose scroller it needs.
TEST(AsAttendeViewPlace, FittedOrFillingTheSideFittingWouldLeaveEmpty) {
  struct Case {
    const char* what;
    double viewW, viewH, imageW, imageH;
    CAsAttendeView::Placement want;
  } cases[] = {
      // 467 / 1280 = 0.365 leaves 412 - 291 empty; 397 / 800 = 0.496.
      {"a desktop in a 900 x 500 window's place", 467, 412, 1280, 800, {635, 397, true, false}},
      {"its own shape", 888, 555, 1280, 800, {888, 555, false, false}},
      {"a tenth or less empty", 500, 330, 1280, 800, {500, 312, false, false}},
      // 300 / 800 = 0.375 leaves 600 - 480; 585 / 1280 = 0.457.
      {"a standing screen", 300, 600, 800, 1280, {365, 585, true, false}},
      // 300 / 800 = 0.375 leaves 600 - 480 across; 585 / 1280 = 0.457.
      {"a low view", 600, 300, 1280, 800, {585, 365, false, true}},
      {"larger than shared: whole", 100, 100, 40, 20, {100, 50, false, false}},
      // 500 / 800 = 0.625: readable, whole, 200 empty across.
      {"readable: whole", 1000, 500, 1280, 800, {800, 500, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CAsAttendeView::Placement p = CAsAttendeView::Place(c.viewW, c.viewH, c.imageW, c.imageH);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
    EXPECT_EQ(p.horizontal, c.want.horizontal);
    EXPECT_EQ(p.vertical, c.want.vertical);
  }
}

// The share that runs past the view's right: a scroller along the bottom,
// its knob the part shown; the wheel moves the share across, to its end
// and no further, and the knob follows.
TEST_F(ViewTest, AShareRunningPastTheViewScrollsAcrossUnderItsScroller) {
  window->SetSize({467, 412});
  Share(1280, 800, kRed, kBlue);
  // 1280 x 800 drawn 635 x 397 (0.496): the halves meet at x 317.5.
  EXPECT_EQ(At(300, 200), kRed);
  EXPECT_EQ(At(330, 200), kBlue);
  EXPECT_EQ(At(466, 396), kBlue);
  auto knob = [&](int x) { return At(x, 412 - 8) == 0x8C8C8Cu; };  // 0.55 grey
  auto track = [&](int x) { return At(x, 412 - 8) == 0xD9D9D9u; };  // 0.85 grey
  // 467 of 635 shown: a knob 343 long from the left.
  EXPECT_TRUE(knob(1));
  EXPECT_TRUE(knob(340));
  EXPECT_TRUE(track(346));
  EXPECT_EQ(At(300, 412 - 16), kRed) << "the share right over the scroller";
  EXPECT_EQ(At(300, 412 - 15), 0xD9D9D9u);
  platform::ui::ScrollEvent wheel;
  wheel.location = {200, 200};
  wheel.delta_y = -1000;
  window->DispatchScrollEvent(wheel);
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(1));
  CAsAttendeView* view = ctrl.GetView();
  EXPECT_EQ(view->ScrollX(), 635 - 467);
  EXPECT_EQ(At(300, 200), kBlue);  // 168 on: column 943
  EXPECT_EQ(At(140, 200), kRed);   // column 621
  EXPECT_EQ(At(160, 200), kBlue);  // column 661
  EXPECT_TRUE(track(120));
  EXPECT_TRUE(knob(128));
  EXPECT_TRUE(knob(465));
  wheel.delta_y = 50;
  window->DispatchScrollEvent(wheel);
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(view->ScrollX(), 635 - 467 - 50);
}

// Hidden until a record is played onto a screen, and again after a clear
// (a jump) until the next one: the window gives a hidden view no place.
// Records replayed after a jump change nothing on view but show it.
TEST_F(ViewTest, ShownOnlyFromTheFirstPlayedScreenUntilAClear) {
  EXPECT_TRUE(ctrl.GetView()->IsHidden());
  fake.changed = 0;
  ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  EXPECT_TRUE(ctrl.GetView()->IsHidden()) << "no screen yet";
  fake.MakeImage(40, 20, kRed, kBlue);
  ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  EXPECT_FALSE(ctrl.GetView()->IsHidden());
  EXPECT_EQ(At(10, 10), kRed);
  ctrl.HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 100);
  EXPECT_EQ(fake.clears, 1);
  EXPECT_EQ(fake.image.bits.Row(5)[5], Bitmap32::kOpaque | kBackground);
  EXPECT_TRUE(ctrl.GetView()->IsHidden());
  fake.changed = 2;
  ctrl.HandleAsPDU(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, 0, 0);
  EXPECT_FALSE(ctrl.GetView()->IsHidden());
  EXPECT_EQ(At(10, 10), kBackground);
}

// Without the bundle no record changes the screen: the view stays hidden.
TEST(QvxasExports, WithoutTheBundleNothingIsShown) {
  SetSharePlaybackLookupForTesting([](const char*) -> void* { return nullptr; });
  auto window = platform::ui::Window::Create({60, 40});
  void* instance = QVXNewInstance(reinterpret_cast<uintptr_t>(&window->content_view()));
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(QVXNewInstance(reinterpret_cast<uintptr_t>(&window->content_view())), instance);
  FakeAsHost host;
  IQVXCCPSESink* sink = nullptr;
  IQVXPlayCCCtl* ctl = nullptr;
  EXPECT_EQ(QVXInitCCInterface(3, instance, &host, nullptr, &sink, &ctl), 0);
  ASSERT_NE(sink, nullptr);
  CPSESendRawPDU raw;
  const uint8_t payload[] = {1, 2, 3};
  raw.Set(0, 0, 0, payload);
  const auto bytes = QVXPduToBytes(raw);
  EXPECT_EQ(sink->OnDataIndication(3, 0, QVX_PSE_SEND_CC_RAW_DATA, uint32_t(bytes.size()), bytes.data()), 0);
  EXPECT_EQ(ctl->HandlePlayCmd(QVX_PFW_CC_CMD_JUMP, 0), 1);
  ASSERT_EQ(window->content_view().subviews().size(), 1u);
  EXPECT_TRUE(window->content_view().subviews()[0]->IsHidden());
  QVXDeleteInstance(instance);
  EXPECT_EQ(QVXInitCCInterface(3, instance, &host, nullptr, &sink, &ctl), 1);
  SetSharePlaybackLookupForTesting(nullptr);
}

// The real decoder bundle: its exports answer after each load and the
// wrappers' fixed values after its release, however often that happens.
TEST(SharePlaybackLoader, TheBundlesExportsAnswerAfterEachLoadAndNotAfterItsRelease) {
  platform::paths::SetApplicationFolderForTesting(QVX_TEST_APP_DIR);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(KQPlaybackNewInstance(nullptr), 0);  // not loaded: the fixed value
    LoadSharePlaybackComponent();
    EXPECT_EQ(KQPlaybackNewInstance(nullptr), 1);
    EXPECT_EQ(KQPlaybackNewInstance(nullptr), 0);  // the bundle's own answer: one instance at a time
    EXPECT_EQ(KQPlaybackDeleteInstance(), 0);
    EXPECT_EQ(KQPlaybackNewInstance(nullptr), 1);  // its instance went with the delete
    EXPECT_EQ(KQPlaybackDeleteInstance(), 0);
    FreeSharePlaybackComponent();
  }
  EXPECT_EQ(KQPlaybackNewInstance(nullptr), 0);
  platform::paths::ResetForTesting();
}

// On the system clock: a wake of the loop at 1 s serves a timer due at 3 s
// only when its leeway reaches back to it.
TEST(AsTimer, ALeewayLetsTheTickShareAnEarlierWake) {
  struct Counter : CTimer {
    void OnTick() override { ++ticks; }
    int ticks = 0;
  };
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  Counter with, without;
  ASSERT_EQ(with.Install(loop, 3, 3, 2.5), 0);
  ASSERT_EQ(without.Install(loop, 3, 3), 0);
  bool woke = false;
  loop.AddTimer(std::chrono::seconds(1), platform::Duration(0), [&] { woke = true; });
  loop.RunFor(std::chrono::milliseconds(1500));
  ASSERT_TRUE(woke);
  EXPECT_EQ(with.ticks, 1);
  EXPECT_EQ(without.ticks, 0);
  with.Remove();
  without.Remove();
  platform::RunLoop::ResetForTesting();
}

}  // namespace
