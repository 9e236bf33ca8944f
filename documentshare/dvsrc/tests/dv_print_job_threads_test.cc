// The print job shared by the background step of printing by script and
// the main thread: ending the job while the step hands over its expected
// archive count never touches a freed job (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "documentshare/dvsrc/dv_print_job.h"
#include "platform/base/run_loop.h"

namespace {

// Plain fields on purpose: an unlocked access from the step would be a
// data race, and one after the job ended a use of freed memory.
class CountingJob : public IDvPrintJob {
 public:
  explicit CountingJob(std::atomic<int>* alive) : m_alive(alive) { ++*m_alive; }
  ~CountingJob() override { --*m_alive; }
  bool Initialize() override { return true; }
  int AEPrintFileToPdf(const std::string&) override { return 0; }
  int AEStartReadPDFFile() override { return 0; }
  int AECloseDocument() override {
    ++closed;
    return 0;
  }
  int GetPageArchiveCount() override { return 0; }
  std::span<const uint8_t> GetPageArchiveAt(int) override { return {}; }
  int GetPageCount() override { return 0; }
  int GetPrintJobsCount() override { return 0; }
  bool GetThreadState() override { return false; }
  void SetNeedArchiveCount(int count) override { need = count; }
  std::string GetImportFile() override { return {}; }
  void SetPrinterProxyPSN(pid_t) override {}

  int need = 1;
  int closed = 0;

 private:
  std::atomic<int>* m_alive;
};

TEST(DvPrintJobThreads, TheBackgroundStepAndAMainThreadCloseRace) {
  platform::RunLoop::ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  std::atomic<int> alive{0};
  CDvPrintJobHandle handle;
  CDvPrintStep step;
  std::vector<int> results;
  int handedOver = 0;
  for (int i = 0; i < 1000; ++i) {
    handle.Reset(std::make_unique<CountingJob>(&alive));
    DvScriptPrinter printer;
    printer.print = [](const std::wstring&) { return 0; };
    printer.expectedJobs = [i] { return 2 + i % 3; };
    step.Start(handle, std::move(printer), L"/docs/sheet.xls", loop, [&results](int r) { results.push_back(r); });
    // The main thread closes the document: the job is ended at once,
    // whichever side gets the lock first.
    if (i % 2 == 0) handle.With([](IDvPrintJob& job) { job.AECloseDocument(); });
    handle.Reset(nullptr);
    step.Join();
    EXPECT_FALSE(handle.HasJob());
    // When the step came first, the count reached the job before it ended;
    // either way no job outlives the close.
    EXPECT_EQ(alive.load(), 0);
    loop.RunUntilIdle();
  }
  // Each step's end reached the main loop once.
  EXPECT_EQ(results, std::vector<int>(1000, 0));
  // A job still held gets the count.
  auto job = std::make_unique<CountingJob>(&alive);
  CountingJob* held = job.get();
  handle.Reset(std::move(job));
  DvScriptPrinter printer;
  printer.print = [](const std::wstring&) { return 0; };
  printer.expectedJobs = [] { return 4; };
  step.Start(handle, std::move(printer), L"/docs/sheet.xls", loop, [](int) {});
  step.Join();
  handle.With([&handedOver](IDvPrintJob& j) { handedOver = static_cast<CountingJob&>(j).need; });
  EXPECT_EQ(handedOver, 4);
  EXPECT_EQ(held->need, 4);
  handle.Reset(nullptr);
  loop.RunUntilIdle();
  platform::RunLoop::ResetForTesting();
}

}  // namespace
