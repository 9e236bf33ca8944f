// The record builders of the recording tool, keyed by the word a script
// line names ("raw", "sync", ...). Each builds one channel record with the
// system's own record classes, so no recording is ever written by hand.
//
// A channel family adds its record kinds with a registration function of
// its own (builders_<family>.cc) listed in RecordBuilderTable::Default().
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qvxrec {

// The key=value arguments of one script line, in order; text= (the rest of
// the line) and hex= give the payload.
class RecordArgs {
 public:
  void Add(std::string key, std::string value) { items_.emplace_back(std::move(key), std::move(value)); }
  bool Has(const std::string& key) const;
  // The last value of key, read as a 32-bit number (decimal or 0x hex);
  // fallback when absent; nullopt (error set) when it is not a number.
  std::optional<uint32_t> Number(const std::string& key, uint32_t fallback, std::string* error) const;
  std::vector<std::string> All(const std::string& key) const;
  // The payload: text= as bytes, or hex= decoded; empty without either.
  std::optional<std::vector<uint8_t>> Payload(std::string* error) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

struct RecordBuilder {
  uint32_t kind = 0;
  // Keys the builder reads (space-separated); others are refused.
  std::string keys;
  std::string help;
  // time is the line's delivery time (the default for time stamps).
  bool (*build)(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out,
                std::string* error) = nullptr;
};

class RecordBuilderTable {
 public:
  // Every builder the tool knows.
  static const RecordBuilderTable& Default();
  // False when the word is taken.
  bool Add(const std::string& word, RecordBuilder builder);
  const RecordBuilder* Find(const std::string& word) const;
  const std::map<std::string, RecordBuilder>& builders() const { return builders_; }

 private:
  std::map<std::string, RecordBuilder> builders_;
};

// Helpers the builders share.
// Sets *error (when given) and answers false.
bool Fail(std::string* error, const std::string& text);
// The last value given for key, or "".
std::string Value(const RecordArgs& args, const std::string& key);
// Reads numbers in turn; after the first bad one (error set) every read
// answers 0 and ok stays false.
struct Numbers {
  const RecordArgs& args;
  std::string* error;
  bool ok = true;
  uint32_t operator()(const char* key, uint32_t fallback) {
    if (!ok) return 0;
    auto v = args.Number(key, fallback, error);
    if (!v) ok = false;
    return v.value_or(0);
  }
};

// Parses "0x1f" or "31".
std::optional<uint32_t> ParseNumber(const std::string& text);
std::optional<std::vector<uint8_t>> ParseHex(const std::string& text);
// The bytes as upper-case hex digits, what ParseHex reads back.
std::string HexText(const std::vector<uint8_t>& bytes);

// Registration functions, one per channel family.
void RegisterCommonRecordBuilders(RecordBuilderTable& table);
void RegisterQaPollRecordBuilders(RecordBuilderTable& table);
void RegisterChatPlistRecordBuilders(RecordBuilderTable& table);
void RegisterFtNoteRecordBuilders(RecordBuilderTable& table);
void RegisterAudioRecordBuilders(RecordBuilderTable& table);
void RegisterDocRecordBuilders(RecordBuilderTable& table);
void RegisterShareRecordBuilders(RecordBuilderTable& table);

// The share record (not yet wrapped in its raw record) that the share
// word builds from a line's keys; nullopt with the error set.
std::optional<std::vector<uint8_t>> BuildShareRecord(const RecordArgs& args, std::string* error);
// The same for the share_send word: the call= values run through one
// send-side context kept for the whole run (asce= names its sender), its
// buffers framed as the share record. ResetShareSender starts afresh.
std::optional<std::vector<uint8_t>> BuildSentShareRecord(const RecordArgs& args, std::string* error);
void ResetShareSender();

}  // namespace qvxrec
