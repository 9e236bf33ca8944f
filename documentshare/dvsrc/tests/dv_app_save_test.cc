// Saving documents: in place, through the save panel, every document into
// a folder, and the files the converter is given; free space and write
// faults.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "documentshare/dvsrc/tests/dv_app_ui_fake.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_kinds.h"
#include "documentshare/zpdf/pdcore/tests/pd_doc_test_util.h"

namespace {

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") out.insert(name);
    }
    ::closedir(d);
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class DvAppSaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { PDPageRegisterKinds(); }
  void SetUp() override {
    CDvApp::Reset();
    // The documents' own temporary files live in the base; the saves go
    // below a folder of their own.
    root = tmp.Base() + "/out";
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    saveFolder = root + "/save";
    ASSERT_EQ(::mkdir(saveFolder.c_str(), 0700), 0);
  }
  void TearDown() override { CDvApp::Reset(); }

  // The UI's save panel answers with this file; the name request answers
  // the way the UI bridge does (name plus ".hmf" in the folder).
  void AnswerPanel(const std::string& path, bool pdf, int answer = 1) {
    app.answer = [this, path, pdf, answer](unsigned int id, long, void* p1, void* p2, void* result, void* p3) {
      auto* file = static_cast<tagPDSaveFile*>(p1);
      if (id == 6020) {
        file->strPath = path;
        file->bPDF = pdf;
        *static_cast<int32_t*>(result) = answer;
      } else if (id == 6030) {
        file->strPath = std::string(static_cast<const char*>(p2)) + "/" + static_cast<const char*>(p3) + ".hmf";
        names.emplace_back(static_cast<const char*>(p3));
        *static_cast<int32_t*>(result) = 1;
      } else if (id == 6095) {
        *static_cast<uint8_t*>(result) = isPdf ? 1 : 0;
      }
    };
  }
  std::vector<std::string> AlertTexts() const {
    std::vector<std::string> out;
    for (const DvUiNote& n : app.With(6021)) out.push_back(n.text);
    return out;
  }

  PDTempFolderScope tmp;
  std::string root;
  std::string saveFolder;
  DvUiFakeApp app;
  std::vector<std::string> names;
  bool isPdf = false;
};

TEST(DvSafeFileName, EveryTitleBecomesOneComponent) {
  const std::string longTitle(300, 'a');
  const std::string wide = std::string(199, 'b') + "\xC3\xA9" + "c";  // an é across the cut
  struct Case {
    std::string title;
    std::string name;
  } cases[] = {
      {"Quarterly report", "Quarterly report"},
      {"../x", ".._x"},
      {"/etc/y", "_etc_y"},
      {"", "Document"},
      {".", "Document"},
      {"..", "Document"},
      {"a\nb\x01", "a_b_"},
      {longTitle, std::string(CDvApp::kMaxSaveNameBytes, 'a')},
      {wide, std::string(199, 'b')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDvApp::SafeFileNameComponent(c.title), c.name) << c.title;
  }
}

TEST_F(DvAppSaveTest, HostileTabTitlesStayInsideTheSaveFolder) {
  const std::string longTitle(300, 'L');
  const char* titles[] = {"../x", "/etc/y", "", longTitle.c_str()};
  for (const char* title : titles) {
    CPDDocument* doc = DvMakeDocWithPages(app, 1);
    doc->SetTabTitle(PDUTF16String(title, 1).c_str());
  }
  AnswerPanel("", false);
  EXPECT_EQ(app.SaveAllFiles(saveFolder.c_str(), CDvApp::kSaveFileTypeHMF), 1);

  const std::set<std::string> expected = {".._x.hmf", "_etc_y.hmf", "Document.hmf",
                                          std::string(CDvApp::kMaxSaveNameBytes, 'L') + ".hmf"};
  EXPECT_EQ(Entries(saveFolder), expected);
  EXPECT_EQ(Entries(root), (std::set<std::string>{"save"}));
  for (unsigned short i = 0; i < app.GetDocumentCount(); ++i) {
    CPDDocument* doc = app.GetDocumentAt(i);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::string(PDUTF16String(doc->GetPathName()).toUTF8()).rfind(saveFolder + "/", 0), 0u);
  }
}

