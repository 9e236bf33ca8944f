// The decoder over a run of recorded blocks: each is a selector byte (0
// conference, 1 session, 2 cache run), a u16 length and the block, so that
// reassembly, keys and collected sessions carry across blocks. The sink
// reads every byte it is handed.
#include <cstdint>
#include <vector>

#include "recdecode/arm/qvxarm/QVXARM.h"

namespace {

// Volatile, so the compiler has to keep the sums and with them the reads that feed them.
volatile uint8_t g_sum = 0;

// A null pointer is skipped whatever its length. The sum is kept in a local and wraps at 256; only
// the total goes to the volatile.
void Touch(const uint8_t* p, uint32_t n) {
  if (p == nullptr) return;
  uint8_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  g_sum = static_cast<uint8_t>(g_sum + sum);
}

// Every one of the n entries must be non-null; unlike the roster callbacks, there is no check
// here.
void TouchResources(uint16_t n, GCC_Resource** r) {
  for (uint16_t i = 0; i < n; ++i) Touch(r[i]->data.data, r[i]->data.length);
}

class ReadingSink : public IQVXARMSink {
 public:
  void OnConfCreate(const char*, const char*, const char*, const char*, uint8_t, uint32_t, uint32_t, const char*,
                    uint16_t n, GCC_Resource** r) override {
    TouchResources(n, r);
  }
  void OnCLin(uint8_t) override {}
  void OnResourceUpdate(uint16_t n, GCC_Resource_Update_Record** r) override {
    for (uint16_t i = 0; i < n; ++i) Touch(r[i]->resource.data.data, r[i]->resource.data.length);
  }
  // Only the first count bounds the array. Slots in it may be null and are passed over.
  void OnNodeRoster(uint16_t s, uint16_t, uint16_t, uint16_t, GCC_Node_Record** r) override {
    for (uint16_t i = 0; i < s; ++i) {
      if (r[i]) Touch(r[i]->data.data, r[i]->data.length);
    }
  }
  void OnCHAin(uint32_t) override {}
  void OnCHAin2(uint32_t) override {}
  void OnCMin(uint32_t, uint32_t, const uint8_t* d, uint32_t n) override { Touch(d, n); }
  void OnSessionResources(GCC_Session_Key*, uint16_t n, GCC_Resource** r, uint32_t) override { TouchResources(n, r); }
  void OnSCLin(GCC_Session_Key*, uint16_t) override {}
  // The records have the same form as the conference ones, so the key is ignored and the same walk
  // is used.
  void OnSessionResourceUpdate(GCC_Session_Key*, uint16_t n, GCC_Resource_Update_Record** r) override {
    OnResourceUpdate(n, r);
  }
  void OnSendData(GCC_Session_Key*, uint32_t, uint32_t, uint8_t, uint8_t, const uint8_t* p, uint32_t n) override {
    Touch(p, n);
  }
  void OnSendDataEx(GCC_Session_Key*, uint32_t, uint32_t, uint8_t, uint8_t, const uint8_t* p1, uint32_t n1,
                    const uint8_t* p2, uint32_t n2) override {
    Touch(p1, n1);
    Touch(p2, n2);
  }
  void OnApeRoster(GCC_Session_Key*, uint16_t s, uint16_t, uint16_t, uint16_t, GCC_APE_Record** r) override {
    for (uint16_t i = 0; i < s; ++i) {
      if (r[i]) Touch(r[i]->data.data, r[i]->data.length);
    }
  }
  void OnCacheData(uint32_t, uint32_t, const uint8_t* p, uint32_t n) override { Touch(p, n); }
  void OnCacheDataEx(CACHE_DATA*, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t* p, uint32_t n) override {
    Touch(p, n);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadingSink sink;
  // Declared after the sink, so it is destroyed first and its sink pointer stays valid for its
  // whole life.
  CQVXARM arm;
  arm.Init(&sink);
  // Lives outside the loop: a session block changes only the type, and the other member stays 0.
  GCC_Session_Key key{3, 0};
  size_t at = 0;
  // A block needs its three lead bytes, so a tail of one or two is dropped. This test also keeps
  // the subtraction below from wrapping.
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    // The length is high byte first and is cut to what is left. With 01 02 it is 258, but if only
    // 100 bytes remain in all, the block gets 97.
    const size_t n = std::min<size_t>(size_t{data[at + 1]} << 8 | data[at + 2], size - at - 3);
    // A copy of exactly the block, so a read past it is caught.
    const std::vector<uint8_t> block(data + at + 3, data + at + 3 + n);
    at += 3 + n;
    const uint32_t len = static_cast<uint32_t>(block.size());
    // The remainder picks the reader while the upper six bits give the session type. Selector 13
    // leaves 1, a session block, and 13 >> 2 is type 3; selector 4 also leaves 1, but with type 1.
    switch (selector % 3) {
      case 0: arm.HandlConfeData(block.data(), len); break;
      case 1:
        key.session_type = static_cast<uint16_t>(selector >> 2);
        arm.HandleSessionData(key, block.data(), len);
        break;
      default: arm.HandleCacheData(block.data(), len); break;
    }
  }
  return 0;
}
