// The one audio/video sync controller of the process: the source and
// listen endpoint tables keyed by creation number, the common clock, and
// one recursive lock held for the whole of every call (a source sink told
// of a change may call back in).
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "mediasession/app/NewClientSession/AVSyncListenEndpoint.h"
#include "mediasession/app/NewClientSession/AVSyncSourceEndpoint.h"
#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "mediasession/common/cm_timer_delete.h"
#include "mediasession/common/ms_light_lock.h"
#include "outside/util/cm_mutex_thread.h"
#include "platform/base/export.h"

class QVX_EXPORT CMmAVSyncController : public IMmAVSyncController,
                                       public CCmReferenceControlTimerDeleteT<CCmMutexThread> {
 public:
  static CMmAVSyncController* Instance();
  // Tests: drops every endpoint, restarts both key counters and the common
  // clock, and sets the trace level back to 0.
  static void ResetForTesting();

  int SetCommonTimeStamp(unsigned long ts) override;
  unsigned long GetCommonTimestamp() override;
  int SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                       unsigned long ts) override;
  int GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                       AV_SYNC_MEDIA_TYPE want, unsigned long& ts) override;
  int DecidePlay(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id, unsigned long ts) override;
  int RegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media,
                     IAVSyncSourceSink* sink) override;
  int UnRegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) override;
  unsigned int GetSourceTimeStamp(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE media) override;
  int SetSourceInfo(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to,
                    AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) override;
  int GetSourceInfo(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to,
                    AV_SYNC_NOTIFY_TYPE type, void*& info, void* reserved) override;
  int RegisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) override;
  int UnregisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) override;
  int SetAVSyncThreshold(unsigned int node, unsigned int early, unsigned int later, unsigned int abnormal) override;
  int SetAVSyncAudioBufferStatus(unsigned int node, AudioBufferStatus status) override;
  int SetListenInfo(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to,
                    AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) override;
  int GetListenInfo(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media, AV_SYNC_NOTIFY_TYPE type,
                    void* info, void* reserved) override;
  int GetListenMaxDelayPercentage() override;
  int GetListenAVSyncStatistics(unsigned int node, tagAVSyncStat& stat) override;
  int SetOption(unsigned int node, AV_SYNC_OPTION option, void* value, void* reserved) override;
  void PrintAllEndPointInfo() override;

  void ClearAllMaps();

  // For tests: the tables (keys in creation order) and their counters.
  const std::map<std::uint32_t, std::unique_ptr<AVSyncListenEndpoint>>& ListenTable() const { return m_ListenMap; }
  const std::map<std::uint32_t, std::unique_ptr<AVSyncSourceEndpoint>>& SourceTable() const { return m_SourceMap; }
  std::uint32_t ListenCount() const { return m_dwAVsyncListenEndpointCount; }
  std::uint32_t SourceCount() const { return m_dwAVsyncSoureEndpointCount; }

  static std::atomic<CMmAVSyncController*> s_pInstance;

 private:
  CMmAVSyncController();
  ~CMmAVSyncController() override;
  friend struct CMmAVSyncControllerHolder;

  AVSyncListenEndpoint* FindListen(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id);
  // The table walk behind a missed lookup, out of line so that the
  // per-picture path keeps few registers.
  __attribute__((noinline)) AVSyncListenEndpoint* WalkListen(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType,
                                                             std::uint32_t want);
  void ForgetListenLookup() { m_lastListen.endpoint = nullptr; }

  // What the last listen lookup found, so the next picture of the same
  // stream skips the walk. Only registering, unregistering and clearing
  // change the table or an endpoint's ids, and each of them forgets it.
  struct ListenLookup {
    AV_SYNC_MEDIA_TYPE media = AV_SYNC_MEDIA_TYPE_VIDEO;
    AV_SYNC_ID_TYPE idType = AV_SYNC_ID_TYPE_SOURCE;
    std::uint32_t id = 0;
    AVSyncListenEndpoint* endpoint = nullptr;
  };

  // Light: taking it is one atomic exchange and leaving it a plain store,
  // where a POSIX mutex spends two atomic operations and two calls, most of
  // what a play decision costs. Holds are short and rarely meet.
  ms::LightRecursiveLock m_Lock;
  std::map<std::uint32_t, std::unique_ptr<AVSyncSourceEndpoint>> m_SourceMap;
  std::map<std::uint32_t, std::unique_ptr<AVSyncListenEndpoint>> m_ListenMap;
  std::uint32_t m_dwAVsyncSoureEndpointCount = 0;
  std::uint32_t m_dwAVsyncListenEndpointCount = 0;
  AVSyncSourceEndpoint m_CommonEndpoint;
  ListenLookup m_lastListen;
};
