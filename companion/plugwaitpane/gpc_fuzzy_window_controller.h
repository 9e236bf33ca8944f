// The single progress window of the process and its fuzzy estimate: a
// creep to 10 before the download size is known, the download share up to
// 50, and a time share up to 98 while the meeting application joins, paced
// by the expected join time; a stall detector offers a problem report.
// Also its placement: where the meeting application's window last stood,
// position reports while it moves, and the layout of its views. Ticks are
// the platform clock in sixtieths of a second, compared modulo 2^32. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "companion/plugwaitpane/fr_fuzzy_background_view.h"
#include "companion/plugwaitpane/fuzzy_window_events.h"
#include "companion/plugwaitpane/gpc_fuzzy_window.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_percentage_view.h"
#include "platform/base/notification_center.h"
#include "platform/base/run_loop.h"

class IGpcFuzzyWindowHelper;

// The platform clock in sixtieths of a second.
uint32_t FuzzyTickCount();

// The rectangle the meeting application left in its last-position file:
// all four keys, numbers or numeric texts, width and height above 0.
bool ReadLastWindowRect(const std::string& path, FuzzyWindowRect* rect);

class GpcFuzzyWindowController {
 public:
  static GpcFuzzyWindowController* sharedInstance();
  static bool isFuzzyWindowExist();
  static void showFrozenWindow();
  // Drops the instance at once (tests).
  static void ResetForTesting();

  void setInstalllationDelegate(IGpcFuzzyWindowHelper* delegate) { m_pDelegate = delegate; }
  void setWindowEvent(FuzzyWindowEvent* event) { m_pWindowEvent = event; }
  IGpcFuzzyWindowHelper* getInstallationDelegate() const { return m_pDelegate; }
  FuzzyWindowEvent* getDownloadWindowEvent() const { return m_pWindowEvent; }
  // The token of the leave notifications this window posts.
  void setLeaveToken(std::string token) { leaveToken = std::move(token); }

  void start(float avgJoinMeetingTime);
  void stop();
  void stopWithAnimation();
  void setTotalDownloadSize(uint32_t total);
  void onUpdateDownloadProgress(uint32_t bytes);
  void onClientFileDownloaded();
  void onUpdateProgress();
  void onUpdateProgressPause();
  void onUpdateProgressResume();
  float getCurrectTimeCost() const;
  bool isNeedCloseWindow() const;
  void cancelCloseFuzzyWindow();
  bool isDownloadTaskFinished() const { return m_isFilesDownloaded; }
  std::string languageId() const;
  std::string clientInstallationPath() const;
  void closeButtonPressed();

  // Window delegate.
  bool windowShouldClose();
  platform::gfx::Size windowWillResize(GpcFuzzyWindow* window, platform::gfx::Size proposed);
  void windowDidResize();
  void windowWillMove();
  void windowDidMove();

  // Placement.
  bool GetRestorePosition(FuzzyWindowRect* rect) const;
  static bool isFullScreenRect(const FuzzyWindowRect& rect);
  void postWindowPosNotification(GpcFuzzyWindow* window);
  void postWindowPosRectNotification(const FuzzyWindowRect& rect);
  void layoutAllViews();
  const FuzzyWindowRect& lastPosition() const { return m_lastPosition; }
  void setLastPosition(const FuzzyWindowRect& r) { m_lastPosition = r; }
  bool isUseLastPosition() const { return m_isUseLastPosition; }
  void setIsUseLastPosition(bool on) { m_isUseLastPosition = on; }

  // The window and views, once loaded (null before the first show).
  GpcFuzzyWindow* window() const { return window_.get(); }
  FRFuzzyBackGroundView* frFuzzyBGView = nullptr;
  GpcFuzzyWindowPercentageView* percentageView = nullptr;
  FuzzyWindowStatusBarView* statusbarView = nullptr;
  FuzzyTextField* connecting = nullptr;
  platform::ui::ImageView* connectstatus = nullptr;
  platform::ui::ImageView* ssllock = nullptr;
  int currentProgress() const { return m_currentProgress; }
  // The value the percentage view shows now.
  int shownProgress() const { return m_shownProgress; }
  bool isStopping() const { return m_delayTimer.IsActive(); }

 private:
  GpcFuzzyWindowController();
  void loadWindow();
  void windowDidLoad();
  void showProgress(int value);
  void setLocalizedString();
  void setSSLSupport();
  void applyLevelPolicy();
  void onTimer();
  void closeWindowWithAnimation();
  void animationAndClose();
  void pauseFuzzyWindowUI();
  void resumeFuzzyWindowUI();
  void pauseLoadMeeting();
  void resumeLoadMeeting();
  void popupConfirmLeaveWindowModally();
  void activeSpaceDidChange();
  void post(const char* name, bool with_token);
  double configSeconds(const char* key) const;

  std::unique_ptr<GpcFuzzyWindow> window_;
  std::vector<platform::ScopedObserver> windowObservers;
  IGpcFuzzyWindowHelper* m_pDelegate = nullptr;
  FuzzyWindowEvent* m_pWindowEvent = nullptr;
  std::string leaveToken;
  int m_currentProgress = 1;
  int m_lastProgress = 1;
  uint32_t m_lastTickCount = 0;
  int m_shownProgress = 1;
  bool m_isUseLastPosition = false;
  FuzzyWindowRect m_lastPosition;
  bool m_isFilesDownloaded = false;
  bool m_isGotGpcIni = false;
  float m_avgJoinMeetingTime = 0;
  uint32_t m_startJoinTickCount = 0;
  uint32_t m_totalDownloadSize = 0;
  uint32_t m_hasDownloadedSize = 0;
  int m_deltaProgress = 0;
  bool m_isUpdateProgressPausing = false;
  uint32_t m_onPauseTickCount = 0;
  uint32_t m_onResumeTickCount = 0;
  bool m_closeButtonsEnabled = true;
  bool m_inLeaveDialog = false;
  platform::ScopedTimer m_delayTimer;
};
