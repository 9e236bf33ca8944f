/*
 * Runs the progress window from opening to its fade-out and keeps the current controller in
 * g_instance. start builds and places the window; then the progress calls take the number from 1
 * to 10 call by call, up to 50 by downloaded bytes, and on to at most 98 by elapsed time, with 99
 * kept for the end. Frame changes go to m_pWindowEvent and into m_lastPosition, from which
 * showFrozenWindow places a replacement window. Closing passes through animationAndClose, which
 * parks the controller in Retired() because its own methods may still be on the stack.
 */
#include "companion/plugwaitpane/gpc_fuzzy_window_controller.h"

#include <plist/plist.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_images.h"
#include "companion/plugwaitpane/fuzzy_window_trace.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "companion/plugwaitpane/gpc_leave_confirm_window_controller.h"
#include "companion/plugwaitpane/gpc_notification_communicator.h"
#include "platform/base/file_io.h"
#include "platform/ui/animation.h"
#include "platform/ui/screen.h"

using platform::gfx::Rect;
using platform::gfx::Size;
using platform::ui::Screen;
using platform::ui::Window;

namespace {

GpcFuzzyWindowController* g_instance = nullptr;
// Instances that closed while one of their own calls may still be running
// (a fade ends inside a modal run, a timer's callback): freed when the
// next instance is made.
std::vector<std::unique_ptr<GpcFuzzyWindowController>>& Retired() {
  static auto* list = new std::vector<std::unique_ptr<GpcFuzzyWindowController>>();
  return *list;
}

constexpr Size kMinWindowSize{1032, 626};
constexpr double kStatusBarHeight = 24;

// Casting a double outside the int range is undefined, hence the limits: 1e12 gives INT_MAX, NaN
// gives 0, and -1.9 gives -1.
int TruncatedInt(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t >= double(INT_MAX)) return INT_MAX;
  if (t <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

std::optional<float> FloatValue(plist_t dict, const char* key) {
  plist_t node = plist_dict_get_item(dict, key);
  if (node == nullptr) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return float(d);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      // Negative numbers are stored as their 64-bit pattern.
      return float(static_cast<int64_t>(v));
    }
    case PLIST_STRING:
      if (auto text = FuzzyPlistString(node)) return std::strtof(text->c_str(), nullptr);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

FuzzyWindowRect MainVisibleFrameYUp() {
  const Rect v = Screen::RectToYUp(Screen::MainVisibleFrame());
  return {v.x(), v.y(), v.width(), v.height()};
}

}  // namespace

// Run loop time in sixtieths of a second; 2.5 s gives 120 + 30 = 150. Whole seconds and the rest
// are multiplied apart so that nanoseconds times 60 can't overflow. The result wraps at 32 bits,
// which is why callers subtract two counts as uint32_t: the difference stays right across a wrap.
uint32_t FuzzyTickCount() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(platform::RunLoop::Main().Now()).count();
  const uint64_t n = ns < 0 ? 0 : uint64_t(ns);
  return static_cast<uint32_t>(n / 1000000000u * 60u + n % 1000000000u * 60u / 1000000000u);
}

GpcFuzzyWindowController::GpcFuzzyWindowController() { trace_info("GpcFuzzyWindowController init"); }

GpcFuzzyWindowController* GpcFuzzyWindowController::sharedInstance() {
  if (g_instance == nullptr) {
    // No current controller is left, so the parked ones are freed here. A call still running
    // inside one of them must not lead here.
    Retired().clear();
    g_instance = new GpcFuzzyWindowController();
  }
  return g_instance;
}

bool GpcFuzzyWindowController::isFuzzyWindowExist() { return g_instance != nullptr; }

void GpcFuzzyWindowController::ResetForTesting() {
  delete g_instance;
  g_instance = nullptr;
  Retired().clear();
}

void GpcFuzzyWindowController::loadWindow() {
  if (window_) return;
  window_ = std::make_unique<GpcFuzzyWindow>(Size{kMinWindowSize.width, 660});
  Window& w = window_->window();
  window_->postWindowPosRectNotification = [this](const FuzzyWindowRect& r) { postWindowPosRectNotification(r); };
  w.on_close_request = [this] {
    if (m_closeButtonsEnabled) windowShouldClose();
  };
  w.will_resize = [this](Size proposed) {
    if (!m_closeButtonsEnabled) return window_->window().size();  // no longer resizable
    return windowWillResize(window_.get(), proposed);
  };
  w.on_resize = [this] { windowDidResize(); };
  w.on_move = [this] { windowDidMove(); };
  windowObservers.emplace_back(platform::NotificationCenter::Default(), platform::ui::kWindowWillMoveNotification,
                               [this](const platform::Notification& n) {
                                 if (window_ && n.object == &window_->window()) windowWillMove();
                               });
  // Comes last, since it needs window_. The callbacks above are already connected while the views
  // are still missing, so layoutAllViews tests its view pointers.
  windowDidLoad();
}

