// qvxrepeat IN OUT COUNT: OUT plays IN COUNT times, one copy after the
// other (see repeat_recording.h). Nothing is written when it does not fit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "outside/qvxpfw/recording.h"
#include "tools/qvxrepeat/repeat_recording.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long count = argc == 4 ? std::strtoul(argv[3], &end, 10) : 0;
  if (argc != 4 || end == argv[3] || *end != '\0' || argv[3][0] == '-' || count < 1 || count > 100) {
    std::fprintf(stderr, "usage: qvxrepeat IN OUT COUNT (1 to 100)\n");
    return 2;
  }
  qvxpfw::Recording recording;
  std::string error;
  if (!recording.Load(argv[1], &error) ||
      !qvxrepeat::RepeatRecording(recording, static_cast<uint32_t>(count), &error) ||
      !recording.Save(argv[2], &error)) {
    std::fprintf(stderr, "qvxrepeat: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
