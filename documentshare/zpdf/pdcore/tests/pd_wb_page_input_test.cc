// Keys and mouse of a page: which keys it takes, the page moves they ask
// for, and the quick-start events the mouse gives the groups' tags.
#include <gtest/gtest.h>

#include "documentshare/zpdf/pdcore/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);

class PageInputTest : public PageViewTest {
 protected:
  // A group at (x, y)-(x + 150, y + 120) twips with tags, or without.
  CPDShapeGroup* Tagged(const std::string& tag, long x, long y, unsigned short z, bool highlight,
                        const wchar_t* id, CPDTags** tagsOut) {
    CPDShapeGroup* g = AddPainted(tag, {static_cast<int32_t>(x), static_cast<int32_t>(y),
                                        static_cast<int32_t>(x + 150), static_cast<int32_t>(y + 120)},
                                  kRed, z);
    if (tagsOut != nullptr) {
      auto* tags = new CPDTags;
      tags->SetHighlightControl(highlight, id != nullptr ? id : L"");
      g->GetPDShapeGroupStru().tagsID = Add(tags);
      *tagsOut = tags;
    }
    return g;
  }
  // Mouse at a pixel of the page view.
  bool Mouse(unsigned short action, long x, long y, unsigned short button = 1) {
    return page->OnMouseEvent(&view, action, button, tagPDPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
  using Events = std::vector<CPDTags::Event>;
};

TEST_F(PageInputTest, WhichKeysThePageTakes) {
  Ready();
  struct Case {
    unsigned short key;
    unsigned char released;
    bool handled;
    std::vector<int> commands;
  } cases[] = {
      {0x20, 0, true, {10105}}, {0x22, 0, true, {10105}}, {0x27, 0, true, {10105}}, {0x28, 0, true, {10105}},
      {0x21, 0, true, {10106}}, {0x25, 0, true, {10106}}, {0x26, 0, true, {10106}}, {0x35, 0, true, {10106}},
      {0x23, 0, true, {10108}}, {0x24, 0, true, {10201}}, {0x29, 0, false, {}},     {0x34, 0, false, {}},
      {0x1F, 0, false, {}},     {0x36, 0, false, {}},     {0x20, 1, false, {}},     {0x21, 1, false, {}},
  };
  for (const Case& c : cases) {
    viewer->messages.clear();
    EXPECT_EQ(page->OnKeyEvent(&view, c.key, c.released), c.handled) << std::hex << c.key;
    EXPECT_EQ(viewer->messages, c.commands) << std::hex << c.key;
  }
  EXPECT_EQ(viewer->switchedTo, (std::vector<long>{-1, 0}));
  CPDWbPage loose(nullptr);
  EXPECT_FALSE(loose.OnKeyEvent(&view, 0x20, 0));
}

TEST_F(PageInputTest, ASwitchBeyondTheLastPageGoesToTheLastShown) {
  page->AsyncSwitchPage(12);
  page->AsyncSwitchPage(11);
  EXPECT_EQ(viewer->switchedTo, (std::vector<long>{-1, 11}));
  EXPECT_EQ(page->GetLastViewedSlideIndex(), page->GetPageNo());
}

TEST_F(PageInputTest, MovesBetweenHighlightControlsOfOneId) {
  CPDTags *a = nullptr, *b = nullptr, *c = nullptr;
  Tagged("A", 0, 0, 1, true, L"Nav", &a);
  Tagged("B", 300, 0, 2, true, L"nAV", &b);
  Tagged("C", 0, 300, 3, false, nullptr, &c);
  Ready();
  EXPECT_FALSE(Mouse(4, 5, 5));  // onto A: moves are not "handled"
  EXPECT_EQ(a->GetEvents(), (Events{{3, 0}}));
  Mouse(4, 25, 5);  // onto B, the same highlight id
  EXPECT_EQ(b->GetEvents(), (Events{{3, 1}}));
  EXPECT_EQ(a->GetEvents(), (Events{{3, 0}, {4, 2}}));
  Mouse(4, 26, 6);  // within B
  EXPECT_EQ(b->GetEvents(), (Events{{3, 1}, {5, 0}}));
  EXPECT_EQ(a->GetEvents().size(), 2u);
  Mouse(4, 38, 28);  // empty space: nothing, B stays highlighted
  EXPECT_EQ(b->GetEvents().size(), 2u);
  EXPECT_EQ(page->GetHighlightedShapeGroup()->GetTags(), b);
  Mouse(4, 5, 25);  // onto C, not a highlight control
  EXPECT_EQ(c->GetEvents(), (Events{{3, 0}}));
  EXPECT_EQ(b->GetEvents().back(), (CPDTags::Event{4, 0}));
  EXPECT_TRUE(page->OnKillFocus());
  EXPECT_EQ(c->GetEvents().back(), (CPDTags::Event{4, 0}));
  EXPECT_EQ(page->GetHighlightedShapeGroup(), nullptr);
  EXPECT_FALSE(page->OnKillFocus());
}

TEST_F(PageInputTest, ReleasesOverGroupsAndOverNothing) {
  CPDTags* a = nullptr;
  Tagged("A", 0, 0, 1, false, nullptr, &a);
  CPDShapeGroup* plain = Tagged("P", 300, 0, 2, false, nullptr, nullptr);
  Ready();
  EXPECT_FALSE(Mouse(1, 38, 28));  // over nothing
  EXPECT_TRUE(a->GetEvents().empty());
  EXPECT_TRUE(Mouse(1, 5, 5));
  EXPECT_EQ(a->GetEvents(), (Events{{1, 0}}));
  EXPECT_TRUE(Mouse(1, 5, 5, 2));  // another button: no click event
  EXPECT_EQ(a->GetEvents().size(), 1u);
  EXPECT_FALSE(Mouse(2, 5, 5));    // presses are not handled
  // Button 1 over a group without tags still counts as given.
  EXPECT_TRUE(page->OnMouseEventQs(plain, 1, 1));
  EXPECT_FALSE(page->OnMouseEventQs(nullptr, 1, 1));
}

}  // namespace
