#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"

namespace platform::audio {

std::unique_ptr<Backend> OpenBackend(const std::string& client_name, const WavBackendOptions& fallback) {
  if (auto server = CreatePulseBackend(client_name)) return server;
  if (!fallback.output_path.empty() || !fallback.input_path.empty()) return CreateWavBackend(fallback);
  return CreateNullBackend();
}

}  // namespace platform::audio
