/*
 * Checks how rich-text tips are stacked, measured, drawn and shown. A data source holds a list of
 * boxes; layout places them between the margins with the first box on top, and the tip's height is
 * the sum of box heights and margins. Factory functions build ready-made stacks, while a tip can
 * also be filled piece by piece and then refreshed. Fixed text metrics and a fixed screen size
 * keep the expected numbers exact, and drawing goes to a recorder whose operations are read back.
 */
#include "widgetkit/popups/c_velloran_rich_text_tooltip.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/current_context.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/ui/window_system.h"
#include "widgetkit/tnd_meeting_additions.h"

namespace {

using platform::RunLoop;
using platform::gfx::Point;
using platform::gfx::Rect;
using platform::gfx::Size;
using Source = CVelloranRichTextTooltipDataSource;

// 14-point lines are 14 high.
class RichTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::WindowSystem::ResetForTesting();
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(&fixed_);
    platform::ui::Screen::SetFrameForTesting(Rect(0, 0, 1280, 1024));
    Source::SetTraceSinkForTesting([this](const std::string& t) { traces_.push_back(t); });
  }
  // The measurer, the trace sink and the screen frame are shared by the whole process, so each is
  // cleared here. The first two also refer to fixture members and must be gone before those are
  // destroyed.
  void TearDown() override {
    Source::SetTraceSinkForTesting(nullptr);
    RunLoop::ResetForTesting();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::ui::Screen::SetFrameForTesting(Rect());
  }
  // Makes a box that only takes up height. The width of 0 does not matter, since layout gives the
  // box the full inner width of the tip.
  static Source::Box Space(float h) {
    auto c = std::make_shared<TndLayoutBoxContent>();
    c->setRefSize({0, h});
    return std::make_shared<TndLayoutBox>(Rect(), c);
  }

  platform::gfx::FixedTextMeasurer fixed_;
  std::vector<std::string> traces_;
};

TEST_F(RichTipTest, StandardBlackTipSize) {
  const std::string text = "One line";
  auto tip = CVelloranRichTipFactory::makeStandardBlackTipWithText_width(&text, 300);
  // One line of 14 with 15 above and 15 below makes 44. The client area is one larger each way,
  // hence 301 by 45.
  EXPECT_EQ(tip->dataSource()->tipFrame(), Rect(0, 0, 300, 14 + 30));
  EXPECT_EQ(tip->bubbleDescription()->clientSize(), (Size{301, 45}));
  EXPECT_EQ(tip->bubbleDescription()->bgColor(), TndMeetingAdditions::colorWithRGBA(0x343537FF));
  EXPECT_EQ(tip->bubbleDescription()->borderColor(), TndMeetingAdditions::colorWithRGBA(0));
  EXPECT_FALSE(tip->bubbleDescription()->bHasArrow());
  // Wrapped at 300 - 32 = 268: 38 characters of 7 a line.
  const std::string two = std::string(30, 'x') + " " + std::string(30, 'x');
  // The 61 characters would need 427 points, so the text breaks at the space into two lines of 210
  // each: 2 * 14 + 30 = 58.
  auto taller = CVelloranRichTipFactory::makeStandardBlackTipWithText_width(&two, 300);
  EXPECT_EQ(taller->dataSource()->tipFrame().height(), 28 + 30);
}

TEST_F(RichTipTest, StandardTextIsCentredWithCappedLines) {
  const std::string text = "One line";  // 8 characters of 7 points
  auto tip = CVelloranRichTipFactory::makeStandardBlackTipWithText_width(&text, 300);
  platform::gfx::RecordingContext rec;
  {
    // The recorder is both the current context and the argument of Draw, so the text ends up in it
    // whichever of the two the drawing code uses.
    platform::ui::ScopedCurrentContext current(&rec);
    tip->tipView()->Draw(rec, tip->tipView()->bounds());
  }
  std::vector<Point> at;
  // Recorded points are as they were before the transform, which is applied here so that they
  // compare with view coordinates.
  for (const auto& op : rec.ops())
    if (op.kind == platform::gfx::RecordingContext::OpKind::kDrawText && op.text == "One line")
      at.push_back(op.transform.Apply(op.points[0]));
  ASSERT_EQ(at.size(), 1u);
  // The text is 56 wide in an inner width of 268. Half of the remaining 212 is 106, which puts it
  // at x = 122.
  EXPECT_EQ(at[0].x, 16 + (268 - 56) / 2);

  platform::ui::TextAttributes big;
  big.size = 30;
  auto styled = std::make_shared<platform::ui::StyledText>();
  styled->AppendUtf8("a b", big);
  TndLayoutBoxAttributedStringContent content(styled);
  content.setRefSize({20, 0});  // one word a line: two lines
  EXPECT_EQ(content.realSize().height, 60);
  // The cap applies to each line, so 2 * 30 becomes 2 * 24. The content was already measured
  // above, so a new cap must take effect on the next measurement.
  content.setMaximumLineHeight(24);
  EXPECT_EQ(content.realSize().height, 48);
}

TEST_F(RichTipTest, TwoTextsEightApartMainOnTop) {
  const std::string main = "Main", aux = "Aux";
  auto tip = CVelloranRichTipFactory::makeStandardTipWithMainText_auxiliaryText_width(&main, &aux, 200);
  const auto& boxes = tip->dataSource()->boxList();
  // Main text, gap and auxiliary text are separate boxes in that order. With y counted upward, the
  // auxiliary box starts at the bottom margin of 15 and the main one at 15 + 16 + 8 = 39.
  ASSERT_EQ(boxes.size(), 3u);
  const Rect m = boxes[0]->frame(), a = boxes[2]->frame();
  EXPECT_EQ(a.y(), 15);
  EXPECT_EQ(a.height(), 16);
  EXPECT_EQ(m.y() - (a.y() + a.height()), 8);
  EXPECT_EQ(m.height(), 14);
  EXPECT_EQ(m.x(), 16);
  EXPECT_EQ(tip->dataSource()->tipFrame().height(), 15 + 16 + 8 + 14 + 15);
}

