// The input layout shared by the graphics-record fuzz target and its seed
// tool: one selector byte, then the bytes it names.
#pragma once

namespace pdgraphicsfuzz {

enum Selector : unsigned char {
  kRecords = 0,        // records read one after another through the factory
  kPlainPath = 1,      // one path data in the plain form
  kRunLengthPath = 2,  // one path data in the run-length form
};

}  // namespace pdgraphicsfuzz
