// The measuring half of the QoE monitor: per remote source a window of the
// last three seconds of packets in sequence order, whose gaps are counted
// as concealed, FEC-repaired, double and longer losses as packets leave
// it; RFC 3550 jitter; play-speed feedback; and the statistics and ratings
// of every source at the end of a period.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "audio/AudioEngine/common/tnd_ae_media_snoop.h"
#include "audio/AudioEngine/qoe/tnd_qoe_g107.h"
#include "audio/AudioEngine/qoe/tnd_qoe_types.h"
#include "outside/util/cm_mutex_thread.h"

// Milliseconds since the first call, from util's time of day; 0 when the
// clock cannot be read.
uint32_t GetCurrentTick_ms();
// Tests: the next call starts the origin again.
void ResetCurrentTickOriginForTesting();

class QoE_RTPPacket : public CMyReference {
 public:
  // 0 valid, 1 invalid. Copies the first payload bytes; the data pointer
  // is kept only until the caller clears it.
  int init(const uint8_t* data, int len);
  int GetPayload(const uint8_t*& ptr, int& len) const;

  int gap = 0;
  int duplicates = 0;
  uint8_t byte0 = 0;
  uint8_t byte1 = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  uint8_t payloadHead[4] = {};
  int length = 0;
  uint32_t payloadLength = 0;
  const uint8_t* data = nullptr;

 private:
  int payloadOffset_ = 0;
};

// The measurement of one source.
class TndQoEData {
 public:
  static constexpr int kPoolSize = 300;
  TndQoEData();
  ~TndQoEData();
  TndQoEData(const TndQoEData&) = delete;
  TndQoEData& operator=(const TndQoEData&) = delete;

  struct Counts {
    uint32_t singlePlc = 0, fec = 0, lowEnergySingle = 0, doubleLoss = 0, lowEnergyDouble = 0, longer = 0,
             lowEnergyLonger = 0, bytes = 0;
    float energy = 0;
  };

  // 0 inserted, 1 duplicate, 2 too old.
  int Insert(QoE_RTPPacket* packet);
  // Evaluates and removes what left the 3 s window; packets evaluated.
  uint32_t Update(Counts& out);
  // Evaluates the whole window, which stays; packets counted.
  uint32_t Retrieve(Counts& out);
  void UpdateJitter(uint32_t timestamp, uint32_t arrivalMs);
  void Reset(int flag);
  // The counters from packets to the jitter estimate (state 1's restart).
  void ClearCounters();

  int channel = 0;
  unsigned long kind = 0;
  uint32_t ssrc = 0;
  int state = 0;  // 0 new, 1 reported, 3 closed, 4 measuring
  int narrowband = 0;
  uint32_t startTick = 0;
  uint32_t lastTick = 0;
  uint32_t packets = 0;
  uint32_t bytes = 0;
  uint32_t lost = 0;
  Counts loss;
  int32_t jitterEstimate = -1;
  int64_t lastTransit = 0;
  uint16_t lastJitterSequence = 0;
  float lastEnergy = 0;
  uint32_t bytesInWindow = 0;
  CCmMutexThread stateLock;
  CCmMutexThread windowLock;
  std::list<QoE_RTPPacket*> window;  // newest first
  std::deque<QoE_RTPPacket*> pool;   // free packets, first in first out

  uint32_t WindowPackets() const { return uint32_t(window.size()); }

 private:
  std::vector<std::unique_ptr<QoE_RTPPacket>> packets_;
};

class TndQoEMeasure : public TndAeMediaSnoop {
 public:
  static constexpr int kBlocks = 10;
  TndQoEMeasure();
  ~TndQoEMeasure() override;

  int OnFlowMediaSnoop(char** data, int count, CTndAeMediaBlock** blocks, int blockCount,
                       unsigned long kind) override;
  int OnFlowMediaSnoop(int channel, char* data, int len, CTndAeMediaBlock* block, unsigned long kind) override;
  // 0, 10004 (not measurable) or 10003 (no data block).
  int OnFlowMediaSnoop(int channel, char* rtp, int len, tagTndAECodecInst* codec, unsigned long kind) override;
  int OnFlowMediaChannelCtl(TNDAE_QoE_FLOW_CHANNEL_CTL ctl, int channel, void* data, unsigned long kind) override;
  int OnPlayFeedBack(int channel, int avgBufferMs, int jitterBufferMs, float playSpeed) override;

  // count: capacity on entry (at most 10 used), sources filled on return.
  int GetOoEParam(TNDAE_QoEParams::SpkParams& local, TndQoESpkDataStat* stats, int& count, int& maxLossIndex,
                  unsigned& maxLossSSRC);
  // The feedback source (-1 none), or 0 with no feedback since the last call.
  int CalJitMos(float netMos, int& jitBufAvgMax, float& maxPlaySpeed, float& jitMos);

  TndQoEData* FindList(uint32_t ssrc, unsigned long kind);
  TndQoEData* GetFreeDataBlock();
  TndQoEData* GetLowActiveDataBlock();
  void AddList(TndQoEData* block);
  void ReturnDataBlock(TndQoEData* block);
  void CopyQoEDataOut(TndQoESpkDataCount* records, int& count, uint32_t now);
  TndQoEData* FindList(int channel, unsigned long kind);
  int RemoveList(int channel, unsigned long kind);

  uint32_t creation_tick() const { return m_creationTick; }
  int invalid_packets() const { return m_invalid; }
  size_t active_blocks() const { return m_active.size(); }
  static void UpdateStatistics(TndQoESpkDataStat& stat, const TndQoESpkDataCount& counts, uint32_t now);

 private:
  int UpdateData(TndQoEData* block, QoE_RTPPacket* packet);
  void CheckNCopy(TndQoESpkDataCount* records, int& count, TndQoEData* block, uint32_t now);
  static void CopyCounts(const TndQoEData& block, TndQoESpkDataCount& out);
  void ResetFeedback();

  std::list<TndQoEData*> m_free;
  std::list<TndQoEData*> m_active;
  std::unique_ptr<TndQoEData> m_blocks[kBlocks];
  CCmMutexThread m_listLock;
  int m_feedbackCount = 0;
  int m_largestAvgBuffer = 0;
  int m_feedbackSource = -1;
  int m_histogram[26] = {};
  float m_largestPlaySpeed = 1.0f;
  TndQoE_G107 m_g107;
  uint32_t m_creationTick = 0;
  int m_invalid = 0;
};
