#include "outside/qvxpfw/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/qvxpfw/failure_text.h"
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
  if (!ch.damage.empty()) ch.damage += "; ";
  ch.damage += std::to_string(dropped) + (dropped == 1 ? " record" : " records") +
              " out of time order dropped (the first: record " + std::to_string(first) + " at " +
              std::to_string(recs[first].time) + " ms)";
  recs = std::move(kept);
}

bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// A reader's message about the file with the file named: "PATH is ..."
// where it says "the file is ...", else "PATH: ...".
std::string Named(const std::string& path, const std::string& why) {
  constexpr std::string_view kSubject = "the file ";
  if (why.rfind(kSubject, 0) == 0) return path + " " + why.substr(kSubject.size());
  return path + ": " + why;
}

// Little-endian reads that never pass the end.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  size_t left() const { return b_.size() - pos_; }
  size_t pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = std::min(pos, b_.size()); }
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

std::string Where(size_t at) { return " at byte " + std::to_string(at); }
std::string At(const Cursor& c) { return Where(c.pos()); }

// A record header no writer makes: its kind or sub code is none a record
// carries ("" when both are).
std::string RecordHeaderFault(uint32_t sub_code, uint32_t kind) {
  if (!Recording::IsRecordKind(kind)) return "kind " + std::to_string(kind) + " is none of 1001-1010";
  if (!Recording::IsSubCode(sub_code)) return "sub code " + std::to_string(sub_code) + " is none a record carries";
  return "";
}