TEST_F(RichTipTest, EmptyStackIsTheMargins) {
  Source source;
  source.setTipWidth(120);
  source.apply();
  EXPECT_EQ(source.tipFrame(), Rect(0, 0, 120, 20));
  source.addBox(Space(7));
  source.addBox(std::make_shared<TndLayoutBox>(Rect(), nullptr));  // no content: skipped
  // Margins of 10 on each side give a height of 10 + 7 + 10 = 27 and an inner width of 120 - 20 =
  // 100. The box without content adds nothing.
  source.apply();
  EXPECT_EQ(source.tipFrame().height(), 27);
  EXPECT_EQ(source.boxAtIndex(0)->frame(), Rect(10, 10, 100, 7));
}

TEST_F(RichTipTest, ListOperationsCheckTheirArguments) {
  Source source;
  auto a = Space(1), b = Space(2), c = Space(3);
  source.addBox(a);
  // A bad argument leaves a trace and changes nothing; a read also gives null. With one box, index
  // 1 is past the end for reading, yet for an insert it is the valid append position.
  EXPECT_EQ(source.boxAtIndex(1), nullptr);
  ASSERT_EQ(traces_.size(), 1u);
  EXPECT_EQ(traces_[0], "-[CVelloranRichTextTooltipDataSource boxAtIndex:]: out of range!");
  source.intertBox_atIndex(b, 1);  // the count: appends
  EXPECT_EQ(source.boxAtIndex(1), b);
  // The list holds two boxes now, so 3 lies beyond the append position. Each refused call adds one
  // trace line and the accepted ones add none, so the comparison below also proves that the valid
  // insert was silent.
  source.intertBox_atIndex(c, 3);
  source.addBox(nullptr);
  source.replaceBox_atIndex(nullptr, 0);
  source.removeBoxAtIndex(2);
  EXPECT_EQ(traces_, (std::vector<std::string>{
                         "-[CVelloranRichTextTooltipDataSource boxAtIndex:]: out of range!",
                         "-[CVelloranRichTextTooltipDataSource intertBox:atIndex:]: out of range!",
                         "-[CVelloranRichTextTooltipDataSource addBox:]: invalid argument!",
                         "-[CVelloranRichTextTooltipDataSource replaceBox:atIndex:]: invalid argument!",
                         "-[CVelloranRichTextTooltipDataSource removeBoxAtIndex:]: out of range!",
                     }));
  EXPECT_EQ(source.boxList(), (std::vector<Source::Box>{a, b}));
  // The same box now stands in the list twice, as {a, a, b}. removeBox drops both entries, not
  // just the first.
  source.intertBox_atIndex(a, 0);
  source.removeBox(a.get());
  EXPECT_EQ(source.boxList(), (std::vector<Source::Box>{b}));
  source.replaceBox_atIndex(c, 0);
  EXPECT_EQ(source.boxList(), (std::vector<Source::Box>{c}));
}

// Answers with half the width it is offered, so that the view's own size can be told apart from
// the width of its box.
class SizedView : public platform::ui::View, public TndLayoutBoxSubviewProtocol {
 public:
  Size realSizeWithRefSize(Size ref) override { return {ref.width / 2, 12}; }
};

TEST_F(RichTipTest, SubviewBoxTakesItsViewsSize) {
  auto tip = std::make_unique<CVelloranRichTextTooltip>(std::make_shared<Source>());
  tip->dataSource()->setTipWidth(100);
  auto view = std::make_shared<SizedView>();
  tip->addSubViewContent(view);
  // Added after the view, the space lies below it, so the view starts at y = 10 + 5 = 15. The
  // offered width is 100 - 20 = 80, of which the view takes 40.
  tip->addVerticalSpace(5);
  tip->refresh();
  EXPECT_EQ(tip->dataSource()->tipFrame().height(), 10 + 5 + 12 + 10);
  platform::gfx::RecordingContext rec;
  tip->tipView()->Draw(rec, tip->tipView()->bounds());
  EXPECT_EQ(view->superview(), tip->tipView());
  EXPECT_EQ(view->frame(), Rect(10, 15, 40, 12));
}

TEST_F(RichTipTest, ControllerShowsOnceAndHidesOnce) {
  auto window = platform::ui::Window::Create({200, 100});
  window->Show();
  CVelloranRichTextTooltipController controller(&window->content_view());
  controller.showTipAtPosition({10, 10});  // no tip: nothing
  const std::string text = "Tip";
  controller.setTip(CVelloranRichTipFactory::makeStandardBlackTipWithText_width(&text, 150));
  controller.showTipAtPosition({10, 10});
  ASSERT_TRUE(controller.tip()->window().IsVisible());
  const Rect first = controller.tip()->frame();
  // A show while the tip is up is ignored, even for another position, so the frame stays at the
  // first place.
  controller.showTipAtPosition({100, 60});
  EXPECT_EQ(controller.tip()->frame(), first);
  // Hiding keeps the tip in the controller, so its window can still be asked about afterwards and
  // a second hide has a tip to work on.
  controller.hideTip();
  EXPECT_FALSE(controller.tip()->window().IsVisible());
  controller.hideTip();
  EXPECT_FALSE(controller.tip()->window().IsVisible());
}

}  // namespace
