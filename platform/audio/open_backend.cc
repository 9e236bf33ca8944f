/*
 * Chooses the audio backend, and keeps one process-wide record of a WAV output under a mutex.
 * SetProcessWavOutput starts the record; output units then report to it and query it by path, and
 * an empty or different path changes nothing and gets false.
 */
#include "platform/audio/audio_device.h"
#include "platform/audio/process_wav.h"
#include "platform/audio/pulse_backend.h"

#include <mutex>

namespace platform::audio {

std::unique_ptr<Backend> OpenBackend(const std::string& client_name, const WavBackendOptions& fallback) {
  if (auto server = CreatePulseBackend(client_name)) return server;
  // Either path alone is enough for the WAV backend.
  if (!fallback.output_path.empty() || !fallback.input_path.empty()) return CreateWavBackend(fallback);
  return CreateNullBackend();
}

namespace {

std::mutex g_processWavMu;
struct ProcessWavState {
  WavBackendOptions options;
  WavOutputReport report;
  bool discard = false;
};
// Callers hold g_processWavMu for as long as they use the reference.
ProcessWavState& ProcessWav() {
  // Never deleted, so a unit closing during exit can still reach it.
  static ProcessWavState* state = new ProcessWavState;
  return *state;
}

}  // namespace

void SetProcessWavOutput(const WavBackendOptions& options) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  // Replaces everything, so an earlier output's report and discard mark don't carry over.
  ProcessWav() = ProcessWavState{options, {}, false};
}

WavOutputReport ProcessWavOutputReport() {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  return ProcessWav().report;
}

void DiscardProcessWavOutput() {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  // Only sets a mark; WavOutput sees it when it finishes and drops its temporary file.
  ProcessWav().discard = true;
}

bool NoteProcessWavOutput(const std::string& path, bool opened, const std::string& failure) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  ProcessWavState& s = ProcessWav();
  if (path.empty() || path != s.options.output_path) return false;
  // Once true it stays true, even if a later unit can't open.
  s.report.opened = s.report.opened || opened;
  // The first failure is kept: a later success, reported with empty text, doesn't clear it.
  if (s.report.failure.empty()) s.report.failure = failure;
  return true;
}

bool NoteProcessWavOutputComplete(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  ProcessWavState& s = ProcessWav();
  if (path.empty() || path != s.options.output_path) return false;
  s.report.complete = true;
  return true;
}

bool ProcessWavOutputDiscarded(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  const ProcessWavState& s = ProcessWav();
  return s.discard && !path.empty() && path == s.options.output_path;
}

bool ProcessWavOutputFailed(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  const ProcessWavState& s = ProcessWav();
  return !s.report.failure.empty() && !path.empty() && path == s.options.output_path;
}

WavBackendOptions ProcessWavOutput() {
  std::lock_guard<std::mutex> lock(g_processWavMu);
  return ProcessWav().options;
}

}  // namespace platform::audio
