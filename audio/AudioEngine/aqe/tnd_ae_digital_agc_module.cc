/*
 * Applies gain to float blocks and sends the result to the next module. OnInputData checks the
 * block, shows it to the input hook and, when the status is 1, has ProcessIntoNewBlock resample it
 * if needed and call DoDAGCProcess on a new output block. DoDAGCProcess either scales the samples
 * itself or hands them to the gain core, depending on the module's place. Step results are added
 * up, and a sum other than 0 is reported as one general failure.
 */
#include "audio/AudioEngine/aqe/tnd_ae_digital_agc_module.h"

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_buffer_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeDigitalAGC_Module";
constexpr float kClip = 32000.0f;
}  // namespace

CDigitalAGC_Module::CDigitalAGC_Module(PlaceType place) : CParaModule(kAqeSource, place) {
  // Level 100 is a scale of 1.0, so the volume is unchanged until LEVEL is set.
  m_para.m_level = 100;
  m_para.m_inputLevel = 0;
  m_para.m_outputLevel = 0;
  m_para.m_curGain = 1.0f;
  AQE_INFO_TRACE("[AE AQE DAGC] CDigitalAGC_Module:: CDigitalAGC_Module begin!, placeType:" << place);
}

CDigitalAGC_Module::~CDigitalAGC_Module() {
  if (m_pDAGC != nullptr) {
    AQE_INFO_TRACE("[AE AQE DAGC] CDigitalAGC_Module:: ~CDigitalAGC_Module Before Destroy m_pDAGC !");
    DestroyIClientTandorAgc(m_pDAGC);
    m_pDAGC = nullptr;
    AQE_INFO_TRACE("[AE AQE DAGC] CDigitalAGC_Module:: ~CDigitalAGC_Module After Destroy m_pDAGC !");
  }
}

int CDigitalAGC_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_INFO_TRACE_AT(40, "[AE AQE DAGC] OnInputData  Begin!   referNum = " << static_cast<int>(referNum.load()));
  if (const int refused = AcceptFloatBlock(pDataBlock, len_ms)) return refused;

  TndAeBlockRef input(pDataBlock);
  if (ITndMediaProcess* hook = GetProcessIn()) OutputProcessData(hook, pDataBlock, len_ms);

  int ret = 0;
  // With any other status the input block itself goes on, without conversion or gain.
  if (m_para.m_status != 1) {
    ret = SendToNext(pDataBlock, len_ms);
  } else {
    const int rate = GetSampRate(pDataBlock);
    const bool convert = rate != GetSupportSampRate();
    CAeComAutoPtr<CTndAeMediaBlock> output;
    // The work block is sized for the input's rate and the output for the rate it will carry:
    // 96000 Hz input at a working rate of 48000 gives 18000 and 12000 bytes.
    ret += ProcessIntoNewBlock(
        pDataBlock, len_ms, convert, CBuffer_Module::BlockCapacity(rate),
        CBuffer_Module::BlockCapacity(convert ? GetSupportSampRate() : rate), "[AE AQE DAGC]", "DoDAGCProcess",
        [&](CTndAeMediaBlock* work, CTndAeMediaBlock* out) { return DoDAGCProcess(work, out, len_ms); }, output);
    // Runs whatever the steps above returned; output keeps its reference until the successors are
    // done.
    ret += SendToNext(output.Get(), len_ms);
  }
  if (ret != 0) {
    AQE_WARNING_TRACE("[AE AQE DAGC] SendToNext Error! ret = " << ret);
    ret = TNDAE_AQE_ERR_FAILED;
  }
  AQE_INFO_TRACE_AT(40, "[AE AQE DAGC] OnInputData  End!   referNum = " << static_cast<int>(referNum.load()));
  return ret;
}

int CDigitalAGC_Module::DoDAGCProcess(CTndAeMediaBlock* in, CTndAeMediaBlock* out, int len_ms) {
  AQE_ASSERT_RETURN(NULL != in, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != out, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(AE_FLOAT_32_TYPE == in->GetProperty()->dataType, TNDAE_AQE_ERR_NOT_FLOAT);
  AQE_ASSERT_RETURN(AE_FLOAT_32_TYPE == out->GetProperty()->dataType, TNDAE_AQE_ERR_NOT_FLOAT);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  const unsigned bytes = ChangeMsLenToBytes(in, len_ms);
  // All checks come before any pointer moves, so a refused call consumes nothing and appends
  // nothing.
  if (static_cast<unsigned>(in->GetLeftLength()) < bytes || out->GetWriteSpace() < bytes)
    return TNDAE_AQE_ERR_FAILED;
  if (!TndAeFloatAligned(in->GetReadPtr()) || !TndAeFloatAligned(out->GetWritePtr())) return TNDAE_AQE_ERR_FAILED;
  // Created on first use, when the working rate is known. A failed creation fails this block, and
  // the next one tries again.
  if (m_pDAGC == nullptr) {
    m_agcParams.sampleRate = GetSupportSampRate();
    CreateIClientTandorAgc(&m_pDAGC, m_agcParams);
    if (m_pDAGC == nullptr) return TNDAE_AQE_ERR_FAILED;
  }
  AQE_INFO_TRACE_AT(40, "[AE AQE DAGC] CDigitalAGC_Module::DoDAGCProcess Before!");
  const auto* src = reinterpret_cast<const float*>(in->GetReadPtr());
  auto* dst = reinterpret_cast<float*>(out->GetWritePtr());
  // Counts 4-byte floats: 1920 bytes are 480 samples.
  const int n = static_cast<int>(bytes / 4);
  if (m_para.m_place != POST_PROC_BEFORE_AEC) {
    // Passed on with each block, so a new LEVEL takes effect from the next one.
    m_pDAGC->SetAGCLevel(GetLevel());
    m_pDAGC->DoAgcProcess(src, dst, n, in->GetProperty()->nEchoPresent);
  } else {
    // At level 150 the scale is 1.5: a sample of 20000 becomes 30000, while 25000 would become
    // 37500 and is held at 32000.
    const auto scale = static_cast<float>(GetLevel() / 100.0);
    for (int k = 0; k < n; ++k) {
      float y = src[k] * scale;
      if (y > kClip) y = kClip;
      else if (y < -kClip) y = -kClip;
      dst[k] = y;
    }
  }
  AQE_INFO_TRACE_AT(40, "[AE AQE DAGC] CDigitalAGC_Module::DoDAGCProcess After!");
  // Marks the audio as read in one block and written in the other; without the second step the
  // output would still look empty to its readers.
  in->AdvanceReadPtr(bytes);
  out->AdvanceWritePtr(bytes);
  return TNDAE_SUCCESS;
}
