// A viewer application for the document and page tests: present, so the
// code that asks whether there is one goes on, and answering nothing.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_doc_host.h"

namespace pdtest {

class NullDocHost : public PDDocHost {
 public:
  virtual ~NullDocHost() = default;
  int OnCommand(int, unsigned long) override { return 0; }
  void OnUpdatePageLayout(unsigned long) override {}
  void OnCurrentPageChanged(CPDDocument&) override {}
  void NotifyChangeDocPage(int, const void*) override {}
  CPDDoc* GetActiveDocument() const override { return nullptr; }
  bool IsInfoDoc(const CPDDoc*) const override { return false; }
  bool IsRovanta() const override { return false; }
  void SetAppFitToWindow(int) override {}
  void* GetValidWbHWnd() const override { return nullptr; }
  bool ImportPictureOrPdfFile(const wchar_t*, CPDDocument*) override { return false; }
  void SetLoadingMaxValue(int) override {}
  void LoadingIncrementBy(float) override {}
  int GetDeleteDocStatus() const override { return 0; }
  int GetExitMeetingFlag() const override { return 0; }
};

}  // namespace pdtest
