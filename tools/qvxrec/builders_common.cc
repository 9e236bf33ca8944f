// Builders for the records every channel kind shares: raw, sync, index,
// event list, roster, common cache and record version.
#include <cstring>

#include "outside/playercontract/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// Turns the key=value words of one script line into the bytes of one channel record. A builder
// reads its numbers through a shared Numbers object, whose ok flag tells whether they all parsed,
// then range-checks them, fetches the payload if it uses one, fills a PDU and serializes it into
// out. out is assigned only as the last step, so a failed line leaves it untouched. Version
// doubles as the ok check for every number read before it, which is why builders call it last; it
// keeps an earlier parse error instead of replacing it. The registration function at the end makes
// the builders reachable by name.
bool Version(Numbers& n, const char* key, uint16_t fallback, uint16_t& out) {
  const uint32_t v = n(key, fallback);
  if (n.ok && v > 0xFFFF) {
    if (n.error != nullptr) *n.error = "version= does not fit 16 bits";
    return false;
  }
  out = static_cast<uint16_t>(v);
  return n.ok;
}

// Builds a raw record whose timestamp is the line's time unless ts= overrides it. The version
// defaults to 1 here, while the roster and cache builders default to 2.
bool BuildRaw(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  uint16_t version = 0;
  const uint32_t lead = n("lead", 0), ts = n("ts", time), flags = n("flags", 0);
  // This is the only test of n.ok in the function, so lead, ts and flags must be read above it.
  if (!Version(n, "version", 1, version)) return false;
  // Checked before the cast below, which would turn 65536 into 0. The comma expression sets the
  // message only when error is not null and then yields false.
  if (flags > 0xFFFF) return (error ? *error = "flags= does not fit 16 bits" : ""), false;
  auto payload = args.Payload(error);
  if (!payload) return false;
  CPSESendRawPDU pdu(version);
  pdu.Set(lead, ts, static_cast<uint16_t>(flags), *payload);
  out = QVXPduToBytes(pdu);
  return true;
}

// Carries two numbers and no payload, so n.ok is the only thing that can fail.
bool BuildSync(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t word = n("word", 0), at = n("synctime", time);
  if (!n.ok) return false;
  CPSESendSyncPDU pdu;
  pdu.Set(word, at);
  out = QVXPduToBytes(pdu);
  return true;
}

// The time parameter is unnamed because this record stores no time. Any nonzero end= counts as
// true, and leaving it out means true as well.
bool BuildInit(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t session = n("session", 0), file = n("file", 0), end = n("end", 1);
  if (!n.ok) return false;
  auto payload = args.Payload(error);
  if (!payload) return false;
  CPSESendInitPDU pdu;
  pdu.Set(session, file, end != 0, *payload);
  out = QVXPduToBytes(pdu);
  return true;
}

