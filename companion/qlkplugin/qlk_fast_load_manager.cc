#include "companion/qlkplugin/qlk_fast_load_manager.h"

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"
#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "outside/tndrsecurity/tndr_security.h"
#include "platform/base/encoding.h"
#include "platform/base/file_io.h"
#include "platform/base/notification_center.h"
#include "platform/base/paths.h"

namespace {

constexpr const char* kFuzzyWindowModule = "FuzzyWindow";
constexpr long long kSiteConfigMeetApp = 0x4000;
// Largest file sha256 reads.
constexpr uint64_t kMaxDigestBytes = uint64_t(4) << 30;

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}
QLKFastLoadManager::WindowFactory& Factory() {
  static QLKFastLoadManager::WindowFactory f;
  return f;
}

IGpcFuzzyWindowManager* CreateWindow(IGpcFuzzyWindowDelegate* delegate) {
  std::function<IGpcFuzzyWindowManager*(IGpcFuzzyWindowDelegate*)> create;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    create = Factory().create;
  }
  return create ? create(delegate) : createGpcFuzzyWindow(delegate);
}

void DestroyWindow(IGpcFuzzyWindowManager* manager) {
  std::function<void(IGpcFuzzyWindowManager*)> destroy;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    destroy = Factory().destroy;
  }
  if (destroy)
    destroy(manager);
  else
    destroyGpcFuzzyWindow(manager);
}

bool IsPlainFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void Post(const char* name) {
  platform::Notification n;
  n.name = name;
  platform::NotificationCenter::Default().Post(n);
}

}  // namespace

void QLKFastLoadManager::setWindowFactoryForTesting(WindowFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  Factory() = std::move(factory);
}

QLKFastLoadManager::QLKFastLoadManager() { QLK_PLUGIN_LOG(2, "QLKFastLoadManager::QLKFastLoadManager()"); }

QLKFastLoadManager::~QLKFastLoadManager() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::~QLKFastLoadManager");
  if (manager_) {
    IGpcFuzzyWindowManager* manager = std::exchange(manager_, nullptr);
    DestroyWindow(manager);
  }
  params_.clear();
}

void QLKFastLoadManager::initialize(Parameters parameters) {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::initialize(params)");
  params_ = std::move(parameters);
  if (manager_) DestroyWindow(std::exchange(manager_, nullptr));
  manager_ = CreateWindow(this);
}

std::string QLKFastLoadManager::param(const char* key) const {
  auto it = params_.find(key);
  return it == params_.end() ? std::string() : it->second;
}

std::string QLKFastLoadManager::productVersion() const {
  std::string version = param(qlk_param_key_gpcproductversion);
  if (version.empty() || IsPlainFolderName(version)) return version;
  QLK_PLUGIN_LOG(8, "Product version is no plain folder name; not used in paths.");
  return std::string();
}

std::string QLKFastLoadManager::decodedParam(const char* key, const char* what, const std::string& fallback) const {
  const std::string value = param(key);
  if (value.empty()) {
    QLK_PLUGIN_LOG(8, "Value null or empty in docshow params for %s.", what);
    return fallback;
  }
  auto bytes = TNDRSecurity::base64Decode(value);
  if (!bytes) {
    QLK_PLUGIN_LOG(8, "Base64 decode to NSData failed for %s.", what);
    return fallback;
  }
  std::string text(bytes->begin(), bytes->end());
  if (text.empty() || !platform::text::IsValidUtf8(text)) {
    QLK_PLUGIN_LOG(8, "Base64 decoded string null from decoded data for %s.", what);
    return fallback;
  }
  return text;
}

// Delegate face.

void QLKFastLoadManager::stopGpc() {
  QLK_PLUGIN_LOG(4, "Cancel pushed (Close clicked for on load window)");
  cancelled_ = true;
  stop();
}

std::string QLKFastLoadManager::getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) {
  switch (key) {
    case FUZZY_WINDOW_STRING_MEETING_TOPIC:
      return getMeetingTopic();
    case FUZZY_WINDOW_STRING_HOST_LABEL:
      return getLocalizedString("Host: ");
    case FUZZY_WINDOW_STRING_HOST_NAME:
      return getHostDisplayName();
    case FUZZY_WINDOW_STRING_PREPARING:
      return getLocalizedString("Preparing your meeting...");
    case FUZZY_WINDOW_STRING_CONNECTING:
      return getLocalizedString("Connecting...");
  }
  return std::string();
}

std::string QLKFastLoadManager::getFakeClientAppVersion() {
  const std::string version = param(qlk_param_key_gpcproductversion);
  const std::string build = param(qlk_param_key_clientbuildversion);
  if (version.empty() || build.empty()) return std::string();
  auto bytes = TNDRSecurity::base64Decode(build);
  std::string decoded = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  for (char& c : decoded)
    if (c == '.') c = '_';
  return version + "_" + decoded;
}

