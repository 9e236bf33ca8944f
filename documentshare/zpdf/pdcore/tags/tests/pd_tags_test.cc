// Quick-start tags: records, the value format, control kinds, the controls'
// notifications and the named actions that reach the viewer.
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_host_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/tags/pd_tag_action.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdobjtest::Bytes;
using pdobjtest::Hex;

// A tag value is kBgn, the items with kSpr between them, then kEnd. The tests build their values
// from these three.
const std::wstring kBgn = L"%TNDQS_RUN_BGN%", kSpr = L"%TNDQS_RUN_SPR%", kEnd = L"%TNDQS_RUN_END%";

// The viewer's side of the global callback: message and UTF-8 text.
std::vector<std::pair<int, std::string>>& Viewer() {
  // The callback is a plain function with no object behind it, so what it sees goes into this
  // static list, which SetUp empties for each test.
  static std::vector<std::pair<int, std::string>> seen;
  return seen;
}

void ViewerReceives(int, int message, long value1, long, void*) {
  // Only for these two messages is value1 read as a pointer to text. Other messages are recorded
  // with an empty string, as their value1 need not be an address. The text is copied at once,
  // because the sender's buffer may be gone after the call.
  const bool text = message == 162 || message == 1506;
  Viewer().emplace_back(message, text && value1 != 0 ? std::string(reinterpret_cast<const char*>(value1)) : "");
}

// Records what the controls notify.
class RecordingContainer : public CPDTagsContainer {
 public:
  // The arguments stay raw numbers, pointers included. A test that casts one back to a colour or a
  // string relies on the target still being there after Notify has returned.
  struct Call {
    unsigned long code, a, b, c;
  };
  // Answers true whatever comes in, so the control under test sees each notification as accepted.
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) override {
    calls.push_back({code, a, b, c});
    return true;
  }
  // Leaves out the arguments, so that a test can compare the number and order of notifications in
  // one line.
  std::vector<unsigned long> Codes() const {
    std::vector<unsigned long> out;
    for (const Call& c : calls) out.push_back(c.code);
    return out;
  }
  std::vector<Call> calls;
};

// One control under a tag of a list whose container records.
template <class Control>
struct Harness {
  // Links control to tag, tag to list and list to container, which is the way a notification
  // travels. Without SetContainer the recorder would see nothing.
  Harness() {
    tags.SetContainer(&container);
    control.SetTag(&tag);
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // control goes before the tag, and the tag before the list and container it leads to.
  RecordingContainer container;
  CPDTags tags;
  CPDTag tag{&tags};
  Control control;
};

// The on/off properties carry their value in the pointer itself: non-null means on, null means
// off. Address 1 is there only to be non-null and must not be read through.
void* On() { return reinterpret_cast<void*>(1); }

class TagsTest : public pdshapetest::ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    Viewer().clear();
    CPDDoc::SetGlobalCallback(&ViewerReceives);
  }
  // These settings are global and would otherwise reach into the next test. Some tests put a local
  // app object into PDGlobal; it is already destroyed when this runs, so the pointer has to be
  // cleared. The base class, set up first, is taken down last.
  void TearDown() override {
    CPDDoc::SetGlobalCallback(nullptr);
    CPDTagsContainer::SetAllowedNamedActions({});
    PDGlobal::SetApp(nullptr);
    PDResetActiveDoc();
    ShapeTest::TearDown();
  }
  // Adds the string to the document and returns its id, since a tag refers to its name and value
  // by id and not by text.
  uint32_t Text(const std::wstring& t) { return Add(pdobjtest::NewUtf16String(t, &doc)); }
  // A tag of that kind name and value, in a list on the page.
  CPDTag* NewTag(CPDTags& tags, const std::wstring& kind, const std::wstring& value) {
    auto* tag = new CPDTag;
    tag->SetPDDocument(&doc);
    tag->SetIDs(Text(kind), Text(value));
    tags.AddTag(tag);
    return tag;
  }
};

