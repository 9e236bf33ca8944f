// One processing pass driven by the quality pipeline (voice mixer, capture
// front end), and the interval of those passes.
#pragma once

class IUnifiedTimer {
 public:
  virtual int OnUnifiedTimer() = 0;
  virtual int SetTimerInterval(unsigned long milliseconds) = 0;
};