void GpcFuzzyWindowController::windowDidLoad() {
  trace_info("GpcFuzzyWindowController awakeFromNib");
  m_currentProgress = 1;
  m_lastProgress = 1;
  m_lastTickCount = FuzzyTickCount();
  Window& w = window_->window();
  w.SetMinSize(kMinWindowSize);
  auto& content = w.content_view();
  const Size size = w.size();
  auto bar = std::make_unique<FuzzyWindowStatusBarView>(Rect(0, 0, size.width, kStatusBarHeight));
  // The content view owns each view added here; the members are borrowed pointers that stay good
  // as long as window_ does.
  statusbarView = static_cast<FuzzyWindowStatusBarView*>(content.AddSubview(std::move(bar)));
  auto status_icon = std::make_unique<platform::ui::ImageView>(Rect(8, 4, 16, 16));
  status_icon->SetFlipped(false);
  status_icon->SetImage(FuzzyWindowImage(FuzzyImageKind::kRecord));
  connectstatus = static_cast<platform::ui::ImageView*>(content.AddSubview(std::move(status_icon)));
  auto text = std::make_unique<FuzzyTextField>(Rect(28, 3, 300, 18));
  text->setFont(platform::gfx::UserInterfaceFont(11));
  connecting = static_cast<FuzzyTextField*>(content.AddSubview(std::move(text)));
  auto lock = std::make_unique<platform::ui::ImageView>(Rect(8, 4, 16, 16));
  lock->SetFlipped(false);
  ssllock = static_cast<platform::ui::ImageView*>(content.AddSubview(std::move(lock)));
  auto bg = std::make_unique<FRFuzzyBackGroundView>(Rect(0, kStatusBarHeight, size.width, size.height - kStatusBarHeight));
  frFuzzyBGView = static_cast<FRFuzzyBackGroundView*>(content.AddSubview(std::move(bg)));
  auto pv = std::make_unique<GpcFuzzyWindowPercentageView>(
      Rect(0, kStatusBarHeight, size.width, size.height - kStatusBarHeight));
  percentageView = static_cast<GpcFuzzyWindowPercentageView*>(content.AddSubview(std::move(pv)));
  setLocalizedString();
  if (m_isUseLastPosition) {
    window_->setFrame(m_lastPosition);
    showProgress(99);
  } else {
    m_lastPosition = window_->frame();
  }
  layoutAllViews();
  setSSLSupport();
  w.SetOnAllDesktops(true);
}

// Sets what the user sees and leaves m_currentProgress alone, so an estimate can be shown without
// becoming the base for the next one.
void GpcFuzzyWindowController::showProgress(int value) {
  m_shownProgress = value;
  if (percentageView != nullptr) percentageView->setProgress(value);
}

void GpcFuzzyWindowController::setLocalizedString() {
  if (m_pDelegate == nullptr) return;
  const std::string topic = m_pDelegate->getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_MEETING_TOPIC);
  percentageView->updateTopic(topic);
  const std::string title = m_pDelegate->getGpcWindowTitle();
  window_->window().SetTitle(!title.empty() ? title : "Brantel Tandor Forum Room - " + topic);
  percentageView->updateHostLabel(m_pDelegate->getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_LABEL),
                                  m_pDelegate->getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_HOST_NAME));
  percentageView->setPreparingString(m_pDelegate->getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_PREPARING));
  connecting->setStringValue(m_pDelegate->getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_CONNECTING));
}

// To be called once per window: the shift is added to the present origin, taking the icon from x 8
// to 28 and the text from 28 to 48.
void GpcFuzzyWindowController::setSSLSupport() {
  ssllock->SetHidden(true);
  for (platform::ui::View* v : {static_cast<platform::ui::View*>(connecting), static_cast<platform::ui::View*>(connectstatus)}) {
    const Rect f = v->frame();
    v->SetFrameOrigin({f.x() + 20, f.y()});
  }
}

