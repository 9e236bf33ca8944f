// Writes a few records of the kind a fuzz target reads into its corpus
// folder (named .../fuzz_pse_<kind>_corpus), using our own writers.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

namespace {

// Views the characters without copying them and without the terminating NUL, so B("left") is 4
// bytes. The text must outlive the span; callers here pass literals.
std::span<const uint8_t> B(const char* s) { return {reinterpret_cast<const uint8_t*>(s), strlen(s)}; }

void Write(const std::string& dir, int n, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The user id is derived from the node id, so node 4096 gets user 4097. The user data is stored
// without a terminator, and "" leaves it empty.
CQVXNodeRecord Node(uint32_t id, const char* name, const char* userData) {
  CQVXNodeRecord n;
  n.record.nodeId = id;
  n.record.userId = id + 1;
  n.record.flags = 0x10000;
  strncpy(n.record.name, name, sizeof n.record.name - 1);
  n.userData.assign(userData, userData + strlen(userData));
  return n;
}

// A user record with one entry of two nodes. Both counts in the entry's info are set by hand and
// must be changed together with the node list. It serves as the "user" seed and as a chunk of the
// "mgr_intake" seed.
std::vector<uint8_t> Roster() {
  CPSESendUserPDU user;
  user.SetTimes(1700000000, 0, 60000, 0, 60000);
  CQVXRosterEntry e;
  e.nodes = {Node(4096, "Ann", "<r/>"), Node(8192, "Bob", "")};
  e.info.addedCount = 2;
  e.info.recordsToProcess = 2;
  user.AddEntry(e);
  return QVXPduToBytes(user);
}

std::vector<uint8_t> EventData() {
  std::vector<uint8_t> data;
  AppendFixedEvent(data, 100, B("joined"));
  AppendFixedEvent(data, 300, B("left"));
  return data;
}

// Maps the kind taken from the folder name to its seeds. An unknown kind gives an empty list,
// which main reports as a failure, so a new target needs a branch here.
std::vector<std::vector<uint8_t>> Seeds(const std::string& kind) {
  std::vector<std::vector<uint8_t>> seeds;
  // Both kinds share the same event bytes: "init" wraps them in a record, while "event_list" gets
  // them bare.
  if (kind == "init" || kind == "event_list") {
    CPSESendInitPDU init;
    init.Set(1, 2, true, EventData());
    if (kind == "init") seeds.push_back(QVXPduToBytes(init));
    else seeds.push_back(EventData());
  } else if (kind == "user") {
    seeds.push_back(Roster());
  } else if (kind == "raw") {
    CPSESendRawPDU raw;
    raw.Set(1, 500, 0x40, B("hello"));
    seeds.push_back(QVXPduToBytes(raw));
  } else if (kind == "sync") {
    CPSESendSyncPDU sync;
    sync.Set(0, 42000);
    seeds.push_back(QVXPduToBytes(sync));
  } else if (kind == "cache") {
    CPSESendCachePDU cache;
    cache.Set(6, 7, 8, B("block"));
    seeds.push_back(QVXPduToBytes(cache));
  } else if (kind == "asp") {
    CPSESendASPPDU asp;
    asp.Set(1, 2, 3, 4, B("first"), B("second"));
    seeds.push_back(QVXPduToBytes(asp));
  } else if (kind == "sainfo") {
    CPSESendSAInfoPDU info;
    info.Set(5, B("info"));
    seeds.push_back(QVXPduToBytes(info));
  } else if (kind == "common_cache") {
    CPSESendCommonCachePDU cache;
    cache.Set(1, 300, 0, 10, 20, 30, 4, B("group"));
    seeds.push_back(QVXPduToBytes(cache));
  } else if (kind == "record_version") {
    CPSESendRecordVersionPDU v;
    v.SetVersionString(TNDString("3.0.1"));
    seeds.push_back(QVXPduToBytes(v));
  } else if (kind == "request") {
    CRequestPSERawPDU req;
    // The array length must agree with the count of 2 passed to SetRequestInfo, which gets the
    // array only as a pointer.
    tagReqFileInfo files[2] = {{1, 0, 100}, {2, 50, 60}};
    req.SetRequestInfo(21, 2, files);
    seeds.push_back(QVXPduToBytes(req));
  } else if (kind == "mgr_intake") {
    // Chunks of: u16 kind - 1000, u16 sub code - 2000, u16 length, record.
    auto chunk = [](std::vector<uint8_t>& out, uint16_t kind, uint16_t sub, const std::vector<uint8_t>& rec) {
      // Kind and sub code are stored as offsets: 1004 and 2006 become 4 and 6. The length has 16
      // bits, so a record must stay below 65536 bytes.
      uint16_t v[3] = {static_cast<uint16_t>(kind - 1000), static_cast<uint16_t>(sub - 2000),
                       static_cast<uint16_t>(rec.size())};
      for (uint16_t x : v) {
        // Low byte first: an offset of 10 is written as 0A 00.
        out.push_back(static_cast<uint8_t>(x));
        out.push_back(static_cast<uint8_t>(x >> 8));
      }
      out.insert(out.end(), rec.begin(), rec.end());
    };
    std::vector<uint8_t> all;
    CPSESendRecordVersionPDU v;
    v.SetVersionString(TNDString("3.0"));
    chunk(all, 1010, 2000, QVXPduToBytes(v));
    chunk(all, 1003, 2000, Roster());
    CPSESendInitPDU init;
    init.Set(1, 2, true, EventData());
    chunk(all, 1002, 2000, QVXPduToBytes(init));
    CPSESendRawPDU raw;
    raw.Set(1, 500, 0, B("hello"));
    chunk(all, 1004, 2002, QVXPduToBytes(raw));
    // The same raw record goes in a second time under another sub code, so the two chunks differ
    // only in that field.
    chunk(all, 1004, 2006, QVXPduToBytes(raw));
    seeds.push_back(all);
  }
  return seeds;
}

}  // namespace

// The folder name alone selects what is written: ".../fuzz_pse_user_corpus/" loses its slash, then
// its prefix and ending, and leaves "user". A missing argument or an unfitting name returns 2.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string dir = argv[1];
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare folder name is taken
  // whole.
  std::string base = dir.substr(dir.rfind('/') + 1);
  const std::string prefix = "fuzz_pse_", suffix = "_corpus";
  // The length must exceed the 9 + 7 characters around the kind; this rejects an empty kind and
  // keeps the subtraction below from wrapping.
  if (base.rfind(prefix, 0) != 0 || base.size() <= prefix.size() + suffix.size()) return 2;
  std::string kind = base.substr(prefix.size(), base.size() - prefix.size() - suffix.size());
  int n = 0;
  for (const auto& s : Seeds(kind)) Write(dir, n++, s);
  return n ? 0 : 1;
}
