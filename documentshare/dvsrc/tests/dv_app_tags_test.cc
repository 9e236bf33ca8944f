// Tag values and group tags: bracketing, change detection, what reaches a
// document, the caller's buffer; the document information record; enabling
// and showing documents in ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/tests/dv_logging_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// Keeps each text replacement the viewer asks for in a list instead of carrying it out, so a test
// can compare the exact sequence of documents, names and values.
class TagApp : public LoggingApp {
 public:
  struct Replaced {
    unsigned long docId;
    std::wstring name, value;
    bool operator==(const Replaced&) const = default;
  };
  std::vector<Replaced> replaced;

 protected:
  void ReplaceDocTagText(CPDDocument& doc, const wchar_t* name, const wchar_t* value) override {
    // Name and value are copied into wstrings, so an entry stays valid after the caller's pointers
    // are gone.
    replaced.push_back({doc.GetDocID(), name, value});
  }
};

class DvAppTagsTest : public ::testing::Test {
 protected:
  // The static state is cleared before the list is filled, and the middle document is made active,
  // so that id 0 resolves to 0x30001 and not by chance to the first or last entry.
  void SetUp() override {
    CDvApp::Reset();
    for (size_t i = 0; i < 3; ++i) {
      docs[i].SetDocID(static_cast<unsigned long>(0x30000 + i));
      app.AddDocument(&docs[i]);
    }
    CDvApp::SetActiveDoc({true, 0, 0, &docs[1]});
  }
  // The documents are declared after the viewer and so are destroyed before it. They must leave
  // its list here, while both still exist, and the static active document must stop pointing at
  // docs[1].
  void TearDown() override {
    CDvApp::Reset();
    for (auto& d : docs) app.RemoveDocument(&d);
  }
  std::wstring Value(unsigned long docId, const wchar_t* name) {
    // One element more than the length leaves room for the terminator. With the '?' filling, a
    // value that is cut short or not written would show in the comparison.
    std::vector<wchar_t> out(app.GetTagValueLength(docId, name) + 1, L'?');
    EXPECT_EQ(app.GetTagValue(docId, name, out.data(), out.size()), 1);
    return out.data();
  }

  TagApp app;
  CPDDocument docs[3];
};

