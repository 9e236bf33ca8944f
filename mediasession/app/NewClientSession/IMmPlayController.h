// The process's play controller as the application sees it: sinks
// registered by session type, and information passed to the sink of a type.
#pragma once

#include "mediasession/common/cm_timer_delete.h"
#include "outside/util/cm_mutex_thread.h"
#include "platform/base/export.h"

// Implemented by the application.
class QVX_EXPORT IMmPlayControlSink {
 public:
  virtual ~IMmPlayControlSink() = default;
  virtual void OnPlayControlInfo(unsigned int aInfo, unsigned int aValue, void* aContent) = 0;
};

class QVX_EXPORT IMmPlayController : public CCmReferenceControlTimerDeleteT<CCmMutexThread> {
 public:
  ~IMmPlayController() override = default;
  // 0. Every other registered sink hears (0, aSessionType, null); a type
  // registered again is replaced.
  virtual int Register(IMmPlayControlSink* aSink, unsigned int aSessionType, unsigned int aRev) = 0;
  // 0, also for a type not registered.
  virtual int UnRegister(unsigned int aSessionType) = 0;
  // 0 when the sink of aSessionType got it; 30000001 for a null content, an
  // unregistered type or a null sink. For info 1, aContent points to a
  // 32-bit value, which is kept. aLength is not used.
  virtual int SetInfo(unsigned int aInfo, unsigned int aValue, unsigned int aSessionType, void* aContent,
                      unsigned int aLength) = 0;
  // 0 for info 1, 30000001 otherwise; nothing is written to aBuffer.
  virtual int GetInfo(unsigned int aInfo, void* aBuffer, unsigned int aLength) = 0;

  // The one instance.
  static IMmPlayController* CreateInstance();
};

// *out = the one instance, without a reference; 0, or 30000001 for none.
extern "C" QVX_EXPORT int MmCreatePlayController(IMmPlayController** out);
