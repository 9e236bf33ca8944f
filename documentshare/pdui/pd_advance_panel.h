// The automatic page advance panel: the interval (minutes:seconds), a
// stepper that moves the shown time, "return to the first page at the
// end", Start/Stop and Cancel. While the advance runs, a one-second timer
// in the common run-loop mode (so it also fires inside modal runs and
// control tracking) drives the viewer's advance through the facade, and
// the viewer reports the remaining time back into the field.
#pragma once

#include <memory>

#include "documentshare/pdui/pd_advance_format.h"
#include "platform/base/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

// The interval field: a click makes it the window's first responder.
class CPDAdvanceTimeField : public platform::ui::TextField {
 public:
  using TextField::TextField;
  bool MouseDown(const platform::ui::MouseEvent& e) override;
};

class CPDAdvancePanel {
 public:
  CPDAdvancePanel();
  ~CPDAdvancePanel();
  CPDAdvancePanel(const CPDAdvancePanel&) = delete;
  CPDAdvancePanel& operator=(const CPDAdvancePanel&) = delete;

  void awakeFromNib();
  void OnStart();
  void OnCancel();
  void OnCheckReturn();
  void OnStepAction();
  void OnClose();
  void OnTimer();
  void ResetSpareTime(long seconds);
  void textDidBeginEditing() {}
  void textDidChange() {}
  void textDidEndEditing() {}

  // The panel window.
  void SetFloatingPanel(bool on) { m_bFloating = on; }
  bool IsFloatingPanel() const { return m_bFloating; }
  void makeKeyAndOrderFront();
  void orderOut();
  void close() { orderOut(); }
  bool isVisible() const { return m_pWindow->IsVisible(); }
  platform::ui::Window& window() { return *m_pWindow; }

  bool IsStartAdvance() const { return mbStartAdvance; }
  long GetIntervalTime() const { return mnIntervalTime; }
  long GetSpareTime() const { return mnSpareTime; }
  bool HasTimer() const { return mpTimer.IsActive(); }
  CPDAdvanceTimeField* mtxtTimer = nullptr;
  platform::ui::Button* mbtnLogo = nullptr;
  platform::ui::Stepper* mstepTimer = nullptr;
  platform::ui::Button* mchkReturn = nullptr;
  platform::ui::Button* mbtnStart = nullptr;
  platform::ui::Button* mbtnCancel = nullptr;

 private:
  void StopTimer();
  std::unique_ptr<platform::ui::Window> m_pWindow;
  CPDAdvanceTimeFormatter m_formatter;
  bool m_bFloating = false;
  bool mbStartAdvance = false;
  long mnIntervalTime = 60;
  long mnSpareTime = 60;
  platform::ScopedTimer mpTimer;
  double mRestorStepValue = 0;
};