// Only the begin marker is required. An item ends at a separator, at the end marker or at the end
// of the string, so begin followed by end gives one empty item, not none, and an incomplete marker
// stays part of its item.
TEST_F(TagsTest, ValueParseTable) {
  // Holds 254 separators and so 255 items: x 254 times, then y.
  const std::wstring a254 = [] {
    std::wstring s = kBgn;
    for (int i = 0; i < 254; ++i) s += L"x" + kSpr;
    return s + L"y" + kEnd;
  }();
  // One more separator right after the begin marker puts an empty item in front, which makes 256
  // items.
  const std::wstring a255 = kBgn + kSpr + a254.substr(kBgn.size());
  const struct {
    const char* name;
    std::wstring text;
    bool ok;
    std::vector<std::wstring> items;
  } cases[] = {
      {"a, empty, b", kBgn + L"a" + kSpr + kSpr + L"b" + kEnd, true, {L"a", L"", L"b"}},
      {"begin then end", kBgn + kEnd, true, {L""}},
      {"no begin marker", L"a" + kSpr + L"b" + kEnd, false, {}},
      {"no end marker", kBgn + L"a" + kSpr + L"bc", true, {L"a", L"bc"}},
      {"text after the end", kBgn + L"a" + kEnd + L"zz" + kSpr + L"q", true, {L"a"}},
      {"a cut marker is text", kBgn + L"a%TNDQS_RUN_SP", true, {L"a%TNDQS_RUN_SP"}},
      {"begin alone", kBgn, true, {L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagPDTagValue v;
    // The value starts with an old item, so the comparison below also shows that parsing drops
    // earlier contents, even when it fails.
    v.items = {L"old"};
    EXPECT_EQ(ParseTagValue(c.text.c_str(), &v), c.ok);
    EXPECT_EQ(v.items, c.items);
    EXPECT_EQ(v.Count(), c.items.size());
  }
  tagPDTagValue v;
  ASSERT_TRUE(ParseTagValue(a254.c_str(), &v));
  EXPECT_EQ(v.Count(), 255);
  EXPECT_EQ(v.items.back(), L"y");
  // 256 items do not fit the count byte: refused, nothing kept.
  EXPECT_FALSE(ParseTagValue(a255.c_str(), &v));
  // v still held the 255 items of the parse before, so an empty list proves that the refused parse
  // cleared it.
  EXPECT_TRUE(v.items.empty());
  EXPECT_FALSE(ParseTagValue(nullptr, &v));
}

TEST_F(TagsTest, HandWrittenTagListRecord) {
  // List: header size 8, 4-byte size field (flags 03), type 0x62, size 22,
  // id 0; count 1; a tag: header size 5, type 0x61, size 13, id 0, name id
  // 2, value id 3.
  const Bytes one = Hex("08 03 62 16 00 00 00 00  01  05 00 61 0D 00  02 00 00 00  03 00 00 00");
  CPDTags tags;
  tags.SetPDDocument(&doc);
  ASSERT_TRUE(pdobjtest::Read(tags, one, PDSER_CURRENT));
  ASSERT_EQ(tags.GetTagCount(), 1);
  EXPECT_EQ(tags.GetTagAt(0)->GetNameID(), 2u);
  EXPECT_EQ(tags.GetTagAt(0)->GetValueID(), 3u);
  // Writing must give back the very bytes that were read, so reader and writer are both held to
  // the handwritten layout and not merely to each other.
  EXPECT_EQ(pdobjtest::Write(tags, PDSER_CURRENT), one);
  EXPECT_EQ(tags.GetSerializeSize(), 12u);

  // Made by the factory for both type codes.
  Bytes copy = one;
  CPDMemArchive ar(copy.data(), copy.size(), 0);
  // The factory is given no class, only the bytes and their type code; the cast below shows which
  // class it chose.
  auto made = CPDIDObject::CreateObject(ar, doc, PDSER_CURRENT, page);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CPDTags*>(made.get()), nullptr);

  // No tags: the count byte alone after the header.
  CPDTags empty;
  empty.SetPDDocument(&doc);
  // Size 9 is the 8-byte header plus the count byte.
  EXPECT_EQ(pdobjtest::Write(empty, PDSER_CURRENT), Hex("08 03 62 09 00 00 00 00  00"));

  // A count of two with one tag held fails; the early form does not exist.
  CPDTags shortList;
  shortList.SetPDDocument(&doc);
  Bytes two = one;
  // Byte 8 is the first one after the 8-byte header, the count. The data still ends after one tag,
  // so there are no bytes for a second.
  two[8] = 2;
  EXPECT_FALSE(pdobjtest::Read(shortList, two, PDSER_CURRENT));
  EXPECT_FALSE(pdobjtest::Read(shortList, one, PDSER_EARLY));
}

TEST_F(TagsTest, MoreTagsThanTheCountHoldsAreNotWritten) {
  CPDTags tags;
  tags.SetPDDocument(&doc);
  // 255 is the most a one-byte count can express, so this list can still be written.
  for (int i = 0; i < 255; ++i) tags.AddTag(new CPDTag);
  EXPECT_FALSE(pdobjtest::Write(tags, PDSER_CURRENT).empty());
  // AddTag takes the 256th tag; the limit shows only on writing, where the count would wrap from
  // 256 to 0.
  tags.AddTag(new CPDTag);
  CPDMemArchive ar;
  EXPECT_FALSE(tags.SerializeToArchive(ar, PDSER_CURRENT));
  EXPECT_EQ(ar.GetArchiveSize(), 0);  // nothing of a wrapped count went out
}

// Failure has two degrees here. An unknown kind name is accepted by InitTagAction but makes no
// control, while an unusable value or name makes it return false. In both cases GetTheAction is
// null.
TEST_F(TagsTest, KindNamesAndTheStringsTheyComeFrom) {
  auto* line = new CPDStrokeLineFormat;
  // An object that does exist in the document but is not a string, to show that a name id is
  // checked for its type and not just for being found.
  const uint32_t notAString = Add(line);
  auto* narrow = new CPDStringObject;
  narrow->SetPDDocument(&doc);
  narrow->SetPDStringObjectStru(tagPDStringObject{0, 18});
  // The text is a valid kind name of 18 characters, so the refusal of this case comes from its
  // 8-bit storage and not from the spelling.
  narrow->SetPDStringObjectExtraData(reinterpret_cast<const unsigned char*>("Tandor QS Checkbox"), 0, 18);
  const uint32_t narrowName = Add(narrow);
  const std::wstring value = kBgn + L"Id1" + kEnd;
  enum Made { kNone, kImage, kText, kLink, kBox };
  const struct {
    const char* name;
    std::wstring kind;
    int nameID;  // -1: the kind's string; else this id
    std::wstring value;
    bool ok;
    Made made;
  } cases[] = {
      {"check box in lower case", L"tandor qs checkbox", -1, value, true, kBox},
      {"image button in capitals", L"TANDOR QS IMAGE BUTTON", -1, value, true, kImage},
      {"text button", L"Tandor QS Text Button", -1, value, true, kText},
      {"hyperlink", L"Tandor qs HYPERLINK", -1, value, true, kLink},
      {"unknown kind", L"Tandor QS Slider", -1, value, true, kNone},
      {"no begin marker", L"Tandor QS Checkbox", -1, L"Id1" + kEnd, false, kNone},
      {"name of another type", L"", static_cast<int>(notAString), value, false, kNone},
      {"8-bit name", L"", static_cast<int>(narrowName), value, false, kNone},
      {"missing name", L"", 0x7777, value, false, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPDTags tags;
    tags.SetPDDocument(&doc);
    CPDTag* tag = NewTag(tags, c.kind, c.value);
    // NewTag has already given the tag a name string; this points the name at the object of the
    // case and leaves the value id as it was.
    if (c.nameID >= 0) tag->SetIDs(static_cast<uint32_t>(c.nameID), tag->GetValueID());
    EXPECT_EQ(tag->InitTagAction(), c.ok);
    CPDTagAction* action = tag->GetTheAction();
    switch (c.made) {
      case kNone: EXPECT_EQ(action, nullptr); break;
      // Casting a null pointer gives null, so these checks fail both for a control of the wrong
      // class and for no control at all.
      case kImage: EXPECT_NE(dynamic_cast<CPDQsImageButton*>(action), nullptr); break;
      case kText: EXPECT_NE(dynamic_cast<CPDQsTextButton*>(action), nullptr); break;
      case kLink: EXPECT_NE(dynamic_cast<CPDQsHyperLink*>(action), nullptr); break;
      case kBox: EXPECT_NE(dynamic_cast<CPDQsCheckBox*>(action), nullptr); break;
    }
    // Only the two button kinds take part in the shared highlight. Hyperlinks, check boxes and
    // tags without a control answer false.
    EXPECT_EQ(tag->IsHighLightQSCtrl(), c.made == kImage || c.made == kText);
    if (c.made == kNone) {
      // Without a control every request is refused.
      EXPECT_FALSE(tag->SetProperty(nullptr, PDQS_ENABLED, nullptr));
      EXPECT_FALSE(tag->OnEvent(CPDTagAction::kClick, 0, 0));
    }
  }
}

// An image button drops the last four characters, whatever they are: ABCDEFGHI gives ABCDE. A text
// button is cut where the word text begins, in either case: in Nextext2 it begins at the fourth
// character, which leaves Nex. When nothing would be left, or the word is missing, the answer is
// null and not an empty string.
TEST_F(TagsTest, ShortIds) {
  const struct {
    bool image;
    const wchar_t* id;
    const wchar_t* shortID;  // null: none
  } cases[] = {
      {true, L"ABCDEFGHI", L"ABCDE"}, {true, L"ABCD", nullptr},     {false, L"NextTEXT2", L"Next"},
      {false, L"Nexttext", L"Next"},  {false, L"Nextext2", L"Nex"}, {false, L"TEXT2", nullptr},
      {false, L"TEXT", nullptr},      {false, L"NextBtn", nullptr},
  };
  for (const auto& c : cases) {
    // Copying wide characters into a narrow string one by one works for the trace because these
    // ids are plain ASCII.
    SCOPED_TRACE(testing::Message() << c.image << " " << std::string(c.id, c.id + std::wcslen(c.id)));
    const wchar_t* got = nullptr;
    // Both controls are declared outside the branches so that the one asked is still alive when
    // got is compared.
    CPDQsImageButton image;
    CPDQsTextButton text;
    if (c.image) {
      image.SetParam(c.id, nullptr, nullptr);
      got = image.GetIDForHL();
    } else {
      text.SetParam(c.id, nullptr, nullptr);
      got = text.GetIDForHL();
    }
    if (c.shortID == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.shortID);
    }
  }
}

// The same requests and events for every kind.
template <class Control>
void ExpectTheCommonRules(const wchar_t* id) {
  SCOPED_TRACE(testing::Message() << typeid(Control).name());
  Harness<Control> h;
  // All kinds get the same second and third parameter, though each kind reads them in its own way.
  h.control.SetParam(id, L"2", L"3");
  // Enabled to its current value: nothing sent, still taken.
  EXPECT_TRUE(h.control.SetProperty(id, PDQS_ENABLED, On()));
  EXPECT_TRUE(h.control.SetProperty(nullptr, PDQS_ENABLED, On()));
  EXPECT_TRUE(h.container.calls.empty());
  // Pressed is never read; a null name only ever sets enabled.
  unsigned char flag = 7;
  EXPECT_FALSE(h.control.GetProperty(id, PDQS_PRESSED, &flag));
  EXPECT_FALSE(h.control.SetProperty(nullptr, PDQS_VISIBLE, nullptr));
  EXPECT_FALSE(h.control.GetProperty(nullptr, PDQS_ENABLED, &flag));
  EXPECT_FALSE(h.control.SetProperty(L"other", PDQS_ENABLED, nullptr));
  EXPECT_TRUE(h.control.GetProperty(id, PDQS_VISIBLE, &flag));
  EXPECT_EQ(flag, 1);
  // Hidden (names compare without regard to case): every event ignored,
  // clicks too.
  ASSERT_TRUE(h.control.SetProperty(L"CTRL", PDQS_VISIBLE, nullptr));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({2}));
  // Code 2 reports visibility, with the new state in b: 0 is hidden.
  EXPECT_EQ(h.container.calls[0].b, 0u);
  EXPECT_TRUE(h.control.SetProperty(id, PDQS_VISIBLE, nullptr));  // again: nothing sent
  h.container.calls.clear();
  for (unsigned long type : {1ul, 3ul, 4ul, 5ul}) EXPECT_FALSE(h.control.OnEvent(type, 0, 0));
  EXPECT_TRUE(h.container.calls.empty());
}

