// Seeds of the participant-list manager target (mgr_frames.h), from the
// framework's record writers: a version, rosters of joins and leaves, and
// play times forward and back.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/common/tests/test_records.h"

namespace {

// Writes one seed per record version, roster_1.10 and roster_1.2, each with the same roster and
// play times. The roster stamps three entries with rising times, and the step frames then move
// play across them in both directions.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Lowest byte first, the order in which the fuzz target puts a step's bytes together: 5000 becomes
// 88 13 00 00 in hex.
std::vector<uint8_t> Time(uint32_t t) {
  return {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t >> 16),
          static_cast<uint8_t>(t >> 24)};
}

CQVXRosterEntry At(uint32_t time, CQVXRosterEntry e) {
  e.info.rosterTime = time;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using mgrfuzz::AddFrame;
  for (const char* version : {"1.10", "1.2"}) {
    std::vector<uint8_t> s;
    AddFrame(s, 0, VersionRecord(version));
    AddFrame(s, 1,
             RosterRecord(1000, 101000, {At(11000, Entry({Node(4096, 0, "Ann", 0, "<CMgr/>")}, 1, 0, 1)),
                                         At(21000, Entry({Node(8192, 0, "Bob", 0x2000)}, 1, 0, 2)),
                                         At(31000, Entry({Node(4096, 0, "Ann")}, 0, 1, 1))},
                          1700000000));
    // Time climbs to 40000, drops to 0 and rises to 20000, so rows are also undone and applied
    // again.
    for (uint32_t t : {5000u, 10000u, 25000u, 40000u, 0u, 20000u}) AddFrame(s, mgrfuzz::kStep, Time(t));
    Save(dir + "/roster_" + std::string(version), s);
  }
  return 0;
}
