#include "audio/AudioEngine/aqe/tnd_ae_aec_module.h"

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_held_slot.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeAEC_Module";
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
}  // namespace

CAEC_Module::CAEC_Module(PlaceType place) : CParaModule(kAqeSource, place) {
  AQE_INFO_TRACE("[AE AQE AEC] CAEC_Module::CAEC_Module, place = " << place);
}

CAEC_Module::~CAEC_Module() {
  Guard g(m_lock);
  m_pCaptureStatus = nullptr;
  m_pPlaybackStatus = nullptr;
}

int CAEC_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  if (pDataBlock != nullptr && IsStarted())
    if (const ModuleInfoShared* shared = GetModuleInfoShared())
      m_lastMicVolume.store(shared->micVolume, std::memory_order_release);
  return PassOn(pDataBlock, len_ms);
}

int CAEC_Module::SetWriteDebugInfo(signed char enabled) {
  m_bWriteDebugInfo.store(enabled, std::memory_order_release);
  return TNDAE_SUCCESS;
}

int CAEC_Module::SetCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, false, m_lock);
}
int CAEC_Module::RmvCaptureStatus(ITndAeAudioCaptureStatus* pStatus) {
  return AqeReplaceHeld(m_pCaptureStatus, pStatus, true, m_lock);
}
int CAEC_Module::SetPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, false, m_lock);
}
int CAEC_Module::RmvPlaybackStatus(ITndAeAudioPlayStatus* pStatus) {
  return AqeReplaceHeld(m_pPlaybackStatus, pStatus, true, m_lock);
}

ITndAeAudioCaptureStatus* CAEC_Module::GetCaptureStatus() {
  Guard g(m_lock);
  return m_pCaptureStatus;
}

ITndAeAudioPlayStatus* CAEC_Module::GetPlaybackStatus() {
  Guard g(m_lock);
  return m_pPlaybackStatus;
}