TEST_F(TagsTest, CommonRulesOfEveryControl) {
  // The ids must be ctrl in some spelling, because the helper hides each control under the name
  // CTRL.
  ExpectTheCommonRules<CPDQsImageButton>(L"ctrl");
  ExpectTheCommonRules<CPDQsTextButton>(L"ctrl");
  ExpectTheCommonRules<CPDQsHyperLink>(L"ctrl");
  ExpectTheCommonRules<CPDQsCheckBox>(L"ctrl");
}

TEST_F(TagsTest, MovingBetweenButtonsOfOneShortIdKeepsTheHighlight) {
  Harness<CPDQsImageButton> image;
  // NextIMGS loses its last four characters and NextTEXT its word TEXT, so both have the short id
  // Next.
  image.control.SetParam(L"NextIMGS", L"Next page", L"go");
  Harness<CPDQsTextButton> text;
  text.control.SetParam(L"NextTEXT", L"255", L"0");
  ASSERT_STREQ(image.control.GetIDForHL(), text.control.GetIDForHL());
  // Leaving for a control of the same short id: the hand cursor only.
  image.control.OnEvent(CPDTagAction::kEnter, 0, 0);
  image.container.calls.clear();
  // The last argument tells where the pointer comes from or goes to: 0 is elsewhere, 1 is entering
  // from a control of the same short id, 2 is leaving for one.
  image.control.OnEvent(CPDTagAction::kLeave, 0, 2);
  EXPECT_EQ(image.container.Codes(), std::vector<unsigned long>({4}));
  // Leaving this way skips the return to the normal look, so the button still counts as pressed.
  EXPECT_TRUE(image.control.IsPressed());
  // Entering from it: hand cursor and highlight, no tool tip.
  text.control.OnEvent(CPDTagAction::kEnter, 0, 1);
  EXPECT_EQ(text.container.Codes(), std::vector<unsigned long>({4, 8}));
  const auto* colour = reinterpret_cast<const tagPDColor*>(text.container.calls[1].b);
  // The colour is the second parameter, 255 or 0x0000FF, and red is the lowest byte.
  EXPECT_EQ(colour->red, 255);
  Harness<CPDQsImageButton> other;
  other.control.SetParam(L"NextIMGT", L"Next", L"go");
  other.control.OnEvent(CPDTagAction::kEnter, 0, 1);
  // An image button is highlighted with code 7, where the text button above used code 8.
  EXPECT_EQ(other.container.Codes(), std::vector<unsigned long>({4, 7}));
  // Entering plainly shows the label as tool tip with the event kind.
  other.container.calls.clear();
  other.control.OnEvent(CPDTagAction::kEnter, 0, 0);
  ASSERT_EQ(other.container.Codes(), std::vector<unsigned long>({7, 5}));
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(other.container.calls[1].b), L"Next");
  // Leaving for elsewhere: normal look, tool tip hidden, cursor reset.
  other.container.calls.clear();
  other.control.OnEvent(CPDTagAction::kLeave, 0, 0);
  EXPECT_EQ(other.container.Codes(), std::vector<unsigned long>({7, 6}));
  EXPECT_EQ(other.container.calls[0].b, 1u);
  ASSERT_FALSE(Viewer().empty());
  // The cursor reset goes straight to the global callback and not through Notify, so it appears in
  // Viewer and not among the container's codes.
  EXPECT_EQ(Viewer().back().first, 65281);
}