// ev=TS:TEXT tokens, then text= as one more event at the line's ts=.
bool BuildEvents(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t session = n("session", 0), file = n("file", 0), end = n("end", 1), ts = n("ts", time);
  if (!n.ok) return false;
  // Stays empty when the line has neither ev= nor text=; the record is still built then.
  std::vector<uint8_t> data;
  for (const std::string& ev : args.All("ev")) {
    const size_t colon = ev.find(':');
    // Without a colon, substr(0, npos) takes the whole token, so this line is valid before the
    // test below rejects it. Only the first colon splits: 1500:Hi:all gives time 1500 and text
    // Hi:all.
    auto at = ParseNumber(ev.substr(0, colon));
    if (colon == std::string::npos || !at) {
      if (error != nullptr) *error = "ev=" + ev + " is not TIME:TEXT";
      return false;
    }
    const std::string text = ev.substr(colon + 1);
    AppendFixedEvent(data, *at, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // An event is added here only when the word is present, so a line of ev= tokens alone gets no
  // extra empty event.
  if (args.Has("text")) {
    auto payload = args.Payload(error);
    if (!payload) return false;
    AppendFixedEvent(data, ts, *payload);
  }
  CPSESendInitPDU pdu;
  pdu.Set(session, file, end != 0, data);
  out = QVXPduToBytes(pdu);
  return true;
}

// node=NODEID:USERID:NAME tokens join in one roster entry.
bool BuildUser(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  uint16_t version = 0;
  const uint32_t token = n("token", 0), start = n("start", 0), end = n("end", 0);
  const uint32_t wstart = n("wstart", 0), wend = n("wend", 0xFFFFFFFF);
  // Reports a bad value in any of the five numbers above too, so it has to follow them.
  if (!Version(n, "version", 2, version)) return false;
  CPSESendUserPDU pdu(version);
  pdu.SetTimes(token, start, end, wstart, wend);
  CQVXRosterEntry entry;
  // The roster time is always the line's own time; there is no key to override it.
  entry.info.rosterTime = time;
  for (const std::string& node : args.All("node")) {
    const size_t a = node.find(':');
    // When the first colon is missing, b becomes npos too. Searching from a + 1 would wrap to 0
    // and start again at the front.
    const size_t b = a == std::string::npos ? a : node.find(':', a + 1);
    auto id = a == std::string::npos ? std::nullopt : ParseNumber(node.substr(0, a));
    // For 7:1001:Ann:B the colons are at 1 and 6, so this takes 6 - 1 - 1 = 4 characters, 1001.
    // The name is all that follows the second colon, Ann:B.
    auto user = b == std::string::npos ? std::nullopt : ParseNumber(node.substr(a + 1, b - a - 1));
    const std::string name = b == std::string::npos ? "" : node.substr(b + 1);
    // The name must be shorter than the field, so the copy below cannot overrun it and at least
    // one byte stays free after the text.
    if (!id || !user || name.size() >= sizeof(GCC_Node_Record::name)) {
      if (error != nullptr) *error = "node=" + node + " is not NODEID:USERID:NAME";
      return false;
    }
    CQVXNodeRecord rec;
    rec.record.nodeId = *id;
    rec.record.userId = *user;
    std::memcpy(rec.record.name, name.data(), name.size());
    entry.nodes.push_back(std::move(rec));
  }
  // The entry's counters are 16 bits wide; a larger list would be cut by the cast below and no
  // longer match nodes.size().
  if (entry.nodes.size() > 0xFFFF) return (error ? *error = "too many nodes" : ""), false;
  const auto count = static_cast<uint16_t>(entry.nodes.size());
  entry.info.nodeRecordCount = count;
  entry.info.recordsToProcess = count;
  entry.info.addedCount = count;
  // A line without node= writes a record that has its times but no roster entry.
  if (count > 0) pdu.AddEntry(std::move(entry));
  out = QVXPduToBytes(pdu);
  return true;
}

// Works like the raw builder, with three 32-bit parameters and one byte-sized one added. The
// payload is fetched only after the numbers have passed.
bool BuildCommonCache(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out,
                      std::string* error) {
  Numbers n{args, error};
  uint16_t version = 0;
  const uint32_t lead = n("lead", 0), ts = n("ts", time), flags = n("flags", 0);
  const uint32_t p1 = n("p1", 0), p2 = n("p2", 0), p3 = n("p3", 0), pb = n("pb", 0);
  if (!Version(n, "version", 2, version)) return false;
  // Both values are narrowed in Set, so they are limited here first: pb= to 255 and flags= to
  // 65535.
  if (flags > 0xFFFF || pb > 0xFF) return (error ? *error = "flags= or pb= too large" : ""), false;
  auto payload = args.Payload(error);
  if (!payload) return false;
  CPSESendCommonCachePDU pdu(version);
  pdu.Set(lead, ts, static_cast<uint16_t>(flags), p1, p2, p3, static_cast<uint8_t>(pb), *payload);
  out = QVXPduToBytes(pdu);
  return true;
}

bool BuildVersion(const RecordArgs& args, uint32_t, std::vector<uint8_t>& out, std::string* error) {
  auto payload = args.Payload(error);
  if (!payload) return false;
  CPSESendRecordVersionPDU pdu;
  // The string is built from pointer and length, since the payload bytes carry no terminator of
  // their own.
  pdu.SetVersionString(TNDString(reinterpret_cast<const char*>(payload->data()), payload->size()));
  out = QVXPduToBytes(pdu);
  return true;
}

}  // namespace

// Ties each script word to its record type, its key list, its help text and its builder. The key
// list repeats the names the builder reads, so a new key has to be added in both places.
void RegisterCommonRecordBuilders(RecordBuilderTable& t) {
  t.Add("raw", {QVX_PSE_SEND_CC_RAW_DATA, "lead ts flags version text hex",
                "raw channel data; ts defaults to the line's time", BuildRaw});
  t.Add("sync", {QVX_PSE_SEND_CC_SYNC_DATA, "word synctime", "play from synctime (default: the line's time)",
                 BuildSync});
  t.Add("init", {QVX_PSE_SEND_CC_INIT_DATA, "session file end text hex", "index record of a media or document channel",
                 BuildInit});
  t.Add("events", {QVX_PSE_SEND_CC_EVENT_DATA, "session file end ts ev text",
                   "event list: ev=TIME:TEXT tokens, then text= at ts", BuildEvents});
  t.Add("user", {QVX_PSE_SEND_CC_USER_DATA, "token start end wstart wend version node",
                 "roster record; node=NODEID:USERID:NAME tokens join at the line's time", BuildUser});
  t.Add("cache", {QVX_PSE_SEND_CC_COMMON_CACHE_DATA, "lead ts flags p1 p2 p3 pb version text hex",
                  "cached channel data with three parameters", BuildCommonCache});
  t.Add("version", {QVX_PSE_SEND_CC_RECORD_VERSION, "text", "recording file version text", BuildVersion});
}

}  // namespace qvxrec
