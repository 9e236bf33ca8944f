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
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_view_test_util.h"

namespace {

using namespace pdviewtest;

const gfx::Color kRed = gfx::Color::FromRgba8(200, 0, 0);
const tagPDColor kTextColour{10, 20, 200};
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
    PDSetActiveDoc(PDActiveDoc{true, 0, 0, &doc});
    CPDDoc::SetGlobalCallback(&ViewerReceives);
    Clear();
  }
  void TearDown() override {
    CPDDoc::SetGlobalCallback(nullptr);
    CPDTagsContainer::SetAllowedNamedActions({});
    PDGlobal::SetApp(nullptr);
    PDResetActiveDoc();
    PageViewTest::TearDown();
  }
  // A group at (x, y)-(x + 150, y + 120) twips; with a tag of that control
  // kind and parameters unless kind is null.
  CPDShapeGroup* Tagged(const std::string& name, long x, long y, unsigned short z, const wchar_t* kind,
                        const std::vector<std::wstring>& items = {}) {
    CPDShapeGroup* g = AddPainted(name,
                                  {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 150),
                                   static_cast<int32_t>(y + 120)},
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
  // A second picture for the group: an image button's other image, a check
  // box's mark.
  void GiveSecondPicture(CPDShapeGroup* g) {
    const tagPDShapeItem* first = g->GetShapeItemAt(0);
    auto* over = new PaintingShape(names[g] + "+", kRed, &drawn);
    over->SetShapeSize(first->shape->GetShapeSize());
    Add(over, PDOBJSET_SHAPE);
    g->AddShapeItem(new tagPDShapeItem{first->x, first->y, over});
  }
  // A hyperlink's text, in kTextColour.
  void GiveText(CPDShapeGroup* g) {
    CPDText* text = AddText(L"Visit", 0, 0);
    text->ResetColor(kTextColour);
    g->GetShapeItemAt(0)->shape->SetTextBoxID(AddTextBox(1, nullptr, {text}));
  }
  // What the effects left on each group, in name order: its pictures'
  // visibility ("10": the first shown, the second hidden), or for a group
  // with text "=" while the text is in its own colour and "~" otherwise.
  std::string Effects() {
    std::string out;
    for (const auto& [name, g] : ByName()) {
      if (!out.empty()) out += ' ';
      out += name;
      CPDShape* first = g->GetShapeItemAt(0)->shape;
      if (CPDTextBox* box = first->HasTextBox() ? first->GetCPDTextBox(nullptr) : nullptr) {
        const tagPDColor c = box->GetParagraphs().at(0)->GetStringText().at(0)->GetCurColor();
        out += c.red == kTextColour.red && c.green == kTextColour.green && c.blue == kTextColour.blue ? '=' : '~';
      } else {
        for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
          out += g->GetShapeItemAt(i)->shape->GetVisibility() != 0 ? '1' : '0';
        }
      }
    }
    return out;
  }
  std::map<std::string, CPDShapeGroup*> ByName() const {
    std::map<std::string, CPDShapeGroup*> out;
    for (const auto& [g, name] : names) out[name] = g;
    return out;
  }
  // The groups' lists built and the page shown, as a page is when the
  // mouse reaches it.
  void Shown() {
    Ready();
    page->CreateSnapShot(&view);
    ASSERT_NE(page->GetCurrentSnapShot(), 0u);
  }
  size_t HandCursors() const {
    size_t n = 0;
    for (int c : PDRequestedCursors()) n += c == CPDTagsContainer::kHandCursor ? 1 : 0;
    return n;
  }
  // Forgets what reached the viewer and shows every picture again; texts
  // keep the colour effects gave them.
  void Clear() {
    for (const auto& [g, name] : names) {
      for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) g->GetShapeItemAt(i)->shape->SetVisibility(1);
    }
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

// Switching documents hands both values over unchanged, also from a page
// without a document, and asks for no page move.
TEST_F(PageInputTest, ASwitchOfDocumentsPassesBothValues) {
  const long before = page->GetLastViewedSlideIndex();
  page->AsyncSwitchDoc(3, -7);
  CPDWbPage loose(nullptr);
  loose.AsyncSwitchDoc(0x7FFFFFFF, 12);
  EXPECT_EQ(viewer->switchedDocs, (std::vector<std::pair<long, long>>{{3, -7}, {0x7FFFFFFF, 12}}));
  EXPECT_TRUE(viewer->messages.empty());
  EXPECT_TRUE(viewer->switchedTo.empty());
  EXPECT_EQ(page->GetLastViewedSlideIndex(), before);
}

TEST_F(PageInputTest, MouseMovesBetweenControls) {
  // A and B: image buttons whose short ids differ only in case; D: an image
  // button of another short id; C: a hyperlink, no highlight control.
  GiveSecondPicture(Tagged("A", 0, 0, 1, L"Tandor QS Image Button", {L"NavButton", L"Go on", L"next"}));
  GiveSecondPicture(Tagged("B", 300, 0, 2, L"Tandor QS Image Button", {L"nAVbUTTON", L"Onward", L"next"}));
  GiveText(Tagged("C", 0, 300, 3, L"Tandor QS Hyperlink", {L"Site", L"Visit us", L"the site"}));
  CPDShapeGroup* d = Tagged("D", 300, 300, 4, L"Tandor QS Image Button", {L"OtherIcon", L"Dee", L"other"});
  GiveSecondPicture(d);
  Shown();
  const struct {
    const char* what;
    long x, y;
    const char* effects;  // as Effects() after the move
    size_t handCursors;
    std::vector<Message> viewer;
    const char* highlighted;
  } moves[] = {
      // Enter (3) from nowhere: highlight and tool tip.
      {"onto A", 5, 5, "A10 B11 C= D11", 0, {{kToolTipShown, "Go on"}}, "A"},
      // Enter with flag 1, no tool tip; A's leave with flag 2: the hand cursor only.
      {"onto B, the same short id", 25, 5, "A11 B10 C= D11", 2, {}, "B"},
      // Move (5) within the group: the hand cursor, and no leave for anyone.
      {"within B", 26, 6, "A11 B11 C= D11", 1, {}, "B"},
      {"empty space", 38, 28, "A11 B11 C= D11", 0, {}, "B"},
      // Another short id: flags 0, so D shows its tip and B is unhighlighted.
      {"onto D, another short id", 25, 25, "A11 B01 C= D10", 0, {{kToolTipShown, "Dee"}, {kCursorReset, ""}}, "D"},
      {"onto C, no highlight control",
       5,
       25,
       "A11 B11 C~ D01",
       0,
       {{kToolTipShown, "the site"}, {kToolTipHidden, ""}, {kCursorReset, ""}},
       "C"},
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
  EXPECT_EQ(Effects(), "A11 B11 C= D11");  // C's own colour back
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
  GiveSecondPicture(Tagged("A", 0, 0, 1, L"Tandor QS Checkbox", {L"Remember"}));
  CPDShapeGroup* plain = Tagged("P", 300, 0, 2, nullptr);
  Shown();
  const struct {
    const char* what;
    unsigned short action, button;
    long x, y;
    bool handled;
    const char* effects;
    std::vector<Message> viewer;
  } cases[] = {
      {"release over nothing", 1, 1, 38, 28, false, "A11 P1", {}},
      // Click (1): the box is checked and its state goes to the viewer.
      {"release of button 1 over A", 1, 1, 5, 5, true, "A10 P1", {{kNamedAction, "Remember"}}},
      {"another button: no click", 1, 2, 5, 5, true, "A11 P1", {}},
      {"presses are not handled", 2, 1, 5, 5, false, "A11 P1", {}},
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
