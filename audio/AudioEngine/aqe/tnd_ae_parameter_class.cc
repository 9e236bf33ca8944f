/*
 * Stores the settings and measurements of the audio modules and gives access to them by type code.
 * CComPara handles the three fields common to all classes: status, place and sample rate. Each
 * derived class maps its own codes to fields through ParaField and InfoField, where an empty Field
 * means that the code is not its own. The Derived helpers then copy a value into the mapped field
 * or return its address. No size travels with a value, so the caller's object has to be at least
 * as wide as the field.
 */
#include "audio/AudioEngine/aqe/tnd_ae_parameter_class.h"

#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeParameterClass";
}  // namespace

CComPara::CComPara() { AQE_INFO_TRACE("CComPara::CComPara(), end!"); }

CComPara::~CComPara() { AQE_INFO_TRACE("CComPara::~CComPara(), end!"); }

// Leaves m_place alone: the module's constructor sets it, and a reset must not move the module to
// another place in the chain. Status 1 is the value at which the gain and noise modules process
// audio.
void CComPara::ResetCommon() {
  m_status = 1;
  m_sampRate = 16000;
}

int CComPara::init() {
  ResetCommon();
  return TNDAE_SUCCESS;
}

int CComPara::SetOpt_com(ParaType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  switch (type) {
    case STATUS: {
      const int before = m_status;
      // Copies exactly the field's width from lpValue, which needs no particular alignment but
      // must point to that many readable bytes.
      std::memcpy(&m_status, lpValue, sizeof m_status);
      AQE_INFO_TRACE("[AQE common:] CComPara::SetOpt_com, STATUS  before is   " << before
                                                                               << ", after is  m_status:"
                                                                               << static_cast<int>(m_status));
      return TNDAE_SUCCESS;
    }
    case PLACE: {
      const int before = m_place;
      std::memcpy(&m_place, lpValue, sizeof m_place);
      AQE_INFO_TRACE("[AQE common:] CComPara::SetOpt_com, PLACE before is   " << before
                                                                              << ", after is  m_place:" << m_place);
      return TNDAE_SUCCESS;
    }
    case SAMPLERATE: {
      const int before = m_sampRate;
      std::memcpy(&m_sampRate, lpValue, sizeof m_sampRate);
      AQE_INFO_TRACE("[AQE common:] CComPara::SetOpt_com, SAMPLERATE before is   "
                     << before << ", after is  m_sampRate:" << m_sampRate);
      return TNDAE_SUCCESS;
    }
    default:
      // An unknown code changes nothing; SetOpt hides this result, SetOptDerived returns it.
      return TNDAE_AQE_ERR_FAILED;
  }
}

// Has to know the same codes as SetOpt_com, or a value could be set but not read back.
void* CComPara::CommonField(ParaType type) {
  switch (type) {
    case STATUS:
      return &m_status;
    case PLACE:
      return &m_place;
    case SAMPLERATE:
      return &m_sampRate;
    default:
      return nullptr;
  }
}

int CComPara::SetOpt(ParaType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  SetOpt_com(type, lpValue);  // an unknown type is ignored here
  return TNDAE_SUCCESS;
}

int CComPara::GetOpt(ParaType type, void*& out) {
  // For an unknown code out keeps its old value although the call reports success, so the caller
  // should initialise it. Otherwise it points at the live field, not at a copy, and later changes
  // show through it.
  if (void* field = CommonField(type)) out = field;
  return TNDAE_SUCCESS;
}

// The base has no measurements, so a value that is not null is accepted and ignored.
int CComPara::SetOpt(InfoType, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return TNDAE_SUCCESS;
}

int CComPara::GetOpt(InfoType, void*&) { return TNDAE_SUCCESS; }

void CComPara::paraTrace() {
  AQE_INFO_TRACE("AQE:  ParaTrace: CComPara: m_status=" << static_cast<int>(m_status) << " m_place=" << m_place
                                                         << " m_sampRate=" << m_sampRate);
}

int CComPara::SetOptDerived(ParaType type, void* lpValue, Field own) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  // A class's own field comes first and the common ones are the fallback. For CDigAGC_Para, LEVEL
  // maps to m_level and is copied below, while STATUS gives an empty Field and ends up in
  // SetOpt_com.
  if (own.address == nullptr) return SetOpt_com(type, lpValue);
  std::memcpy(own.address, lpValue, own.width);
  return TNDAE_SUCCESS;
}

