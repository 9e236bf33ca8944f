/*
 * Translates double-byte codes by looking each one up in a sorted table, with at most one table
 * kept in memory. DBCSTranslator picks the table id from the two encodings, LoadTranslator serves
 * it from the shared state or reads it from the bundle, and BSearch finds the code. Until a bundle
 * is set, loads yield null.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_dbcs.h"

#include <memory>
#include <string>

#include "platform/base/bundle.h"
#include "platform/base/file_io.h"

namespace {

// Every 16-bit source code once: 65,536 pairs of 4 bytes.
constexpr size_t kMaxTableBytes = size_t{65536} * 4;

// The id describes the table only while the table is non-null. The load count survives a change of
// bundle.
struct TranslatorState {
  const platform::Bundle* bundle = nullptr;
  std::unique_ptr<std::vector<uint8_t>> table;
  int16_t id = 0;
  uint32_t loads = 0;
};

TranslatorState& State() {
  static TranslatorState state;
  return state;
}

std::unique_ptr<std::vector<uint8_t>> ReadTable(const platform::Bundle* bundle, int16_t id) {
  if (bundle == nullptr) return nullptr;
  const std::string path = bundle->ResourcePath("DBCt-" + std::to_string(id) + ".bin");
  if (path.empty()) return nullptr;
  auto table = std::make_unique<std::vector<uint8_t>>();
  if (!platform::ReadFile(path, kMaxTableBytes, *table)) return nullptr;
  return table;
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

void SetTranslatorBundle(const platform::Bundle* bundle) {
  TranslatorState& s = State();
  s.bundle = bundle;
  s.table.reset();
  s.id = 0;
}

// The old table goes before the new one is read, so a failed load leaves none and the next call
// tries again. The returned pointer dies when another id is requested or the bundle is set.
const std::vector<uint8_t>* LoadTranslator(int16_t id) {
  TranslatorState& s = State();
  if (s.table && s.id == id) return s.table.get();
  s.table.reset();
  s.id = 0;
  s.table = ReadTable(s.bundle, id);
  if (s.table) {
    s.id = id;
    ++s.loads;
  }
  return s.table.get();
}

uint32_t TranslatorLoadCount() { return State().loads; }

// Halves the range [low, high). For sources 10, 20, 30, 40 and code 20, mid 2 holds 30, so high
// becomes 2 and mid 1 matches. A miss leaves index untouched.
bool BSearch(const uint8_t* table, uint32_t& index, uint16_t code, uint32_t entries) {
  if (table == nullptr || entries == 0) return false;
  uint32_t low = 0;
  uint32_t high = entries;  // one past the range
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    const uint16_t source = Word(table + static_cast<size_t>(mid) * 4);
    if (code == source) {
      index = mid;
      return true;
    }
    if (code < source) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return false;
}

int DBCSTranslator(const uint16_t* source, int16_t sourceEncoding, uint32_t count, uint16_t* destination,
                   int16_t destinationEncoding, uint32_t& outCount, int /*unused*/) {
  int16_t id = 0;
  if (sourceEncoding == 0 && destinationEncoding == 1) {
    id = 129;
  } else if (sourceEncoding == 1 && destinationEncoding == 0) {
    id = 128;
  } else {
    return kDbcsUnsupported;
  }
  const std::vector<uint8_t>* table = LoadTranslator(id);
  if (table == nullptr) return kDbcsNoTable;
  // A trailing partial pair is dropped: 10 bytes give 2 entries.
  const uint32_t entries = static_cast<uint32_t>(table->size() / 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0;
    // A code without an entry leaves its destination slot as it was but still counts in outCount.
    if (BSearch(table->data(), index, source[i], entries)) {
      destination[i] = Word(table->data() + static_cast<size_t>(index) * 4 + 2);
    }
  }
  outCount = count;
  return kDbcsOk;
}
