// Small utilities of the audio plug-in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Milliseconds since the first call in the plug-in, from the process clock.
int GetTickCount();

// out[0] = the input's length counted up to 255; the text follows from
// out[1] with a zero when the length is 1..253, else the text is empty.
// out holds at least 256 bytes.
void c2pstr255(unsigned char* out, const char* in);

// Which process a launch handed the URL to (the opener's process id).
struct ProcessSerialNumber {
  uint32_t highLongOfPSN = 0;
  uint32_t lowLongOfPSN = 0;
};

// Opens an http or https URL with the desktop's opener (xdg-open, from an
// argument vector, no shell). 1 with the opener's process in front, 0 for
// another scheme or when the opener cannot start.
int ShowURL(char* url, ProcessSerialNumber* front);

namespace mcaudio_testing {
// Replaces the launch: gets the argument vector, answers a process id or -1.
void SetUrlLauncher(std::function<int(const std::vector<std::string>&)> launch);
}  // namespace mcaudio_testing
