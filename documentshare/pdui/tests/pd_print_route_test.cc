#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_print_job.h"
#include "platform/print/print_system.h"

extern char** environ;

namespace {

class PrintRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::print::PrintSystem::SetForTesting(&server_);
    PDDocAppDriver::SetForTesting(&driver_);
    CAEPrintFile::ResetWorkingCopyCounterForTesting();
    dir_ = (std::filesystem::temp_directory_path() / "qvx-route-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override {
    PDDocAppDriver::SetForTesting(nullptr);
    platform::print::PrintSystem::SetForTesting(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Document(const std::string& name, const std::string& text = "the user's document") {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A child that waits to be ended.
  static pid_t Child() {
    pid_t pid = 0;
    char sleep_path[] = "/bin/sleep", seconds[] = "60";
    char* argv[] = {sleep_path, seconds, nullptr};
    EXPECT_EQ(posix_spawn(&pid, sleep_path, nullptr, nullptr, argv, environ), 0);
    return pid;
  }

  platform::print::FakePrintSystem server_;
  FakeDocAppDriver driver_;
  std::string dir_;
};

TEST(DocAppKindTest, TheKindFollowsTheExtension) {
  const std::pair<const char*, PDDocAppKind> cases[] = {
      {"a.KEY", kPDAppKeynote}, {"a.txt", kPDAppTextEdit}, {"a.rtf", kPDAppTextEdit}, {"a.pptx", kPDAppPowerPoint},
      {"a.pps", kPDAppPowerPoint}, {"a.Doc", kPDAppWord}, {"a.xlsx", kPDAppExcel}, {"a.pdf", kPDAppNone},
      {"noext", kPDAppNone}, {"a.key.old", kPDAppNone},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(PDDocAppKindOf(path), kind) << path;
}

TEST_F(PrintRouteTest, WorkingCopiesAreNumberedInAPrivateFolderEvenAfterAFailure) {
  const std::string doc = Document("Plan.docx");
  driver_.codes["Open"] = 98;
  {
    CAEPrintFile job;
    EXPECT_EQ(job.AEPrintFileToPdf(doc), 98);
    EXPECT_EQ(std::filesystem::path(job.GetWorkingCopy()).filename(), "tnd_pd_vp_temp00001");
  }
  driver_.codes.clear();
  CAEPrintFile job;
  EXPECT_EQ(job.AEPrintFileToPdf(doc), 0);
  const std::string copy = job.GetWorkingCopy();
  EXPECT_EQ(std::filesystem::path(copy).filename(), "tnd_pd_vp_temp00002");
  EXPECT_EQ(Read(copy), "the user's document");
  struct stat st;
  ASSERT_EQ(stat(CAEPrintFile::WorkingCopyFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(driver_.calls.back(), "PrintToQueue 3 " + copy + " Tandor_PDF_Printer");
  EXPECT_EQ(job.GetImportFile(), doc);
  job.AECloseDocument();
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(Read(doc), "the user's document");  // only read
}

TEST_F(PrintRouteTest, AWorkbookSetsItsSheetsAndThePendingAnswerBeforeItPrints) {
  driver_.sheets = 3;
  CAEPrintFile job;
  int neededAtPrint = 0;
  bool pendingAtPrint = false;
  driver_.on_print = [&] {
    neededAtPrint = job.GetNeedArchiveCount();
    pendingAtPrint = job.GetXLSEventFlag();
  };
  EXPECT_EQ(job.AEPrintFileToPdf(Document("Budget.xlsx")), 0);
  EXPECT_EQ(neededAtPrint, 3);
  EXPECT_TRUE(pendingAtPrint);
}

TEST_F(PrintRouteTest, CodesOfTheRoutes) {
  struct Case {
    const char* name;
    const char* failing;
    int code;
    int result;
  };
  const Case cases[] = {
      {"a.txt", "", 0, 0},           {"a.txt", "Open", 98, 98},          {"a.key", "Open", 101, 101},
      {"a.txt", "PrintToQueue", 102, 102}, {"a.key", "PrintToQueue", 103, 103}, {"a.ppt", "Open", 104, 104},
      {"a.doc", "PrintToQueue", 102, 0},  // an office print's answer comes later
      {"a.pdf", "", 0, -1},
  };
  for (const Case& c : cases) {
    driver_.codes.clear();
    if (*c.failing) driver_.codes[c.failing] = c.code;
    CAEPrintFile job;
    EXPECT_EQ(job.AEPrintFileToPdf(Document(c.name)), c.result) << c.name << " " << c.failing;
  }
  driver_.installed = {kPDAppKeynote};
  CAEPrintFile job;
  EXPECT_EQ(job.AEPrintFileToPdf(Document("a.docx")), 100);
  EXPECT_TRUE(job.GetImportFile().empty());
}

TEST_F(PrintRouteTest, OnlyTheApplicationTheJobLaunchedIsEnded) {
  const pid_t already = Child();
  const pid_t launched = Child();
  driver_.running[kPDAppWord] = already;
  driver_.launches = launched;
  {
    CAEPrintFile job;
    EXPECT_EQ(job.AEPrintFileToPdf(Document("a.doc")), 0);
    job.AECloseDocument();  // Word was running: closed unsaved, not ended
  }
  EXPECT_EQ(waitpid(already, nullptr, WNOHANG), 0);
  {
    CAEPrintFile job;
    EXPECT_EQ(job.AEPrintFileToPdf(Document("a.txt")), 0);  // TextEdit is launched
    job.AECloseDocument();
  }
  int status = 0;
  EXPECT_EQ(waitpid(launched, &status, 0), launched);
  EXPECT_TRUE(WIFSIGNALED(status));
  kill(already, SIGTERM);
  waitpid(already, nullptr, 0);
}

TEST_F(PrintRouteTest, TheCloseStepRunsOnceWhenListenerAndMainThreadRace) {
  driver_.running[kPDAppPowerPoint] = 1;  // running: no launch
  for (int round = 0; round < 20; ++round) {
    driver_.calls.clear();
    CAEPrintFile job;
    ASSERT_EQ(job.AEPrintFileToPdf(Document("deck.ppt")), 0);
    std::thread listener([&] { job.AECloseAppOnly(); });
    job.AECloseDocument();
    listener.join();
    int closes = 0;
    for (const std::string& c : driver_.calls)
      if (c.rfind("CloseUnsaved", 0) == 0) ++closes;
    EXPECT_EQ(closes, 1);
  }
}

}  // namespace
