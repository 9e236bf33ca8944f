// Seeds for the command data target, made by our own record writers.
#include <cstdio>
#include <string>
#include <vector>

#include "embedded/inlayplayer/sync_records.h"

namespace {

// The form and flags bytes must come first, as the target reads them by position and treats all
// that follows as the record.
void Write(const std::string& folder, const char* name, uint8_t form, uint8_t flags,
           const std::vector<uint8_t>& record) {
  std::vector<uint8_t> bytes{form, flags};
  bytes.insert(bytes.end(), record.begin(), record.end());
  const std::string path = folder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string folder = argv[1];
  tagVideoStatus playing;
  playing.nStatus = 4;
  playing.pos = 5000;
  // Flags 2 makes the presenter the sender to an attendee; flags 1 makes the local user the
  // presenter and the sender someone else. The upper four bits stay 0 in all four seeds.
  Write(folder, "scene", 0, 2, CSceneRecord::BuildScene(playing));
  Write(folder, "request", 0, 1, CSceneRecord::BuildRequestScene(7));
  Write(folder, "navigate", 1, 2, CWebCommand::BuildNavigate(u"a.com"));
  Write(folder, "ask_address", 1, 1, CWebCommand::Build(CWebCommand::kRequestAddress, {}));
  return 0;
}
