#include "platform/audio/audio_device.h"
#include "platform/audio/pulse_backend.h"

#include <mutex>

namespace platform::audio {

std::unique_ptr<Backend> OpenBackend(const std::string& client_name, const WavBackendOptions& fallback) {
  if (auto server = CreatePulseBackend(client_name)) return server;
  if (!fallback.output_path.empty() || !fallback.input_path.empty()) return CreateWavBackend(fallback);
  return CreateNullBackend();
}

namespace {

std::mutex g_processWavMu;
WavBackendOptions& ProcessWav() {
  static WavBackendOptions* options = new WavBackendOptions;
  return *options;
}

}  // namespace

void SetProcessWavOutput(const WavBackendOptions& options) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  ProcessWav() = options;
}

WavBackendOptions ProcessWavOutput() {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  return ProcessWav();
}

}  // namespace platform::audio
