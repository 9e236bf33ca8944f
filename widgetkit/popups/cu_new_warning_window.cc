/*
 * Keeps one extended warning window in a static slot and runs it as a modal dialog.
 * ShowWarningWindowExtend() creates or refills that window, and for a new one a zero-delay timer
 * calls ShowWarningWindow() from the run loop. That method runs the dialog, empties the slot and
 * then posts the answer. The remaining exported functions act on whatever window the slot holds,
 * and the action number tells callers whether it is theirs.
 */
#include "widgetkit/popups/cu_new_warning_window.h"

#include <cmath>

#include "outside/playercontract/trace_front.h"
#include "platform/base/run_loop.h"
#include "platform/ui/modal.h"

using platform::gfx::Rect;

const char* const kCUNewWariningWindowClosedNotification = "NewWarningWindowClosedNotification";
const char* const NEWYESBUTTONKEY = "NewWarningDialogYesButton";
const char* const NEWNOBUTTONKEY = "NewWarningDialogNoButton";
const char* const NEWCANCELBUTTONKEY = "NewWarningDialogCancelButton";

namespace {

constexpr const char* kModule = "widgetkit";

std::unique_ptr<CUNewWarningWindow>& Current() {
  // Allocated once and not deleted, so no window is torn down by static destructors at exit.
  static auto* current = new std::unique_ptr<CUNewWarningWindow>();
  return *current;
}

}  // namespace

void CUNewButton::setTitle(const std::string& title) {
  SetTitle(title);
  const Rect f = frame();
  // The origin stays, so a longer title grows to the right until RelayoutButtons() runs. A title
  // 42.6 wide gives 97.6, cut to 97.
  SetFrame(Rect(f.x(), f.y(), std::trunc(CUWarningPanelBase::TitleWidthOf(title) + 55), f.height()));
}

// Called here because virtual calls made while the base is being constructed would not reach
// overrides such as MakeButton().
CUNewWarningWindow::CUNewWarningWindow() { init(); }

std::unique_ptr<platform::ui::Button> CUNewWarningWindow::MakeButton(const Rect& frame, const std::string& title) {
  auto b = std::make_unique<CUNewButton>(frame);
  b->setTitle(title);
  return b;
}

void CUNewWarningWindow::SetButtonTitle(platform::ui::Button& button, const std::string& title) {
  // The cast relies on the buttons coming from MakeButton(), which creates CUNewButton objects.
  static_cast<CUNewButton&>(button).setTitle(title);
}

void CUNewWarningWindow::SetDialogStyle(int style) {
  m_warningDialogStyle = style;
  // Other styles are stored but leave the icon as it is.
  if (style == 1) SetIconNamed("warninglogo.png");
  else if (style == 0) SetIconNamed("dialog_logo_TandorBall.png");
}

void CUNewWarningWindow::RelayoutButtons() {
  const double w = frame().width();
  const Rect yes = m_yesBtn->frame();
  // The yes button is placed first because the no button is measured from its new edge. In a panel
  // 420 wide, a yes button of 90 goes to 321 and a no button of 80 to 236.
  m_yesBtn->SetFrameOrigin({w - yes.width() - 9, yes.y()});
  const Rect no = m_noBtn->frame();
  m_noBtn->SetFrameOrigin({m_yesBtn->frame().x() - no.width() - 5, no.y()});
}

void CUNewWarningWindow::TraceButton(int code) {
  static const char* const kTexts[] = {
      "[CUNewWarningWindow::OnYes], close new warning window.",
      "[CUNewWarningWindow::OnNo], close new warning window.",
      "[CUNewWarningWindow::OnCancel], close new warning window.",
  };
  if (code >= 1 && code <= 3) TNDWARN2(kModule, "%s", kTexts[code - 1]);
}

void CUNewWarningWindow::ShowWarningWindow(const void*) {
  std::unique_ptr<CUNewWarningWindow> self;
  if (Current().get() == this) self = std::move(Current());
  // A cleared flag means the window was closed before its timer fired. It is closed without a
  // modal run, and self deletes it on return if it was the current one.
  if (!m_bNeedShow) {
    m_bNeedShow = 1;
    close();
    return;
  }
  TNDWARN2(kModule, "[CUNewWarningWindow::ShowWarningWindow], show new warning window.");
  Current() = std::move(self);
  const int result = RunModal();
  // The answer's details are copied before close(). The slot is emptied before posting, so a
  // handler asking for another warning gets a fresh window, while keep holds this one until the
  // member call returns.
  const int action = m_warningAction;
  const unsigned long data = m_usersData;
  const std::optional<std::string> name = m_notificationName;
  close();
  std::unique_ptr<CUNewWarningWindow> keep;
  if (Current().get() == this) keep = std::move(Current());
  // A stopped or aborted run posts nothing, which covers the abort in CloseNewWarningWindow().
  if (result != platform::ui::kModalStopped && result != platform::ui::kModalAborted)
    PostNotification___(result, action, data, name ? &*name : nullptr);
}

CUNewWarningWindow* CurrentNewWarningWindow() { return Current().get(); }

void ResetNewWarningWindowForTesting() { Current().reset(); }

int ShowWarningWindowExtend(const WarningButtons* buttons, const char* message, const char* message2,
                            const char* title, int action, unsigned long userData, int style,
                            CWarningEventSink* sink) {
  if (!message) return 0;
  // A modal run going on now is not ended; the new window waits for it.
  const bool fresh = !Current();
  if (fresh) Current() = std::make_unique<CUNewWarningWindow>();
  CUNewWarningWindow* w = Current().get();
  w->SetNeedShow(1);
  w->SetWarningMessage(ComposeWarningText(message, message2));
  w->setTitle(title ? title : "");
  w->SetDialogStyle(style);
  if (sink) w->SetWarningNotificationName(&sink->m_warningNotificationName);
  w->SetWarningWhatToDoNext(action);
  w->SetWarningUserData(userData);
  const WarningButtons none;
  w->SetButtonStyle(buttons ? *buttons : none);
  if (fresh) {
    platform::RunLoop::Current().AddTimer(
        platform::Duration(0), platform::Duration(0),
        [w] {
          // The timer holds a plain pointer, so it is compared with the slot before use; a window
          // dropped meanwhile is not touched.
          if (Current().get() == w) w->ShowWarningWindow(nullptr);
        },
        platform::RunLoopMode::kDefault);
  }
  return 0;
}

void CleanNewWarningWindow() {
  if (!Current()) return;
  // The window is only taken off the screen; it stays current and its modal run is not ended.
  Current()->OrderOut();
  Current()->setLevel(0);
}

void CloseNewWarningWindow(int action) {
  if (!Current()) return;
  TNDWARN2(kModule, "[CUNewWarningWindow::CloseNewWarningWindow], close new warning window.");
  Current()->setLevel(0);
  // Another action's window has its level lowered but goes on running.
  if (Current()->GetWarningAction() != action) return;
  Current()->SetNeedShow(0);
  platform::ui::ModalRun::Abort();
}

int GetNewWarningDialogBeShowing(int action) {
  return Current() && Current()->GetWarningAction() == action && Current()->IsVisible() ? 1 : 0;
}

// The user data is narrowed to int; -1 is the answer when there is no window.
int GetNewCurrentWarningUsersData() { return Current() ? int(Current()->GetUsersData()) : -1; }
