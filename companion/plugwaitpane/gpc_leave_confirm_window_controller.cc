/*
 * Builds the leave dialog on first use, runs it modally and turns the way it was closed into a
 * notification. Both buttons and the window's close button end in closeWindow, which lets one
 * answer through per showing. The answer is kept in isConfirmLeave_, which must be set before
 * closing because the notification is chosen from it. Language and token should be set before
 * runModal.
 */
#include "companion/plugwaitpane/gpc_leave_confirm_window_controller.h"

#include "companion/plugwaitpane/gpc_notification_communicator.h"
#include "platform/ui/modal.h"

using platform::gfx::Rect;

GpcLeaveConfirmWindowController::GpcLeaveConfirmWindowController(platform::ipc::DistributedNotificationCenter* c)
    : center_(c != nullptr ? c : &platform::ipc::DistributedNotificationCenter::Default()) {}

GpcLeaveConfirmWindowController::~GpcLeaveConfirmWindowController() {
  // The handler captures this, so it is cut before the window is torn down with the controller.
  if (window_) window_->on_close_request = nullptr;
}

std::string GpcLeaveConfirmWindowController::getLocalizedStringForKey(const std::string& key) const {
  return FuzzyWindowLocalizedString(key, languageId_.value_or(defaultLanguage()));
}

// Runs once, from the first runModal. The content view owns the controls and the outlets only
// point to them; setPrompts uses those outlets, so it has to follow their creation.
void GpcLeaveConfirmWindowController::windowDidLoad() {
  window_ = platform::ui::Window::Create({360, 130});
  auto& content = window_->content_view();
  content.SetFlipped(false);
  auto prompt = std::make_unique<FuzzyTextField>(Rect(20, 70, 320, 24));
  promptTextField = static_cast<FuzzyTextField*>(content.AddSubview(std::move(prompt)));
  auto cancel = std::make_unique<platform::ui::Button>(Rect(130, 16, 100, 30));
  cancel->SetFlipped(false);
  cancel->action = [this](platform::ui::Control&) { cancelLeave(); };
  cancelButton = static_cast<platform::ui::Button*>(content.AddSubview(std::move(cancel)));
  auto leave = std::make_unique<platform::ui::Button>(Rect(240, 16, 110, 30));
  leave->SetFlipped(false);
  leave->action = [this](platform::ui::Control&) { confirmLeave(); };
  leaveMeetingButton = static_cast<platform::ui::Button*>(content.AddSubview(std::move(leave)));
  // Closing this way leaves isConfirmLeave_ at the false set by runModal, so it counts as cancel.
  window_->on_close_request = [this] { closeWindow(); };
  setPrompts();
  initializeVariables();
  setBackgroundColor(platform::gfx::Color::White());
}

void GpcLeaveConfirmWindowController::setPrompts() {
  window_->SetTitle(getLocalizedStringForKey("Leave Meeting"));
  promptTextField->setStringValue(getLocalizedStringForKey("Do you want to leave this meeting?"));
  cancelButton->SetTitle(getLocalizedStringForKey("Cancel"));
  leaveMeetingButton->SetTitle(getLocalizedStringForKey("Leave Meeting"));
}

void GpcLeaveConfirmWindowController::setBackgroundColor(const platform::gfx::Color& c) {
  window_->SetBackgroundColor(c);
}

void GpcLeaveConfirmWindowController::runModal() {
  if (!window_) windowDidLoad();
  // Clears the answer of an earlier showing; otherwise a past confirm would be repeated by the
  // close button.
  initializeVariables();
  // Set before the window shows, since closeWindow ignores requests while this is false.
  open_ = true;
  window_->SetLevel(platform::ui::Window::kFloatingLevel);
  window_->Show();
  platform::ui::ModalRun::Run();
}

void GpcLeaveConfirmWindowController::confirmLeave() {
  isConfirmLeave_ = true;
  closeWindow();
}

void GpcLeaveConfirmWindowController::cancelLeave() {
  isConfirmLeave_ = false;
  closeWindow();
}

void GpcLeaveConfirmWindowController::closeWindow() {
  // Cleared before the steps below, so a close request that arrives during them posts no second
  // notification.
  if (!open_) return;  // one answer per showing
  open_ = false;
  windowWillClose();
  window_->Hide();
}

void GpcLeaveConfirmWindowController::windowWillClose() {
  // Abort is called only while a modal run is active, as the window can also be closed outside
  // one.
  if (platform::ui::ModalRun::Depth() > 0) platform::ui::ModalRun::Abort();
  // The language lasts for one showing; without a new setLanguageId, lookups fall back to English.
  languageId_.reset();
  postConfirmOrCancelNotification();
}

// The receiver compares the token with its own, so setNotificationToken must have supplied the
// matching one for the answer to count.
void GpcLeaveConfirmWindowController::postConfirmOrCancelNotification() {
  center_->Post(isConfirmLeave_ ? fuzzy_notification::kGpcConfirmClose : fuzzy_notification::kGpcCancelClose,
                fuzzy_notification::LeaveValues(token_));
}
