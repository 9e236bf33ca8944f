#include "audio/AudioEngine/aqe/tnd_ae_analog_agc_decide.h"

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeAnalogAGCDecide";
}  // namespace

CAnalogAGCDecide::CAnalogAGCDecide(PlaceType place) : CParaModule(kAqeSource, place) {
  // No collector can be attached yet, so the system volume is not read.
  AQE_INFO_TRACE(
      "[AE AQE AAGC] CAnalogAGCDecide::CAnalogAGCDecide, no info collector, mic volume = " << m_sysMicVolume);
}

CAnalogAGCDecide::~CAnalogAGCDecide() { AQE_INFO_TRACE("[AE AQE AAGC] CAnalogAGCDecide::~CAnalogAGCDecide"); }

int CAnalogAGCDecide::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) { return PassOn(pDataBlock, len_ms); }
