// The audio renderer: decoded 16-bit PCM frames of one source pushed in by
// RenderFrame go to its buffer manager; an output unit pulls on its I/O
// thread, takes frames out, converts them to float at the current volume,
// stages them in a byte ring and copies what the device asks for. Every
// frame taken is reported to the sync controller, and the video position it
// answers goes back to the buffer manager.
//
// Threads: RenderFrame on the decoding thread, the pull on the output
// unit's thread, everything else on the control thread, which also runs
// the buffer manager's timer. The ring belongs to the pull alone: the
// control thread only asks for it to be emptied, and the pull empties it
// when it next starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "platform/audio/audio_buffers.h"
#include "platform/audio/audio_device.h"
#include "video/SvcClientEngine/vlx_audio_render.h"
#include "video/SvcClientEngine/vlx_buffer_manager.h"

// The pull interface of an output unit.
class CVlxAUCommandHandle {
 public:
  virtual ~CVlxAUCommandHandle() = default;
  // Bytes delivered into buffer (at most bytes).
  virtual long ReadInputAudioData(void*& buffer, unsigned long bytes) = 0;
  virtual long WriteRecordedAudioData(void*, unsigned long) { return 0; }
  virtual void SendVOIPData(const void*, int, int, int) {}
  virtual void ObeyCommand(int, void*) {}
};

// A byte ring of staged float samples; no lock (one thread uses it).
class CVlxMacAudioDataRingBuffer {
 public:
  static constexpr unsigned long kMaxCapacity = 0x400000;

  explicit CVlxMacAudioDataRingBuffer(unsigned long capacity);
  virtual ~CVlxMacAudioDataRingBuffer();
  CVlxMacAudioDataRingBuffer(const CVlxMacAudioDataRingBuffer&) = delete;
  CVlxMacAudioDataRingBuffer& operator=(const CVlxMacAudioDataRingBuffer&) = delete;

  // 0 stored; 1 when it would fill the ring (nothing stored); -1 for null
  // data or no storage.
  int StoreAudioData(const void* data, unsigned long length);
  // min(length, stored) bytes into dest (skipped when dest is null), that
  // count in length; 0, or -1 with length 0 when nothing is stored.
  int FetchAudioData(void* dest, unsigned long& length);
  // The stored count; a ring whose bookkeeping is inconsistent is replaced
  // by an empty one of the largest capacity, and 0 returned.
  unsigned long GetDataLengthOfBuffer();
  bool CheckBufferValid() const;
  void CleanBuffer();
  void ResetBuffer();
  unsigned long GetCapacity() const { return m_uCapacity; }

 protected:
  unsigned char* m_pBase = nullptr;
  unsigned char* m_pWrite = nullptr;
  unsigned char* m_pRead = nullptr;
  unsigned long m_uStored = 0;
  unsigned long m_uCapacity = 0;
};

// One output unit: opened at the renderer's rate with max(channels, 2)
// float channels (the sound server converts for the device), pulled in
// blocks as the stream description says: mono as two non-interleaved
// planes carrying the same samples, more channels interleaved.
class CVlxAudioUnitPlayChannel {
 public:
  CVlxAudioUnitPlayChannel();
  ~CVlxAudioUnitPlayChannel();  // stops and closes the unit
  CVlxAudioUnitPlayChannel(const CVlxAudioUnitPlayChannel&) = delete;
  CVlxAudioUnitPlayChannel& operator=(const CVlxAudioUnitPlayChannel&) = delete;

  // Opens the unit once. Device 0 is the default output; an id that names
  // no output device falls back to it. 0, or -1 when no unit opens.
  int Init(int channels, int sampleRate, unsigned int deviceId, CVlxAUCommandHandle* handle);
  int StartPlayChannel();
  int StopPlayChannel();
  int PausePlayChannel(bool pause);
  int ResetOutputDevice(unsigned int deviceId);

  void SetASBDFormatCanonical(int channels, double sampleRate);
  const platform::audio::AudioStreamBasicDescription& GetFormat() const { return m_Format; }
  // The uid the unit was opened on ("" for the default output).
  const std::string& GetDeviceUid() const { return m_DeviceUid; }
  bool IsStarted() const { return m_bStarted.load(std::memory_order_acquire); }

  // The unit's callback in the sound system's form: a pull of frames
  // into the list's buffers, whose sizes say what they hold on return.
  static int OutputProc(void* refCon, unsigned int frames, platform::audio::AudioBufferList* list);

 private:
  static constexpr size_t kChunkFrames = 4096;

  std::string UidOf(unsigned int deviceId);
  int OpenUnit();
  void Render(float* interleaved, size_t frames);

