// The extension's listener for the meeting application's launch notice:
// the distributed notification TNDMeetingLaunchedNotification, taken only
// when its process id is the one the extension started. The jump URL it
// carries is kept only when it is an https address of an approved site, so
// a notice cannot send the page anywhere else. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/ipc/notifications.h"

class CGpcExtension;

inline constexpr char kTNDMeetingLaunchedNotification[] = "TNDMeetingLaunchedNotification";
inline constexpr char kTNDMeetingProcessIDKey[] = "kTNDMeetingProcessIDKey";
inline constexpr char kJumpURLKey[] = "kJumpURLKey";

class GPCBridge {
 public:
  // initWithReceiver: observes the notice from any sender. The receiver is
  // not owned and must outlive the bridge.
  explicit GPCBridge(CGpcExtension* receiver);
  GPCBridge(const GPCBridge&) = delete;
  GPCBridge& operator=(const GPCBridge&) = delete;
  // Stops observing and drops the jump URL.
  ~GPCBridge();

  void meetingLaunced(const std::string& name, const platform::ipc::NotificationValues& values);

  bool launchFlag() const { return m_launchFlag; }
  void setLaunchFlag(bool flag) { m_launchFlag = flag; }
  // Absent, or an approved https address.
  const std::optional<std::string>& jumpURL() const { return m_jumpURL; }

 private:
  CGpcExtension* myReceiver;
  bool m_launchFlag = false;
  std::optional<std::string> m_jumpURL;
  platform::ipc::DistributedNotificationCenter::ObserverId m_observer = 0;
};

// True when url is an address the page may be sent to: https on one of the
// deployment's approved sites.
bool GpcIsApprovedPageUrl(const std::string& url);
