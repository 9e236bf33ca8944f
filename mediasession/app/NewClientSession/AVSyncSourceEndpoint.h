// One participant's sending side: its audio and video streams, a clock
// that runs from a base time stamp, and the sinks it tells when the partner
// stream comes and goes. Called only with the controller's lock held.
#pragma once

#include <cstdint>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"

class QVX_EXPORT AVSyncSourceEndpoint {
 public:
  AVSyncSourceEndpoint() = default;
  ~AVSyncSourceEndpoint();
  AVSyncSourceEndpoint(const AVSyncSourceEndpoint&) = delete;
  AVSyncSourceEndpoint& operator=(const AVSyncSourceEndpoint&) = delete;

  int Register(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media, IAVSyncSourceSink* sink);
  int UnRegister(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media);
  int SetTimestamp(std::uint32_t node, std::uint32_t ignored, AV_SYNC_MEDIA_TYPE media, std::uint32_t ts);
  std::uint32_t GetTimestamp(std::uint32_t node, std::uint32_t ignored, AV_SYNC_MEDIA_TYPE media);
  // Always 30000001.
  int SetSourceInfo(std::uint32_t node, std::uint32_t ignored, AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to,
                    AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved);
  int SetOption(AV_SYNC_OPTION option, void* value, void* reserved);
  int IsRegister(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const;
  int CanBeReuse() const;
  int SetSourceID(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media);
  std::uint32_t GetSourceID(std::uint32_t node, AV_SYNC_MEDIA_TYPE media) const;
  int SetSourceSink(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media, IAVSyncSourceSink* sink);
  IAVSyncSourceSink* GetSourceSink(std::uint32_t node, std::uint32_t source, AV_SYNC_MEDIA_TYPE media) const;
  int SetNodeID(std::uint32_t node) {
    m_dwNodeID = node;
    return 0;
  }
  std::uint32_t GetNodeID() const { return m_dwNodeID; }
  int Reset();
  void PrintInformation() const;

  // Time of day in ms, cut to 32 bits; 0 when the clock cannot be read.
  static std::uint32_t GetCurrentMs();

  std::uint32_t m_dwNodeID = 0;
  IAVSyncSourceSink* m_pAudioSourceSink = nullptr;  // borrowed
  std::uint32_t m_dwAudioSourceID = 0;
  std::uint32_t m_dwAudioTimestamp = 0;
  std::int32_t m_nAudioRefine = 0;
  bool m_bIsAudioRegisted = false;
  IAVSyncSourceSink* m_pVideoSourceSink = nullptr;  // borrowed
  std::uint32_t m_dwVideoSourceID = 0;
  std::uint32_t m_dwVideoTimestamp = 0;
  std::int32_t m_nVideoRefine = 0;
  bool m_bIsVideoRegisted = false;
  AVSyncActiveID* m_pNotifyActiveID = nullptr;  // owned
  std::uint32_t m_dwBaseTimetamp = 0;
  std::uint32_t m_dwBaseTickcont = 0;
  std::uint32_t m_dwPreviousTimestamp = 0;
};