TEST_F(TagsTest, ImageButtonPressAndClick) {
  Harness<CPDQsImageButton> h;
  h.control.SetParam(L"Join0001", L"Join now", L"join");
  // Setting pressed from outside sends the same codes as entering and leaving with the pointer: 7
  // and 5 when on, 7 and 6 when off.
  ASSERT_TRUE(h.control.SetProperty(L"Join0001", PDQS_PRESSED, On()));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({7, 5}));
  h.container.calls.clear();
  ASSERT_TRUE(h.control.SetProperty(L"Join0001", PDQS_PRESSED, nullptr));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({7, 6}));
  h.container.calls.clear();
  EXPECT_TRUE(h.control.OnEvent(CPDTagAction::kClick, 0, 0));
  // The tool tip is hidden before the action goes out. Code 3 carries the id in a and the third
  // parameter in b.
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({6, 3}));
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(h.container.calls[1].a), L"Join0001");
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(h.container.calls[1].b), L"join");
  // The label: set when not empty, read as a wide string.
  EXPECT_TRUE(h.control.SetProperty(L"Join0001", PDQS_LABEL, const_cast<wchar_t*>(L"")));
  const wchar_t* label = nullptr;
  ASSERT_TRUE(h.control.GetProperty(L"Join0001", PDQS_LABEL, &label));
  EXPECT_STREQ(label, L"Join now");
  // Disabling notifies grey.
  h.container.calls.clear();
  EXPECT_TRUE(h.control.SetProperty(nullptr, PDQS_ENABLED, nullptr));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({1}));
}

