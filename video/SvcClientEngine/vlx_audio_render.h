// The engine's audio play side as its callers see it: the PCM format
// record, the renderer interface that VlxCreateAudioRenderer hands out,
// the buffer-state sink, and the frame buffer's interface towards the
// renderer's play channel. Slot orders are fixed.
#pragma once

#include <cstdint>

// Sets out the calls by which PCM passes from a channel to a player. Frames enter a renderer
// through RenderFrame with their format and time stamp, while the frame buffer takes data in
// OnReceiveAudioData and gives it out in GetDataFrombuf. Both interfaces accept an
// IVlxAudioNotifySink, which is told of state changes together with the source id.
class IAVSyncListenController;

// Callers fill this record by position, as in {1, 16000, 1, 16}, so the field order must not
// change. A 30 ms frame of that format takes 16000 * 2 * 30 / 1000 = 960 bytes.
struct audio_sample_struct_ {
  int32_t nFormatTag;  // 1: linear PCM
  int32_t nSampleRate;
  int32_t nChannels;
  int32_t nBitsPerSample;
};

// Buffer states, as the sync controller's AudioBufferStatus for 0 to 2.
enum VlxAudioNotifyType : int {
  VlxAudioNotify_RebufNoData = 0,
  VlxAudioNotify_Play = 1,
  VlxAudioNotify_RebufWithData = 2,
  VlxAudioNotify_DefaultDeviceChanged = 3,
  VlxAudioNotify_DefaultDeviceChangedOn = 4,
};

class IVlxAudioNotifySink {
 public:
  virtual int OnStatusChange(unsigned int sourceId, VlxAudioNotifyType status) = 0;

 protected:
  // Protected, so code that holds only this interface cannot delete the sink; its lifetime stays
  // with whoever made it.
  virtual ~IVlxAudioNotifySink() = default;
};

class IVlxAudioRender {
 public:
  // Public, unlike the sink's destructor, so a holder can delete a renderer through this
  // interface.
  virtual ~IVlxAudioRender() = default;
  virtual int RenderFrame(unsigned int sourceId, unsigned char* data, int length, audio_sample_struct_* format,
                          unsigned long timestamp) = 0;
  virtual int SetPlaySilence(bool silence) = 0;
  virtual int SetAVSyncListenController(IAVSyncListenController* controller) = 0;
  virtual int SetStatusNotifySink(IVlxAudioNotifySink* sink) = 0;
  virtual int ClearOldData() = 0;
  virtual int SetBufferSize(unsigned int sourceId, unsigned int minFrames, unsigned int maxFrames) = 0;
  virtual int StartRender(int sampleRate, int channels, unsigned int sourceId, int deviceId, unsigned int frameBytes,
                          unsigned int msPerFrame) = 0;
  virtual int StopRender() = 0;
  virtual int PauseRender(bool pause) = 0;
  virtual int SetVolume(int volume) = 0;
  virtual int Getvolume(int& volume) = 0;
};

class IBufferSink {
 public:
  virtual ~IBufferSink() = default;
  virtual int Initialize(unsigned int sourceId, int frameBytes, unsigned int msPerFrame) = 0;
  virtual int OnPlayTimeStamp(unsigned int sourceId, unsigned int audioTs, unsigned int videoTs, bool noData) = 0;
  virtual int GetDataFrombuf(unsigned int sourceId, void* dest, int destLength, unsigned int& ts, int& noData) = 0;
  virtual int OnAudioPlayerOpened(unsigned int sourceId, int sampleRate, int channels) = 0;
  virtual int OnReceiveAudioData(unsigned int sourceId, void* data, int length, unsigned int ts) = 0;
  virtual int SetBufSize(unsigned int sourceId, unsigned int minFrames, unsigned int maxFrames) = 0;
  virtual int GetBufSize(unsigned int sourceId, unsigned int& minFrames, unsigned int& maxFrames) = 0;
  virtual int SetStatusNotifySink(IVlxAudioNotifySink* sink) = 0;
  virtual int ClearBuffer() = 0;
  virtual int OnAudioDefaultChange(bool flag) = 0;
};
