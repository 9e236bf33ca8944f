// What playback asks of the plug-in's facade above it: the page view's
// timer, the host's volume and mute, and the notice of a document it cannot
// show. The facade installs itself when it is made; with none installed,
// playback asks nothing.
#pragma once

#include <string>

class IPDQvxHost {
 public:
  virtual ~IPDQvxHost() = default;
  // A record came that may want the view timer's ticks.
  virtual void WakeWbViewTimer() = 0;
  virtual void SetWbViewTimerMaySleep(bool may_sleep) = 0;
  virtual void SetVolume(unsigned long volume) = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual void ShowPlaybackMessage(const std::string& text) = 0;
};

// Not owned; null takes it away. Main thread.
void PDSetQvxHost(IPDQvxHost* host);
IPDQvxHost* PDQvxHost();
