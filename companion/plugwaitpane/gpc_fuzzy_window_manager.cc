/*
 * Ties together the client's delegate, the shared window controller and the notification
 * communicator, and learns how long a join takes. Starting loads the stored join time and count,
 * paces the window by their average and marks the helper as running; a successful launch adds the
 * measured time for the next start. Launch events are passed on to the controller, while window
 * events go to the communicator or the client's delegate. The exported functions keep one manager
 * at a time, and destroying it first cuts the controller's pointers to it.
 */
#include "companion/plugwaitpane/gpc_fuzzy_window_manager.h"

#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_controller.h"

// The total and the count are kept instead of an average, so that a new join can be added with its
// proper weight.
const char* const kTotalJoinMeetingTimeKey = "TANDOR_TOTAL_JOIN_MEETING_TIME";
const char* const kTotalJoinMeetingCountKey = "TANDOR_TOTAL_JOIN_MEETING_COUNT";

namespace {
GpcFuzzyWindowManager* g_manager = nullptr;
std::string& ConfigPath() {
  // Created on first use and not destroyed, so it does not depend on the order in which statics
  // are torn down.
  static auto* path = new std::string();
  return *path;
}
}  // namespace

// Affects only a manager created afterwards, because the path is read when createGpcFuzzyWindow
// constructs one.
void SetFuzzyWindowConfigPathForTesting(std::string path) { ConfigPath() = std::move(path); }

GpcFuzzyWindowManager::GpcFuzzyWindowManager(IGpcFuzzyWindowDelegate* delegate, std::string config_path)
    : helper(delegate, std::move(config_path)) {
  trace_info("GpcFuzzyWindowManager::GpcFuzzyWindowManager pDelegate=%p", static_cast<void*>(delegate));
  // The communicator and the controller get the same token, so both sides of the leave
  // notifications agree on it.
  leaveToken = fuzzy_notification::NewLeaveToken();
  communicator = std::make_unique<GpcNotificationCommunicator>();
  communicator->setDelegate(&helper);
  communicator->setEvent(this);
  communicator->setConfirmCloseFuzzyWindowEvent(this);
  communicator->setLeaveToken(leaveToken);
  GpcFuzzyWindowController* controller = GpcFuzzyWindowController::sharedInstance();
  // The shared controller keeps plain pointers to this manager and its helper;
  // destroyGpcFuzzyWindow clears them before the manager is deleted.
  controller->setInstalllationDelegate(&helper);
  controller->setWindowEvent(this);
  controller->setLeaveToken(leaveToken);
}

GpcFuzzyWindowManager::~GpcFuzzyWindowManager() {
  trace_info("GpcFuzzyWindowManager::~GpcFuzzyWindowManager");
  // The communicator points at the helper and at this manager, so it goes first, while both still
  // exist.
  communicator.reset();
}

void GpcFuzzyWindowManager::loadJoinMeetingFigures() {
  m_joinMeetingTime = 30.0f;
  m_joinMeetingCount = 1;
  // Marks the 30 seconds as an assumption, so that storeJoinMeetingTime does not add them to a
  // measured time.
  m_isDefaultTime = true;
  auto time = helper.getConfigByKey(kTotalJoinMeetingTimeKey);
  auto count = helper.getConfigByKey(kTotalJoinMeetingCountKey);
  if (!time || !count) return;
  const float stored_time = float(time->doubleValue());
  const double stored_count = count->doubleValue();
  // The negated comparison also refuses a NaN count, and the upper bound keeps the conversion to
  // 32 bits in range.
  if (!(stored_count >= 1) || stored_count > double(UINT32_MAX)) return;
  const float average = stored_time / float(stored_count);
  // 90 seconds over 3 joins average 30 and are accepted; 200 over 3 average about 66.7, and the
  // defaults stay.
  if (average >= 0.5f && average <= 60.0f) {
    m_joinMeetingTime = stored_time;
    m_joinMeetingCount = static_cast<std::uint32_t>(stored_count);
    m_isDefaultTime = false;
  }
}

