/*
 * Carries launch messages between the meeting application and the window's event receiver over
 * distributed notifications. start sets up two timers and the observers, and stop or the
 * destructor removes them. The handlers act only while gateOpen holds, and the pause, resume,
 * confirm and cancel messages must also carry the leave token. Timer ticks drive the receiver's
 * progress and regularly publish the window's position from curPosition, which also feeds the
 * replies to the application.
 */
#include "companion/plugwaitpane/gpc_notification_communicator.h"

#include <sys/random.h>

#include <charconv>
#include <climits>
#include <cmath>

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"

namespace fuzzy_notification {
// The first ten names are observed in start, the next four are posted from this class, and the
// rest are keys inside the values. They are matched as text between processes, so spelling and
// case, such as the mixed-case "Width" and "Height" endings, must stay as they are.
const char* const kAppLaunchStatus = "TANDOR_APP_LAUNCH_STATUS";
const char* const kAppLaunchError = "TANDOR_APP_LAUNCH_ERROR";
const char* const kAppKeepAlive = "TANDOR_APP_KEEP_ALIVE";
const char* const kAppRequestGpcRunning = "TANDOR_APP_REQUEST_GPC_RUNNING";
const char* const kAppLaunchPause = "TANDOR_APP_LAUNCH_PAUSE";
const char* const kAppLaunchResume = "TANDOR_APP_LAUNCH_RESUME";
const char* const kGpcPauseLoadMeeting = "TANDOR_GPC_PAUSE_LOAD_MEETING";
const char* const kGpcResumeLoadMeeting = "TANDOR_GPC_RESUME_LOAD_MEETING";
const char* const kGpcConfirmClose = "TANDOR_GPC_CONFIRM_CLOSE_FUZZY_WINDOW";
const char* const kGpcCancelClose = "TANDOR_GPC_CANCEL_CLOSE_FUZZY_WINDOW";
const char* const kAppLeavingRequest = "TANDOR_APP_LEAVING_REQUEST";
const char* const kGpcResponseShowWindow = "TANDOR_GPC_RESPONSE_SHOW_WINDOW";
const char* const kGpcRunningResponse = "TANDOR_GPC_RUNNING_RESPONSE";
const char* const kGpcWindowMoveIndicator = "TANDOR_GPC_WINDOW_MOVE_INDICATOR";
const char* const kStatusKey = "TANDOR_DNC_PROGRESS_STATUS_PARAM_KEY";
const char* const kMoveTypeKey = "TANDOR_DNC_GPC_WINDOW_MOVE_TYPE";
const char* const kRectXKey = "TANDOR_DNC_GPC_WINDOW_RECT_X";
const char* const kRectYKey = "TANDOR_DNC_GPC_WINDOW_RECT_Y";
const char* const kRectWidthKey = "TANDOR_DNC_GPC_WINDOW_RECT_Width";
const char* const kRectHeightKey = "TANDOR_DNC_GPC_WINDOW_RECT_Height";
const char* const kLeaveTokenKey = "TANDOR_GPC_LEAVE_TOKEN";

std::string NewLeaveToken() {
  unsigned char bytes[16] = {};
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop goes on until all 16 are there.
  // An error ends it and gives an empty token.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Without randomness no token is made, and no leave notification counts.
  if (got < sizeof bytes) return "";
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  // Each byte becomes two digits, high half first: 0xaf adds "af". The 16 bytes give 32
  // characters.
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

platform::ipc::NotificationValues LeaveValues(const std::string& token) { return {{kLeaveTokenKey, token}}; }

namespace {
// Truncated toward zero; a value beyond 32 bits stops at the limit.
std::string Int32Text(double v) {
  // Has to come first: comparisons with NaN are false, so it would pass both limit tests and reach
  // a cast that is undefined for it.
  if (std::isnan(v)) return "0";
  const double t = std::trunc(v);
  // Limits are tested before the cast, which is undefined outside the 32-bit range. 3e9 becomes
  // "2147483647", and -2.7 becomes "-2".
  if (t >= double(INT32_MAX)) return std::to_string(INT32_MAX);
  if (t <= double(INT32_MIN)) return std::to_string(INT32_MIN);
  return std::to_string(static_cast<int32_t>(t));
}
}  // namespace

// Numbers travel as decimal text, so a rectangle at x = 10.9 is sent as "10".
platform::ipc::NotificationValues RectValues(const FuzzyWindowRect& rect) {
  return {{kMoveTypeKey, "6"},
          {kRectXKey, Int32Text(rect.x)},
          {kRectYKey, Int32Text(rect.y)},
          {kRectWidthKey, Int32Text(rect.width)},
          {kRectHeightKey, Int32Text(rect.height)}};
}
}  // namespace fuzzy_notification

namespace {

using platform::ipc::NotificationValues;
using namespace fuzzy_notification;

// Shared by all communicators of the process and not reset by stop, so a new one carries on the
// count.
uint32_t g_timerCount = 0;

constexpr platform::Duration kTickInterval = std::chrono::milliseconds(100);
// A tick sooner than this after the last one is the other mode's timer
// catching up.
constexpr platform::Duration kMinTickSpacing = std::chrono::milliseconds(90);

}  // namespace

void GpcNotificationCommunicator::ResetTimerCountForTesting() { g_timerCount = 0; }

GpcNotificationCommunicator::GpcNotificationCommunicator(platform::ipc::DistributedNotificationCenter* c)
    : center(c != nullptr ? c : &platform::ipc::DistributedNotificationCenter::Default()) {
  trace_info("GpcNotificationCommunicator init");
}

GpcNotificationCommunicator::~GpcNotificationCommunicator() {
  // The timer and observer callbacks capture this, so both timers and all observers must be gone
  // before the object is.
  keepAliveTimer.Cancel();
  modalKeepAliveTimer.Cancel();
  for (auto id : observers) center->RemoveObserver(id);
}

void GpcNotificationCommunicator::observe(const char* name,
                                          void (GpcNotificationCommunicator::*handler)(const NotificationValues&)) {
  // Wraps a member function as a callback and keeps the id, without which the observer could not
  // be removed.
  observers.push_back(center->AddObserver(
      name, [this, handler](const std::string&, const NotificationValues& values) { (this->*handler)(values); }));
}

void GpcNotificationCommunicator::start() {
  trace_info("GpcNotificationCommunicator start");
  // A second start would otherwise register every observer twice and have each message handled
  // twice.
  if (started) return;  // one timer and one set of observers at a time
  started = true;
  auto& loop = platform::RunLoop::Main();
  // A negative value means no tick yet, so the first one is not dropped by the spacing test in
  // onTimer.
  lastTick = platform::Duration(-1);
  // One timer per run loop mode: the second keeps ticks coming while a modal dialog, such as the
  // leave question, is running.
  keepAliveTimer = platform::ScopedTimer(loop, kTickInterval, kTickInterval, [this] { onTimer(); },
                                         platform::RunLoopMode::kDefault);
  modalKeepAliveTimer = platform::ScopedTimer(loop, kTickInterval, kTickInterval, [this] { onTimer(); },
                                              platform::RunLoopMode::kModalPanel);
  observe(kAppLaunchStatus, &GpcNotificationCommunicator::onAppStatusChange);
  observe(kAppLaunchError, &GpcNotificationCommunicator::onAppLaunchError);
  observe(kAppKeepAlive, &GpcNotificationCommunicator::onAppKeepAlive);
  observe(kAppRequestGpcRunning, &GpcNotificationCommunicator::onAppRequestGpcRunning);
  observe(kAppLaunchPause, &GpcNotificationCommunicator::onAppLaunchPause);
  observe(kAppLaunchResume, &GpcNotificationCommunicator::onAppLaunchResume);
  observe(kGpcPauseLoadMeeting, &GpcNotificationCommunicator::onPauseLoadMeeting);
  observe(kGpcResumeLoadMeeting, &GpcNotificationCommunicator::onResumeLoadMeeting);
  observe(kGpcConfirmClose, &GpcNotificationCommunicator::confirmCloseFuzzyWindow);
  observe(kGpcCancelClose, &GpcNotificationCommunicator::cancelCloseFuzzyWindow);
}

// Leaves the object ready for another start: the ids are cleared so they are not removed twice,
// and the flag is lowered.
void GpcNotificationCommunicator::stop() {
  trace_info("GpcNotificationCommunicator stop");
  keepAliveTimer.Cancel();
  modalKeepAliveTimer.Cancel();
  for (auto id : observers) center->RemoveObserver(id);
  observers.clear();
  started = false;
}

void GpcNotificationCommunicator::post(const char* name, const NotificationValues& values) {
  center->Post(name, values);
}

void GpcNotificationCommunicator::onWindowLeavingRequest() { post(kAppLeavingRequest); }

FuzzyWindowRect GpcNotificationCommunicator::getCurrentWindowRect4MeetingClient() const {
  // Insets the window by one point on each side: {100, 50, 600, 400} becomes {101, 51, 598, 398}.
  return {curPosition.x + 1, curPosition.y + 1, curPosition.width - 2, curPosition.height - 2};
}

bool GpcNotificationCommunicator::gateOpen() const {
  // The null tests must precede isRunning. The handlers use gpcEvent without a further check once
  // this is true.
  return gpcDelegate != nullptr && gpcEvent != nullptr && gpcDelegate->isRunning();
}

bool GpcNotificationCommunicator::leaveAccepted(const NotificationValues& values) const {
  // An empty token refuses everything; without this test, a failed NewLeaveToken would let a
  // message with an empty token match.
  if (confirmCloseFuzzyWindowEvent == nullptr || leaveToken.empty() || !gateOpen()) return false;
  auto it = values.find(kLeaveTokenKey);
  return it != values.end() && it->second == leaveToken;
}

void GpcNotificationCommunicator::onAppStatusChange(const NotificationValues& values) {
  trace_info("GpcNotificationCommunicator onAppStatusChange");
  if (!gateOpen()) return;
  auto it = values.find(kStatusKey);
  if (it == values.end()) return;
  uint64_t status = 0;
  const char* first = it->second.data();
  const char* last = first + it->second.size();
  auto [end, ec] = std::from_chars(first, last, status);
  // The whole text must be an unsigned decimal number that fits 64 bits. "6" passes; "", "-1",
  // "6x" and an overflowing number are dropped before any event is raised.
  if (ec != std::errc() || end != last || first == last) return;  // not a number: no status
  // Any valid status counts as a sign of life, whatever its number.
  gpcEvent->onLaunchMeetingTimer();
  if (status == 6) {
    // The reply with the window's rectangle goes out before the receiver learns of the success, so
    // it uses the position held at that moment.
    post(kGpcResponseShowWindow, RectValues(getCurrentWindowRect4MeetingClient()));
    gpcEvent->onLaunchMeetingSuccess();
  }
}

void GpcNotificationCommunicator::onAppLaunchError(const NotificationValues&) {
  trace_info("GpcNotificationCommunicator onAppLaunchError");
  // The message's values are not read, so the receiver gets error code 0 for every launch error.
  if (gateOpen()) gpcEvent->onLaunchMeetingFailed(0);
}

void GpcNotificationCommunicator::onAppKeepAlive(const NotificationValues&) {
  if (gateOpen()) gpcEvent->onLaunchMeetingTimer();
}

void GpcNotificationCommunicator::onAppRequestGpcRunning(const NotificationValues&) {
  trace_info("GpcNotificationCommunicator onAppRequestGpcRunning");
  if (!gateOpen()) return;
  gpcEvent->onLaunchMeetingTimer();
  // Answers with the inset rectangle; while the gate is closed the request gets no reply.
  post(kGpcRunningResponse, RectValues(getCurrentWindowRect4MeetingClient()));
}

void GpcNotificationCommunicator::onAppLaunchPause(const NotificationValues&) {
  trace_info("GpcNotificationCommunicator onAppLaunchPause");
  if (gateOpen()) gpcEvent->onLaunchMeetingPause();
}

void GpcNotificationCommunicator::onAppLaunchResume(const NotificationValues&) {
  trace_info("GpcNotificationCommunicator onAppLaunchResume");
  if (gateOpen()) gpcEvent->onLaunchMeetingResume();
}

void GpcNotificationCommunicator::onPauseLoadMeeting(const NotificationValues& values) {
  // This and the next three handlers share one test, so a message with a missing or different
  // token changes nothing.
  if (leaveAccepted(values)) confirmCloseFuzzyWindowEvent->pauseLoadMeeting();
}

void GpcNotificationCommunicator::onResumeLoadMeeting(const NotificationValues& values) {
  if (leaveAccepted(values)) confirmCloseFuzzyWindowEvent->resumeLoadMeeting();
}

void GpcNotificationCommunicator::confirmCloseFuzzyWindow(const NotificationValues& values) {
  // GpcLeaveConfirmWindowController posts this message and the cancel one, with the token it was
  // given.
  if (leaveAccepted(values)) confirmCloseFuzzyWindowEvent->confirmCloseFuzzyWindow();
}

void GpcNotificationCommunicator::cancelCloseFuzzyWindow(const NotificationValues& values) {
  if (leaveAccepted(values)) confirmCloseFuzzyWindowEvent->cancelCloseFuzzyWindow();
}

void GpcNotificationCommunicator::onTimer() {
  const platform::Duration now = platform::RunLoop::Main().Now();
  // Keeps the two timers from counting double: after a tick at 1000 ms, one at 1040 is dropped and
  // one at 1100 passes. A dropped tick does not move lastTick.
  if (lastTick.count() >= 0 && now - lastTick < kMinTickSpacing) return;
  lastTick = now;
  if (!gateOpen()) return;
  ++g_timerCount;
  // With ticks 100 ms apart, the position goes out about every half second. It is the full
  // curPosition, without the inset used in the replies.
  if (g_timerCount % 5 == 0) post(kGpcWindowMoveIndicator, RectValues(curPosition));
  gpcEvent->onLaunchMeetingTimer();
}
