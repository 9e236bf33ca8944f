/*
 * Runs the virtual printer's install, uninstall, default-printer and job-count functions against a
 * fake print system, so no real queue is touched. A test scripts the fake's answers, calls the
 * function, then compares its result with what the fake recorded: requests sent, connections made,
 * saves done. That record grows over a whole test, so some checks count on from earlier steps and
 * others clear it first.
 */
#include "documentshare/pdui/pd_virtual_printer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/print/print_system.h"

namespace {

using platform::print::FakePrintSystem;
using platform::print::IppAttribute;
using G = IppAttribute::Group;
using T = IppAttribute::Type;

class VirtualPrinterTest : public ::testing::Test {
 protected:
  // The print system is process-wide and fake_ dies with the test, so TearDown has to take the
  // pointer out again before other code uses it.
  void SetUp() override { platform::print::PrintSystem::SetForTesting(&fake_); }
  void TearDown() override { platform::print::PrintSystem::SetForTesting(nullptr); }
  FakePrintSystem fake_;
};

// Order matters here: the tests compare attribute lists whole, and one reads index 2 as the
// printer's URI.
const std::vector<IppAttribute> kHead = {
    {G::kOperation, T::kCharset, "attributes-charset", "utf-8", 0},
    {G::kOperation, T::kLanguage, "attributes-natural-language", "en", 0},
    {G::kOperation, T::kUri, "printer-uri", "ipp://localhost/printers/Tandor_PDF_Printer", 0},
};

std::vector<IppAttribute> With(std::vector<IppAttribute> tail) {
  std::vector<IppAttribute> all = kHead;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

TEST_F(VirtualPrinterTest, InstallSendsDeviceDescriptionAndEnableEvenWhenOneFails) {
  fake_.statuses = {0x0400, std::nullopt, 0};  // the first fails, the second has no answer
  // Install answers 0 although two of its three requests went wrong: the result follows the
  // connection, as the -1 further down shows, not the single answers.
  EXPECT_EQ(InstallTandorPDFPrinter("/res/Tandor_PDF_Printer.ppd"), 0);
  EXPECT_EQ(fake_.connections, 1);
  ASSERT_EQ(fake_.sent.size(), 3u);
  for (const auto& r : fake_.sent) {
    EXPECT_EQ(r.operation, 0x4003);
    EXPECT_EQ(r.request_id, 1);
    EXPECT_EQ(r.resource, "/admin/");
  }
  EXPECT_EQ(fake_.sent[0].attributes, With({{G::kPrinter, T::kUri, "device-uri", "socket://127.0.0.1:9120", 0}}));
  EXPECT_EQ(fake_.sent[0].file, "");
  EXPECT_EQ(fake_.sent[1].attributes, kHead);
  EXPECT_EQ(fake_.sent[1].file, "/res/Tandor_PDF_Printer.ppd");
  EXPECT_EQ(fake_.sent[2].attributes, With({{G::kPrinter, T::kEnum, "printer-state", "", 3},
                                            {G::kPrinter, T::kBoolean, "printer-is-accepting-jobs", "", 1}}));

  fake_.connects = false;
  EXPECT_EQ(InstallTandorPDFPrinter("/x.ppd"), -1);
  EXPECT_EQ(UninstallTandorPDFPrinter(), -1);
  EXPECT_EQ(fake_.sent.size(), 3u);
}

TEST_F(VirtualPrinterTest, TheDeviceNamesTheListenersPort) {
  EXPECT_STREQ(TandorPDFPrinterDeviceFor(9120).c_str(), kTandorPDFPrinterDevice);
  EXPECT_EQ(TandorPDFPrinterDeviceFor(1), "socket://127.0.0.1:1");
  EXPECT_EQ(TandorPDFPrinterDeviceFor(65535), "socket://127.0.0.1:65535");
  EXPECT_EQ(InstallTandorPDFPrinter("/x.ppd", "socket://127.0.0.1:40123"), 0);
  ASSERT_FALSE(fake_.sent.empty());
  EXPECT_EQ(fake_.sent[0].attributes, With({{G::kPrinter, T::kUri, "device-uri", "socket://127.0.0.1:40123", 0}}));
}

TEST_F(VirtualPrinterTest, EachRequestJudgesItsAnswer) {
  auto server = fake_.Connect();
  struct Case {
    std::optional<int> status;
    int last_error;
    bool device_failed, file_failed;
  };
  // True means failure. Statuses 0 and 2 pass, 3 already fails. With no answer the device request
  // fails regardless, but the file request fails only when last_error is set: nullopt with 0 gives
  // true and false, nullopt with 3 gives true twice.
  const Case cases[] = {
      {0, 0, false, false},       {2, 0, false, false},        {3, 0, true, true},
      {0x0400, 0, true, true},    {std::nullopt, 0, true, false}, {std::nullopt, 3, true, true},
  };
  for (const Case& c : cases) {
    fake_.last_error = c.last_error;
    fake_.statuses = {c.status, c.status};
    EXPECT_EQ(set_printer_device(*server, "P", "socket://h"), c.device_failed);
    EXPECT_EQ(set_printer_file(*server, "P", "/f"), c.file_failed);
  }
  fake_.sent.clear();
  set_printer_device(*server, "P", "/x");
  // A device given as a bare path is sent with a scheme before it, so /x becomes file:/x.
  EXPECT_EQ(fake_.sent[0].attributes.back().text, "file:/x");
  EXPECT_EQ(fake_.sent[0].attributes[2].text, "ipp://localhost/printers/P");
  EXPECT_EQ(UninstallTandorPDFPrinter(), 0);
  EXPECT_EQ(fake_.sent.back().operation, 0x4004);
  EXPECT_EQ(fake_.sent.back().attributes, kHead);
}

TEST_F(VirtualPrinterTest, DefaultPrinterIsReadAndOnlyAKnownNameBecomesIt) {
  char saved[512];
  std::memset(saved, 0, sizeof saved);
  GetDefaultPrinter(saved, 511);
  EXPECT_STREQ(saved, "");  // none is the default: untouched
  fake_.destinations = {{"Office", "", false}, {"Home", "", true}, {"Home", "duplex", false}};
  GetDefaultPrinter(saved, 511);
  EXPECT_STREQ(saved, "Home");
  EXPECT_FALSE(SetDefaultPrinter("Nowhere"));
  EXPECT_FALSE(SetDefaultPrinter(nullptr));
  EXPECT_EQ(fake_.saves, 0);
  EXPECT_TRUE(SetDefaultPrinter("Office"));
  EXPECT_TRUE(fake_.destinations[0].is_default);
  EXPECT_FALSE(fake_.destinations[1].is_default);
  // The framework route changes nothing and answers true.
  EXPECT_TRUE(SetDefaultPrinter_10_5("Tandor_PDF_Printer"));
  EXPECT_EQ(fake_.saves, 1);
  // Starts non-null, so the null seen afterwards proves that the failed call cleared it.
  void* bundle = &saved;
  EXPECT_EQ(LoadFrameworkBundle("ApplicationServices.framework", &bundle), -4960);
  EXPECT_EQ(bundle, nullptr);
}

TEST_F(VirtualPrinterTest, JobsAreCountedOnTheQueueAndTheDescriptionSitsBesideTheCode) {
  fake_.jobs = {2};
  EXPECT_EQ(GetTandorPrintJobsCount(), 2);
  EXPECT_EQ(fake_.job_queries, std::vector<std::string>{"Tandor_PDF_Printer"});
  // The path is joined as text: the program's folder, then ../Resources, with the dots left
  // unresolved. A bare program name has no folder, so its result is relative.
  EXPECT_EQ(PDPrinterDescriptionPathFor("/opt/app/bin/player"), "/opt/app/bin/../Resources/Tandor_PDF_Printer.ppd");
  EXPECT_EQ(PDPrinterDescriptionPathFor("player"), "../Resources/Tandor_PDF_Printer.ppd");
  const std::string own = PDPrinterDescriptionPath();
  EXPECT_EQ(own.front(), '/');
  EXPECT_NE(own.find("/../Resources/Tandor_PDF_Printer.ppd"), std::string::npos);
}

}  // namespace
