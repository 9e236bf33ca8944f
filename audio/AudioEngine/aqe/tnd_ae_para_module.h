// A module whose settings and measurements live in one parameter object of
// its own class: the parameter operations forward to it. Adds no virtual
// operation to the module base.
#pragma once

#include "audio/AudioEngine/aqe/tnd_ae_base_module.h"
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
    TndAeAssertFailed(m_paraSource, __LINE__, "NULL != lpValue");
    return false;
  }

  Para m_para;

 private:
  const char* m_paraSource;
};
