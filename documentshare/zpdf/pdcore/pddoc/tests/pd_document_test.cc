/*
 * Exercises a CPDDocument on its own: the values it starts with, the private files it makes and
 * removes, its page offset items and zoom contexts, the view it notifies and the child nodes it
 * owns, plus the CPDStack template by itself. Each test that builds a document first builds a
 * PDTempFolderScope, then compares the names the document hands out with what is on disk.
 * Destroying the document is itself a step under test, because its files and child nodes have to
 * go with it.
 */
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"
#include "documentshare/zpdf/pdcore/tests/pd_remote_view_log.h"

namespace {

TEST(PDDocumentTest, ValuesAfterConstruction) {
  // Declared ahead of the document and so destroyed after it: the document removes its files while
  // the folder scope is still alive. Keep this order in new tests.
  PDTempFolderScope tmp;
  CPDDocument doc;
  EXPECT_EQ(doc.GetPageCount(), 0u);
  EXPECT_EQ(doc.GetCurrentPagePos(), -1);
  EXPECT_EQ(doc.GetFocusPagePos(), -1);
  EXPECT_DOUBLE_EQ(doc.GetZoomContext().GetZoomFactor(), 1.0);
  EXPECT_EQ(doc.GetZoomContext().GetOrgX(), 0);
  EXPECT_EQ(doc.GetZoomContext().GetOrgY(), 0);
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), -1);
  EXPECT_EQ(doc.GetAppType(), 2);
  EXPECT_EQ(doc.GetRosterState(), 3);
  EXPECT_TRUE(doc.IsOpenedByMe());
  EXPECT_EQ(doc.IsShowAnimation(), 1);
  EXPECT_EQ(doc.GetSynchronizeFlag(), 1);
  EXPECT_EQ(doc.GetDocRecordFlags(), 33u);
  EXPECT_EQ(doc.GetPageOffsetItemCount(), 0);
  EXPECT_TRUE(doc.GetSlideStatusList().empty());
  EXPECT_EQ(doc.GetVersion(), 14);
  EXPECT_NE(doc.GetPDDocumentHeader(), nullptr);
  EXPECT_EQ(doc.GetObjectTableAvailable(), nullptr);
  EXPECT_EQ(doc.GetLargeObjectTableAvailable(), nullptr);
  // The page number reports "none" as -2 while the positions above use -1, so the two are not
  // interchangeable in comparisons.
  EXPECT_EQ(doc.GetCurrentPageNo(), -2);
  EXPECT_EQ(doc.GetNodeID(), doc.GetDocID());
  EXPECT_EQ(doc.GetRuntimeFont().GetDoc(), &doc);
  EXPECT_EQ(doc.GetUndoStack().GetCount(), 0);
}

TEST(PDDocumentTest, TwoDocumentsGetDistinctPrivateFilesGoneAfterDestroy) {
  PDTempFolderScope tmp;
  ASSERT_FALSE(tmp.Folder().empty());
  auto a = std::make_unique<CPDDocument>();
  auto b = std::make_unique<CPDDocument>();
  const std::wstring files[] = {a->GetTempFileName(), a->GetTempZdfFileName(), b->GetTempFileName(),
                                b->GetTempZdfFileName()};
  const std::wstring thumbA = a->GetThumbnailImageFileName(0);
  const std::wstring thumbB = b->GetThumbnailImageFileName(0);
  std::set<std::wstring> distinct(std::begin(files), std::end(files));
  distinct.insert(thumbA);
  distinct.insert(thumbB);
  // Two documents with two files and one thumbnail each make six names; a single shared name would
  // shrink the set to five.
  EXPECT_EQ(distinct.size(), 6u);
  for (const std::wstring& f : distinct) {
    // With a start position of 0, rfind() can match at index 0 alone, so this is a starts-with
    // check.
    EXPECT_EQ(PDUtf8(f).rfind(tmp.Folder() + "/", 0), 0u) << PDUtf8(f);
    EXPECT_TRUE(PDFileExists(f));
    EXPECT_EQ(PDFileMode(f), 0600u);
  }
  // The document id and the process id stay apart in the name.
  const std::string stem =
      tmp.Folder() + "/" + std::to_string(a->GetDocID()) + "-" + std::to_string(getpid()) + "-";
  // The dashes matter: document 1 in process 23 and document 12 in process 3 would both begin with
  // "123" without them, but give "1-23-" and "12-3-" here.
  EXPECT_EQ(PDUtf8(files[0]).rfind(stem, 0), 0u);
  EXPECT_EQ(PDUtf8(thumbA).rfind(tmp.Folder() + "/~tndpdtbn" + std::to_string(a->GetDocID()) + "-0-", 0),
            0u);
  a.reset();
  EXPECT_FALSE(PDFileExists(files[0]));
  EXPECT_FALSE(PDFileExists(files[1]));
  EXPECT_FALSE(PDFileExists(thumbA));
  // The other document's thumbnail of the same page is its own.
  EXPECT_TRUE(PDFileExists(thumbB));
  b.reset();
  EXPECT_TRUE(tmp.Files().empty());
}

