// Writes the seed corpus of fuzz_share_pdu: for every PDU type a record
// written by its own writer, with a variable part that fits.
#include <cstdio>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_pdu_types.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

template <class R>
std::vector<uint8_t> Written(const R& record, size_t variable) {
  std::vector<uint8_t> out(R::kSize + variable, 0x5A);
  TSMemArchive archive(out.data(), R::kSize);
  record.SerializeTo(archive);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  // Each type's record with every field written as 0 by its writer: its
  // variable part is then empty.
  for (const TSPduTypeInfo& info : TSPduTypes()) {
    std::vector<uint8_t> zeros(info.fixedSize, 0);
    std::vector<uint8_t> bytes(info.fixedSize);
    TSMemArchive archive(bytes.data(), info.fixedSize);
    info.rewrite(zeros.data(), archive);
    ok &= WriteSeed(folder + "/type" + std::to_string(info.type), bytes);
  }
  TSUpdateLocalInfoExPDU monitors;
  monitors.localInfo.monitorCount = 2;
  ok &= WriteSeed(folder + "/monitors", Written(monitors, 2 * TSMonitorInfo::kSize));
  TSUpdateRegionOrder region;
  region.rectCount = 3;
  ok &= WriteSeed(folder + "/region", Written(region, 3 * TSRect16::kSize));
  TSUpdateMonoPointerPDU pointer;
  pointer.width = 32;
  pointer.height = 2;
  ok &= WriteSeed(folder + "/mono_pointer", Written(pointer, pointer.VariableSize()));
  return ok ? 0 : 1;
}
