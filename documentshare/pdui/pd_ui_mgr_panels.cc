// The UI manager's advance panel and loading indicator operations.
#include "documentshare/pdui/pd_ui_mgr.h"

namespace {
CPDAdvancePanel* AdvancePanelOf(CPDContainerControl* control) {
  return control ? control->GetPDAdvancePanel() : nullptr;
}
}  // namespace

int CPDUIMgr::PDStartAdvancePage() {
  if (CPDAdvancePanel* panel = AdvancePanelOf(m_pContainerControl.get())) {
    panel->SetFloatingPanel(true);
    panel->makeKeyAndOrderFront();
  }
  return 0;
}

int CPDUIMgr::EnableAdvancePageDlg() {
  if (CPDAdvancePanel* panel = AdvancePanelOf(m_pContainerControl.get())) {
    panel->OnStart();
    panel->orderOut();
  }
  return 0;
}

int CPDUIMgr::CloseAdvancePageDlg() {
  EndModalSession(4);
  if (CPDAdvancePanel* panel = AdvancePanelOf(m_pContainerControl.get())) panel->OnClose();
  return 0;
}

int CPDUIMgr::OnResetSpareTime(long seconds) {
  if (CPDAdvancePanel* panel = AdvancePanelOf(m_pContainerControl.get())) panel->ResetSpareTime(seconds);
  return 0;
}

void CPDUIMgr::CreateLoadingIndicator(bool hidden) {
  if (m_pLoadingIndicator) return;
  CPdCanvasView* canvas = GetWbCanvas();
  if (!canvas) return;
  m_pLoadingIndicator = std::make_unique<PDLoadingIndicatorController>();
  PDLoadingIndicatorBackgroundView* view = m_pLoadingIndicator->view();
  view->SetFrame(canvas->bounds());
  view->SetHidden(hidden);
  canvas->AddSubview(view);
}

int CPDUIMgr::ShowLoadingIndicator(bool show) {
  if (show) {
    CreateLoadingIndicator(false);
    if (m_pLoadingIndicator) m_pLoadingIndicator->view()->SetHidden(false);
  } else if (m_pLoadingIndicator) {
    m_pLoadingIndicator->view()->SetHidden(true);
  }
  return 0;
}

int CPDUIMgr::SetLoadingFileName(const char* path) {
  CreateLoadingIndicator(true);
  if (!m_pLoadingIndicator) return 0;
  m_pLoadingIndicator->setFileName(path ? path : "");
  m_pLoadingIndicator->setImportProgress(0);
  return 0;
}

int CPDUIMgr::SetLoadingStatus(const char* text) {
  if (m_pLoadingIndicator) m_pLoadingIndicator->setLoadStatus(text ? text : "");
  return 0;
}

int CPDUIMgr::SetIndeterminate(bool on) {
  if (m_pLoadingIndicator) m_pLoadingIndicator->setIndeterminate(on);
  return 0;
}

int CPDUIMgr::SetMaxValue(double max) {
  if (m_pLoadingIndicator) m_pLoadingIndicator->setMaxValue(max);
  return 0;
}

int CPDUIMgr::SetImportProgress(double value) {
  if (m_pLoadingIndicator) m_pLoadingIndicator->setImportProgress(value);
  return 0;
}

int CPDUIMgr::IncrementBy(double delta) {
  if (m_pLoadingIndicator) m_pLoadingIndicator->incrementBy(delta);
  return 0;
}

int CPDUIMgr::DestoryLoadingIndicator() {
  m_pLoadingIndicator.reset();  // takes its view off the canvas
  return 0;
}
