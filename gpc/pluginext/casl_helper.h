// The service-agreement prompt shown to users in region "CA" before the
// extension installs anything: an agreement window (Accept, Cancel, close
// box) and a window confirming a decline (Back, Cancel, close box), both
// built in code and run modally. An acceptance is remembered in
// "com.brantel.tandor.casl_info.plist" in the preferences folder, so the
// prompt is shown once per user. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class CaslHelper {
 public:
  static constexpr const char* kPreferenceFileName = "com.brantel.tandor.casl_info.plist";
  // Modal results.
  static constexpr int kGoOn = 0;
  static constexpr int kCancel = 1;

  CaslHelper();
  // language: a language description such as "English"; none or an
  // unknown one gives the English windows.
  explicit CaslHelper(const std::optional<std::string>& language);
  CaslHelper(const CaslHelper&) = delete;
  CaslHelper& operator=(const CaslHelper&) = delete;
  ~CaslHelper();

  // True when the user finally declined; false when no prompt was needed
  // or the agreement was accepted.
  bool checkAndShowAlert();
  // The locale's territory ("en_CA.UTF-8" -> "CA") is "CA".
  static bool isCanadaRegion();
  int showAlertWindow();
  int showDeclineWindow();

  void onAlertAccept(platform::ui::Control* sender);
  void onAlertCancel(platform::ui::Control* sender);
  void onDeclineBack(platform::ui::Control* sender);
  void onDeclineCancel(platform::ui::Control* sender);
  // The close box acts as Cancel of that window.
  bool windowShouldClose(platform::ui::Window* window);

  bool getAcceptedFlag() const;
  void setAcceptedFlag();
  bool removeAcceptedFlag();
  static std::string formatKeyName() { return "casl_accepted_flag"; }
  // The preference file: the preferences folder's, unless a test points it
  // elsewhere.
  std::string preferencePath() const;
  void setPreferencePathForTesting(std::string path) { preferencePath_ = std::move(path); }

  const std::string& installDirectory() const { return m_installDirectory; }
  void setInstallDirectory(std::string directory) { m_installDirectory = std::move(directory); }

  platform::ui::Window* alertWindow() const { return m_alertWindow.get(); }
  platform::ui::Window* declineWindow() const { return m_declineWindow.get(); }
  platform::ui::Button* acceptButton() const { return acceptButton_; }
  platform::ui::Button* alertCancelButton() const { return alertCancelButton_; }
  platform::ui::Button* backButton() const { return backButton_; }
  platform::ui::Button* declineCancelButton() const { return declineCancelButton_; }

 // The texts of one language's windows.
  struct Texts;

 private:
  void loadWindows(const Texts& texts);
  int runModal(platform::ui::Window* window, const std::string& title, const std::string& message,
               platform::ui::Button* goOn, platform::ui::Button* cancel);

  std::unique_ptr<platform::ui::Window> m_alertWindow;
  std::unique_ptr<platform::ui::Window> m_declineWindow;
  platform::ui::Button* acceptButton_ = nullptr;
  platform::ui::Button* alertCancelButton_ = nullptr;
  platform::ui::Button* backButton_ = nullptr;
  platform::ui::Button* declineCancelButton_ = nullptr;
  std::string alertTitle_, alertMessage_, declineTitle_, declineMessage_;
  std::string m_installDirectory;
  std::string preferencePath_;
  platform::ui::Window* running_ = nullptr;  // the window of the current modal run
};
