// End to end: a page of three builds shown on cairo while the presenter
// presses space four times: what the screen shows after each press, and
// every drawing call the screen received; and a group flying in, played
// by the entry-effect engine on the page itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "documentshare/zpdf/mppt/pdanimate.h"
#include "documentshare/zpdf/mppt/tests/fake_transition_page.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;
using transit_test::SameColor;

const gfx::Color kColors[3] = {gfx::Color::FromRgba8(200, 0, 0), gfx::Color::FromRgba8(0, 200, 0),
                               gfx::Color::FromRgba8(0, 0, 200)};

class PageEndToEndTest : public PageViewTest {
 protected:
  void ThreeBuilds() {
    const tagPDAnimationSettings b = Build();
    for (int i = 0; i < 3; ++i) {
      const int32_t left = 30 + 180 * i;
      AddPainted(std::string(1, char('A' + i)), {left, 30, left + 150, 150}, kColors[i],
                 static_cast<unsigned short>(i + 1), &b, static_cast<uint32_t>(i + 1));
    }
    Ready();
  }
  // Centre pixel of group i (pixels 2 + 12 i .. 12 + 12 i, 2 .. 10).
  gfx::Image::Pixel GroupPixel(int i) const { return viewer->ScreenAt(7 + 12 * i, 6); }
};

TEST_F(PageEndToEndTest, ThreeBuildsOnScreenAfterEachSpace) {
  doc.SetPresenter(1);
  ThreeBuilds();
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE(press);
    ASSERT_TRUE(Space());
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(SameColor(GroupPixel(i), i < press ? kColors[i] : gfx::Color::White())) << i;
    }
    EXPECT_TRUE(SameColor(viewer->ScreenAt(20, 25), gfx::Color::White()));
    EXPECT_TRUE(SameColor(viewer->ScreenAt(0, 0), gfx::Color::White()));
  }
  EXPECT_EQ(viewer->messages, (std::vector<int>{10105}));
  EXPECT_EQ(viewer->released, viewer->screenContexts);
}

TEST_F(PageEndToEndTest, TheScreenReceivesThePageThenOnlyEachBuiltRectangle) {
  gfx::RecordingContext recorder(gfx::Rect(0, 0, kWidth, kHeight));
  viewer->recorder = &recorder;
  ThreeBuilds();
  std::vector<std::string> calls;
  auto take = [&] {
    for (const auto& op : recorder.ops()) {
      std::ostringstream s;
      switch (op.kind) {
        case gfx::RecordingContext::OpKind::kSave: s << "save"; break;
        case gfx::RecordingContext::OpKind::kRestore: s << "restore"; break;
        case gfx::RecordingContext::OpKind::kDrawImage:
          s << "image " << op.rect.x() << "," << op.rect.y() << " " << op.rect.width() << "x" << op.rect.height();
          break;
        default: s << op.ToString(); break;
      }
      calls.push_back(s.str());
    }
    recorder.Clear();
  };
  for (int press = 1; press <= 4; ++press) {
    Space();
    take();
    calls.push_back("--");
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"save", "image 0,0 40x30", "restore",  // the page before builds
                                             "save", "image 2,2 10x8", "restore", "--",  // A's frame
                                             "save", "image 14,2 10x8", "restore", "--",
                                             "save", "image 26,2 10x8", "restore", "--",
                                             "--"}));  // the page is left
}

// The picture behind an image handle, as its PNG file reads back.
std::optional<gfx::Image> AsPng(const gfx::RetainedImage* image) {
  if (image == nullptr) return std::nullopt;
  gfx::BitmapContext into(image->width(), image->height());
  gfx::ImageDraw how;
  how.smooth = false;
  into.DrawImage(gfx::Rect(0, 0, image->width(), image->height()), *image, how);
  const auto png = into.ToImage().EncodePng();
  if (!png) return std::nullopt;
  return gfx::Image::FromPngData(*png);
}

