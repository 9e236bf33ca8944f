// Seeds for the stream object targets, made by our own record writer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "embedded/embedstream/stream_commands.h"

namespace {

// The head is taken by value because the rest is appended to it; it holds the control bytes the
// target strips before it passes the rest on.
void Write(const std::string& folder, const char* name, std::vector<uint8_t> head, const std::vector<uint8_t>& rest) {
  head.insert(head.end(), rest.begin(), rest.end());
  const std::string path = folder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(head.data(), 1, head.size(), f);
    std::fclose(f);
  }
}

}  // namespace

// argv[1]: the corpus folder; a parameter data target's folder names it.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  // The whole path is searched. Command seeds have one head byte, parameter seeds two, so a folder
  // named otherwise gets the wrong layout.
  if (folder.find("parameter") == std::string::npos) {
    Write(folder, "ask", {1}, StreamCommandRecord::Write(SVS_QUERY_JOINSEESION_FAILED_CMD, StreamCommandRecord::Word(7)));
    Write(folder, "failed_from_presenter", {2}, StreamCommandRecord::Write(SVS_JOINSESSION_FAILED_CMD, {}));
    Write(folder, "failed_from_attendee", {0}, StreamCommandRecord::Write(SVS_JOINSESSION_FAILED_CMD, {}));
  } else {
    std::vector<uint8_t> info;
    // The three words are joined into a single block, in this order.
    for (uint32_t w : {2500u, 3u, 1u}) {
      const std::vector<uint8_t> b = StreamCommandRecord::Word(w);
      info.insert(info.end(), b.begin(), b.end());
    }
    Write(folder, "media_information", {0, 0}, info);
    // With nothing after the head, the target passes a null pointer and size 0.
    Write(folder, "crash_mark", {0, 1}, {});
    Write(folder, "to_the_source", {1, 0}, info);
  }
  return 0;
}
