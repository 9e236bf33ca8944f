// Writes the seed corpus of the data check reader: checked streams of a
// few frames under the keys the fuzz target takes from its input.
#include <fstream>
#include <string>
#include <vector>

#include "outside/quorvan/cm_data_check.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Input: step byte, key length byte, key, then the stream.
  const std::vector<std::vector<std::string>> streams = {{"hello"}, {"", "a", std::string(300, 'x')}, {"\x01\x02"}};
  int n = 0;
  for (const auto& frames : streams) {
    const std::string key = "key" + std::to_string(n);
    CCmDataCheck check;
    check.SetKey(1, key);
    check.SetOn(true);
    std::vector<std::uint8_t> bytes = {std::uint8_t(3 + n), std::uint8_t(key.size())};
    bytes.insert(bytes.end(), key.begin(), key.end());
    for (const auto& f : frames)
      check.AppendFrame(reinterpret_cast<const std::uint8_t*>(f.data()), f.size(), bytes);
    std::ofstream(std::string(argv[1]) + "/stream-" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  return 0;
}
