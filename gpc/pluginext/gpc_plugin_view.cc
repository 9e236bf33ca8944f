#include "gpc/pluginext/gpc_plugin_view.h"

#include <unistd.h>

#include <thread>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "platform/base/running_app.h"
#include "platform/ipc/apple_event.h"
#include "platform/ipc/notifications.h"

namespace ipc = platform::ipc;

namespace {

constexpr int kLookUps = 152;
constexpr int kLookUpWaitMs = 100;
constexpr int kOpenRecordWaitMs = 167;  // 10 ticks

std::function<void(int)>& Wait() {
  static std::function<void(int)> wait;
  return wait;
}

void WaitMs(int ms) {
  if (Wait())
    Wait()(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Send(pid_t pid, ipc::FourCC id, ipc::Descriptor item) {
  ipc::AppleEvent event;
  event.event_class = ipc::MakeFourCC("tnvt");
  event.event_id = id;
  event.has_direct_object = true;
  event.direct_object.push_back(std::move(item));
  ipc::SendEventToProcess(pid, event);
}

}  // namespace

std::string GpcProcessNameOf(const std::string& executable) { return executable.substr(executable.rfind('/') + 1); }

GpcLaunchSettings& GpcLaunchSettingsShared() {
  static GpcLaunchSettings settings;
  return settings;
}

void ResetGpcLaunchSettingsForTesting() { GpcLaunchSettingsShared() = GpcLaunchSettings{}; }

void CPluginView::SetWaitForTesting(std::function<void(int ms)> wait) { Wait() = std::move(wait); }

bool CPluginView::GetMainComponant(const std::string& install_path, std::string* process_name,
                                   std::string* executable) const {
  if (install_path.empty()) return false;
  const GpcLaunchSettings& settings = GpcLaunchSettingsShared();
  struct Row {
    const char* component;
    const std::string& executable;
  };
  const Row rows[] = {{kGpcOtherPlayerComponent, settings.other_player_executable},
                      {kGpcPlayerComponent, settings.player_executable}};
  for (const Row& row : rows) {
    if (install_path.find(row.component) == std::string::npos) continue;
    std::string path = install_path;
    replaceall(path, row.component, "");
    *executable = path + row.executable;
    *process_name = GpcProcessNameOf(row.executable);
    return true;
  }
  return false;
}

bool CPluginView::IsMainComponantRunning(const std::string& install_path) const {
  std::string name, executable;
  return GetMainComponant(install_path, &name, &executable) && GetPIDForProcessName(name.c_str()) >= 0;
}

void CPluginView::SetComponantAsFrontProcess() {
  MacInfoTrace("CPluginView::SetComponantAsFrontProcess");
  m_process.reset();
}

bool CPluginView::LoadMainComponant(const std::string& install_path) {
  ipc::DistributedNotificationCenter::Default().Post("TandorGpcWillLaunchApplication");
  std::string name, executable;
  if (!GetMainComponant(install_path, &name, &executable)) return false;
  const bool other = name == GpcProcessNameOf(GpcLaunchSettingsShared().other_player_executable);
  const bool player = name == GpcProcessNameOf(GpcLaunchSettingsShared().player_executable);
  const char* record = m_extension->GetParam("RecordAddress");
  if (other) {
    if (!record) {
      MacErrorTrace("CPluginView::LoadMainComponant,cannot get urlstream url from param(RecordAddress)");
      m_extension->ShowMessage(18, "");
      return false;
    }
    MacInfoTrace("CPluginView::LoadMainComponant,Get RecordAddress= %s", record);
  }
  bool found = false;
  const bool was_running = GetPIDForProcessName(name.c_str()) >= 0;
  if (!was_running) {
    MacInfoTrace("CPluginView::LoadMainComponant,%s is not Running", name.c_str());
    // No progress window yet, so the process gets no arguments.
    const pid_t pid = platform::SpawnApplication(executable, {});
    if (pid > 0) {
      m_extension->m_nMeetingProcessId = static_cast<int32_t>(pid);
      for (int i = 0; i < kLookUps && !found; ++i) {
        WaitMs(kLookUpWaitMs);
        const int32_t seen = GetPIDForProcessName(name.c_str());
        if (seen >= 0) {
          found = true;
          MacInfoTrace("CPluginView::LoadMainComponant,Process launch successfully, process id = %d", seen);
        }
      }
    }
  } else {
    MacInfoTrace("CPluginView::LoadMainComponant,%s is Running", name.c_str());
  }
  const int32_t pid = GetPIDForProcessName(name.c_str());
  if (pid >= 0) {
    found = true;
    m_process = static_cast<pid_t>(pid);
    MacInfoTrace("CPluginView::LoadMainComponant,Launch successfully but bring process to front failed!");
  }
  if (m_process && player && was_running) {
    MacInfoTrace("CPluginView::LoadMainComponant,QVX is running,send ReOnline event to it!");
    Send(*m_process, ipc::MakeFourCC("reol"), ipc::Descriptor::Boolean(true));
  }
  if (player) {
    m_extension->SetQVXPlayerLaunched(true);
  } else if (other) {
    WaitMs(kOpenRecordWaitMs);
    if (m_process) Send(*m_process, ipc::MakeFourCC("tnou"), ipc::Descriptor::Text(record));
    m_extension->SetTandorPlayerLaunched(true);
  } else {
    m_extension->SetTandorAppLaunched(true);
  }
  if (found) return true;
  MacWarnTrace("CPluginView::LoadMainComponant,Error when launch main commpent");
  m_extension->ShowMessage(18, executable.c_str());
  return false;
}
