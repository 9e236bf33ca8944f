/*
 * Holds the arguments of a script line, the table from a word to its record builder, and the
 * number and hex parsers. Failure is an empty optional or false, with a text in error when the
 * caller passed one. A key may be repeated, and the lookups differ in which one counts: Number and
 * Value take the last, Payload the first, and All returns them in order.
 */
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {

// True also for key= with an empty value, which Value cannot tell from a missing key.
bool RecordArgs::Has(const std::string& key) const {
  for (const auto& [k, v] : items_) {
    if (k == key) return true;
  }
  return false;
}

// Each occurrence is parsed, so page=1 page=2 gives 2, but page=x page=2 fails although the last
// one is good. An absent key gives the fallback.
std::optional<uint32_t> RecordArgs::Number(const std::string& key, uint32_t fallback,
                                           std::string* error) const {
  std::optional<uint32_t> value = fallback;
  for (const auto& [k, v] : items_) {
    if (k != key) continue;
    value = ParseNumber(v);
    if (!value) {
      if (error != nullptr) *error = key + "=" + v + " is not a 32-bit number";
      return std::nullopt;
    }
  }
  return value;
}

std::vector<std::string> RecordArgs::All(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : items_) {
    if (k == key) out.push_back(v);
  }
  return out;
}

std::optional<std::vector<uint8_t>> RecordArgs::Payload(std::string* error) const {
  if (Has("text") && Has("hex")) {
    if (error != nullptr) *error = "give text= or hex=, not both";
    return std::nullopt;
  }
  for (const auto& [k, v] : items_) {
    if (k == "text") return std::vector<uint8_t>(v.begin(), v.end());
    if (k == "hex") {
      auto bytes = ParseHex(v);
      if (!bytes && error != nullptr) *error = "hex=" + v + " is not an even run of hex digits";
      return bytes;
    }
  }
  // With neither key given the payload is empty, which is not an error.
  return std::vector<uint8_t>();
}

// A word already in the table keeps its first builder, and the result is false.
bool RecordBuilderTable::Add(const std::string& word, RecordBuilder builder) {
  return builders_.emplace(word, std::move(builder)).second;
}

const RecordBuilder* RecordBuilderTable::Find(const std::string& word) const {
  auto it = builders_.find(word);
  return it == builders_.end() ? nullptr : &it->second;
}

const RecordBuilderTable& RecordBuilderTable::Default() {
  static const RecordBuilderTable table = [] {
    RecordBuilderTable t;
    // One line per channel family.
    RegisterCommonRecordBuilders(t);
    RegisterQaPollRecordBuilders(t);
    RegisterChatPlistRecordBuilders(t);
    RegisterFtNoteRecordBuilders(t);
    RegisterAudioRecordBuilders(t);
    RegisterDocRecordBuilders(t);
    RegisterShareRecordBuilders(t);
    return t;
  }();
  return table;
}

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string Value(const RecordArgs& args, const std::string& key) {
  auto all = args.All(key);
  return all.empty() ? std::string() : all.back();
}

// Reads decimal, or hex after 0x: "010" is 10, "0x10" is 16, and "0x" alone fails on its x. Signs
// and blanks are refused.
std::optional<uint32_t> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  size_t i = 0;
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  }
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    v = v * base + d;
    // Tested after each digit, so v fits 32 bits before the next multiplication and the 64-bit sum
    // cannot overflow.
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

std::string HexText(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * bytes.size());
  for (uint8_t v : bytes) {
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    // The prefix makes ParseNumber read both characters as hex digits, so "0A" gives 10 and a
    // stray sign is refused. Empty text gives an empty list, not a failure.
    auto v = ParseNumber("0x" + text.substr(i, 2));
    if (!v) return std::nullopt;
    out.push_back(static_cast<uint8_t>(*v));
  }
  return out;
}

}  // namespace qvxrec
