// A module whose settings and measurements live in one parameter object of
// its own class: the parameter operations forward to it. Adds no virtual
// operation to the module base.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
#include "audio/AudioEngine/aqe/tnd_ae_com_auto_ptr.h"
#include "audio/AudioEngine/aqe/tnd_ae_media_block_ref.h"
#include "audio/AudioEngine/common/tnd_ae_media_block.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"

template <class Para>
class CParaModule : public CBaseModule {
 public:
  int InitPara() override { return m_para.init(); }
  int SetPara(ParaType type, void* lpValue) override {
    if (!CheckValue(lpValue)) return TNDAE_AQE_ERR_NULL_POINTER;
    return m_para.SetOpt(type, lpValue);
  }
  int SetPara(InfoType type, void* lpValue) override {
    if (!CheckValue(lpValue)) return TNDAE_AQE_ERR_NULL_POINTER;
    return m_para.SetOpt(type, lpValue);
  }
  int GetPara(ParaType type, void*& out) override { return m_para.GetOpt(type, out); }
  int GetPara(InfoType type, void*& out) override { return m_para.GetOpt(type, out); }
  void ParaTrace() override { m_para.paraTrace(); }
  int GetSupportSampRate() override { return m_para.m_sampRate; }

 protected:
  // source: the unit's name in assertion lines.
  CParaModule(const char* source, PlaceType place) : m_paraSource(source) {
    int32_t p = place;
    m_para.SetOpt_com(PLACE, &p);
  }
  bool CheckValue(const void* lpValue) const {
    if (lpValue != nullptr) return true;
    Refuse("NULL != lpValue", TNDAE_AQE_ERR_NULL_POINTER);
    return false;
  }

  // The checks of a block offered to a float-only module: 0 to go on.
  int AcceptFloatBlock(CTndAeMediaBlock* pDataBlock, int len_ms) const {
    if (pDataBlock == nullptr) return Refuse("NULL != pDataBlock", TNDAE_AQE_ERR_NULL_POINTER);
    if (pDataBlock->GetProperty()->dataType != AE_FLOAT_32_TYPE)
      return Refuse("AE_FLOAT_32_TYPE == pDataBlock->GetProperty()->dataType", TNDAE_AQE_ERR_NOT_FLOAT);
    if (!AqeIsValidInterval(len_ms)) return Refuse(kIntervalCheck, TNDAE_AQE_ERR_INTERVAL);
    return IsStarted() ? TNDAE_SUCCESS : TNDAE_AQE_ERR_FAILED;
  }
  // Hands a block on unchanged: 0 when the successors took it, else 20001.
  int PassOn(CTndAeMediaBlock* pDataBlock, int len_ms) {
    if (pDataBlock == nullptr) return Refuse("NULL != pDataBlock", TNDAE_AQE_ERR_NULL_POINTER);
    if (!AqeIsValidInterval(len_ms)) return Refuse(kIntervalCheck, TNDAE_AQE_ERR_INTERVAL);
    if (!IsStarted()) return TNDAE_AQE_ERR_FAILED;
    TndAeBlockRef block(pDataBlock);
    return SendToNext(pDataBlock, len_ms) == TNDAE_SUCCESS ? TNDAE_SUCCESS : TNDAE_AQE_ERR_FAILED;
  }
  int Refuse(const char* expression, int result) const {
    TndAeAssertFailed(m_paraSource, __LINE__, expression);
    return result;
  }

  // Converts len_ms of in to the working rate when convert is set (into a
  // new block of workCapacity bytes), runs process(work, output) into a new
  // block of outCapacity bytes carrying the work block's records, and shows
  // that to the output hook. Answers the sum of the steps' results; a
  // failed step is traced as "<tag> <step> Error! ret = " and the rest run.
  template <class Process>
  int ProcessIntoNewBlock(CTndAeMediaBlock* in, int len_ms, bool convert, unsigned workCapacity,
                          unsigned outCapacity, const char* tag, const char* stepName, Process process,
                          CAeComAutoPtr<CTndAeMediaBlock>& output) {
    int ret = 0;
    CAeComAutoPtr<CTndAeMediaBlock> converted;
    CTndAeMediaBlock* work = in;
    if (convert) {
      converted = new CTndAeMediaBlock(workCapacity);
      const int r = ResampleEx(in, converted.Get(), len_ms);
      if (r != TNDAE_SUCCESS) StepFailed(tag, "ResampleEx", r);
      ret += r;
      work = converted.Get();
    }
    output = new CTndAeMediaBlock(outCapacity);
    const int steps = CopyMediaBlockInfo(output.Get(), work) + process(work, output.Get());
    if (steps != 0) StepFailed(tag, stepName, steps);
    ret += steps;
    if (ITndMediaProcess* hook = GetProcessOut()) OutputProcessData(hook, output.Get(), len_ms);
    return ret;
  }
  void StepFailed(const char* tag, const char* stepName, int ret) const {
    TNDAE_WARNING_TRACE(tag << " " << stepName << " Error! ret = " << ret << " this=" << static_cast<const void*>(this)
                            << " [" << m_paraSource << "]");
  }

  Para m_para;

 private:
  static constexpr const char* kIntervalCheck =
      "len_ms%AQE_LOW_INTERVAL_TIMER==0 && len_ms>=AQE_LOW_INTERVAL_TIMER && len_ms<=AQE_MAX_INTERVAL_TIMER";
  const char* m_paraSource;
};
