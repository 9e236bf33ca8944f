// The sound backend every device, volume control and unit of the engine
// uses: opened on first use (the sound server when one answers, else the
// WAV files named by TndAeSetAudioFallback, else the null device), or the
// one a host or test installs. Units pace themselves on the installed run
// loop, or on a thread of their own without one.
#pragma once

#include <functional>
#include <memory>

#include "platform/audio/audio_device.h"
#include "platform/base/export.h"

namespace platform {
class RunLoop;
}

platform::audio::Backend& TndAeAudioBackend();
platform::RunLoop* TndAeAudioLoop();
// Takes effect when the backend is next opened.
void TndAeSetAudioFallback(const platform::audio::WavBackendOptions& options);
// Listeners of the backend's device events (a device came, went or became
// the default). They run on the backend's thread and must not call into
// the backend: post to a run loop. Once RemoveDevicesListener returns, the
// listener is not called again.
int TndAeAddDevicesListener(std::function<void()> listener);
void TndAeRemoveDevicesListener(int id);
// Replaces the backend (null: open one again on next use). Every unit and
// volume control of the old one must be gone. Exported: whoever owns the
// library's engines (a plug-in's engine thread) may name their device.
QVX_EXPORT void TndAeSetAudioBackend(std::unique_ptr<platform::audio::Backend> backend, platform::RunLoop* loop);
