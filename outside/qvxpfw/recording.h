// A recording as the player framework stand-in plays it: the channels (id
// and plug-in bundle name), each channel's records in time order, and the
// data files that data requests address. Reader and writer of its file
// format (docs/recording-format.md) are this one class.
//
// Parse checks every count, length and name against the bytes that are
// there and refuses the whole file with a readable error; the object is
// left empty then. Serialize writes what Parse reads back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvxpfw {

struct RecordedRecord {
  uint32_t time = 0;     // play time in milliseconds when it is delivered
  uint32_t sub_code = 0;
  uint32_t kind = 0;     // record kind (1001 ...)
  std::vector<uint8_t> bytes;
};

// Whether a raw (1004) or cache (1009) record carries in its own bytes (a
// u32 at byte 10, where its data length meets its end) the play time its
// header gives.
bool CarriesItsTime(const RecordedRecord& rec);

struct RecordedChannel {
  uint32_t id = 0;
  std::string bundle;  // plain bundle name, loaded from the application folder
  std::vector<RecordedRecord> records;  // time order
  // What the reader left out of the channel's records, and why ("" when
  // nothing): the host names it once.
  std::string damage;
};

struct DataFile {
  uint32_t id = 0;
  std::vector<uint8_t> bytes;
};

class Recording {
 public:
  // "QVXR", then a u16 format version.
  static constexpr uint8_t kMagic[4] = {'Q', 'V', 'X', 'R'};
  static constexpr uint16_t kVersion = 1;
  // Limits of the format, checked on both sides.
  static constexpr size_t kMaxBundleName = 255;
  // Magic, version, flags, channel count, data file count.
  static constexpr size_t kHeaderSize = 4 + 2 + 2 + 4 + 4;
  // Load refuses larger files before reading past the header.
  static constexpr uint64_t kMaxFileSize = uint64_t{512} << 20;
  // Not a play time: the clock can never pass it.
  static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

  // The record kinds and sub codes a record header may carry: any other
  // means the header was read off its place (or damaged).
  static constexpr uint32_t kFirstRecordKind = 1001, kLastRecordKind = 1010;
  static bool IsRecordKind(uint32_t kind) { return kind >= kFirstRecordKind && kind <= kLastRecordKind; }
  static bool IsSubCode(uint32_t sub);

  // True when the bytes start like a recording of any version.
  static bool Sniff(std::span<const uint8_t> bytes);
  // A plain bundle name: 1..kMaxBundleName bytes of UTF-8, no '/', control
  // character (NUL, escape, ..., DEL, U+0080-U+009F) or "..", not "." or "..".
  static bool IsPlainBundleName(const std::string& name);
  // True when bytes start with a whole header this reader can read (magic,
  // version, flags); error says why not.
  static bool CheckHeader(std::span<const uint8_t> bytes, std::string* error);

  // With cut, a file that ends early is taken: every channel, record and
  // data file read whole is kept (and the data file being read, as far as it
  // goes), and cut says where the bytes ended. So is a damaged one: where a
  // record header cannot be one (or a length runs past the end and the
  // layout reads again further on), that channel's records from the last
  // whole one on are dropped (named in its damage) and the channels and
  // data files after it are found again; a data file whose length does not
  // meet the next is dropped. What the reader dropped beyond one channel's
  // records is in notes(). Without cut, or when not one record or data file
  // is whole, it is refused like any damage.
  bool Parse(std::span<const uint8_t> bytes, std::string* error, std::string* cut = nullptr);
  // Reads a regular file: its header is checked first, then its size
  // against max_bytes, then the whole file is parsed. Where a file is no
  // recording or holds nothing playable, error's first line says so in a
  // user's words ("PATH is not a meeting recording", "PATH is cut short
  // after N bytes: nothing in it can be played", "PATH is a pipe, not a
  // meeting recording") and the next one what was found, in the format's
  // terms (failure_text.h); the path is as PathInMessages gives it.
  bool Load(const std::string& path, std::string* error, uint64_t max_bytes = kMaxFileSize,
            std::string* cut = nullptr);
  // False (error set) when the recording breaks a rule Parse checks, so a
  // writer never produces a file the reader refuses.
  bool Serialize(std::vector<uint8_t>& out, std::string* error) const;
  // Writes a temporary file beside path (exclusive, 0600) and renames it.
  bool Save(const std::string& path, std::string* error) const;

  // Building.
  RecordedChannel& AddChannel(uint32_t id, std::string bundle);
  RecordedChannel* FindChannel(uint32_t id);
  const RecordedChannel* FindChannel(uint32_t id) const;
  DataFile& AddDataFile(uint32_t id, std::vector<uint8_t> bytes);
  const DataFile* FindDataFile(uint32_t id) const;
  // Stable sort of every channel's records by time (arrival order kept).
  void SortRecords();
  void Clear();

  const std::vector<RecordedChannel>& channels() const { return channels_; }
  std::vector<RecordedChannel>& channels() { return channels_; }
  const std::vector<DataFile>& data_files() const { return files_; }
  // What Parse dropped that is no one channel's damage (channels lost, a
  // data file dropped), each once.
  const std::vector<std::string>& notes() const { return notes_; }
  // How many channels the file names that Parse kept nothing of (lost in
  // damaged framing, or given an id another channel has); notes() names them.
  uint32_t lost_channels() const { return lost_channels_; }
  // The time of the last record of any channel; 0 without records.
  uint32_t LastRecordTime() const;

 private:
  bool Check(std::string* error) const;
  std::vector<RecordedChannel> channels_;
  std::vector<DataFile> files_;
  std::vector<std::string> notes_;
  uint32_t lost_channels_ = 0;
};

}  // namespace qvxpfw
