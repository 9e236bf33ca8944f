#include "tools/qvxrec/share_store.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_share_framing.h"
#include "mediachannels/appshare/as_index_entry.h"
#include "outside/playercontract/qvx_pdu.h"

namespace qvxrec {
namespace {

bool Fail(const ShareStoreLine& line, std::string* error, const std::string& why) {
  if (error != nullptr) *error = "line " + std::to_string(line.line_no) + ": share_store: " + why;
  return false;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A raw record as it is stored: its bitmap cache packets, when it has any,
// go into a raw record of their own with the same stamp, before one of the
// rest. A share record of one plain block is split; a zipped or listed one,
// one whose packets do not add up, and one of caches alone stay whole.
struct Pieces {
  std::vector<uint8_t> caches, rest;
};
std::optional<Pieces> SplitBitmapCaches(const std::vector<uint8_t>& raw) {
  CPSESendRawPDU pdu;
  if (QVXPduFromBytes(pdu, raw.data(), raw.size()) != 1) return std::nullopt;
  const uint8_t* p = pdu.GetData();
  const size_t n = pdu.GetDataLen();
  // u16 0, u16 version (big-endian), then the block: u32 size 0 for a plain run.
  if (n < 8 || p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != kTSShareRecordVersion || Le32(p + 4) != 0)
    return std::nullopt;
  std::vector<uint8_t> caches, rest;
  for (size_t at = 8; at < n;) {
    if (n - at < TSDataPacket::kSize) return std::nullopt;
    const uint32_t length = Le32(p + at + 1);
    if (length < TSDataPacket::kSize || length > n - at) return std::nullopt;
    std::vector<uint8_t>& to = p[at] == TSCacheBitmapOrder::kType ? caches : rest;
    to.insert(to.end(), p + at, p + at + length);
    at += length;
  }
  if (caches.empty() || rest.empty()) return std::nullopt;
  auto wrap = [&](const std::vector<uint8_t>& run) -> std::optional<std::vector<uint8_t>> {
    auto block = TSWritePduBlock(run, false);
    if (!block) return std::nullopt;
    const std::vector<std::vector<uint8_t>> blocks{*block};
    auto record = TSWriteShareRecord(blocks);
    if (!record) return std::nullopt;
    CPSESendRawPDU out(pdu.GetVersion());
    out.Set(pdu.GetLeadWord(), pdu.GetTimeStamp(), pdu.GetFlags(), *record);
    return QVXPduToBytes(out);
  };
  auto first = wrap(caches), second = wrap(rest);
  if (!first || !second) return std::nullopt;
  return Pieces{std::move(*first), std::move(*second)};
}

}  // namespace

bool RunShareStore(const ShareStoreLine& line, qvxpfw::Recording& rec, std::string* error) {
  std::string why;
  const auto file = line.args.Number("file", 0, &why);
  const auto every = file ? line.args.Number("every", 10000, &why) : std::nullopt;
  const auto end = every ? line.args.Number("end", rec.LastRecordTime(), &why) : std::nullopt;
  const auto lost = end ? line.args.Number("lost", 0, &why) : std::nullopt;
  if (!lost) return Fail(line, error, why);
  if (*lost > 1) return Fail(line, error, "lost= is 0 or 1");
  if (!line.args.Has("file")) return Fail(line, error, "it needs file=");
  if (*every == 0) return Fail(line, error, "every= is at least 1");
  if (rec.FindDataFile(*file) != nullptr) return Fail(line, error, "file " + std::to_string(*file) + " exists already");
  qvxpfw::RecordedChannel* channel = rec.FindChannel(line.channel);
  if (channel == nullptr) return Fail(line, error, "no channel " + std::to_string(line.channel));
  auto& records = channel->records;
  std::stable_sort(records.begin(), records.end(),
                   [](const qvxpfw::RecordedRecord& a, const qvxpfw::RecordedRecord& b) { return a.time < b.time; });
  // A stored record, and the cache record stored just before it (id 0:
  // none). Ids count the stored pieces in file order.
  struct Stored {
    uint32_t time, offset, id, cache_offset, cache_id;
  };
  std::vector<Stored> stored;
  std::vector<uint8_t> bytes;
  uint32_t ids = 0;
  auto store = [&](const std::vector<uint8_t>& piece, uint32_t& offset, uint32_t& id) {
    if (bytes.size() + piece.size() > 0xFFFFFFFFu) return false;
    offset = static_cast<uint32_t>(bytes.size());
    id = ++ids;
    Append(bytes, piece);
    return true;
  };
  for (auto& r : records) {
    if (r.time < line.time || r.kind != QVX_PSE_SEND_CC_RAW_DATA) continue;
    Stored s{r.time, 0, 0, 0, 0};
    const std::optional<Pieces> pieces = SplitBitmapCaches(r.bytes);
    if (pieces && !store(pieces->caches, s.cache_offset, s.cache_id))
      return Fail(line, error, "the records pass 4 GiB");
    if (!store(pieces ? pieces->rest : r.bytes, s.offset, s.id)) return Fail(line, error, "the records pass 4 GiB");
    // As after a loss on the way: the channel gets the record without its
    // caches, which only the data file keeps.
    if (pieces && *lost == 1) r.bytes = pieces->rest;
    stored.push_back(s);
  }
  if (stored.empty()) return Fail(line, error, "channel " + std::to_string(line.channel) + " has no raw record from then on");
  if (*end < stored.back().time) return Fail(line, error, "end= lies before the last stored record");

  // A data entry per record, after its cache entry (type 23) when it has
  // one, which it names as the cache it needs; after the first record at or
  // past each key frame time, a key frame on it that lists every record
  // before it (their caches come with them).
  std::vector<uint8_t> payload;
  uint64_t next_key = uint64_t{line.time} + *every;
  for (size_t k = 0; k < stored.size(); ++k) {
    std::vector<uint32_t> needs;
    if (stored[k].cache_id != 0) {
      AsIndexEntry cache;
      cache.offset = stored[k].cache_offset;
      cache.time = stored[k].time;
      cache.type = kAsIndexASPCache;
      cache.data = WriteASPDataIds(stored[k].cache_id, {});
      Append(payload, cache.Write());
      needs.push_back(stored[k].cache_id);
    }
    AsIndexEntry data;
    data.offset = stored[k].offset;
    data.time = stored[k].time;
    data.type = kAsIndexASPData;
    data.data = WriteASPDataIds(stored[k].id, needs);
    Append(payload, data.Write());
    if (k == 0 || stored[k].time < next_key) continue;
    std::vector<uint32_t> before;
    for (size_t j = 0; j < k; ++j) before.push_back(stored[j].id);
    if (before.size() > 0xFFFF) return Fail(line, error, "a key frame would list more than 65535 records");
    AsIndexEntry key;
    key.offset = stored[k].offset;
    key.time = stored[k].time;
    key.type = kAsIndexASPKeyFrame;
    key.value = stored[k].id;
    key.data = WriteASPKeyFrameIds(before);
    Append(payload, key.Write());
    while (next_key <= stored[k].time) next_key += *every;
  }
  Append(payload, {4, 0, 0, 0});  // the end of the entries

  std::vector<uint8_t> table;
  for (uint32_t v : {line.time, *end})
    for (int i = 0; i < 4; ++i) table.push_back(static_cast<uint8_t>(v >> (8 * i)));
  CPSESendSAInfoPDU info;
  info.Set(0, table);
  CPSESendInitPDU index;
  index.Set(0, *file, true, payload);
  // Both come before the session's first record.
  const auto at = std::find_if(records.begin(), records.end(),
                               [&](const qvxpfw::RecordedRecord& r) { return r.time >= line.time; });
  const size_t pos = static_cast<size_t>(at - records.begin());
  records.insert(records.begin() + pos,
                 {qvxpfw::RecordedRecord{line.time, 0, QVX_PSE_SEND_CC_SESSION_INFO_DATA, QVXPduToBytes(info)},
                  qvxpfw::RecordedRecord{line.time, 0, QVX_PSE_SEND_CC_INIT_DATA, QVXPduToBytes(index)}});
  rec.AddDataFile(*file, std::move(bytes));
  return true;
}

}  // namespace qvxrec
