// The sound backend the engine's audio renderers play through: opened on
// first use (the WAV file the process names for its output, else the sound
// server, else the null device), or the one a host or test installs. The
// WAV and null units pace themselves on the installed run loop, or, with
// none, on the run loop of the thread that opens them, so headless output
// follows that loop's clock exactly.
#pragma once

#include <memory>

#include "platform/audio/audio_device.h"

namespace platform {
class RunLoop;
}

platform::audio::Backend& VlxAudioBackend();
platform::RunLoop* VlxAudioLoop();
// Replaces the backend (null: open one again on next use). Every unit of
// the old one must be gone.
void VlxSetAudioBackend(std::unique_ptr<platform::audio::Backend> backend, platform::RunLoop* loop);
