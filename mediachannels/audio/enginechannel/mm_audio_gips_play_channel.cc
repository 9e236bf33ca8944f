#include "mediachannels/audio/enginechannel/mm_audio_gips_play_channel.h"

#include <atomic>
#include <chrono>
#include <cstdint>

#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "mediachannels/common/records/mc_trace.h"
#include "platform/base/process_clock.h"

float MMAudioGIPSPlayChannel::m_Volume = 1.0f;

namespace {
// Calls of ReceiveData across every play channel, and when the last
// statistics line was written (seconds of the process clock). The calls all
// come on the controller's thread, so the count moves on by a plain load
// and store: a locked add on every packet cost the play channels a twentieth
// of the engine's own time for them.
std::atomic<int> g_received{0};
std::atomic<int64_t> g_receivedMark{0};

unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

MMAudioGIPSPlayChannel::MMAudioGIPSPlayChannel() {
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::MMAudioGIPSPlayChannel enter this=[0x%x]", Hex(this));
  m_pEngineChannel = ThreadedAudioEngineChannel::NewInstance(nullptr);
  if (m_pEngineChannel) m_nSlot = m_pEngineChannel->CreatePlayChannel();
  m_Volume = 1.0f;
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::MMAudioGIPSPlayChannel leave this=[0x%x]", Hex(this));
}

MMAudioGIPSPlayChannel::~MMAudioGIPSPlayChannel() {
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::~MMAudioGIPSPlayChannel enter this=[0x%x]", Hex(this));
  if (m_pEngineChannel) {
    ThreadedAudioEngineChannel::DeleteInstance(nullptr);
    m_pEngineChannel = nullptr;
  }
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::~MMAudioGIPSPlayChannel leave this=[0x%x]", Hex(this));
}

int MMAudioGIPSPlayChannel::StartPlay() {
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::StartPlay enter this=[0x%x]", Hex(this));
  if (m_pEngineChannel) m_pEngineChannel->StartPlayBack(m_nSlot);
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::StartPlay leave this=[0x%x]", Hex(this));
  return 0;
}

void MMAudioGIPSPlayChannel::StopPlay() {
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::StopPlay enter this=[0x%x]", Hex(this));
  if (m_pEngineChannel) m_pEngineChannel->StopPlayBack(m_nSlot);
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::StopPlay leave this=[0x%x]", Hex(this));
}

// The stop and the start are queued in order; the worker carries them out
// in that order, so no pause between them is needed.
void MMAudioGIPSPlayChannel::RestartChannel() {
  StopPlay();
  StartPlay();
}

int MMAudioGIPSPlayChannel::PausePlay(bool isPaused) {
  MacInfoTrace2(kQvxVoipModule, "MMAudioGIPSPlayChannel::PausePlay enter this=[0x%x], isPaused=[%d]", Hex(this),
                isPaused);
  if (isPaused == m_bPaused) return 0;
  if (isPaused) {
    StopPlay();
    m_bPaused = true;
  } else {
    StartPlay();
    m_bPaused = false;
  }
  return 0;
}

int MMAudioGIPSPlayChannel::ReceiveData(const void* bytes, int length, unsigned) {
  const int count = g_received.load(std::memory_order_relaxed) + 1;
  g_received.store(count, std::memory_order_relaxed);
  if (count >= 600) {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(platform::ProcessClock().Now()).count();
    const int64_t before = g_receivedMark.exchange(now);
    MacInfoTrace2(kQvxVoipModule,
                  "MMAudioGIPSPlayChannel::ReceiveData for receiveing %d sound data (%dms) elapse %d second", count,
                  count * 30, static_cast<int>(now - before));
    g_received.store(0);
  }
  if (!m_bPaused && m_pEngineChannel) m_pEngineChannel->OnRecvData(bytes, length, m_nSlot);
  return 0;
}

bool MMAudioGIPSPlayChannel::PlayoutHoldMs(uint32_t& ms) {
  ms = 0;
  return !m_bPaused && m_pEngineChannel && m_pEngineChannel->PlayoutHoldMs(m_nSlot, ms);
}

void MMAudioGIPSPlayChannel::SetPlaybackVolume(int percent) {
  m_Volume = static_cast<float>(percent) / 100.0f;
  if (m_pEngineChannel) m_pEngineChannel->SetPlaybackVolume(m_nSlot, m_bMuted ? 0.0f : m_Volume);
}

void MMAudioGIPSPlayChannel::SetMuted(bool muted) {
  m_bMuted = muted;
  if (m_pEngineChannel) m_pEngineChannel->SetPlaybackVolume(m_nSlot, muted ? 0.0f : m_Volume);
}

unsigned MMAudioGIPSPlayChannel::GetPlaybackVolume() {
  return m_pEngineChannel ? m_pEngineChannel->GetPlaybackVolume() : 0;
}
