// Per-subscription priorities of the NAL units the packer sends, with the
// unit's dependency, temporal and quality ids and the temporal layer count
// of its spatial layer. The front owns one generator: from the encoder's
// layer configuration (the mode it starts in) or from the stream's
// scalability information SEI. A smaller priority is more important; a
// slot's max + 1 means its receivers do not need the unit. One thread.
#pragma once

#include <cstdint>
#include <memory>

#include "video/SvcClientEngine/vlx_ssei.h"

struct SubscribeParam {
  int32_t index;
  int32_t width;
  int32_t height;
  float frameRate;
  int32_t minPriority;
  int32_t maxPriority;
  int32_t reserved;
};

class CVlxPriorityGeneratorFromParam {
 public:
  CVlxPriorityGeneratorFromParam() { xReset(); }
  // encodingParam is a 747-octet SVCEncodingParam.
  int SetEncodeParam(const void* encodingParam);
  int SetSubscribeParamList(int count, const SubscribeParam* list);
  int InputReceivedNal(const unsigned char* nal, int len);
  int GetNalPrioirty(int* priorities);
  int GetDTQValue(int& dependencyId, int& temporalId, int& qualityId);
  int GetTemporalLayerNum(unsigned int dependencyId);
  void xReset();

 private:
  int m_MaxDependencyID;
  int m_MaxTemporalID[8];
  int m_CurrDependencyID;
  int m_CurrQualityLevel;
  int m_CurrTemporalLevel;
  int m_nLastNalType;
  bool m_bPrefixNal;
  bool m_bNonRefSlice;
  int m_SubscribeNumber;
  SubscribeParam m_SubscribeParam[4];
  bool m_bSubscribeSet;
};

class CVlxPriorityGeneratorFromSSEI {
 public:
  CVlxPriorityGeneratorFromSSEI();
  int SetSubscribeParamList(int count, const SubscribeParam* list);
  int InputReceivedNal(const unsigned char* nal, int len);
  int GetNalPrioirty(int* priorities);
  int GetDTQValue(int& dependencyId, int& temporalId, int& qualityId);
  int GetTemporalLayerNum(unsigned int dependencyId);
  void xReset();

  int UpdateNalPriority(int slot);
  int AnalyzeSSEI();
  int GetTargetScalableLayerID(int slot);
  int GetDependencyInfo();
  int GetAllDependencyLayerID(int dependencyId, int slot);
  int SetPriorityTemporalFirst(int slot);
  int GetMaxPriority(int slot);
  void SetPriorityArray();

  CVlxSSEI& SSEI() { return *m_pSSEI; }

 private:
  static constexpr int kLayers = kSseiMaxLayers;

  int m_SubscribeNumber = 0;
  SubscribeParam m_SubscribeParam[4];
  bool m_bSubscribeSet = false;
  std::unique_ptr<CVlxSSEI> m_pSSEI;
  bool m_bPrefixNal = false;
  bool m_bNonRefSlice = false;
  int m_nLastNalType = 0;
  // What a message's grading writes; restored whole when grading fails, so
  // the priorities of the last good message stay.
  struct Tables {
    int m_Grade[4][kLayers];  // -1: the slot does not need the layer
    int m_MaxDependencyID;
    int m_MaxTemporalID[8];
    int m_MaxQualityID[8];
    int m_LayerTable[8][5][8];  // layer id of (D, T, Q); never cleared
    int m_DirectDependencyNum[kLayers];
    int m_DirectDependency[kLayers][2];
    int m_MaxGrade[4];
    int m_GradePriority[4][255];
  };
  Tables m_t{};
  int m_CurrDependencyID = 0;
  int m_CurrQualityLevel = 0;
  int m_CurrTemporalLevel = 0;
};

class CVlxPriorityGenerator {
 public:
  CVlxPriorityGenerator();
  ~CVlxPriorityGenerator();
  CVlxPriorityGenerator(const CVlxPriorityGenerator&) = delete;
  CVlxPriorityGenerator& operator=(const CVlxPriorityGenerator&) = delete;

  int SetSSEIparseFlag(bool enable);
  int SetSubscribeParamList(int count, SubscribeParam* list);
  int SetEncodeParam(void* encodingParam);
  int InputReceivedNal(unsigned char* nal, int len);
  int GetNalPrioirty(int* priorities);
  int GetDTQValue(int& dependencyId, int& temporalId, int& qualityId);
  int GetTemporalLayerNum(unsigned int dependencyId);

  bool IsSSEIMode() const { return m_bSSEIMode; }

 private:
  bool m_bSSEIMode = false;
  std::unique_ptr<CVlxPriorityGeneratorFromSSEI> m_pFromSSEI;
  std::unique_ptr<CVlxPriorityGeneratorFromParam> m_pFromParam;
};