  CVlxAUCommandHandle* m_pHandle = nullptr;
  unsigned int m_uDeviceID = 0;
  std::string m_DeviceUid;
  int m_nSampleRate = 0;
  platform::audio::AudioStreamBasicDescription m_Format;
  unsigned int m_uChannels = 2;  // for the pull size
  std::unique_ptr<platform::audio::AudioUnit> m_pUnit;
  std::vector<float> m_Scratch;
  std::atomic<bool> m_bPaused{false};
  std::atomic<bool> m_bStarted{false};
  bool m_bInitialized = false;
};

class VlxAudioPlayChannel : public CVlxAUCommandHandle {
 public:
  VlxAudioPlayChannel();
  ~VlxAudioPlayChannel() override;
  VlxAudioPlayChannel(const VlxAudioPlayChannel&) = delete;
  VlxAudioPlayChannel& operator=(const VlxAudioPlayChannel&) = delete;

  int Init(unsigned int deviceId, int channels, int sampleRate, unsigned int frameBytes, unsigned int sourceId);
  int StartPlay();
  int StopPlay();
  int PausePlay(bool pause);
  // Asks the pull to empty the ring when it next starts.
  void CleanBufferedData();
  int ResetOutputDevice(unsigned int deviceId);
  // Limited to 0..1.
  void SetVolume(float volume);
  float GetVolume() const { return m_fVolume.load(std::memory_order_relaxed); }
  void SetAVSyncListenController(IAVSyncListenController* controller);
  void SetBufferManager(IBufferSink* manager) { m_pBufferMgr = manager; }
  bool GetVolumeFlag() const { return m_bDelivered.load(std::memory_order_acquire); }
  void SetVolumeFlag(bool flag) { m_bDelivered.store(flag, std::memory_order_release); }
  CVlxAudioUnitPlayChannel* GetOutputUnit() const { return m_pUnit.get(); }

  static void Convert_Int16_Float32(const int16_t* in, float* out, unsigned long count, float volume);

  long ReadInputAudioData(void*& buffer, unsigned long bytes) override;

 private:
  std::unique_ptr<CVlxAudioUnitPlayChannel> m_pUnit;
  std::vector<std::unique_ptr<CVlxAudioUnitPlayChannel>> m_OldUnits;
  IBufferSink* m_pBufferMgr = nullptr;
  std::atomic<IAVSyncListenController*> m_pSync{nullptr};
  unsigned int m_uSourceId = 0;
  unsigned int m_uDeviceID = 0;
  int m_nChannels = 0;
  double m_dSampleRate = 0;
  unsigned int m_uFrameBytes = 0;
  std::vector<int16_t> m_Pcm;
  std::vector<float> m_Float;
  std::unique_ptr<CVlxMacAudioDataRingBuffer> m_pRing;
  std::atomic<float> m_fVolume{1.0f};
  bool m_bInitialized = false;
  std::atomic<bool> m_bPaused{false};
  std::atomic<bool> m_bDelivered{false};
  std::atomic<bool> m_bClearRequest{false};
};

class CVlxMacAudioPlayer : public IVlxAudioRender {
 public:
  CVlxMacAudioPlayer();
  ~CVlxMacAudioPlayer() override;
  CVlxMacAudioPlayer(const CVlxMacAudioPlayer&) = delete;
  CVlxMacAudioPlayer& operator=(const CVlxMacAudioPlayer&) = delete;

  int RenderFrame(unsigned int sourceId, unsigned char* data, int length, audio_sample_struct_* format,
                  unsigned long timestamp) override;
  int SetPlaySilence(bool silence) override;
  int SetAVSyncListenController(IAVSyncListenController* controller) override;
  int SetStatusNotifySink(IVlxAudioNotifySink* sink) override;
  int ClearOldData() override;
  int SetBufferSize(unsigned int sourceId, unsigned int minFrames, unsigned int maxFrames) override;
  int StartRender(int sampleRate, int channels, unsigned int sourceId, int deviceId, unsigned int frameBytes,
                  unsigned int msPerFrame) override;
  int StopRender() override;
  int PauseRender(bool pause) override;
  int SetVolume(int volume) override;
  int Getvolume(int& volume) override;

  CBufferManager* GetBufferManager() const { return m_pBufferManager.get(); }
  VlxAudioPlayChannel* GetPlayChannel() const { return m_pPlayChannel.get(); }

 private:
  std::unique_ptr<VlxAudioPlayChannel> m_pPlayChannel;
  IVlxAudioNotifySink* m_pSink = nullptr;
  std::unique_ptr<CBufferManager> m_pBufferManager;
  int m_nVolume = 100;
  unsigned int m_uMinBufSize = 0;
  unsigned int m_uMaxBufSize = 0;
  bool m_bBufSizeSet = false;
  bool m_bBufferManagerInitialized = false;
};
