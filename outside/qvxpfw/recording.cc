#include "outside/qvxpfw/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

#include "platform/base/encoding.h"
#include "platform/base/file_io.h"

namespace qvxpfw {
namespace {

// Fixed part of each element, for bounding counts before anything is
// allocated.
constexpr size_t kChannelFixed = 4 + 2 + 4;
constexpr size_t kRecordFixed = 4 + 4 + 4 + 4;
constexpr size_t kFileFixed = 4 + 4;

// A damaged time leaves some records out of order: the most records in
// time order are kept (a time made too large drops that one record, not
// every record after it), the others are dropped and named.
void DropRecordsOutOfOrder(RecordedChannel& ch) {
  std::vector<RecordedRecord>& recs = ch.records;
  if (std::is_sorted(recs.begin(), recs.end(),
                     [](const RecordedRecord& a, const RecordedRecord& b) { return a.time < b.time; }))
    return;
  // The longest run in time order (equal times keep their order): tails[l]
  // is the index ending the best run of length l + 1 found so far.
  std::vector<size_t> tails, before(recs.size(), SIZE_MAX);
  for (size_t i = 0; i < recs.size(); ++i) {
    const auto at = std::upper_bound(tails.begin(), tails.end(), recs[i].time,
                                     [&](uint32_t t, size_t j) { return t < recs[j].time; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> keep(recs.size(), false);
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = before[i]) keep[i] = true;
  std::vector<RecordedRecord> kept;
  kept.reserve(tails.size());
  size_t dropped = 0, first = SIZE_MAX;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (keep[i]) {
      kept.push_back(std::move(recs[i]));
      continue;
    }
    if (first == SIZE_MAX) first = i;
    ++dropped;
  }
  ch.damage = std::to_string(dropped) + (dropped == 1 ? " record" : " records") +
              " out of time order dropped (the first: record " + std::to_string(first) + " at " +
              std::to_string(recs[first].time) + " ms)";
  recs = std::move(kept);
}

bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// Little-endian reads that never pass the end.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  size_t left() const { return b_.size() - pos_; }
  size_t pos() const { return pos_; }
  bool U16(uint16_t& v) {
    if (left() < 2) return false;
    v = static_cast<uint16_t>(b_[pos_] | b_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (left() < 4) return false;
    v = static_cast<uint32_t>(b_[pos_]) | static_cast<uint32_t>(b_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(b_[pos_ + 2]) << 16 | static_cast<uint32_t>(b_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t n, std::span<const uint8_t>& out) {
    if (left() < n) return false;
    out = b_.subspan(pos_, n);
    pos_ += n;
    return true;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

void PutU16(std::vector<uint8_t>& o, uint16_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutBytes(std::vector<uint8_t>& o, std::span<const uint8_t> b) {
  o.insert(o.end(), b.begin(), b.end());
}

// Appends bytes read from fd until out holds total bytes or the file ends.
std::string At(const Cursor& c) { return " at byte " + std::to_string(c.pos()); }

}  // namespace

bool Recording::Sniff(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof(kMagic) && std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) == 0;
}

bool Recording::IsPlainBundleName(const std::string& name) {
  if (name.empty() || name.size() > kMaxBundleName || name == "." || name == "..") return false;
  // Names reach the terminal and the trace: UTF-8 only (no lone byte
  // 0x80-0x9F an 8-bit terminal reads as a control) and no control
  // character, C0, DEL or C1 (U+0080-U+009F, bytes C2 80-C2 9F).
  if (!platform::text::IsValidUtf8(name)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto u = static_cast<unsigned char>(name[i]);
    if (u < 0x20 || u == 0x7F || u == '/') return false;
    if (u == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return name.find("..") == std::string::npos;
}

bool Recording::CheckHeader(std::span<const uint8_t> bytes, std::string* error) {
  if (!Sniff(bytes)) return Fail(error, "not a recording (no QVXR magic)");
  Cursor c(bytes.subspan(sizeof(kMagic)));
  uint16_t version = 0, flags = 0;
  uint32_t channel_count = 0, file_count = 0;
  if (!c.U16(version) || !c.U16(flags) || !c.U32(channel_count) || !c.U32(file_count)) {
    return Fail(error, "truncated recording: the header is cut short");
  }
  if (version != kVersion) {
    return Fail(error, "recording format version " + std::to_string(version) +
                           " is not supported (this player reads " + std::to_string(kVersion) + ")");
  }
  if (flags != 0) return Fail(error, "recording header has unknown flags");
  return true;
}

bool Recording::Parse(std::span<const uint8_t> bytes, std::string* error, std::string* cut) {
  Clear();
  Recording r;
  if (!CheckHeader(bytes, error)) return false;
  // Past magic, version and flags, to the two counts CheckHeader saw there.
  Cursor c(bytes);
  std::span<const uint8_t> skip;
  c.Bytes(kHeaderSize - 8, skip);
  uint32_t channel_count = 0, file_count = 0;
  c.U32(channel_count);
  c.U32(file_count);
  // Where the bytes end early: refused, or (when the caller takes a file
  // cut short) what is complete is kept and the cut described.
  size_t records_read = 0;
  const auto cut_short = [&](std::string what, size_t from) {
    what = "truncated recording: " + what + " at byte " + std::to_string(from) + " is cut short";
    if (cut == nullptr || (records_read == 0 && r.files_.empty())) return Fail(error, std::move(what));
    *cut = std::move(what);
    *this = std::move(r);
    return true;
  };
  if (cut == nullptr && channel_count > c.left() / kChannelFixed) {
    return Fail(error, "truncated recording: " + std::to_string(channel_count) +
                           " channels cannot fit in the file");
  }
  std::set<uint32_t> ids;
  for (uint32_t i = 0; i < channel_count; ++i) {
    RecordedChannel ch;
    uint16_t name_len = 0;
    std::span<const uint8_t> name;
    const size_t channel_at = c.pos();
    if (!c.U32(ch.id) || !c.U16(name_len) || !c.Bytes(name_len, name)) {
      return cut_short("channel " + std::to_string(i), channel_at);
    }
    ch.bundle.assign(name.begin(), name.end());
    if (!IsPlainBundleName(ch.bundle)) {
      return Fail(error, "channel " + std::to_string(ch.id) +
                             " names a bundle that is not a plain name" + At(c));
    }
    if (!ids.insert(ch.id).second) {
      return Fail(error, "channel id " + std::to_string(ch.id) + " appears twice");
    }
    uint32_t record_count = 0;
    const size_t count_at = c.pos();
    if (!c.U32(record_count)) {
      return cut_short("the record count of channel " + std::to_string(ch.id), count_at);
    }
    if (cut == nullptr && record_count > c.left() / kRecordFixed) {
      return Fail(error, "truncated recording: the records of channel " + std::to_string(ch.id) +
                             " cannot fit in the file" + At(c));
    }
    ch.records.reserve(std::min<size_t>(record_count, c.left() / kRecordFixed));
    for (uint32_t k = 0; k < record_count; ++k) {
      RecordedRecord rec;
      uint32_t len = 0;
      std::span<const uint8_t> data;
      const size_t record_at = c.pos();
      if (!c.U32(rec.time) || !c.U32(rec.sub_code) || !c.U32(rec.kind) || !c.U32(len) ||
          !c.Bytes(len, data)) {
        DropRecordsOutOfOrder(ch);
        r.channels_.push_back(std::move(ch));
        return cut_short("record " + std::to_string(k) + " of channel " + std::to_string(r.channels_.back().id),
                         record_at);
      }
      if (rec.time == kNoTime) {
        return Fail(error, "record " + std::to_string(k) + " of channel " + std::to_string(ch.id) + ": time " +
                               std::to_string(rec.time) + " is not a play time in ms");
      }
      rec.bytes.assign(data.begin(), data.end());
      ch.records.push_back(std::move(rec));
      ++records_read;
    }
    DropRecordsOutOfOrder(ch);
    r.channels_.push_back(std::move(ch));
  }
  if (cut == nullptr && file_count > c.left() / kFileFixed) {
    return Fail(error, "truncated recording: " + std::to_string(file_count) +
                           " data files cannot fit in the file");
  }
  std::set<uint32_t> file_ids;
  for (uint32_t i = 0; i < file_count; ++i) {
    DataFile f;
    uint32_t len = 0;
    std::span<const uint8_t> data;
    const size_t file_at = c.pos();
    if (!c.U32(f.id) || !c.U32(len)) return cut_short("data file " + std::to_string(i), file_at);
    if (!file_ids.insert(f.id).second) {
      return Fail(error, "data file id " + std::to_string(f.id) + " appears twice");
    }
    if (!c.Bytes(len, data)) {
      // What is there is kept: the records that need the rest find it missing.
      const size_t there = c.left();
      c.Bytes(there, data);
      f.bytes.assign(data.begin(), data.end());
      r.files_.push_back(std::move(f));
      return cut_short("data file " + std::to_string(r.files_.back().id) + " (" + std::to_string(there) + " of its " +
                           std::to_string(len) + " bytes there)",
                       file_at);
    }
    f.bytes.assign(data.begin(), data.end());
    r.files_.push_back(std::move(f));
  }
  if (c.left() != 0) {
    return Fail(error, std::to_string(c.left()) + " stray bytes after the last data file");
  }
  *this = std::move(r);
  return true;
}

bool Recording::Load(const std::string& path, std::string* error, uint64_t max_bytes, std::string* cut) {
  Clear();
  std::vector<uint8_t> bytes;
  platform::FileReadError read_error;
  // The header first: a file that is no recording is refused whatever its size.
  const auto check_header = [](std::span<const uint8_t> head, std::string* why) { return CheckHeader(head, why); };
  if (!platform::ReadFile(path, max_bytes, bytes, &read_error, kHeaderSize, check_header)) {
    using Kind = platform::FileReadError::Kind;
    switch (read_error.kind) {
      case Kind::kOpen:
        return Fail(error, "cannot open " + path + ": " + std::strerror(read_error.error_number));
      case Kind::kNotRegular:
        return Fail(error, path + " is not a regular file");
      case Kind::kHead:
        return Fail(error, path + ": " + read_error.why);
      case Kind::kTooLarge:
        return Fail(error, path + ": " + std::to_string(read_error.size) + " bytes is larger than the " +
                               std::to_string(max_bytes) + " bytes a recording may hold");
      case Kind::kGrew:
        return Fail(error, path + ": the file grew past the " + std::to_string(max_bytes) +
                               " bytes a recording may hold");
      default:
        return Fail(error, "cannot read " + path + ": " + std::strerror(read_error.error_number));
    }
  }
  std::string why;
  if (!Parse(bytes, &why, cut)) return Fail(error, path + ": " + why);
  return true;
}

bool Recording::Check(std::string* error) const {
  std::set<uint32_t> ids;
  for (const RecordedChannel& ch : channels_) {
    if (!IsPlainBundleName(ch.bundle)) {
      return Fail(error, "channel " + std::to_string(ch.id) + ": \"" + ch.bundle +
                             "\" is not a plain bundle name");
    }
    if (!ids.insert(ch.id).second) return Fail(error, "channel id " + std::to_string(ch.id) + " appears twice");
    if (ch.records.size() > UINT32_MAX) return Fail(error, "too many records");
    uint32_t last = 0;
    for (const RecordedRecord& rec : ch.records) {
      if (rec.time == kNoTime) return Fail(error, "a record of channel " + std::to_string(ch.id) + " has no play time");
      if (rec.time < last) {
        return Fail(error, "records of channel " + std::to_string(ch.id) + " are not in time order");
      }
      last = rec.time;
      if (rec.bytes.size() > UINT32_MAX) return Fail(error, "a record is too large");
    }
  }
  std::set<uint32_t> file_ids;
  for (const DataFile& f : files_) {
    if (!file_ids.insert(f.id).second) return Fail(error, "data file id " + std::to_string(f.id) + " appears twice");
    if (f.bytes.size() > UINT32_MAX) return Fail(error, "a data file is too large");
  }
  if (channels_.size() > UINT32_MAX || files_.size() > UINT32_MAX) return Fail(error, "too many entries");
  return true;
}

bool Recording::Serialize(std::vector<uint8_t>& out, std::string* error) const {
  if (!Check(error)) return false;
  out.clear();
  PutBytes(out, kMagic);
  PutU16(out, kVersion);
  PutU16(out, 0);
  PutU32(out, static_cast<uint32_t>(channels_.size()));
  PutU32(out, static_cast<uint32_t>(files_.size()));
  for (const RecordedChannel& ch : channels_) {
    PutU32(out, ch.id);
    PutU16(out, static_cast<uint16_t>(ch.bundle.size()));
    PutBytes(out, std::span(reinterpret_cast<const uint8_t*>(ch.bundle.data()), ch.bundle.size()));
    PutU32(out, static_cast<uint32_t>(ch.records.size()));
    for (const RecordedRecord& rec : ch.records) {
      PutU32(out, rec.time);
      PutU32(out, rec.sub_code);
      PutU32(out, rec.kind);
      PutU32(out, static_cast<uint32_t>(rec.bytes.size()));
      PutBytes(out, rec.bytes);
    }
  }
  for (const DataFile& f : files_) {
    PutU32(out, f.id);
    PutU32(out, static_cast<uint32_t>(f.bytes.size()));
    PutBytes(out, f.bytes);
  }
  return true;
}

bool Recording::Save(const std::string& path, std::string* error) const {
  std::vector<uint8_t> bytes;
  if (!Serialize(bytes, error)) return false;
  return platform::WriteFileAtomically(path, bytes, 0600, error);
}

RecordedChannel& Recording::AddChannel(uint32_t id, std::string bundle) {
  RecordedChannel ch;
  ch.id = id;
  ch.bundle = std::move(bundle);
  channels_.push_back(std::move(ch));
  return channels_.back();
}

RecordedChannel* Recording::FindChannel(uint32_t id) {
  for (RecordedChannel& ch : channels_) {
    if (ch.id == id) return &ch;
  }
  return nullptr;
}

const RecordedChannel* Recording::FindChannel(uint32_t id) const {
  return const_cast<Recording*>(this)->FindChannel(id);
}

DataFile& Recording::AddDataFile(uint32_t id, std::vector<uint8_t> bytes) {
  files_.push_back(DataFile{id, std::move(bytes)});
  return files_.back();
}

const DataFile* Recording::FindDataFile(uint32_t id) const {
  for (const DataFile& f : files_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

void Recording::SortRecords() {
  for (RecordedChannel& ch : channels_) {
    std::stable_sort(ch.records.begin(), ch.records.end(),
                     [](const RecordedRecord& a, const RecordedRecord& b) { return a.time < b.time; });
  }
}

void Recording::Clear() {
  channels_.clear();
  files_.clear();
}

uint32_t Recording::LastRecordTime() const {
  uint32_t last = 0;
  for (const RecordedChannel& ch : channels_) {
    if (!ch.records.empty()) last = std::max(last, ch.records.back().time);
  }
  return last;
}

}  // namespace qvxpfw