TEST_F(TagsTest, TextButtonColours) {
  tagPDColor c{};
  ASSERT_TRUE(CPDQsTextButton::StringToColor(L"16711935", &c));  // 0xFF00FF
  EXPECT_EQ(std::vector<int>({c.red, c.green, c.blue}), std::vector<int>({255, 0, 255}));
  EXPECT_FALSE(CPDQsTextButton::StringToColor(nullptr, &c));

  Harness<CPDQsTextButton> h;
  // The second parameter is the text colour and the third the default colour. With red in the
  // lowest byte, 255 is pure red and 65280, or 0xFF00, pure green.
  h.control.SetParam(L"HelpTEXT", L"255", L"65280");
  const unsigned char saved[] = {1, 2, 3, 4};
  // Data of kind 1 is kept as the colours to put back later; kind 2 is refused.
  EXPECT_TRUE(h.control.OnInternalData(1, saved, sizeof saved));
  EXPECT_FALSE(h.control.OnInternalData(2, saved, sizeof saved));
  // Disabling with a default colour: hyperlink colour in it, then grey;
  // enabling: the text colour restored in it.
  ASSERT_TRUE(h.control.SetProperty(L"HelpTEXT", PDQS_ENABLED, nullptr));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({9, 1}));
  // Green at 255 shows that the default colour was sent, not the red text colour.
  EXPECT_EQ(reinterpret_cast<const tagPDColor*>(h.container.calls[0].b)->green, 255);
  h.container.calls.clear();
  ASSERT_TRUE(h.control.SetProperty(L"HelpTEXT", PDQS_ENABLED, On()));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({17, 1}));
  // Leaving puts the saved colours back; a click names the default colour.
  h.container.calls.clear();
  h.control.OnEvent(CPDTagAction::kLeave, 0, 0);
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({8}));
  // Saved colours travel as a block of bytes, with its address in b and its length in c, so they
  // are compared byte by byte.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(h.container.calls[0].b), saved, 4), 0);
  EXPECT_EQ(h.container.calls[0].c, 4u);
  h.container.calls.clear();
  EXPECT_TRUE(h.control.OnEvent(CPDTagAction::kClick, 0, 0));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({3}));
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(h.container.calls[0].b), L"65280");

  // Without a default colour, disabling sends the saved colours.
  Harness<CPDQsTextButton> plain;
  plain.control.SetParam(L"PlainTEXT", nullptr, nullptr);
  plain.control.OnInternalData(1, saved, sizeof saved);
  ASSERT_TRUE(plain.control.SetProperty(nullptr, PDQS_ENABLED, nullptr));
  ASSERT_EQ(plain.container.Codes(), std::vector<unsigned long>({9, 1}));
  // The length 4 is that of the saved block, which shows that it went out in place of a colour.
  EXPECT_EQ(plain.container.calls[0].c, 4u);
}

