// The extension object: one per plug-in instance, created by
// GpcInitInstance and driven by the plug-in's heartbeat. It reads the
// page's parameters through the host function table, asks for consent
// where the region needs it, and supervises the launched meeting
// application until the page moves on. It reports through error-log
// requests and numbered messages on the service's error page.
//
// Main thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gpc/common/gpc_interface.h"
#include "gpc/pluginext/gpc_fuzzy_window_delegate.h"

class CItem;
class GPCBridge;
class GpcInstallationMgr;
class CPluginView;

inline constexpr char kGpcExtensionIdentifier[] = "com.tandor.kqgpcext64";

class CGpcExtension {
 public:
  explicit CGpcExtension(void* cookie);
  CGpcExtension(const CGpcExtension&) = delete;
  CGpcExtension& operator=(const CGpcExtension&) = delete;
  virtual ~CGpcExtension();

  // Lifecycle.
  void InitInstance(const tagGPCInterface* table);
  int32_t ExitInstance();
  void ExitComponent();
  void Stop();
  int32_t SetWindow(void* window);
  bool HandleEvent(void* event, uint8_t flag);
  void HandleActionNotify(uint32_t action, uint32_t parameter);
  void Heartbeat();

  // Navigation and launch supervision.
  void ChangeLocationToNextUrl();
  void SetTandorPlayerLaunched(bool launched);
  void SetQVXPlayerLaunched(bool launched);
  void SetTandorAppLaunched(bool launched);
  void CheckCompatability();

  // The component manifest.
  int AsyncDownloadIniFileUrl();
  bool GetIniFileUrl(std::string& url);
  static bool IsURLPath(const char* text);
  void HandleIniFileCallback(int32_t kind, const char* path);
  void InitInstallationMgr(const char* path);
  void ParseIniFile(const char* path, bool suppress);
  void SuppressInstallationMgr();
  void InitComponent();
  // The product's folder under "Tandor Folder", made when missing; false
  // when it cannot be made.
  bool GetDefInstallDir(std::string& folder);
  bool GetIniFileNamePValue(std::string& name);
  std::string GetSavedIniFileName();
  int SyncDownloadIniFileUrl() { return 0; }
  int StdDownloadExt() { return 0; }

  // A package download's progress (kind 1) or end (kind 0, data the local
  // file or null), and the message its installation result raises.
  void HandleGetFileCallback(CItem* item, int32_t kind, const void* data);

  // Error log and messages.
  bool WriteErrorLog(int32_t code, const char* text = nullptr);
  bool WriteErrorLogForReportDownloadTime();
  static std::string GetGMTTimeForLogEvent();
  std::string LoadResourceString(int number) const;
  // argument fills the "%s" of messages 6, 7, 15, 17, 18 and 7001 to 7011.
  void ShowMessage(int number, const char* argument = nullptr);
  bool SaveMsgLogToUrl(const char* url);
  int DownloadURLtoFile(const char* url, const char* file);
  std::string GetTitle() const;

  // A host parameter, or null when it is missing or empty.
  const char* GetParam(const char* name) const;
  GPCBridge& bridge() { return *m_bridge; }

  // What the host gave.
  void* m_pGpcCookie;
  const tagGPCInterface* m_pGPCInterface = nullptr;
  std::unique_ptr<GpcInstallationMgr> m_installationMgr;
  std::unique_ptr<CPluginView> m_pluginView;
  std::unique_ptr<GPCBridge> m_bridge;
  // The progress window; it points at the view, so it goes first.
  std::unique_ptr<GpcFuzzyWindowMgrWrapper> m_fuzzyWindow;

  // The flow's flags.
  bool m_bInstallMgrReady = false;
  bool m_bStopped = false;
  bool m_bMainComponentReady = false;
  bool m_bDownloadDone = false;
  bool m_bSuppressInstallation = false;
  bool m_bExtensionChanged = false;
  bool m_bTandorAppLaunched = false;
  uint32_t m_dwAppLaunchTick = 0;
  bool m_bQVXPlayerLaunched = false;
  uint32_t m_dwPlayerLaunchTick = 0;
  bool m_bTandorPlayerLaunched = false;
  uint32_t m_dwOtherPlayerLaunchTick = 0;
  bool m_bUpgradeManagement = false;
  std::string m_upgradeManagementURLRoot;
  // The process the extension started itself; -1 until then.
  int32_t m_nMeetingProcessId = -1;
  std::string m_strProductVersion;
  std::string m_strMeetingId;
  uint32_t m_dwDownloadTotal = 0;
  uint32_t m_dwDownloadTicks = 0;

 private:
  // Shows the message and stops; false.
  bool StopWithMessage(int number);
  // Frame szFrameName, else "_self".
  void Navigate(const char* url, bool own_frame);
  void FetchRequest(const std::string& url);
  // Supervision of one player: gone clears its flag, running moves the
  // page to the home page and the player to the front.
  void SuperviseLaunchedPlayer(bool* flag, uint32_t* tick, uint32_t wait, const char* process_name,
                               void (CGpcExtension::*clear)(bool));
};

// The message an installation result raises: 0 none, -1 a result no
// installation gives.
int GpcMessageForInstallResult(int32_t result);

// The upgrade helper's log (levels 1, 2, 4, 8; the text is data, never a
// format) and its installer of a downloaded updater package: a manager of
// its own, the item's checks, then the package into install_path.
void handleZRVNLog(int level, const char* text);
bool handleZRVNInstallApp(const char* install_path, const char* package_path, const char* app_name,
                          const char* item_text, CGpcExtension* extension);

// The host's file callback for the manifest: forwards to the extension.
void GetIniFileCallback(void* cookie, void* extension, int32_t kind, const void* data);

// The host's file callback for packages: forwards to the item's extension.
void GpcExtensionGetFileCallback(void* cookie, void* item, int32_t kind, const void* data);

// The language description of the page's gpclocalsetting.
std::string GpcExtensionLanguage(const CGpcExtension& extension);
