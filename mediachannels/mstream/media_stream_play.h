// What the media-stream controller and its two players say to each other:
// the players' interface, the services the controller offers them, the
// host's render info and the engine entry points the players use (a test
// hands in its own).
#pragma once

#include <cstdint>

#include "mediachannels/common/index/index_manager.h"

class IMmAVSyncController;
class IVlxEncryptSink;
class IVlxEngine;
class IVlxVideoRenderer;
class IVlxAudioRender;

inline constexpr uint32_t kMsMediaAudio = 0;
inline constexpr uint32_t kMsMediaVideo = 1;

// The block of control id 20: the host view the source is drawn into and
// the source id (doc id) it shows.
struct tagMSRenderInfo {
  uintptr_t superView = 0;
  uint32_t docId = 0;
};

enum IMSPlayInfoType : uint32_t { MSPlayInfo_Volume = 0, MSPlayInfo_AspectFit = 1, MSPlayInfo_AspectFill = 2 };

// The controller's services; 0 for success, 1 when there is nothing to give.
class IMediaStreamPlaySink {
 public:
  virtual int AVSyncRegister(uint32_t sourceId, uint32_t mediaType) = 0;
  virtual int AVSyncUnRegister(uint32_t sourceId, uint32_t mediaType) = 0;
  virtual int GetAVSyncController(IMmAVSyncController*& out) = 0;
  virtual int GetEncryptSink(IVlxEncryptSink*& out) = 0;
  virtual int GetPayloadInfo(tagMSPayloadInfo& out) = 0;

 protected:
  ~IMediaStreamPlaySink() = default;
};

// Both players; 0 for success, 1 for a refused call.
class IMediaStreamPlay {
 public:
  virtual ~IMediaStreamPlay() = default;
  virtual int SetPlaySink(IMediaStreamPlaySink* sink) = 0;
  virtual int SetPlayReady(signed char ready) = 0;
  virtual int SetPlayPause(signed char pause) = 0;
  virtual int ResetPlaySource() = 0;
  virtual int InputPlayData(unsigned char* packet, int length) = 0;
  virtual int InputPauseData(unsigned sourceId, signed char pause, unsigned char* data, int length) = 0;
  virtual int CreatePlayRender(const tagMSRenderInfo* info) = 0;
  virtual int DestroyPlayRender(const tagMSRenderInfo* info) = 0;
  virtual int SetPlayInfo(IMSPlayInfoType type, uintptr_t value) = 0;
  virtual int GetPlayInfo(IMSPlayInfoType type, unsigned& value) = 0;
  // The controller takes in a jump's data: from the jump command to the
  // end of its delivery (the record with sub code 2002).
  virtual int SetTakingJumpData(bool) { return 0; }
};

// The engine entry points the players call.
struct MsEngineFunctions {
  int32_t (*createEngine)(IVlxEngine** out);
  int32_t (*createVideoRenderer)(void* view, IVlxVideoRenderer** out);
  int32_t (*createAudioRenderer)(IVlxAudioRender** out);
  int32_t (*destroyAudioRenderer)(IVlxAudioRender* renderer);
};

// The engine library's own.
MsEngineFunctions MsDefaultEngineFunctions();
