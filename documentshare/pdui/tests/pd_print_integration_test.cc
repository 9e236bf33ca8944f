// Print to PDF end to end: a private print server (its own configuration
// and spool folders, a loopback port, stopped by its pid), the queue
// installed through our own requests, LibreOffice without a display
// printing a text document and a presentation to it, and the pages arriving
// through the listener. A missing package fails the test by name.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/tests/loopback_port.h"
#include "documentshare/pdui/tests/print_end_watch.h"

#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_print_job.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "platform/base/notification_center.h"
#include "platform/base/testing/child_process.h"
#include "platform/base/testing/private_print_server.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/pdf.h"

namespace {

using qvx_testing::RunToEnd;

using namespace std::chrono_literals;


class PrintIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, const char*> needed[] = {
        {"/usr/sbin/cupsd", "cups-daemon"},
        {"/usr/lib/cups/backend/socket", "cups"},
        {"/usr/lib/libreoffice/program/libswlo.so", "libreoffice-writer-nogui"},
        {"/usr/lib/libreoffice/program/libsdlo.so", "libreoffice-impress-nogui"},
    };
    for (const auto& [file, package] : needed)
      ASSERT_EQ(access(file, R_OK), 0) << "the Debian package " << package << " is not installed (no " << file << ")";
    soffice_ = LibreOfficeDriver::FindSoffice();
    ASSERT_FALSE(soffice_.empty()) << "soffice is not on the PATH (libreoffice-writer-nogui)";

    std::string error;
    ASSERT_TRUE(cups_.Start({}, &error)) << error;
    do listener_port_ = pdui_test::FreeLoopbackPort();
    while (listener_port_ == cups_.port());
    root_ = cups_.root();
    setenv("CUPS_SERVER", cups_.address().c_str(), 1);
    ends_ = std::make_unique<pdui_test::PrintEndWatch>();
  }
  void TearDown() override {
    ends_.reset();
    unsetenv("CUPS_SERVER");
    cups_.Stop();
  }
  std::string Log() { return cups_.Log(); }
  bool WaitForEnd(int count, std::chrono::seconds limit) {
    return ends_->WaitFor(count, limit);
  }
  // Prints document through the queue; the pages that arrived.
  int PrintAndCount(const std::string& document, int endsBefore, std::string* firstPagePixels) {
    CAEPrintFile job;
    CAEPrintFile::ListenerOptions options;
    options.printerDescription = std::string(QVX_PDUI_SOURCE_DIR) + "/resources/Tandor_PDF_Printer.ppd";
    // A port of its own: the fixed one is the host's, and another process
    // there (a second suite, a running player) may hold it or send to it.
    options.port = listener_port_;
    job.SetListenerOptionsForTesting(options);
    EXPECT_TRUE(job.Initialize());
    EXPECT_TRUE(job.IsQueueInstalled());
    EXPECT_EQ(job.AEPrintFileToPdf(document), 0);
    job.AEStartReadPDFFile();
    const bool ended = WaitForEnd(endsBefore + 1, 180s);
    EXPECT_TRUE(ended) << "no print data arrived: " << Log();
    int pages = ended ? job.GetPageCount() : 0;
    if (ended && job.GetPageArchiveCount() == 1 && firstPagePixels) {
      CPDMemArchive* a = job.GetPageArchiveAt(0);
      const auto doc = platform::gfx::PdfDocument::FromData(
          std::span<const uint8_t>(a->GetBuffer(), size_t(a->GetArchiveSize())));
      if (doc) {
        platform::gfx::BitmapContext back(400, 560);
        back.SetFillColor(platform::gfx::Color::White());
        back.FillRect(platform::gfx::Rect(0, 0, 400, 560));
        back.DrawPdfPage(*doc, 0, platform::gfx::Rect(0, 0, 400, 560));
        const platform::gfx::Image img = back.ToImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x)
            if (img.PixelAt(x, y).r < 230) ++dark;  // ink of the small text
        *firstPagePixels = std::to_string(dark);
      }
    }
    job.AECloseDocument();
    return pages;
  }

  std::string soffice_;
  qvx_testing::PrivatePrintServer cups_;
  std::string root_;            // the server's folder, for the test's files too
  uint16_t listener_port_ = 0;  // where the queue sends the job
  std::unique_ptr<pdui_test::PrintEndWatch> ends_;
};

TEST_F(PrintIntegrationTest, ATextDocumentAndAPresentationArriveAsPdfPages) {
  const std::string text = root_ + "/notes.txt";
  {
    std::ofstream out(text);
    for (int i = 0; i < 80; ++i) out << "Line " << i << " of the meeting notes, printed to PDF.\n";
  }
  std::string dark;
  EXPECT_GE(PrintAndCount(text, 0, &dark), 1);
  EXPECT_NE(dark, "0") << "the page came back blank";

  // A presentation made by the office suite itself from a flat one.
  const std::string flat = root_ + "/deck.fodp";
  std::ofstream(flat)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
         "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
         "<office:body><office:presentation>"
         "<draw:page draw:name=\"one\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
         "svg:height=\"5cm\"><draw:text-box><text:p>First slide</text:p></draw:text-box></draw:frame></draw:page>"
         "<draw:page draw:name=\"two\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
         "svg:height=\"5cm\"><draw:text-box><text:p>Second slide</text:p></draw:text-box></draw:frame></draw:page>"
         "</office:presentation></office:body></office:document>\n";
  const std::string profile = root_ + "/profile";
  ASSERT_EQ(RunToEnd({soffice_, "--headless", "--norestore", "-env:UserInstallation=file://" + profile, "--convert-to",
                 "pptx", "--outdir", root_, flat}),
            0);
  ASSERT_TRUE(std::filesystem::exists(root_ + "/deck.pptx"));
  EXPECT_GE(PrintAndCount(root_ + "/deck.pptx", 1, nullptr), 2);
}

}  // namespace
