// The progress window's link with the meeting application over the
// distributed notification centre: the application's launch reports drive
// the manager, a 0.1 s tick keeps the progress moving (also while a modal
// dialog runs), and the window's rectangle is published for the
// application to open its own window over it. Numbers travel as decimal
// texts. Main thread only.
//
// The four leave notifications that the framework posts to itself carry a
// random token; one without this link's token, or arriving while no launch
// runs, is dropped.
#pragma once

#include <cstdint>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_events.h"
#include "platform/base/run_loop.h"
#include "platform/ipc/notifications.h"

class IGpcFuzzyWindowHelper;

namespace fuzzy_notification {
// Posted by the meeting application.
extern const char* const kAppLaunchStatus;        // "TANDOR_APP_LAUNCH_STATUS"
extern const char* const kAppLaunchError;         // "TANDOR_APP_LAUNCH_ERROR"
extern const char* const kAppKeepAlive;           // "TANDOR_APP_KEEP_ALIVE"
extern const char* const kAppRequestGpcRunning;   // "TANDOR_APP_REQUEST_GPC_RUNNING"
extern const char* const kAppLaunchPause;         // "TANDOR_APP_LAUNCH_PAUSE"
extern const char* const kAppLaunchResume;        // "TANDOR_APP_LAUNCH_RESUME"
// Posted by the framework to itself.
extern const char* const kGpcPauseLoadMeeting;    // "TANDOR_GPC_PAUSE_LOAD_MEETING"
extern const char* const kGpcResumeLoadMeeting;   // "TANDOR_GPC_RESUME_LOAD_MEETING"
extern const char* const kGpcConfirmClose;        // "TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW"
extern const char* const kGpcCancelClose;         // "TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW"
// Posted for the meeting application.
extern const char* const kAppLeavingRequest;      // "TANDOR_APP_LEAVING_REQUEST"
extern const char* const kGpcResponseShowWindow;  // "TANDOR_GPC_RESPONSE_SHOW_WINDOW"
extern const char* const kGpcRunningResponse;     // "TANDOR_GPC_RUNNING_RESPONSE"
extern const char* const kGpcWindowMoveIndicator; // "TANDOR_GPC_WINDOW_MOVE_INDICATOR"
// User-info keys.
extern const char* const kStatusKey;              // "TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY"
extern const char* const kMoveTypeKey;            // "TANDOR_DNC_GPC_WINDOW_MOVE_TYPE"
extern const char* const kRectXKey;               // "TANDOR_DNC_GPC_WINDOW_RECT_X"
extern const char* const kRectYKey;               // "TANDOR_DNC_GPC_WINDOW_RECT_Y"
extern const char* const kRectWidthKey;           // "TANDOR_DNC_GPC_WINDOW_RECT_Width"
extern const char* const kRectHeightKey;          // "TANDOR_DNC_GPC_WINDOW_RECT_Height"
// The token of the framework's own leave notifications.
extern const char* const kLeaveTokenKey;          // "TANDOR_GPC_LEAVE_TOKEN"

// 32 random hexadecimal digits.
std::string NewLeaveToken();
// The values of a notification the framework posts to itself.
platform::ipc::NotificationValues LeaveValues(const std::string& token);
// The rectangle dictionary: type 6 and each value truncated toward zero.
platform::ipc::NotificationValues RectValues(const FuzzyWindowRect& rect);
}  // namespace fuzzy_notification

class GpcNotificationCommunicator {
 public:
  // center null: the process's default centre.
  explicit GpcNotificationCommunicator(platform::ipc::DistributedNotificationCenter* center = nullptr);
  ~GpcNotificationCommunicator();
  GpcNotificationCommunicator(const GpcNotificationCommunicator&) = delete;
  GpcNotificationCommunicator& operator=(const GpcNotificationCommunicator&) = delete;

  void setEvent(GpcNotificationCommunicatorEvent* event) { gpcEvent = event; }
  void setConfirmCloseFuzzyWindowEvent(ConfirmCloseFuzzyWindowEvent* event) { confirmCloseFuzzyWindowEvent = event; }
  void setDelegate(IGpcFuzzyWindowHelper* delegate) { gpcDelegate = delegate; }
  // The token the leave notifications must carry; empty accepts none.
  void setLeaveToken(std::string token) { leaveToken = std::move(token); }

  void start();
  void stop();
  bool isStarted() const { return started; }
  void onWindowMove(const FuzzyWindowRect& rect) { curPosition = rect; }
  void onWindowLeavingRequest();
  FuzzyWindowRect getCurrentWindowRect4MeetingClient() const;

  // The tick counter runs on across links and runs, for the life of the
  // process; tests start it again.
  static void ResetTimerCountForTesting();

 private:
  bool gateOpen() const;
  bool leaveAccepted(const platform::ipc::NotificationValues& values) const;
  void observe(const char* name, void (GpcNotificationCommunicator::*handler)(const platform::ipc::NotificationValues&));
  void onAppStatusChange(const platform::ipc::NotificationValues& values);
  void onAppLaunchError(const platform::ipc::NotificationValues& values);
  void onAppKeepAlive(const platform::ipc::NotificationValues& values);
  void onAppRequestGpcRunning(const platform::ipc::NotificationValues& values);
  void onAppLaunchPause(const platform::ipc::NotificationValues& values);
  void onAppLaunchResume(const platform::ipc::NotificationValues& values);
  void onPauseLoadMeeting(const platform::ipc::NotificationValues& values);
  void onResumeLoadMeeting(const platform::ipc::NotificationValues& values);
  void confirmCloseFuzzyWindow(const platform::ipc::NotificationValues& values);
  void cancelCloseFuzzyWindow(const platform::ipc::NotificationValues& values);
  void onTimer();
  void post(const char* name, const platform::ipc::NotificationValues& values = {});

  platform::ipc::DistributedNotificationCenter* center;
  // The tick in the default mode and in the modal-panel mode: a loop runs
  // one of them at a time, and a timer of the other mode that fell behind
  // must not tick twice in one period.
  platform::ScopedTimer keepAliveTimer;
  platform::ScopedTimer modalKeepAliveTimer;
  platform::Duration lastTick{-1};
  bool started = false;
  GpcNotificationCommunicatorEvent* gpcEvent = nullptr;
  IGpcFuzzyWindowHelper* gpcDelegate = nullptr;
  FuzzyWindowRect curPosition;
  ConfirmCloseFuzzyWindowEvent* confirmCloseFuzzyWindowEvent = nullptr;
  std::string leaveToken;
  std::vector<platform::ipc::DistributedNotificationCenter::ObserverId> observers;
};
