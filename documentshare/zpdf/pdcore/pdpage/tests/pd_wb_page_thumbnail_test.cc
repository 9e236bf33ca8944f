// The page's thumbnail files: names, queries that create nothing, and the
// writer's file (record then rows, 0600, in the private folder).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "platform/gfx/bitmap_context.h"

namespace {

// A missing name becomes an empty string, so tests can compare names without handling null.
std::string Utf8(const wchar_t* s) { return s != nullptr ? PDUTF16String(s).toUTF8() : std::string(); }

// The temporary folder is set up before the document and removed after it, and the page goes
// before the document it points to, because members are destroyed in reverse order.
class PDWbPageThumbnailTest : public ::testing::Test {
 protected:
  // Each call destroys the page made by the one before, so an earlier reference must not be used
  // again.
  CPDWbPage& Page(unsigned long docID, unsigned short pageNo) {
    doc.SetDocID(docID);
    page = std::make_unique<CPDWbPage>(&doc);
    page->SetPageNo(pageNo);
    return *page;
  }
  PDTempFolderScope tmp;
  CPDDocument doc;
  std::unique_ptr<CPDWbPage> page;
};

// Documents 1 and 12 with pages 23 and 3 would both give 123 if the numbers were joined without
// the hyphen.
TEST_F(PDWbPageThumbnailTest, NamesSeparateDocumentAndPageAndQueriesCreateNothing) {
  const std::string a = Utf8(Page(1, 23).GetThumbnailImageFileName());
  const std::string b = Utf8(Page(12, 3).GetThumbnailImageFileName());
  EXPECT_EQ(a, tmp.Folder() + "/~tndpdtbn1-23.tmp");
  EXPECT_EQ(b, tmp.Folder() + "/~tndpdtbn12-3.tmp");
  const std::set<std::string> before = tmp.Files();
  EXPECT_FALSE(page->IsThumbnailImageFileExist());
  EXPECT_TRUE(page->IsThumbnailImageFileEmpty());
  page->DeleteThumbnailImageFile();
  EXPECT_EQ(tmp.Files(), before);
}

TEST_F(PDWbPageThumbnailTest, WithoutTheFolderThereIsNoName) {
  // A plain file where the private folder would be makes it unusable.
  const std::string leaf = tmp.Folder().substr(tmp.Folder().rfind('/'));
  const std::string base = tmp.Base() + "/blocked";
  ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
  FILE* f = std::fopen((base + leaf).c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  // The reset comes after the variable is changed, so that the folder is worked out from the new
  // base.
  platform::paths::ResetForTesting();
  ASSERT_EQ(platform::paths::TemporaryItemsFolder(), "");
  CPDWbPage& p = Page(1, 2);
  EXPECT_EQ(p.GetThumbnailImageFileName(), nullptr);
  EXPECT_FALSE(p.IsThumbnailImageFileExist());
  EXPECT_TRUE(p.IsThumbnailImageFileEmpty());
}

TEST_F(PDWbPageThumbnailTest, AHundredBySeventyFiveThumbnailIsTheRecordThenItsRows) {
  CPDWbPage& p = Page(5, 0);
  const std::string name = Utf8(doc.GetThumbnailImageFileName(0));
  ASSERT_FALSE(name.empty());
  BitmapInfo info{};
  info.width = 100;
  info.height = 75;
  info.rest[0] = 0xAB;
  std::vector<unsigned char> rows(100 * 4 * 75);
  // The pattern repeats every 256 bytes while a row has 400, so neighbouring rows differ and a
  // shifted or swapped row would show.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(i * 7);
  ASSERT_TRUE(p.WriteThumbnailImageFile(info, rows.data(), 0));
  const std::vector<unsigned char> file = PDReadFileBytes(PDUTF16String(name, 1));
  // A record of 40 bytes, then 100 * 75 pixels of 4 bytes each.
  ASSERT_EQ(file.size(), 40u + 30000u);
  EXPECT_EQ(PDLe32(file, 0), 100u);
  EXPECT_EQ(PDLe32(file, 4), 75u);
  EXPECT_EQ(file[8], 0xAB);
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), file.begin() + 40));
  EXPECT_EQ(PDFileMode(PDUTF16String(name, 1)), 0600u);
  EXPECT_EQ(name.rfind(tmp.Folder() + "/", 0), 0u);

  // A drawn bitmap goes the same way.
  platform::gfx::BitmapContext bitmap(3, 2);
  ASSERT_TRUE(p.WriteThumbnailImageFile(bitmap, 0));
  const std::vector<unsigned char> drawn = PDReadFileBytes(PDUTF16String(name, 1));
  // 3 * 2 pixels of 4 bytes make 24, at 12 bytes a row.
  EXPECT_EQ(drawn.size(), 40u + 24u);
  EXPECT_EQ(PDLe32(drawn, 16), 12u);  // bytes per row
}

TEST_F(PDWbPageThumbnailTest, RefusedWritesLeaveNoFile) {
  CPDWbPage& p = Page(5, 0);
  // 16 bytes are just enough for a 2 x 2 image; the oversized case must be refused before any row
  // is read, as its pixels would take nearly 2^64 bytes.
  std::vector<unsigned char> rows(16);
  struct Case {
    const char* name;
    int32_t width, height;
    int pageIndex;
  };
  const Case cases[] = {
      {"no name for the page", 2, 2, 7},
      {"zero width", 0, 2, 0},
      {"negative height", 2, -1, 0},
      {"too many pixels", 0x7FFFFFFF, 0x7FFFFFFF, 0},
  };
  const std::string name = Utf8(doc.GetThumbnailImageFileName(0));
  ::unlink(name.c_str());
  // Taken after the unlink, so a file left by a refused write shows as a difference, whatever its
  // name.
  const std::set<std::string> before = tmp.Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapInfo info{};
    info.width = c.width;
    info.height = c.height;
    EXPECT_FALSE(p.WriteThumbnailImageFile(info, rows.data(), c.pageIndex));
    EXPECT_EQ(tmp.Files(), before);
  }
  // A page without a document has no file name to write to.
  CPDWbPage orphan(nullptr);
  BitmapInfo info{};
  info.width = info.height = 2;
  EXPECT_FALSE(orphan.WriteThumbnailImageFile(info, rows.data(), 0));
}

}  // namespace