void AddDamage(RecordedChannel& ch, const std::string& what) {
  if (!ch.damage.empty()) ch.damage += "; ";
  ch.damage += what;
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Looks for where the layout reads again after a damaged stretch, without
// keeping anything: from a position, some channels and then the data file
// table running exactly to the end of the file. A stretch of payload that
// reads that way by chance has to hold a record header with a known kind
// and sub code and lengths that meet the end to the byte, so a false find
// is rare. The work is bounded: a file built to make every byte look like
// a start gives up, and what follows counts as lost.
class TailSearch {
 public:
  explicit TailSearch(std::span<const uint8_t> b) : b_(b) {}

  // Whether `files` data files, none empty, run from at exactly to the end,
  // none with an id of used nor (unless repeats) one id twice.
  bool FilesToEnd(size_t at, uint32_t files, const std::set<uint32_t>& used, bool repeats = false) {
    size_t p = at;
    for (uint32_t i = 0; i < files; ++i) {
      if (!Spend() || b_.size() - p < kFileFixed) return false;
      const uint32_t len = ReadU32(b_, p + 4);
      // An empty file is no evidence: any four zero bytes read as its length.
      if (len == 0 || len > b_.size() - p - kFileFixed) return false;
      p += kFileFixed + len;
    }
    if (p != b_.size()) return false;
    std::set<uint32_t> ids;
    for (p = at; p != b_.size(); p += kFileFixed + ReadU32(b_, p + 4)) {
      const uint32_t id = ReadU32(b_, p);
      if (used.count(id) != 0 || (!ids.insert(id).second && !repeats)) return false;
    }
    return true;
  }

  // Whether a channel reads whole at p (every record header one, every
  // length within the file); p moves past it, last_record to where its last
  // record starts (SIZE_MAX without records).
  bool WholeChannel(size_t& p, size_t& last_record) { return Channel(p, &last_record); }

  // Whether exactly `channels` channels and then `files` data files read
  // from at to the end (at least one of them).
  bool ReadsOnFrom(size_t at, uint32_t channels, uint32_t files) {
    static const std::set<uint32_t> kNone;
    if (channels + uint64_t{files} == 0) return false;
    size_t p = at;
    for (uint32_t n = 0; n < channels; ++n) {
      if (!Channel(p)) return false;
    }
    return FilesToEnd(p, files, kNone);
  }

  // From start on, the first position from which at most `channels`
  // channels and then `files` data files read to the end. A channel or data
  // file there under an id already read counts: the reading names it lost
  // for its id.
  // A find of nothing at all (no channel, no data file) only counts when
  // the layout expects nothing more and the damage was a bad header, not a
  // cut.
  bool Find(size_t start, uint32_t channels, uint32_t files, bool is_cut, size_t& at, uint32_t& found) {
    static const std::set<uint32_t> kNone;
    for (size_t q = start; q <= b_.size() && budget_ > 0; ++q) {
      uint32_t n = 0;
      size_t p = q;
      for (;;) {
        if (FilesToEnd(p, files, kNone, true) && (n + files > 0 || (!is_cut && channels == 0))) {
          at = q;
          found = n;
          return true;
        }
        if (n == channels || !Channel(p)) break;
        ++n;
      }
    }
    return false;
  }

 private:
  bool Spend() { return budget_ > 0 && --budget_ >= 0; }

  // Whether a channel reads whole at p; p moves past it.
  bool Channel(size_t& p, size_t* last_record = nullptr) {
    if (!Spend() || b_.size() - p < kChannelFixed) return false;
    const size_t name_len = static_cast<size_t>(b_[p + 4] | b_[p + 5] << 8);
    if (name_len == 0 || name_len > Recording::kMaxBundleName || b_.size() - p - kChannelFixed < name_len) return false;
    const std::string name(reinterpret_cast<const char*>(b_.data() + p + 6), name_len);
    if (!Recording::IsPlainBundleName(name)) return false;
    size_t at = p + 6 + name_len;
    const uint32_t count = ReadU32(b_, at);
    at += 4;
    if (count > (b_.size() - at) / kRecordFixed) return false;
    size_t last = SIZE_MAX;
    for (uint32_t k = 0; k < count; ++k) {
      if (!Spend() || b_.size() - at < kRecordFixed) return false;
      const uint32_t time = ReadU32(b_, at), sub = ReadU32(b_, at + 4), kind = ReadU32(b_, at + 8);
      const uint32_t len = ReadU32(b_, at + 12);
      if (time == Recording::kNoTime || !Recording::IsRecordKind(kind) || !Recording::IsSubCode(sub)) return false;
      if (len > b_.size() - at - kRecordFixed) return false;
      last = at;
      at += kRecordFixed + len;
    }
    p = at;
    if (last_record != nullptr) *last_record = last;
    return true;
  }

  std::span<const uint8_t> b_;
  int64_t budget_ = int64_t{1} << 26;
};

// Where the records of a channel whose header reads stop reading whole:
// the byte at fault, why, whether it is a length past the end (a cut) and
// the last record read whole (SIZE_MAX: none).
struct LostDuplicate {
  size_t at = 0;
  std::string why;
  std::string what;  // the part at fault, for a cut
  bool is_cut = false;
  size_t last_record = SIZE_MAX;
};
LostDuplicate ReadLostDuplicate(std::span<const uint8_t> b, size_t channel_at, size_t head) {
  LostDuplicate out;
  size_t at = channel_at + head;
  const std::string channel = " of the channel at byte " + std::to_string(channel_at);
  const auto past_end = [&](const std::string& what, const std::string& part) {
    out.at = at;
    out.is_cut = true;
    out.why = what + Where(at) + channel + " runs past the end";
    out.what = part + channel;
    return out;
  };
  if (b.size() - at < 4) return past_end("the record count", "the record count");
  const uint32_t count = ReadU32(b, at);
  at += 4;
  for (uint32_t k = 0; k < count; ++k) {
    const std::string header = "the header of record " + std::to_string(k);
    const std::string part = "record " + std::to_string(k);
    if (b.size() - at < kRecordFixed) return past_end(header, part);
    const uint32_t time = ReadU32(b, at), sub = ReadU32(b, at + 4), kind = ReadU32(b, at + 8);
    std::string fault = RecordHeaderFault(sub, kind);
    if (fault.empty() && time == Recording::kNoTime) fault = "time " + std::to_string(time) + " is not a play time";
    if (!fault.empty()) {
      out.at = at;
      out.why = header + Where(at) + channel + " cannot be one (" + fault + ")";
      return out;
    }
    if (ReadU32(b, at + 12) > b.size() - at - kRecordFixed) {
      // Its header reads: its length is the suspect.
      out.last_record = at;
      return past_end(header, part);
    }
    out.last_record = at;
    at += kRecordFixed + ReadU32(b, at + 12);
  }
  // Every record reads: the channel is whole (not asked for).
  out.at = at;
  return out;
}

// The one channel lost between from and to where the layout was found
// again, when the file still tells it: a channel header at some byte there
// whose records, taken by their lengths, end exactly at to, one of them a
// header that cannot be one. Its words, the first of them naming it as an
// id given twice when an earlier channel has its id; empty when no such
// header is there (the loss is then counted).
std::vector<std::string> NameSkippedChannel(std::span<const uint8_t> b, size_t from, size_t to,
                                            const std::set<uint32_t>& ids) {
  constexpr size_t kMaxLook = size_t{1} << 24;
  for (size_t p = from; p + kChannelFixed + 1 <= to && p < from + kMaxLook; ++p) {
    const size_t name_len = static_cast<size_t>(b[p + 4] | b[p + 5] << 8);
    if (name_len == 0 || name_len > Recording::kMaxBundleName || to - p < kChannelFixed + name_len) continue;
    const std::string name(reinterpret_cast<const char*>(b.data() + p + 6), name_len);
    if (!Recording::IsPlainBundleName(name)) continue;
    size_t at = p + 6 + name_len;
    const uint32_t count = ReadU32(b, at);
    at += 4;
    if (count > (to - at) / kRecordFixed) continue;
    std::string fault;
    uint32_t k = 0;
    for (; k < count && to - at >= kRecordFixed; ++k) {
      const uint32_t len = ReadU32(b, at + 12);
      if (fault.empty()) {
        std::string why = RecordHeaderFault(ReadU32(b, at + 4), ReadU32(b, at + 8));
        if (why.empty() && ReadU32(b, at) == Recording::kNoTime) why = "time 4294967295 is not a play time";
        if (!why.empty()) {
          fault = "the header of record " + std::to_string(k) + Where(at) + " of the channel at byte " +
                  std::to_string(p) + " cannot be one (" + why + ")";
        }
      }
      if (len > to - at - kRecordFixed) break;
      at += kRecordFixed + len;
    }
    if (k != count || at != to || fault.empty()) continue;
    const uint32_t id = ReadU32(b, p);
    const std::string what = "the channel at byte " + std::to_string(p) + " (" + name + ", " + std::to_string(count) +
                             (count == 1 ? " record" : " records") + ") is lost";
    if (ids.count(id) != 0) return {"channel id " + std::to_string(id) + " appears twice: " + what, fault};
    return {"channel " + std::to_string(id) + ": " + what + ": " + fault};
  }
  return {};
}

// How far from where a damaged length led the data file table is looked
// for again.
constexpr size_t kResyncWindow = 4096;

// Appends the data files from at to the end, which TailSearch found whole.
void ReadFilesFrom(std::span<const uint8_t> b, size_t at, std::vector<DataFile>& files) {
  for (size_t p = at; p != b.size(); p += kFileFixed + ReadU32(b, p + 4)) {
    const auto data = b.subspan(p + kFileFixed, ReadU32(b, p + 4));
    files.push_back(DataFile{ReadU32(b, p), std::vector<uint8_t>(data.begin(), data.end())});
  }
}

// The data file table did not read to the end: file_at holds where each
// file's header was read, the last where reading stopped (a header that
// runs past the end, an id given twice, or stray bytes after the last
// file). The file whose length led there is the first suspect, then the
// one being read, then two before them. Where the files after a suspect
// read exactly to the end from some later byte, the suspect is dropped and
// named, and those files are read from there; otherwise false, files left
// as they are. Files are looked for before `limit` only.
bool FindFilesAgain(std::span<const uint8_t> b, std::vector<DataFile>& files, std::vector<std::string>& notes,
                    const std::vector<size_t>& file_at, uint32_t file_count, size_t limit) {
  const size_t stop = file_at.size() - 1;
  TailSearch search(b);
  for (const size_t s : {stop - 1, stop, stop - 2, stop - 3}) {
    if (s >= file_count || s >= file_at.size() || s + 1 >= file_count) continue;
    const auto after = static_cast<uint32_t>(file_count - s - 1);
    std::set<uint32_t> kept;
    for (size_t i = 0; i < s && i < files.size(); ++i) kept.insert(files[i].id);
    // Past the suspect's header (only its length may lie), and where the
    // reading went on after it, give or take a few damaged bytes: payload
    // that reads as a header and a length (a string's count and bytes)
    // ending at a real header is common further off.
    size_t from = file_at[s] + kFileFixed, to = b.size();
    if (s + 1 < file_at.size()) {
      from = std::max(from, file_at[s + 1] - std::min(file_at[s + 1], kResyncWindow));
      to = std::min(to, file_at[s + 1] + kResyncWindow);
    }
    for (size_t q = from; q <= to && q < limit && q + kFileFixed * after <= b.size(); ++q) {
      if (!search.FilesToEnd(q, after, kept)) continue;
      const std::string id = b.size() - file_at[s] >= 4 ? std::to_string(ReadU32(b, file_at[s])) : "?";
      notes.push_back("data file " + id + " at byte " + std::to_string(file_at[s]) +
                      " dropped: its length does not meet the next data file, found again at byte " + std::to_string(q));
      files.resize(std::min(files.size(), s));
      ReadFilesFrom(b, q, files);
      return true;
    }
  }
  return false;
}

// A record far past every other channel's last one is a damaged time (a
// header read off its place, a time field overwritten): a play would run
// to it for hours. The tail of the channel that reaches furthest is judged
// by three rules (JudgeTail), and what one of them refuses is dropped and
// named, until none refuses anything, so what the reader keeps is what
// the writer accepts.
constexpr uint32_t kPastTheEndSlackMs = 3600 * 1000;
uint64_t PastTheEndBound(uint32_t others_last) { return uint64_t{others_last} * 2 + kPastTheEndSlackMs; }
// A record that carries no time of its own may run on past the others as
// long as its channel's records before it do, but not this much further
// than both they and the others reach: the whole length of the others, and
// ten minutes at least.
constexpr uint32_t kUnboundedGapMinMs = 10 * 60 * 1000;
uint32_t UnboundedGap(uint32_t others_last) { return std::max(others_last, kUnboundedGapMinMs); }

// The channel reaching furthest and the furthest any other reaches; false
// with fewer than two channels holding records.
bool Furthest(const std::vector<RecordedChannel>& chs, size_t& furthest, uint32_t& others_last) {
  size_t with_records = 0;
  furthest = SIZE_MAX;
  for (size_t i = 0; i < chs.size(); ++i) {
    if (chs[i].records.empty()) continue;
    ++with_records;
    if (furthest == SIZE_MAX || chs[i].records.back().time > chs[furthest].records.back().time) furthest = i;
  }
  if (with_records < 2) return false;
  others_last = 0;
  for (size_t i = 0; i < chs.size(); ++i) {
    if (i != furthest && !chs[i].records.empty()) others_last = std::max(others_last, chs[i].records.back().time);
  }
  return true;
}

// Raw and cache records carry in their own bytes the play time they belong
// to (the text channels order and show by it; a recorder writes the
// header's time there): a u32 at byte 10, after the u16 version and the
// u32 size. They count as such only where their data length meets their
// end. nullopt for any other kind. A sync record's time at that place is
// not its own: it tells the channel where to play from, which may be
// another time.
constexpr uint32_t kRawRecord = 1004, kCacheRecord = 1009;
std::optional<uint32_t> CarriedTime(const RecordedRecord& rec) {
  const std::vector<uint8_t>& b = rec.bytes;
  size_t fixed = 0;
  switch (rec.kind) {
    case kRawRecord: fixed = 20; break;
    case kCacheRecord: fixed = 33; break;
    default: return std::nullopt;
  }
  if (b.size() < fixed || ReadU32(b, fixed - 4) != b.size() - fixed) return std::nullopt;
  return ReadU32(b, 10);
}

// Whether a record past every other channel's end (so that its header time
// alone sets where the recording ends) carries a time of its own that is
// not its header's: one of the two is damaged, and the header's would make
// the play run on past the recording.
bool TimedPastTheEnd(const RecordedRecord& rec, uint32_t others_last) {
  if (rec.time <= others_last) return false;
  const std::optional<uint32_t> carried = CarriedTime(rec);
  return carried && *carried != rec.time;
}

}  // namespace

