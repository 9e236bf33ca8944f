// One play channel of the audio controller: a thin handle onto one
// playback slot of the process-wide ThreadedAudioEngineChannel. Made,
// controlled and deleted on the host thread; ReceiveData runs on the
// controller's thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/AudioEngine/common/c_au_command_handle.h"

class ThreadedAudioEngineChannel;

class MMAudioGIPSPlayChannel : public CAUCommandHandle {
 public:
  MMAudioGIPSPlayChannel();
  ~MMAudioGIPSPlayChannel() override;
  MMAudioGIPSPlayChannel(const MMAudioGIPSPlayChannel&) = delete;
  MMAudioGIPSPlayChannel& operator=(const MMAudioGIPSPlayChannel&) = delete;

  int StartPlay();
  void StopPlay();
  void RestartChannel();
  int PausePlay(bool isPaused);
  int ReceiveData(const void* bytes, int length, unsigned time);
  // How long the sound of the last packet received waits before the output
  // takes it (ms); false while paused and when the engine tells none
  // (ThreadedAudioEngineChannel::PlayoutHoldMs).
  bool PlayoutHoldMs(uint32_t& ms);
  void SetPlaybackVolume(int percent);
  void SetMuted(bool muted);
  unsigned GetPlaybackVolume();
  void SetVolumeFlag(bool flag) { m_bVolumeFlag = flag; }
  bool GetVolumeFlag() const { return m_bVolumeFlag; }
  void CleanBufferedData() {}

  int slot() const { return m_nSlot; }
  ThreadedAudioEngineChannel* engine_channel() const { return m_pEngineChannel; }

  // The last volume set through any play channel, as a fraction; every new
  // play channel sets it back to 1.0. Host thread only.
  static float m_Volume;

 private:
  ThreadedAudioEngineChannel* m_pEngineChannel = nullptr;
  int m_nSlot = 0;
  std::atomic<bool> m_bPaused{false};
  bool m_bVolumeFlag = false;
  bool m_bMuted = false;
};
