// The framework's one manager: joins the client's delegate (through the
// helper), the progress window, and the link with the meeting application,
// and keeps the running mean of join times that paces the progress. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_events.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_helper.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_interface.h"
#include "companion/plugwaitpane/gpc_notification_communicator.h"
#include "platform/base/export.h"

extern const char* const kTotalJoinMeetingTimeKey;   // "TANDOR_TOTAL_JOIN_MEETING_TIME"
extern const char* const kTotalJoinMeetingCountKey;  // "TANDOR_TOTAL_JOIN_MEETING_COUNT"

// The virtual functions keep this order: the manager's eleven, the
// destructor pair, then the three faces' operations.
class GpcFuzzyWindowManager : public IGpcFuzzyWindowManager,
                              public FuzzyWindowEvent,
                              public GpcNotificationCommunicatorEvent,
                              public ConfirmCloseFuzzyWindowEvent {
 public:
  // config_path empty: the settings file in the preferences folder.
  explicit GpcFuzzyWindowManager(IGpcFuzzyWindowDelegate* delegate, std::string config_path = {});

  void start() override;
  void stop() override;
  void noticeDownloadSuccess() override;
  bool isReady() override { return m_isReady; }
  bool isNeedUpdateGpcIni() override { return helper.isNeedUpdateGpcIni(); }
  std::string getSavedGpcIniPath() override { return helper.getSavedGpcIniPath(); }
  void saveGpcIniFile(const char* path) override;
  void setTotalDownloadSize(std::uint32_t bytes) override;
  void updateDownloadedSize(std::uint32_t bytes) override;
  bool getShouldDelayLoadMeetingFlag() override { return m_isDelay; }
  bool getShouldCancelLoadMeetingFlag() override { return m_isCancel; }
  virtual ~GpcFuzzyWindowManager();

  void onWindowDisappear() override;
  void onWindowPositionChange(int x, int y, int width, int height) override;
  void onWindowLeavingRequest() override;
  void onLaunchMeetingTimer() override;
  void onLaunchMeetingSuccess() override;
  void onLaunchMeetingFailed(int errorCode) override;
  void onLaunchMeetingPause() override;
  void onLaunchMeetingResume() override;
  void pauseLoadMeeting() override;
  void resumeLoadMeeting() override;
  void confirmCloseFuzzyWindow() override;
  void cancelCloseFuzzyWindow() override;

  // The join figures as start loaded them.
  float joinMeetingTime() const { return m_joinMeetingTime; }
  std::uint32_t joinMeetingCount() const { return m_joinMeetingCount; }
  bool isDefaultTime() const { return m_isDefaultTime; }
  GpcFuzzyWindowHelper& getHelper() { return helper; }
  GpcNotificationCommunicator* getCommunicator() { return communicator.get(); }

 private:
  void loadJoinMeetingFigures();
  void storeJoinMeetingTime();

  GpcFuzzyWindowHelper helper;
  std::unique_ptr<GpcNotificationCommunicator> communicator;
  float m_joinMeetingTime = 0;
  std::uint32_t m_joinMeetingCount = 0;
  bool m_isReady = false;
  bool m_isDefaultTime = true;
  bool m_isDelay = false;
  bool m_isCancel = false;
  std::string leaveToken;
};

extern "C" {
QVX_EXPORT IGpcFuzzyWindowManager* createGpcFuzzyWindow(IGpcFuzzyWindowDelegate* pDelegate);
QVX_EXPORT void destroyGpcFuzzyWindow(IGpcFuzzyWindowManager* pManager);
}

// The settings file the next manager uses ("" for the preferences folder).
void SetFuzzyWindowConfigPathForTesting(std::string path);
