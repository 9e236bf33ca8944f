// Shared by the space's tests: font bytes handed to a space from memory.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pfrcore/tests/pfr_fixtures.h"

inline uintptr_t AddBytes(CFFSpace& space, const pfr_test::Bytes& bytes) {
  FFDELIVERYSPECS_tag spec;
  spec.pointer = const_cast<uint8_t*>(bytes.data());
  spec.word2 = static_cast<uint32_t>(bytes.size());
  return space.FFAddFont(2, spec);
}
