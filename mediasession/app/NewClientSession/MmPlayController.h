// The one play controller of the process: an ordered map from session type
// to the registered sink, and the value last given with info 1, under one
// recursive lock that is held while sinks are called, so a sink may call the
// controller again on its thread.
#pragma once

#include <cstdint>
#include <map>

#include "mediasession/app/NewClientSession/IMmPlayController.h"
#include "outside/util/cm_mutex_thread_recursive.h"
#include "platform/base/export.h"

class QVX_EXPORT CMmPlayController : public IMmPlayController {
 public:
  struct StMmController {
    IMmPlayControlSink* pSink = nullptr;  // not owned; may be null
    std::uint32_t dwSessionType = 0;
  };

  // Made on the first call, destroyed at process exit.
  static CMmPlayController* Instance();
  // Tests: forgets every registration and the kept value.
  static void ResetForTesting();

  int Register(IMmPlayControlSink* aSink, unsigned int aSessionType, unsigned int aRev) override;
  int UnRegister(unsigned int aSessionType) override;
  int SetInfo(unsigned int aInfo, unsigned int aValue, unsigned int aSessionType, void* aContent,
              unsigned int aLength) override;
  int GetInfo(unsigned int aInfo, void* aBuffer, unsigned int aLength) override;

  std::uint32_t StoredValueForTesting();

  CMmPlayController();
  ~CMmPlayController() override;
  CMmPlayController(const CMmPlayController&) = delete;
  CMmPlayController& operator=(const CMmPlayController&) = delete;

 private:
  static CMmPlayController* s_pInstance;

  std::map<std::uint32_t, StMmController> m_Controllers;
  std::uint32_t m_dwValue = 0;
  CCmMutexThreadRecursive m_Lock;
};
