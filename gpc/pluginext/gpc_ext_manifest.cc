// The component manifest "gpcmac.ini": its address, its download through
// the host, its active section handed to the installation manager, and the
// installation steps of the heartbeat.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gpc/common/gpc_time_reporter.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_installation_mgr.h"
#include "gpc/pluginext/gpc_plugin_view.h"

namespace {

constexpr size_t kMaxUrlRoot = 950;
constexpr size_t kMaxIniFileName = 1024;
constexpr char kDefaultSection[] = "Tandor";

void Stamp(const CGpcExtension& ext, const char* key) {
  const char* product = ext.GetParam("GpcProductVersion");
  const char* meeting = ext.GetParam("MeetingID");
  if (product && meeting) gpctimereporter::appendTimeStamp_meetingid_key(product, meeting, key);
}

}  // namespace

bool CGpcExtension::StopWithMessage(int number) {
  ShowMessage(number);
  Stop();
  return false;
}

void GetIniFileCallback(void* /*cookie*/, void* extension, int32_t kind, const void* data) {
  if (!extension) return;
  static_cast<CGpcExtension*>(extension)->HandleIniFileCallback(kind, static_cast<const char*>(data));
}

bool CGpcExtension::IsURLPath(const char* text) {
  return text && (std::strstr(text, "https://") || std::strstr(text, "http://"));
}

bool CGpcExtension::GetIniFileUrl(std::string& url) {
  const char* root = (m_bUpgradeManagement && !m_upgradeManagementURLRoot.empty()) ? m_upgradeManagementURLRoot.c_str()
                                                                                  : GetParam("GpcUrlRoot");
  if (!root || std::strlen(root) >= kMaxUrlRoot) return StopWithMessage(2);
  url = root;
  if (url.back() != '/') url += '/';
  url += "gpcmac.ini?random=0";
  return true;
}

int CGpcExtension::AsyncDownloadIniFileUrl() {
  Stamp(*this, tmr_gpc_extension_start_download_inifile);
  std::string url;
  if (GetIniFileUrl(url)) {
    MacInfoTrace("CGpcExtension::AsyncDownloadIniFileUrl url=%s", url.c_str());
    if (m_pGPCInterface && m_pGPCInterface->GpcGetFileAtUrl)
      m_pGPCInterface->GpcGetFileAtUrl(m_pGpcCookie, &GetIniFileCallback, this, url.c_str());
  }
  return 1;
}

bool CGpcExtension::GetDefInstallDir(std::string& folder) {
  folder = GetApplicationSupportDirectory() + "/Tandor Folder";
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 && !MakeDirectory(folder)) return false;
  const char* product = GetParam("GpcProductVersion");
  if (!product) return true;
  // The version names a folder of ours only when it is a plain name.
  if (!GpcIsProductVersionFolderName(product)) return false;
  folder += std::string("/") + product;
  if (stat(folder.c_str(), &st) != 0 && !MakeDirectory(folder)) return false;
  return true;
}

bool CGpcExtension::GetIniFileNamePValue(std::string& name) {
  const char* value = GetParam("GpcIniFileName");
  if (!value) return false;
  if (std::strlen(value) >= kMaxIniFileName) {
    MacErrorTrace("Error: Invalid value of the parameter 'GpcIniFileName', use default name");
    return false;
  }
  name = value;
  return true;
}

std::string CGpcExtension::GetSavedIniFileName() {
  std::string name;
  if (!GetIniFileNamePValue(name)) return "gpc.php";
  return name.substr(0, name.find('?'));
}

void CGpcExtension::HandleIniFileCallback(int32_t kind, const char* path) {
  if (kind != 0) return;
  MacInfoTrace("CGpcExtension::HandleIniFileCallback,Begin");
  // The progress window keeps a copy for the next page.
  m_fuzzyWindow->saveGpcIniFile(path);
  if (!path) {
    StopWithMessage(5);
    MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 1");
    return;
  }
  Stamp(*this, tmr_gpc_extension_finish_download_inifile);
  InitInstallationMgr(path);
  const char* component = GetParam("GpcComponentName");
  if (!component) {
    StopWithMessage(5);
    MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 2");
    return;
  }
  CItem* item = m_installationMgr->FindItem(component);
  std::string install_path;
  if (!item || !m_installationMgr->GetItemInstallPath(*item, install_path)) {
    MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 5");
    return;
  }
  if (install_path.find("shareplayback.bundle") != std::string::npos ||
      install_path.find("qvxpfw.bundle") != std::string::npos) {
    MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 3");
    return;
  }
  if (!m_pluginView->IsMainComponantRunning(install_path)) {
    MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 5");
    return;
  }
  // A meeting is already in progress. The "Too Many Meetings" alert is not
  // built yet: every product type gets message 24.
  if (const char* type = GetParam("ParmProductType_Value"); type && std::strtol(type, nullptr, 10) == 1)
    WriteErrorLog(24);
  StopWithMessage(24);
  MacInfoTrace("CGpcExtension::HandleIniFileCallback,End 4");
}