TEST(PDDocumentTest, UnusableFolderFailsCleanly) {
  PDTempFolderScope tmp;
  // A folder others can read is not private: no temporary folder at all.
  const std::string name = "pddoc-open";
  ASSERT_TRUE(platform::paths::SetApplicationName(name));
  const std::string open = tmp.Base() + "/" + name + "-" + std::to_string(geteuid());
  ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
  // The mode given to mkdir() is reduced by the umask; with a umask of 077 the folder would end up
  // 0700 and count as private. chmod() sets 0755 whatever the umask is.
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  ASSERT_EQ(platform::paths::TemporaryItemsFolder(), "");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // An empty folder name could turn into a relative path, so the working directory is listed
  // before and after to show that no file landed there instead.
  const auto cwdBefore = PDTempFolderScope::List(cwd);
  {
    CPDDocument doc;
    EXPECT_TRUE(doc.GetTempFileName().empty());
    EXPECT_TRUE(doc.GetTempZdfFileName().empty());
    EXPECT_FALSE(doc.IsTempFileExist());
    EXPECT_EQ(doc.GetThumbnailImageFileName(1), nullptr);
    CPDObjectTable* table = doc.NewObjectTableAvailable();
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(doc.DumpObjectTableAvailable());
    EXPECT_EQ(doc.GetObjectTableAvailable(), table);  // stays open
    EXPECT_EQ(doc.GetSharingObjectTableCount(), 0);
  }
  EXPECT_TRUE(PDTempFolderScope::List(open).empty());
  EXPECT_EQ(PDTempFolderScope::List(cwd), cwdBefore);
}

TEST(PDDocumentTest, ThumbnailsAreRemovedThroughTheirEntries) {
  PDTempFolderScope tmp;
  CPDDocument doc;
  EXPECT_EQ(doc.DeleteThumbnailImageFile(4), nullptr);  // no entry: nothing
  const std::wstring name = doc.GetThumbnailImageFileName(4);
  EXPECT_EQ(doc.GetThumbnailImageFileName(4), name);  // the same entry again
  ASSERT_TRUE(PDFileExists(name));
  const wchar_t* again = doc.DeleteThumbnailImageFile(4);
  ASSERT_NE(again, nullptr);
  // Copying the returned text lets the comparison be by value rather than by pointer. Deletion
  // removes the file but keeps the entry, hence the count of 1 below.
  EXPECT_EQ(std::wstring(again), name);  // the name is kept for a new file
  EXPECT_FALSE(PDFileExists(name));
  EXPECT_EQ(doc.GetThumbnailEntryCount(), 1u);
  // A file the document never handed out is not its to remove.
  const std::string stranger = tmp.Folder() + "/~tndpdtbn" + std::to_string(doc.GetDocID()) + "5.tmp";
  { std::ofstream(stranger) << "x"; }
  doc.GetThumbnailImageFileName(7);
  doc.ClearAllThumbnailImageFile();
  // Clearing removes the files of pages 4 and 7 and keeps both entries. It works from the entries,
  // not from a name pattern, so the similarly named stranger survives.
  EXPECT_EQ(doc.GetThumbnailEntryCount(), 2u);
  EXPECT_EQ(tmp.Files().count("~tndpdtbn" + std::to_string(doc.GetDocID()) + "5.tmp"), 1u);
  // Page -1 addresses the whole list and drops the entries themselves, taking the count from 2 to
  // 0.
  doc.DeleteThumbnailImageFile(-1);
  EXPECT_EQ(doc.GetThumbnailEntryCount(), 0u);
}

