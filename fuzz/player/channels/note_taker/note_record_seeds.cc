// Writes notes records into a fuzz corpus folder: cache payloads for
// .../fuzz_note_cache_corpus, raw payloads for .../fuzz_note_raw_corpus and
// note texts for .../fuzz_note_xml_corpus.
#include <fstream>
#include <string>
#include <vector>

#include "player/channels/note_taker/tests/note_records.h"

namespace {

// Writes numbered note seeds for one of three readers, picked by a substring of the folder path:
// cache payloads, raw payloads or, for other folders, the plain note XML. The same three notes
// feed the cache and XML sets.
void Write(const std::string& dir, int n, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  // The last note has no text pieces, which covers an empty list.
  std::vector<std::string> notes = {NoteXml(42, {{"Hello", true}, {"a ]]> b abc\n\n"}}),
                                    NoteXml(0, {{"hidden", false, true}, {"shown"}}), NoteXml(7, {})};
  std::vector<std::vector<uint8_t>> seeds;
  if (dir.find("fuzz_note_cache") != std::string::npos) {
    for (const auto& n : notes) seeds.push_back(NoteCachePayload(n));
    // Repeats the first note with the writer's flag turned off, so the cache set has four seeds,
    // seed0 to seed3.
    seeds.push_back(NoteCachePayload(notes[0], false));
  } else if (dir.find("fuzz_note_raw") != std::string::npos) {
    seeds = {NoteRawPayload(5, "\r\nsome text", 3), NoteRawPayload(0, "x")};
  } else {
    for (const auto& n : notes) seeds.push_back(B(n));
  }
  for (size_t i = 0; i < seeds.size(); ++i) Write(dir, static_cast<int>(i), seeds[i]);
  return 0;
}