void CGpcExtension::InitInstallationMgr(const char* path) {
  MacInfoTrace("CGpcExtension::InitInstallationMgr,Begin");
  if (!GetParam("GpcComponentName")) {
    StopWithMessage(1);
    return;
  }
  const char* root = nullptr;
  if (m_bUpgradeManagement && !m_upgradeManagementURLRoot.empty()) {
    root = m_upgradeManagementURLRoot.c_str();
    MacInfoTrace("ZRVN, InitInstallationMgr with m_upgradeManagementURLRoot: %s", root);
  } else {
    root = GetParam("GpcUrlRoot");
    MacInfoTrace("Not support ZRVN, InitInstallationMgr with urlroot from m_pGpcCookie: %s", root ? root : "(null)");
  }
  std::string folder;
  if (!root || std::strlen(root) >= kMaxUrlRoot) {
    StopWithMessage(2);
    return;
  }
  // No folder of ours to install into: nothing may be installed.
  if (!GetDefInstallDir(folder)) {
    StopWithMessage(1);
    return;
  }
  m_installationMgr->m_strUrlRoot = root;
  m_installationMgr->m_strInstallDir = folder;
  ParseIniFile(path, m_bSuppressInstallation);
  m_bInstallMgrReady = true;
  MacInfoTrace("CGpcExtension::InitInstallationMgr,End");
}

void CGpcExtension::ParseIniFile(const char* path, bool suppress) {
  Stamp(*this, tmr_gpc_extension_parse_inifile);
  WriteErrorLog(1002);
  const char* active = GetParam("GpcActiveIniSection");
  const std::string section = active ? active : kDefaultSection;
  MacInfoTrace("CGpcExtension::ParseIniFile,kqgpcext64: regular sec [%s]", section.c_str());
  const int32_t count = KQGetPrivateProfileInt(section.c_str(), "Count", 0, path);
  if (count < 1) {
    MacInfoTrace("CGpcExtension::ParseIniFile,Invalid INI file format(0 files in Ini)");
    if (RemoveFile(path))
      MacInfoTrace("CGpcExtension::ParseIniFile RemoveFile: remove file[%s] success!", path);
    else
      MacWarnTrace("CGpcExtension::ParseIniFile RemoveFile: remove file[%s] failed, please do it manually!", path);
  } else {
    MacInfoTrace("CGpcExtension::ParseIniFile,There are %d files in the file list", count);
    for (int32_t i = 1; i <= count; ++i) {
      char line[2048] = {};
      const std::string key = "File" + std::to_string(i);
      const size_t length = KQGetPrivateProfileString(section.c_str(), key.c_str(), "", line, sizeof line, path);
      if (length <= 1) {
        if (i != count) MacInfoTrace("Invalid INI file format i =%d,cCount = %d", i, count);
        break;
      }
      m_installationMgr->ParseItem(line);
    }
  }
  Stamp(*this, tmr_gpc_extension_finish_parse_inifile);
  if (suppress) {
    m_installationMgr->SuppressInstallation();
  } else {
    Stamp(*this, tmr_gpc_extension_start_prepareinstall);
    m_installationMgr->PrepareInstallation(false);
    Stamp(*this, tmr_gpc_extension_finish_prepareinstall);
  }
  if (m_fuzzyWindow->isUsingFuzzyWindow()) m_fuzzyWindow->setTotalDownloadSize(m_installationMgr->m_ulTotalSize);
  m_dwDownloadTotal = m_installationMgr->m_ulTotalSize;
  m_dwDownloadTicks = GetTickCount();
  if (m_installationMgr->m_nUpdateCount > 0) Stamp(*this, tmr_gpc_extension_start_update_file);
}

void CGpcExtension::SuppressInstallationMgr() {
  const char* component = GetParam("GpcComponentName");
  std::string folder;
  if (!component || !GetDefInstallDir(folder)) {
    StopWithMessage(1);
    return;
  }
  m_installationMgr->m_strInstallDir = folder;
  MacInfoTrace("Suppress installation:init installation manager");
  auto item = std::make_unique<CItem>(this);
  item->m_strFileName = component;
  item->m_nState = CItem::kSkipped;
  m_installationMgr->AddItem(std::move(item));
  m_bInstallMgrReady = true;
}

void CGpcExtension::InitComponent() {
  MacInfoTrace("CGpcExtension::InitComponent,Begin,Init the main component...");
  const char* component = GetParam("GpcComponentName");
  CItem* item = m_installationMgr->FindItem(component);
  if (!item) {
    ShowMessage(17, component ? component : "");
    return;
  }
  Stamp(*this, tmr_gpc_extension_try_launch_app);
  WriteErrorLog(990);
  if (m_dwDownloadTotal != 0) {
    m_dwDownloadTicks = CalcSequenceDistance(m_dwDownloadTicks, GetTickCount());
    const std::string name = component;
    if (name.find("qvxpfw.bundle") == std::string::npos && name.find("shareplayback.bundle") == std::string::npos &&
        name.find("SHAREPLAYBACK.BUNDLE") == std::string::npos)
      WriteErrorLogForReportDownloadTime();
  }
  std::string install_path;
  m_installationMgr->GetItemInstallPath(*item, install_path);
  const bool launched = m_pluginView->LoadMainComponant(install_path);
  MacInfoTrace("CGpcExtension::InitComponent,load main component result=%d", launched ? 1 : 0);
  if (launched) Stamp(*this, tmr_gpc_extension_success_launch_app);
  if (m_pGPCInterface && m_pGPCInterface->GpcGetPluginNativeWindow)
    m_pluginView->SetWindow(m_pGPCInterface->GpcGetPluginNativeWindow(m_pGpcCookie));
  MacInfoTrace("CGpcExtension::InitComponent,End");
}
