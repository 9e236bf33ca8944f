// The share engine's trace lines: formatted once, handed to the trace front
// at their level (1 debug, 2 info, 4 warning, 8 error), and kept in a short
// log that tests read back (the trace bundle may not be there at all).
#pragma once

#include <string>
#include <vector>

void AsTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A raw trace record of a module (the drawing code's "Mac" lines), kept
// in the same log.
void AsTraceRaw(int level, const char* module, const char* text);
// The assertion line of a failed internal check; the engine goes on.
void AsAssertLine(const char* file, int line);
#define AS_ASSERT(cond)                                     \
  do {                                                      \
    if (!(cond)) AsAssertLine(__FILE__, __LINE__);          \
  } while (0)

struct AsTraceLine {
  int level;
  std::string text;
};
// The lines traced since the last call (at most the last 64), oldest first.
std::vector<AsTraceLine> AsTakeTracesForTesting();
