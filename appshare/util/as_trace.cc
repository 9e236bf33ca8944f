#include "appshare/util/as_trace.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

#include "outside/playercontract/trace_front.h"

namespace {

constexpr size_t kKept = 64;

std::deque<AsTraceLine>& Kept() {
  static std::deque<AsTraceLine> lines;
  return lines;
}

void Keep(int level, std::string text) {
  auto& lines = Kept();
  if (lines.size() == kKept) lines.pop_front();
  lines.push_back({level, std::move(text)});
}

}  // namespace

void AsTrace(int level, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Keep(level, text);
  switch (level) {
    case 1: TNDDEBUG("%s", text); break;
    case 2: TNDINFO("%s", text); break;
    case 4: TNDWARN("%s", text); break;
    default: TNDERROR("%s", text); break;
  }
}

void AsTraceRaw(int level, const char* module, const char* text) {
  Keep(level, text ? text : "");
  TNDTRACERAW(level, module, nullptr, text ? text : "");
}

void AsAssertLine(const char* file, int line) {
  std::string text = std::string("Assert -- ") + " at file " + file + ", line " + std::to_string(line) + "\n";
  Keep(0, text);
  OutputDebugString(1, text.c_str());
}

std::vector<AsTraceLine> AsTakeTracesForTesting() {
  std::vector<AsTraceLine> out(Kept().begin(), Kept().end());
  Kept().clear();
  return out;
}
