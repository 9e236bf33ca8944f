/*
 * Checks how a layout box turns its frame into a content frame and back, and how it works with its
 * contents. A box adds border, margin and padding on each side; a content holds a reference size,
 * reports a real size and points back to its box. Sizing starts at the content and goes through
 * that pointer to the box's frame. Plain, text and view contents differ in how they find their
 * real size.
 */
#include "widgetkit/tnd_layout_box.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/text_measurer.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::Size;

// Gives all four sides the same three widths, so a side's inset is their sum.
void SetAll(TndLayoutBox& b, float border, float margin, float padding) {
  b.setLeftBorderWidth(border), b.setRightBorderWidth(border), b.setTopBorderWidth(border),
      b.setBottomBorderWidth(border);
  b.setLeftMargin(margin), b.setRightMargin(margin), b.setTopMargin(margin), b.setBottomMargin(margin);
  b.setLeftPadding(padding), b.setRightPadding(padding), b.setTopPadding(padding), b.setBottomPadding(padding);
}

TEST(TndLayoutBoxTest, InsetsAddUpOnEachSide) {
  TndLayoutBox b;
  SetAll(b, 1, 2, 3);
  // Each side takes 1 + 2 + 3 = 6, so the origin moves by 6 and the size shrinks by 12: 100 - 12 =
  // 88 and 50 - 12 = 38.
  EXPECT_EQ(b.contentFrameWithFrame(Rect(0, 0, 100, 50)), Rect(6, 6, 88, 38));
  EXPECT_EQ(b.frameWithContentFrame(Rect(6, 6, 88, 38)), Rect(0, 0, 100, 50));
  // Each side on its own: the bottom ones move the content up.
  TndLayoutBox one;
  one.setLeftMargin(1);
  one.setRightBorderWidth(2);
  one.setTopPadding(4);
  one.setBottomMargin(8);
  one.setFrame(Rect(10, 20, 100, 50));
  // Insets are left 1, right 2, top 4, bottom 8: x = 10 + 1, y = 20 + 8, width = 100 - 3, height =
  // 50 - 12. Four different values expose any mixed-up sides.
  EXPECT_EQ(one.contentFrame(), Rect(11, 28, 97, 38));
  EXPECT_EQ(one.frameWithContentFrame(one.contentFrame()), Rect(10, 20, 100, 50));
}

TEST(TndLayoutBoxTest, SizeToFitWrapsTheContentsSize) {
  auto content = std::make_shared<TndLayoutBoxContent>();
  content->setRefSize({40, 20});
  TndLayoutBox b(Rect(0, 0, 1, 1), content);
  b.setLeftMargin(2), b.setLeftBorderWidth(1), b.setLeftPadding(2);  // left 5
  b.setBottomPadding(3);                                           // bottom 3
  b.setRightPadding(4);
  b.setTopMargin(1);
  content->sizeToFit();
  // The content's lower left corner lands on (0, 0) and the box grows outwards around it, so its
  // origin goes negative by the left and bottom insets.
  EXPECT_EQ(b.frame(), Rect(-5, -3, 40 + 5 + 4, 20 + 3 + 1));
  b.setFrameOrigin({7, 8});
  EXPECT_EQ(b.frame(), Rect(7, 8, 49, 24));
  EXPECT_EQ(content->style(), 0);
}

TEST(TndLayoutBoxTest, ContentsNameTheBoxThatTookThemLast) {
  auto first = std::make_shared<TndLayoutBoxContent>();
  auto second = std::make_shared<TndLayoutBoxContent>();
  {
    TndLayoutBox b(Rect(), first);
    EXPECT_EQ(first->box(), &b);
    b.setContent(second);
    EXPECT_EQ(second->box(), &b);
    // Replacing a content does not reset its back pointer, yet the box's end must clear it on the
    // replaced content as well as on the present one.
    EXPECT_EQ(first->box(), &b);  // still names it
  }
  EXPECT_EQ(first->box(), nullptr);  // the box is gone
  EXPECT_EQ(second->box(), nullptr);
  first->sizeToFit();  // without a box: nothing to size
}

TEST(TndLayoutBoxTest, TextMeasuresItsWrappedHeight) {
  platform::gfx::FixedTextMeasurer fixed;  // 6 points a character at 12
  // The measurer is set globally and points to a local variable, so it must be taken off again
  // before this test returns.
  platform::gfx::TextMeasurer::SetCurrent(&fixed);
  auto none = std::make_shared<TndLayoutBoxAttributedStringContent>(nullptr);
  none->setRefSize({30, 17});
  // Without a string there is nothing to measure, and the reference size comes back unchanged.
  EXPECT_EQ(none->realSize(), (Size{30, 17}));
  EXPECT_EQ(none->style(), 1);

  auto text = std::make_shared<platform::ui::StyledText>();
  text->AppendUtf8("aaaa bbbb cccc", platform::ui::TextAttributes{});
  TndLayoutBoxAttributedStringContent content(text);
  content.setRefSize({100, 5});  // 84 points of text
  const Size one_line = content.realSize();
  EXPECT_EQ(one_line.width, 100);
  // A width of 30 holds five characters; a word takes 24, so no two words fit together. The
  // reference height of 5 plays no part in the result.
  content.setRefSize({30, 5});  // one word a line
  const Size three_lines = content.realSize();
  EXPECT_EQ(three_lines.width, 30);
  EXPECT_GT(one_line.height, 0);
  EXPECT_DOUBLE_EQ(three_lines.height, 3 * one_line.height);
  platform::gfx::TextMeasurer::SetCurrent(nullptr);
}

struct SizedView : platform::ui::View, TndLayoutBoxSubviewProtocol {
  Size realSizeWithRefSize(Size ref) override { return {ref.width / 2, 33}; }
};

TEST(TndLayoutBoxTest, ViewContentsAskTheViewAndAreAddedOnce) {
  platform::ui::View host(Rect(0, 0, 200, 100));
  // This view does not implement the sizing protocol, so its content falls back on the reference
  // size.
  auto plain = std::make_shared<TndLayoutBoxSubviewContent>(std::make_shared<platform::ui::View>());
  plain->setRefSize({10, 11});
  EXPECT_EQ(plain->realSize(), (Size{10, 11}));
  auto sized_view = std::make_shared<SizedView>();
  auto sized = std::make_shared<TndLayoutBoxSubviewContent>(sized_view);
  sized->setRefSize({80, 1});
  EXPECT_EQ(sized->realSize(), (Size{40, 33}));

  TndLayoutBox b(Rect(10, 10, 50, 40), sized);
  b.setLeftPadding(5);
  sized->draw(&host);
  // The second draw must not add the view to the host again.
  sized->draw(&host);
  EXPECT_EQ(host.subviews().size(), 1u);
  EXPECT_EQ(sized_view->superview(), &host);
  // The view gets the box's content frame: the left padding of 5 moves x to 15 and narrows 50 to
  // 45.
  EXPECT_EQ(sized_view->frame(), Rect(15, 10, 45, 40));
}

}  // namespace
