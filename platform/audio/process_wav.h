// What the WAV device's units tell of the process's WAV output file (the
// one SetProcessWavOutput names); inside the audio layer only.
#pragma once

#include <string>

namespace platform::audio {

// A unit writing path opened it (opened), or could not (failure set), or
// finished it (failure set when it could not be written whole). Other
// paths are no concern of the process's report.
void NoteProcessWavOutput(const std::string& path, bool opened, const std::string& failure);
// True when the file at path is the process's output and its play was cut
// short: the unit drops its temporary file.
bool ProcessWavOutputDiscarded(const std::string& path);

}  // namespace platform::audio
