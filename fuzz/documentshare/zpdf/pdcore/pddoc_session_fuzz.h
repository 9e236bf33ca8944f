// Shared by the session fuzz target of the document and its seed tool.
// Input: one control byte (bits 0-4 the page count - 1, bit 5 a
// presentation, bit 6 the local user presents, bit 7 the positions do not
// follow each other), then PDUs in their wire form, each applied to one
// document the way the receiving session endpoint applies it.
#pragma once

namespace pddocsessionfuzz {

constexpr unsigned long kDocID = 0x0501;

}  // namespace pddocsessionfuzz
