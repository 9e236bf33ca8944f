#include "gpc/pluginext/gpc_bridge.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/site_check.h"
#include "gpc/pluginext/gpc_extension.h"

namespace {

// A decimal integer of 32 bits and nothing else.
bool ParsePid(const std::string& text, int32_t* out) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

bool GpcIsApprovedPageUrl(const std::string& url) {
  std::vector<IObjectSafetySiteLock::SiteList> sites = rgslTrustedSites();
  CSiteCheckBase check;
  return check.FApprovedDomain(url.c_str(), 0, sites.data(), static_cast<int32_t>(sites.size()));
}

GPCBridge::GPCBridge(CGpcExtension* receiver) : myReceiver(receiver) {
  m_observer = platform::ipc::DistributedNotificationCenter::Default().AddObserver(
      kTNDMeetingLaunchedNotification,
      [this](const std::string& name, const platform::ipc::NotificationValues& values) {
        meetingLaunced(name, values);
      });
}

GPCBridge::~GPCBridge() {
  if (m_observer) platform::ipc::DistributedNotificationCenter::Default().RemoveObserver(m_observer);
  m_jumpURL.reset();
}

void GPCBridge::meetingLaunced(const std::string& name, const platform::ipc::NotificationValues& values) {
  if (!myReceiver || name != kTNDMeetingLaunchedNotification) return;
  auto pid_entry = values.find(kTNDMeetingProcessIDKey);
  int32_t pid = 0;
  if (pid_entry == values.end() || !ParsePid(pid_entry->second, &pid)) return;
  // Before the extension started anything its id is -1, which no notice
  // may match.
  if (myReceiver->m_nMeetingProcessId < 0 || pid != myReceiver->m_nMeetingProcessId) return;
  m_launchFlag = true;
  m_jumpURL.reset();
  auto jump = values.find(kJumpURLKey);
  if (jump != values.end()) {
    if (jump->second.empty() || GpcIsApprovedPageUrl(jump->second))
      m_jumpURL = jump->second;
    else
      MacWarnTrace("GPCBridge::meetingLaunced, jump URL refused: not an approved site");
  }
  MacInfoTrace("Meeting launched notification received, pid = %d", pid);
}
