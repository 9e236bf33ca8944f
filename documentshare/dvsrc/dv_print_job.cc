/*
 * Holds the process's print job behind a mutex and prints by script on a separate thread that
 * reaches the job through that handle. The result returns as a task on the run loop, so done runs
 * there and not on the printing thread.
 */
#include "documentshare/dvsrc/dv_print_job.h"

#include <utility>

#include "platform/base/run_loop.h"

void CDvPrintJobHandle::Reset(std::unique_ptr<IDvPrintJob> job) {
  // Declared outside the locked block so that the old job's destructor runs after the mutex is
  // free.
  std::unique_ptr<IDvPrintJob> old;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    old = std::move(m_job);
    m_job = std::move(job);
  }
}

std::unique_ptr<IDvPrintJob> CDvPrintJobHandle::Take() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::move(m_job);
}

bool CDvPrintJobHandle::HasJob() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_job != nullptr;
}

bool CDvPrintJobHandle::With(const std::function<void(IDvPrintJob&)>& fn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_job == nullptr) return false;
  // The mutex is held and not recursive, so fn must not call back into this handle.
  fn(*m_job);
  return true;
}

CDvPrintJobHandle& DvPrintJob() {
  static CDvPrintJobHandle handle;
  return handle;
}

DvPrintEventHandlers& DvPrintHandlers() {
  static DvPrintEventHandlers handlers;
  return handlers;
}

void DvResetPrintJobForTesting() {
  DvPrintJob().Reset(nullptr);
  DvPrintHandlers() = DvPrintEventHandlers{};
}

void CDvPrintStep::Start(CDvPrintJobHandle& handle, DvScriptPrinter printer, std::wstring path,
                         platform::RunLoop& loop, std::function<void(int)> done) {
  // Assigning to a std::thread that is still joinable would terminate the process.
  Join();
  m_thread = std::thread([&handle, printer = std::move(printer), path = std::move(path), &loop,
                          done = std::move(done)]() mutable {
    const int result = printer.print ? printer.print(path) : -1;
    const int count = printer.expectedJobs ? printer.expectedJobs() : 0;
    handle.With([count](IDvPrintJob& job) { job.SetNeedArchiveCount(count); });
    loop.PostTask([done = std::move(done), result] {
      if (done) done(result);
    });
  });
}

void CDvPrintStep::Join() {
  if (m_thread.joinable()) m_thread.join();
}
