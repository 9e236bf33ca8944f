#include "companion/qlkplugin/qlk_load_ui_controller.h"

#include <utility>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "platform/base/notification_center.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

QLKLoadWindow LoadWindow() {
  QLKLoadWindow w;
  w.window = ui::Window::Create(gfx::Size{420, 110}, QLKLoadWindow::kTitle);
  ui::View& content = w.window->content_view();
  auto bar = std::make_unique<ui::ProgressBar>(gfx::Rect(20, 20, 380, 20));
  bar->SetIndeterminate(false);
  bar->SetHidden(true);
  w.progressbar = static_cast<ui::ProgressBar*>(content.AddSubview(std::move(bar)));
  auto info = std::make_unique<ui::Label>(gfx::Rect(20, 50, 280, 20));
  w.infoLabel = static_cast<ui::TextField*>(content.AddSubview(std::move(info)));
  auto stop = std::make_unique<ui::Button>(gfx::Rect(310, 70, 90, 28), "Stop");
  w.cancelButton = static_cast<ui::Button*>(content.AddSubview(std::move(stop)));
  return w;
}

QLKLoadUIController::QLKLoadUIController(Parameters parameters) : params_(std::move(parameters)), ui_(LoadWindow()) {
  ui_.cancelButton->action = [this](ui::Control& sender) { onCancel(&sender); };
  windowDidLoad();
}

QLKLoadUIController::~QLKLoadUIController() {
  if (ui_.cancelButton) ui_.cancelButton->action = nullptr;
}

std::string QLKLoadUIController::param(const char* key) const {
  auto it = params_.find(key);
  return it == params_.end() ? std::string() : it->second;
}

void QLKLoadUIController::windowDidLoad() {
  auto title = params_.find(qlk_param_key_gpcprogressbartitle);
  if (title != params_.end()) ui_.window->SetTitle(title->second);
  std::string stop = QLKUtil::localize("Stop", param(qlk_param_key_gpclocalsetting));
  if (!stop.empty()) ui_.cancelButton->SetTitle(stop);
  ui_.window->SetActive(true);
  ui_.window->SetLevel(ui::WindowLevelForKey(ui::kFloatingWindowLevelKey));
}

void QLKLoadUIController::showProgress(double downloaded, double total) {
  if (!shown_) {
    shown_ = true;
    ui_.window->Show();
    ui_.window->SetActive(true);
    activateProgress();
    QLKUtil::remoteLog(1003);
  }
  ui_.infoLabel->SetStringValue(QLKUtil::localize("Time remaining: about 1 minute", param(qlk_param_key_gpclocalsetting)));
  ui_.progressbar->SetMaxValue(total);
  ui_.progressbar->SetValue(downloaded);
}

void QLKLoadUIController::activateProgress() {
  ui_.progressbar->SetHidden(false);
  ui_.progressbar->StartAnimation();
}

void QLKLoadUIController::deactivateProgress() {
  ui_.progressbar->SetHidden(true);
  ui_.progressbar->StopAnimation();
}

void QLKLoadUIController::onCancel(ui::Control*) {
  QLK_PLUGIN_LOG(4, "Cancelled by user.");
  platform::Notification n;
  n.name = qlk_notification_launch_cancelled;
  platform::NotificationCenter::Default().Post(n);
}
