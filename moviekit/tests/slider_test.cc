#include "moviekit/common/av_slider.h"

#include <memory>

#include <gtest/gtest.h>

#include "moviekit/tests/moviekit_test_util.h"
#include "platform/ui/screen.h"

namespace {

using namespace moviekit_testing;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::RecordingContext;
using platform::ui::MouseEvent;
using Op = RecordingContext::OpKind;

constexpr Pixel kBack{10, 10, 10, 255};

class SliderTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    window_->SetBackgroundColor(platform::gfx::Color::FromRgba8(10, 10, 10));
  }
  // Blue background, grey empty bar with 3-point caps, green played part,
  // red end cap; white knob, pressed red.
  static AVCellAttributeMap Attributes(bool tracking, std::optional<int> height = {}) {
    AVCellAttributeMap a;
    a[AVBackgroundImage] = Solid(4, 4, kBlue);
    a[AVLeftNormalImage] = Solid(3, 10, kGrey);
    a[AVMiddleNormalImage] = Solid(2, 10, kGrey);
    a[AVRightNormalImage] = Solid(3, 10, kGrey);
    a[AVDoneLeftImage] = Solid(3, 8, kGreen);
    a[AVDoneMiddleImage] = Solid(2, 8, kGreen);
    a[AVDoneRightImage] = Solid(4, 8, kRed);
    a[AVKnobNormalImage] = Solid(15, 15, kWhite);
    a[AVKnobPressedImage] = Solid(15, 15, kRed);
    if (tracking) a[AVBarTrackingSupport] = true;
    if (height) a[AVBarHeight] = *height;
    return a;
  }
  AVSlider* Slider(const AVCellAttributeMap& attributes, double value) {
    auto* s = Add<AVSlider>(Rect(10, 10, 100, 20));
    s->setMaxValue(100);
    s->setAVCellAttributes(attributes);
    s->setDoubleValue(value);
    return s;
  }
  // A pixel of the slider at (x, y) in its own (flipped) coordinates.
  Pixel SliderAt(int x, int y) { return At(10 + x, 10 + y); }
};

TEST_F(SliderTest, AMissingBarImageDrawsNothing) {
  for (const char* key : {AVBackgroundImage, AVLeftNormalImage, AVMiddleNormalImage, AVRightNormalImage,
                          AVDoneLeftImage, AVDoneMiddleImage, AVDoneRightImage}) {
    AVCellAttributeMap a = Attributes(false);
    a.erase(key);
    AVSlider* s = Slider(a, 50);
    EXPECT_TRUE(Ops(Op::kDrawImage).empty()) << key;
    EXPECT_TRUE(Ops(Op::kClipToPath).empty()) << key;
    s->RemoveFromSuperview();
  }
}

TEST_F(SliderTest, ValueZeroShowsOnlyTheEmptyBarAndTheMaximumFillsIt) {
  AVSlider* s = Slider(Attributes(false), 0);
  // The bar lies in (0, 5, 100, 10); its middle row is y 10.
  for (int x : {5, 30, 60, 90}) EXPECT_EQ(SliderAt(x, 10), kGrey) << x;
  s->setDoubleValue(100);
  for (int x : {5, 30, 60, 90}) EXPECT_EQ(SliderAt(x, 10), kGreen) << x;
}

TEST_F(SliderTest, WithoutTrackingTheEndCapMarksThePlayedPart) {
  Slider(Attributes(false), 50);
  // Knob x = 0.5 x (100 - 15) = 42.5; played part 52.5 wide; end cap at
  // 52.5 + 3 - 5 = 50.5, four wide.
  EXPECT_EQ(SliderAt(30, 10), kGreen);
  EXPECT_EQ(SliderAt(52, 10), kRed);
  EXPECT_EQ(SliderAt(60, 10), kGrey);
  // No knob without tracking: the only images are background and bar.
  const auto draws = Ops(Op::kDrawImage);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].rect, Rect(0, 14, 102, 10));  // background at 1.5 h - 1
  EXPECT_EQ(draws[1].rect, Rect(0, 5, 100, 10));
  EXPECT_EQ(draws[1].paint.blend, platform::gfx::BlendMode::kCopy);
}

