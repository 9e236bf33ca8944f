// The extension's side of the progress window: the delegate answers the
// window framework's questions from the page's parameters, and the wrapper,
// itself the delegate handed to the framework, owns the framework's manager
// and forwards the extension's calls to it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"
#include "gpc/common/gpc_interface.h"

class CGpcExtension;
class CPluginView;

struct tagFuzzyWindowInstallionParam {
  const tagGPCInterface* pGPCInterface = nullptr;
  void* pGpcCookie = nullptr;
  CGpcExtension* pExtension = nullptr;
  CPluginView* pPluginView = nullptr;
};

// The bundles of the two meeting applications whose Info.plist the window
// reads; bit 0x4000 of "ParmSiteConfigExt_Value" selects the second. One
// set per process.
struct GpcFuzzyWindowSettings {
  std::string meeting_app = "Tandor Meetings.app";
  std::string alternate_meeting_app = "Tandor Workplace.app";
};
GpcFuzzyWindowSettings& GpcFuzzyWindowSettingsShared();

class GpcFuzzyWindowDelegate : public IGpcFuzzyWindowDelegate {
 public:
  GpcFuzzyWindowDelegate() = default;
  GpcFuzzyWindowDelegate(const GpcFuzzyWindowDelegate&) = delete;
  GpcFuzzyWindowDelegate& operator=(const GpcFuzzyWindowDelegate&) = delete;
  ~GpcFuzzyWindowDelegate() override;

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

  void initWithParam(const tagFuzzyWindowInstallionParam& param);
  void checkUsingFuzzyWindow();
  bool isUsingFuzzyWindow() const { return m_bUsingFuzzyWindow; }
  std::string getMeetingTopic();
  std::string getHostDisplayName();
  std::string getLocalizedString(const std::string& text);
  std::string getProductVersion();
  std::string getFastJoinFlag();
  std::string getComponentName();

 protected:
  const tagGPCInterface* m_pGPCInterface = nullptr;
  void* m_pGpcCookie = nullptr;
  CGpcExtension* m_pExtension = nullptr;
  CPluginView* m_pPluginView = nullptr;
  bool m_bUsingFuzzyWindow = false;

 private:
  // The parameter, or null when missing; asserts on a missing host table
  // when asked to.
  const char* Param(const char* name, bool assert_table) const;
  std::string Base64Param(const char* name, const char* fallback) const;
  std::string ExtensionFolder() const;
};

// Where the wrapper takes the manager from: the window framework's two
// exports unless a test puts its own in.
struct GpcFuzzyWindowFactory {
  IGpcFuzzyWindowManager* (*create)(IGpcFuzzyWindowDelegate* delegate) = nullptr;
  void (*destroy)(IGpcFuzzyWindowManager* manager) = nullptr;
};
void SetGpcFuzzyWindowFactoryForTesting(GpcFuzzyWindowFactory factory);  // {} restores the framework's

class GpcFuzzyWindowMgrWrapper : public GpcFuzzyWindowDelegate {
 public:
  GpcFuzzyWindowMgrWrapper();
  ~GpcFuzzyWindowMgrWrapper() override;

  void initWithParam(const tagFuzzyWindowInstallionParam& param);
  void start();
  void stop();
  void noticeDownloadSuccess();
  bool isReady();
  bool isNeedUpdateGpcIni();
  std::string getSavedGpcIniPath();
  void saveGpcIniFile(const char* path);
  void setTotalDownloadSize(uint32_t bytes);
  void updateDownloadedSize(uint32_t bytes);
  bool getShouldDelayLoadMeetingFlag();
  bool getShouldCancelLoadMeetingFlag();
  bool hasManager() const { return m_pFuzzyWindowManager != nullptr; }

 private:
  IGpcFuzzyWindowManager* m_pFuzzyWindowManager = nullptr;
};
