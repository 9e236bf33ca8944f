// The small modal dialog that asks whether the user wants to leave the
// meeting. It does not act on the answer: closing it ends the modal run and
// publishes the answer as one distributed notification (confirm, or cancel
// for every other way of closing), carrying the link's token. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_texts.h"
#include "platform/ipc/notifications.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class GpcLeaveConfirmWindowController {
 public:
  // center null: the process's default centre.
  explicit GpcLeaveConfirmWindowController(platform::ipc::DistributedNotificationCenter* center = nullptr);
  ~GpcLeaveConfirmWindowController();

  void setLanguageId(std::optional<std::string> id) { languageId_ = std::move(id); }
  const std::optional<std::string>& languageId() const { return languageId_; }
  void setNotificationToken(std::string token) { token_ = std::move(token); }

  // Loads the window (once) and runs it modally until it closes.
  void runModal();
  void confirmLeave();
  void cancelLeave();
  // The window's own close button.
  void closeWindow();
  platform::ui::Window* window() { return window_.get(); }
  bool isConfirmLeave() const { return isConfirmLeave_; }
  std::string getLocalizedStringForKey(const std::string& key) const;
  static std::string defaultLanguage() { return "English"; }

  // Outlets.
  FuzzyTextField* promptTextField = nullptr;
  platform::ui::Button* cancelButton = nullptr;
  platform::ui::Button* leaveMeetingButton = nullptr;

 private:
  void windowDidLoad();
  void setPrompts();
  void initializeVariables() { isConfirmLeave_ = false; }
  void setBackgroundColor(const platform::gfx::Color& c);
  void windowWillClose();
  void postConfirmOrCancelNotification();

  platform::ipc::DistributedNotificationCenter* center_;
  std::unique_ptr<platform::ui::Window> window_;
  std::optional<std::string> languageId_;
  std::string token_;
  bool isConfirmLeave_ = false;
  bool open_ = false;
};
