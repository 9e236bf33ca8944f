// Seeds of the poll manager target (mgr_frames.h), from our own writers: a
// version and a roster, then poll openings and results, raw and cached,
// with passes between.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/polling/poll_record_writer.h"

namespace {

// Builds two seed files, raw and cached, from one version and roster prefix. Each has a poll
// opening followed by a result, wrapped as raw or common-cache records and framed with AddFrame;
// step frames let the manager process them.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Copies by iterator, so the zero bytes in these binary payloads survive the change to a string.
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

std::vector<uint8_t> Cache(uint32_t time, const std::string& payload) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, 0, 0, 0, 0,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return QVXPduToBytes(pdu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using mgrfuzz::AddFrame;
  std::vector<uint8_t> s;
  AddFrame(s, 0, VersionRecord("1.10"));
  AddFrame(s, 1, RosterRecord(0, 10000000, {Entry({Node(4096, 1, "Ann"), Node(8192, 2, "Bob")}, 2, 0, 2)}, 1700000000));
  // The 5 is also the value passed to WritePollOpen for the raw seed, so the result there follows
  // an opening it can match.
  PollResultRecord r{102, 5, 3, {}};
  r.questions.push_back({1, "Colour?", {{0, true, 1, "Red"}, {1, false, 2, "Blue"}, {2, false, 0, "No answer"}}});
  r.questions.push_back({13, "Why?", {{0, true, 1, "Because"}, {1, false, 1, ""}, {2, false, 1, "No answer"}}});
  std::vector<uint8_t> raw = s;
  AddFrame(raw, 2, RawRecord(1000, Text(WritePollOpen(5))));
  AddFrame(raw, mgrfuzz::kStep, {});
  // Comes after a step, so the opening has had a pass before its result arrives.
  AddFrame(raw, 2, RawRecord(2000, Text(WritePollResult(r))));
  AddFrame(raw, mgrfuzz::kStep, {});
  Save(dir + "/raw", raw);
  std::vector<uint8_t> cached = s;
  AddFrame(cached, 3, Cache(1000, Text(WritePollOpen(7))));
  // Changing r is harmless to the raw seed, whose bytes are already built. The cached result has
  // the other format number and only the first question.
  r.format = 101;
  r.questions.resize(1);
  AddFrame(cached, 3, Cache(3000, Text(WritePollResult(r))));
  AddFrame(cached, mgrfuzz::kStep, {});
  Save(dir + "/cached", cached);
  return 0;
}
