// The modules' parameter objects. CComPara holds what every module has
// (status, place, working rate); each module's class appends its own
// settings (ParaType) and measured values (InfoType).
//
// The plain class answers 0 to a type it does not know; the derived classes
// answer 20001. A null value pointer is an assertion and 20002 everywhere. A
// failed call changes nothing. Addresses handed out by GetOpt point into the
// object. No lock: the pipeline orders writes and reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/AudioEngine/aqe/tnd_ae_aqe_types.h"

class CComPara {
 public:
  CComPara();
  virtual ~CComPara();

  virtual int init();
  virtual int SetOpt(ParaType type, void* lpValue);
  virtual int GetOpt(ParaType type, void*& out);
  virtual int SetOpt(InfoType type, void* lpValue);
  virtual int GetOpt(InfoType type, void*& out);

  // STATUS (one byte), PLACE and SAMPLERATE (32 bits); 20001 for others.
  int SetOpt_com(ParaType type, void* lpValue);
  void paraTrace();

  signed char m_status = 1;
  int32_t m_place = IN_AQE;
  int32_t m_sampRate = 16000;

 protected:
  // One field of a derived class: where it is and how many bytes it takes.
  struct Field {
    void* address = nullptr;
    size_t width = 0;
  };
  template <class T>
  static Field FieldOf(T& f) {
    return Field{&f, sizeof f};
  }
  // The derived classes' scheme over their own field (none: address null).
  int SetOptDerived(ParaType type, void* lpValue, Field own);
  int GetOptDerived(ParaType type, void*& out, Field own);
  int SetInfoDerived(void* lpValue, Field own);
  static int GetInfoDerived(void*& out, Field own);
  void* CommonField(ParaType type);
  void ResetCommon();
};

// The scheme every module's parameter class follows: its own fields by
// lookup (Derived::ParaField / InfoField give the field, or none), the
// three common settings from CComPara. Adds no virtual operation and no
// data, so a class's fields follow m_sampRate.
template <class Derived>
class CComParaScheme : public CComPara {
 public:
  int SetOpt(ParaType type, void* lpValue) override { return SetOptDerived(type, lpValue, self().ParaField(type)); }
  int GetOpt(ParaType type, void*& out) override { return GetOptDerived(type, out, self().ParaField(type)); }
  int SetOpt(InfoType type, void* lpValue) override { return SetInfoDerived(lpValue, self().InfoField(type)); }
  int GetOpt(InfoType type, void*& out) override { return GetInfoDerived(out, self().InfoField(type)); }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

class CSA_Info : public CComParaScheme<CSA_Info> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  float m_SNR = 0.0f;
  float m_noiseLevel = -100.0f;
  float m_audioLevel = -100.0f;
  signed char m_VADfig = 0;
  signed char m_zeroFig = 0;
  signed char m_saturateFig = 0;
};

class CNR_Para : public CComParaScheme<CNR_Para> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  int32_t m_level = 2;
  int32_t m_subLevel = 2;
  int32_t m_srcNoiseLev = 0;
  int32_t m_resNoiseLev = 0;
};

class CDigAGC_Para : public CComParaScheme<CDigAGC_Para> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  int32_t m_level = 100;
  int32_t m_inputLevel = 0;
  int32_t m_outputLevel = 0;
  float m_curGain = 1.0f;
};

class CBuffer_Para : public CComParaScheme<CBuffer_Para> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  int32_t m_bufferLen = 0;
};

class CAnaAGC_Para : public CComParaScheme<CAnaAGC_Para> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  int32_t m_AnaAGCRevVal = 0;
};

class CAEC_Para : public CComParaScheme<CAEC_Para> {
 public:
  int init() override;
  void paraTrace();
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);

  int32_t m_param4 = 2;         // SUBLEVEL, stored only
  int32_t m_captureDelay = 0;   // ms
  int32_t m_playbackDelay = 0;  // ms
  float m_srcEchoLev = 0.0f;
  float m_resEchoLev = 0.0f;
  int32_t m_param5 = 10;  // INTERVALTIME, stored only
  int32_t m_ecMode = 2;   // LEVEL: the engine's echo-cancellation mode, stored only
};