TEST_F(TagsTest, HyperlinkColoursAndLink) {
  Harness<CPDQsHyperLink> h;
  h.control.SetParam(L"Site", L"our site", nullptr);  // the link is the text
  EXPECT_EQ(h.control.GetLink(), L"our site");
  h.control.OnEvent(CPDTagAction::kEnter, 0, 0);
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({9, 5}));
  EXPECT_EQ(reinterpret_cast<const tagPDColor*>(h.container.calls[0].b)->blue, 255);
  h.container.calls.clear();
  EXPECT_TRUE(h.control.OnEvent(CPDTagAction::kClick, 0, 0));
  // The click first changes the colour and hides the tool tip, and only then sends the action.
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({9, 6, 3}));
  EXPECT_EQ(reinterpret_cast<const tagPDColor*>(h.container.calls[0].b)->red, 128);
  EXPECT_STREQ(reinterpret_cast<const wchar_t*>(h.container.calls[2].b), L"our site");
  EXPECT_TRUE(h.control.SetProperty(L"site", PDQS_TEXT, const_cast<wchar_t*>(L"new")));
  const wchar_t* text = nullptr;
  ASSERT_TRUE(h.control.GetProperty(L"Site", PDQS_TEXT, &text));
  EXPECT_STREQ(text, L"new");
}