void GpcFuzzyWindowController::start(float avgJoinMeetingTime) {
  trace_info("GpcFuzzyWindowController start avgJoinMeetingTime=%f", double(avgJoinMeetingTime));
  m_avgJoinMeetingTime = avgJoinMeetingTime;
  loadWindow();
  Window& w = window_->window();
  w.Show();
  w.SetLevel(Window::kFloatingLevel);
  postWindowPosNotification(window_.get());
  FuzzyWindowRect restore;
  if (GetRestorePosition(&restore)) {
    window_->setFrame(restore);
  } else {
    const FuzzyWindowRect v = MainVisibleFrameYUp();
    const Size s = w.size();
    // A 1032 by 660 window in a visible area of 1440 by 875 at (0, 0) lands at (204, 107.5).
    window_->setFrame({v.x + (v.width - s.width) / 2, v.y + (v.height - s.height) / 2, s.width, s.height});
  }
  w.SetActive(true);  // this process to the front
}

void GpcFuzzyWindowController::applyLevelPolicy() {
  if (!window_) return;
  Window& w = window_->window();
  // start raises the window to the floating level; the next progress call brings it down, so it
  // opens in front without staying above other windows.
  if (w.level() != Window::kNormalLevel && m_currentProgress != 99) w.SetLevel(Window::kNormalLevel);
}

void GpcFuzzyWindowController::onUpdateProgress() {
  applyLevelPolicy();
  if (m_isUpdateProgressPausing) return;
  const uint32_t now = FuzzyTickCount();
  if (!m_isGotGpcIni && m_currentProgress <= 9) {
    ++m_currentProgress;
    showProgress(m_currentProgress);
  }
  if (m_isFilesDownloaded) {
    float elapsed = float(uint32_t(now - m_startJoinTickCount)) / 60.0f;
    const uint32_t pause = m_onResumeTickCount - m_onPauseTickCount;
    if (pause != 0 && elapsed > float(pause) / 60.0f) elapsed -= float(pause) / 60.0f;
    // With 49 points left after 50, 10 s elapsed and 20 s expected, step is 24.5 and 74 is shown.
    // An expected time of 0 makes step infinite or NaN; both fail the test below, which also keeps
    // them from the int cast.
    const float step = float(m_deltaProgress) * elapsed / m_avgJoinMeetingTime;
    int shown = 98;
    // Without an expected time (0) the estimate is at its end at once.
    if (step < 98.0f) shown = m_currentProgress + static_cast<int>(step);
    if (shown >= 99) shown = 98;
    showProgress(shown);
  }
  // A change of m_currentProgress restarts the stall clock. The time estimate doesn't count as
  // one, so a long join also reaches the limit of 601 ticks, just over 10 s, and
  // updatePercentageView is called while the report button is hidden.
  if (m_currentProgress != m_lastProgress) {
    m_lastProgress = m_currentProgress;
    m_lastTickCount = now;
    return;
  }
  if (uint32_t(now - m_lastTickCount) >= 601 && percentageView != nullptr &&
      percentageView->issueReporterButton->IsHidden())
    percentageView->updatePercentageView(languageId());
}

// Ends the count by calls and fixes the share the download may fill: from 10, 40 points remain up
// to 50.
void GpcFuzzyWindowController::setTotalDownloadSize(uint32_t total) {
  m_deltaProgress = 50 - m_currentProgress;
  m_isGotGpcIni = true;
  m_totalDownloadSize = total;
}

void GpcFuzzyWindowController::onUpdateDownloadProgress(uint32_t bytes) {
  if (m_isUpdateProgressPausing || m_totalDownloadSize == 0) return;
  const uint32_t old = m_hasDownloadedSize;
  m_hasDownloadedSize = old + bytes;
  const uint64_t delta = m_deltaProgress > 0 ? uint64_t(m_deltaProgress) : 0;
  // Shares are taken of the running totals, not of each piece, so rounding losses don't add up.
  // With 40 points and 1000 bytes in pieces of 10, one piece alone is worth 0, but the third
  // raises the share from 0 to 1.
  const uint64_t now_share = uint64_t(m_hasDownloadedSize) * delta / m_totalDownloadSize;
  const uint64_t old_share = uint64_t(old) * delta / m_totalDownloadSize;
  int64_t value = int64_t(m_currentProgress) + int64_t(now_share) - int64_t(old_share);
  // Kept within 2 to 50; the points above 50 belong to the join phase.
  if (value > 50) value = 50;
  if (value <= 1) value = 2;
  m_currentProgress = static_cast<int>(value);
  showProgress(m_currentProgress);
}

