// The manager's faces towards the window controller and the notification
// link. Called across our own objects only; no data, no virtual destructor.
#pragma once

// A window rectangle in screen points, origin at the bottom left of the
// main screen, y up.
struct FuzzyWindowRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const FuzzyWindowRect&) const = default;
};

class FuzzyWindowEvent {
 public:
  virtual void onWindowDisappear() = 0;
  virtual void onWindowPositionChange(int x, int y, int width, int height) = 0;
  virtual void onWindowLeavingRequest() = 0;

 protected:
  ~FuzzyWindowEvent() = default;
};

class GpcNotificationCommunicatorEvent {
 public:
  virtual void onLaunchMeetingTimer() = 0;
  virtual void onLaunchMeetingSuccess() = 0;
  virtual void onLaunchMeetingFailed(int errorCode) = 0;
  virtual void onLaunchMeetingPause() = 0;
  virtual void onLaunchMeetingResume() = 0;

 protected:
  ~GpcNotificationCommunicatorEvent() = default;
};

class ConfirmCloseFuzzyWindowEvent {
 public:
  virtual void pauseLoadMeeting() = 0;
  virtual void resumeLoadMeeting() = 0;
  virtual void confirmCloseFuzzyWindow() = 0;
  virtual void cancelCloseFuzzyWindow() = 0;

 protected:
  ~ConfirmCloseFuzzyWindowEvent() = default;
};
