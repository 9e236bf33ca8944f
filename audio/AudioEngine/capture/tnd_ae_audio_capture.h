// The capture front end: turns what the input platform pushes (int16 PCM of
// any length, interleaved in the device format) into mono and cuts it into
// media blocks of exactly one interval, each handed to every receiver in
// turn. A partial interval waits in the pending buffer for the next push.
//
// OnData runs on the input device's thread without a lock; start, stop and
// the timer tick take the mutex. The platform stops its unit before
// StopCapture frees the pending buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_ae_audio_capture_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_data_sink.h"
#include "audio/AudioEngine/common/i_unified_timer.h"
#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "outside/util/cm_mutex_thread.h"

class ICaptureReceiver;
class ITndAeAudioCapturePlatform;

constexpr int TNDAE_ERR_CAPTURE_FORMAT = 30001;
constexpr int TNDAE_ERR_CAPTURE_OPEN = 30002;
constexpr int TNDAE_ERR_CAPTURE_START = 30003;
constexpr int TNDAE_ERR_CAPTURE_ARGUMENT = 30004;
constexpr int TNDAE_ERR_CAPTURE_NO_DEVICE = 30005;
constexpr int TNDAE_ERR_CAPTURE_STOP = 30006;
constexpr int TNDAE_ERR_CAPTURE_CLOSE = 30007;
constexpr int TNDAE_ERR_CAPTURE_NOT_STARTED = 30008;
constexpr int TNDAE_ERR_CAPTURE_RECEIVER = 30015;

class ITndAeCaptureDliver {
 public:
  virtual int AddCaptureReceiver(ICaptureReceiver* receiver) = 0;
  virtual int RemoveCaptureReceiver(ICaptureReceiver* receiver) = 0;
  virtual ~ITndAeCaptureDliver() = default;
  virtual int StartCapture() = 0;
  virtual int StopCapture() = 0;
  virtual int SetDevice(TndAEdeviceID* device, TNDWAVEFORMAT* format) = 0;
};

class CTndAeAudioCapture : public ITndAeCaptureDliver,
                           public ITndAeAudioDataSink,
                           public ITndAeAudioCaptureStatus,
                           public IUnifiedTimer {
 public:
  static constexpr long kCaptureDelayMs = 30;

  CTndAeAudioCapture();
  // Takes the platform (null: none).
  explicit CTndAeAudioCapture(ITndAeAudioCapturePlatform* platform);
  CTndAeAudioCapture(const CTndAeAudioCapture&) = delete;
  CTndAeAudioCapture& operator=(const CTndAeAudioCapture&) = delete;
  ~CTndAeAudioCapture() override;

  int AddCaptureReceiver(ICaptureReceiver* receiver) override;
  int RemoveCaptureReceiver(ICaptureReceiver* receiver) override;
  int StartCapture() override;
  int StopCapture() override;
  int SetDevice(TndAEdeviceID* device, TNDWAVEFORMAT* format) override;
  int GetCaptureDelay(long& ms) override;
  int GetCaptureStatus(CAPTUREPLAYBACKSTATUS& status) override;
  int OnData(unsigned char* samples, int length) override;
  int OnUnifiedTimer() override;
  int SetTimerInterval(unsigned long ms) override;

  uint32_t GetPendingLength() const { return m_nPendingLength; }
  bool IsDeviceSet() const { return m_bDeviceSet; }
  bool IsStarted() const { return m_bStarted; }

 private:
  int FormatCheck(TNDWAVEFORMAT* format);
  // One block of frame bytes: the pending bytes, then data; to every
  // receiver.
  void Deliver(const unsigned char* data, uint32_t frame, const TNDWAVEFORMAT& format);

  ITndAeAudioCapturePlatform* m_pPlatform = nullptr;
  std::vector<ICaptureReceiver*> m_Receivers;
  bool m_bDeviceSet = false;
  TNDWAVEFORMAT m_format{};
  bool m_bStarted = false;
  std::vector<unsigned char> m_Pending;
  bool m_bHasPending = false;
  uint32_t m_nPendingLength = 0;
  CCmMutexThread m_Mutex;
  uint32_t m_nInterval = 20;
};