// Starts the join phase: the points left up to 99 are spread over the expected time by
// onUpdateProgress. From here on windowShouldClose passes the request to m_pWindowEvent instead of
// opening the dialog.
void GpcFuzzyWindowController::onClientFileDownloaded() {
  trace_info("GpcFuzzyWindowController onClientFileDownloaded");
  m_deltaProgress = 99 - m_currentProgress;
  m_isFilesDownloaded = true;
  m_startJoinTickCount = FuzzyTickCount();
}

// Seconds since the files were downloaded, pauses included, unlike the estimate in
// onUpdateProgress.
float GpcFuzzyWindowController::getCurrectTimeCost() const {
  return float(uint32_t(FuzzyTickCount() - m_startJoinTickCount)) / 60.0f;
}

// During a pause the resume stamp is the older one and the unsigned difference would be huge;
// onUpdateProgress returns before it computes it.
void GpcFuzzyWindowController::onUpdateProgressPause() {
  m_onPauseTickCount = FuzzyTickCount();
  m_isUpdateProgressPausing = true;
}

void GpcFuzzyWindowController::onUpdateProgressResume() {
  m_onResumeTickCount = FuzzyTickCount();
  m_isUpdateProgressPausing = false;
}

bool GpcFuzzyWindowController::isNeedCloseWindow() const {
  return window_ && (window_->isWillMoveOrMoving() || window_->window().IsMiniaturized());
}

std::string GpcFuzzyWindowController::languageId() const {
  return m_pDelegate ? m_pDelegate->getLocalizedLanguageId() : "";
}

std::string GpcFuzzyWindowController::clientInstallationPath() const {
  return m_pDelegate ? m_pDelegate->getDefInstallPath() : "";
}

// Returns false on both paths, as the controller closes the window itself. While files are still
// loading, the pauses are posted before the dialog because runModal doesn't return until the
// dialog is done.
bool GpcFuzzyWindowController::windowShouldClose() {
  if (m_isFilesDownloaded) {
    if (m_pWindowEvent) m_pWindowEvent->onWindowLeavingRequest();
    return false;
  }
  pauseFuzzyWindowUI();
  pauseLoadMeeting();
  popupConfirmLeaveWindowModally();
  return false;
}

void GpcFuzzyWindowController::closeButtonPressed() {
  if (isDownloadTaskFinished()) return;
  pauseFuzzyWindowUI();
  pauseLoadMeeting();
  popupConfirmLeaveWindowModally();
}

void GpcFuzzyWindowController::post(const char* name, bool with_token) {
  platform::ipc::DistributedNotificationCenter::Default().Post(
      name, with_token ? fuzzy_notification::LeaveValues(leaveToken) : platform::ipc::NotificationValues{});
}

void GpcFuzzyWindowController::pauseFuzzyWindowUI() { post(fuzzy_notification::kAppLaunchPause, false); }
void GpcFuzzyWindowController::resumeFuzzyWindowUI() { post(fuzzy_notification::kAppLaunchResume, false); }
void GpcFuzzyWindowController::pauseLoadMeeting() { post(fuzzy_notification::kGpcPauseLoadMeeting, true); }
void GpcFuzzyWindowController::resumeLoadMeeting() { post(fuzzy_notification::kGpcResumeLoadMeeting, true); }

void GpcFuzzyWindowController::popupConfirmLeaveWindowModally() {
  if (m_inLeaveDialog) return;  // one dialog at a time
  m_inLeaveDialog = true;
  GpcLeaveConfirmWindowController dialog;
  dialog.setLanguageId(languageId());
  dialog.setNotificationToken(leaveToken);
  dialog.runModal();
  // Still a valid object if it was closed during the dialog, because closing parks it in Retired()
  // instead of deleting it.
  m_inLeaveDialog = false;
}

void GpcFuzzyWindowController::cancelCloseFuzzyWindow() {
  resumeLoadMeeting();
  resumeFuzzyWindowUI();
}