TEST_F(TagsTest, CheckBoxStateAndTheDisabledClick) {
  Harness<CPDQsCheckBox> h;
  // The second parameter sets the starting state of a check box.
  h.control.SetParam(L"Remember", L"checked", nullptr);
  ASSERT_TRUE(h.control.IsChecked());
  // Disabling: prepared for grey in the box colour, then grey.
  ASSERT_TRUE(h.control.SetProperty(L"Remember", PDQS_ENABLED, nullptr));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({20, 1}));
  EXPECT_EQ(reinterpret_cast<const tagPDColor*>(h.container.calls[0].b)->green, 102);
  // A disabled box keeps its state and still sends the named action.
  h.container.calls.clear();
  EXPECT_TRUE(h.control.OnEvent(CPDTagAction::kClick, 0, 0));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({3}));
  // For a check box, b of code 3 is the state itself: 1, as the click on the disabled box did not
  // flip it.
  EXPECT_EQ(h.container.calls[0].b, 1u);
  EXPECT_TRUE(h.control.IsChecked());
  // Enabled again, a click flips it.
  ASSERT_TRUE(h.control.SetProperty(L"Remember", PDQS_ENABLED, On()));
  h.container.calls.clear();
  EXPECT_TRUE(h.control.OnEvent(CPDTagAction::kClick, 0, 0));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({16, 3}));
  // The action carries the state after the flip, 0, so the box changes before it tells the
  // container.
  EXPECT_EQ(h.container.calls[1].b, 0u);
  // Checked is notified even unchanged; hovering shows in the state.
  h.container.calls.clear();
  EXPECT_TRUE(h.control.SetProperty(L"Remember", PDQS_CHECKED, nullptr));
  EXPECT_EQ(h.container.Codes(), std::vector<unsigned long>({16}));
  // Entering marks the box as hovered. Its own notifications are cleared, so that just the one for
  // hiding is looked at below.
  h.control.OnEvent(CPDTagAction::kEnter, 0, 0);
  h.container.calls.clear();
  EXPECT_TRUE(h.control.SetProperty(L"Remember", PDQS_VISIBLE, nullptr));
  ASSERT_EQ(h.container.Codes(), std::vector<unsigned long>({2}));
  EXPECT_EQ(h.container.calls[0].c, 16u);
  unsigned char flag = 9;
  ASSERT_TRUE(h.control.GetProperty(L"Remember", PDQS_CHECKED, &flag));
  EXPECT_EQ(flag, 0);
}

// Groups of the page with tags: the viewer's fake receives what a click sends.
TEST_F(TagsTest, ViewerSeesOnlyTheAllowedNamedActions) {
  pdtest::NullDocHost app;
  PDGlobal::SetApp(&app);
  // The names are compared without regard to case: the control called remember passes under
  // Remember and is reported in its own spelling. RunThis is not listed.
  CPDTagsContainer::SetAllowedNamedActions({L"JoinButton", L"Remember"});
  const struct {
    const wchar_t* kind;
    std::wstring value;
  } controls[] = {
      {L"Tandor QS Image Button", kBgn + L"JoinButton" + kSpr + L"Join" + kSpr + L"join" + kEnd},
      {L"Tandor QS Hyperlink", kBgn + L"RunThis" + kSpr + L"click me" + kEnd},  // not allowed
      {L"Tandor QS Checkbox", kBgn + L"remember" + kEnd},
      {L"Tandor QS Image Button", kBgn + L"JoinButton" + kSpr + L"Join" + kSpr + L"again" + kEnd},
  };
  std::vector<CPDShapeGroup*> groups;
  for (const auto& c : controls) {
    auto* tags = new CPDTags;
    tags->SetPDDocument(&doc);
    NewTag(*tags, c.kind, c.value);
    CPDShapeGroup* g = AddGroup({});
    // The group holds its tag list by id, so the list has to be added to the document before
    // GetTags can find it.
    g->GetPDShapeGroupStru().tagsID = Add(tags);
    ASSERT_NE(g->GetTags(), nullptr);
    groups.push_back(g);
  }
  // The click on the barred hyperlink answers true like the others. The filter shows only in what
  // reaches the viewer, and the return value says nothing about it.
  for (CPDShapeGroup* g : groups) EXPECT_TRUE(g->OnEvent(g->GetTags(), CPDTagAction::kClick, 0, 0));
  std::vector<std::string> actions;
  for (const auto& [message, text] : Viewer()) {
    if (message == 162) actions.push_back(text);
  }
  // The viewer gets the control's id and not its third parameter, so join and again both arrive as
  // JoinButton, in the order of the clicks.
  EXPECT_EQ(actions, std::vector<std::string>({"JoinButton", "remember", "JoinButton"}));
  EXPECT_EQ(Viewer().size(), 3u);  // nothing else reached the viewer
}

