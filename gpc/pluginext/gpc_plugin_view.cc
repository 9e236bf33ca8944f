#include "gpc/pluginext/gpc_plugin_view.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/pluginext/gpc_extension.h"
#include "platform/base/running_app.h"
#include "platform/ipc/apple_event.h"
#include "platform/ipc/notifications.h"
#include "platform/ui/process_windows.h"

namespace ipc = platform::ipc;

namespace {

constexpr int kLookUps = 152;
constexpr int kLookUpWaitMs = 100;
constexpr int kOpenRecordWaitMs = 167;  // 10 ticks

std::function<void(int)>& Wait() {
  static std::function<void(int)> wait;
  return wait;
}

std::function<int(pid_t)>& BringHook() {
  static std::function<int(pid_t)> bring;
  return bring;
}

// True when some window of the process was asked to the front.
bool BringToFront(pid_t pid) {
  return (BringHook() ? BringHook()(pid) : platform::ui::RaiseWindowsOfProcess(pid)) > 0;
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

int convert_to_symlink(const char* path) {
  if (!path) {
    MacErrorTrace("ASSERT %s failed at file %s, line %d\r\n", "name", __FILE__, __LINE__);
    return -1;
  }
  FILE* file = std::fopen(path, "r");
  if (!file) return -1;
  char line[1023] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  line[std::strcspn(line, "\r\n")] = '\0';
  if (!read || line[0] == '\0') return -1;
  // Framework links stay inside their framework.
  const std::string target = line;
  if (target.front() == '/' || target == ".." || target.rfind("../", 0) == 0 ||
      target.find("/../") != std::string::npos || (target.size() >= 3 && target.compare(target.size() - 3, 3, "/..") == 0))
    return -1;
  if (const int result = unlink(path); result != 0) return result;
  return symlink(line, path);
}

void makeOneFrameworkLink(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty()) return;
  const size_t at = name.find(".framework");
  if (at == std::string::npos) return;
  const std::string base = name.substr(0, at);
  if (!isDir(folder.c_str())) return;
  std::vector<std::string> entries;
  if (!FSGetDirectoryItems(folder, entries)) return;
  for (const std::string& entry : entries) {
    if (entry == "." || entry == "..") continue;
    const std::string path = folder + "/" + entry;
    if (isDir(path.c_str())) {
      if (strcasecmp(entry.c_str(), "Versions") == 0) makeOneFrameworkLink(path, name);
      continue;
    }
    const bool named = entry == base || strcasecmp(entry.c_str(), "Resources") == 0 ||
                       strcasecmp(entry.c_str(), "Current") == 0;
    if (named && !isLink(path.c_str())) convert_to_symlink(path.c_str());
  }
}

void makeFrameworkLinks(const std::string& executable) {
  // Only an application bundle's executable has the folder holding the
  // application four levels up; a plain program (the launcher in the
  // install folder) has no framework links of its own.
  if (executable.empty() || executable.find(".app/Contents/MacOS/") == std::string::npos) return;
  std::string folder = executable;
  for (int i = 0; i < 4; ++i) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash);
  }
  std::vector<std::string> entries;
  if (!FSGetDirectoryItems(folder, entries)) return;
  for (const std::string& entry : entries) {
    if (entry == "." || entry == "..") continue;
    const std::string path = folder + "/" + entry;
    if (isDir(path.c_str()) && path.find(".framework") != std::string::npos) makeOneFrameworkLink(path, entry);
  }
}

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

void CPluginView::SetBringToFrontForTesting(std::function<int(pid_t)> bring) { BringHook() = std::move(bring); }

void CPluginView::SetComponantAsFrontProcess() {
  MacInfoTrace("CPluginView::SetComponantAsFrontProcess");
  if (m_process) BringToFront(*m_process);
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
    MacInfoTrace("CPluginView::LoadMainComponant,Create framework links before launch, folder = %s",
                 executable.c_str());
    makeFrameworkLinks(executable);
    // A player started under the progress window is told so.
    std::vector<std::string> arguments;
    if (m_extension->m_fuzzyWindow && m_extension->m_fuzzyWindow->isUsingFuzzyWindow())
      arguments.push_back("-LaunchByGPC");
    const pid_t pid = platform::SpawnApplication(executable, arguments);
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
    if (BringToFront(*m_process))
      MacInfoTrace("CPluginView::LoadMainComponant,Launch successfully and bring process to front successfully!");
    else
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
  if (found) {
    if (m_process) BringToFront(*m_process);
    return true;
  }
  MacWarnTrace("CPluginView::LoadMainComponant,Error when launch main commpent");
  m_extension->ShowMessage(18, executable.c_str());
  return false;
}
