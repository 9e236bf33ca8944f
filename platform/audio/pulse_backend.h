// The sound-server backend over libpulse, on a main loop of our own (see
// pulse_loop.h). Device uids are sink and source names, indexes the
// server's; render and input callbacks run on the loop's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform::audio {

// Null when no server answers (it is never started for us).
std::unique_ptr<Backend> CreatePulseBackend(const std::string& client_name);

// Tests: sees what each playback stream hands the server, as sent (after
// its gain), on the main loop's thread, just after the write; stream tells
// the streams apart, latency_us is the stream's latency read then (its
// last frame is heard that long after; what the stream has written while
// the server has told no timing yet). Empty: none. What the server then
// plays, and when, can be checked against it.
using PulseWriteTap = std::function<void(const void* stream, const float* interleaved, size_t frames,
                                         uint32_t channels, uint32_t latency_us)>;
void SetPulseWriteTapForTesting(PulseWriteTap tap);
// Tests: the playback streams of the process connected to the server now
// (each from its unit's start until its stop, which both return only when
// the server has done it).
size_t PulsePlaybackStreamsForTesting();

}  // namespace platform::audio
