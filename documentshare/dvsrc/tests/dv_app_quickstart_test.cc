// Quick-start sharing: the page from a stored document or an empty one,
// held outside the document list; a second sharing only shows it again;
// its frame and its control properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

// Drives CDvApp's quick-start sharing end to end and checks it from three sides: the answer
// written into the request struct, the document state, and the messages the viewer sends. QsApp
// notes each UI message and each page layout command and then forwards them to the base class, so
// the real behaviour still runs. Callback plays the UI, collecting notification ids in the global
// g_ui, and the fixture supplies files in a temporary folder. Tests of control properties first
// build a page holding one named control, because a page shared without a file has none.
class QsApp : public CDvApp {
 public:
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    sent.emplace_back(code, value1, value2);
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  int OnCommand(int command, unsigned long value) override {
    if (command == 10138) {
      // For this command the value is the address of two 32-bit words: the document ID, then a
      // signed number. They are copied out here, so the record doesn't depend on the caller's
      // memory afterwards.
      const auto* r = reinterpret_cast<const uint32_t*>(value);
      layouts.emplace_back(r[0], static_cast<int32_t>(r[1]));
    }
    return CDvApp::OnCommand(command, value);
  }
  std::vector<std::tuple<int, long, long>> sent;
  std::vector<std::pair<uint32_t, int32_t>> layouts;
};

std::vector<unsigned int> g_ui;
// Answers go back through p1, whose type depends on the id: a string pointer for 6043, a 32-bit
// integer for 1504. The title is a literal, so the pointer handed out stays valid after the
// return. Other ids are only recorded.
void Callback(unsigned int id, long, long, void* p1, void*, void*, void*) {
  g_ui.push_back(id);
  if (id == 6043) *static_cast<const wchar_t**>(p1) = L"Schnellstart";
  if (id == 1504) *static_cast<int32_t*>(p1) = 1;  // the quick-start page may be shown
}

// A string object of the page holding text as UTF-16 units.
CPDStringObject* Utf16(const std::wstring& text, CPDDocument* doc) {
  auto* s = new CPDStringObject;
  s->SetPDDocument(doc);
  std::vector<unsigned char> bytes;
  for (wchar_t c : text) {
    // Low byte first, two bytes per character: 'C' (0x43) becomes 43 00. Bits above 16 are
    // dropped, so the text must stay within 16-bit characters.
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
  }
  s->SetPDStringObjectStru(tagPDStringObject{1, static_cast<uint32_t>(text.size())});
  // The length passed is in characters, not bytes: "Ctl1" gives 4 although the buffer holds 8
  // bytes.
  s->SetPDStringObjectExtraData(bytes.data(), 1, text.size());
  return s;
}

// Gives the object its document before the page takes it in, and returns the ID by which other
// objects refer to it.
uint32_t Add(CPDWbPage* page, CPDDocument* doc, CPDIDObject* obj, unsigned long set) {
  obj->SetPDDocument(doc);
  return static_cast<uint32_t>(page->AddObject(obj, set, 0));
}

// Page 0 of doc made anew with one shape group whose tag is the text
// button "Ctl1".
void PageWithTextButton(CPDDocument* doc) {
  auto* page = new CPDWbPage(doc);
  page->SetPageNo(0);
  doc->SetCurrentPage(page);
  doc->SetCurrentPagePos(0);
  auto* tag = new CPDTag;
  // The tag refers to its name and value strings by ID, so both must be on the page first. The
  // compiler may evaluate the two Add calls in either order; each ID still lands in its own
  // parameter.
  tag->SetIDs(Add(page, doc, Utf16(L"Tandor QS Text Button", doc), PDOBJSET_SHAREABLE),
              Add(page, doc, Utf16(L"%TNDQS_RUN_BGN%Ctl1%TNDQS_RUN_END%", doc), PDOBJSET_SHAREABLE));
  auto* tags = new CPDTags;
  tags->SetPDDocument(doc);
  tags->AddTag(tag);
  auto* group = new CPDShapeGroup;
  Add(page, doc, group, PDOBJSET_SHAPE_GROUP);
  // The links run from group to tag list to tag to strings, each by ID, so the list's ID can be
  // filled in only once the list has been added.
  group->GetPDShapeGroupStru().tagsID = Add(page, doc, tags, PDOBJSET_SHAREABLE);
  // Comes last, when the group's tag list and strings can all be reached.
  page->InitializeShapeGroup();
}

