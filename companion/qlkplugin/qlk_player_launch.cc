#include "companion/qlkplugin/qlk_player_launch.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkbase/qlk_time_reporter.h"
#include "companion/qlkbase/qlk_util.h"
#include "companion/qlkplugin/qlk_plugin_log.h"
#include "platform/base/running_app.h"
#include "platform/ipc/apple_event.h"
#include "platform/ui/process_windows.h"

namespace ipc = platform::ipc;

namespace {

constexpr const char* kPlayerComponent = "qvxpfw.bundle";
constexpr const char* kPlaybackComponent = "shareplayback.bundle";
constexpr const char* kPlayerBundle = "Session Replay Player.app";
constexpr ipc::FourCC kPlayerSuite = ipc::MakeFourCC("tnvt");
constexpr ipc::FourCC kReOnline = ipc::MakeFourCC("reol");
constexpr ipc::FourCC kOpenURL = ipc::MakeFourCC("tnou");
constexpr const char* kFastLoadArgument = "-LaunchByGPC";

std::mutex g_mu;
std::string g_playback_bundle = "Share Playback.app";
QLKPlayerLaunch::Hooks g_hooks;

QLKPlayerLaunch::Hooks CurrentHooks() {
  std::lock_guard<std::mutex> lock(g_mu);
  QLKPlayerLaunch::Hooks h = g_hooks;
  if (!h.sleep)
    h.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
  // Alive and ours; its windows are asked to the front.
  if (!h.activate)
    h.activate = [](pid_t pid) {
      if (!platform::RunningApplicationWithPid(pid)) return false;
      platform::ui::RaiseWindowsOfProcess(pid);
      return true;
    };
  return h;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string Param(const QLKPlayerLaunch::Parameters& p, const char* key) {
  auto it = p.find(key);
  return it == p.end() ? std::string() : it->second;
}

TNDRError Error(const char* domain, long code, std::string text) {
  TNDRError e;
  e.domain = domain;
  e.code = code;
  e.localizedDescription = std::move(text);
  return e;
}

// Set while a just-started application may not be reachable yet.
thread_local bool t_wait_until_reachable = false;

void Send(pid_t pid, ipc::FourCC id, ipc::Descriptor item, const char* where) {
  ipc::AppleEvent event;
  event.event_class = kPlayerSuite;
  event.event_id = id;
  event.has_direct_object = true;
  event.direct_object.push_back(std::move(item));
  int32_t status = ipc::SendEventToProcess(pid, event);
  // A started application takes its name on the bus a little after it
  // runs: wait for it as long as for the start itself.
  if (t_wait_until_reachable) {
    QLKPlayerLaunch::Hooks hooks = CurrentHooks();
    const long polls = std::lround(qlk_launch_client_timeout_interval * 10);
    for (long i = 0; i < polls && status == ipc::kErrNoSuchApplication && platform::RunningApplicationWithPid(pid); ++i) {
      hooks.sleep(0.1);
      status = ipc::SendEventToProcess(pid, event);
    }
  }
  if (status != ipc::kNoErr) {
    QLK_PLUGIN_LOG(8, "Error code %i, AESend", static_cast<int>(status));
    QLK_PLUGIN_LOG(8, "Error code %i in %s", static_cast<int>(status), where);
  }
}

}  // namespace

std::string QLKPlayerLaunch::playbackBundleName() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_playback_bundle;
}

void QLKPlayerLaunch::setPlaybackBundleName(std::string name) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_playback_bundle = std::move(name);
}

void QLKPlayerLaunch::setHooksForTesting(Hooks hooks) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_hooks = std::move(hooks);
}

std::optional<std::string> QLKPlayerLaunch::getBundleName(const Parameters& parameters, TNDRError* error) {
  const std::string component = Lower(Param(parameters, qlk_param_key_gpccomponentname));
  if (component == kPlayerComponent) return std::string(kPlayerBundle);
  if (component == kPlaybackComponent) return playbackBundleName();
  if (error) *error = Error(QLKParamErrorDomain, 2, "Component name not expected: " + component);
  return std::nullopt;
}

std::string QLKPlayerLaunch::executablePath(const std::string& appPath) {
  std::string base = appPath;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string name = base.substr(base.rfind('/') + 1);
  if (name.size() >= 4) name.resize(name.size() - 4);
  return base + "/Contents/MacOS/" + name;
}

bool QLKPlayerLaunch::launchClientWithInstallPath(const std::string& installPath, const Parameters& parameters,
                                                  bool fastLoad, TNDRError* error) {
  QLK_PLUGIN_LOG(1, "[QLKPlugin launchClientWithInstallPath:withParams:error:]");
  TNDRError lookup;
  std::optional<std::string> bundle = getBundleName(parameters, &lookup);
  if (installPath.empty() || !bundle || bundle->empty()) {
    if (!bundle && error) *error = lookup;
    return false;
  }
  const std::string appPath = installPath + "/" + *bundle;
  const std::string component = Lower(Param(parameters, qlk_param_key_gpccomponentname));
  const std::string recordAddress = Param(parameters, qlk_param_key_recordaddress);
  if (component == kPlaybackComponent && recordAddress.empty()) {
    if (error) *error = Error(QLKParamErrorDomain, 4, std::string("Param missing: ") + qlk_param_key_recordaddress);
    return false;
  }
  QLKUtil::remoteLog(990);
  QLKTimeReporter::recordKey(qlk_jmt_key_extension_try_launch_app);

  Hooks hooks = CurrentHooks();
  pid_t pid = 0;
  std::string startedExe;
  if (std::optional<platform::RunningApplication> running = QLKUtil::runningApp(appPath)) {
    pid = running->pid;
  } else {
    startedExe = executablePath(appPath);
    std::vector<std::string> args;
    if (fastLoad) args.push_back(kFastLoadArgument);
    TNDRError launchError;
    std::optional<platform::RunningApplication> app = QLKUtil::launchAppWithExePath(startedExe, args, &launchError);
    if (!app) {
      if (error) *error = launchError;
      return false;
    }
    pid = app->pid;
  }
  if (!fastLoad) hooks.sleep(0.1);
  const bool activated = hooks.activate(pid);
  QLK_PLUGIN_LOG(2, "Activate result: %i", activated ? 1 : 0);
  QLK_PLUGIN_LOG(2, "PID: %i", static_cast<int>(pid));

  t_wait_until_reachable = !startedExe.empty();
  if (component == kPlaybackComponent)
    playBackPostProcessWithPid(pid, recordAddress);
  else if (component == kPlayerComponent)
    qvxPlayPostProcessWithPid(pid);
  t_wait_until_reachable = false;

  if (activated) {
    QLKTimeReporter::recordKey(qlk_jmt_key_extension_success_launch_app);
    return true;
  }
  if (error) *error = Error(QLKCommonPluginErrorDomain, 6, "Activate client app failed: " + startedExe);
  return false;
}

void QLKPlayerLaunch::playBackPostProcessWithPid(pid_t pid, const std::string& recordAddress) {
  if (recordAddress.empty()) {
    QLK_PLUGIN_LOG(8, "Param recordAddress empty for playBackPostProcessWithPid:recordAddress:");
    return;
  }
  CurrentHooks().sleep(10.0 / 60.0);
  Send(pid, kOpenURL, ipc::Descriptor::Text(recordAddress),
       ("playBackPostProcessWithPid:recordAddress: " + recordAddress).c_str());
}

void QLKPlayerLaunch::qvxPlayPostProcessWithPid(pid_t pid) {
  Send(pid, kReOnline, ipc::Descriptor::Boolean(true), "qvxPlayPostProcessWithPid:");
}
