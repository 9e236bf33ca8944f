// Keys and mouse of a page: which keys it takes, the page moves they ask
// for, and the quick-start events the mouse gives the groups' controls,
// seen through what the controls do: effects on their group, the hand
// cursor, tool tips, cursor resets and named actions reaching the viewer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pd_shape_standins.h"
#include "documentshare/zpdf/pdcore/pd_tags.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"
#include "documentshare/zpdf/pdcore/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
constexpr int kToolTipShown = 1506, kToolTipHidden = 1507, kCursorReset = 65281, kNamedAction = 162;

// What reaches the viewer through the global callback: message and UTF-8 text.
using Message = std::pair<int, std::string>;
std::vector<Message>& Viewer() {
  static std::vector<Message> seen;
  return seen;
}
void ViewerReceives(int, int message, long value1, long, void*) {
  const bool text = message == kNamedAction || message == kToolTipShown;
  Viewer().emplace_back(message, text && value1 != 0 ? std::string(reinterpret_cast<const char*>(value1)) : "");
}

class PageInputTest : public PageViewTest {
 protected:
  void SetUp() override {
    PageViewTest::SetUp();
    PDResetActiveDoc();
    PDGlobal::SetApp(&app);
    CPDDoc::SetGlobalCallback(&ViewerReceives);
    Clear();
  }
  void TearDown() override {
    CPDDoc::SetGlobalCallback(nullptr);
    CPDTagsContainer::SetAllowedNamedActions({});
    PDGlobal::SetApp(nullptr);
    PDResetActiveDoc();
    pdshapestandin::ResetForTesting();
    PageViewTest::TearDown();
  }
  // A group at (x, y)-(x + 150, y + 120) twips; with a tag of that control
  // kind and parameters unless kind is null.
  CPDShapeGroup* Tagged(const std::string& name, long x, long y, unsigned short z, const wchar_t* kind,
                        const std::vector<std::wstring>& items = {}) {
    CPDShapeGroup* g = AddPainted(name, {static_cast<int32_t>(x), static_cast<int32_t>(y),
                                         static_cast<int32_t>(x + 150), static_cast<int32_t>(y + 120)},
                                  kRed, z);
    names[g] = name;
    if (kind == nullptr) return g;
    std::wstring value = L"%TNDQS_RUN_BGN%";
    for (size_t i = 0; i < items.size(); ++i) value += (i > 0 ? L"%TNDQS_RUN_SPR%" : L"") + items[i];
    value += L"%TNDQS_RUN_END%";
    auto* tags = new CPDTags;
    auto* tag = new CPDTag;
    tag->SetPDDocument(&doc);
    tag->SetIDs(Text(kind), Text(value));
    tags->AddTag(tag);
    g->GetPDShapeGroupStru().tagsID = Add(tags);
    return g;
  }
  uint32_t Text(const std::wstring& text) { return Add(pdobjtest::NewUtf16String(text, &doc)); }
  // Mouse at a pixel of the page view.
  bool Mouse(unsigned short action, long x, long y, unsigned short button = 1) {
    return page->OnMouseEvent(&view, action, button, tagPDPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
  // The effects the controls asked of their groups since the last Clear,
  // as (group name, code).
  using EffectList = std::vector<std::pair<std::string, unsigned long>>;
  EffectList Effects() {
    EffectList out;
    for (const pdshapestandin::Effect& e : pdshapestandin::GetEffects()) out.emplace_back(names[e.group], e.code);
    return out;
  }
  size_t HandCursors() const {
    size_t n = 0;
    for (int c : PDRequestedCursors()) n += c == CPDTagsContainer::kHandCursor ? 1 : 0;
    return n;
  }
  void Clear() {
    pdshapestandin::ResetForTesting();
    PDRequestedCursors().clear();
    Viewer().clear();
  }

  pdtest::NullDocHost app;
  std::map<CPDShapeGroup*, std::string> names;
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

TEST_F(PageInputTest, MouseMovesBetweenControls) {
  // A and B: image buttons whose short ids differ only in case; D: an image
  // button of another short id; C: a hyperlink, no highlight control.
  Tagged("A", 0, 0, 1, L"Tandor QS Image Button", {L"NavButton", L"Go on", L"next"});
  Tagged("B", 300, 0, 2, L"Tandor QS Image Button", {L"nAVbUTTON", L"Onward", L"next"});
  Tagged("C", 0, 300, 3, L"Tandor QS Hyperlink", {L"Site", L"Visit us", L"the site"});
  CPDShapeGroup* d = Tagged("D", 300, 300, 4, L"Tandor QS Image Button", {L"OtherIcon", L"Dee", L"other"});
  Ready();
  const struct {
    const char* what;
    long x, y;
    EffectList effects;
    size_t handCursors;
    std::vector<Message> viewer;
    const char* highlighted;
  } moves[] = {
      // Enter (3) from nowhere: highlight and tool tip.
      {"onto A", 5, 5, {{"A", 7}}, 0, {{kToolTipShown, "Go on"}}, "A"},
      // Enter with flag 1, no tool tip; A's leave with flag 2: the hand cursor only.
      {"onto B, the same short id", 25, 5, {{"B", 7}}, 2, {}, "B"},
      // Move (5) within the group: the hand cursor, and no leave for anyone.
      {"within B", 26, 6, {}, 1, {}, "B"},
      {"empty space", 38, 28, {}, 0, {}, "B"},
      // Another short id: flags 0, so D shows its tip and B is unhighlighted.
      {"onto D, another short id", 25, 25, {{"D", 7}, {"B", 7}}, 0, {{kToolTipShown, "Dee"}, {kCursorReset, ""}},
       "D"},
      {"onto C, no highlight control", 5, 25, {{"C", 9}, {"D", 7}}, 0,
       {{kToolTipShown, "the site"}, {kToolTipHidden, ""}, {kCursorReset, ""}}, "C"},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    Clear();
    EXPECT_FALSE(Mouse(4, m.x, m.y));  // moves are never "handled"
    EXPECT_EQ(Effects(), m.effects);
    EXPECT_EQ(HandCursors(), m.handCursors);
    EXPECT_EQ(Viewer(), m.viewer);
    ASSERT_NE(page->GetHighlightedShapeGroup(), nullptr);
    EXPECT_EQ(names[page->GetHighlightedShapeGroup()], m.highlighted);
  }
  // Losing focus: leave (4) with flag 0 to the group under the mouse.
  Clear();
  EXPECT_TRUE(page->OnKillFocus());
  EXPECT_EQ(Effects(), (EffectList{{"C", 9}}));
  EXPECT_EQ(Viewer(), (std::vector<Message>{{kToolTipHidden, ""}, {kCursorReset, ""}}));
  EXPECT_EQ(page->GetHighlightedShapeGroup(), nullptr);
  EXPECT_FALSE(page->OnKillFocus());
  // The forwards the page uses, through a group as the container.
  CPDTags* tags = d->GetTags();
  EXPECT_TRUE(d->IsHighLightQSCtrl(tags));
  EXPECT_STREQ(d->GetIDForHL(tags), L"Other");
}

TEST_F(PageInputTest, ReleasesOverGroupsAndOverNothing) {
  CPDTagsContainer::SetAllowedNamedActions({L"Remember"});
  Tagged("A", 0, 0, 1, L"Tandor QS Checkbox", {L"Remember"});
  CPDShapeGroup* plain = Tagged("P", 300, 0, 2, nullptr);
  Ready();
  const struct {
    const char* what;
    unsigned short action, button;
    long x, y;
    bool handled;
    EffectList effects;
    std::vector<Message> viewer;
  } cases[] = {
      {"release over nothing", 1, 1, 38, 28, false, {}, {}},
      // Click (1): the box is checked and its state goes to the viewer.
      {"release of button 1 over A", 1, 1, 5, 5, true, {{"A", 16}}, {{kNamedAction, "Remember"}}},
      {"another button: no click", 1, 2, 5, 5, true, {}, {}},
      {"presses are not handled", 2, 1, 5, 5, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    EXPECT_EQ(Mouse(c.action, c.x, c.y, c.button), c.handled);
    EXPECT_EQ(Effects(), c.effects);
    EXPECT_EQ(Viewer(), c.viewer);
  }
  // Button 1 over a group without tags still counts as given.
  EXPECT_TRUE(page->OnMouseEventQs(plain, 1, 1));
  EXPECT_FALSE(page->OnMouseEventQs(nullptr, 1, 1));
}

}  // namespace
