/*
 * Writes text lines to a trace file chosen by the global trace type, if their level is below the
 * global trace level. InitializeTrace reads the level from an ini file and opens the trace for
 * writing; the first line written uses that handle and closes it, and later lines reopen the file
 * for appending. TRACEBUF formats bytes into rows and sends them down the same path.
 */
#include "recdecode/arm/qvxarm/TextTrace.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/TraceSupport.h"

FILE* ghTraceFile = nullptr;
int gnTraceLevel = 2;
int gnTracetype = 1;
uint32_t gdwSavedLines = 0;

namespace {

constexpr uint32_t kLinesPerBanner = 600000;
constexpr const char* kBanner = "*****************************************\n";
constexpr const char* kSupportFolder = "Tandor Folder";

std::string SupportFolder() {
  const std::string base = platform::paths::ApplicationSupportFolder();
  return base.empty() ? std::string() : base + "/" + kSupportFolder;
}

void CloseTraceFile() {
  if (ghTraceFile != nullptr) std::fclose(ghTraceFile);
  ghTraceFile = nullptr;
}

}  // namespace

std::string text_trace_path(int type) {
  std::string folder;
  const char* name = nullptr;
  switch (type) {
    case 1: folder = platform::paths::ApplicationFolder(); name = "mtrace.txt"; break;
    case 2: folder = SupportFolder(); name = "ptrace.txt"; break;
    case 3: folder = platform::paths::ApplicationFolder(); name = "qvxtrace.txt"; break;
    default: return {};
  }
  // An unknown folder gives an empty path, not one starting at the root, and callers take that as
  // no file to open.
  return folder.empty() ? std::string() : folder + "/" + name;
}

std::string text_trace_ini_path(int type) {
  std::string folder;
  if (type == 1 || type == 3) {
    folder = platform::paths::ApplicationFolder();
    if (folder.empty()) return {};
  } else if (type == 2) {
    folder = SupportFolder();
    if (folder.empty()) return {};
  }
  return folder + "/kqtrace.ini";
}

void InitTraceLevel() {
  const std::string path = text_trace_ini_path(gnTracetype);
  if (path.empty()) return;
  FILE* ini = trace_fopen(path, TraceOpen::kRead);
  if (ini == nullptr) return;
  // Only the first character counts: "5" lets levels 0 to 4 through, while "12" sets level 1. A
  // missing file or a non-digit leaves the level as it was.
  const int c = std::fgetc(ini);
  std::fclose(ini);
  if (c != EOF && std::isdigit(c)) gnTraceLevel = c - '0';
}

void InitializeTrace() {
  // The level is read again even when the trace file is already open.
  InitTraceLevel();
  if (ghTraceFile != nullptr) return;
  const std::string path = text_trace_path(gnTracetype);
  if (!path.empty()) ghTraceFile = trace_fopen(path, TraceOpen::kWrite);
}

void ShutdownTrace() { CloseTraceFile(); }

int GetTraceLevel() { return gnTraceLevel; }

void SetTraceType(int type) { gnTracetype = type; }

void OutputDebugString(int level, const char* text) {
  if (level >= gnTraceLevel || text == nullptr) return;
  if (ghTraceFile == nullptr) {
    const std::string path = text_trace_path(gnTracetype);
    if (!path.empty()) ghTraceFile = trace_fopen(path, TraceOpen::kAppend);
  }
  if (ghTraceFile == nullptr) return;
  if (++gdwSavedLines > kLinesPerBanner) {
    std::fputs(kBanner, ghTraceFile);
    std::fputs("\n", ghTraceFile);
    gdwSavedLines = 0;
  }
  const std::tm local = trace_local_time(trace_wall_seconds());
  std::fprintf(ghTraceFile, "%d:%d:%d  %s\n", local.tm_hour, local.tm_min, local.tm_sec, text);
  std::fflush(ghTraceFile);
  CloseTraceFile();
}

void TRACEBUF(char* data, int len, int max) {
  constexpr int kLine = 100;
  constexpr int kCharColumn = 54;
  char line[kLine + 2];
  std::memset(line, ' ', kLine);
  const int count = len < max ? len : max;
  if (data == nullptr) return;
  int end = 0;
  for (int i = 0; i < count; ++i) {
    const int j = i % 16;
    const unsigned char byte = static_cast<unsigned char>(data[i]);
    // Each byte takes three columns, with two more for the dash after the eighth: byte 7 starts at
    // column 21, byte 8 at 26 and byte 15 at 47, short of the characters at column 54.
    const int hex = j * 3 + (j >= 8 ? 2 : 0);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    std::memcpy(line + hex, digits, 3);
    if (j == 7) std::memcpy(line + hex + 3, "- ", 2);
    const int at = kCharColumn + j + (j >= 8 ? 3 : 0);
    // A zero would end the string early and a line break would split the row, so both show as
    // blanks.
    line[at] = (byte == 0 || byte == '\n' || byte == '\r') ? ' ' : static_cast<char>(byte);
    if (j == 7) std::memcpy(line + at + 1, " - ", 3);
    end = at + 1;
    if ((j == 15 || i == count - 1) && (i != 0 || len == 1)) {
      line[end] = '\n';
      line[end + 1] = 0;
      OutputDebugString(0, line);
      // Blanking the row keeps bytes of a full line from showing up in a shorter last one.
      std::memset(line, ' ', kLine);
    }
  }
}

void reset_text_trace_for_testing() {
  CloseTraceFile();
  gnTraceLevel = 2;
  gnTracetype = 1;
  gdwSavedLines = 0;
}