std::string QLKFastLoadManager::getAppPListPath() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::getAppPListPath");
  std::string path = getMeetingAppPath() + "/Contents/Info.plist";
  QLK_PLUGIN_LOG(2, "getAppPlistPath: %s", path.c_str());
  return path;
}

std::string QLKFastLoadManager::getAppLastPositionFile() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::getAppLastPositionFile");
  std::string path = getProductVersionPath() + "/tandorpos.plist";
  QLK_PLUGIN_LOG(2, "getAppLastPositionFile: %s", path.c_str());
  return path;
}

std::string QLKFastLoadManager::getDefInstallPath() { return getProductVersionPath(); }

std::string QLKFastLoadManager::getGpcWindowTitle() {
  return decodedParam(qlk_param_key_gpcwindowtitle, "window title", std::string());
}

bool QLKFastLoadManager::isGpcSupportSSL() {
  const std::string flag = param(qlk_param_key_gpcsupportsslflag);
  return !flag.empty() && flag == qlk_param_value_gpcsupportsslflag_expected;
}

void QLKFastLoadManager::traceInfo(const std::string& line) { TNDRLogger::log(kFuzzyWindowModule, 2, "%s", line.c_str()); }
void QLKFastLoadManager::traceWarning(const std::string& line) {
  TNDRLogger::log(kFuzzyWindowModule, 4, "%s", line.c_str());
}
void QLKFastLoadManager::traceError(const std::string& line) { TNDRLogger::log(kFuzzyWindowModule, 8, "%s", line.c_str()); }

std::string QLKFastLoadManager::sha256(const char* path) {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::%s", "sha256");
  if (!path) return std::string();
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, kMaxDigestBytes, bytes)) return std::string();
  return TNDRSecurity::sha256Hash(bytes);
}

void QLKFastLoadManager::onWindowDisappear() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::onWindowDisappear");
  Post(cancelled_ ? qlk_notification_launch_cancelled : qlk_notification_launch_done_with_animation);
}

// Manager face.

void QLKFastLoadManager::start() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::start");
  if (manager_) manager_->start();
}

void QLKFastLoadManager::stop() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::stop");
  if (manager_) manager_->stop();
}

void QLKFastLoadManager::noticeDownloadSuccess() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::noticeDownloadSuccess");
  if (manager_) manager_->noticeDownloadSuccess();
}

bool QLKFastLoadManager::isReady() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::isReady");
  return manager_ && manager_->isReady();
}

bool QLKFastLoadManager::isNeedUpdateGpcIni() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::%s", "isNeedUpdateGpcIni");
  return manager_ && manager_->isNeedUpdateGpcIni();
}

std::string QLKFastLoadManager::getSavedGpcIniPath() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::%s", "getSavedGpcIniPath");
  return manager_ ? manager_->getSavedGpcIniPath() : std::string();
}

void QLKFastLoadManager::saveGpcIniFile(const char* path) {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::%s", "saveGpcIniFile");
  if (manager_) manager_->saveGpcIniFile(path);
}

void QLKFastLoadManager::setTotalDownloadSize(std::uint32_t bytes) {
  if (manager_) manager_->setTotalDownloadSize(bytes);
}

void QLKFastLoadManager::updateDownloadedSize(std::uint32_t bytes) {
  if (manager_) manager_->updateDownloadedSize(bytes);
}

// Own operations.

std::string QLKFastLoadManager::getMeetingTopic() {
  return decodedParam(qlk_param_key_gpcconfname, "meeting topic", "Meeting Topic");
}

std::string QLKFastLoadManager::getHostDisplayName() {
  return decodedParam(qlk_param_key_gpchostname, "host name", "Host Name");
}

std::string QLKFastLoadManager::getLocalizedString(const std::string& text) {
  std::string localized = QLKUtil::localize(text, param(qlk_param_key_gpclocalsetting));
  return localized.empty() ? text : localized;
}

std::string QLKFastLoadManager::getProductVersionPath() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::getProductVersionPath");
  std::string base = platform::paths::SharedApplicationSupportFolder(false);
  if (!base.empty() && base.back() == '/') base.pop_back();
  std::string path = base + "/" + qlk_path_tandor_folder + "/" + productVersion();
  QLK_PLUGIN_LOG(2, "Product version path: %s", path.c_str());
  return path;
}

std::string QLKFastLoadManager::getMeetingAppPath() {
  QLK_PLUGIN_LOG(2, "QLKFastLoadManager::getMeetingAppPath");
  const std::string config = param(qlk_param_key_parmsiteconfigext_value);
  const char* app = "Forum Room.app";
  if (config.empty()) {
    QLK_PLUGIN_LOG(8, "Value null or empty in docshow params for ParmSiteConfigExt_Value.");
  } else if (std::strtoll(config.c_str(), nullptr, 10) & kSiteConfigMeetApp) {
    app = "Brantel Tandor Meet.app";
  }
  std::string path = getProductVersionPath() + "/" + app;
  QLK_PLUGIN_LOG(2, "Meeting app path: %s", path.c_str());
  return path;
}
