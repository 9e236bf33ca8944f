// Received octets into every feedback and application message's Decode:
// the first octet picks the message, the rest is its input, copied into a
// buffer of exactly its size so that a read past it shows. A message that
// took its input must encode again, within its buffer, to the same octets
// it was given (as far as its layout goes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "video/common/vlx_app_message.h"

namespace {

template <class M>
void Feed(M& m, const uint8_t* data, size_t size, size_t layout) {
  std::unique_ptr<unsigned char[]> copy(new unsigned char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  if (m.Decode(size > 0 ? copy.get() : nullptr, size) != 0) return;
  unsigned char* out = nullptr;
  unsigned long len = 0;
  if (m.Encode(out, len) != 0) {
    if (size <= kVlxMsgBufferSize) abort();
    return;
  }
  if (len != size || len > kVlxMsgBufferSize) abort();
  if (std::memcmp(out, data, layout < len ? layout : len) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0] % 8;
  ++data;
  --size;
  switch (pick) {
    case 0: { CVlxFBMsgGCC m; Feed(m, data, size, 16); break; }
    case 1: { CVlxFBMsgLTRRequest m; Feed(m, data, size, 16); break; }
    case 2: { CVlxFBMsgLTRMark m; Feed(m, data, size, 12); break; }
    case 3: {
      CVlxMsgSSST m(0, nullptr);
      Feed(m, data, size, size >= 2 ? 2 + 4ul * (data[1] > 4 ? 0 : data[1]) : 0);
      tagSSST items[MAX_MODE_NUM];
      int n = 0;
      m.GetItem(n, items);
      break;
    }
    case 4: { CVlxMsgKREQ m; Feed(m, data, size, 10); break; }
    case 5: { CVlxMsgSSPF m; Feed(m, data, size, 11); break; }
    case 6: { CVlxMsgSAPS m; Feed(m, data, size, 6); break; }
    default: { CVlxMsgRecvStat m; Feed(m, data, size, 13); break; }
  }
  return 0;
}
