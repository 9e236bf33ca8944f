#include "gpc/pluginext/gpc_download_window.h"

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_installation_mgr.h"
#include "platform/base/bundle.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

CDownloadWindow::CDownloadWindow(GpcInstallationMgr* manager) : myInstallManager(manager) {
  m_window = ui::Window::Create(gfx::Size{400, 110}, "");
  ui::View& content = m_window->content_view();
  auto bar = std::make_unique<ui::ProgressBar>(gfx::Rect(20, 20, 360, 20));
  bar->SetIndeterminate(false);
  bar->SetMaxValue(100);
  myProgressBar = static_cast<ui::ProgressBar*>(content.AddSubview(std::move(bar)));
  myStaticText = static_cast<ui::Label*>(content.AddSubview(std::make_unique<ui::Label>(gfx::Rect(20, 55, 250, 24))));
  myStopButton = static_cast<ui::Button*>(content.AddSubview(std::make_unique<ui::Button>(gfx::Rect(290, 52, 90, 30))));
  myStopButton->action = [this](ui::Control&) { onStop(); };
  myStaticText->SetHidden(true);
  myStopButton->SetHidden(true);
}

CDownloadWindow::~CDownloadWindow() {
  MacInfoTrace("[CDownloadWindow dealloc],Begin");
  myInstallManager = nullptr;
  myLanguageID.reset();
  MacInfoTrace("[CDownloadWindow dealloc],End");
}

std::string CDownloadWindow::Localized(const std::string& text) const {
  const std::string table =
      std::string("Localizable_") + localizedExtNameFromLanguageID(myLanguageID ? myLanguageID->c_str() : nullptr);
  if (platform::Bundle* bundle = platform::Bundle::FindLoaded(kGpcExtensionIdentifier))
    if (auto localized = bundle->LocalizedString(text, table); localized && !localized->empty()) return *localized;
  return text;
}

void CDownloadWindow::setLanguageID(const char* language) {
  if (language) myLanguageID = language; else myLanguageID.reset();
}

void CDownloadWindow::windowDidLoad() {
  myStopButton->SetTitle(Localized("Stop"));
  setProgressTime(1);
  myStaticText->SetHidden(false);
  myStopButton->SetHidden(false);
}

void CDownloadWindow::setWindowTitle(const char* title) {
  if (title) m_window->SetTitle(title);
}

void CDownloadWindow::setProgressValue(uint32_t percent) { myProgressBar->SetValue(percent > 100 ? 100 : percent); }

void CDownloadWindow::setProgressTime(uint32_t minutes) {
  if (minutes < 2) {
    setProgressTimeText(Localized("Time remaining: about 1 minute"));
    return;
  }
  // The translation is data: only its one "%d" is filled.
  std::string text = Localized("Time remaining: about %d minutes");
  if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(minutes));
  setProgressTimeText(text);
}

void CDownloadWindow::setProgressTimeText(const std::string& text) { myStaticText->SetStringValue(text); }

void CDownloadWindow::onStop() {
  MacInfoTrace("[CDownloadWindow onStop],Begin");
  if (myInstallManager) {
    MacInfoTrace("Cancel current download by user");
    GpcInstallationMgr* manager = myInstallManager;
    m_window->Hide();
    manager->Cancel();  // may end this window: nothing of it is touched afterwards
  } else {
    MacInfoTrace("- (IBAction) onStop:(id)sender, no installMgr");
  }
  MacInfoTrace("[CDownloadWindow onStop],End");
}
