// What a CCmTimerWrapperID calls each time it fires.
#pragma once

class CCmTimerWrapperID;

class CCmTimerWrapperIDSink {
 public:
  virtual void OnTimer(CCmTimerWrapperID* aId) = 0;

 protected:
  virtual ~CCmTimerWrapperIDSink() = default;
};
