// The viewer's print job over the bridge's job, and the module's factory of
// it: an office document opened in the viewer is converted through the
// document driver and its printed pages become a document.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/pdui/pd_print_job_adapter.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "platform/gfx/pdf.h"
#include "platform/print/print_system.h"

namespace pdui_test {
namespace {

std::vector<uint8_t> PdfOfPages(int pages) {
  platform::gfx::PdfWriter writer;
  for (int i = 0; i < pages; ++i) writer.BeginPage(200, 100)->FillRect(platform::gfx::Rect(10, 10, 50, 20));
  return *writer.Finish();
}

class Folder {
 public:
  Folder() {
    m_path = (std::filesystem::temp_directory_path() / "qvx-adapter-XXXXXX").string();
    if (mkdtemp(m_path.data()) == nullptr) m_path.clear();
  }
  ~Folder() {
    if (!m_path.empty()) std::filesystem::remove_all(m_path);
  }
  std::string File(const std::string& name, const std::string& text) const {
    const std::string path = m_path + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

 private:
  std::string m_path;
};

class PrintJobAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::print::PrintSystem::SetForTesting(&server_);
    PDDocAppDriver::SetForTesting(&driver_);
  }
  void TearDown() override {
    PDDocAppDriver::SetForTesting(nullptr);
    platform::print::PrintSystem::SetForTesting(nullptr);
  }
  platform::print::FakePrintSystem server_;
  FakeDocAppDriver driver_;
  Folder folder_;
};

TEST_F(PrintJobAdapterTest, EveryCallReachesTheBridgesJob) {
  server_.connects = false;  // no print server: the job converts without a queue
  driver_.conversion = PdfOfPages(2);
  const std::string doc = folder_.File("Plan.docx", "the plan");
  CPDPrintJobAdapter job;
  ASSERT_TRUE(job.Initialize());
  EXPECT_TRUE(job.PrintsFileItself());
  EXPECT_EQ(job.AEPrintFileToPdf(doc), 0);
  EXPECT_EQ(job.GetImportFile(), doc);
  job.SetNeedArchiveCount(3);
  EXPECT_EQ(job.Job().GetNeedArchiveCount(), 3);
  job.SetPrinterProxyPSN(4242);
  EXPECT_EQ(job.GetPrinterProxyPSN(), 4242);

  EXPECT_EQ(job.AEStartReadPDFFile(), 0);
  job.Job().JoinListenerForTesting();
  EXPECT_FALSE(job.GetThreadState());
  ASSERT_EQ(job.GetPageArchiveCount(), 1);
  EXPECT_EQ(job.GetPageCount(), 2);
  // The bytes received, not the archive's padded buffer.
  const std::span<const uint8_t> pdf = job.GetPageArchiveAt(0);
  EXPECT_EQ(std::vector<uint8_t>(pdf.begin(), pdf.end()), driver_.conversion);
  EXPECT_TRUE(job.GetPageArchiveAt(1).empty());
  EXPECT_TRUE(job.GetPageArchiveAt(-1).empty());
  EXPECT_EQ(job.GetPrintJobsCount(), 0);
  job.AECloseDocument();
  EXPECT_TRUE(job.Job().GetWorkingCopy().empty());

  // With a print server the queue is there for printing by script.
  server_.connects = true;
  CPDPrintJobAdapter queued;
  ASSERT_TRUE(queued.Initialize());
  EXPECT_FALSE(queued.PrintsFileItself());
  queued.AECloseDocument();
}

// The viewer of the real module, through the bridge: an office document is
// converted, its pages imported into a document named after it, and the
// host told.
class ViewerPrintsTest : public PduiTest {
 protected:
  void SetUp() override {
    PduiTest::SetUp();
    CPDMod::SetFactoryForTesting(nullptr);
    platform::print::PrintSystem::SetForTesting(&server_);
    server_.connects = false;
    StartLive(&sink_);
    ASSERT_NE(Bundle()->GetPDMod(), nullptr);
  }
  void TearDown() override {
    PduiTest::TearDown();
    PDDocAppDriver::SetForTesting(nullptr);
    platform::print::PrintSystem::SetForTesting(nullptr);
  }
  CDvApp& Viewer() { return Bundle()->GetPDMod()->GetApp(); }
  // Opens path in the viewer, waits for the conversion's end and runs the
  // main loop, where the pages are imported.
  int OpenAndConvert(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    const int opened = Viewer().OpenDocument(wide.c_str(), nullptr, nullptr, 1, 0, 0, 0);
    DvPrintJob().With([](IDvPrintJob& job) {
      if (auto* adapter = dynamic_cast<CPDPrintJobAdapter*>(&job)) adapter->Job().JoinListenerForTesting();
    });
    platform::RunLoop::Current().RunUntilIdle();
    return opened;
  }
  // The id of the listed document of that title, 0 when none.
  unsigned long DocumentTitled(const std::string& title) {
    CPDMod* mod = Bundle()->GetPDMod();
    for (int i = 0; i < Viewer().GetDocumentCount(); ++i) {
      const unsigned long id = mod->GetDocIDByIndex(i);
      if (id != 0 && mod->GetDocTitle(static_cast<int>(id)) == title) return id;
    }
    return 0;
  }
  long Pages(unsigned long id) { return Viewer().GetPageCount(static_cast<int>(id)); }
  bool HostHeard(const std::string& line) const {
    for (const std::string& l : sink_.log)
      if (l.rfind(line, 0) == 0) return true;
    return false;
  }

