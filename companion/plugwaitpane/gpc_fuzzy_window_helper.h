// The framework's view of the client's delegate: the delegate's answers
// (safe defaults without one), the running flag, the settings and the
// cached component list of this client build. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_config.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"

// Internal to the framework; the slot order follows the delegate's.
class IGpcFuzzyWindowHelper {
 public:
  virtual void stopGpc() = 0;
  virtual std::string getLocalizedLanguageId() = 0;
  virtual std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) = 0;
  virtual std::string getFakeClientAppVersion() = 0;
  virtual std::string getAppPListPath() = 0;
  virtual std::string getAppLastPositionFile() = 0;
  virtual std::string getDefInstallPath() = 0;
  virtual std::string getGpcWindowTitle() = 0;
  virtual bool isGpcSupportSSL() = 0;
  virtual void traceInfo(const std::string& line) = 0;
  virtual void traceWarning(const std::string& line) = 0;
  virtual void traceError(const std::string& line) = 0;
  virtual std::string sha256(const char* path) = 0;
  virtual bool isRunning() = 0;
  virtual void setRunning(bool running) = 0;
  virtual std::shared_ptr<FuzzyConfigObject> getConfigByKey(const std::string& key) = 0;
  virtual void setConfigByKey(const FuzzyConfigObject& value, const std::string& key) = 0;
  virtual std::string getSavedGpcIniPath() = 0;
  virtual bool isNeedUpdateGpcIni() = 0;
  virtual ~IGpcFuzzyWindowHelper() = default;
};

// "GPCINI_": the prefix of every cached component list.
extern const char* const kGpcIniPrefix;

// A client build identifier that can name a file in the install folder:
// not empty, not "." or "..", no "/" and no NUL.
bool IsPlainFileName(const std::string& name);

class GpcFuzzyWindowHelper : public IGpcFuzzyWindowHelper {
 public:
  // config_path empty: the settings file in the preferences folder.
  explicit GpcFuzzyWindowHelper(IGpcFuzzyWindowDelegate* delegate, std::string config_path = {});
  ~GpcFuzzyWindowHelper() override;
  GpcFuzzyWindowHelper(const GpcFuzzyWindowHelper&) = delete;
  GpcFuzzyWindowHelper& operator=(const GpcFuzzyWindowHelper&) = delete;

  void stopGpc() override;
  std::string getLocalizedLanguageId() override;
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
  bool isRunning() override { return m_isRunning; }
  void setRunning(bool running) override { m_isRunning = running; }
  std::shared_ptr<FuzzyConfigObject> getConfigByKey(const std::string& key) override;
  void setConfigByKey(const FuzzyConfigObject& value, const std::string& key) override;
  std::string getSavedGpcIniPath() override { return pathGPCIni; }
  bool isNeedUpdateGpcIni() override { return m_isNeedUpdate; }

  // Stores a freshly downloaded component list as this build's cache:
  // the bytes go to a new file beside the cache that replaces it (so a
  // read-only cache is replaced too), its digest is kept in the settings
  // under the build identifier, and the cache is made read-only (0444).
  // Nothing when the cache was found valid. False when nothing was stored.
  bool saveGpcIniFile(const char* tmp_path);

 private:
  void setupCachePath(const std::string& identifier, const std::string& install_folder);
  void checkIsNeedUpdateGpcIni(const std::string& identifier);
  void removeOlderCaches(const std::string& install_folder, const std::string& identifier);

  IGpcFuzzyWindowDelegate* m_pDelegate;
  std::unique_ptr<FuzzyWindowConfig> m_config;
  bool m_isNeedUpdate = true;
  std::string pathGPCIni;
  bool m_isRunning = false;
};