bool CarriesItsTime(const RecordedRecord& rec) {
  const std::optional<uint32_t> carried = CarriedTime(rec);
  return carried && *carried == rec.time;
}

namespace {

// What the rules refuse of the furthest channel's records: those from keep
// on (keep == the record count when nothing), and why.
struct Tail {
  enum Why { kKept, kCarried, kUnbounded, kHour } why = kKept;
  size_t keep = 0;
};

Tail JudgeTail(const std::vector<RecordedRecord>& recs, uint32_t others_last) {
  const size_t n = recs.size();
  size_t keep = n;
  while (keep > 0 && TimedPastTheEnd(recs[keep - 1], others_last)) --keep;
  if (keep < n) return {Tail::kCarried, keep};
  // The last records past the others' end that no time of their own
  // vouches for: where one lies far past both the record before it and the
  // others' end, it and those after it are damaged.
  size_t run = n;
  while (run > 0 && recs[run - 1].time > others_last && !CarriesItsTime(recs[run - 1])) --run;
  for (size_t j = run; j < n; ++j) {
    const uint32_t before = j > 0 ? std::max(others_last, recs[j - 1].time) : others_last;
    if (recs[j].time - before > UnboundedGap(others_last)) return {Tail::kUnbounded, j};
  }
  while (keep > 0 && recs[keep - 1].time > PastTheEndBound(others_last)) --keep;
  if (keep < n) return {Tail::kHour, keep};
  return {Tail::kKept, n};
}

void DropRecordsPastTheEnd(std::vector<RecordedChannel>& chs) {
  size_t i = 0;
  uint32_t others_last = 0;
  while (Furthest(chs, i, others_last)) {
    std::vector<RecordedRecord>& recs = chs[i].records;
    const Tail tail = JudgeTail(recs, others_last);
    if (tail.why == Tail::kKept) return;
    const size_t keep = tail.keep, dropped = recs.size() - keep;
    std::string first = "record " + std::to_string(keep) + " at " + std::to_string(recs[keep].time) + " ms";
    if (tail.why == Tail::kCarried) {
      first += " carries the time " + std::to_string(*CarriedTime(recs[keep])) + " ms";
    } else if (tail.why == Tail::kUnbounded && keep > 0) {
      first += ", the one before it at " + std::to_string(recs[keep - 1].time) + " ms";
    }
    AddDamage(chs[i], std::to_string(dropped) + (dropped == 1 ? " record" : " records") +
                          " past the recording's end dropped (the first: " + first + "; the other channels end by " +
                          std::to_string(others_last) + " ms)");
    recs.resize(keep);
  }
}

}  // namespace

