// The playback front end: a queue of processed blocks between the quality
// pipeline and the output device. A render pull short of queued audio asks
// the pipeline for more, 10 ms at a time, inside the same call (the
// pipeline's output comes back through OnPlaybackData), then copies from
// the queue; too much queued audio is dropped on arrival.
//
// The mutex guards the queue, the hook and the length of the last pull;
// the queued byte count and that length are atomic, as the pull loop and
// the drop tests read them without it. The pull asks for more before it
// takes the mutex, since the answer re-enters OnPlaybackData.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine/common/i_playback_receiver.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_play_status.h"
#include "audio/AudioEngine/common/i_tnd_ae_audio_playback_data_sink.h"
#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_ae_types.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "outside/util/cm_mutex_thread.h"

class CTndAeMediaBlock;
class ITndAeAQEBase;
class ITndAeAudioPlayPlatform;
class ITndMediaProcess;

constexpr int TNDAE_ERR_PLAYBACK_FORMAT = 30001;
constexpr int TNDAE_ERR_PLAYBACK_OPEN = 30002;
constexpr int TNDAE_ERR_PLAYBACK_START = 30003;
constexpr int TNDAE_ERR_PLAYBACK_ARGUMENT = 30004;
constexpr int TNDAE_ERR_PLAYBACK_NO_DEVICE = 30005;
constexpr int TNDAE_ERR_PLAYBACK_STOP = 30006;
constexpr int TNDAE_ERR_PLAYBACK_NOT_STARTED = 30008;

class CTndAeAudioPlayback : public IPlaybackReceiver, public ITndAeAudioPlaybackDataSink, public ITndAeAudioPlayStatus {
 public:
  static constexpr int kInitialRequest = 960;

  CTndAeAudioPlayback();
  // Takes the platform (null: none).
  explicit CTndAeAudioPlayback(ITndAeAudioPlayPlatform* platform);
  CTndAeAudioPlayback(const CTndAeAudioPlayback&) = delete;
  CTndAeAudioPlayback& operator=(const CTndAeAudioPlayback&) = delete;
  ~CTndAeAudioPlayback() override;

  int OnPlaybackData(CTndAeMediaBlock* block) override;
  virtual int StartRender();
  virtual int StopRender();
  virtual int SetDevice(TndAEdeviceID* device, TNDWAVEFORMAT* format);
  int GetPlaybackDelay(long& ms) override;
  int GetPlaybackStatus(CAPTUREPLAYBACKSTATUS& status) override;
  int OnNeedData(unsigned char* buffer, int length) override;
  virtual int SetExternalMediaProcess(TNDAE_ProcessingTypes type, bool enable, ITndMediaProcess* hook);
  virtual int SetAQE(ITndAeAQEBase* aqe);

  int32_t GetDelayBytes() const { return m_lDelay.load(); }
  int32_t GetLastRequest() const { return m_nLastRequest.load(); }
  // When the device last took sound (wall clock, µs; INT64_MIN before it
  // did): what the engine holds is written once the device has taken what
  // comes before it, counted from then.
  int64_t GetLastTakeUs() const { return m_LastTakeUs.load(std::memory_order_relaxed); }
  size_t GetQueuedBlocks();
  bool IsDeviceSet() const { return m_bDeviceSet; }
  const TNDWAVEFORMAT& GetFormat() const { return m_format; }

 private:
  void Push(CTndAeMediaBlock* block);
  CTndAeMediaBlock* Front() const { return m_Queue[m_nHead]; }
  void PopFront();
  // Releases every queued block; under the mutex.
  void ClearQueue();
  int FormatCheck(TNDWAVEFORMAT* format);

  ITndAeAudioPlayPlatform* m_pPlatform = nullptr;
  bool m_bDeviceSet = false;
  TNDWAVEFORMAT m_format{};
  bool m_bStarted = false;
  std::atomic<int32_t> m_lDelay{0};
  std::atomic<int64_t> m_LastTakeUs{INT64_MIN};
  // A ring of block pointers: it grows, never shrinks, so the render path
  // allocates nothing once it has grown.
  std::vector<CTndAeMediaBlock*> m_Queue;
  size_t m_nHead = 0;
  size_t m_nCount = 0;
  CCmMutexThread m_Mutex;
  ITndMediaProcess* m_pHook = nullptr;
  ITndAeAQEBase* m_pAQE = nullptr;
  std::atomic<int32_t> m_nLastRequest{kInitialRequest};
};