TEST(PDDocumentTest, PageOffsetItemsAndZoomContexts) {
  PDTempFolderScope tmp;
  CPDDocument doc;
  tagPDPageOffsetItem* item = doc.AddPageOffsetItem(3);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->lPageOffset, -1);
  EXPECT_EQ(item->dwRecordFlags, 33u);
  EXPECT_FLOAT_EQ(item->oCurrentZoom.GetZoomFactor(), 1.0f);
  EXPECT_EQ(doc.GetPageOffsetItem(3), item);
  EXPECT_EQ(doc.GetPageOffsetItem(4), nullptr);
  EXPECT_TRUE(doc.IsPageOffsetItemExist(3));
  EXPECT_FALSE(doc.IsPageOffsetItemExist(4));
  EXPECT_EQ(doc.GetPageOffsetItemAt(0), item);
  EXPECT_EQ(doc.GetPageOffsetItemAt(1), nullptr);  // index == count
  EXPECT_EQ(doc.GetCurrentPageZoomContext(3), &item->oCurrentZoom);
  EXPECT_EQ(doc.GetFocusPageZoomContext(3), &item->oFocusZoom);
  // Pages without an item share one fallback context: page 4 and page 9 get the same pointer, so a
  // zoom set through one shows for the other.
  CPDZoomContext* own = doc.GetCurrentPageZoomContext(4);
  EXPECT_NE(own, &item->oCurrentZoom);
  EXPECT_NE(doc.GetFocusPageZoomContext(4), own);
  EXPECT_EQ(doc.GetCurrentPageZoomContext(9), own);
  item->pPageHeader = new CPDWbPageHeader();  // deleted with the items
  EXPECT_TRUE(doc.ClearAllPageOffsetItems());
  EXPECT_EQ(doc.GetPageOffsetItemCount(), 0);
}

TEST(PDDocumentTest, DocZoomFactorIsClamped) {
  PDTempFolderScope tmp;
  CPDDocument doc;
  const struct {
    double in, out;
  } cases[] = {{0.1, 0.25}, {0.25, 0.25}, {2.0, 2.0}, {4.0, 4.0}, {9.0, 4.0}, {-1.0, 4.0}};
  // The cases share one document and their order counts: -1.0 expects 4.0 because the 9.0 before
  // it left 4.0 in place. Clamping -1.0 would have given 0.25.
  for (const auto& c : cases) {
    doc.SetDocZoomFactor(c.in);
    EXPECT_DOUBLE_EQ(doc.GetZoomContext().GetZoomFactor(), c.out) << c.in;  // -1 is ignored
  }
}

TEST(PDDocumentTest, RosterStateGoesToTheSessionViewWhenItChanges) {
  PDTempFolderScope tmp;
  CPDDocument doc;
  RemoteViewLog view;
  doc.AddView(&view);
  doc.SetRosterState(3);  // unchanged: nothing passed on
  EXPECT_EQ(view.GetRosterState(), -1);
  doc.SetRosterState(5);
  EXPECT_EQ(view.GetRosterState(), 5);
  EXPECT_EQ(doc.GetRosterState(), 5);
  // The view is a local declared after the document and is destroyed first, so it has to be
  // detached before the scope ends.
  doc.RemoveView(&view);
}

TEST(PDDocumentTest, UndoStackGrowsByTenAndClearingDeletesEntries) {
  CPDStack<int, 10> stack;
  for (int i = 0; i < 11; ++i) stack.Push(i);
  // The eleventh push exceeds the first block of ten, so the capacity goes to 20. Pop() then
  // returns the newest value, 10, and RemoveAt(0) moves the rest down, which puts 1 at index 0.
  EXPECT_EQ(stack.GetCapacity(), 20);
  EXPECT_EQ(stack.ReadAt(0), 0);
  EXPECT_EQ(stack.Pop(), 10);
  EXPECT_TRUE(stack.RemoveAt(0));
  EXPECT_EQ(stack.ReadAt(0), 1);
  stack.RemoveAll();
  EXPECT_EQ(stack.GetCount(), 0);
  EXPECT_EQ(stack.GetCapacity(), 0);
}

TEST(PDDocumentTest, ChildNodesGoWithTheDocument) {
  PDTempFolderScope tmp;
  auto doc = std::make_unique<CPDDocument>();
  struct Child : CPDNodeBase {
    Child(CPDNodeBase* parent, int* gone) : CPDNodeBase(parent), m_gone(gone) {}
    ~Child() override { ++*m_gone; }
    int* m_gone;
  };
  int gone = 0;
  // No pointer is kept: the constructor enters the child in its parent's list, and the document
  // deletes it from there.
  new Child(doc.get(), &gone);
  new Child(doc.get(), &gone);
  EXPECT_EQ(doc->GetChildList().size(), 2u);
  doc.reset();
  EXPECT_EQ(gone, 2);
}

}  // namespace
