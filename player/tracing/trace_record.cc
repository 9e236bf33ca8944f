/*
 * Builds the little-endian trace format and reads it back; both sides use the same literal
 * offsets, so a layout change must be made in both. BuildRecord measures the texts first, then
 * writes the header and the fields behind it. ParseTraceFile compares the file header with a
 * freshly built one, then steps from record to record by the length ParseRecord reports. No state
 * is kept between calls.
 */
#include "player/tracing/trace_record.h"

#include <cstring>

namespace tndtrace {
namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Field width of a text, terminator included, capped at limit.
size_t FieldWidth(const char* s, size_t limit) {
  // The scan stops at limit, so an unterminated text is never read beyond it. With limit 128, a
  // 127-character name gives 128, and a 200-character one also gives 128, keeping its first 127
  // characters.
  const size_t n = strnlen(s, limit);
  return n + 1 < limit ? n + 1 : limit;
}

// Copies a text into a field of the given width, terminator last.
void PutField(uint8_t* p, const char* s, size_t width) {
  // The width must come from FieldWidth on the same text, or the copy could run past its end. A
  // width of 0 would wrap around, so BuildRecord skips an absent sub-module.
  memcpy(p, s, width - 1);
  p[width - 1] = 0;
}

bool AllZero(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// A terminated text that fills [begin, end) exactly.
std::optional<std::string> FieldText(const uint8_t* begin, const uint8_t* end) {
  if (end <= begin || end[-1] != 0) return std::nullopt;
  const size_t n = strnlen(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
  // An earlier NUL makes n too small, so a range holding two texts is refused. ParseRecord relies
  // on that to detect a sub-module.
  if (n != static_cast<size_t>(end - begin) - 1) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(begin), n);
}

}  // namespace

void BuildFileHeader(uint8_t (&out)[kFileHeaderSize]) {
  // Bytes not set below stay zero, and IsValidFileHeader compares them too, so they are part of
  // the format.
  memset(out, 0, sizeof out);
  memcpy(out, "TNDT", 4);
  Put16(out + 4, 0xFEFF);
  out[6] = 3;
  out[7] = 2;
  Put16(out + 8, kFileHeaderSize);
  Put16(out + 10, 1);
  Put32(out + 28, kFileHeaderSize);
  Put32(out + 32, kFileHeaderSize);
}

bool IsValidFileHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize) return false;
  uint8_t expected[kFileHeaderSize];
  BuildFileHeader(expected);
  return memcmp(bytes.data(), expected, kFileHeaderSize) == 0;
}

size_t BuildRecord(uint8_t* out, const RecordStamp& stamp, const char* module,
                   const char* submodule, const char* text) {
  if (module == nullptr) module = kDefaultModule;
  if (text == nullptr) text = "";
  const size_t m = FieldWidth(module, kMaxNameField);
  const size_t s = submodule != nullptr ? FieldWidth(submodule, kMaxNameField) : 0;
  const size_t t = FieldWidth(text, kMaxTextField);
  const size_t used = kRecordHeaderSize + m + s + t;
  // Rounds up to a multiple of 4. The default module (11 bytes with terminator), no sub-module and
  // the text "abc" (4) give 48 + 11 + 4 = 63, so length is 64 with one padding byte.
  const size_t length = (used + 3) & ~size_t{3};

  // The buffer may hold old bytes, and ParseRecord rejects a record whose reserved header bytes
  // are not zero.
  memset(out, 0, kRecordHeaderSize);
  Put16(out + 0, static_cast<uint16_t>(length));
  out[2] = 3;
  out[6] = 4;
  Put32(out + 8, stamp.level);
  Put32(out + 12, stamp.pid);
  Put32(out + 16, stamp.thread_id);
  Put32(out + 24, stamp.seconds);
  Put16(out + 28, stamp.milliseconds);
  Put16(out + 30, kRecordHeaderSize);
  // Without a sub-module its offset names the module's terminator, an empty text.
  Put16(out + 32, static_cast<uint16_t>(s != 0 ? kRecordHeaderSize + m : kRecordHeaderSize + m - 1));
  Put16(out + 34, static_cast<uint16_t>(kRecordHeaderSize + m + s));

  PutField(out + kRecordHeaderSize, module, m);
  if (s != 0) PutField(out + kRecordHeaderSize + m, submodule, s);
  PutField(out + kRecordHeaderSize + m + s, text, t);
  memset(out + used, 0, length - used);
  return length;
}

