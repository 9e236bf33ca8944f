/*
 * Hands the viewer read-only views of the archives a print job received, and registers the factory
 * that makes such jobs.
 */
#include "documentshare/pdui/pd_print_job_adapter.h"

#include <algorithm>

#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

// The view copies nothing and holds only while the job keeps the archive; an index out of range
// gives an empty view.
std::span<const uint8_t> CPDPrintJobAdapter::GetPageArchiveAt(int index) {
  CPDMemArchive* archive = m_job->GetPageArchiveAt(index);
  if (archive == nullptr || archive->GetBuffer() == nullptr) return {};
  const size_t size = static_cast<size_t>(std::max<long>(0, archive->GetArchiveSize()));
  return {archive->GetBuffer(), size};
}

void PDInstallPrintJobFactory(CPDMod& mod) {
  mod.GetApp().SetPrintJobFactory([] { return std::make_unique<CPDPrintJobAdapter>(); });
}
