// One participant's playing side: the audio and video streams played
// together. The audio side reports the time stamp it plays; for every video
// picture DecidePlay projects where audio is now and answers 1 (play now),
// 2 (hold and ask again) or 0 (late, strict mode). Called only with the
// controller's lock held.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"

class QVX_EXPORT AVSyncListenEndpoint {
 public:
  AVSyncListenEndpoint();

  int Register(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media);
  int UnRegister(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media);
  int SetTimestamp(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media, std::uint32_t ts);
  std::uint32_t GetTimestamp(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const;
  // Reached only through the controller, inside the library: kept out of
  // the exported names so the per-picture call binds directly.
  __attribute__((visibility("hidden"))) int DecidePlay(AV_SYNC_MEDIA_TYPE media, std::uint32_t ts);
  // The same decision at now, a GetCurrentMs() reading its caller took, no
  // earlier than any tick the endpoint holds (HoldsTickAfter); inline, in
  // avsync_listen_decision.h.
  int DecidePlayAt(AV_SYNC_MEDIA_TYPE media, std::uint32_t ts, std::uint32_t now);
  // Whether a tick the endpoint recorded is later than now.
  bool HoldsTickAfter(std::uint32_t now) const;
  int SetAVSyncThreshold(std::uint32_t node, std::uint32_t early, std::uint32_t later, std::uint32_t abnormal);
  int GetAVSyncThreshold(std::uint32_t node, std::uint32_t& early, std::uint32_t& later,
                         std::uint32_t& abnormal) const;
  int SetAVSyncMode(std::uint32_t node, AV_SYNC_MODE mode);
  AV_SYNC_MODE GetAVSyncMode() const { return m_AVSyncMode; }
  int SetAVSyncAudioBufferStatus(std::uint32_t node, AudioBufferStatus status);
  int SetOption(AV_SYNC_OPTION option, void* value, void* reserved);
  int GetListenAVSyncStatistics(std::uint32_t node, tagAVSyncStat& stat);
  int SetSourceID(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media);
  std::uint32_t GetSourceID(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const;
  int IsRegister(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const;
  int CanBeReuse() const;
  int SetNodeID(std::uint32_t node) {
    m_dwNodeID = node;
    return 0;
  }
  std::uint32_t GetNodeID() const { return m_dwNodeID; }
  int Reset();
  void PrintInformation() const;

  static std::uint32_t GetCurrentMs();

  std::uint32_t m_dwNodeID = 0;
  std::uint32_t m_dwAudioSourceID = 0;
  std::uint32_t m_dwAudioTimestamp = 0;
  std::int32_t m_nAudioRefine = 0;
  std::uint32_t m_dwAudioUpdateTickcount = 0;
  bool m_bIsAudioRegisted = false;
  bool m_bHasAudioUpdated = false;
  AudioBufferStatus m_eAudioBufferStatus = Play;
  std::uint32_t m_dwVideoSourceID = 0;
  std::uint32_t m_dwVideoTimestamp = 0;
  std::int32_t m_nVideoRefine = 0;
  std::uint32_t m_dwVideoUpdateTickcount = 0;
  bool m_bIsVideoRegisted = false;
  bool m_bHasVideoUpdated = false;
  AV_SYNC_MODE m_AVSyncMode = AV_SYNC_MODE_BEST_EFFORT;
  std::uint32_t m_dwVideoEarly_Threshold = 100;
  std::uint32_t m_dwVideoLater_Threshold = 100;
  std::uint32_t m_dwVideoAbnormal_Threshold = 10000;
  std::uint32_t m_dwPlayoutFrameCount = 0;
  std::uint32_t m_dwPlayoutStartTickcount = 0;
  std::uint32_t m_dwRebufferTickcount = 0;
  std::uint32_t m_dwLastPlayTickcount = 0;
  std::uint16_t ulSmoothVideoAheadThreshold = 20;
  std::uint16_t ulSmoothVideoLaterThreshold = 30;
  tagAVSyncStat m_stat = {};
  bool m_bSmoothPlay = true;

 private:
  // 2 when smooth play holds the picture, else 1 after counting it played.
  int SmoothCheck(std::uint32_t v, std::uint32_t now, std::uint16_t threshold);
  int PlayStep(std::uint32_t v, std::uint32_t now);
  // The trace lines a decision noted (avsync_listen_decision.h).
  __attribute__((cold, noinline)) void TraceDecided(std::uint32_t notes, std::uint32_t v, std::uint32_t now,
                                                    std::uint32_t span, int result) const;
};
