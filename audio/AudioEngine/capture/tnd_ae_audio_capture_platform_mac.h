// The input side over the sound backend. A record channel is an input unit
// of the chosen device that asks the backend for the requested rate, mono.
// Its callback down-mixes what arrives to mono float, stores it in a ring
// and, while the ring holds two pieces, converts one piece (10 ms) to the
// requested rate, where the device delivers another (a WAV file has its
// own), and hands it to the platform; the platform turns it into int16 for
// the capture front end. A device coming, going or becoming the default
// rebuilds the unit, keeping its started and paused state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine/capture/c_audio_data_ring_buffer.h"
#include "audio/AudioEngine/capture/i_tnd_ae_audio_capture_platform.h"
#include "audio/AudioEngine/common/c_au_command_handle.h"

class CtndResample;
namespace platform {
class RunLoop;
}
namespace platform::audio {
class AudioUnit;
}

class CAudioUnitRecordChannel {
 public:
  static constexpr unsigned kRingSize = 32768;
  static constexpr unsigned kMaxFrames = 6144;

  CAudioUnitRecordChannel();
  CAudioUnitRecordChannel(const CAudioUnitRecordChannel&) = delete;
  CAudioUnitRecordChannel& operator=(const CAudioUnitRecordChannel&) = delete;
  ~CAudioUnitRecordChannel();

  // Opens the device named by uid (empty: the default) for rate in pieces
  // of pieceMs; 0, or -1 when no device opens.
  int Init(unsigned long rate, unsigned long pieceMs, const std::string& uid, CAUCommandHandle* handle);
  int StartRecordChannel();
  int StopRecordChannel();
  int PauseRecordChannel(bool pause);
  int ReSetDevice(const std::string& uid);
  int ReSetChannel();
  void ClearChannel();

  // The input callback: frames of interleaved samples in the unit's format.
  int InputProc(const float* interleaved, size_t frames);

  bool IsStarted() const { return m_bStarted.load(std::memory_order_acquire); }
  bool IsInitialized() const { return m_bInitialized; }
  float GetRateRatio() const { return m_fRateRatio; }
  uint32_t GetConverterInputSize() const { return m_nConverterInputSize; }
  uint32_t GetFramesPerPiece() const { return m_nFramesPerPiece; }
  CAudioDataRingBuffer* GetRing() const { return m_pRing.get(); }

 private:
  struct Cell {
    CAudioUnitRecordChannel* channel;
  };
  void AddDeviceListeners();
  void RemoveDeviceListeners();
  // The device the unit follows and whether the backend lists it.
  std::string DeviceKey();

  CAUCommandHandle* m_pHandle = nullptr;
  std::unique_ptr<CAudioDataRingBuffer> m_pRing;
  std::vector<float> m_RenderList;
  std::vector<float> m_ConvertedList;
  std::vector<float> m_ConverterInput;
  std::unique_ptr<platform::audio::AudioUnit> m_pInputUnit;
  float m_fRateRatio = 1.0f;
  std::unique_ptr<CtndResample> m_pConverter;
  // Device-rate samples owed to the converter beyond whole ones.
  double m_dInputDebt = 0;
  std::string m_InputUid;
  uint32_t m_nDeviceRate = 0;
  uint32_t m_nDeviceChannels = 1;
  uint32_t m_nMaxFrames = kMaxFrames;
  uint32_t m_nRequestedRate = 8000;
  uint32_t m_nConverterInputSize = 0;
  uint32_t m_nFramesPerPiece = 240;
  uint32_t m_nPieceMs = 30;
  std::atomic<bool> m_bPaused{false};
  std::atomic<bool> m_bStarted{false};
  bool m_bInitialized = false;
  bool m_bListening = false;
  int m_nListener = 0;
  std::shared_ptr<Cell> m_pSelf;
  platform::RunLoop* m_pLoop = nullptr;
  std::string m_DeviceKey;
};

class TndAeAudioCapturePlatformMac : public CAUCommandHandle, public ITndAeAudioCapturePlatform {
 public:
  TndAeAudioCapturePlatformMac() = default;
  ~TndAeAudioCapturePlatformMac() override;

  int WriteRecordedAudioData(void* data, unsigned long bytes) override;

  bool IsFormatSupport(const TNDWAVEFORMAT&) override { return true; }
  int GetDefaultFormat(TNDWAVEFORMAT* format) override;
  int OpenDevice(const TNDWAVEFORMAT* format) override;
  int CloseDevice() override;
  int StartCapture() override;
  int StopCapture() override;
  int SetDevice(const TndAEdeviceID* device) override;
  bool IsDeviceSet(const TndAEdeviceID* device) override;
  int SetSink(ITndAeAudioDataSink* sink) override;
  int OnUnifiedTimer() override { return 0; }

  // trunc(x x 32767.5) limited to -32768..32767; NaN gives 0.
  static int Convert_Float32_Int16(const float* in, short* out, unsigned long count);

  CAudioUnitRecordChannel* GetRecordChannel() const { return m_pRecordChannel.get(); }

 private:
  std::unique_ptr<CAudioUnitRecordChannel> m_pRecordChannel;
  ITndAeAudioDataSink* m_pSink = nullptr;
  uint32_t m_nChannels = 0;
  double m_dSampleRate = 0;
  std::string m_DeviceUID;
  bool m_bHasUID = false;
  std::vector<int16_t> m_Scratch;
};