// The enabled flag of the control "Ctl1" on page 0; 9 when none answers.
int Enabled(CPDDocument* doc) {
  // 9 is neither off (0) nor on (1), so it also shows up if the getter reports success without
  // writing the flag.
  unsigned char on = 9;
  if (!doc->QsGetProperty(0, L"Ctl1", PDQS_ENABLED, &on)) return 9;
  return on;
}

class DvAppQuickStartTest : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp and destroyed after TearDown, so both resets run
  // while app exists. g_ui is global and would otherwise carry ids from one test into the next.
  void SetUp() override {
    CDvApp::Reset();
    g_ui.clear();
  }
  void TearDown() override { CDvApp::Reset(); }

  // A stored document of pages empty pages, written by our own writer.
  std::string Stored(const std::string& name, int pages) {
    const std::string path = tmp.Base() + "/" + name;
    // Widens byte by byte, which is right only for an ASCII path.
    const std::wstring wide(path.begin(), path.end());
    // A separate viewer owns the source document, so writing the file leaves no entries in app's
    // records. It is declared first and therefore outlives the document that points to it.
    CDvApp maker;
    CPDDocument source(&maker);
    for (int i = 0; i < pages; ++i) {
      source.NewPage();
      source.SaveImportingPage();
    }
    EXPECT_TRUE(source.Save(wide.c_str(), 0, nullptr));
    return path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = tmp.Base() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE can't be used in a function that returns a value, so the check below keeps a
    // failed open from reaching fwrite.
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }
  // The 1502 reports: (request address, a2).
  std::vector<std::pair<long, long>> Shared() const {
    std::vector<std::pair<long, long>> out;
    for (const auto& [code, v1, v2] : app.sent) {
      // The first value is the address of the caller's request struct, which lets a test tell
      // which request was answered.
      if (code == 161) out.emplace_back(v1, v2);
    }
    return out;
  }

  long Sent(int code) const {
    return std::count_if(app.sent.begin(), app.sent.end(), [&](const auto& m) { return std::get<0>(m) == code; });
  }

  // Declared before app, so the folder is removed only after the viewer has been destroyed.
  PDTempFolderScope tmp;
  QsApp app;
};

TEST_F(DvAppQuickStartTest, AnEmptyPageIsSharedOnceAndShownAgainAfter) {
  app.SetCallback(Callback);
  tagMacPDShareFileInfo info{nullptr, "Quick Start", 0, 0};
  app.ShareQuickStartWithoutHMFFile(&info);
  EXPECT_EQ(info.docID, 0xFFE0000u);
  CPDDocument* doc = app.GetDocByDocID(0xFFE0000);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc, app.GetQsDoc());
  EXPECT_EQ(app.GetDocumentCount(), 0);  // not in the document list
  EXPECT_EQ(doc->GetPageCount(), 1u);
  EXPECT_EQ(doc->GetCurrentPagePos(), 0);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->IsVisibleDoc());
  EXPECT_EQ(doc->GetExcludeView(), nullptr);
  // The UI's answer to 6043 replaces the title given in the request.
  EXPECT_EQ(std::wstring(doc->GetTabTitle()), L"Schnellstart");
  EXPECT_EQ(Shared(), (std::vector<std::pair<long, long>>{{reinterpret_cast<long>(&info), 1}}));
  EXPECT_EQ(Sent(1001), 1);  // its tab

  tagMacPDShareFileInfo again{nullptr, "Quick Start", 0, 0};
  app.ShareQuickStartWithoutHMFFile(&again);
  EXPECT_EQ(again.docID, 0xFFE0000u);
  EXPECT_EQ(app.GetQsDoc(), doc);
  EXPECT_EQ(doc->GetPageCount(), 1u);
  EXPECT_EQ(Shared().back(), std::make_pair(reinterpret_cast<long>(&again), 1L));
  EXPECT_EQ(Sent(1001), 2);
  app.ShareQuickStartWithoutHMFFile(nullptr);  // nothing to answer into
  app.SetCallback(nullptr);
}

