#include "gpc/pluginext/gpc_extension.h"

#include <sys/stat.h>

#include <strings.h>

#include <cstring>
#include <optional>
#include <vector>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/pluginext/casl_helper.h"
#include "gpc/pluginext/gpc_bridge.h"
#include "gpc/pluginext/gpc_installation_mgr.h"
#include "gpc/pluginext/gpc_plugin_view.h"
#include "gpc/pluginext/gpc_upgrade_helper.h"

namespace {

// "dHJ1ZQ==" is "true" in Base64: the page waits for the meeting
// application's own notice.
constexpr char kPageWaitingTrue[] = "dHJ1ZQ==";
constexpr uint32_t kLaunchWait = 200;
constexpr uint32_t kLaunchWaitForNotice = 300000;

bool Present(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string GpcExtensionLanguage(const CGpcExtension& extension) {
  return localizedExtNameFromLanguageID(extension.GetParam("gpclocalsetting"));
}

CGpcExtension::CGpcExtension(void* cookie) : m_pGpcCookie(cookie) {
  m_installationMgr = std::make_unique<GpcInstallationMgr>(this);
  m_pluginView = std::make_unique<CPluginView>(this);
  m_bridge = std::make_unique<GPCBridge>(this);
  m_fuzzyWindow = std::make_unique<GpcFuzzyWindowMgrWrapper>();
  MacDebugTrace("CGpcExtension::CGpcExtension(), this = 0x%zx", reinterpret_cast<size_t>(this));
}

CGpcExtension::~CGpcExtension() {
  // The shared helper outlives this object; its install block points here.
  TandorUpgradeManagementHelper::sharedInstance().installAppBlock = nullptr;
  m_fuzzyWindow.reset();
  m_bridge.reset();
  MacDebugTrace("CGpcExtension::~CGpcExtension(), this = 0x%zx", reinterpret_cast<size_t>(this));
}

const char* CGpcExtension::GetParam(const char* name) const {
  if (!m_pGPCInterface || !m_pGPCInterface->GpcGetParam) return nullptr;
  const char* value = m_pGPCInterface->GpcGetParam(m_pGpcCookie, name);
  return Present(value) ? value : nullptr;
}

void CGpcExtension::InitInstance(const tagGPCInterface* table) {
  MacInfoTrace("CGpcExtension::InitInstance(),begin");
  m_pGPCInterface = table;

  const char* product = GetParam("GpcProductVersion");
  const char* meeting = GetParam("MeetingID");
  if (product && meeting) {
    m_strProductVersion = product;
    m_strMeetingId = meeting;
    gpctimereporter::appendTimeStamp_meetingid_key(product, meeting, tmr_gpc_extension_init_instance);
  }
  WriteErrorLog(1001);
  if (safe_strcasecmp(GetParam("GpcSuppressInstallation"), "True") == 0) m_bSuppressInstallation = true;
  CheckCompatability();

  const std::string language = GpcExtensionLanguage(*this);
  std::string install_folder;
  GetDefInstallDir(install_folder);

  auto consent = std::make_unique<CaslHelper>(language);
  consent->setInstallDirectory(install_folder);
  if (consent->checkAndShowAlert()) {
    MacErrorTrace("Canada region's user declined the service agreement.");
    if (const char* next = GetParam("szNextUrl")) Navigate(next, true);
    Stop();
    consent.reset();
    return;
  }
  consent.reset();

  m_fuzzyWindow->initWithParam({m_pGPCInterface, m_pGpcCookie, this, m_pluginView.get()});
  if (m_fuzzyWindow->isUsingFuzzyWindow()) {
    m_fuzzyWindow->start();
    m_installationMgr->m_bUseFuzzyWindow = true;
  } else {
    // The manager then shows its own download window.
    m_installationMgr->m_bUseFuzzyWindow = false;
  }
  if (m_fuzzyWindow->isNeedUpdateGpcIni()) {
    AsyncDownloadIniFileUrl();
  } else {
    const std::string saved = m_fuzzyWindow->getSavedGpcIniPath();
    HandleIniFileCallback(0, saved.c_str());
  }
  MacInfoTrace("CGpcExtension::InitInstance(),end");
}

int32_t CGpcExtension::ExitInstance() {
  m_installationMgr->Cleanup();
  m_fuzzyWindow->stop();
  return m_pluginView->UnloadMainComponant();
}

void CGpcExtension::ExitComponent() { m_pluginView->UnloadMainComponant(); }

void CGpcExtension::Stop() {
  if (m_fuzzyWindow->isUsingFuzzyWindow()) m_fuzzyWindow->stop();
  m_bStopped = true;
}

int32_t CGpcExtension::SetWindow(void* window) {
  m_pluginView->SetWindow(window);
  return 0;
}

bool CGpcExtension::HandleEvent(void* event, uint8_t flag) { return m_pluginView->Handle_Event(event, flag) != 0; }

void CGpcExtension::HandleActionNotify(uint32_t /*action*/, uint32_t /*parameter*/) {}

void CGpcExtension::Navigate(const char* url, bool own_frame) {
  if (!m_pGPCInterface || !m_pGPCInterface->GpcChangeLocation || !Present(url)) return;
  const char* frame = own_frame ? GetParam("szFrameName") : nullptr;
  m_pGPCInterface->GpcChangeLocation(m_pGpcCookie, frame ? frame : "_self", url);
}

void CGpcExtension::FetchRequest(const std::string& url) {
  if (m_pGPCInterface && m_pGPCInterface->GpcChangeLocation)
    m_pGPCInterface->GpcChangeLocation(m_pGpcCookie, nullptr, url.c_str());
}

void CGpcExtension::ChangeLocationToNextUrl() {
  if (!m_pGPCInterface) return;
  if (const char* next = GetParam("szNextUrl")) Navigate(next, true);
}

void CGpcExtension::SetTandorAppLaunched(bool launched) {
  MacInfoTrace("CGpcExtension::SetTandorAppLaunched,bTandorAppLaunched=%d", launched ? 1 : 0);
  m_bTandorAppLaunched = launched;
  m_dwAppLaunchTick = launched ? GetTickCount() : 0;
}

void CGpcExtension::SetQVXPlayerLaunched(bool launched) {
  MacInfoTrace("CGpcExtension::SetQVXPlayerLaunched,bQVXPlayerLaunched=%d", launched ? 1 : 0);
  m_bQVXPlayerLaunched = launched;
  m_dwPlayerLaunchTick = launched ? GetTickCount() : 0;
}

void CGpcExtension::SetTandorPlayerLaunched(bool launched) {
  MacInfoTrace("CGpcExtension::SetTandorPlayerLaunched,bTandorPlayerLaunched=%d", launched ? 1 : 0);
  m_bTandorPlayerLaunched = launched;
  m_dwOtherPlayerLaunchTick = launched ? GetTickCount() : 0;
}

void handleZRVNLog(int level, const char* text) {
  if (!text) return;
  switch (level) {
    case kZRVNLogDebug: MacDebugTrace("%s", text); break;
    case kZRVNLogInfo: MacInfoTrace("%s", text); break;
    case kZRVNLogWarning: MacWarnTrace("%s", text); break;
    case kZRVNLogError: MacErrorTrace("%s", text); break;
    default: break;
  }
}

bool handleZRVNInstallApp(const char* install_path, const char* package_path, const char* app_name,
                          const char* item_text, CGpcExtension* extension) {
  auto shown = [](const char* text) { return text ? text : "(null)"; };
  MacInfoTrace("ZRVN, install app begin, installPath: %s, packagePath: %s, appName: %s, itemStr: %s",
               shown(install_path), shown(package_path), shown(app_name), shown(item_text));
  if (!Present(install_path) || !Present(package_path) || !Present(app_name) || !Present(item_text) || !extension) {
    MacInfoTrace("ZRVN, param incorrect for handleZRVNInstallApp: %s, %s, %s, %s", shown(install_path),
                 shown(package_path), shown(app_name), shown(item_text));
    return false;
  }
  GpcInstallationMgr manager(extension);
  manager.m_strInstallDir = install_path;
  if (!manager.ParseItem(item_text)) {
    MacInfoTrace("ZRVN, parse param str failed: %s", item_text);
    return false;
  }
  manager.VerifyCertification();
  CItem* item = manager.FindItem(app_name);
  MacInfoTrace("ZRVN, pItem: %p, lpszSrcFileName: %s", static_cast<void*>(item), app_name);
  manager.m_bUseFuzzyWindow = true;
  bool reboot = false;
  const int32_t result = item ? manager.DoItemInstallation(item, package_path, reboot) : 1;
  MacInfoTrace("ZRVN, install app done. DoItemInstallation() result: %i", result);
  return result == 0;
}

void CGpcExtension::CheckCompatability() {
  MacInfoTrace("ZRVN (Brantel Tandor Upgrade Management), begin");
  m_bUpgradeManagement = false;
  m_upgradeManagementURLRoot.clear();
  const char* management = GetParam(kZRVNParamKeyGpcUpgradeManagement);
  const char* product = management ? GetParam("GpcProductVersion") : nullptr;
  std::optional<std::string> server_version;
  if (const char* encoded = GetParam("ClientBuildVersion")) {
    const std::vector<uint8_t> bytes = base64Decode(encoded);
    server_version.emplace(bytes.begin(), bytes.end());
  }
  TandorUpgradeManagementHelper& helper = TandorUpgradeManagementHelper::sharedInstance();
  auto log = [](int level, const std::string& text) { handleZRVNLog(level, text.c_str()); };

  bool checked = false;
  if (!management) {
    MacInfoTrace("ZRVN, GpcUpgradeManagement no value, or value not as 'True': %s", "(null)");
  } else if (safe_strcasecmp(management, "true") != 0) {
    MacInfoTrace("ZRVN, docshow param 'GpcUpgradeManagement' is not true: %s", management);
  } else {
    MacInfoTrace("ZRVN, GpcUpgradeManagement is true");
    const char* clients = GetParam(kZRVNParamKeyCompatibleDesktopClients);
    const char* root = GetParam("GpcUrlRoot");
    const char* section = GetParam("GpcActiveIniSection");
    const char* certification = GetParam("GpcCertification");
    const char* site_lock = GetParam("GpcSitelock");
    auto shown = [](const char* text) { return text ? text : "(null)"; };
    if (!server_version || !clients || !root || !section || !certification) {
      MacInfoTrace("ZRVN, no value for ClientBuildVersion, or GpcCompatibleClients, or cszGpcUrlRoot, "
                   "cszGpcActiveIniSection, %s, %s, %s, %s",
                   server_version ? server_version->c_str() : "(null)", shown(clients), shown(root), shown(section));
    } else {
      checked = true;
      helper.logBlock = log;
      helper.installAppBlock = [this](const std::string& install, const std::string& package,
                                      const std::string& item) {
        return handleZRVNInstallApp(install.c_str(), package.c_str(), kZRVNBrantelTandorUpdateAppName().c_str(),
                                    item.c_str(), this);
      };
      helper.activeSection = section;
      helper.certification = certification;
      helper.siteLock = site_lock ? site_lock : "";
      const std::vector<uint8_t> json = base64Decode(clients);
      ZrvnError error;
      const int status = helper.checkCompatibility(product ? product : "", std::string(json.begin(), json.end()),
                                                   *server_version, root, &error);
      MacInfoTrace("ZRVN, checkCompatibility status: %i, use version: %s (Error | NoMatchNoCompatible | RootMatch | "
                   "BackupMatch | RootCompatible | BackupCompatible)",
                   status, helper.currentVersion.c_str());
      if (status != TandorUpgradeManagementHelper::kError) {
        MacInfoTrace("ZRVN, checkCompatibility success. m_upgradeManagementURLRoot: %s",
                     helper.currentURLRoot.c_str());
        m_bUpgradeManagement = true;
        m_upgradeManagementURLRoot = helper.currentURLRoot;
        if (status == TandorUpgradeManagementHelper::kRootCompatible ||
            status == TandorUpgradeManagementHelper::kBackupCompatible) {
          const std::string fake = helper.getCurrentFakeClientAppVersion();
          const int32_t result = m_pGPCInterface && m_pGPCInterface->GpcSetParam
                                     ? m_pGPCInterface->GpcSetParam(m_pGpcCookie, "CompatibleFakeVersion", fake.c_str())
                                     : -1;
          const char* read_back = GetParam("CompatibleFakeVersion");
          MacInfoTrace("ZRVN, using compatible version, set CompatibleFakeVersion in GpcCookie param: %s, result: %i",
                       shown(read_back), result);
        }
      } else {
        MacInfoTrace("ZRVN, checkCompatibility raise error: %s", error.description.c_str());
      }
    }
  }
  if (!checked) {
    helper.logBlock = log;
    ZrvnError error;
    const bool written =
        helper.writeCurrentVersion(server_version.value_or(""), product ? product : "", &error);
    MacInfoTrace("ZRVN, write current version result: %i", written ? 1 : 0);
  }
  MacInfoTrace("ZRVN (Brantel Tandor Upgrade Management), end. m_bUpgradeManagement: %i", m_bUpgradeManagement ? 1 : 0);
}

void CGpcExtension::SuperviseLaunchedPlayer(bool* flag, uint32_t* tick, uint32_t wait, const char* process_name,
                                            void (CGpcExtension::*clear)(bool)) {
  if (!*flag || CalcSequenceDistance(*tick, GetTickCount()) <= wait) return;
  const char* home = GetParam("szHomePage");
  if (GetPIDForProcessName(process_name) < 0) {
    (this->*clear)(false);
    if (home) Navigate(home, false);
    return;
  }
  if (home) Navigate(home, true);
  m_pluginView->SetComponantAsFrontProcess();
}

void CGpcExtension::Heartbeat() {
  uint32_t wait = kLaunchWait;
  const char* page_waiting = GetParam("tndpagewaiting_value");
  if (page_waiting && std::strcmp(page_waiting, kPageWaitingTrue) == 0) {
    wait = kLaunchWaitForNotice;
    if (m_bridge->launchFlag()) {
      wait = 0;
      MacInfoTrace("Meeting launched and join complete");
    }
  }

  if (m_fuzzyWindow->getShouldCancelLoadMeetingFlag()) {
    MacInfoTrace("CGpcExtension::Heartbeat, cancel load meeting");
    m_installationMgr->Cancel();
    ChangeLocationToNextUrl();
    Stop();
    return;
  }
  if (m_fuzzyWindow->getShouldDelayLoadMeetingFlag()) {
    MacInfoTrace("CGpcExtension::Heartbeat, delay load meeting");
    return;
  }

  const GpcLaunchSettings& launch = GpcLaunchSettingsShared();
  SuperviseLaunchedPlayer(&m_bTandorPlayerLaunched, &m_dwOtherPlayerLaunchTick, wait,
                          GpcProcessNameOf(launch.other_player_executable).c_str(),
                          &CGpcExtension::SetTandorPlayerLaunched);
  SuperviseLaunchedPlayer(&m_bQVXPlayerLaunched, &m_dwPlayerLaunchTick, wait,
                          GpcProcessNameOf(launch.player_executable).c_str(), &CGpcExtension::SetQVXPlayerLaunched);

  const bool window_not_ready = m_fuzzyWindow->isUsingFuzzyWindow() && !m_fuzzyWindow->isReady();
  if (m_bTandorAppLaunched && !window_not_ready &&
      (m_dwAppLaunchTick == 0 || CalcSequenceDistance(m_dwAppLaunchTick, GetTickCount()) > wait)) {
    const char* component = GetParam("GpcComponentName");
    std::string install_path;
    if (CItem* item = m_installationMgr->FindItem(component)) m_installationMgr->GetItemInstallPath(*item, install_path);
    SetTandorAppLaunched(false);
    const bool running = component && m_pluginView->IsMainComponantRunning(install_path);
    if (!running && !m_bridge->launchFlag()) {
      ShowMessage(18, "");
      return;
    }
    const std::optional<std::string>& jump = m_bridge->jumpURL();
    if (jump && !jump->empty())
      Navigate(jump->c_str(), true);
    else if (const char* next = GetParam("szNextUrl"))
      Navigate(next, true);
    m_pluginView->SetComponantAsFrontProcess();
  }
  if (!m_bInstallMgrReady || m_bStopped) return;
  const char* component = GetParam("GpcComponentName");
  if (!m_bMainComponentReady) {
    if (m_installationMgr->IsMainComponentReadyToInstall(component)) {
      MacInfoTrace("Main component is ready to be loaded");
      m_bMainComponentReady = true;
      m_installationMgr->DoActionsForMainComponent(component);
    }
    if (!m_bMainComponentReady) return;
  }
  if (m_bDownloadDone || !m_installationMgr->IsDone()) return;
  if (m_fuzzyWindow->isUsingFuzzyWindow()) m_fuzzyWindow->noticeDownloadSuccess();
  MacInfoTrace("Download is done");
  m_bDownloadDone = true;
  MacInfoTrace("Suppress installation:notify download completion");
  const char* product = GetParam("GpcProductVersion");
  const char* meeting = GetParam("MeetingID");
  if (product && meeting)
    gpctimereporter::appendTimeStamp_meetingid_key(product, meeting, tmr_gpc_extension_finish_update_file);
  m_installationMgr->DoActionsForBackgroundComponent(component);
  const char* download_only = GetParam("GpcDownloadOnly");
  if (download_only && strcasecmp(download_only, "TRUE") == 0) {
    MacInfoTrace("Prepare to go the next URL");
    if (const char* next = GetParam("szNextUrl")) {
      std::string url = next;
      url += url.find('?') != std::string::npos ? "&" : "?";
      url += m_bExtensionChanged ? "ExtensionChanged=1" : "ExtensionChanged=0";
      Navigate(url.c_str(), false);
    }
    return;
  }
  InitComponent();
}

int GpcMessageForInstallResult(int32_t result) {
  switch (result) {
    case 0: case -4: case -100: return 0;
    case -1: case -5: return 15;
    case -2: case -3: return 7;
    case -7: return 7001;
    case -8: return 23;
    case -30: return 7009;
    case -31: return 7010;
    case -32: return 7011;
    default:
      if (result <= -10 && result >= -16) return 7002 + (-10 - result);
      return -1;
  }
}

void GpcExtensionGetFileCallback(void* /*cookie*/, void* item, int32_t kind, const void* data) {
  auto* target = static_cast<CItem*>(item);
  if (!target || !target->m_pExtension) return;
  target->m_pExtension->HandleGetFileCallback(target, kind, data);
}

void CGpcExtension::HandleGetFileCallback(CItem* item, int32_t kind, const void* data) {
  if (kind == 1) {
    const auto bytes = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    m_installationMgr->UpdateDownloadProgress(bytes);
    if (m_fuzzyWindow->isUsingFuzzyWindow()) m_fuzzyWindow->updateDownloadedSize(bytes);
    return;
  }
  if (!data) {
    if (!m_bStopped) {
      ShowMessage(6, item->m_strUrl.c_str());
      Stop();
    }
    return;
  }
  MacInfoTrace("CGpcExtension::HandleGetFileCallback,message = GPC_GFN_DONE,Begin");
  bool reboot = false;
  const int32_t result =
      m_installationMgr->DoItemInstallation(item, static_cast<const char*>(data), reboot, 0);
  if ((result == 0 || result == -4) && reboot) m_bExtensionChanged = true;
  if (result == -100 && !m_bMainComponentReady) Stop();
  const int message = GpcMessageForInstallResult(result);
  if (message < 0) MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "FALSE", __FILE__, __LINE__);
  if (message > 0) {
    ShowMessage(message, item->m_strFileName.c_str());
    // A background component that fails once the main one was reached
    // does not stop the extension.
    if (!m_bMainComponentReady) Stop();
  }
  MacInfoTrace("CGpcExtension::HandleGetFileCallback,DoItemInstall: %d, IGNORE: %d", result, 0);
  if (m_bMainComponentReady) m_installationMgr->DoItemAction(item);
  MacInfoTrace("CGpcExtension::HandleGetFileCallback,message = GPC_GFN_DONE,End");
}