void GpcFuzzyWindowManager::start() {
  trace_info("GpcFuzzyWindowManager::start");
  m_isReady = false;
  loadJoinMeetingFigures();
  communicator->start();
  const float average = m_joinMeetingTime / float(m_joinMeetingCount);
  trace_info("GpcFuzzyWindowManager::start m_joinMeetingTime=%f, m_joinMeetingCount=%d m_joinMeetingTime/m_joinMeetingCount=%f",
             double(m_joinMeetingTime), int(m_joinMeetingCount), double(average));
  GpcFuzzyWindowController* controller = GpcFuzzyWindowController::sharedInstance();
  // The controller may be a different instance from the one the constructor set up, so it gets the
  // pointers and the token again before it starts.
  controller->setInstalllationDelegate(&helper);
  controller->setWindowEvent(this);
  controller->setLeaveToken(leaveToken);
  // The window is paced a fifth slower than the average: 100 seconds over 4 joins give 25, and the
  // controller gets 30.
  controller->start(average * 1.2f);
  helper.setRunning(true);
}

void GpcFuzzyWindowManager::stop() {
  trace_info("GpcFuzzyWindowManager::stop");
  // A launch that succeeded or failed has already cleared the flag, so a later stop from the
  // client returns here.
  if (!helper.isRunning()) return;
  helper.setRunning(false);
  communicator->stop();
  if (GpcFuzzyWindowController::isFuzzyWindowExist()) GpcFuzzyWindowController::sharedInstance()->stop();
}

void GpcFuzzyWindowManager::noticeDownloadSuccess() {
  trace_info("GpcFuzzyWindowManager::noticeDownloadSuccess");
  GpcFuzzyWindowController::sharedInstance()->onClientFileDownloaded();
}

void GpcFuzzyWindowManager::saveGpcIniFile(const char* path) {
  trace_info("GpcFuzzyWindowManager::saveGpcIniFile tmp_gpc_file_path=%s", path != nullptr ? path : "");
  helper.saveGpcIniFile(path);
}

void GpcFuzzyWindowManager::setTotalDownloadSize(std::uint32_t bytes) {
  GpcFuzzyWindowController::sharedInstance()->setTotalDownloadSize(bytes);
}

void GpcFuzzyWindowManager::updateDownloadedSize(std::uint32_t bytes) {
  GpcFuzzyWindowController::sharedInstance()->onUpdateDownloadProgress(bytes);
}

void GpcFuzzyWindowManager::onWindowDisappear() {
  trace_info("GpcFuzzyWindowManager::onWindowDisappear");
  // Set before the client is told, so the flag already holds if the client calls back from the
  // notification.
  m_isReady = true;
  // This goes to the delegate of the latest create, which can differ from the one the helper was
  // built with.
  if (IGpcFuzzyWindowDelegate* remembered = FuzzyWindowTraceDelegate()) remembered->onWindowDisappear();
}

void GpcFuzzyWindowManager::onWindowPositionChange(int x, int y, int width, int height) {
  if (communicator) communicator->onWindowMove({double(x), double(y), double(width), double(height)});
}

void GpcFuzzyWindowManager::onWindowLeavingRequest() {
  trace_info("onWindowLeavingRequest");
  communicator->onWindowLeavingRequest();
}

void GpcFuzzyWindowManager::onLaunchMeetingTimer() {
  GpcFuzzyWindowController::sharedInstance()->onUpdateProgress();
}

// With no usable history a cost of 24 seconds is stored as 24 over 1 join; with 90 over 3 it
// becomes 114 over 4, an average of 28.5. The members stay as they are, since the next start reads
// the settings again.
void GpcFuzzyWindowManager::storeJoinMeetingTime() {
  const float cost = GpcFuzzyWindowController::sharedInstance()->getCurrectTimeCost();
  // One join longer than the highest average accepted on loading is left out of the figures.
  if (cost > 60.0f) return;
  float time = cost;
  std::uint32_t count = 1;
  if (!m_isDefaultTime) {
    time = m_joinMeetingTime + cost;
    count = m_joinMeetingCount + 1;
  }
  helper.setConfigByKey(FuzzyConfigObject::Real(time), kTotalJoinMeetingTimeKey);
  helper.setConfigByKey(FuzzyConfigObject::Unsigned(count), kTotalJoinMeetingCountKey);
}