TEST_F(DvAppQuickStartTest, AStoredDocumentIsOpenedOnceAndNotCheckedAgain) {
  const std::string path = Stored("start.hmf", 2);
  tagMacPDShareFileInfo info{path.c_str(), "Quick Start", 0, 0};
  app.ShareQuickStart(&info);
  EXPECT_EQ(info.docID, 0xFFE0000u);
  CPDDocument* doc = app.GetQsDoc();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetDocID(), 0xFFE0000u);
  EXPECT_EQ(doc->GetPageCount(), 2u);
  EXPECT_EQ(app.GetDocumentCount(), 0);
  EXPECT_EQ(std::wstring(doc->GetTabTitle()), L"Quick Start");  // no UI to localise it
  EXPECT_EQ(app.GetOpeningFileName(), L"start");
  EXPECT_EQ(app.GetOpeningFileExt(), L"hmf");
  EXPECT_EQ(Shared().size(), 1u);

  // The second sharing neither opens nor checks the file.
  tagMacPDShareFileInfo again{"/no/such/file.txt", "Quick Start", 0, 0};
  // The path here doesn't exist and has the wrong extension, so an answer with the same document
  // shows that the file was not looked at.
  app.ShareQuickStart(&again);
  EXPECT_EQ(again.docID, 0xFFE0000u);
  EXPECT_EQ(app.GetQsDoc(), doc);
  EXPECT_EQ(Shared().back(), std::make_pair(reinterpret_cast<long>(&again), 1L));
}

TEST_F(DvAppQuickStartTest, AFileThatIsNotAStoredDocumentSharesNothing) {
  const std::string stored = Stored("real.hmf", 1);
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"other extension", Write("start.txt", "ZPDF")},
      {"stored document under another name",
       [&] {
         std::FILE* in = std::fopen(stored.c_str(), "rb");
         std::string bytes;
         // fgetc's result stays an int so that a 0xFF byte isn't taken for EOF.
         for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
         std::fclose(in);
         return Write("real.pdf", bytes);
       }()},
      {"garbage named .hmf", Write("junk.hmf", std::string("not a document at all"))},
      {"missing file", tmp.Base() + "/gone.hmf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The ID starts as 0x1234, so reading 0 afterwards proves that a refused request is cleared
    // and not just left alone.
    tagMacPDShareFileInfo info{c.path.c_str(), "Quick Start", 0, 0x1234};
    app.ShareQuickStart(&info);
    EXPECT_EQ(info.docID, 0u);
    EXPECT_EQ(app.GetQsDoc(), nullptr);
    EXPECT_EQ(app.GetDocByDocID(0xFFE0000), nullptr);
    EXPECT_TRUE(Shared().empty());
  }
  tagMacPDShareFileInfo none{nullptr, "Quick Start", 0, 0x1234};
  app.ShareQuickStart(&none);
  EXPECT_EQ(none.docID, 0u);
  EXPECT_EQ(app.GetDocumentCount(), 0);
}

TEST_F(DvAppQuickStartTest, TheFrameLaysThePageOutOnlyWhenItChanges) {
  const Rect frame{10, 20, 610, 820};                   // top, left, bottom, right
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 0);  // no quick-start document yet
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  // Sharing has already caused layouts; without clearing them the counts below would be off.
  app.layouts.clear();  // its new page was laid out
  EXPECT_EQ(app.QsSetFrameSize(0x30000, &frame), 0);
  EXPECT_TRUE(app.layouts.empty());
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 1);
  ASSERT_EQ(app.layouts.size(), 1u);
  EXPECT_EQ(app.layouts[0], std::make_pair(0xFFE0000u, 2));
  const tagPDRect stored = app.GetQsDoc()->GetQsFrameSize();
  // Rect lists top before left, while the stored rectangle is compared by name: {10, 20, 610, 820}
  // is left 20, top 10, right 820, bottom 610.
  EXPECT_EQ(stored.left, 20);
  EXPECT_EQ(stored.top, 10);
  EXPECT_EQ(stored.right, 820);
  EXPECT_EQ(stored.bottom, 610);
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 0);
  EXPECT_EQ(app.layouts.size(), 1u);
  // Only the right edge moves, from 820 to 900, and that is enough for another layout.
  const Rect wider{10, 20, 610, 900};
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &wider), 1);
  EXPECT_EQ(app.layouts.size(), 2u);
}

