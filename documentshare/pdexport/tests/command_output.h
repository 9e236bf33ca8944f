// What a command run through the shell prints on stdout (poppler's tools,
// for the tests that read the PDFs the player makes).
#pragma once

#include <cstdio>
#include <string>

namespace pdexport_test {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace pdexport_test