TEST_F(DvAppTagsTest, DocumentTagNamesAreStoredBracketed) {
  // Only the bracket that is absent is added, so "[b" becomes "[b]" and "[a]" stays as it is. An
  // empty name and a lone "[" both end up as "[]".
  const struct {
    const wchar_t* given;
    const wchar_t* stored;
  } cases[] = {{L"itfn link", L"[itfn link]"}, {L"[a]", L"[a]"}, {L"[b", L"[b]"},
               {L"c]", L"[c]"},                {L"", L"[]"},    {L"[", L"[]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "given '" << testing::PrintToString(std::wstring(c.given)) << "'");
    EXPECT_EQ(app.SetTagValue(0x30000, c.given, L"v"), 1);
    EXPECT_EQ(app.GetTagValueLength(0x30000, c.stored), 1u);
  }
  // Reading adds no brackets: the bare name finds nothing, and a tag that is not there has length
  // 0.
  EXPECT_EQ(app.GetTagValueLength(0x30000, L"itfn link"), 0u);
  EXPECT_EQ(app.GetTagValueLength(0x30001, L"[itfn link]"), 0u);  // another document's
}

TEST_F(DvAppTagsTest, OnlyAChangedValueReplacesTheDocumentsText) {
  app.SetTagValue(0x30000, L"itfn link", L"https://a");
  // The bracketed name is the key the first call stored, so this sets the same tag to the same
  // value and must cause no second replacement.
  app.SetTagValue(0x30000, L"[itfn link]", L"https://a");
  app.SetTagValue(0x30000, L"itfn link", L"https://b");
  EXPECT_EQ(app.replaced, (std::vector<TagApp::Replaced>{{0x30000, L"[itfn link]", L"https://a"},
                                                         {0x30000, L"[itfn link]", L"https://b"}}));
  EXPECT_EQ(Value(0x30000, L"[itfn link]"), L"https://b");
}

TEST_F(DvAppTagsTest, AValueForADocumentNotYetOpenIsKeptWithoutReplacement) {
  // Id 0x99000 is not in the list. Setting still answers 1, so the result does not tell whether a
  // document's text was touched.
  EXPECT_EQ(app.SetTagValue(0x99000, L"teleconference info", L"call 555"), 1);
  EXPECT_TRUE(app.replaced.empty());
  EXPECT_EQ(Value(0x99000, L"[teleconference info]"), L"call 555");
}

TEST_F(DvAppTagsTest, NullsAreRefused) {
  EXPECT_EQ(app.SetTagValue(0x30000, nullptr, L"v"), 0);
  EXPECT_EQ(app.SetTagValue(0x30000, L"n", nullptr), 0);
  EXPECT_EQ(app.SetGroupTags(1, nullptr, L"v"), 0);
  EXPECT_EQ(app.SetGroupTags(1, L"n", nullptr), 0);
  // A valid tag is stored first, so that the refusals below come from the null argument and not
  // from an empty list.
  app.SetTagValue(0x30000, L"n", L"v");
  wchar_t out[4];
  EXPECT_EQ(app.GetTagValue(0x30000, nullptr, out, 4), 0);
  EXPECT_EQ(app.GetTagValue(0x30000, L"[n]", nullptr, 4), 0);
  EXPECT_EQ(app.GetTagValue(0x30000, L"[m]", out, 4), 0);
  EXPECT_EQ(app.GetTagValueLength(0x30000, nullptr), 0u);
  // The one entry comes from the valid call above; the refused calls reached no document.
  EXPECT_TRUE(app.replaced.size() == 1);
}

TEST_F(DvAppTagsTest, GetTagValueStaysInsideTheCallersBuffer) {
  app.SetTagValue(0x30000, L"t", L"abcdef");
  // The size counts the terminator: 7 holds the six letters whole, 6 cuts them to "abcde", and 1
  // leaves room for the terminator alone.
  const struct {
    size_t size;
    const wchar_t* expected;
  } cases[] = {{16, L"abcdef"}, {7, L"abcdef"}, {6, L"abcde"}, {2, L"a"}, {1, L""}};
  for (const auto& c : cases) {
    wchar_t out[16];
    std::wmemset(out, L'x', 16);
    EXPECT_EQ(app.GetTagValue(0x30000, L"[t]", out, c.size), 1) << c.size;
    EXPECT_STREQ(out, c.expected) << c.size;
    // The element just past the stated size must still hold the filling. With size 16 that element
    // would lie outside the array, so the row is left out.
    if (c.size < 16) {
      EXPECT_EQ(out[c.size], L'x') << "wrote past " << c.size;
    }
  }
  wchar_t untouched[2] = {L'x', L'x'};
  // Size 0 still answers 1 but writes nothing, not even a terminator, so a caller cannot take 1 to
  // mean that the buffer holds a string.
  EXPECT_EQ(app.GetTagValue(0x30000, L"[t]", untouched, 0), 1);
  EXPECT_EQ(untouched[0], L'x');
}

TEST_F(DvAppTagsTest, GroupTagsApplyOnRequestToTheirGroupInListOrder) {
  app.SetGroupTags(-1, L"[x]", L"minus one");
  app.SetGroupTags(2, L"name", L"first");
  app.SetGroupTags(2, L"[other]", L"second");
  // Setting a name again changes the value in place: "name" stays ahead of "[other]". Group names
  // are also kept as given, without added brackets.
  app.SetGroupTags(2, L"name", L"changed");
  app.SetGroupTags(127, L"name", L"not this");
  EXPECT_TRUE(app.replaced.empty());

  EXPECT_EQ(app.DvApplyGroupTags(2, 0x30002), 1);
  EXPECT_EQ(app.replaced, (std::vector<TagApp::Replaced>{{0x30002, L"name", L"changed"},
                                                         {0x30002, L"[other]", L"second"}}));
  app.replaced.clear();
  // Group -1 is a group like the others and no wildcard: only "[x]" is applied, although groups 2
  // and 127 have tags too.
  EXPECT_EQ(app.DvApplyGroupTags(-1, 0), 1);  // the active document
  EXPECT_EQ(app.replaced, (std::vector<TagApp::Replaced>{{0x30001, L"[x]", L"minus one"}}));
  EXPECT_EQ(app.DvApplyGroupTags(2, 0x99000), 0);
  // Group tags are not document tags.
  EXPECT_EQ(app.GetTagValueLength(2, L"name"), 0u);
}

TEST_F(DvAppTagsTest, ClearingRemovesGroupTagsAsWell) {
  app.SetTagValue(0x30000, L"a", L"1");
  app.SetGroupTags(3, L"b", L"2");
  app.ClearTagValueList();
  // Setting the document tag above has already caused one replacement, which is dropped so that
  // the last check sees only what applying the group does.
  app.replaced.clear();
  EXPECT_EQ(app.GetTagValueLength(0x30000, L"[a]"), 0u);
  // The answer is 1 even for a group without tags. It is 0 when the document is not in the list,
  // as with 0x99000 in the test above.
  EXPECT_EQ(app.DvApplyGroupTags(3, 0x30000), 1);
  EXPECT_TRUE(app.replaced.empty());
}

TEST_F(DvAppTagsTest, DocInfoRecordIsFilledFromTheListOnly) {
  docs[2].SetTabTitle(L"Q3 r\u00e9sum\u00e9");
  // The document is disabled but left visible, so the two flags differ and an exchange of them in
  // the record would show.
  docs[2].EnableDoc(0);
  PD_DOC_INFO info;
  // The filling makes a field that is not written, or a title without its terminator, stand out.
  // Success is 0 here and failure -1, unlike the tag calls with 1 and 0.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(app.GetDocInfo(0x30002, info), 0);
  EXPECT_STREQ(info.title, "Q3 r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(info.docId, 0x30002u);
  // Positions count from one, so docs[2] is at 3.
  EXPECT_EQ(info.position, 3u);
  EXPECT_EQ(info.enabled, 0);
  EXPECT_EQ(info.visible, 1);

  // The quick-start document is never in the list.
  PD_DOC_INFO before;
  std::memset(&before, 0x5A, sizeof before);
  PD_DOC_INFO after = before;
  EXPECT_EQ(app.GetDocInfo(0xFFE0000, after), -1);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(DvAppTagsTest, TheLongestTabTitleFitsTheRecordWhole) {
  // A tab title keeps at most 200 characters, none longer than 4 bytes.
  const std::wstring title(200, L'\u20AC');
  // The euro sign takes three bytes in UTF-8, so 200 of them make 600 bytes plus the terminator.
  docs[0].SetTabTitle(title.c_str());
  PD_DOC_INFO info;
  ASSERT_EQ(app.GetDocInfo(0x30000, info), 0);
  EXPECT_EQ(std::string(info.title), PDUTF16String(title).toUTF8());
  EXPECT_EQ(std::strlen(info.title), 600u);
}

TEST_F(DvAppTagsTest, RangesOutsideTheListChangeNothing) {
  // Valid indexes are 0 to 2. A range that leaves them is refused as a whole and not clipped: {0,
  // 3} must leave documents 0 to 2 as they were.
  const struct {
    long first, last;
  } refused[] = {{2, 1}, {-1, 0}, {0, 3}, {3, 3}};
  for (const auto& r : refused) {
    EXPECT_EQ(app.EnableDocsRange(r.first, r.last, 0), 0) << r.first << ".." << r.last;
    EXPECT_EQ(app.VisibleDocsRange(r.first, r.last, 0), 0) << r.first << ".." << r.last;
  }
  for (auto& d : docs) {
    EXPECT_TRUE(d.IsEnableDoc());
    EXPECT_TRUE(d.IsVisibleDoc());
  }
  EXPECT_EQ(app.EnableDoc(nullptr, 1), 0);
  EXPECT_EQ(app.VisibleDoc(nullptr, 1), 0);
}

TEST_F(DvAppTagsTest, ShowingAHiddenDocumentTellsThePageView) {
  // Both ends belong to the range, so 1 to 2 takes in the second and the third document.
  app.EnableDocsRange(1, 2, 0);
  EXPECT_TRUE(docs[0].IsEnableDoc());
  EXPECT_FALSE(docs[1].IsEnableDoc());
  EXPECT_FALSE(docs[2].IsEnableDoc());

  app.VisibleDocsRange(0, 1, 0);
  // Calls logged up to here are dropped, so the comparison covers the showing alone.
  app.ClearCalls();
  app.VisibleDocsRange(1, 2, 1);  // 1 was hidden, 2 was not
  EXPECT_EQ(app.GetCalls(),
            std::vector<std::string>{"OnCommand 10200 " + std::to_string(reinterpret_cast<unsigned long>(&docs[1]))});
  EXPECT_FALSE(docs[0].IsVisibleDoc());
  EXPECT_TRUE(docs[1].IsVisibleDoc());
  EXPECT_TRUE(app.IsDoc(&docs[2]));
  // A live document that was never added is unknown to the viewer; being in the list is what
  // counts.
  CPDDocument stranger;
  EXPECT_FALSE(app.IsDoc(&stranger));
}

}  // namespace
