// A stand-in for the trace bundle: each trace becomes one line
// "level|module|text" appended to $KQUTIL_TRACE_FILE.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Opens and closes the file on every call, so a test can read a line as soon as the trace returns.
// Gives 0 when no file is named, -2 when it cannot be opened and 1 after writing.
int Append(int level, const char* module, const char* text) {
  const char* path = std::getenv("KQUTIL_TRACE_FILE");
  if (path == nullptr) return 0;
  FILE* f = std::fopen(path, "a");
  if (f == nullptr) return -2;
  std::fprintf(f, "%d|%s|%s\n", level, module != nullptr ? module : "", text != nullptr ? text : "");
  std::fclose(f);
  return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int TNDTRACE(int level, const char* module,
                                                               const char*, const char* format,
                                                               va_list args) {
  char text[2048];
  // Longer messages are cut to 2047 characters and a terminator.
  std::vsnprintf(text, sizeof(text), format != nullptr ? format : "", args);
  return Append(level, module, text);
}

// The text is not a format here, so a '%' in it reaches the file unchanged.
extern "C" __attribute__((visibility("default"))) int TNDTRACERAW(int level, const char* module,
                                                                  const char*, const char* text) {
  return Append(level, module, text);
}
