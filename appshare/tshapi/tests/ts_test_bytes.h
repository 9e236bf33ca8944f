// Fixtures for the share record tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "appshare/tshapi/ts_mem_archive.h"
#include "platform/base/testing/hex_bytes.h"

namespace tstest {

using qvx_testing::Hex;

// The record's fixed part as its own writer writes it.
template <class R>
std::vector<uint8_t> Written(const R& record) {
  std::vector<uint8_t> out(R::kSize);
  TSMemArchive archive(out.data(), R::kSize);
  record.SerializeTo(archive);
  return out;
}

}  // namespace tstest
