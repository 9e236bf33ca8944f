// The session user record reader over any bytes: a record it accepts
// writes back as the 46 bytes it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<unsigned char> bytes(data, data + size);
  CPDMemArchive in(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
  CDvWinUser user;
  if (user.SerializeFromArchive(in) != 1) return 0;
  CPDMemArchive out;
  user.SerializeToArchive(out);
  if (out.GetArchiveSize() != static_cast<long>(CDvUser::kRecordLength) ||
      std::memcmp(out.GetBuffer(), data, CDvUser::kRecordLength) != 0) {
    std::abort();
  }
  return 0;
}