TEST_F(TagsTest, ContainerToolTipAndCursor) {
  pdtest::NullDocHost app;
  // The recorder replaces only Notify, so the cursor and tool tip calls below run the base class's
  // own code.
  RecordingContainer container;
  EXPECT_FALSE(container.ShowHandCursor(1));  // no dispatcher
  container.SetCmdDispatch(&app);
  EXPECT_FALSE(container.ShowHandCursor(0));
  EXPECT_TRUE(container.ShowHandCursor(1));
  // A single entry shows that the two refused calls asked for no cursor.
  EXPECT_EQ(PDRequestedCursors(), std::vector<int>({15511}));
  EXPECT_FALSE(container.ShowToolTip(1, L"", nullptr));
  EXPECT_FALSE(container.ShowToolTip(1, nullptr, nullptr));
  EXPECT_TRUE(container.ShowToolTip(1, L"R\u00e9sum\u00e9", nullptr));
  EXPECT_TRUE(container.HideToolTip(1));
  ASSERT_EQ(Viewer().size(), 2u);
  // This being the first entry proves that the empty and the null text sent nothing. Each U+00E9
  // takes two bytes in UTF-8, C3 A9.
  EXPECT_EQ(Viewer()[0], (std::pair<int, std::string>(1506, "R\xc3\xa9sum\xc3\xa9")));
  EXPECT_EQ(Viewer()[1].first, 1507);
  EXPECT_FALSE(container.OnEvent(nullptr, 1, 0, 0));
  EXPECT_EQ(container.GetIDForHL(nullptr), nullptr);
}

TEST_F(TagsTest, DocumentForwardsRequestsToThePagesGroups) {
  // Each check box gets a tag list and a group of its own, so a request has to be passed on from
  // group to group until one knows the name.
  for (const wchar_t* id : {L"A", L"B"}) {
    auto* tags = new CPDTags;
    tags->SetPDDocument(&doc);
    NewTag(*tags, L"Tandor QS Checkbox", kBgn + id + kEnd);
    CPDShapeGroup* g = AddGroup({});
    g->GetPDShapeGroupStru().tagsID = Add(tags);
  }
  page->InitializeShapeGroup();
  // The requests below find the page by this number, which is why the same request for page 4
  // fails.
  page->SetPageNo(3);
  ASSERT_EQ(page->GetPageNo(), 3);
  unsigned char flag = 9;
  EXPECT_TRUE(doc.QsSetProperty(3, L"b", PDQS_CHECKED, On()));
  EXPECT_TRUE(doc.QsGetProperty(3, L"B", PDQS_CHECKED, &flag));
  EXPECT_EQ(flag, 1);
  // A stays unchecked, so the named request changed B alone.
  EXPECT_TRUE(doc.QsGetProperty(3, L"A", PDQS_CHECKED, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(doc.QsSetProperty(3, L"C", PDQS_CHECKED, On()));
  // Enabled with no name reaches every control.
  EXPECT_TRUE(doc.QsSetProperty(3, nullptr, PDQS_ENABLED, nullptr));
  EXPECT_TRUE(doc.QsGetProperty(3, L"a", PDQS_ENABLED, &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(doc.QsSetProperty(4, L"A", PDQS_CHECKED, On()));  // no such page

  const tagPDRect frame{0, 0, 800, 600};
  EXPECT_FALSE(doc.QsSetFrameSize(nullptr));
  EXPECT_TRUE(doc.QsSetFrameSize(&frame));
  // False here means that there was nothing to change, not that the frame was lost: the size set
  // before is still there below.
  EXPECT_FALSE(doc.QsSetFrameSize(&frame));  // unchanged
  EXPECT_EQ(doc.GetQsFrameSize().right, 800);
}

}  // namespace