void GpcFuzzyWindowManager::onLaunchMeetingSuccess() {
  trace_info("GpcFuzzyWindowManager::onLaunchMeetingSuccess");
  // From here on a stop from the client does nothing, so it does not cut short the closing
  // animation.
  helper.setRunning(false);
  storeJoinMeetingTime();
  communicator->stop();
  GpcFuzzyWindowController* controller = GpcFuzzyWindowController::sharedInstance();
  if (controller->isNeedCloseWindow()) {
    GpcFuzzyWindowController::showFrozenWindow();
  } else {
    controller->stopWithAnimation();
  }
}

// The time of a failed attempt is not stored, so it does not shift the average.
void GpcFuzzyWindowManager::onLaunchMeetingFailed(int errorCode) {
  trace_info("GpcFuzzyWindowManager::onLaunchMeetingFailed errorCode=%d", errorCode);
  helper.setRunning(false);
  communicator->stop();
  if (GpcFuzzyWindowController::isFuzzyWindowExist()) GpcFuzzyWindowController::sharedInstance()->stop();
}

void GpcFuzzyWindowManager::onLaunchMeetingPause() {
  trace_info("GpcFuzzyWindowManager::onLaunchMeetingPause");
  GpcFuzzyWindowController::sharedInstance()->onUpdateProgressPause();
}

void GpcFuzzyWindowManager::onLaunchMeetingResume() {
  trace_info("GpcFuzzyWindowManager::onLaunchMeetingResume");
  GpcFuzzyWindowController::sharedInstance()->onUpdateProgressResume();
}

// Delaying the load only changes this flag, whereas onLaunchMeetingPause acts on the window's
// progress at once.
void GpcFuzzyWindowManager::pauseLoadMeeting() { m_isDelay = true; }
void GpcFuzzyWindowManager::resumeLoadMeeting() { m_isDelay = false; }

void GpcFuzzyWindowManager::confirmCloseFuzzyWindow() {
  trace_info("GpcFuzzyWindowManager::confirmCloseFuzzyWindow");
  // Set before posting, so the flag is in place when a listener reacts.
  m_isCancel = true;
  platform::ipc::DistributedNotificationCenter::Default().Post(fuzzy_notification::kAppLaunchError);
}

void GpcFuzzyWindowManager::cancelCloseFuzzyWindow() {
  trace_info("GpcFuzzyWindowManager::cancelCloseFuzzyWindow");
  GpcFuzzyWindowController::sharedInstance()->cancelCloseFuzzyWindow();
}

extern "C" {

IGpcFuzzyWindowManager* createGpcFuzzyWindow(IGpcFuzzyWindowDelegate* pDelegate) {
  SetFuzzyWindowTraceDelegate(pDelegate);
  trace_info("createGpcFuzzyWindow pDelegate=%p", static_cast<void*>(pDelegate));
  // A further create returns the existing manager, whose helper keeps its first delegate; only the
  // trace delegate changes.
  if (g_manager == nullptr) {
    g_manager = new GpcFuzzyWindowManager(pDelegate, ConfigPath());
    // The helper remembered its own delegate; the latest create's stands.
    SetFuzzyWindowTraceDelegate(pDelegate);
  }
  return g_manager;
}

void destroyGpcFuzzyWindow(IGpcFuzzyWindowManager* pManager) {
  trace_info("destroyGpcFuzzyWindow pManager=%p", static_cast<void*>(pManager));
  // Only the pointer value is compared, so null, or a manager already destroyed, is ignored
  // without being touched.
  if (pManager == nullptr || pManager != static_cast<IGpcFuzzyWindowManager*>(g_manager)) return;
  GpcFuzzyWindowManager* manager = g_manager;
  g_manager = nullptr;
  // A window still fading or waiting to close must reach neither the
  // helper nor the manager once they are gone.
  if (GpcFuzzyWindowController::isFuzzyWindowExist()) {
    GpcFuzzyWindowController* controller = GpcFuzzyWindowController::sharedInstance();
    controller->setInstalllationDelegate(nullptr);
    controller->setWindowEvent(nullptr);
  }
  // Deleted through the concrete type, because the interface's destructor is protected.
  delete manager;
  // Comes after the delete, so the manager's destructor can still trace; the helper clears this
  // delegate only when it is its own.
  SetFuzzyWindowTraceDelegate(nullptr);
}

}  // extern "C"