int CComPara::GetOptDerived(ParaType type, void*& out, Field own) {
  void* field = own.address != nullptr ? own.address : CommonField(type);
  // Failure leaves out as it was, so the result has to be checked before the pointer is used.
  if (field == nullptr) return TNDAE_AQE_ERR_FAILED;
  out = field;
  return TNDAE_SUCCESS;
}

int CComPara::SetInfoDerived(void* lpValue, Field own) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  // There is no common fallback here, because the common fields are reached by ParaType codes
  // only.
  if (own.address == nullptr) return TNDAE_AQE_ERR_FAILED;
  std::memcpy(own.address, lpValue, own.width);
  return TNDAE_SUCCESS;
}

int CComPara::GetInfoDerived(void*& out, Field own) {
  if (own.address == nullptr) return TNDAE_AQE_ERR_FAILED;
  // Gives the address of the field itself, valid as long as the parameter object lives.
  out = own.address;
  return TNDAE_SUCCESS;
}

// The name must be a string literal, since it is joined to its neighbours at compile time. The
// macro reads m_status, m_place and m_sampRate directly, so it works only inside members of these
// classes, and it ends in an open stream expression that callers extend with <<.
#define AQE_PARA_TRACE_HEAD(name)                                                                   \
  "AQE:  ParaTrace: " name ": m_status=" << static_cast<int>(m_status) << " m_place=" << m_place \
                                         << " m_sampRate=" << m_sampRate

// CSA_Info


int CSA_Info::init() {
  ResetCommon();
  m_SNR = 0.0f;
  // Both levels start at -100 rather than 0, unlike the other measurements.
  m_noiseLevel = -100.0f;
  m_audioLevel = -100.0f;
  m_VADfig = m_zeroFig = m_saturateFig = 0;
  return TNDAE_SUCCESS;
}

// No settings of its own, so ParaType codes fall through to the common fields.
CComPara::Field CSA_Info::ParaField(ParaType) { return {}; }

// A new measurement needs a case here, a start value in init and an entry in paraTrace.
CComPara::Field CSA_Info::InfoField(InfoType type) {
  switch (type) {
    case INFO_SNR:
      return FieldOf(m_SNR);
    case INFO_NOISE_LEVEL:
      return FieldOf(m_noiseLevel);
    case INFO_AUDIO_LEVEL:
      return FieldOf(m_audioLevel);
    case INFO_VAD_FIG:
      return FieldOf(m_VADfig);
    case INFO_ZERO_FIG:
      return FieldOf(m_zeroFig);
    case INFO_SATURATE_FIG:
      return FieldOf(m_saturateFig);
    default:
      return {};
  }
}

void CSA_Info::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CSA_Info")
                 << " m_SNR=" << m_SNR << " m_noiseLevel=" << m_noiseLevel << " m_audioLevel=" << m_audioLevel
                 << " m_VADfig=" << static_cast<int>(m_VADfig) << " m_zeroFig=" << static_cast<int>(m_zeroFig)
                 << " m_saturateFig=" << static_cast<int>(m_saturateFig));
}

// CNR_Para


int CNR_Para::init() {
  ResetCommon();
  // This is the level CNR_Module gives the denoiser at creation unless LEVEL has been set before.
  m_level = 2;
  m_subLevel = 2;
  m_srcNoiseLev = m_resNoiseLev = 0;
  return TNDAE_SUCCESS;
}

// LEVEL and SUBLEVEL are the only settings added to the common three.
CComPara::Field CNR_Para::ParaField(ParaType type) {
  if (type == LEVEL) return FieldOf(m_level);
  if (type == SUBLEVEL) return FieldOf(m_subLevel);
  return {};
}

CComPara::Field CNR_Para::InfoField(InfoType type) {
  if (type == INFO_SRC_NOISE_LEV) return FieldOf(m_srcNoiseLev);
  if (type == INFO_RES_NOISE_LEV) return FieldOf(m_resNoiseLev);
  return {};
}

// Prints the two noise measurements; the level settings are not part of the line.
void CNR_Para::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CNR_Para") << " m_srcNoiseLev=" << m_srcNoiseLev
                                                 << " m_resNoiseLev=" << m_resNoiseLev);
}

