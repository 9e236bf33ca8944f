#include "tools/qvxrec/share_store.h"

#include <algorithm>
#include <vector>

#include "mediachannels/appshare/as_index_entry.h"
#include "player/channels/common/qvx_pdu.h"

namespace qvxrec {
namespace {

bool Fail(const ShareStoreLine& line, std::string* error, const std::string& why) {
  if (error != nullptr) *error = "line " + std::to_string(line.line_no) + ": share_store: " + why;
  return false;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

}  // namespace

bool RunShareStore(const ShareStoreLine& line, qvxpfw::Recording& rec, std::string* error) {
  std::string why;
  const auto file = line.args.Number("file", 0, &why);
  const auto every = file ? line.args.Number("every", 10000, &why) : std::nullopt;
  const auto end = every ? line.args.Number("end", rec.LastRecordTime(), &why) : std::nullopt;
  if (!end) return Fail(line, error, why);
  if (!line.args.Has("file")) return Fail(line, error, "it needs file=");
  if (*every == 0) return Fail(line, error, "every= is at least 1");
  if (rec.FindDataFile(*file) != nullptr) return Fail(line, error, "file " + std::to_string(*file) + " exists already");
  qvxpfw::RecordedChannel* channel = rec.FindChannel(line.channel);
  if (channel == nullptr) return Fail(line, error, "no channel " + std::to_string(line.channel));
  auto& records = channel->records;
  std::stable_sort(records.begin(), records.end(),
                   [](const qvxpfw::RecordedRecord& a, const qvxpfw::RecordedRecord& b) { return a.time < b.time; });
  struct Stored {
    uint32_t time, offset, id;
  };
  std::vector<Stored> stored;
  std::vector<uint8_t> bytes;
  for (const auto& r : records) {
    if (r.time < line.time || r.kind != QVX_PSE_SEND_CC_RAW_DATA) continue;
    if (bytes.size() + r.bytes.size() > 0xFFFFFFFFu) return Fail(line, error, "the records pass 4 GiB");
    stored.push_back({r.time, static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(stored.size() + 1)});
    Append(bytes, r.bytes);
  }
  if (stored.empty()) return Fail(line, error, "channel " + std::to_string(line.channel) + " has no raw record from then on");
  if (*end < stored.back().time) return Fail(line, error, "end= lies before the last stored record");

  // A data entry per record; after the first record at or past each key
  // frame time, a key frame on it that lists every record before it.
  std::vector<uint8_t> payload;
  uint64_t next_key = uint64_t{line.time} + *every;
  for (size_t k = 0; k < stored.size(); ++k) {
    AsIndexEntry data;
    data.offset = stored[k].offset;
    data.time = stored[k].time;
    data.type = kAsIndexASPData;
    data.data = WriteASPDataIds(stored[k].id, {});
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