  platform::print::FakePrintSystem server_;
  SinkFake sink_;
  Folder folder_;
};

TEST_F(ViewerPrintsTest, AnOfficeDocumentBecomesADocumentOfItsPrintedPages) {
  FakeDocAppDriver driver;
  driver.conversion = PdfOfPages(3);
  PDDocAppDriver::SetForTesting(&driver);
  const std::string path = folder_.File("Plan.docx", "the plan");
  EXPECT_EQ(OpenAndConvert(path), 2);  // converting
  ASSERT_FALSE(driver.calls.empty());
  EXPECT_EQ(driver.calls[0].rfind("ConvertToPdf 3 ", 0), 0u) << driver.calls[0];
  const unsigned long doc = DocumentTitled("Plan");
  ASSERT_NE(doc, 0u);
  EXPECT_EQ(Pages(doc), 3);
  EXPECT_TRUE(HostHeard("notify 1520"));
  EXPECT_TRUE(HostHeard("notify 1522"));
  EXPECT_FALSE(DvPrintJob().HasJob());
  EXPECT_FALSE(Viewer().GetOpeningDocStatus());
}

TEST_F(ViewerPrintsTest, WithoutAnApplicationForTheDocumentNothingIsConverted) {
  FakeDocAppDriver driver;
  driver.installed.clear();
  PDDocAppDriver::SetForTesting(&driver);
  const std::string path = folder_.File("Plan.docx", "the plan");
  EXPECT_EQ(OpenAndConvert(path), 1);  // a failure that was reported
  EXPECT_EQ(DocumentTitled("Plan"), 0u);
  EXPECT_FALSE(DvPrintJob().HasJob());
  EXPECT_FALSE(HostHeard("notify 1520"));
  for (const std::string& c : driver.calls) EXPECT_EQ(c.rfind("ConvertToPdf", 0), std::string::npos) << c;
}

// LibreOffice itself, started by the driver with an argument vector.
TEST_F(ViewerPrintsTest, LibreOfficeConvertsATextFileIntoPages) {
  if (LibreOfficeDriver::FindSoffice().empty()) GTEST_SKIP() << "LibreOffice is not installed";
  LibreOfficeDriver office;
  PDDocAppDriver::SetForTesting(&office);
  const std::string path = folder_.File("notes.txt", "First line of the notes.\fSecond page of the notes.\n");
  EXPECT_EQ(OpenAndConvert(path), 2);
  const unsigned long doc = DocumentTitled("notes");
  ASSERT_NE(doc, 0u);
  EXPECT_GE(Pages(doc), 1);
  EXPECT_TRUE(HostHeard("notify 1520"));
}

}  // namespace
}  // namespace pdui_test
