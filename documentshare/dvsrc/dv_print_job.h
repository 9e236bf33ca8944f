// The viewer's side of a print-to-PDF job: what it asks of the job (the
// print queue, the printing application and the listener that collects the
// printed PDF data), the one process-wide job behind a locked handle, and
// the background step of printing by script.
//
// Only the main thread creates and ends the job. The background step reaches
// it through the same handle, under its lock, so ending the job while that
// step hands over its expected archive count never touches a freed job.
// The job's end reports and the application-launched reports reach the
// viewer as tasks posted to the main run loop.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace platform {
class RunLoop;
}

// One print job as the viewer drives it.
class IDvPrintJob {
 public:
  virtual ~IDvPrintJob() = default;
  // Installs the virtual printer; false when it cannot.
  virtual bool Initialize() = 0;
  // Has the file's application print it to the virtual printer: 0 started,
  // 100 no application for the file, any other value a failure.
  virtual int AEPrintFileToPdf(const std::string& path) = 0;
  // Drops old archives and starts the listener.
  virtual int AEStartReadPDFFile() = 0;
  // Closes the printed document in its application and removes the printer.
  virtual int AECloseDocument() = 0;
  virtual int GetPageArchiveCount() = 0;
  // The PDF bytes of one received print job; empty out of range. The bytes
  // stay the job's.
  virtual std::span<const uint8_t> GetPageArchiveAt(int index) = 0;
  // Total PDF pages over every archive.
  virtual int GetPageCount() = 0;
  virtual int GetPrintJobsCount() = 0;
  // True while the listener runs.
  virtual bool GetThreadState() = 0;
  virtual void SetNeedArchiveCount(int count) = 0;
  // The file the job prints ("" when printed by script).
  virtual std::string GetImportFile() = 0;
  virtual void SetPrinterProxyPSN(pid_t process) = 0;
  // True when printing by script could not reach the job (it has no print
  // queue): the job then prints the file itself.
  virtual bool PrintsFileItself() { return false; }
};

// Owns at most one job; every access holds the lock.
class CDvPrintJobHandle {
 public:
  CDvPrintJobHandle() = default;
  CDvPrintJobHandle(const CDvPrintJobHandle&) = delete;
  CDvPrintJobHandle& operator=(const CDvPrintJobHandle&) = delete;

  // Puts job in place of the one held; the old job is destroyed after the
  // lock is released, so its own threads may finish without it.
  void Reset(std::unique_ptr<IDvPrintJob> job);
  // Takes the job out; later accesses find none.
  std::unique_ptr<IDvPrintJob> Take();
  bool HasJob() const;
  // Runs fn on the job under the lock; false (fn not run) without a job.
  bool With(const std::function<void(IDvPrintJob&)>& fn);

 private:
  mutable std::mutex m_mutex;
  std::unique_ptr<IDvPrintJob> m_job;
};

// The process's one print job (null inside when none runs).
CDvPrintJobHandle& DvPrintJob();

// The two event handlers a conversion installs on the main run loop: the
// print-finished handler and the application-launched handler. A report
// that arrives while its handler is not installed is dropped.
struct DvPrintEventHandlers {
  bool archive = false;       // print-finished
  bool printerProxy = false;  // application launched
};
DvPrintEventHandlers& DvPrintHandlers();
// Defined with the viewer. Any thread: posts the job's end to the main run loop.
void DvPostPrintFinishedEvent();
// Any thread: posts that an application was launched, with its process
// and bundle path.
void DvPostAppLaunchedEvent(pid_t process, const std::string& bundlePath);
// No job, no handler installed.
void DvResetPrintJobForTesting();

// What printing by script asks of the UI: the print (0 started, 100 no
// application, other failure) and the number of print jobs to expect.
struct DvScriptPrinter {
  std::function<int(const std::wstring& path)> print;
  std::function<int()> expectedJobs;
};

// The background step of printing by script, on a thread of its own:
// prints, hands the expected job count to the job when one is still held,
// then posts done(result) to loop. Destruction waits for the step.
class CDvPrintStep {
 public:
  CDvPrintStep() = default;
  CDvPrintStep(const CDvPrintStep&) = delete;
  CDvPrintStep& operator=(const CDvPrintStep&) = delete;
  ~CDvPrintStep() { Join(); }

  // Waits for a step still running first.
  void Start(CDvPrintJobHandle& handle, DvScriptPrinter printer, std::wstring path, platform::RunLoop& loop,
             std::function<void(int result)> done);
  void Join();

 private:
  std::thread m_thread;
};
