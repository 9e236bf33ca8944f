// What the WAV device's units tell of the process's WAV output file (the
// one SetProcessWavOutput names); inside the audio layer only.
#pragma once

#include <cstddef>
#include <string>

#include "platform/audio/audio_device.h"

namespace platform::audio {

// A unit writing path opened it (opened), or could not (failure set), or
// finished it (failure set when it could not be written whole). Other
// paths are no concern of the process's report. True when path is the
// process's output.
bool NoteProcessWavOutput(const std::string& path, bool opened, const std::string& failure);
// A unit writing path holds the whole output_length_ms of the process's
// output. True when path is the process's output.
bool NoteProcessWavOutputComplete(const std::string& path);
// True when the file at path is the process's output and its play was cut
// short: the unit drops its temporary file.
bool ProcessWavOutputDiscarded(const std::string& path);
// True when the file at path is the process's output and a unit could not
// open or write it: what a later unit wrote lacks that part and must not
// replace what is at the path.
bool ProcessWavOutputFailed(const std::string& path);

// The mix of ProcessWavMixBackend's units: one unit writing the process's
// output at a time holds it (false: another does) and, once a block, has
// what the running ones play added to its block at its format (false when
// none played, or host does not hold the mix).
bool ClaimProcessMix(const void* host);
void ReleaseProcessMix(const void* host);
bool AddProcessMix(const void* host, float* interleaved, size_t frames, StreamFormat format);

}  // namespace platform::audio
