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

class CSA_Info : public CComPara {
 public:
  CSA_Info();
  ~CSA_Info() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  float m_SNR = 0.0f;
  float m_noiseLevel = -100.0f;
  float m_audioLevel = -100.0f;
  signed char m_VADfig = 0;
  signed char m_zeroFig = 0;
  signed char m_saturateFig = 0;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};

class CNR_Para : public CComPara {
 public:
  CNR_Para();
  ~CNR_Para() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  int32_t m_level = 2;
  int32_t m_subLevel = 2;
  int32_t m_srcNoiseLev = 0;
  int32_t m_resNoiseLev = 0;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};

class CDigAGC_Para : public CComPara {
 public:
  CDigAGC_Para();
  ~CDigAGC_Para() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  int32_t m_level = 100;
  int32_t m_inputLevel = 0;
  int32_t m_outputLevel = 0;
  float m_curGain = 1.0f;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};

class CBuffer_Para : public CComPara {
 public:
  CBuffer_Para();
  ~CBuffer_Para() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  int32_t m_bufferLen = 0;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};

class CAnaAGC_Para : public CComPara {
 public:
  CAnaAGC_Para();
  ~CAnaAGC_Para() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  int32_t m_AnaAGCRevVal = 0;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};

class CAEC_Para : public CComPara {
 public:
  CAEC_Para();
  ~CAEC_Para() override;
  int init() override;
  int SetOpt(ParaType type, void* lpValue) override;
  int GetOpt(ParaType type, void*& out) override;
  int SetOpt(InfoType type, void* lpValue) override;
  int GetOpt(InfoType type, void*& out) override;
  void paraTrace();

  int32_t m_subLevel = 2;
  int32_t m_captureDelay = 0;
  int32_t m_playbackDelay = 0;
  int32_t m_intervalTime = 10;
  int32_t m_level = 2;
  int32_t m_srcEchoLev = 0;
  int32_t m_resEchoLev = 0;

 private:
  Field ParaField(ParaType type);
  Field InfoField(InfoType type);
};
