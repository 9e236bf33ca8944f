// Seeds of the chat manager target (mgr_frames.h), from our own writers: a
// version and a roster, binary name and message records, XML private,
// group and group-information records, raw and cached, and event lists
// among messages, with passes between.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/player/channels/mgr_frames.h"
#include "player/channels/chat/tnd_chat_xml.h"
#include "player/channels/common/tests/test_records.h"

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Wraps a chat payload in a cache record with the given time and group; the remaining numeric
// fields stay 0. The span only borrows the payload, which lives until the bytes have been built.
std::vector<uint8_t> Cache(uint32_t time, const std::string& payload, uint32_t group) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, time, 0, group, 0, 0, 0,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  return QVXPduToBytes(pdu);
}

}  // namespace

// Builds three frame sequences on one common start and saves each under its own name. Frame kinds
// 0 to 3 carry version, roster, raw and cache records; a kStep frame carries no bytes and makes
// the target run the timer and then the parser.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  using mgrfuzz::AddFrame;
  // Each seed copies this start, so the messages that follow meet a manager that has already been
  // given the version and the nodes Ann and Bob.
  std::vector<uint8_t> roster;
  AddFrame(roster, 0, VersionRecord("1.10"));
  AddFrame(roster, 1,
           RosterRecord(0, 10000000, {Entry({Node(4096, 1, "Ann", 0, "<CMgr ver=\"1.0\"/>"), Node(8192, 2, "Bob")}, 2, 0, 2)},
                        1700000000));
  {
    std::vector<uint8_t> s = roster;
    // The name record goes directly before its message, with the same time.
    AddFrame(s, 2, RawRecord(5000, chat_record::WriteNameRecord(1, "Ann", 2, "Bob")));
    AddFrame(s, 2, RawRecord(5000, chat_record::WriteMessageRecord("hello http://example.com/x")));
    AddFrame(s, mgrfuzz::kStep, {});
    // Sent after a step, so this message arrives once the earlier ones have had their pass.
    AddFrame(s, 2, RawRecord(6000, chat_record::WriteMessageRecord("again", true)));
    AddFrame(s, mgrfuzz::kStep, {});
    Save(dir + "/binary", s);
  }
  {
    std::vector<uint8_t> s = roster;
    AddFrame(s, 2, RawRecord(1000, "<chat><mtype>1</mtype><grouphandle>7</grouphandle><groupname>Team</groupname></chat>"));
    // The ids are those of the roster: 4096 is Ann, 8192 is Bob.
    AddFrame(s, 2, RawRecord(2000, "<chat><mtype>2</mtype><sendid>4096</sendid><recid>8192</recid><message>psst</message></chat>"));
    // Group 7 is the handle that the first record of this seed names "Team". The ampersand is
    // escaped to keep the XML well formed.
    AddFrame(s, 3, Cache(3000, "<chat><mtype>3</mtype><sendid>4096</sendid><message>all &amp; one</message></chat>", 7));
    AddFrame(s, mgrfuzz::kStep, {});
    Save(dir + "/xml", s);
  }
  {
    std::vector<uint8_t> s = roster;
    // The event times 4000 and 7000 enclose the messages at 5000, so merging by time has to place
    // them between two events.
    AddFrame(s, mgrfuzz::kEvents, EventListRecord({{4000, "Ann joined"}, {7000, "Bob left"}}, false));
    AddFrame(s, 2, RawRecord(5000, chat_record::WriteNameRecord(1, "Ann", 2, "Bob")));
    AddFrame(s, 2, RawRecord(5000, chat_record::WriteMessageRecord("between the events")));
    AddFrame(s, mgrfuzz::kStep, {});
    AddFrame(s, mgrfuzz::kEvents, EventListRecord({{8000, "recording paused"}}));
    AddFrame(s, mgrfuzz::kStep, {});
    Save(dir + "/events", s);
  }
  return 0;
}
