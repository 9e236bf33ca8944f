// Seeds for the poll record fuzzer, written with our own writer.
#include <fstream>
#include <string>
#include <vector>

#include "player/channels/polling/poll_record_writer.h"

namespace {
// Saves an opening and two results as bare payloads, seed1 to seed3, with no record header or
// framing around them.
void Write(const std::string& dir, int n, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  Write(dir, 1, WritePollOpen(5));
  PollResultRecord r{102, 5, 3, {}};
  r.questions.push_back({1, "Colour?", {{0, true, 1, "Red"}, {1, false, 2, "Blue"}, {2, false, 0, "No answer"}}});
  r.questions.push_back({13, "Why?", {{0, true, 1, "Because"}, {1, false, 1, ""}, {2, false, 1, "No answer"}}});
  Write(dir, 2, WritePollResult(r));
  // The same record is reused in the other format with its second question dropped; seed2 has
  // already been written from the full one.
  r.format = 101;
  r.questions.resize(1);
  Write(dir, 3, WritePollResult(r));
  return 0;
}
