// How the process's playback shows on a sound server and how it plays: one
// name and media role for its streams, a volume and mute of its own (not
// the device's), and paused, which corks the streams so the server stops
// asking for sound. The server backend's output units take the settings as
// they start and follow every change; file devices ignore them, so
// headless output never depends on them, and the null output only stops
// pacing while paused. Any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::audio {

struct PlaybackSettings {
  std::string name = "playback";
  std::string role;  // media.role; empty: none
  float volume = 1.0f;  // 0..1
  bool muted = false;
  bool paused = false;
  // What a sample is multiplied by.
  float Gain() const { return muted ? 0.0f : volume; }
  friend bool operator==(const PlaybackSettings&, const PlaybackSettings&) = default;
};

PlaybackSettings CurrentPlaybackSettings();
void SetPlaybackIdentity(const std::string& name, const std::string& role);
// Clamped to 0..1.
void SetPlaybackVolume(float volume);
void SetPlaybackMuted(bool muted);
void SetPlaybackPaused(bool paused);
// Back to the defaults (tests).
void ResetPlaybackSettings();

// Scales interleaved samples by the gain (nothing to do at 1).
void ApplyGain(float* samples, size_t count, float gain);

// How long after it is written the process's playback is heard: the
// output latency its unit last reported after a render (0 before one, and
// for outputs that report none). What is being heard at a time is what was
// written that much earlier, so whatever must keep step with the sound
// takes it off. Reset by ResetPlaybackSettings.
void NotePlaybackLatencyUs(uint32_t us);
uint32_t PlaybackLatencyUs();
// In whole milliseconds, to the nearest.
uint32_t PlaybackLatencyMs();

// How far behind its play time the sound the voices' engine was last
// handed goes out to the output (ms): the time it waits there, and how
// late it was handed over. 0 while none is counted (an output that
// follows the play timeline, as a WAV file does). What is heard is that
// much plus the output latency behind the play time. Reset by
// ResetPlaybackSettings.
void NoteVoiceHoldMs(uint32_t ms);
uint32_t VoiceHoldMs();
// How far behind its play time the voices are heard: the two above. What
// is shown with the sound is shown that much after its time.
uint32_t HeardLagMs();

// Told after each change (a call that changes nothing tells no one), on
// the changing thread, under the registry's lock: a listener must not add
// or remove listeners, and whoever removes one takes no lock the listener
// takes while removing it. The lock goes to its callers in turn, so a
// thread changing the settings without pause never keeps another out.
int AddPlaybackListener(std::function<void(const PlaybackSettings&)> listener);
void RemovePlaybackListener(int id);

// Tests: how many threads wait for the registry's lock.
size_t PlaybackRegistryWaitersForTesting();
// Tests: until a thread waits for the registry's lock, at most limit; false
// when none came.
bool WaitForPlaybackRegistryWaiterForTesting(std::chrono::milliseconds limit);

}  // namespace platform::audio
