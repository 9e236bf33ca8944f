// The table of share PDU types: each type's record class, fixed size and
// variable part, whether the receive side has a case for it and whether
// playback passes it on; and the length check every received PDU passes
// before its record is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "appshare/tshapi/ts_mem_archive.h"

struct TSPduTypeInfo {
  uint8_t type;
  const char* recordClass;
  uint32_t fixedSize;
  const char* variablePart;  // "none" when there is none
  bool received;
  bool played;
  // Traced when the fixed part is short ("" refuses without a message), and
  // when the announced variable part is.
  const char* invalidMessage;
  const char* variableMessage;
  // Records that begin with their own size instead of the ASCE id.
  bool sizeFirst;
  // Bytes the fixed part announces after itself.
  uint64_t (*variableSize)(const uint8_t* fixedPart);
  // Reads the fixed part and appends it to the archive; returns the
  // archive's answer.
  uint32_t (*rewrite)(const uint8_t* fixedPart, TSMemArchive& out);
};

std::span<const TSPduTypeInfo> TSPduTypes();
// Null for a type without a record class.
const TSPduTypeInfo* TSFindPduType(uint8_t type);

// True when pdu (the bytes after the packet header) holds the type's fixed
// part and the variable part it announces. A PDU that does not fit is
// refused whole and traced with the record's own message, also into
// *trace when given; so is a monitor count the record cannot carry, which
// is then taken as 0.
bool TSCheckPduLength(uint8_t type, std::span<const uint8_t> pdu, std::string* trace = nullptr);