bool Recording::IsSubCode(uint32_t sub) {
  return sub == 0 || sub == QVX_PFW_SUBCODE_RENDER_OFF || sub == QVX_PFW_SUBCODE_LAST_OF_DELIVERY ||
         sub == QVX_PFW_SUBCODE_RENDER_ON || sub == QVX_PFW_SUBCODE_END_OF_DATA;
}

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
  // The first line in a user's words, the detail on the next (Load names
  // the file where it says "the file").
  if (!Sniff(bytes)) {
    return Fail(error, std::string("the file is not a meeting recording\n") +
                           (bytes.empty() ? "it is empty" : "it does not start with the QVXR magic"));
  }
  Cursor c(bytes.subspan(sizeof(kMagic)));
  uint16_t version = 0, flags = 0;
  uint32_t channel_count = 0, file_count = 0;
  if (!c.U16(version) || !c.U16(flags) || !c.U32(channel_count) || !c.U32(file_count)) {
    return Fail(error, "the file is cut short after " + std::to_string(bytes.size()) +
                           " bytes: nothing in it can be played\nits header is cut short");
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
  const bool taking = cut != nullptr;
  // Where the bytes end early: refused, or (when the caller takes a file
  // cut short) what is complete is kept and the cut described.
  size_t records_read = 0;
  const auto finish = [&](Recording& done) {
    for (RecordedChannel& ch : done.channels_) DropRecordsOutOfOrder(ch);
    DropRecordsPastTheEnd(done.channels_);
    *this = std::move(done);
    return true;
  };
  // The channels whose headers the cut left out are lost with it: the one
  // the file still names (`named`, its records' count cut away) by its id
  // and bundle, the `after` others counted.
  const auto cut_short = [&](std::string what, size_t from, uint32_t after = 0, const std::string& named = "") {
    what += " at byte " + std::to_string(from) + " is cut short";
    if (cut == nullptr) return Fail(error, "truncated recording: " + what);
    if (records_read == 0 && r.files_.empty()) {
      return Fail(error, "the file is cut short after " + std::to_string(bytes.size()) +
                             " bytes: nothing in it can be played\n" + what);
    }
    *cut = "truncated recording: " + what;
    if (!named.empty()) {
      r.notes_.push_back(named + " is lost: the cut leaves none of its records");
      ++r.lost_channels_;
    }
    if (after > 0) {
      r.notes_.push_back(std::to_string(after) + (after == 1 ? " channel" : " channels") + " after the cut lost");
      r.lost_channels_ += after;
    }
    return finish(r);
  };
  if (!taking && channel_count > c.left() / kChannelFixed) {
    return Fail(error, "truncated recording: " + std::to_string(channel_count) +
                           " channels cannot fit in the file");
  }
  std::set<uint32_t> ids;
  // Of each channel kept: its record count and how many channel headers
  // were still to come after its own.
  std::vector<uint32_t> counts, headers_after;
  // The last record read whole (its channel's index in r.channels_, its
  // index there and where it starts): its length is the first suspect when
  // the header after it cannot be one. The last record of a channel lost
  // for its id is the suspect as well, but it has nothing kept to drop:
  // channel is then how many channels were kept before it, headers how
  // many channel headers came after it.
  struct Last {
    size_t at = SIZE_MAX;
    size_t channel = 0, record = 0;
    bool lost = false;
    uint32_t headers = 0;
    bool Kept() const { return at != SIZE_MAX && !lost; }
    size_t ChannelsBefore() const { return lost ? channel : channel + 1; }
  } last;
  uint32_t channels_left = channel_count;
  bool files_lost = false;
  // A header that cannot be one, or a length that runs past the end, at
  // byte at. Without taking, the file is refused. Taking it, the records
  // from the last whole one on are dropped and the rest of the layout is
  // found again after it: the cursor goes there (true). Where it is not
  // found, a cut keeps what came before it (as any cut) and a bad header
  // drops everything after the last whole record.
  // A record's header at fault names its channel (`owner`, its index in
  // r.channels_) when that one keeps it, even with no record before it to
  // suspect.
  enum class Lost { kResumed, kCut, kEnded };
  const auto lose = [&](bool is_cut, const std::string& why, size_t at, uint32_t remaining,
                        size_t owner = SIZE_MAX) -> Lost {
    const size_t from = last.at != SIZE_MAX ? last.at : at;
    const size_t kept_channels = last.at != SIZE_MAX ? last.ChannelsBefore() : r.channels_.size();
    if (last.Kept()) remaining = headers_after[last.channel];
    if (last.lost) remaining = last.headers;
    std::set<uint32_t> kept_ids;
    for (size_t i = 0; i < kept_channels; ++i) kept_ids.insert(r.channels_[i].id);
    TailSearch search(bytes);
    size_t q = 0;
    uint32_t found = 0;
    // The suspect's header is taken as it reads (only its length may lie):
    // what comes after it starts past it.
    const size_t look_from = last.at != SIZE_MAX ? last.at + kRecordFixed : at + 1;
    const bool again = search.Find(look_from, remaining, file_count, is_cut, q, found);
    if (!again && is_cut) return Lost::kCut;
    r.channels_.resize(kept_channels);
    counts.resize(kept_channels);
    headers_after.resize(kept_channels);
    ids = std::move(kept_ids);
    if (last.Kept()) {
      RecordedChannel& ch = r.channels_[last.channel];
      ch.records.resize(last.record);
      AddDamage(ch, "records from byte " + std::to_string(from) + " on dropped: " + why + "; " +
                        std::to_string(ch.records.size()) + " of its " + std::to_string(counts[last.channel]) +
                        " records kept");
    } else if (last.at == SIZE_MAX && owner < kept_channels) {
      RecordedChannel& ch = r.channels_[owner];
      ch.records.clear();
      AddDamage(ch, "records from byte " + std::to_string(from) + " on dropped: " + why + "; 0 of its " +
                        std::to_string(counts[owner]) + " records kept");
    } else {
      r.notes_.push_back(why);
    }
    records_read = 0;
    for (const RecordedChannel& ch : r.channels_) records_read += ch.records.size();
    last = Last{};
    if (!again) {
      r.notes_.push_back("the channels and data files after byte " + std::to_string(from) +
                         " are lost: their layout is not found again");
      files_lost = true;
      r.lost_channels_ += remaining;
      channels_left = 0;
      return Lost::kEnded;
    }
    if (found < remaining) {
      r.lost_channels_ += remaining - found;
      // One channel lost there is named where its header and lengths still
      // read, else counted.
      std::vector<std::string> named;
      if (remaining - found == 1) named = NameSkippedChannel(bytes, look_from, q, ids);
      if (named.empty()) {
        r.notes_.push_back(std::to_string(remaining - found) + (remaining - found == 1 ? " channel" : " channels") +
                           " between byte " + std::to_string(from) + " and byte " + std::to_string(q) + " lost");
      }
      for (std::string& n : named) r.notes_.push_back(std::move(n));
    }
    c.Seek(q);
    channels_left = found;
    return Lost::kResumed;
  };
  while (channels_left > 0) {
    --channels_left;
    const uint32_t i = channel_count - channels_left - 1;
    RecordedChannel ch;
    uint16_t name_len = 0;
    std::span<const uint8_t> name;
    const size_t channel_at = c.pos();
    if (!c.U32(ch.id) || !c.U16(name_len) || !c.Bytes(name_len, name)) {
      if (!taking) return cut_short("channel " + std::to_string(i), channel_at);
      const Lost l = lose(true, "the header of channel " + std::to_string(i) + Where(channel_at) + " runs past the end",
                          channel_at, channels_left + 1);
      if (l == Lost::kCut) return cut_short("channel " + std::to_string(i), channel_at, channels_left + 1);
      continue;
    }
    ch.bundle.assign(name.begin(), name.end());
    std::string bad;
    if (!IsPlainBundleName(ch.bundle)) {
      bad = "channel " + std::to_string(ch.id) + " names a bundle that is not a plain name";
    } else if (ids.count(ch.id) != 0) {
      bad = "channel id " + std::to_string(ch.id) + " appears twice";
    }
    uint32_t record_count = 0;
    const size_t count_at = c.pos();
    const bool count_read = bad.empty() && c.U32(record_count);
    if (!taking && bad.empty() && count_read && record_count > c.left() / kRecordFixed) {
      return Fail(error, "truncated recording: the records of channel " + std::to_string(ch.id) +
                             " cannot fit in the file" + At(c));
    }
    if (!bad.empty()) {
      if (!taking) return Fail(error, bad + (bad.find("twice") == std::string::npos ? At(c) : ""));
      // A header and records that read whole under an id another channel
      // has: the framing holds, only that channel is lost (the host plays
      // one channel an id). The channels around it stay whole.
      size_t end = channel_at, last_record = SIZE_MAX;
      if (ids.count(ch.id) != 0 && TailSearch(bytes).WholeChannel(end, last_record)) {
        const uint32_t n = ReadU32(bytes, channel_at + 6 + name_len);
        r.notes_.push_back("channel id " + std::to_string(ch.id) + " appears twice: the channel at byte " +
                           std::to_string(channel_at) + " (" + ch.bundle + ", " + std::to_string(n) +
                           (n == 1 ? " record" : " records") + ") is lost");
        ++r.lost_channels_;
        // Counted here: a later loss does not count it again.
        for (uint32_t& after : headers_after) --after;
        // Its last length is now the first suspect, not a kept record's.
        last = Last{};
        if (last_record != SIZE_MAX) last = Last{last_record, r.channels_.size(), 0, true, channels_left};
        c.Seek(end);
        continue;
      }
      if (ids.count(ch.id) != 0 && IsPlainBundleName(ch.bundle)) {
        // Its header reads, its records do not: it is lost for its id all
        // the same, and the framing is lost inside it. The last of its
        // records that read whole is the suspect (nothing kept is dropped
        // for it), else the header at fault itself.
        const LostDuplicate dup = ReadLostDuplicate(bytes, channel_at, 6 + name_len);
        std::string records;
        if (const size_t count_at = channel_at + 6 + name_len; bytes.size() - count_at >= 4) {
          const uint32_t n = ReadU32(bytes, count_at);
          records = ", " + std::to_string(n) + (n == 1 ? " record" : " records");
        }
        r.notes_.push_back("channel id " + std::to_string(ch.id) + " appears twice: the channel at byte " +
                           std::to_string(channel_at) + " (" + ch.bundle + records + ") is lost");
        ++r.lost_channels_;
        for (uint32_t& after : headers_after) --after;
        last = Last{};
        if (dup.last_record != SIZE_MAX) last = Last{dup.last_record, r.channels_.size(), 0, true, channels_left};
        const Lost l = lose(dup.is_cut, dup.why, dup.at, channels_left);
        if (l == Lost::kCut) return cut_short(dup.what, dup.at, channels_left);
        continue;
      }
      lose(false, "the header of channel " + std::to_string(i) + Where(channel_at) + " cannot be one (" + bad + ")",
           channel_at, channels_left + 1);
      continue;
    }
    if (!count_read) {
      const std::string what = "the record count of channel " + std::to_string(ch.id);
      if (!taking) return cut_short(what, count_at);
      if (lose(true, what + Where(count_at) + " runs past the end", channel_at, channels_left + 1) == Lost::kCut) {
        return cut_short(what, count_at, channels_left, "channel " + std::to_string(ch.id) + " (" + ch.bundle + ")");
      }
      continue;
    }
    ids.insert(ch.id);
    ch.records.reserve(std::min<size_t>(record_count, c.left() / kRecordFixed));
    const size_t index = r.channels_.size();
    r.channels_.push_back(std::move(ch));
    counts.push_back(record_count);
    headers_after.push_back(channels_left);
    RecordedChannel* cur = &r.channels_.back();
    for (uint32_t k = 0; k < record_count; ++k) {
      RecordedRecord rec;
      uint32_t len = 0;
      std::span<const uint8_t> data;
      const size_t record_at = c.pos();
      const bool head = c.U32(rec.time) && c.U32(rec.sub_code) && c.U32(rec.kind) && c.U32(len);
      const std::string fault = head ? RecordHeaderFault(rec.sub_code, rec.kind) : "";
      if (head && fault.empty() && rec.time == kNoTime) {
        return Fail(error, "record " + std::to_string(k) + " of channel " + std::to_string(cur->id) + ": time " +
                               std::to_string(rec.time) + " is not a play time in ms");
      }
      if (!head || !fault.empty() || !c.Bytes(len, data)) {
        const std::string where = "record " + std::to_string(k) + " of channel " + std::to_string(cur->id);
        if (!taking) {
          if (!fault.empty()) return Fail(error, where + ": " + fault + " (not a record header) at byte " +
                                                     std::to_string(record_at));
          return cut_short(where, record_at);
        }
        const bool is_cut = fault.empty();
        // Records cut out with the channel's count kept: the channels
        // after it and the data files read on exactly from where its
        // records should be. Its count lied, not a length before it: what
        // came before stays whole, and a channel left with none of its
        // records is lost, named by its id.
        const std::string header = "the header of record " + std::to_string(k) + Where(record_at);
        const std::string why = is_cut ? header + " runs past the end" : header + " cannot be one (" + fault + ")";
        if (TailSearch(bytes).ReadsOnFrom(record_at, channels_left, file_count)) {
          const std::string missing = why + ", and the channels and data files after it read from there";
          c.Seek(record_at);
          if (k > 0) {
            AddDamage(*cur, "records from byte " + std::to_string(record_at) + " on missing: " + missing + "; " +
                                std::to_string(k) + " of its " + std::to_string(record_count) + " records kept");
            break;
          }
          r.notes_.push_back("channel " + std::to_string(cur->id) + " at byte " + std::to_string(channel_at) + " (" +
                             cur->bundle + ", " + std::to_string(record_count) +
                             (record_count == 1 ? " record" : " records") + ") is lost: " + missing);
          ++r.lost_channels_;
          ids.erase(cur->id);
          r.channels_.pop_back();
          counts.pop_back();
          headers_after.pop_back();
          for (uint32_t& after : headers_after) --after;
          break;
        }
        // A header that reads but whose length runs past the end: that
        // length is the suspect, not the one before it.
        if (head && is_cut) last = Last{record_at, index, cur->records.size()};
        const Lost l = lose(is_cut, why, record_at, channels_left, index);
        if (l == Lost::kCut) return cut_short(where, record_at, channels_left);
        break;
      }
      rec.bytes.assign(data.begin(), data.end());
      cur->records.push_back(std::move(rec));
      last = Last{record_at, index, cur->records.size() - 1};
      ++records_read;
    }
  }
  if (files_lost) {
    if (records_read == 0) return Fail(error, "not one record is whole: " + r.notes_.front());
    return finish(r);
  }
  if (!taking && file_count > c.left() / kFileFixed) {
    return Fail(error, "truncated recording: " + std::to_string(file_count) +
                           " data files cannot fit in the file");
  }
  std::set<uint32_t> file_ids;
  std::vector<size_t> file_at;
  // Where the table does not read to the end, the last record's length is
  // the first suspect (a table read off its place can seem to read for a
  // file or two): when the whole table reads from a later byte, that
  // channel's records from it on are dropped as for a header that cannot
  // be one. Otherwise a data file is the suspect.
  //
  // A table that stops on a length running past the end is what a cut
  // leaves: the table is then looked for only before that file's bytes.
  // Inside them, payload that reads as headers and lengths meeting the cut
  // is found by chance (a payload of length-prefixed blocks reads so at
  // every block's end).
  const auto files_again = [&](bool past_end) {
    const size_t limit = past_end ? file_at.back() + kFileFixed : bytes.size();
    if (file_count > 0 && last.at != SIZE_MAX && last.ChannelsBefore() == r.channels_.size()) {
      static const std::set<uint32_t> kNone;
      TailSearch search(bytes);
      // A table found again that meets a header the reading passed says
      // the record's length was right: the damage lies in the table.
      const auto meets_read = [&](size_t q) {
        for (size_t p = q; p != bytes.size(); p += kFileFixed + ReadU32(bytes, p + 4)) {
          if (std::find(file_at.begin(), file_at.end(), p) != file_at.end()) return true;
        }
        return false;
      };
      const size_t from = std::max(last.at + kRecordFixed, file_at[0] - std::min(file_at[0], kResyncWindow));
      for (size_t q = from; q <= file_at[0] + kResyncWindow && q < limit && q + kFileFixed * file_count <= bytes.size();
           ++q) {
        if (!search.FilesToEnd(q, file_count, kNone) || meets_read(q)) continue;
        const std::string table =
            "the data file table" + Where(file_at[0]) + " does not read (found again at byte " + std::to_string(q) + ")";
        if (last.lost) {
          r.notes_.push_back(table);
        } else {
          RecordedChannel& ch = r.channels_[last.channel];
          ch.records.resize(last.record);
          AddDamage(ch, "records from byte " + std::to_string(last.at) + " on dropped: " + table + "; " +
                            std::to_string(ch.records.size()) + " of its " + std::to_string(counts[last.channel]) +
                            " records kept");
        }
        r.files_.clear();
        ReadFilesFrom(bytes, q, r.files_);
        return true;
      }
    }
    return FindFilesAgain(bytes, r.files_, r.notes_, file_at, file_count, limit);
  };
  for (uint32_t i = 0; i < file_count; ++i) {
    DataFile f;
    uint32_t len = 0;
    std::span<const uint8_t> data;
    const size_t at = c.pos();
    file_at.push_back(at);
    if (!c.U32(f.id) || !c.U32(len)) {
      // Bytes that end where a header would start are what a cut leaves:
      // inside a payload of length-prefixed blocks a "table" meeting that
      // end is found by chance, and would drop a whole file.
      if (!taking || at == bytes.size() || !files_again(false)) {
        return cut_short("data file " + std::to_string(i), at);
      }
      return finish(r);
    }
    if (!file_ids.insert(f.id).second) {
      if (!taking) return Fail(error, "data file id " + std::to_string(f.id) + " appears twice");
      // The table reads to the end from it, ids given twice aside: the
      // framing holds, and only this file is lost (data requests address a
      // file by its id: the first one under it is kept).
      if (TailSearch(bytes).FilesToEnd(at, file_count - i, {}, true)) {
        c.Bytes(len, data);
        r.notes_.push_back("data file id " + std::to_string(f.id) + " appears twice: the data file at byte " +
                           std::to_string(at) + " (" + std::to_string(len) + (len == 1 ? " byte" : " bytes") +
                           ") is lost");
        continue;
      }
      if (!files_again(false)) {
        r.notes_.push_back("the data files from byte " + std::to_string(at) + " on are lost: data file id " +
                           std::to_string(f.id) + " appears twice");
      }
      return finish(r);
    }
    if (!c.Bytes(len, data)) {
      if (taking && files_again(true)) return finish(r);
      // What is there is kept: the records that need the rest find it missing.
      const size_t there = c.left();
      c.Bytes(there, data);
      f.bytes.assign(data.begin(), data.end());
      r.files_.push_back(std::move(f));
      return cut_short("data file " + std::to_string(r.files_.back().id) + " (" + std::to_string(there) + " of its " +
                           std::to_string(len) + " bytes there)",
                       at);
    }
    f.bytes.assign(data.begin(), data.end());
    r.files_.push_back(std::move(f));
  }
  if (c.left() != 0) {
    const std::string stray = std::to_string(c.left()) + " stray bytes after the last data file";
    if (!taking) return Fail(error, stray);
    file_at.push_back(c.pos());
    if (!files_again(false)) r.notes_.push_back(stray + " ignored");
  }
  return finish(r);
}

