// The installation manager's own small download window, shown while
// packages arrive when the progress window is not in use: a progress bar,
// the estimated time left and a Stop button that cancels the installation.
// Built in code; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class GpcInstallationMgr;

class CDownloadWindow {
 public:
  // Loads the window, the bar running from 0 to 100; the manager owns this
  // window and is not owned by it.
  explicit CDownloadWindow(GpcInstallationMgr* manager);
  CDownloadWindow(const CDownloadWindow&) = delete;
  CDownloadWindow& operator=(const CDownloadWindow&) = delete;
  ~CDownloadWindow();

  void setLanguageID(const char* language);
  void windowDidLoad();
  void setWindowTitle(const char* title);
  void setProgressValue(uint32_t percent);  // above 100 shows as 100
  void setProgressTime(uint32_t minutes);
  void setProgressTimeText(const std::string& text);
  void onStop();
  bool acceptsFirstResponder() const { return true; }

  platform::ui::Window& window() { return *m_window; }
  platform::ui::ProgressBar& progressBar() { return *myProgressBar; }
  platform::ui::Label& timeText() { return *myStaticText; }
  platform::ui::Button& stopButton() { return *myStopButton; }

 private:
  std::string Localized(const std::string& text) const;

  std::unique_ptr<platform::ui::Window> m_window;
  platform::ui::ProgressBar* myProgressBar = nullptr;
  platform::ui::Label* myStaticText = nullptr;
  platform::ui::Button* myStopButton = nullptr;
  GpcInstallationMgr* myInstallManager = nullptr;
  std::optional<std::string> myLanguageID;
};