TEST_F(SliderTest, BarHeightEightNarrowsTheClipAndLowersTheKnob) {
  progressSliderCell cell;
  const Rect r(0, 0, 50, 10);
  // A point 1.6 in from a corner is inside a corner of 5, outside one of 6.
  EXPECT_FALSE(cell.createClipPath(r).Contains({1.6, 1.6}));
  cell.setAVCellAttribute_value(AVBarHeight, 8);
  EXPECT_TRUE(cell.createClipPath(r).Contains({1.6, 1.6}));
  cell.setAVCellAttribute_value(AVBarHeight, 10);
  EXPECT_FALSE(cell.createClipPath(r).Contains({1.6, 1.6}));

  AVSlider* ten = Slider(Attributes(true), 0);
  auto draws = Ops(Op::kDrawImage);
  ASSERT_EQ(draws.size(), 3u);
  // Knob (0, 2.5, 15, 15) drawn at x + 1.6, y + h / 2 - 1.
  EXPECT_EQ(draws[2].rect, Rect(1.6, 6.5, 15, 15));
  // Clip W - 5: the bar ends at x 97.
  EXPECT_EQ(SliderAt(95, 10), kGrey);
  EXPECT_EQ(SliderAt(97, 10), kBack);
  ten->RemoveFromSuperview();

  Slider(Attributes(true, 8), 0);
  draws = Ops(Op::kDrawImage);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[1].rect, Rect(0, 4, 100, 8));
  EXPECT_EQ(draws[2].rect, Rect(1.6, 2.5 + 4 - 1 + 2, 15, 15));
  // Clip W - 3 reaches x 99.
  EXPECT_EQ(SliderAt(97, 8), kGrey);
}

TEST_F(SliderTest, ACopiedCellHasNoAttributesAndDrawsNothing) {
  AVSlider* s = Slider(Attributes(true), 50);
  EXPECT_EQ(Ops(Op::kDrawImage).size(), 3u);
  std::unique_ptr<progressSliderCell> copy = s->cell()->copyWithZone();
  EXPECT_TRUE(copy->AVCellAttributes().empty());
  EXPECT_EQ(copy->snapshotImage(), nullptr);
  s->setCell(std::move(copy));
  EXPECT_TRUE(Ops(Op::kDrawImage).empty());
}

TEST_F(SliderTest, DraggingPostsStartAndEndAndShowsThePressedKnob) {
  AVSlider* s = Slider(Attributes(true), 0);
  int starts = 0, ends = 0;
  int listener = 0;
  s->setTracketListener_trackingStart_trackingEnd(&listener, [&](AVSlider*) { ++starts; },
                                                  [&](AVSlider*) { ++ends; });
  int posted = 0;
  platform::ScopedObserver seen(platform::NotificationCenter::Default(), kNotifySliderCellDidStartEditing,
                                [&](const platform::Notification& n) { posted += n.object == s->cell(); });
  EXPECT_EQ(SliderAt(8, 14), kWhite);
  Mouse(MouseEvent::Type::kDown, {10 + 7.5, 20});
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(s->isTracking());
  EXPECT_EQ(SliderAt(8, 14), kRed);
  Mouse(MouseEvent::Type::kDragged, {10 + 50, 20});
  EXPECT_EQ(s->doubleValue(), 50);
  Mouse(MouseEvent::Type::kUp, {10 + 50, 20});
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(s->isTracking());
}

TEST_F(SliderTest, WithoutTrackingSupportTheMouseDoesNothing) {
  AVSlider* s = Slider(Attributes(false), 10);
  int starts = 0;
  int listener = 0;
  s->setTracketListener_trackingStart_trackingEnd(&listener, [&](AVSlider*) { ++starts; }, nullptr);
  Mouse(MouseEvent::Type::kDown, {80, 20});
  Mouse(MouseEvent::Type::kDragged, {90, 20});
  Mouse(MouseEvent::Type::kUp, {90, 20});
  EXPECT_EQ(s->doubleValue(), 10);
  EXPECT_EQ(starts, 0);
}

TEST_F(SliderTest, ToolTipSliderTrackAndTipPoint) {
  auto* s = Add<AVToolTipSlider>(Rect(10, 30, 100, 20));
  s->setMaxValue(100);
  s->setAVCellAttributes(Attributes(true));
  EXPECT_EQ(s->_getCellTrackRect(), Rect(4, 10, 96, 20));
  EXPECT_EQ(s->getCellVisibleRect(), Rect(11.5, 10, 81, 20));
  window_->SetScreenFrame(Rect(100, 200, 200, 100));
  std::vector<Point> tips;
  int listener = 0;
  s->setTracketListener_trackingStart_trackingEnd_trackingShowToolTip(
      &listener, nullptr, nullptr, [&](AVToolTipSlider*, Point p) { tips.push_back(p); });
  ASSERT_NE(s->mouseTrackArea(), 0);
  Mouse(MouseEvent::Type::kMoved, {5, 5});
  Mouse(MouseEvent::Type::kMoved, {50, 45});
  Mouse(MouseEvent::Type::kMoved, {60, 45});
  // Entering and each move inside the bar.
  ASSERT_EQ(tips.size(), 3u);
  // Screen x of the mouse; 4 points inside the bar's top edge.
  EXPECT_EQ(tips[2], (Point{160, 200 + 40 + 4}));
  // None while dragging.
  Mouse(MouseEvent::Type::kDown, {60, 45});
  ASSERT_TRUE(s->isTracking());
  const size_t before = tips.size();
  Mouse(MouseEvent::Type::kDragged, {70, 45});
  Mouse(MouseEvent::Type::kMoved, {75, 45});
  EXPECT_EQ(tips.size(), before);
}

}  // namespace
