// The sound-server backend over libpulse (a threaded main loop). Device
// uids are sink and source names, indexes the server's; render and input
// callbacks run on the client library's thread.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform::audio {

// Null when no server answers (it is never started for us).
std::unique_ptr<Backend> CreatePulseBackend(const std::string& client_name);

}  // namespace platform::audio
