/*
 * Takes each block through a fixed sequence: input hook, conversion to float, resampling when the
 * rate differs from the working rate, analysis, output hook, then the next module or HandOut. The
 * two slots in m_pKept hold the resampled and the analysed block apart, because one is read while
 * the other is written. DoSignalAnalysis creates the core on first use and stores its figures
 * twice, in the block's property record and, through SetPara, in m_saInfo, from which ReadInfo
 * copies them. m_lock guards the receivers and m_infoLock the figures.
 */
#include "audio/AudioEngine/aqe/tnd_ae_signal_analysis_module.h"

#include <cstring>
#include <new>
#include <optional>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_trace.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/i_capture_receiver.h"
#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "outside/util/cm_mutex_guard_t.h"

namespace {
constexpr char kAqeSource[] = "AudioEngine/src/aqe/TndAeSignalAnalysis_Module";
// Counted in blocks: at 10 ms each, one trace line per 6000 blocks is one a minute.
constexpr uint32_t kCountLine = 6000;
constexpr uint32_t kPropertySize = 148;
using Guard = CCmMutexGuardT<CCmMutexThreadRecursive>;
}  // namespace

// m_constructPlace stays fixed and picks the kind of analysis, while routing follows
// m_saInfo.m_place, which a PLACE setting can change.
CSignalAnalysis_Module::CSignalAnalysis_Module(PlaceType place) : m_constructPlace(place) {
  int32_t p = place;
  m_saInfo.SetOpt_com(PLACE, &p);
  // GetAnalysisRecord can be called before the first block, so the record must not start as
  // leftover memory.
  std::memset(&m_saStruct, 0, sizeof m_saStruct);
  AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module:: CSignalAnalysis_Module!");
}

CSignalAnalysis_Module::~CSignalAnalysis_Module() {
  AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module:: ~CSignalAnalysis_Module begin!");
  {
    // Waits for a HandOut that is still inside a receiver on another thread.
    Guard g(m_lock);
    m_pCaptureReceiver = nullptr;
    m_pPlaybackReceiver = nullptr;
  }
  for (CTndAeMediaBlock*& kept : m_pKept) {
    // Each filled slot carries a reference of the module's own, given back here. A slot that was
    // never needed is null.
    if (kept) kept->Release();
    kept = nullptr;
  }
  if (m_pSA) {
    AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module:: ~CSignalAnalysis_Module Before Delete m_pSA!");
    // Reset by hand, ahead of the member's own destruction, so that the two trace lines enclose
    // it.
    m_pSA.reset();
    AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module:: ~CSignalAnalysis_Module After Delete m_pSA!");
  }
  AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module:: ~CSignalAnalysis_Module end!");
}

unsigned CSignalAnalysis_Module::BlockCapacity(int rate) {
  // The integer division makes the size grow in steps: 48000 Hz gives 12000, 88200 Hz gives 1 *
  // 6000 + 6000 = 12000 as well, and 96000 Hz gives 18000.
  if (rate <= 48000) return 12000;
  return static_cast<unsigned>(rate / 48000 * 6000 + 6000);
}

