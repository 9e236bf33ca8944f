// Seeds of the notes manager target (mgr_frames.h), from our own writers: a
// version and a roster, then notes as raw and cache records, with passes
// between.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/common/tests/test_records.h"
#include "player/channels/note_taker/tests/note_records.h"

namespace {

// Builds two seed files, raw and cached, that share a version and roster prefix. Note payloads are
// wrapped in a raw or common-cache record, framed with AddFrame and followed by step frames that
// let the manager run.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// RawRecord is handed a string; building it from iterators keeps zero bytes that a C string would
// stop at.
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

std::vector<uint8_t> Cache(uint32_t time, const std::vector<uint8_t>& payload) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, 0, 0, 0, 0, std::span<const uint8_t>(payload.data(), payload.size()));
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
  std::vector<uint8_t> raw = s;
  AddFrame(raw, 2, RawRecord(1000, Text(NoteRawPayload(5, "\r\nsome text", 3))));
  AddFrame(raw, mgrfuzz::kStep, {});
  AddFrame(raw, 2, RawRecord(2000, Text(NoteRawPayload(0, "x"))));
  AddFrame(raw, mgrfuzz::kStep, {});
  Save(dir + "/raw", raw);
  std::vector<uint8_t> cached = s;
  // The second text holds "]]>", the mark that closes a CDATA section, and ends in blank lines.
  AddFrame(cached, 3, Cache(1000, NoteCachePayload(NoteXml(42, {{"Hello", true}, {"a ]]> b abc\n\n"}}))));
  // No step comes between the two cache records, so a single pass meets both.
  AddFrame(cached, 3, Cache(2000, NoteCachePayload(NoteXml(0, {{"hidden", false, true}, {"shown"}}), false)));
  AddFrame(cached, mgrfuzz::kStep, {});
  Save(dir + "/cached", cached);
  return 0;
}