bool Recording::Load(const std::string& file, std::string* error, uint64_t max_bytes, std::string* cut) {
  Clear();
  std::vector<uint8_t> bytes;
  platform::FileReadError read_error;
  // The header first: a file that is no recording is refused whatever its size.
  const auto check_header = [](std::span<const uint8_t> head, std::string* why) { return CheckHeader(head, why); };
  if (!platform::ReadFile(file, max_bytes, bytes, &read_error, kHeaderSize, check_header)) {
    const std::string path = PathInMessages(file);
    using Kind = platform::FileReadError::Kind;
    switch (read_error.kind) {
      case Kind::kOpen:
        return Fail(error, "cannot open " + path + ": " + std::strerror(read_error.error_number));
      case Kind::kNotRegular: {
        // What it is instead, in a user's words; the format's terms after.
        std::error_code ec;
        const char* what = "";
        switch (std::filesystem::status(file, ec).type()) {
          case std::filesystem::file_type::directory:
            return Fail(error, path + " is a folder, not a meeting recording");
          case std::filesystem::file_type::fifo: what = "a pipe"; break;
          case std::filesystem::file_type::character:
          case std::filesystem::file_type::block: what = "a device"; break;
          case std::filesystem::file_type::socket: what = "a socket"; break;
          default: return Fail(error, path + " is not a meeting recording\nit is not a regular file");
        }
        return Fail(error, path + " is " + what + ", not a meeting recording\nit is not a regular file");
      }
      case Kind::kHead:
        return Fail(error, Named(path, read_error.why));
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
  if (!Parse(bytes, &why, cut)) return Fail(error, Named(PathInMessages(file), why));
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
      if (const std::string fault = RecordHeaderFault(rec.sub_code, rec.kind); !fault.empty()) {
        return Fail(error, "a record of channel " + std::to_string(ch.id) + ": " + fault);
      }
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
  size_t furthest = 0;
  uint32_t others_last = 0;
  if (!Furthest(channels_, furthest, others_last)) return true;
  const RecordedChannel& ch = channels_[furthest];
  const std::string channel = "channel " + std::to_string(ch.id);
  switch (JudgeTail(ch.records, others_last).why) {
    case Tail::kKept:
      break;
    case Tail::kCarried:
      return Fail(error, channel + ": its last record runs past the others' end at a time it does not carry");
    case Tail::kUnbounded:
      return Fail(error, channel + ": a record without a time of its own lies more than " +
                             std::to_string(UnboundedGap(others_last)) +
                             " ms past both the record before it and the others' end");
    case Tail::kHour:
      return Fail(error, channel + " runs more than " + std::to_string(kPastTheEndSlackMs / 60000) +
                             " minutes past twice the others' end");
  }
  return true;
}

bool Recording::Serialize(std::vector<uint8_t>& out, std::string* error) const {
  if (!Check(error)) return false;
  out.assign(std::begin(kMagic), std::end(kMagic));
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
  notes_.clear();
  lost_channels_ = 0;
}

uint32_t Recording::LastRecordTime() const {
  uint32_t last = 0;
  for (const RecordedChannel& ch : channels_) {
    if (!ch.records.empty()) last = std::max(last, ch.records.back().time);
  }
  return last;
}

}  // namespace qvxpfw