// CDigAGC_Para


int CDigAGC_Para::init() {
  ResetCommon();
  // The same start values as in CDigitalAGC_Module's constructor, so a reset brings back a gain of
  // 1.0; change both together.
  m_level = 100;
  m_inputLevel = m_outputLevel = 0;
  m_curGain = 1.0f;
  return TNDAE_SUCCESS;
}

CComPara::Field CDigAGC_Para::ParaField(ParaType type) { return type == LEVEL ? FieldOf(m_level) : Field{}; }

CComPara::Field CDigAGC_Para::InfoField(InfoType type) {
  if (type == INFO_INPUT_LEVEL) return FieldOf(m_inputLevel);
  if (type == INFO_OUTPUT_LEVEL) return FieldOf(m_outputLevel);
  if (type == INFO_CUR_GAIN) return FieldOf(m_curGain);
  return {};
}

void CDigAGC_Para::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CDigAGC_Para") << " m_inputLevel=" << m_inputLevel << " m_outputLevel="
                                                     << m_outputLevel << " m_curGain=" << m_curGain);
}

// CBuffer_Para


int CBuffer_Para::init() {
  ResetCommon();
  // Zero is the right level for a store without blocks; the blocks themselves are held by
  // CBuffer_Module.
  m_bufferLen = 0;
  return TNDAE_SUCCESS;
}

CComPara::Field CBuffer_Para::ParaField(ParaType) { return {}; }

// This is the field that CBuffer_Module counts up and down as audio enters and leaves, so writing
// it by code changes what GetData believes is stored.
CComPara::Field CBuffer_Para::InfoField(InfoType type) {
  return type == INFO_BUFFER_LEN ? FieldOf(m_bufferLen) : Field{};
}

void CBuffer_Para::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CBuffer_Para") << " m_bufferLen=" << m_bufferLen);
}

// CAnaAGC_Para


int CAnaAGC_Para::init() {
  ResetCommon();
  m_AnaAGCRevVal = 0;
  return TNDAE_SUCCESS;
}

CComPara::Field CAnaAGC_Para::ParaField(ParaType) { return {}; }

// The single measurement of this class; other codes give an empty Field, which the helpers report
// as a failure.
CComPara::Field CAnaAGC_Para::InfoField(InfoType type) {
  return type == INFO_ANA_AGC_REV_VAL ? FieldOf(m_AnaAGCRevVal) : Field{};
}

void CAnaAGC_Para::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CAnaAGC_Para") << " m_AnaAGCRevVal=" << m_AnaAGCRevVal);
}

// CAEC_Para


int CAEC_Para::init() {
  ResetCommon();
  m_param4 = 2;
  m_captureDelay = m_playbackDelay = 0;
  m_srcEchoLev = m_resEchoLev = 0.0f;
  m_param5 = 10;
  m_ecMode = 2;
  return TNDAE_SUCCESS;
}

// The codes and field names differ here: LEVEL selects m_ecMode, SUBLEVEL selects m_param4 and
// INTERVALTIME selects m_param5. After init they read 2, 2 and 10.
CComPara::Field CAEC_Para::ParaField(ParaType type) {
  switch (type) {
    case SUBLEVEL:
      return FieldOf(m_param4);
    case CAPTURE_DELAY:
      return FieldOf(m_captureDelay);
    case PLAYBACK_DELAY:
      return FieldOf(m_playbackDelay);
    case INTERVALTIME:
      return FieldOf(m_param5);
    case LEVEL:
      return FieldOf(m_ecMode);
    default:
      return {};
  }
}

// The two echo levels are measurements and use InfoType codes, while the capture and playback
// delays are settings under ParaType.
CComPara::Field CAEC_Para::InfoField(InfoType type) {
  if (type == INFO_SRC_ECHO_LEV) return FieldOf(m_srcEchoLev);
  if (type == INFO_RES_ECHO_LEV) return FieldOf(m_resEchoLev);
  return {};
}

// Delays, mode and the numbered parameters are left out of this line, so they have to be read
// through their codes.
void CAEC_Para::paraTrace() {
  AQE_INFO_TRACE(AQE_PARA_TRACE_HEAD("CAEC_Para") << " m_srcEchoLev=" << m_srcEchoLev
                                                  << " m_resEchoLev=" << m_resEchoLev);
}
