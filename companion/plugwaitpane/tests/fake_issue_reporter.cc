// A stand-in problem-report bundle: each call appends a line to the file
// that FAKE_ISSUE_REPORTER_LOG names.
#include <cstdio>
#include <cstdlib>

#include "platform/base/export.h"

namespace {
void Log(const char* what, const char* text) {
  const char* path = std::getenv("FAKE_ISSUE_REPORTER_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", what, text != nullptr ? text : "(null)");
    std::fclose(f);
  }
}
}  // namespace

extern "C" {
QVX_EXPORT void ShowIssueReporterDialog() { Log("show", ""); }
QVX_EXPORT void SetTndClientVersion(const char* text) { Log("version", text); }
QVX_EXPORT void SetTndClientLanguage(const char* text) { Log("language", text); }
}