int CSignalAnalysis_Module::OnInputData(CTndAeMediaBlock* pDataBlock, int len_ms) {
  AQE_INFO_TRACE("[AE AQE SA] OnInputData  Begin!   referNum = " << static_cast<int>(referNum.load())
                                                               << ", len_ms = " << len_ms);
  AQE_ASSERT_RETURN(NULL != pDataBlock, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  if (!IsStarted()) return TNDAE_AQE_ERR_FAILED;

  TndAeBlockRef input(pDataBlock);
  // This hook sees the block as it arrived. The output hook further down sees it after analysis,
  // but before HandOut turns it into 16-bit samples.
  if (ITndMediaProcess* hook = GetProcessIn()) OutputProcessData(hook, pDataBlock, len_ms);

  // A failure is only counted here. With analysis switched on, DoSignalAnalysis refuses a block
  // whose dataType is not float.
  int failed = ChangeDataType(pDataBlock, AE_FLOAT_32_TYPE);
  const int inRate = GetSampRate(pDataBlock);
  const unsigned capacity = BlockCapacity(inRate);

  CTndAeMediaBlock* work = pDataBlock;
  // Held in place, not on the heap: a frame passes here every 10 ms.
  std::optional<TndAeBlockRef> resampled;
  if (inRate != GetSupportSampRate()) {
    // The optional is declared outside this branch because work points at the block until the
    // successor or receiver has returned.
    resampled.emplace(CTndAeMediaBlock::Reuse(m_pKept[0], capacity));
    const int ret = ResampleEx(pDataBlock, resampled->get(), len_ms);
    // Ends the call at once: without audio at the working rate there is nothing to analyse or pass
    // on.
    if (ret != TNDAE_SUCCESS) {
      AQE_WARNING_TRACE("[AE AQE SA] ResampleEx Error! ret = " << ret);
      return TNDAE_AQE_ERR_FAILED;
    }
    work = resampled->get();
  }

  CTndAeMediaBlock* output = work;
  std::optional<TndAeBlockRef> analysed;
  // With any other status the block goes on unmeasured, though still converted and resampled, and
  // the figures in m_saInfo keep their last values.
  if (m_saInfo.m_status == 1) {
    analysed.emplace(CTndAeMediaBlock::Reuse(m_pKept[1], capacity));
    // Must come before the analysis, which writes its figures into the output's property record.
    // Away from the microphone input it sets only the level there.
    CopyMediaBlockInfo(analysed->get(), work);
    const int ret = DoSignalAnalysis(work, analysed->get(), len_ms);
    if (ret != TNDAE_SUCCESS) {
      AQE_WARNING_TRACE("[AE AQE SA] DoSignalAnalysis Error! ret = " << ret);
      // Counted, not returned: the block still goes on, and the failure shows in the final result.
      failed += ret;
    }
    output = analysed->get();
  }

  if (ITndMediaProcess* hook = GetProcessOut()) OutputProcessData(hook, output, len_ms);

  switch (m_saInfo.m_place) {
    case POST_PROC_BEFORE_AEC:
    case PRE_PROC_BEFORE_AEC:
    case BEFORE_AEC: {
      const int ret = SendToNext(output, len_ms);
      failed += ret;
      // The value printed is the running sum, so a failure from an earlier step shows here too.
      if (failed != 0) AQE_WARNING_TRACE("[AE AQE SA] SendToNext Error! ret = " << failed);
      break;
    }
    default:
      failed += HandOut(output, len_ms, capacity);
      break;
  }
  AQE_INFO_TRACE("[AE AQE SA] OnInputData  End!   referNum = " << static_cast<int>(referNum.load()));
  // The steps' codes were added together, so the sum identifies no single error. Callers get one
  // code for every nonzero sum.
  return failed != 0 ? TNDAE_AQE_ERR_FAILED : TNDAE_SUCCESS;
}

// The end of a chain: 16-bit samples, exactly len_ms of them, to the
// receiver of the place (none: the block is dropped).
int CSignalAnalysis_Module::HandOut(CTndAeMediaBlock* output, int len_ms, unsigned capacity) {
  // Conversion precedes the byte count because the count depends on the sample size: 10 ms of mono
  // at 16000 Hz is 640 bytes as float but 320 as 16-bit samples.
  int failed = ChangeDataType(output, AE_SHORT_16_TYPE);
  const unsigned bytes = ChangeMsLenToBytes(output, len_ms);
  CTndAeMediaBlock* out = output;
  std::optional<TndAeBlockRef> trimmed;
  // With 960 bytes left and 320 wanted, a new block receives the first 320 and the old read
  // pointer moves past them. A block holding 320 or fewer goes out as it is.
  if (static_cast<unsigned>(output->GetLeftLength()) > bytes) {
    trimmed.emplace(new CTndAeMediaBlock(capacity));
    CTndAeMediaBlock* t = trimmed->get();
    CopyMediaBlockInfo(t, output);
    if (t->GetWriteSpace() >= bytes) {
      std::memcpy(t->GetWritePtr(), output->GetReadPtr(), bytes);
      output->AdvanceReadPtr(bytes);
      t->AdvanceWritePtr(bytes);
    }
    out = t;
  }
  // Held through the receiver's callback, so a slow receiver delays setting and removing on other
  // threads.
  Guard g(m_lock);
  if (m_saInfo.m_place == PRE_PROC_AFTER_AEC && m_pCaptureReceiver != nullptr) {
    const int ret = m_pCaptureReceiver->OnCaptureData(GetChannelID(), out);
    // Goes up whether or not the receiver accepted the block; the line appears at 6000, 12000 and
    // so on.
    if (++m_captCoun_out % kCountLine == 0)
      AQE_INFO_TRACE("[AE AQE SA]  AQE OUT!  m_pCaptureReceiver->OnCaptureData ! Captured new 6000 data block! "
                     "m_captCoun_out = "
                     << m_captCoun_out);
    failed += ret;
    if (failed != 0) AQE_WARNING_TRACE("[AE AQE SA] OnCaptureData Error! ret = " << failed);
  } else if (m_saInfo.m_place == POST_PROC_AFTER_AEC && m_pPlaybackReceiver != nullptr) {
    const int ret = m_pPlaybackReceiver->OnPlaybackData(out);
    if (++m_playCount_out % kCountLine == 0)
      AQE_INFO_TRACE("[AE AQE SA] AQE OUT! m_pPlaybackReceiver->OnPlaybackData() ! Played new 6000 data block! "
                     "m_playCount_out = "
                     << m_playCount_out);
    failed += ret;
    if (failed != 0) AQE_WARNING_TRACE("[AE AQE SA] OnPlaybackData Error! ret = " << failed);
  }
  return failed;
}

int CSignalAnalysis_Module::DoSignalAnalysis(CTndAeMediaBlock* pDataBlock_in, CTndAeMediaBlock* pDataBlock_out,
                                             int len_ms) {
  AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module::DoSignalAnalysis  Enter");
  AQE_ASSERT_RETURN(NULL != pDataBlock_in, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_RETURN(NULL != pDataBlock_out, TNDAE_AQE_ERR_NULL_POINTER);
  AQE_ASSERT_INTERVAL_RETURN(len_ms, TNDAE_AQE_ERR_INTERVAL);
  AQE_ASSERT_RETURN(pDataBlock_in->GetProperty()->dataType == AE_FLOAT_32_TYPE, TNDAE_AQE_ERR_NOT_FLOAT);

  const unsigned bytes = ChangeMsLenToBytes(pDataBlock_in, len_ms);
  // Checked before anything moves, so a refusal here leaves the pointers of both blocks where they
  // were.
  if (static_cast<unsigned>(pDataBlock_in->GetLeftLength()) < bytes || pDataBlock_out->GetWriteSpace() < bytes) {
    AQE_WARNING_TRACE("[AE AQE SA] DoSignalAnalysis Error!  pDataBlock_in->GetLeftLength() = "
                      << pDataBlock_in->GetLeftLength()
                      << ", pDataBlock_out->GetWriteSpace() = " << pDataBlock_out->GetWriteSpace()
                      << ", len_bytes = " << bytes);
    return TNDAE_AQE_ERR_FAILED;
  }
  // Both addresses are used as float pointers below, which requires float alignment.
  if (!TndAeFloatAligned(pDataBlock_in->GetReadPtr()) || !TndAeFloatAligned(pDataBlock_out->GetWritePtr()))
    return TNDAE_AQE_ERR_FAILED;
  if (!m_pSA) {
    try {
      // Made when the first block is analysed. If memory runs out, m_pSA stays null and the next
      // block tries again.
      m_pSA = std::make_unique<CTNDSignalAnalysis>();
    } catch (const std::bad_alloc&) {
      return TNDAE_AQE_ERR_FAILED;
    }
    // The working rate is handed to the core once, at creation.
    m_pSA->InitializeSignalAnalysis(&m_saStruct, GetSupportSampRate());
  }

  float* in = reinterpret_cast<float*>(pDataBlock_in->GetReadPtr());
  float* out = reinterpret_cast<float*>(pDataBlock_out->GetWritePtr());
  // Where only the level is computed, this copy is the output: ComputePowerLevel is given no
  // output buffer.
  std::memcpy(out, in, bytes);
  const unsigned samples = ChangeMsLenToSamples(pDataBlock_in, len_ms);
  TNDAEAudioProperty* prop = pDataBlock_out->GetProperty();

  if (m_constructPlace == PRE_PROC_BEFORE_AEC) {
    // The count is narrowed to 16 bits, so it has to stay within 65535; 10 ms of mono at 16000 Hz
    // is 160.
    const int ret = m_pSA->SignalAnalysis(static_cast<unsigned short>(samples), in, out, &m_saStruct, 0);
    // Both pointers move before the result is tested, so a refused block is still consumed and its
    // output still has content. Only the figures are not updated.
    pDataBlock_in->AdvanceReadPtr(bytes);
    pDataBlock_out->AdvanceWritePtr(bytes);
    if (ret != 0) {
      AQE_WARNING_TRACE("[AE AQE SA] SignalAnalysis refused the block! samples = " << samples);
      return TNDAE_AQE_ERR_FAILED;
    }
    const CTNDSignalAnalysisstruct& rec = m_saStruct;
    prop->dwSize = kPropertySize;
    prop->dwEnerge = rec.audioLevel;
    prop->bZero = static_cast<int8_t>(rec.zeroFig);
    prop->fSnr = rec.SNR;
    prop->bAnalysisFlag = static_cast<int8_t>(rec.saturateFig);
    prop->fNoiseLevel = rec.noiseLevel;
    prop->bVAD = static_cast<int8_t>(rec.VADfig);
    // SetPara reads through a bare pointer with the width of the target field, so each local has
    // exactly that field's type: float for the levels and SNR, one byte for the flags.
    float snr = rec.SNR;
    signed char vad = static_cast<signed char>(rec.VADfig);
    signed char zero = static_cast<signed char>(rec.zeroFig);
    signed char saturate = static_cast<signed char>(rec.saturateFig);
    // The block's record keeps levels at 100 times the scale of m_saInfo: -2500 there is -25 here.
    float noise = rec.noiseLevel / 100.0f;
    float level = rec.audioLevel / 100.0f;
    // Each call takes m_infoLock separately, so a reader between two of them can see the new SNR
    // beside the previous level.
    SetPara(INFO_SNR, &snr);
    SetPara(INFO_VAD_FIG, &vad);
    SetPara(INFO_ZERO_FIG, &zero);
    SetPara(INFO_SATURATE_FIG, &saturate);
    SetPara(INFO_NOISE_LEVEL, &noise);
    SetPara(INFO_AUDIO_LEVEL, &level);
  } else {
    // Only the level is measured on this path; SNR, noise level and flags in m_saInfo are not
    // touched.
    const float level = m_pSA->ComputePowerLevel(in, static_cast<unsigned short>(samples));
    pDataBlock_in->AdvanceReadPtr(bytes);
    pDataBlock_out->AdvanceWritePtr(bytes);
    prop->dwEnerge = level;
    float db = level / 100.0f;
    SetPara(INFO_AUDIO_LEVEL, &db);
  }
  AQE_INFO_TRACE("[AE AQE SA] CSignalAnalysis_Module::DoSignalAnalysis  Leave");
  return TNDAE_SUCCESS;
}

int CSignalAnalysis_Module::InitPara() { return m_saInfo.init(); }

int CSignalAnalysis_Module::SetPara(ParaType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  return m_saInfo.SetOpt(type, lpValue);
}

int CSignalAnalysis_Module::SetPara(InfoType type, void* lpValue) {
  AQE_ASSERT_RETURN(NULL != lpValue, TNDAE_AQE_ERR_NULL_POINTER);
  // Pairs with the lock in ReadInfo, so a figure is not copied while it is being written.
  std::lock_guard<std::mutex> lock(m_infoLock);
  return m_saInfo.SetOpt(type, lpValue);
}

int CSignalAnalysis_Module::ReadInfo(InfoType type, void* out, size_t width) {
  AQE_ASSERT_RETURN(NULL != out, TNDAE_AQE_ERR_NULL_POINTER);
  std::lock_guard<std::mutex> lock(m_infoLock);
  void* value = nullptr;
  const int rv = m_saInfo.GetOpt(type, value);
  if (rv != TNDAE_SUCCESS) return rv;
  if (value == nullptr) return TNDAE_AQE_ERR_FAILED;
  // Copied while the lock is held. The caller picks width, which must match the field and fit into
  // out: 4 for the level, 1 for the VAD flag.
  std::memcpy(out, value, width);
  return TNDAE_SUCCESS;
}

int CSignalAnalysis_Module::GetPara(ParaType type, void*& out) { return m_saInfo.GetOpt(type, out); }

// Gives out an address inside m_saInfo without m_infoLock, so reads through it are not guarded;
// ReadInfo is the way for other threads.
int CSignalAnalysis_Module::GetPara(InfoType type, void*& out) { return m_saInfo.GetOpt(type, out); }

void CSignalAnalysis_Module::ParaTrace() { m_saInfo.paraTrace(); }

// OnInputData resamples a block whose rate differs from this value.
int CSignalAnalysis_Module::GetSupportSampRate() { return m_saInfo.m_sampRate; }

// Replaces a receiver under the lock, with the before and after lines.
template <class Receiver>
int CSignalAnalysis_Module::SetReceiver(Receiver*& held, Receiver* receiver, const char* prefixBefore,
                                        const char* prefixAfter, const char* argName) {
  Guard g(m_lock);
  AQE_INFO_TRACE(prefixBefore << static_cast<const void*>(held) << argName << static_cast<const void*>(receiver));
  // The previous receiver is dropped without being released, and null is accepted and detaches it.
  // Whoever sets a receiver must keep it alive until it is removed or replaced.
  held = receiver;
  AQE_INFO_TRACE(prefixAfter << static_cast<const void*>(held) << argName << static_cast<const void*>(receiver));
  return TNDAE_SUCCESS;
}

// Clears the held receiver when it is the given one; none held is no error.
template <class Receiver>
int CSignalAnalysis_Module::RemoveReceiver(Receiver*& held, Receiver* receiver) {
  Guard g(m_lock);
  if (held == nullptr) return TNDAE_SUCCESS;
  // Keeps a late removal from detaching a newer receiver: after A is set and then replaced by B,
  // removing A fails and B stays.
  if (held != receiver) return TNDAE_AQE_ERR_FAILED;
  held = nullptr;
  return TNDAE_SUCCESS;
}

int CSignalAnalysis_Module::SetCaptReceiver(ICaptureReceiver* pCaptureReceiver) {
  return SetReceiver(m_pCaptureReceiver, pCaptureReceiver,
                     "[AE AQE SA] CSignalAnalysis_Module::SetCaptReceiver,before m_pCaptureReceiver:",
                     "[AE AQE SA] CSignalAnalysis_Module::SetCaptReceiver,after m_pCaptureReceiver:",
                     ", pCaptureReceiver:");
}

int CSignalAnalysis_Module::SetPlayReceiver(IPlaybackReceiver* pPlaybackReceiver) {
  return SetReceiver(m_pPlaybackReceiver, pPlaybackReceiver,
                     "[AE AQE SA] CSignalAnalysis_Module::SetPlayReceiver,before m_pPlaybackReceiver:",
                     "[AE AQE SA] CSignalAnalysis_Module::SetPlayReceiver,after m_pPlaybackReceiver:",
                     ", pPlaybackReceiver:");
}

int CSignalAnalysis_Module::RmvCaptReceiver(ICaptureReceiver* pCaptureReceiver) {
  return RemoveReceiver(m_pCaptureReceiver, pCaptureReceiver);
}

int CSignalAnalysis_Module::RmvPlayReceiver(IPlaybackReceiver* pPlaybackReceiver) {
  return RemoveReceiver(m_pPlaybackReceiver, pPlaybackReceiver);
}
