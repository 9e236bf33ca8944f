/*
 * Runs a noise reducer beside the audio path. OnInputData shows each accepted block to the input
 * hook, and with status 1 and a working rate of 8000 Hz it lets ProcessIntoNewBlock build a
 * denoised block through DoNRProcess. That block goes to the output hook and is then released,
 * while the input block is rewound and sent on. A failed denoising step does not stop the
 * forwarding, but it does turn the returned result into a failure.
 */
#include "audio/AudioEngine/aqe/tnd_ae_nr_module.h"

#include <cstring>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeNR_Module";
constexpr unsigned kBlockSize = 12000;
constexpr int kDenoiseRate = 8000;
}  // namespace

CNR_Module::CNR_Module(PlaceType place) : CParaModule(kAqeSource, place) {
  AQE_INFO_TRACE("[AE AQE NR] CNR_Module:: CNR_Module Create!");
}

CNR_Module::~CNR_Module() {
  if (m_pNR != nullptr) {
    AQE_INFO_TRACE("[AE AQE NR] CNR_Module:: ~CNR_Module Before Destroy m_pNR!");
    // The denoiser belongs to this module; the pointer is still null if no block ever got as far
    // as creating it.
    DestroyITandorSSAmask(m_pNR);
    m_pNR = nullptr;
    AQE_INFO_TRACE("[AE AQE NR] CNR_Module:: ~CNR_Module After Destroy m_pNR!");
  }
}

int CNR_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_INFO_TRACE_AT(30, "[AE AQE NR] OnInputData  Begin!   referNum = " << static_cast<int>(referNum.load()));
  if (const int refused = AcceptFloatBlock(pDataBlock, len_ms)) return refused;

  TndAeBlockRef input(pDataBlock);
  if (ITndMediaProcess* hook = GetProcessIn()) OutputProcessData(hook, pDataBlock, len_ms);

  int ret = 0;
  // The parameters reset to a working rate of 16000, so after a reset this branch stays idle until
  // SAMPLERATE is set to 8000.
  if (m_para.m_status == 1 && GetSupportSampRate() == kDenoiseRate) {
    // The denoiser works on a copy; the input goes on with its read
    // position where it was.
    const size_t readOffset = static_cast<size_t>(pDataBlock->GetReadPtr() - pDataBlock->GetBeginPtr());
    CAeComAutoPtr<CTndAeMediaBlock> output;
    ret += ProcessIntoNewBlock(
        pDataBlock, len_ms, GetSampRate(pDataBlock) != kDenoiseRate, kBlockSize, kBlockSize, "[AE AQE NR]",
        "DoNRProcess", [&](CTndAeMediaBlock* work, CTndAeMediaBlock* out) { return DoNRProcess(work, out, len_ms); },
        output);
    const size_t now = static_cast<size_t>(pDataBlock->GetReadPtr() - pDataBlock->GetBeginPtr());
    // Undoes the reading done by the steps above. When no conversion is needed, DoNRProcess reads
    // the input itself: 20 ms of mono floats at 8000 Hz are 160 samples, so the position has moved
    // 640 bytes and goes back 640. Without this the successor would find that audio already
    // consumed.
    if (now > readOffset) pDataBlock->BackwardReadPtr(now - readOffset);
  }
  ret += SendToNext(pDataBlock, len_ms);
  if (ret != 0) {
    AQE_WARNING_TRACE("[AE AQE NR] SendToNext Error! ret = " << ret);
    ret = TNDAE_AQE_ERR_FAILED;
  }
  AQE_INFO_TRACE_AT(30, "[AE AQE NR] OnInputData  End!   referNum = " << static_cast<int>(referNum.load()));
  return ret;
}

int CNR_Module::DoNRProcess(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out, int len_ms) {
  AQE_ASSERT_RETURN(NULL != pDataBlock_in, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pDataBlock_out, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(AE_FLOAT_32_TYPE == pDataBlock_in->GetProperty()->dataType, TNDAE_AQE_ERR_NOT_FLOAT);
  AQE_ASSERT_RETURN(AE_FLOAT_32_TYPE == pDataBlock_out->GetProperty()->dataType, TNDAE_AQE_ERR_NOT_FLOAT);
  if (!AqeIsValidInterval(len_ms)) return TNDAE_AQE_ERR_INTERVAL;
  const unsigned bytes = ChangeMsLenToBytes(pDataBlock_in, len_ms);
  if (static_cast<unsigned>(pDataBlock_in->GetLeftLength()) < bytes || pDataBlock_out->GetWriteSpace() < bytes)
    return TNDAE_AQE_ERR_FAILED;
  // Only the output position needs float alignment, since the input is copied as bytes and not
  // read as floats.
  if (!TndAeFloatAligned(pDataBlock_out->GetWritePtr())) return TNDAE_AQE_ERR_FAILED;
  // The level is handed over once, at creation; a LEVEL set later does not reach a denoiser that
  // already exists.
  if (m_pNR == nullptr && CreateITandorSSAmask(&m_pNR, m_para.m_level) != 0) return TNDAE_AQE_ERR_FAILED;
  std::memcpy(pDataBlock_out->GetWritePtr(), pDataBlock_in->GetReadPtr(), bytes);
  // Works in place on the copy made just before, which leaves the input's samples untouched.
  m_pNR->NR_Process(reinterpret_cast<float*>(pDataBlock_out->GetWritePtr()), static_cast<int>(bytes / 4));
  pDataBlock_in->AdvanceReadPtr(bytes);
  pDataBlock_out->AdvanceWritePtr(bytes);
  return TNDAE_SUCCESS;
}