// A group flies in from the left under a higher group that overlaps it,
// over a background group: each frame is covered again by the higher group,
// and the page ends as it is drawn with the group in place (no trail of
// the earlier frames), on the screen and as its snapshot.
TEST_F(PageEndToEndTest, FlyFromLeftEndsWithTheGroupInPlace) {
  EffectFake::frame = [](CPDShapeGroup*, void*, CPDWbPage*) {};  // the engine alone plays
  const tagPDAnimationSettings fly = Build(1, 0, 0, 0x0D01);
  AddPainted("back", {30, 30, 570, 420}, kColors[1], 1);
  CPDShapeGroup* flown = AddPainted("flown", {150, 150, 450, 300}, kColors[2], 2, &fly, 1);
  flown->GetPDShapeGroupStru().shapeCount = 1;  // as a stored group gives it
  AddPainted("high", {300, 210, 420, 390}, kColors[0], 3);
  Ready();
  drawn.clear();
  ASSERT_TRUE(Space());
  EXPECT_FALSE(flown->IsHidden());
  // Three frames of the flown group, each covered again by the high group.
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "flown"), 3);
  EXPECT_GE(std::count(drawn.begin(), drawn.end(), "high"), 3);

  const std::optional<gfx::Image> snapshot = AsPng(PDImageOf(page->GetCurrentSnapShot()));
  ASSERT_TRUE(snapshot.has_value());
  const unsigned long fresh = viewer->CreateSnapShot(&view);
  const std::optional<gfx::Image> expected = AsPng(PDImageOf(fresh));
  DeleteGCObject(fresh);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(transit_test::Differences(*snapshot, *expected), "");
  EXPECT_EQ(transit_test::Differences(viewer->screen->ToImage(), *expected), "");
  // The group in place, under the high one where they meet.
  EXPECT_TRUE(SameColor(expected->PixelAt(15, 15), kColors[2]));
  EXPECT_TRUE(SameColor(expected->PixelAt(25, 18), kColors[0]));
  EXPECT_TRUE(SameColor(expected->PixelAt(5, 5), kColors[1]));
}

// Every code a random pick can play, on the same page: the group ends in
// place under the higher group, with nothing of its frames left around it.
class PageEffectEndToEndTest : public PageEndToEndTest, public testing::WithParamInterface<unsigned short> {};

TEST_P(PageEffectEndToEndTest, EndsWithTheGroupInPlace) {
  EffectFake::frame = [](CPDShapeGroup*, void*, CPDWbPage*) {};
  const tagPDAnimationSettings build = Build(1, 0, 0, GetParam());
  AddPainted("back", {30, 30, 570, 420}, kColors[1], 1);
  CPDShapeGroup* built = AddPainted("built", {150, 150, 450, 300}, kColors[2], 2, &build, 1);
  built->GetPDShapeGroupStru().shapeCount = 1;
  AddPainted("high", {300, 210, 420, 390}, kColors[0], 3);
  Ready();
  ASSERT_TRUE(Space());
  const std::optional<gfx::Image> snapshot = AsPng(PDImageOf(page->GetCurrentSnapShot()));
  const unsigned long fresh = viewer->CreateSnapShot(&view);
  const std::optional<gfx::Image> expected = AsPng(PDImageOf(fresh));
  DeleteGCObject(fresh);
  ASSERT_TRUE(snapshot.has_value() && expected.has_value());
  EXPECT_EQ(transit_test::Differences(*snapshot, *expected), "");
  EXPECT_EQ(transit_test::Differences(viewer->screen->ToImage(), *expected), "");
}

INSTANTIATE_TEST_SUITE_P(RandomCodes, PageEffectEndToEndTest, testing::ValuesIn(aAnimationEntryEffect),
                         [](const testing::TestParamInfo<unsigned short>& info) {
                           char name[8];
                           std::snprintf(name, sizeof name, "x%04X", info.param);
                           return std::string(name);
                         });

}  // namespace
