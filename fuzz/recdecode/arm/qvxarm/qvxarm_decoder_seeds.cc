// Writes the decoder fuzz target's seeds: runs of blocks made with our own
// encoders, each behind its selector byte and u16 length.
#include <cstdio>
#include <string>
#include <vector>

#include "recdecode/arm/qvxarm/tests/qvxarm_blocks.h"

namespace {

using namespace qvxarm_blocks;

// The length goes high byte first, as the target reads it: 258 becomes 01 02. It has only 16 bits,
// so a block must stay below 65536 bytes or the blocks after it are read from the wrong place.
void Add(Bytes& run, uint8_t selector, const Bytes& block) {
  run.push_back(selector);
  run.push_back(static_cast<uint8_t>(block.size() >> 8));
  run.push_back(static_cast<uint8_t>(block.size()));
  run.insert(run.end(), block.begin(), block.end());
}

void Save(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The value is 13, and 13 % 3 is 1, so the target takes the session branch. The same pattern
  // does not work for every type: type 1 would give 5, whose remainder 2 selects the cache branch.
  const uint8_t session = 1 | 3 << 2;  // a session block for session type 3
  Bytes conference;
  Add(conference, 0, Create(1048, V(Resource("randomstrings", 3, TextBytes("<random_string1>k</random_string1>")))));
  Add(conference, 0, CKey(Bytes(32, 7)));
  Add(conference, 0, Roster17(0, Node(1, false)));
  Add(conference, 0, Roster18(V(Node(1, false)), V(Node(2, true)), {}));
  Add(conference, 0, SessionCreate({5, 1}, V(Resource("doc", 3, Hex("0102"))), 1));
  Add(conference, 0, Notify({5, 1}, 1, 2));
  Add(conference, 0, SessionClose({2, 1}));
  Add(conference, 0, Rrs({2, 1}));
  Save(dir + "/conference", conference);
  Bytes sessions;
  // Two pieces of one message: the 4 given with the first is the two bytes of each added up.
  Add(sessions, session, SendData(0x80, 4, Hex("0102")));
  Add(sessions, session, SendData(0x40, 0, Hex("0304")));
  // Here both parts carry a total: 1 + 1 bytes for the first and 0 + 1 for the second.
  Add(sessions, session, SendDataEx(0x80, 2, 1, Hex("11"), Hex("")));
  Add(sessions, session, SendDataEx(0x40, 0, 0, Hex("22"), Hex("33")));
  Add(sessions, session, Container());
  Add(sessions, session, CacheEx(1, 0x80, 4, Hex("aabb")));
  Add(sessions, session, CacheEx(1, 0x40, 0, Hex("ccdd")));
  Save(dir + "/sessions", sessions);
  Bytes caches;
  // Each file is run by a new decoder, so the key from the conference seed has to be given again
  // before the cache blocks.
  Add(caches, 0, CKey(Bytes(32, 7)));
  // The 20 covers both records: 6 bytes here and 14 in the one appended below.
  Bytes run = CacheRecord(1, 0x80, 20, Hex("00000004 0102"));
  const Bytes end = CacheRecord(1, 0x40, 0, Bytes(14, 9));
  run.insert(run.end(), end.begin(), end.end());
  Add(caches, 2, run);
  Add(caches, 2, CacheRecord(2, 0, 0, {}, 1));
  Save(dir + "/caches", caches);
  return 0;
}
