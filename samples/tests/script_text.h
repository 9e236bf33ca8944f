// Reading the sample's script and deck texts in the sample tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace sampletest {

// The whole file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The value of " key=" on a script line, up to the next space; "text" runs
// to the line's end. Empty when the line has no such key.
inline std::string ValueOf(const std::string& line, const std::string& key) {
  const std::string k = " " + key + "=";
  const size_t at = line.find(k);
  if (at == std::string::npos) return "";
  const size_t start = at + k.size();
  if (key == "text") return line.substr(start);
  return line.substr(start, line.find(' ', start) - start);
}

}  // namespace sampletest