// Missing, negative, infinite and NaN settings all become 0, which means no delay or no fade; the
// duration cast couldn't hold an infinite value.
double GpcFuzzyWindowController::configSeconds(const char* key) const {
  if (m_pDelegate == nullptr) return 0;
  auto value = m_pDelegate->getConfigByKey(key);
  const double s = value ? value->doubleValue() : 0;
  return std::isfinite(s) && s > 0 ? s : 0;
}

void GpcFuzzyWindowController::stopWithAnimation() {
  trace_info("GpcFuzzyWindowController stopWithAnimation");
  showProgress(99);
  if (window_) {
    Window& w = window_->window();
    w.SetMovable(false);
    m_closeButtonsEnabled = false;  // and no longer resizable
    w.SetLevel(Window::kFloatingLevel);
  }
  const double delay = configSeconds(kAnimationDelayTimeKey);
  // A delay of 0 goes through the timer as well, so the close starts from the run loop and not
  // inside this call.
  m_delayTimer = platform::ScopedTimer(platform::RunLoop::Main(),
                                       std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(delay)),
                                       platform::Duration(0), [this] { onTimer(); });
}

void GpcFuzzyWindowController::onTimer() {
  showProgress(99);
  closeWindowWithAnimation();
}

void GpcFuzzyWindowController::closeWindowWithAnimation() {
  postWindowPosNotification(window_.get());
  animationAndClose();
}

void GpcFuzzyWindowController::stop() {
  trace_info("GpcFuzzyWindowController stop");
  animationAndClose();
}

void GpcFuzzyWindowController::animationAndClose() {
  trace_info("jsondownloadwindowctrl::animationAndClose");
  // stop may come during the delay; a timer left running would close a second time.
  m_delayTimer.Cancel();
  if (window_) {
    Window& w = window_->window();
    const double duration = configSeconds(kAnimationDurationKey);
    if (duration > 0 && w.IsVisible()) {
      // Blocking: only the fade's own steps run until it has finished.
      platform::ui::WindowAlphaAnimation fade(&w, 0);
      fade.SetDuration(duration);
      fade.SetCurve(platform::ui::Animation::Curve::kLinear);
      fade.Start();
      while (fade.IsAnimating())
        platform::RunLoop::Main().RunFor(std::chrono::milliseconds(16), platform::RunLoopMode::kEventTracking);
    } else {
      w.SetAlphaValue(0);
    }
  }
  // Told while g_instance still points here, so a sharedInstance call from the receiver gets this
  // controller and frees nothing.
  if (m_pWindowEvent) m_pWindowEvent->onWindowDisappear();
  windowObservers.clear();
  if (window_) window_->window().Hide();
  // A controller already replaced is in Retired() by now; adding it twice would delete it twice.
  if (g_instance == this) {
    g_instance = nullptr;
    Retired().emplace_back(this);
  }
}

// Swaps the current controller for a new one that shows the final state in the same place. The old
// one is hidden without onWindowDisappear, which the new one sends when it closes.
void GpcFuzzyWindowController::showFrozenWindow() {
  trace_info("GpcFuzzyWindowController showFrozenWindow");
  FuzzyWindowRect saved;
  IGpcFuzzyWindowHelper* helper = nullptr;
  FuzzyWindowEvent* event = nullptr;
  std::string token;
  if (g_instance != nullptr) {
    saved = g_instance->m_lastPosition;
    helper = g_instance->m_pDelegate;
    event = g_instance->m_pWindowEvent;
    token = g_instance->leaveToken;
    GpcFuzzyWindowController* old = g_instance;
    old->m_delayTimer.Cancel();
    old->windowObservers.clear();
    if (old->window_) old->window_->window().Hide();
    g_instance = nullptr;
    Retired().emplace_back(old);
  }
  // Made directly, because sharedInstance would empty Retired() and delete the old controller,
  // whose call may still be running.
  GpcFuzzyWindowController* fresh = new GpcFuzzyWindowController();
  g_instance = fresh;
  // These have to be set before loadWindow, which takes the texts from the delegate and the frame
  // from m_lastPosition.
  fresh->m_pDelegate = helper;
  fresh->m_pWindowEvent = event;
  fresh->leaveToken = token;
  fresh->m_isUseLastPosition = true;
  fresh->m_lastPosition = saved;
  fresh->loadWindow();
  fresh->window_->window().Show();
  fresh->window_->setFrame(saved);
  fresh->stopWithAnimation();
}

// ---- Placement ----

