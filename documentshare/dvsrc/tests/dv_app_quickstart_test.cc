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
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_tags.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

class QsApp : public CDvApp {
 public:
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    sent.emplace_back(code, value1, value2);
    return CDvApp::SendUiMessage(code, value1, value2, data);
  }
  int OnCommand(int command, unsigned long value) override {
    if (command == 10138) {
      const auto* r = reinterpret_cast<const uint32_t*>(value);
      layouts.emplace_back(r[0], static_cast<int32_t>(r[1]));
    }
    return CDvApp::OnCommand(command, value);
  }
  std::vector<std::tuple<int, long, long>> sent;
  std::vector<std::pair<uint32_t, int32_t>> layouts;
};

std::vector<unsigned int> g_ui;
void Callback(unsigned int id, long, long, void* p1, void*, void*, void*) {
  g_ui.push_back(id);
  if (id == 6043) *static_cast<const wchar_t**>(p1) = L"Schnellstart";
}

class DvAppQuickStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDvApp::Reset();
    g_ui.clear();
  }
  void TearDown() override { CDvApp::Reset(); }

  // A stored document of pages empty pages, written by our own writer.
  std::string Stored(const std::string& name, int pages) {
    const std::string path = tmp.Base() + "/" + name;
    const std::wstring wide(path.begin(), path.end());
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
      if (code == 161) out.emplace_back(v1, v2);
    }
    return out;
  }

  long Sent(int code) const {
    return std::count_if(app.sent.begin(), app.sent.end(), [&](const auto& m) { return std::get<0>(m) == code; });
  }

  PDTempFolderScope tmp;
  QsApp app;
};

TEST_F(DvAppQuickStartTest, AnEmptyPageIsSharedOnceAndShownAgainAfter) {
  app.CreateViews();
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
      {"stored document under another name", [&] {
         std::FILE* in = std::fopen(stored.c_str(), "rb");
         std::string bytes;
         for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
         std::fclose(in);
         return Write("real.pdf", bytes);
       }()},
      {"garbage named .hmf", Write("junk.hmf", std::string("not a document at all"))},
      {"missing file", tmp.Base() + "/gone.hmf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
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
  const Rect frame{10, 20, 610, 820};  // top, left, bottom, right
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 0);  // no quick-start document yet
  tagMacPDShareFileInfo info{};
  app.ShareQuickStartWithoutHMFFile(&info);
  app.layouts.clear();  // its new page was laid out
  EXPECT_EQ(app.QsSetFrameSize(0x30000, &frame), 0);
  EXPECT_TRUE(app.layouts.empty());
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 1);
  ASSERT_EQ(app.layouts.size(), 1u);
  EXPECT_EQ(app.layouts[0], std::make_pair(0xFFE0000u, 2));
  const tagPDRect stored = app.GetQsDoc()->GetQsFrameSize();
  EXPECT_EQ(stored.left, 20);
  EXPECT_EQ(stored.top, 10);
  EXPECT_EQ(stored.right, 820);
  EXPECT_EQ(stored.bottom, 610);
  EXPECT_EQ(app.QsSetFrameSize(0xFFE0000, &frame), 0);
  EXPECT_EQ(app.layouts.size(), 1u);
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
    EXPECT_EQ(app.QsSetProperty(0xFFE0000, page, L"Button1", PDQS_ENABLED, &on), 0);
    EXPECT_EQ(app.QsGetProperty(0xFFE0000, page, L"Button1", PDQS_TEXT, &out), 0);
  }
  EXPECT_EQ(app.QsGetProperty(0xFFE0000, 0, L"Button1", PDQS_TEXT, nullptr), 0);
  EXPECT_EQ(app.QsSetProperty(0xFFE0000, 0, nullptr, PDQS_ENABLED, &on), 0);
}

}  // namespace