TEST_F(DvAppQuickStartTest, PropertiesOfNoDocumentOrNoPageAnswerZero) {
  bool on = true;
  void* out = nullptr;
  EXPECT_EQ(app.QsSetProperty(0xFFE0000, 0, L"Button1", PDQS_ENABLED, &on), 0);
  EXPECT_EQ(app.QsGetProperty(0xFFE0000, 0, L"Button1", PDQS_ENABLED, &out), 0);
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  // The empty page has no controls; pages beyond 16 bits are no pages.
  for (long page : {0L, 1L, -1L, 0x10000L}) {
    SCOPED_TRACE(page);
    // 0x10000 has 16 zero low bits, so cutting it to 16 bits would turn it into page 0.
    EXPECT_EQ(app.QsSetProperty(0xFFE0000, page, L"Button1", PDQS_ENABLED, &on), 0);
    EXPECT_EQ(app.QsGetProperty(0xFFE0000, page, L"Button1", PDQS_TEXT, &out), 0);
  }
  EXPECT_EQ(app.QsGetProperty(0xFFE0000, 0, L"Button1", PDQS_TEXT, nullptr), 0);
  EXPECT_EQ(app.QsSetProperty(0xFFE0000, 0, nullptr, PDQS_ENABLED, &on), 0);
}

TEST_F(DvAppQuickStartTest, PlaybackSwitchesTheControlsOffAndOn) {
  EXPECT_EQ(app.QVX_EnableQuickStar(1), 0) << "no quick-start document";
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  CPDDocument* doc = app.GetQsDoc();
  ASSERT_NE(doc, nullptr);
  // The result tells whether a quick-start document exists, not whether a control changed.
  EXPECT_EQ(app.QVX_EnableQuickStar(0), 1) << "answered also when no control takes it";
  PageWithTextButton(doc);
  // Establishes that the control is found and starts enabled; a 9 would stop the test here.
  ASSERT_EQ(Enabled(doc), 1);
  EXPECT_EQ(app.QVX_EnableQuickStar(0), 1);
  EXPECT_EQ(Enabled(doc), 0);
  EXPECT_EQ(app.QVX_EnableQuickStar(1), 1);
  EXPECT_EQ(Enabled(doc), 1);
  EXPECT_EQ(app.QVX_EnableQuickStar(2), 1);
  EXPECT_EQ(Enabled(doc), 1) << "any non-zero byte is on";
}

TEST_F(DvAppQuickStartTest, ClosingTheShownQuickStartDocumentGoesBackToTheInformationDocument) {
  app.SetCallback(Callback);
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  ASSERT_NE(app.GetQsDoc(), nullptr);
  app.SwitchDocument(0xFFE0000, 1);
  ASSERT_EQ(CDvApp::GetActiveDoc().document, app.GetQsDoc());
  // Drops the ids from sharing and switching, so the positions compared below come from the close
  // alone.
  g_ui.clear();

  EXPECT_EQ(app.ClearCurrentDocument(0xFFE0000, 1), 1);
  EXPECT_EQ(app.GetQsDoc(), nullptr);
  EXPECT_EQ(app.GetDocByDocID(0xFFE0000), nullptr);
  EXPECT_EQ(app.QVX_EnableQuickStar(1), 0);
  // The UI closes its tab and forgets the page, in this order.
  const auto at = [](unsigned int id) { return std::find(g_ui.begin(), g_ui.end(), id) - g_ui.begin(); };
  // An id that was never sent yields the list's size, so both must be shown to be present before
  // their order means anything.
  ASSERT_LT(at(1010), static_cast<long>(g_ui.size()));
  ASSERT_LT(at(1505), static_cast<long>(g_ui.size()));
  EXPECT_LT(at(1010), at(1505));
  ASSERT_NE(CDvApp::GetActiveDoc().document, nullptr);
  EXPECT_EQ(CDvApp::GetActiveDoc().document->GetDocID(), 0x10000u);
  EXPECT_EQ(app.ClearCurrentDocument(0xFFE0000, 1), 0) << "closed once";

  // A new sharing builds a new page.
  tagMacPDShareFileInfo again{};
  app.ShareQuickStartWithoutHMFFile(&again);
  EXPECT_EQ(again.docID, 0xFFE0000u);
  ASSERT_NE(app.GetQsDoc(), nullptr);
  EXPECT_EQ(app.GetQsDoc()->GetPageCount(), 1u);
  app.SetCallback(nullptr);
}

TEST_F(DvAppQuickStartTest, ClosingAQuickStartDocumentInTheBackgroundKeepsTheShownOne) {
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  CPDDoc* shown = CDvApp::GetActiveDoc().document;
  // Sharing alone doesn't make the quick-start document the active one; the previous test needed
  // SwitchDocument for that.
  ASSERT_NE(shown, app.GetQsDoc());
  EXPECT_EQ(app.ClearCurrentDocument(0xFFE0000, 0), 1);
  EXPECT_EQ(app.GetQsDoc(), nullptr);
  EXPECT_EQ(CDvApp::GetActiveDoc().document, shown);
}

}  // namespace
