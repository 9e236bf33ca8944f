// The output side over the sound backend: a play channel is an output unit
// of the chosen device at the engine's rate with two channels. Its render
// callback asks the platform for one channel of float samples, which the
// platform converts from the front end's int16 samples, and plays them on
// both channels; a cycle without enough audio plays silence. Each cycle
// reports the unit's output latency as the process's playback latency
// (platform/audio/playback_stream.h), for what keeps step with the sound.
// A device coming, going or becoming the default reopens the unit (on the loop of
// the thread that built it), so it follows its device or the default.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine/common/c_au_command_handle.h"
#include "audio/AudioEngine/playback/i_tnd_ae_audio_play_platform.h"

namespace platform::audio {
class AudioUnit;
}

class CAudioUnitPlayChannel {
 public:
  static constexpr unsigned kBlockFrames = 512;
  static constexpr unsigned kChannels = 2;

  CAudioUnitPlayChannel();
  CAudioUnitPlayChannel(const CAudioUnitPlayChannel&) = delete;
  CAudioUnitPlayChannel& operator=(const CAudioUnitPlayChannel&) = delete;
  ~CAudioUnitPlayChannel();

  // Opens the device named by device (the backend's output index; 0: by
  // uid) at rate; 0, or -1 when no such device opens.
  int Init(unsigned long channels, unsigned long rate, unsigned long device, const std::string& uid,
           CAUCommandHandle* handle);
  int StartPlayChannel();
  int StopPlayChannel();
  int PausePlayChannel(bool pause);
  int ResetOutputDevice(unsigned long device, const std::string& uid);
  // The UID of an output index; empty when none has it.
  static std::string GetUIDByDeviceID(unsigned long device);

  // The render step: every buffer's size is 0 unless the handle delivered a
  // whole cycle, which then is in buffer 0 and copied to every other one.
  static int OutputProc(void* refCon, unsigned frames, TndAeAudioBuffer* buffers, unsigned count);

  bool IsStarted() const { return m_bStarted.load(std::memory_order_acquire); }
  bool IsInitialized() const { return m_bInitialized; }
  const std::string& GetDeviceUID() const { return m_DeviceUID; }

 private:
  struct Cell {
    CAudioUnitPlayChannel* channel;
  };
  void Render(float* interleaved, size_t frames);
  // Opens the unit on m_DeviceUID (falling back to the default device).
  int OpenUnit();
  std::string DeviceKey();
  void OnDevicesChanged();

  CAUCommandHandle* m_pHandle = nullptr;
  std::string m_DeviceUID;
  unsigned long m_nRate = 0;
  std::unique_ptr<platform::audio::AudioUnit> m_pUnit;
  // The cycle's samples, grown when a cycle is longer than the last.
  std::vector<float> m_Plane;
  bool m_bPaused = false;
  std::atomic<bool> m_bStarted{false};
  bool m_bInitialized = false;
  std::shared_ptr<Cell> m_pSelf;
  int m_nListener = 0;
  std::string m_DeviceKey;
};

class TndAeAudioPlaybackPlatformMac : public CAUCommandHandle, public ITndAeAudioPlayPlatform {
 public:
  TndAeAudioPlaybackPlatformMac();
  ~TndAeAudioPlaybackPlatformMac() override;

  int ReadInputAudioData(void*& buffer, unsigned long bytes) override;

  bool IsFormatSupport(const TNDWAVEFORMAT&) override { return true; }
  int GetDefaultFormat(TNDWAVEFORMAT* format) override;
  int OpenDevice(const TNDWAVEFORMAT* format) override;
  int CloseDevice() override;
  int StartPlayback() override;
  int StopPlayback() override;
  int SetDevice(const TndAEdeviceID* device) override;
  bool IsDeviceSet(const TndAEdeviceID* device) override;
  int SetSink(ITndAeAudioPlaybackDataSink* sink) override;
  int AddCaptureTimer(IUnifiedTimer*) override { return 0; }
  int RmvCaptureTimer(IUnifiedTimer*) override { return 0; }

  static int Convert_Int16_Float32(const short* in, float* out, unsigned long count, float gain);

  CAudioUnitPlayChannel* GetPlayChannel() const { return m_pPlayChannel.get(); }
  unsigned GetScratchCapacity() const { return m_nScratchCapacity; }

 private:
  ITndAeAudioPlaybackDataSink* m_pSink = nullptr;
  std::unique_ptr<CAudioUnitPlayChannel> m_pPlayChannel;
  uint32_t m_DeviceID = 0;
  uint32_t m_nChannels = 0;
  double m_dSampleRate = 0;
  std::string m_DeviceUID;
  bool m_bHasUID = false;
  std::vector<int16_t> m_Scratch;
  unsigned m_nScratchCapacity = 1024;  // int16 bytes
};
