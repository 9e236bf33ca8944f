#include "gpc/pluginext/gpc_fuzzy_window_delegate.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"
#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_plugin_view.h"
#include "platform/base/bundle.h"

namespace {

constexpr char kNoTable[] = "nil != m_pGPCInterface";

// The framework keeps one manager per process and deletes it at the first
// destroy, and its helper keeps the delegate it was made with: it serves one
// wrapper at a time, and a second page meanwhile reports its own progress.
GpcFuzzyWindowMgrWrapper* g_managerHolder = nullptr;

GpcFuzzyWindowFactory& Factory() {
  static GpcFuzzyWindowFactory factory;
  return factory;
}
IGpcFuzzyWindowManager* CreateManager(IGpcFuzzyWindowDelegate* delegate) {
  return Factory().create ? Factory().create(delegate) : createGpcFuzzyWindow(delegate);
}
void DestroyManager(IGpcFuzzyWindowManager* manager) {
  if (Factory().destroy) Factory().destroy(manager); else destroyGpcFuzzyWindow(manager);
}

// Decoded bytes up to the first zero byte.
std::string CutAtZero(const std::vector<uint8_t>& bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

}  // namespace

void SetGpcFuzzyWindowFactoryForTesting(GpcFuzzyWindowFactory factory) { Factory() = factory; }

GpcFuzzyWindowSettings& GpcFuzzyWindowSettingsShared() {
  static GpcFuzzyWindowSettings settings;
  return settings;
}

GpcFuzzyWindowDelegate::~GpcFuzzyWindowDelegate() {
  m_pGPCInterface = nullptr;
  m_pGpcCookie = nullptr;
  m_pExtension = nullptr;
  m_pPluginView = nullptr;
  m_bUsingFuzzyWindow = false;
}

const char* GpcFuzzyWindowDelegate::Param(const char* name, bool assert_table) const {
  if (!m_pGPCInterface) {
    if (assert_table) MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", kNoTable, __FILE__, __LINE__);
    return nullptr;
  }
  if (!m_pGPCInterface->GpcGetParam) return nullptr;
  return m_pGPCInterface->GpcGetParam(m_pGpcCookie, name);
}

std::string GpcFuzzyWindowDelegate::Base64Param(const char* name, const char* fallback) const {
  const char* value = Param(name, true);
  if (!value) return fallback;
  return CutAtZero(base64Decode(value));
}

std::string GpcFuzzyWindowDelegate::ExtensionFolder() const {
  platform::Bundle* bundle = platform::Bundle::FindLoaded(kGpcExtensionIdentifier);
  if (!bundle) return "";
  const std::string& path = bundle->Path();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void GpcFuzzyWindowDelegate::stopGpc() {
  if (!m_pExtension || !m_pGPCInterface) return;
  if (m_pGPCInterface->GpcStopDownload) m_pGPCInterface->GpcStopDownload(m_pGpcCookie);
  m_pExtension->WriteErrorLog(901);
  m_pExtension->Stop();
}

std::string GpcFuzzyWindowDelegate::getLocalizedLanguageId() {
  return localizedExtNameFromLanguageID(Param("gpclocalsetting", false));
}

std::string GpcFuzzyWindowDelegate::getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) {
  switch (key) {
    case FUZZY_WINDOW_STRING_MEETING_TOPIC: return getMeetingTopic();
    case FUZZY_WINDOW_STRING_HOST_LABEL: return getLocalizedString("Host: ");
    case FUZZY_WINDOW_STRING_HOST_NAME: return getHostDisplayName();
    case FUZZY_WINDOW_STRING_PREPARING: return getLocalizedString("Preparing your meeting...");
    case FUZZY_WINDOW_STRING_CONNECTING: return getLocalizedString("Connecting...");
  }
  return "";
}

std::string GpcFuzzyWindowDelegate::getFakeClientAppVersion() {
  if (const char* compatible = Param("CompatibleFakeVersion", false)) {
    MacInfoTrace("ZRVN, found CompatibleFakeVersion as %s, when getFakeClientAppVersion().", compatible);
    return compatible;
  }
  const char* build = Param("ClientBuildVersion", false);
  if (!build) return "";
  const std::vector<uint8_t> bytes = base64Decode(build);
  if (bytes.empty()) {
    MacErrorTrace("GpcFuzzyWindowDelegate::getFakeClientAppVersion,ClientBuildVersion is not base64!");
    return "";
  }
  std::string version = CutAtZero(bytes);
  std::replace(version.begin(), version.end(), '.', '_');
  std::string fake = getProductVersion() + "_" + version;
  MacInfoTrace("GpcFuzzyWindowDelegate::getFakeClientAppVersion,strFakeVersion=%s", fake.c_str());
  return fake;
}

std::string GpcFuzzyWindowDelegate::getAppPListPath() {
  const char* site = Param("ParmSiteConfigExt_Value", false);
  const long value = site ? std::strtol(site, nullptr, 10) : 0;
  const GpcFuzzyWindowSettings& settings = GpcFuzzyWindowSettingsShared();
  const std::string& app = (value & 0x4000) ? settings.alternate_meeting_app : settings.meeting_app;
  return ExtensionFolder() + "/" + getProductVersion() + "/" + app + "/Contents/Info.plist";
}

std::string GpcFuzzyWindowDelegate::getAppLastPositionFile() {
  return ExtensionFolder() + "/" + getProductVersion() + "/tandorpos.plist";
}

std::string GpcFuzzyWindowDelegate::getDefInstallPath() {
  std::string folder;
  if (m_pExtension) m_pExtension->GetDefInstallDir(folder);
  return folder;
}

std::string GpcFuzzyWindowDelegate::getGpcWindowTitle() { return Base64Param("GpcWindowTitle", ""); }

bool GpcFuzzyWindowDelegate::isGpcSupportSSL() {
  const char* flag = Param("GpcSupportSSLFlag", true);
  return flag && strcasecmp(flag, "1") == 0;
}

// The framework's texts are data, never formats.
void GpcFuzzyWindowDelegate::traceInfo(const std::string& line) { MacInfoTrace("%s", line.c_str()); }
void GpcFuzzyWindowDelegate::traceWarning(const std::string& line) { MacWarnTrace("%s", line.c_str()); }
void GpcFuzzyWindowDelegate::traceError(const std::string& line) { MacErrorTrace("%s", line.c_str()); }

std::string GpcFuzzyWindowDelegate::sha256(const char* path) { return path ? Sha256OfFile(path) : ""; }

void GpcFuzzyWindowDelegate::initWithParam(const tagFuzzyWindowInstallionParam& param) {
  m_pGPCInterface = param.pGPCInterface;
  m_pGpcCookie = param.pGpcCookie;
  m_pExtension = param.pExtension;
  m_pPluginView = param.pPluginView;
  checkUsingFuzzyWindow();
}

void GpcFuzzyWindowDelegate::checkUsingFuzzyWindow() {
  m_bUsingFuzzyWindow = false;
  if (!m_pGPCInterface || !m_pGpcCookie || !m_pPluginView) return;
  if (getFastJoinFlag() != "1") return;
  std::string component = getComponentName();
  std::transform(component.begin(), component.end(), component.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!m_pPluginView->IsMainComponantRunning(component)) m_bUsingFuzzyWindow = true;
}

std::string GpcFuzzyWindowDelegate::getMeetingTopic() { return Base64Param("GpcConfName", "Meeting Topic"); }
std::string GpcFuzzyWindowDelegate::getHostDisplayName() { return Base64Param("GpcHostName", "Host Name"); }

std::string GpcFuzzyWindowDelegate::getLocalizedString(const std::string& text) {
  const std::string table = "Localizable_" + getLocalizedLanguageId();
  if (platform::Bundle* bundle = platform::Bundle::FindLoaded(kGpcExtensionIdentifier))
    if (auto localized = bundle->LocalizedString(text, table); localized && !localized->empty()) return *localized;
  return text;
}

std::string GpcFuzzyWindowDelegate::getProductVersion() {
  const char* value = Param("GpcProductVersion", true);
  return value ? value : "";
}

std::string GpcFuzzyWindowDelegate::getFastJoinFlag() {
  const char* value = Param("gpcloadingmeetingfastflag", true);
  return value ? value : "";
}

std::string GpcFuzzyWindowDelegate::getComponentName() {
  const char* value = Param("GpcComponentName", true);
  return value ? value : "";
}

GpcFuzzyWindowMgrWrapper::GpcFuzzyWindowMgrWrapper() {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::GpcFuzzyWindowMgrWrapper");
}

GpcFuzzyWindowMgrWrapper::~GpcFuzzyWindowMgrWrapper() {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::~GpcFuzzyWindowMgrWrapper");
  if (m_pFuzzyWindowManager) DestroyManager(m_pFuzzyWindowManager);
  m_pFuzzyWindowManager = nullptr;
  if (g_managerHolder == this) g_managerHolder = nullptr;
}

void GpcFuzzyWindowMgrWrapper::initWithParam(const tagFuzzyWindowInstallionParam& param) {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::initWithParam");
  GpcFuzzyWindowDelegate::initWithParam(param);
  if (g_managerHolder && g_managerHolder != this) {
    MacWarnTrace("GpcFuzzyWindowMgrWrapper::initWithParam, the progress window serves another page");
    m_bUsingFuzzyWindow = false;
    return;
  }
  g_managerHolder = this;
  m_pFuzzyWindowManager = CreateManager(this);
}

void GpcFuzzyWindowMgrWrapper::start() {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::start");
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->start();
}

void GpcFuzzyWindowMgrWrapper::stop() {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::stop");
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->stop();
}

void GpcFuzzyWindowMgrWrapper::noticeDownloadSuccess() {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::noticeDownloadSuccess");
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->noticeDownloadSuccess();
}

bool GpcFuzzyWindowMgrWrapper::isReady() { return m_pFuzzyWindowManager && m_pFuzzyWindowManager->isReady(); }

bool GpcFuzzyWindowMgrWrapper::isNeedUpdateGpcIni() {
  return m_pFuzzyWindowManager && m_pFuzzyWindowManager->isNeedUpdateGpcIni();
}

std::string GpcFuzzyWindowMgrWrapper::getSavedGpcIniPath() {
  return m_pFuzzyWindowManager ? m_pFuzzyWindowManager->getSavedGpcIniPath() : std::string();
}

void GpcFuzzyWindowMgrWrapper::saveGpcIniFile(const char* path) {
  MacInfoTrace("GpcFuzzyWindowMgrWrapper::saveGpcIniFile file=%s", path ? path : "");
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->saveGpcIniFile(path);
}

void GpcFuzzyWindowMgrWrapper::setTotalDownloadSize(uint32_t bytes) {
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->setTotalDownloadSize(bytes);
}

void GpcFuzzyWindowMgrWrapper::updateDownloadedSize(uint32_t bytes) {
  if (m_pFuzzyWindowManager) m_pFuzzyWindowManager->updateDownloadedSize(bytes);
}

bool GpcFuzzyWindowMgrWrapper::getShouldDelayLoadMeetingFlag() {
  return m_pFuzzyWindowManager && m_pFuzzyWindowManager->getShouldDelayLoadMeetingFlag();
}

bool GpcFuzzyWindowMgrWrapper::getShouldCancelLoadMeetingFlag() {
  return m_pFuzzyWindowManager && m_pFuzzyWindowManager->getShouldCancelLoadMeetingFlag();
}
