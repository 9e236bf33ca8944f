// The plug-in's own small progress window while components download (when
// fast load is off): a title, a progress bar, an information line and a
// "Stop" button that posts the launch-cancelled notification. The window is
// made hidden and shows itself at the first progress report.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

// The window with its three controls, as the plug-in bundle lays it out.
struct QLKLoadWindow {
  // The window's own title, kept when the request names none.
  static constexpr const char* kTitle = "Loading";
  std::unique_ptr<platform::ui::Window> window;
  platform::ui::ProgressBar* progressbar = nullptr;
  platform::ui::TextField* infoLabel = nullptr;
  platform::ui::Button* cancelButton = nullptr;
};
QLKLoadWindow LoadWindow();

class QLKLoadUIController {
 public:
  using Parameters = std::map<std::string, std::string>;

  explicit QLKLoadUIController(Parameters parameters);
  QLKLoadUIController(const QLKLoadUIController&) = delete;
  QLKLoadUIController& operator=(const QLKLoadUIController&) = delete;
  ~QLKLoadUIController();

  void windowDidLoad();
  // Byte counts.
  void showProgress(double downloaded, double total);
  void activateProgress();
  void deactivateProgress();
  void onCancel(platform::ui::Control* sender);

  const Parameters& docshowParams() const { return params_; }
  platform::ui::Window* window() const { return ui_.window.get(); }
  platform::ui::ProgressBar* progressbar() const { return ui_.progressbar; }
  platform::ui::TextField* infoLabel() const { return ui_.infoLabel; }
  platform::ui::Button* cancelButton() const { return ui_.cancelButton; }

 private:
  std::string param(const char* key) const;

  Parameters params_;
  QLKLoadWindow ui_;
  bool shown_ = false;
};
