// The plug-in's side of the progress window in fast-load mode: the window's
// delegate, answering texts, paths, digests and traces from the launch
// parameters, and the manager the plug-in drives, forwarding to the
// window's own manager. When the window has gone it posts, on the default
// notification centre, whether the user cancelled.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"

class QLKFastLoadManager : public IGpcFuzzyWindowDelegate, public IGpcFuzzyWindowManager {
 public:
  using Parameters = std::map<std::string, std::string>;

  QLKFastLoadManager();
  QLKFastLoadManager(const QLKFastLoadManager&) = delete;
  QLKFastLoadManager& operator=(const QLKFastLoadManager&) = delete;

  // The delegate face, in the contract's slot order.
  void stopGpc() override;
  std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) override;
  std::string getFakeClientAppVersion() override;
  std::string getAppPListPath() override;
  std::string getAppLastPositionFile() override;
  std::string getDefInstallPath() override;
  std::string getGpcWindowTitle() override;
  bool isGpcSupportSSL() override;
  void traceInfo(const std::string& line) override;
  void traceWarning(const std::string& line) override;
  void traceError(const std::string& line) override;
  std::string sha256(const char* path) override;
  void onWindowDisappear() override;
  ~QLKFastLoadManager() override;

  // The manager face.
  void start() override;
  void stop() override;
  void noticeDownloadSuccess() override;
  bool isReady() override;
  bool isNeedUpdateGpcIni() override;
  std::string getSavedGpcIniPath() override;
  void saveGpcIniFile(const char* path) override;
  void setTotalDownloadSize(std::uint32_t bytes) override;
  void updateDownloadedSize(std::uint32_t bytes) override;

  virtual std::string getMeetingTopic();
  virtual std::string getHostDisplayName();
  virtual std::string getLocalizedString(const std::string& text);
  virtual std::string getProductVersionPath();
  virtual std::string getMeetingAppPath();

  // Keeps the parameters and creates the window's manager.
  void initialize(Parameters parameters);

  // Tests: how the window's manager is made and given back; empty restores
  // the progress window library's own entry points.
  struct WindowFactory {
    std::function<IGpcFuzzyWindowManager*(IGpcFuzzyWindowDelegate*)> create;
    std::function<void(IGpcFuzzyWindowManager*)> destroy;
  };
  static void setWindowFactoryForTesting(WindowFactory factory);

 private:
  std::string param(const char* key) const;
  // The product version when it is a plain folder name, else "".
  std::string productVersion() const;
  // The Base64 parameter decoded as UTF-8; fallback with an error line
  // naming what (e.g. "window title") otherwise.
  std::string decodedParam(const char* key, const char* what, const std::string& fallback) const;

  bool cancelled_ = false;
  Parameters params_;
  IGpcFuzzyWindowManager* manager_ = nullptr;
};