bool ReadLastWindowRect(const std::string& path, FuzzyWindowRect* out) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !platform::ReadFile(path, 1u << 20, bytes) || bytes.empty()) return false;
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  if (root == nullptr) return false;
  std::optional<float> x, y, w, h;
  if (plist_get_node_type(root) == PLIST_DICT) {
    x = FloatValue(root, "TANDOR_APP_EXIT_WINDOW_RECT_X");
    y = FloatValue(root, "TANDOR_APP_EXIT_WINDOW_RECT_Y");
    w = FloatValue(root, "TANDOR_APP_EXIT_WINDOW_RECT_Width");
    h = FloatValue(root, "TANDOR_APP_EXIT_WINDOW_RECT_Height");
  }
  plist_free(root);
  if (!x || !y || !w || !h || !(*w > 0) || !(*h > 0) || !std::isfinite(*x) || !std::isfinite(*y) ||
      !std::isfinite(*w) || !std::isfinite(*h))
    return false;
  *out = {*x, *y, *w, *h};
  return true;
}

bool GpcFuzzyWindowController::isFullScreenRect(const FuzzyWindowRect& rect) { return rect == MainVisibleFrameYUp(); }

bool GpcFuzzyWindowController::GetRestorePosition(FuzzyWindowRect* out) const {
  if (m_pDelegate == nullptr) return false;
  const std::string path = m_pDelegate->getAppLastPositionFile();
  trace_info("GpcFuzzyWindowController GetRestorePosition strPathPlist=%s", path.c_str());
  FuzzyWindowRect r;
  if (!ReadLastWindowRect(path, &r)) return false;
  // Grows other frames by one point on each side: (100, 100, 1032, 660) becomes (99, 99, 1034,
  // 662). One that fills the visible area is kept, as growing would push it past the edges.
  if (!isFullScreenRect(r)) r = {r.x - 1, r.y - 1, r.width + 2, r.height + 2};
  *out = r;
  return true;
}

void GpcFuzzyWindowController::postWindowPosNotification(GpcFuzzyWindow* window) {
  if (window == nullptr) return;
  if (m_pWindowEvent) {
    const FuzzyWindowRect f = window->frame();
    m_pWindowEvent->onWindowPositionChange(TruncatedInt(f.x), TruncatedInt(f.y), TruncatedInt(f.width),
                                           TruncatedInt(f.height));
  }
  // Kept unrounded, and also when nobody receives the report, so showFrozenWindow has a frame to
  // use.
  m_lastPosition = window_ ? window_->frame() : FuzzyWindowRect{};
}

void GpcFuzzyWindowController::postWindowPosRectNotification(const FuzzyWindowRect& r) {
  if (m_pWindowEvent == nullptr) return;
  m_pWindowEvent->onWindowPositionChange(TruncatedInt(r.x), TruncatedInt(r.y), TruncatedInt(r.width),
                                         TruncatedInt(r.height));
  m_lastPosition = r;
}

// Reports the frame before the change and accepts any proposed size; the new frame is reported by
// windowDidResize.
Size GpcFuzzyWindowController::windowWillResize(GpcFuzzyWindow* window, Size proposed) {
  if (m_pWindowEvent) {
    const FuzzyWindowRect f = window ? window->frame() : FuzzyWindowRect{};
    m_pWindowEvent->onWindowPositionChange(TruncatedInt(f.x), TruncatedInt(f.y), TruncatedInt(f.width),
                                           TruncatedInt(f.height));
    m_lastPosition = f;
  }
  return proposed;
}

void GpcFuzzyWindowController::windowDidResize() {
  layoutAllViews();
  postWindowPosNotification(window_.get());
}

void GpcFuzzyWindowController::windowWillMove() { postWindowPosNotification(window_.get()); }
void GpcFuzzyWindowController::windowDidMove() { postWindowPosNotification(window_.get()); }

void GpcFuzzyWindowController::layoutAllViews() {
  if (!window_) return;
  const Rect content = window_->window().content_view().frame();
  const double bar = statusbarView != nullptr ? statusbarView->frame().height() : 0;
  // y points up, so the views start above the status bar: a content of 1032 by 660 with a bar of
  // 24 leaves 1032 by 636 at y 24.
  const Rect rect(content.x(), content.y() + bar, content.width(), content.height() - bar);
  if (frFuzzyBGView != nullptr) {
    frFuzzyBGView->SetFrame(rect);
    frFuzzyBGView->layoutView();
  }
  if (percentageView != nullptr) percentageView->SetFrame(rect);
}
