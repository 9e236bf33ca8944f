/*
 * Builds complete records as byte vectors, so tests can feed them to a reader or damage single
 * bytes first. Each record builder fills a record object and serialises it with QVXPduToBytes,
 * which keeps size fields consistent with the content. Node and Entry prepare the nested parts
 * that RosterRecord puts together.
 */
#include "player/channels/common/tests/test_records.h"

#include <cstring>

namespace {
// Borrows the string's bytes, so the string has to live until the record has been written.
// Embedded zero bytes are included.
std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
}  // namespace

std::vector<uint8_t> RawRecord(uint32_t time, const std::string& payload, uint16_t version, uint32_t lead,
                               uint16_t flags) {
  CPSESendRawPDU pdu(version);
  // Set takes the lead value before the time, the reverse of this function's parameters. Both are
  // 32-bit numbers, so a swap would compile unnoticed.
  pdu.Set(lead, time, flags, Bytes(payload));
  return QVXPduToBytes(pdu);
}

std::vector<uint8_t> CacheRecord(uint32_t time, const std::string& payload, uint16_t version) {
  CPSESendCommonCachePDU pdu(version);
  // The constants differ from each other so that offset checks can tell the fields apart; one test
  // expects 11 at offset 16 and 4 at offset 28.
  pdu.Set(0, time, 0, 11, 22, 33, 4, Bytes(payload));
  return QVXPduToBytes(pdu);
}

std::vector<uint8_t> SyncRecord(uint32_t time) {
  CPSESendSyncPDU pdu;
  pdu.Set(0, time);
  return QVXPduToBytes(pdu);
}

std::vector<uint8_t> EventListRecord(const std::vector<std::pair<uint32_t, std::string>>& events, bool end) {
  std::vector<uint8_t> data;
  for (const auto& [time, text] : events) AppendFixedEvent(data, time, Bytes(text));
  CPSESendInitPDU pdu;
  pdu.Set(1, 2, end, data);
  return QVXPduToBytes(pdu);
}

std::vector<uint8_t> VersionRecord(const std::string& text) {
  CPSESendRecordVersionPDU pdu;
  pdu.SetVersionString(TNDString(std::string_view(text)));
  return QVXPduToBytes(pdu);
}

CQVXNodeRecord Node(uint32_t nodeId, uint32_t userId, const std::string& name, uint32_t flags,
                    const std::string& userData) {
  CQVXNodeRecord n;
  n.record.nodeId = nodeId;
  n.record.userId = userId;
  n.record.flags = flags;
  // Copies at most one byte less than the field holds, so a longer name is cut and the last byte
  // is left as it was.
  strncpy(n.record.name, name.c_str(), sizeof n.record.name - 1);
  n.userData.assign(userData.begin(), userData.end());
  n.record.userDataLength = static_cast<uint32_t>(userData.size());
  return n;
}

// The node count always matches the nodes passed in, but the other three counts are stored
// unchecked. Tests use this to claim more records than an entry carries.
CQVXRosterEntry Entry(std::vector<CQVXNodeRecord> nodes, uint16_t added, uint16_t removed, uint16_t total) {
  CQVXRosterEntry e;
  e.nodes = std::move(nodes);
  e.info.nodeRecordCount = static_cast<uint16_t>(e.nodes.size());
  e.info.addedCount = added;
  e.info.removedCount = removed;
  e.info.recordsToProcess = total;
  return e;
}

std::vector<uint8_t> RosterRecord(uint32_t windowStart, uint32_t windowEnd, std::vector<CQVXRosterEntry> entries,
                                  uint32_t baseTime, uint16_t version) {
  CPSESendUserPDU pdu(version);
  pdu.SetTimes(baseTime, 0, 0, windowStart, windowEnd);
  for (auto& e : entries) pdu.AddEntry(std::move(e));
  return QVXPduToBytes(pdu);
}
