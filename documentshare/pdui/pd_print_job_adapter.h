// The viewer's print job over the UI bridge's one: each call goes to the
// CAEPrintFile it owns; the received archives are handed out as views of
// the bytes received (not the archive's padded buffer). Printing by script
// needs the job's print queue; without one (no print server) the job
// prints the file itself, converting it without a queue.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <span>
#include <string>

#include "documentshare/dvsrc/dv_print_job.h"
#include "documentshare/pdui/pd_print_job.h"

class CPDMod;

class CPDPrintJobAdapter : public IDvPrintJob {
 public:
  CPDPrintJobAdapter() : m_job(std::make_unique<CAEPrintFile>()) {}
  explicit CPDPrintJobAdapter(std::unique_ptr<CAEPrintFile> job) : m_job(std::move(job)) {}

  bool Initialize() override { return m_job->Initialize(); }
  int AEPrintFileToPdf(const std::string& path) override { return m_job->AEPrintFileToPdf(path); }
  int AEStartReadPDFFile() override { return m_job->AEStartReadPDFFile(); }
  int AECloseDocument() override { return m_job->AECloseDocument(); }
  int GetPageArchiveCount() override { return m_job->GetPageArchiveCount(); }
  std::span<const uint8_t> GetPageArchiveAt(int index) override;
  int GetPageCount() override { return m_job->GetPageCount(); }
  int GetPrintJobsCount() override { return CAEPrintFile::GetPrintJobsCount(); }
  bool GetThreadState() override { return m_job->GetThreadState(); }
  void SetNeedArchiveCount(int count) override { m_job->SetNeedArchiveCount(count); }
  std::string GetImportFile() override { return m_job->GetImportFile(); }
  void SetPrinterProxyPSN(pid_t process) override { m_proxy = process; }
  bool PrintsFileItself() override { return !m_job->IsQueueInstalled(); }

  CAEPrintFile& Job() { return *m_job; }
  pid_t GetPrinterProxyPSN() const { return m_proxy; }

 private:
  std::unique_ptr<CAEPrintFile> m_job;
  std::atomic<pid_t> m_proxy{0};
};

// Gives the module's viewer the factory of these jobs.
void PDInstallPrintJobFactory(CPDMod& mod);
