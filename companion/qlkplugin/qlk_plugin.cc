#include "companion/qlkplugin/qlk_plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_error.h"
#include "companion/qlkbase/qlk_time_reporter.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkbase/tndr_site_lock.h"
#include "companion/qlkplugin/qlk_player_launch.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "gpc/pluginext/casl_helper.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"

namespace {

TNDRError Error(const char* domain, long code, std::string text) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  return e;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string Text(const QLKValue::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->second.isText() ? it->second.text() : std::string();
}

// A byte count as the progress window takes it: within 0 .. 2^32 - 1.
std::uint32_t Bytes(double n) {
  if (!(n > 0)) return 0;
  if (n >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(n);
}

// The root checked the way the browser plug-in checks it: http as https.
std::string SecureRoot(std::string root) {
  if (Lower(root.substr(0, 7)) == "http://") root = "https://" + root.substr(7);
  return root;
}

bool IsUsableURL(const std::string& url) {
  if (url.find("://") == std::string::npos) return false;
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

}  // namespace

QLKPlugin::QLKPlugin(const std::string& hostBundleIdentifier)
    : gpc_(std::make_unique<QLKGpc>(hostBundleIdentifier)), hostBundleIdentifier_(hostBundleIdentifier) {
  platform::NotificationCenter& centre = platform::NotificationCenter::Default();
  cancelObserver_ = platform::ScopedObserver(centre, qlk_notification_launch_cancelled,
                                             [this](const platform::Notification&) { handleUserCancelled(); });
  doneObserver_ = platform::ScopedObserver(centre, qlk_notification_launch_done_with_animation,
                                           [this](const platform::Notification&) { launchMeetingDone(); });
  // Consent where the region asks for it: true when the user declined.
  consent_ = [](const std::string& language, const std::string& installPath) {
    CaslHelper helper(language);
    helper.setInstallDirectory(installPath);
    return helper.checkAndShowAlert();
  };
  QLKUtil::remoteLog(1001);
}

QLKPlugin::~QLKPlugin() {
  cancelObserver_.Reset();
  doneObserver_.Reset();
  pluginHost_ = nullptr;
  loadUIController_.reset();
  fastLoadManager_.reset();
  gpc_.reset();
}

void QLKPlugin::handleMessage(const QLKMessage& message, QLKMessageHandlerDelegate* sender) {
  if (message.messageType() != std::string(qlk_message_type_launch_meeting)) {
    QLK_PLUGIN_LOG(4, "QLKPlugin don't handle message types: %s", message.messageType().value_or("(null)").c_str());
    return;
  }
  // A new request first ends the one still running, as a cancel would.
  if (running_) {
    gpc_->cancelUpdate();
    TNDRError replaced = Error(QLKUserActionErrorDomain, 0, "Launch replaced by a new request.");
    errorHandler(&replaced);
  }
  pluginHost_ = sender;
  checkAndLaunchWithParam(message.message());
}

QLKFastLoadManager::Parameters QLKPlugin::textParameters() const {
  QLKFastLoadManager::Parameters out;
  if (QLKDocshow* d = gpc_->docshow())
    for (const auto& [key, value] : d->data()) out[key] = d->text(key);
  return out;
}

void QLKPlugin::answer(const QLKMessage& message) {
  if (pluginHost_) pluginHost_->handleMessage(message, nullptr);
}

void QLKPlugin::hideProgress() {
  if (!isFastLoad_ && loadUIController_) loadUIController_->window()->Hide();
}

void QLKPlugin::checkAndLaunchWithParam(const QLKValue& parameters) {
  QLK_PLUGIN_LOG(1, "[QLKPlugin checkAndLaunchWithParam:]");
  const uint64_t request = ++request_;
  running_ = true;
  installPath_.clear();
  loadUIController_.reset();
  fastLoadManager_.reset();
  isFastLoad_ = parameters.isDictionary() && Text(parameters.dictionary(), qlk_param_key_gpcloadingmeetingfastflag) ==
                                                 qlk_param_value_gpcloadingmeetingfastflag_expected;
  if (!parameters.isDictionary()) {
    TNDRError e = Error(QLKParamErrorDomain, 0, "Param null, or not dictionary.");
    return errorHandler(&e);
  }
  // Components come only from an approved server, checked before anything
  // is written or fetched.
  const std::string root = SecureRoot(Text(parameters.dictionary(), qlk_param_key_gpcurlroot));
  TNDRError lock;
  if (!TNDRSiteLock::checkDomainWithURL(root, &lock)) return errorHandler(&lock);

  auto docshow = std::make_unique<QLKDocshow>(parameters.dictionary());
  if (!docshow->installPath()) {
    TNDRError e = Error(QLKCommonPluginErrorDomain, 0, "Install folder could not be determined.");
    return errorHandler(&e);
  }
  installPath_ = *docshow->installPath();
  QLKPlayerLaunch::Parameters textParams;
  for (const auto& [key, value] : docshow->data()) textParams[key] = docshow->text(key);
  TNDRError lookup;
  std::optional<std::string> bundle = QLKPlayerLaunch::getBundleName(textParams, &lookup);
  if (!bundle) return errorHandler(&lookup);
  const std::string appPath = installPath_ + "/" + *bundle;
  const std::string component = Lower(textParams[qlk_param_key_gpccomponentname]);
  if (QLKUtil::runningApp(appPath) && component != "shareplayback.bundle" && component != "qvxpfw.bundle") {
    TNDRError e = Error(QLKCommonPluginErrorDomain, 2, "App already running as another process: " + appPath);
    return errorHandler(&e);
  }
  gpc_->setDocshow(std::move(docshow));
  TNDRError saved;
  if (!gpc_->docshow()->saveToFile(&saved)) return errorHandler(&saved);

  if (consent_ && consent_(QLKUtil::localizedExtName(textParams[qlk_param_key_gpclocalsetting]), installPath_)) {
    // Nothing is started: the page hears the decline, and the parameter
    // file written for the launch goes.
    std::remove((installPath_ + "/" + qlk_docshow_param_file_name).c_str());
    TNDRError e = Error(QLKUserActionErrorDomain, 1, "Consent declined.");
    return errorHandler(&e);
  }
  if (!current(request)) return;

  if (isFastLoad_) {
    fastLoadManager_ = std::make_unique<QLKFastLoadManager>();
    fastLoadManager_->initialize(textParams);
    fastLoadManager_->start();
    QLKUtil::remoteLog(1003);
    if (!fastLoadManager_->isNeedUpdateGpcIni()) {
      const std::string path = fastLoadManager_->getSavedGpcIniPath();
      std::vector<uint8_t> content;
      if (!path.empty() && platform::ReadFile(path, 16u << 20, content) && !content.empty()) {
        QLK_PLUGIN_LOG(2, "Use gpc mac ini cache file to launch meeting: %s", path.c_str());
        return updateAndLaunchWithIniContent(content);
      }
      TNDRError e = Error(QLKCommonPluginErrorDomain, 0, "Could not get gpcmac.ini data content from cache file: " + path);
      return errorHandler(&e);
    }
  } else {
    loadUIController_ = std::make_unique<QLKLoadUIController>(textParams);
  }

  QLK_PLUGIN_LOG(2, "No cache for gpcmac.ini, start to download.");
  QLKTimeReporter::recordKey(qlk_jmt_key_extension_start_download_inifile);
  const std::string url = root + "/" + qlk_gpc_ini_file_name;
  if (!IsUsableURL(url)) {
    TNDRError e = Error(QLKParamErrorDomain, 1, "Fail to create NSURL with url string: " + url);
    return errorHandler(&e);
  }
  TNDRDataCompleteBlock complete = [this, request](const std::vector<std::uint8_t>& data) {
    if (!current(request)) return;
    QLKTimeReporter::recordKey(qlk_jmt_key_extension_finish_download_inifile);
    updateAndLaunchWithIniContent(data);
    if (!isFastLoad_ || !fastLoadManager_ || request != request_) return;
    const std::string base = platform::paths::TemporaryItemsFolder();
    const std::string& id = hostBundleIdentifier_;
    if (base.empty() || id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos) return;
    const std::string folder = base + "/" + id;
    const std::string tmp = folder + "/tmpgpcmac.ini";
    if (platform::paths::MakeDirectories(folder, 0700) && platform::WriteFileAtomically(tmp, data, 0600)) {
      QLK_PLUGIN_LOG(2, "Write gpc mac ini cache to tmp file success");
      fastLoadManager_->saveGpcIniFile(tmp.c_str());
      std::remove(tmp.c_str());
    }
  };
  TNDRErrorBlock failed = [this, request](const TNDRError& received) {
    if (!current(request)) return;
    if (received.domain == QLKUserActionErrorDomain) return errorHandler(&received);
    TNDRError e = Error(QLKCommonPluginErrorDomain, 3, "Download GPC ini failed");
    e.underlying = std::make_shared<TNDRError>(received);
    errorHandler(&e);
  };
  if (requester_)
    requester_(url, std::move(complete), std::move(failed));
  else
    TNDRNetwork::sharedInstance().requestWithURL(url, std::move(complete), std::move(failed), nullptr);
}

void QLKPlugin::updateAndLaunchWithIniContent(const std::vector<std::uint8_t>& data) {
  const uint64_t request = request_;
  TNDRError parse;
  if (!gpc_->parseGpcIni(std::string(data.begin(), data.end()), &parse)) return errorHandler(&parse);
  auto firstReport = std::make_shared<bool>(true);
  gpc_->updateActiveSectionWithCompleteHandler(
      [this, request] {
        if (!current(request)) return;
        QLK_PLUGIN_LOG(2, "~~~~~~~~~~~~ Download and install complete! ~~~~~~~~~~~~");
        const bool downloadOnly =
            Lower(gpc_->docshow() ? gpc_->docshow()->text(qlk_param_key_gpcdownloadonly) : "").find("true") !=
            std::string::npos;
        if (!downloadOnly) {
          TNDRError e;
          if (!QLKPlayerLaunch::launchClientWithInstallPath(installPath_, textParameters(), isFastLoad_, &e))
            return errorHandler(&e);
        }
        if (isFastLoad_ && fastLoadManager_)
          fastLoadManager_->noticeDownloadSuccess();
        else
          launchMeetingDone();
      },
      [this, request](const TNDRError& e) {
        if (current(request)) errorHandler(&e);
      },
      [this, request, firstReport](double increment, double sofar, double total) {
        if (!current(request)) return;
        if (isFastLoad_) {
          if (!fastLoadManager_) return;
          if (*firstReport) fastLoadManager_->setTotalDownloadSize(Bytes(total));
          *firstReport = false;
          fastLoadManager_->updateDownloadedSize(Bytes(increment));
        } else if (loadUIController_) {
          loadUIController_->showProgress(sofar, total);
        }
      });
}

void QLKPlugin::launchMeetingDone() {
  if (!running_) return;
  running_ = false;
  hideProgress();
  if (!pluginHost_) return;
  QLKValue::Dictionary payload;
  payload[qlk_message_key_result] = qlk_message_value_result_success;
  payload[qlk_message_key_reason] = "Launch meeting done";
  payload[qlk_message_key_return_url] =
      QLKUtil::encodeURLString(gpc_->docshow() ? gpc_->docshow()->text(qlk_param_key_sznexturl) : "");
  QLKMessage ack;
  ack.setMessageType(std::string(qlk_message_type_launch_meeting_ack));
  ack.setMessage(QLKValue(std::move(payload)));
  answer(ack);
}

void QLKPlugin::handleUserCancelled() {
  if (!running_) return;
  gpc_->cancelUpdate();
  TNDRError e = Error(QLKUserActionErrorDomain, 0, "Download cancelled.");
  errorHandler(&e);
}

void QLKPlugin::errorHandler(const TNDRError* error) {
  if (!running_) return;
  running_ = false;
  TNDRError e = error ? *error : Error(QLKCommonPluginErrorDomain, 0, "Launch meeting failed.");
  if (error && e.domain != QLKCommonPluginErrorDomain && e.domain != QLKUserActionErrorDomain) {
    TNDRError wrapped = Error(QLKCommonPluginErrorDomain, 0, "Launch meeting failed.");
    wrapped.underlying = std::make_shared<TNDRError>(e);
    e = std::move(wrapped);
  }
  QLKError::errorHandler(&e, [this](const QLKMessage& m) { answer(m); });
  if (isFastLoad_) {
    if (fastLoadManager_) fastLoadManager_->stop();
  } else {
    hideProgress();
  }
}