std::optional<TraceRecord> ParseRecord(std::span<const uint8_t> bytes, size_t* length) {
  if (bytes.size() < kRecordHeaderSize) return std::nullopt;
  const uint8_t* p = bytes.data();
  const size_t len = Get16(p);
  // The extra 2 are the terminators of an empty module and an empty text. Checking len against the
  // input here keeps the later offsets inside the span.
  if (len < kRecordHeaderSize + 2 || len > bytes.size() || len % 4 != 0) return std::nullopt;
  if (p[2] != 3 || p[6] != 4 || !AllZero(p + 3, 3) || p[7] != 0 || !AllZero(p + 20, 4) ||
      !AllZero(p + 36, 12)) {
    return std::nullopt;
  }
  const size_t module_at = Get16(p + 30);
  const size_t sub_at = Get16(p + 32);
  const size_t text_at = Get16(p + 34);
  if (module_at != kRecordHeaderSize || sub_at < module_at || text_at <= sub_at || text_at >= len) {
    return std::nullopt;
  }
  // The text ends at its terminator; what follows up to len is padding.
  const void* nul = memchr(p + text_at, 0, len - text_at);
  if (nul == nullptr) return std::nullopt;
  const size_t text_end = static_cast<const uint8_t*>(nul) - p + 1;
  if (len - text_end > 3 || !AllZero(p + text_end, len - text_end)) return std::nullopt;

  TraceRecord record;
  record.stamp.level = Get32(p + 8);
  record.stamp.pid = Get32(p + 12);
  record.stamp.thread_id = Get32(p + 16);
  record.stamp.seconds = Get32(p + 24);
  record.stamp.milliseconds = Get16(p + 28);
  std::optional<std::string> text = FieldText(p + text_at, p + text_end);
  if (!text || text_end - text_at > kMaxTextField) return std::nullopt;
  record.text = std::move(*text);
  // Without a sub-module its offset is the module's own terminator; an empty
  // sub-module cannot be read that way, as the module would end twice.
  std::optional<std::string> module;
  // For the default module alone, sub_at is 58 and text_at 59, and bytes 48 to 58 read as one
  // text. With an empty sub-module they are 59 and 60; the range then holds two NULs, FieldText
  // refuses it, and the two-field branch below takes over.
  if (sub_at + 1 == text_at) module = FieldText(p + module_at, p + text_at);
  if (module) {
    if (text_at - module_at > kMaxNameField) return std::nullopt;
  } else {
    module = FieldText(p + module_at, p + sub_at);
    std::optional<std::string> sub = FieldText(p + sub_at, p + text_at);
    if (!module || !sub || sub_at - module_at > kMaxNameField || text_at - sub_at > kMaxNameField) {
      return std::nullopt;
    }
    record.submodule = std::move(*sub);
  }
  record.module = std::move(*module);
  if (length != nullptr) *length = len;
  return record;
}

bool ParseTraceFile(std::span<const uint8_t> bytes, std::vector<TraceRecord>* records) {
  if (!IsValidFileHeader(bytes)) return false;
  size_t at = kFileHeaderSize;
  while (at < bytes.size()) {
    size_t length = 0;
    std::optional<TraceRecord> record = ParseRecord(bytes.subspan(at), &length);
    if (!record) return false;
    records->push_back(std::move(*record));
    // An accepted record is longer than its header, so the loop moves forward on every pass and
    // ends.
    at += length;
  }
  return true;
}

}  // namespace tndtrace
