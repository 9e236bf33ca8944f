/*
 * Checks the segmented button bar by building segments, handing them over to a bar and reading
 * back order, frames, place codes and background image names. A segment's place in the bar picks
 * its end pieces, while its open or warning state picks the image family, so adding or removing
 * one segment can change its neighbours. The flashing and sizing tests swap in a process-wide
 * clock or text measurer that is a local of the test, and put null back before that local goes
 * away.
 */
#include "widgetkit/cu_segment_view.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/ui/window.h"

namespace {

using platform::gfx::Rect;

// The tag stays -1 unless given, so a test that removes by tag has to pass one.
std::unique_ptr<CUSegmentButton> Segment(long priority, long tag = -1) {
  auto b = CUSegmentButton::InitFixWidthButtonWithTitle("S", {});
  b->SetPriority(priority);
  b->SetTag(tag);
  return b;
}

TEST(CUSegmentViewTest, SegmentsRunByPriorityAtAStrideOf63) {
  CUSegmentView bar(Rect(0, 0, 10, 48));
  EXPECT_EQ(bar.GetButtonPosition(nullptr), 0);
  // Added as 5, 1, 3, so the expected 1, 3, 5 can't come from insertion order.
  for (long p : {5, 1, 3}) bar.AddSegment(Segment(p, p));
  ASSERT_EQ(bar.GetCount(), 3);
  std::vector<long> order;
  std::vector<double> xs;
  for (auto* v : bar.subviews()) {
    order.push_back(static_cast<CUSegmentButton*>(v)->GetPriority());
    xs.push_back(v->frame().x());
  }
  EXPECT_EQ(order, (std::vector<long>{1, 3, 5}));
  EXPECT_EQ(xs, (std::vector<double>{0, 63, 126}));
  // The bar starts 10 wide and ends at 3 x 63 = 189: its width follows the count, its height
  // stays.
  EXPECT_EQ(bar.frame().size, (platform::gfx::Size{189, 48}));
  auto* first = static_cast<CUSegmentButton*>(bar.subviews()[0]);
  auto* middle = static_cast<CUSegmentButton*>(bar.subviews()[1]);
  auto* last = static_cast<CUSegmentButton*>(bar.subviews()[2]);
  // The place codes are 1 for the first, 3 for a middle one, 2 for the last, 4 for a lone segment
  // and 0 for one outside a bar.
  EXPECT_EQ(first->GetButtonPosition(), 1);
  EXPECT_EQ(middle->GetButtonPosition(), 3);
  EXPECT_EQ(last->GetButtonPosition(), 2);
  // Closes the gap: the last segment moves from 126 to 63. The pointer middle is not used after
  // this.
  bar.RemoveSegmentWithTag(3);
  EXPECT_EQ(bar.GetCount(), 2);
  EXPECT_EQ(last->frame().x(), 63);
  auto gone = bar.RemoveSegment(first);
  EXPECT_EQ(bar.GetCount(), 1);
  EXPECT_EQ(last->GetButtonPosition(), 4);
  EXPECT_EQ(last->frame().x(), 0);
  EXPECT_EQ(CUSegmentView::CompareSubViews(nullptr, last), -1);
  platform::ui::View plain;
  EXPECT_EQ(CUSegmentView::CompareSubViews(&plain, last), 0);
}

TEST(CUSegmentViewTest, BackgroundPiecesFollowThePlaceAndTheState) {
  using Names = std::array<std::string, 3>;
  CUSegmentView bar(Rect(0, 0, 10, 48));
  for (long p : {1, 2, 3}) bar.AddSegment(Segment(p));
  auto* first = static_cast<CUSegmentButton*>(bar.subviews()[0]);
  auto* middle = static_cast<CUSegmentButton*>(bar.subviews()[1]);
  auto* last = static_cast<CUSegmentButton*>(bar.subviews()[2]);
  EXPECT_EQ(first->BackgroundPieceNames(),
            (Names{"NF_btnbg_normal_left.png", "NF_btnbg_normal_center.png", "NF_btnbg_normal_center.png"}));
  middle->SetState(true);  // open
  // A segment with a left neighbour starts with the divider piece, and one with a right neighbour
  // ends in a plain centre piece instead of the rounded end.
  EXPECT_EQ(middle->BackgroundPieceNames(),
            (Names{"NF_btnbg_open_center_devide.png", "NF_btnbg_open_center.png", "NF_btnbg_open_center.png"}));
  last->SetBeWarningNoFlash(true);
  EXPECT_EQ(last->BackgroundPieceNames(),
            (Names{"NF_btnbg_alert_center_devide.png", "NF_btnbg_alert_center.png", "NF_btnbg_alert_right.png"}));
  last->SetBeDrawBackground(false);
  EXPECT_EQ(last->BackgroundPieceNames(), std::nullopt);
  auto alone = Segment(0);
  EXPECT_EQ(alone->BackgroundPieceNames(), std::nullopt);  // position 0
  CUSegmentView one(Rect(0, 0, 10, 48));
  // Taken before the move, which leaves alone null.
  CUSegmentButton* raw = alone.get();
  one.AddSegment(std::move(alone));
  EXPECT_EQ(raw->BackgroundPieceNames(),
            (Names{"NF_btnbg_normal_left.png", "NF_btnbg_normal_center.png", "NF_btnbg_normal_right.png"}));
}

TEST(CUSegmentViewTest, AWarningFlashesSixTicksOnAShownWindow) {
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  auto window = platform::ui::Window::CreateWithBackend(platform::ui::WindowBackendKind::kOffscreen, {300, 60});
  auto* bar = static_cast<CUSegmentView*>(window->content_view().AddSubview(std::make_unique<CUSegmentView>(Rect(0, 0, 63, 48))));
  auto owned = Segment(1);
  CUSegmentButton* b = owned.get();
  bar->AddSegment(std::move(owned));
  b->SetBeWarning(true);
  // Six ticks are pending, and they are used up while the window is shown, so the two hidden
  // seconds below leave the count alone.
  EXPECT_EQ(b->flash_count(), 6);
  platform::RunLoop::Current().RunFor(std::chrono::seconds(2));  // hidden: no tick counts
  EXPECT_EQ(b->flash_count(), 6);
  window->Show();
  std::vector<std::string> families;
  for (int i = 0; i < 6; ++i) {
    platform::RunLoop::Current().RunFor(std::chrono::milliseconds(500));
    // Piece 1 is the centre, whose name depends on the state and not on the place.
    families.push_back((*b->BackgroundPieceNames())[1]);
  }
  EXPECT_EQ(families, (std::vector<std::string>{"NF_btnbg_alert_center.png", "NF_btnbg_normal_center.png",
                                                "NF_btnbg_alert_center.png", "NF_btnbg_normal_center.png",
                                                "NF_btnbg_alert_center.png", "NF_btnbg_alert_center.png"}));
  EXPECT_FALSE(b->IsFlashing());  // the sixth tick ended it; the warning stays
  b->SetBeWarning(false);
  EXPECT_EQ((*b->BackgroundPieceNames())[1], "NF_btnbg_normal_center.png");
  // The window goes first, while the clock its timers run on is still set.
  window.reset();
  platform::RunLoop::Current().SetClock(nullptr);
}

TEST(CUSegmentViewTest, SizedSegmentsStayBetween48And63) {
  platform::gfx::FixedTextMeasurer fixed;  // 6 points a character
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  EXPECT_EQ(CUSegmentButton::InitWithTitle("Hi", {})->frame(), Rect(0, 0, 48, 48));
  // Nine characters x 6 = 54 lies inside the limits. "Hi" needs 12 and is raised to 48; the
  // 19-character title needs 114 and is cut to 63.
  EXPECT_EQ(CUSegmentButton::InitWithTitle("Nine char", {})->frame().width(), 54);
  EXPECT_EQ(CUSegmentButton::InitWithTitle("A much longer title", {})->frame().width(), 63);
  platform::gfx::Image wide(70, 10);
  CUSegmentButton::Images images;
  images.normal = platform::ui::ViewImage::FromImage(wide);
  auto b = CUSegmentButton::InitWithTitle("", images);
  // With no title the 70-wide image alone drives the width, and the same upper limit holds.
  EXPECT_EQ(b->frame().width(), 63);
  EXPECT_EQ(b->images().open, images.normal);  // defaulted from the normal image
  EXPECT_EQ(b->images().open_enter, images.normal);
  // The fixed-width factory does not fill in missing images, unlike InitWithTitle above.
  EXPECT_EQ(CUSegmentButton::InitFixWidthButtonWithTitle("", images)->images().open, nullptr);

  const std::string text = "aaaa bbbb";
  EXPECT_EQ(CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(nullptr, nullptr, 100, 100), (platform::gfx::Size{}));
  const platform::gfx::Size one = CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(&text, nullptr, 100, 100);
  EXPECT_EQ(one.width, 54);
  // At 30 wide the 54-point text breaks at the blank into two 24-point words, hence twice the
  // height.
  const platform::gfx::Size two = CUStringLayoutMgr::GetStringHoldSizeInWidthAndHeight(&text, nullptr, 30, 100);
  EXPECT_LE(two.width, 30);
  EXPECT_DOUBLE_EQ(two.height, 2 * one.height);
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

}  // namespace
