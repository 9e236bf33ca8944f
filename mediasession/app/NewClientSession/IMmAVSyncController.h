// The process-wide audio/video sync controller as other libraries see it:
// its value types and its three interfaces. Other libraries bind the
// virtual slots by position, so their order is fixed.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/export.h"

enum AV_SYNC_MEDIA_TYPE : std::uint32_t {
  AV_SYNC_MEDIA_TYPE_AUDIO = 0,
  AV_SYNC_MEDIA_TYPE_VIDEO = 1,
  // The sending side of notifications that a source endpoint sends itself.
  AV_SYNC_MEDIA_TYPE_ENDPOINT = 2,
};

enum AV_SYNC_ID_TYPE : std::uint32_t {
  AV_SYNC_ID_TYPE_SOURCE = 0,  // the id is a source id of the given medium
  AV_SYNC_ID_TYPE_NODE = 1,    // the id is a node id
};

enum AV_SYNC_MODE : std::uint32_t {
  AV_SYNC_MODE_STRICT = 0,
  AV_SYNC_MODE_BEST_EFFORT = 1,
  AV_SYNC_MODE_NO_SYNC = 2,
};

enum AudioBufferStatus : std::uint32_t {
  Rebuf_NoDATA = 0,       // the audio buffer ran dry
  Play = 1,               // audio plays normally
  Rebuffer_WithData = 2,  // re-buffering while data is queued
};

enum AV_SYNC_NOTIFY_TYPE : std::uint32_t {
  AV_SYNC_NOTIFY_TIMESTAMP = 0,       // info: a u32 time stamp
  AV_SYNC_NOTIFY_AUDIO_PRESENCE = 1,  // to a video sink; info: a one-byte boolean
  AV_SYNC_NOTIFY_VIDEO_PRESENCE = 2,  // to an audio sink; info: a one-byte boolean
  AV_SYNC_NOTIFY_ACTIVE_ID = 3,       // info: an AVSyncActiveID
};

enum AV_SYNC_OPTION : std::uint32_t {
  AV_SYNC_OPTION_SYNC_MODE = 0,             // u32 AV_SYNC_MODE
  AV_SYNC_OPTION_SOURCE_AUDIO_REFINE = 1,   // i32 ms
  AV_SYNC_OPTION_SOURCE_VIDEO_REFINE = 2,   // i32 ms
  AV_SYNC_OPTION_LISTEN_AUDIO_REFINE = 3,   // i32 ms
  AV_SYNC_OPTION_LISTEN_VIDEO_REFINE = 4,   // i32 ms
  AV_SYNC_OPTION_TRACE_LEVEL = 5,           // u32
  AV_SYNC_OPTION_SMOOTH_PLAY = 6,           // one-byte boolean
  AV_SYNC_OPTION_SMOOTH_THRESHOLD = 7,      // two u16: ahead, later
};

// The active-id record of notification type 3.
struct AVSyncActiveID {
  std::uint32_t dwNodeID;
  std::uint32_t dwSourceID;
};

struct tagAVSyncStat {
  std::uint32_t dwTotalPlayOutCount;
  std::uint32_t dwBufferredCount;
  std::uint32_t dwPlayinDurationCount;
  std::uint32_t dwPlayDelayedCount;
  std::uint32_t dwPercentageDelayed;
  std::uint32_t dwPercentageBufferred;
  std::uint32_t dwPercentageDuration;
};

// The verbose trace level (option 5): registration dumps and statistics
// from 500, per-frame and per-time-stamp lines from 1000. Read on many
// threads outside the controller's lock, so atomic; it keeps the layout of
// a signed 32-bit integer.
extern QVX_EXPORT std::atomic<std::int32_t> g_avsynctracelevel;
static_assert(sizeof(std::atomic<std::int32_t>) == 4 && std::atomic<std::int32_t>::is_always_lock_free);

class IAVSyncSourceSink {
 public:
  virtual int OnAVSyncNotify(AV_SYNC_MEDIA_TYPE from, AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type,
                             void* info, void* reserved) = 0;
  virtual ~IAVSyncSourceSink() = default;
};

class IAVSyncSourceController {
 public:
  virtual int SetCommonTimeStamp(unsigned long ts) = 0;
  virtual unsigned long GetCommonTimestamp() = 0;
  virtual ~IAVSyncSourceController() = default;
};

class IAVSyncListenController {
 public:
  virtual int SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                               unsigned long ts) = 0;
  virtual int GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                               AV_SYNC_MEDIA_TYPE want, unsigned long& ts) = 0;
  virtual int DecidePlay(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                         unsigned long ts) = 0;
  virtual ~IAVSyncListenController() = default;
};

class QVX_EXPORT IMmAVSyncController : public IAVSyncSourceController, public IAVSyncListenController {
 public:
  // Declared again so that they have slots in the primary table too.
  int SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                       unsigned long ts) override = 0;
  int GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                       AV_SYNC_MEDIA_TYPE want, unsigned long& ts) override = 0;
  int DecidePlay(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                 unsigned long ts) override = 0;
  virtual int RegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media,
                             IAVSyncSourceSink* sink) = 0;
  virtual int UnRegisterSource(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) = 0;
  virtual unsigned int GetSourceTimeStamp(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE media) = 0;
  virtual int SetSourceInfo(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE from,
                            AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) = 0;
  virtual int GetSourceInfo(unsigned int node, unsigned int ignored, AV_SYNC_MEDIA_TYPE from,
                            AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void*& info, void* reserved) = 0;
  virtual int RegisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) = 0;
  virtual int UnregisterListen(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media) = 0;
  virtual int SetAVSyncThreshold(unsigned int node, unsigned int early, unsigned int later,
                                 unsigned int abnormal) = 0;
  virtual int SetAVSyncAudioBufferStatus(unsigned int node, AudioBufferStatus status) = 0;
  virtual int SetListenInfo(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE from,
                            AV_SYNC_MEDIA_TYPE to, AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) = 0;
  virtual int GetListenInfo(unsigned int node, unsigned int source, AV_SYNC_MEDIA_TYPE media,
                            AV_SYNC_NOTIFY_TYPE type, void* info, void* reserved) = 0;
  virtual int GetListenMaxDelayPercentage() = 0;
  virtual int GetListenAVSyncStatistics(unsigned int node, tagAVSyncStat& stat) = 0;
  virtual int SetOption(unsigned int node, AV_SYNC_OPTION option, void* value, void* reserved) = 0;
  virtual void PrintAllEndPointInfo() = 0;

  // The one instance.
  static IMmAVSyncController* CreateInstance();
};

// *out = the one instance; 0, or 30000001 when none could be had.
extern "C" QVX_EXPORT int MmGetAVSyncController(void** out);