TEST_F(DvAppSaveTest, AnAnswerOutsideTheFolderIsNotWritten) {
  CPDDocument* doc = DvMakeDocWithPages(app, 1);
  doc->SetTabTitle(L"notes");
  doc->SetModifiedFlag(1);
  const std::string outside = root + "/escaped.hmf";
  app.answer = [&](unsigned int id, long, void* p1, void*, void* result, void*) {
    if (id != 6030) return;
    static_cast<tagPDSaveFile*>(p1)->strPath = outside;
    *static_cast<int32_t*>(result) = 1;
  };
  EXPECT_EQ(app.SaveAllFiles(saveFolder.c_str(), CDvApp::kSaveFileTypeHMF), 1);
  EXPECT_FALSE(PDFileExists(PDUTF16String(outside, 1)));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(app.SaveAsForPDF(static_cast<int>(doc->GetDocID()), saveFolder.c_str(), "notes", "/tmp/n.pdf"), 0);
  EXPECT_FALSE(PDFileExists(PDUTF16String(outside, 1)));
}

// A write that fails part way (the file-size limit stops it) leaves the
// old file as it was and the document modified, on its old path.
TEST_F(DvAppSaveTest, AFailedWriteKeepsTheOldFileAndTheModifiedDocument) {
  const std::string path = saveFolder + "/kept.hmf";
  WriteAll(path, "old");
  CPDDocument* doc = DvMakeDocWithPages(app, 3);
  doc->SetPathName(PDUTF16String(path, 1).c_str());
  doc->SetModifiedFlag(1);
  app.SetActiveDoc({true, 0, 0, doc});
  AnswerPanel("", false);

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const sighandler_t oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 40;  // less than the header
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = app.FileSave(0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(PDUTF16String(doc->GetPathName()).toUTF8(), path);
  EXPECT_EQ(Entries(saveFolder), (std::set<std::string>{"kept.hmf"}));

  // Without the limit the same save goes through.
  EXPECT_EQ(app.FileSave(0), 1);
  EXPECT_EQ(ReadAll(path).substr(0, 4), "ZPDF");
  EXPECT_FALSE(doc->IsModified());
}

// Takes from the calling thread (for good) the capabilities by which root
// writes files whatever their modes; false when it cannot.
bool DropFilePermissionOverrides() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    data[cap / 32].effective &= ~(1u << (cap % 32));
    data[cap / 32].permitted &= ~(1u << (cap % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// A modified document whose file may not be written is not written: the
// user is told and asked for another place, where it is saved.
TEST_F(DvAppSaveTest, AFileThatMayNotBeWrittenIsSavedElsewhereThroughThePanel) {
  const std::string path = saveFolder + "/locked.hmf";
  WriteAll(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  CPDDocument* doc = DvMakeDocWithPages(app, 2);
  doc->SetPathName(PDUTF16String(path, 1).c_str());
  doc->SetModifiedFlag(1);
  app.SetActiveDoc({true, 0, 0, doc});
  const std::string elsewhere = saveFolder + "/elsewhere.hmf";
  AnswerPanel(elsewhere, false);

  // On a thread of its own, which can lose root's overrides and end, so
  // that the rest of the tests keep them.
  bool dropped = false, denied = false;
  int result = -1;
  std::thread saver([&] {
    dropped = DropFilePermissionOverrides();
    if (!dropped) return;
    denied = ::access(path.c_str(), W_OK) != 0;
    result = app.FileSave(0);
  });
  saver.join();
  if (!dropped || !denied) GTEST_SKIP() << "the file permissions cannot be enforced here";

  EXPECT_EQ(result, 1);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"You don't have permission to save this file!"});
  EXPECT_EQ(app.With(6020).size(), 1u);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(ReadAll(elsewhere).substr(0, 4), "ZPDF");
  EXPECT_EQ(PDUTF16String(doc->GetPathName()).toUTF8(), elsewhere);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DvAppSaveTest, FreeSpaceMustCoverTheDocument) {
  CPDDocument* doc = DvMakeDocWithPages(app, 2);
  const int64_t size = static_cast<int64_t>(doc->GetDocumentTotalSize());
  app.SetActiveDoc({true, 0, 0, doc});
  const std::string path = saveFolder + "/sized.hmf";
  AnswerPanel(path, false);
  struct Case {
    int64_t free;
    int result;
    bool written;
  } cases[] = {
      {size - 1, 0, false},
      {-1, 0, false},  // the free space cannot be read
      {size, 1, true},
  };
  for (const Case& c : cases) {
    app.notes.clear();
    app.freeBytes = c.free;
    EXPECT_EQ(app.FileSaveAs(), c.result) << c.free;
    EXPECT_EQ(PDFileExists(PDUTF16String(path, 1)), c.written) << c.free;
    EXPECT_EQ(AlertTexts(), c.written ? std::vector<std::string>{}
                                      : std::vector<std::string>{"Not enough space on destination disk."})
        << c.free;
  }
}

TEST_F(DvAppSaveTest, AFailedSaveAsIsNotReportedAsDone) {
  CPDDocument* doc = DvMakeDocWithPages(app, 1);
  doc->SetModifiedFlag(1);
  app.SetActiveDoc({true, 0, 0, doc});
  app.freeBytes = int64_t(1) << 40;
  AnswerPanel(root + "/no-such-folder/doc.hmf", false);
  EXPECT_EQ(app.FileSaveAs(), 0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(AlertTexts().empty());
  // Cancelling the panel is not a failure.
  AnswerPanel("", false, 0);
  EXPECT_EQ(app.FileSaveAs(), 1);
}

TEST_F(DvAppSaveTest, AFolderThatIsNotThereIsAFullDisk) {
  DvMakeDocWithPages(app, 1)->SetTabTitle(L"a");
  DvMakeDocWithPages(app, 1)->SetTabTitle(L"b");
  AnswerPanel("", false);
  EXPECT_EQ(app.SaveAllFiles((root + "/missing").c_str(), CDvApp::kSaveFileTypeHMF), 0);
  // The loop stops at the first document.
  EXPECT_EQ(names, (std::vector<std::string>{"a"}));
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Not enough space on destination disk."}));
}

TEST_F(DvAppSaveTest, FileSaveCases) {
  CPDDocument* doc = DvMakeDocWithPages(app, 1);
  app.SetActiveDoc({true, 0, 0, doc});
  const std::string path = saveFolder + "/doc.hmf";

  // Unmodified, with a file: nothing written.
  WriteAll(path, "old");
  doc->SetPathName(PDUTF16String(path, 1).c_str());
  doc->SetModifiedFlag(0);
  AnswerPanel("", false);
  EXPECT_EQ(app.FileSave(0), 0);
  EXPECT_EQ(ReadAll(path), "old");

  // A document opened from a PDF: the UI saves it as PDF.
  isPdf = true;
  app.notes.clear();
  EXPECT_EQ(app.FileSave(static_cast<int>(doc->GetDocID())), 1);
  ASSERT_EQ(app.With(6041).size(), 1u);
  EXPECT_EQ(app.With(6041)[0].text, path);
  EXPECT_EQ(app.With(6041)[0].value1, static_cast<long>(doc->GetDocID()));
  isPdf = false;

  // No path, panel cancelled.
  doc->SetPathName(L"");
  AnswerPanel(path, false, 0);
  EXPECT_EQ(app.FileSave(0), 0);

  // No path, the panel chose a file: saved, named and clean.
  ::unlink(path.c_str());
  doc->SetModifiedFlag(1);
  AnswerPanel(path, false);
  EXPECT_EQ(app.FileSave(0), 1);
  EXPECT_EQ(ReadAll(path).substr(0, 4), "ZPDF");
  EXPECT_EQ(PDUTF16String(doc->GetPathName()).toUTF8(), path);
  EXPECT_FALSE(doc->IsModified());

  // No callback: the panel's preset -1 is not a choice.
  doc->SetPathName(L"");
  app.answer = nullptr;
  EXPECT_EQ(app.FileSave(0), 0);
}

TEST_F(DvAppSaveTest, ThePanelsPdfChoiceGoesToTheUi) {
  CPDDocument* doc = DvMakeDocWithPages(app, 1);
  doc->SetModifiedFlag(1);
  app.SetActiveDoc({true, 0, 0, doc});
  const std::string pdf = saveFolder + "/out.pdf";
  AnswerPanel(pdf, true);
  EXPECT_EQ(app.FileSaveAs(), 1);
  ASSERT_EQ(app.With(6041).size(), 1u);
  EXPECT_EQ(app.With(6041)[0].text, pdf);
  EXPECT_TRUE(Entries(saveFolder).empty());
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(DvAppSaveTest, TheConvertersFilesLeaveTheDocumentAsItWas) {
  CPDDocument* doc = DvMakeDocWithPages(app, 1);
  doc->SetTabTitle(L"../deck");
  doc->SetModifiedFlag(1);
  doc->SetPathName(L"/original/deck.hmf");
  AnswerPanel("", false);
  const std::string pdfFolder = root + "/pdf";
  EXPECT_EQ(app.SaveAllFilesForPDF(saveFolder.c_str(), pdfFolder.c_str()), 1);
  EXPECT_EQ(Entries(saveFolder), (std::set<std::string>{".._deck.hmf"}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(std::wstring(doc->GetPathName()), L"/original/deck.hmf");

  EXPECT_EQ(app.SaveAsForPDF(static_cast<int>(doc->GetDocID()), saveFolder.c_str(), nullptr, "/x/deck.pdf"), 1);
  EXPECT_EQ(Entries(saveFolder), (std::set<std::string>{".._deck.hmf"}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(std::wstring(doc->GetPathName()), L"/original/deck.hmf");
}

TEST_F(DvAppSaveTest, SaveAllAsPdfAsksTheUi) {
  DvMakeDocWithPages(app, 1);
  EXPECT_EQ(app.SaveAllFiles(saveFolder.c_str(), CDvApp::kSaveFileTypePDF), 1);
  ASSERT_EQ(app.With(6042).size(), 1u);
  EXPECT_EQ(app.With(6042)[0].text, saveFolder);
  EXPECT_TRUE(Entries(saveFolder).empty());
}

TEST_F(DvAppSaveTest, MediaDocumentsAreCopiedOnlyByTheirPresenter) {
  CPDDocument* media = app.CreateDocument(0, false);
  media->OnSetAppType(4);
  media->SetTabTitle(L"clip");
  media->SetOriginalFileName(PDUTF16String("/movies/clip.mp4", 1));
  AnswerPanel("", false);
  EXPECT_EQ(app.SaveAllFiles(saveFolder.c_str(), CDvApp::kSaveFileTypeHMF), 1);
  EXPECT_TRUE(app.copies.empty());
  EXPECT_TRUE(names.empty());

  CDvSessionCtrlContext::ResetForTesting();
  media->SetPresenter(1);
  EXPECT_EQ(app.SaveAllFiles(saveFolder.c_str(), CDvApp::kSaveFileTypeHMF), 1);
  EXPECT_EQ(app.copies, (std::vector<std::string>{"/movies/clip.mp4 -> " + saveFolder + " / clip"}));
  EXPECT_TRUE(names.empty());
  CDvSessionCtrlContext::ResetForTesting();
}

TEST_F(DvAppSaveTest, SaveAllStateLooksAtDocumentsInOrder) {
  CDvSessionCtrlContext::ResetForTesting();
  CPDDocument* empty = app.CreateDocument(0, false);
  CPDDocument* modified = DvMakeDocWithPages(app, 1);
  modified->SetPresenter(1);  // the presenter holds the save right
  modified->SetModifiedFlag(1);
  // The first document has no page: 0 even though a later one is modified.
  EXPECT_EQ(app.GetSaveAllFileState(), 0);
  app.ClearCurrentDocument(empty->GetDocID(), 1);
  EXPECT_EQ(app.GetSaveAllFileState(), 1);
  // Unmodified without a file: nothing to save.
  modified->SetModifiedFlag(0);
  EXPECT_EQ(app.GetSaveAllFileState(), 0);
  // Unmodified with a file that opens.
  const std::string path = saveFolder + "/there.hmf";
  WriteAll(path, "x");
  modified->SetPathName(PDUTF16String(path, 1).c_str());
  EXPECT_EQ(app.GetSaveAllFileState(), 1);
  // An attendee holds no save right by default.
  modified->SetPresenter(0);
  EXPECT_EQ(app.GetSaveAllFileState(), 0);
  CDvSessionCtrlContext::ResetForTesting();
}

}  // namespace
