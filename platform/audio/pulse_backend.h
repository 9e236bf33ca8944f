// The sound-server backend over libpulse, on a main loop of our own (see
// pulse_loop.h). Device uids are sink and source names, indexes the
// server's; render and input callbacks run on the loop's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform::audio {

// Null when no server answers (it is never started for us).
std::unique_ptr<Backend> CreatePulseBackend(const std::string& client_name);

}  // namespace platform::audio
