// The extended warning window: the warning window's panel with buttons as
// wide as their titles plus 55, right-aligned 9 points inside the panel,
// an icon by style or from the caller, titles only from a dictionary, and
// a current window of its own, apart from the first warning window's.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "widgetkit/popups/cu_warning_window.h"

// A push button whose width follows its title.
class QVX_EXPORT CUNewButton : public platform::ui::Button {
 public:
  using Button::Button;
  // The title, then the width: whole points of the title's width plus 55.
  void setTitle(const std::string& title);
};

extern "C" {
QVX_EXPORT extern const char* const kCUNewWariningWindowClosedNotification;
QVX_EXPORT extern const char* const NEWYESBUTTONKEY;
QVX_EXPORT extern const char* const NEWNOBUTTONKEY;
QVX_EXPORT extern const char* const NEWCANCELBUTTONKEY;
}

class QVX_EXPORT CUNewWarningWindow : public CUWarningPanelBase {
 public:
  CUNewWarningWindow();
  // The icon only: style 1 the warning picture, 0 the ball; the buttons
  // stay as they are.
  void SetDialogStyle(int style) override;
  void SetIcon(const std::optional<platform::gfx::Image>& image) { CUWarningPanelBase::SetIcon(image); }
  void ShowWarningWindow(const void* ignored);

 protected:
  std::unique_ptr<platform::ui::Button> MakeButton(const platform::gfx::Rect& frame,
                                                   const std::string& title) override;
  void SetButtonTitle(platform::ui::Button& button, const std::string& title) override;
  void RelayoutButtons() override;
  const char* YesKey() const override { return NEWYESBUTTONKEY; }
  const char* NoKey() const override { return NEWNOBUTTONKEY; }
  const char* CancelKey() const override { return NEWCANCELBUTTONKEY; }
  const char* StringTable() const override { return "newcommonstring"; }
  const char* ClosedNotification() const override { return kCUNewWariningWindowClosedNotification; }
  void TraceButton(int code) override;
};

extern "C" {
QVX_EXPORT int ShowWarningWindowExtend(const WarningButtons* buttons, const char* message, const char* message2,
                                       const char* title, int action, unsigned long userData, int style,
                                       CWarningEventSink* sink);
QVX_EXPORT void CleanNewWarningWindow();
QVX_EXPORT void CloseNewWarningWindow(int action);
QVX_EXPORT int GetNewWarningDialogBeShowing(int action);
QVX_EXPORT int GetNewCurrentWarningUsersData();
}

// The extended current window, or null.
QVX_EXPORT CUNewWarningWindow* CurrentNewWarningWindow();
// Tests: forgets the extended current window.
QVX_EXPORT void ResetNewWarningWindowForTesting();
