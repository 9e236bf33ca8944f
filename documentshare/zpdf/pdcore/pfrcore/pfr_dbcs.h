// Double-byte code translation through tables held as resources of type
// 'DBCt': table 128 takes encoding 1 to encoding 0, table 129 encoding 0 to
// encoding 1. A table is a run of big-endian pairs (source code, its
// translation) in ascending order of the source code; it is read from the
// resource "DBCt-<id>.bin" of the bundle set with SetTranslatorBundle.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class Bundle;
}

enum : int {
  kDbcsOk = 0,
  kDbcsUnsupported = 1,  // no table for that pair of encodings
  kDbcsNoTable = 2,      // the table is missing
};

// The bundle whose resources hold the tables (borrowed; null: none).
// Forgets the loaded table.
void SetTranslatorBundle(const platform::Bundle* bundle);
// The loaded table for that id, loading it when another one (or none) is
// loaded; null when the resource is missing or unreadable.
const std::vector<uint8_t>* LoadTranslator(int16_t id);
// How many times a table was read from its resource (for the callers' tests).
uint32_t TranslatorLoadCount();
int DBCSTranslator(const uint16_t* source, int16_t sourceEncoding, uint32_t count, uint16_t* destination,
                   int16_t destinationEncoding, uint32_t& outCount, int unused);
// Binary search of entries pairs of table; true with the entry's index.
bool BSearch(const uint8_t* table, uint32_t& index, uint16_t code, uint32_t entries);
