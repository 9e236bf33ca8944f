// The QoE records: the report handed to the application's QoE sink, and
// the per-source statistics, counts and sums the monitor works with.
#pragma once

#include <cstdint>

#include "audio/AudioEngine/common/tnd_ae_types.h"

inline constexpr int kQoENoChannel = 10010;      // no block for the channel
inline constexpr int kQoETimerFailed = 10025;    // a timer would not schedule or cancel

struct TNDAE_QoEParams {
  struct SpkParams {
    int nState = 0;
    int nAuxId = 0;
    uint32_t dwAuxSsrc = 0;
    int nAuxNetR = 0;
    float fAuxNetMos = 0;
    int nAuxR = 0;
    float fAuxMos = 0;
    int nAuxBitrate = 0;
    int nAuxPacketRate = 0;
    float fAuxAvgEnergy = 0;
    int nId = 0;
    uint32_t dwSsrc = 0;
    int nNetR = 0;
    float fNetMos = 0;
    int nR = 0;
    float fMos = 0;
    int nBitrate = 0;
    int nPacketRate = 0;
    float fAvgEnergy = 0;
    int nDropRate = 0;
    int nPlcDropRate = 0;
    int nForcedSilenceRate = 0;
    int nJitter = 0;
    int nLoopDelay = 0;
    float fFastplayFactor = 0;
  };

  TNDAE_QoEParams() = default;
  TNDAE_QoEParams(const TNDAE_QoEParams& other) { *this = other; }
  // Copies the local user and the speaker entries into an array of the
  // target's own (none for a count of 0).
  TNDAE_QoEParams& operator=(const TNDAE_QoEParams& other);
  ~TNDAE_QoEParams() { delete[] pSpkParams; }

  SpkParams stLocalUser;
  int nSpkCount = 0;
  SpkParams* pSpkParams = nullptr;
};

// One source's statistics for one evaluation period.
struct TndQoESpkDataStat {
  int channel = -1;
  uint32_t ssrc = 0;
  int narrowband = 0;
  uint32_t startTick = 0;
  uint32_t lastTick = 0;
  int bitrate = 0;
  int packetRate = 0;
  int effectiveDropRate = 0;
  int dropRate = 0;
  int singleLossRate = 0;
  int singlePlcRate = 0;
  int multiLossRate = 0;
  float energy = 1.0f;
  int jitter = 0;
  int loopDelay = 0;
  float fastplayFactor = 1.0f;
  float networkMos = 0;
  float mos = 0;
  int networkR = 0;
  int r = 0;
};

// The counts of one source handed to the statistics step.
struct TndQoESpkDataCount {
  int channel = -1;
  uint32_t ssrc = 0;
  int narrowband = 0;
  uint32_t startTick = 0;
  uint32_t lastTick = 0;
  uint32_t packets = 0;
  uint32_t bytes = 0;
  uint32_t lost = 0;
  uint32_t singlePlc = 0;
  uint32_t fec = 0;
  uint32_t lowEnergySingle = 0;
  uint32_t doubleLoss = 0;
  uint32_t lowEnergyDouble = 0;
  uint32_t longer = 0;
  uint32_t lowEnergyLonger = 0;
  float energy = 0;
  uint32_t jitterMs = 0;
};

// One speaker's sums over the evaluations it was reported in.
struct TndQoESpkDataStatSum {
  int channel = -1;
  uint32_t ssrc = 0;
  int bitrate = 0;
  int packetRate = 0;
  int dropRate = 0;
  int singleLossRate = 0;
  int multiLossRate = 0;
  float energy = 0;
  int jitter = 0;
  int loopDelay = 0;
  float fastplayFactor = 0;
  float networkMos = 0;
  float mos = 0;
  int networkR = 0;
  int r = 0;
  int count = 0;
};

// Implemented by the application; the engine forwards the monitor's
// reports to these slots in this order.
class ITndQoESink {
 public:
  virtual ~ITndQoESink() = default;
  virtual int OnQoEReport(const TNDAE_QoEParams* params, unsigned long value) = 0;
  virtual int PrintProberInfo(int source, int maxLossIndex, unsigned maxLossSSRC, int jitBufAvgMax,
                              float maxPlaySpeed, float jitMos, int dropRate, float netMos, unsigned& value1,
                              unsigned long& value2, unsigned long& value3) = 0;
  virtual int PrintMaxJitterSource(unsigned value, int count, int samples) = 0;
  virtual int PrintMaxLossSource(unsigned ssrc, int count, int samples) = 0;
  virtual int PrintAvgMaxQoeStat(unsigned long v2Sum, unsigned long v2Max, unsigned long v3Sum, unsigned long v3Max,
                                 int dropSum, unsigned long dropMax, int jitterSum, int jitterMax, int bufSum,
                                 int bufMax, float speedSum, float speedMax, float netMosSum, float netMosMin,
                                 float jitMosSum, float jitMosMin, int samples) = 0;
};
