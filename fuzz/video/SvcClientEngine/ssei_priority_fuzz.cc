// Units through the SSEI-mode priority generator: each unit is a length
// octet and that many octets. Whatever the messages say, every priority
// stays within its slot's range or is the slot's max + 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "video/SvcClientEngine/vlx_priority_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CVlxPriorityGeneratorFromSSEI gen;
  SubscribeParam list[4] = {{0, 160, 96, 15.0f, 0, 14, 0},
                            {1, 320, 192, 30.0f, 0, 14, 0},
                            {2, 640, 368, 30.0f, 2, 9, 0},
                            {3, 1280, 720, 30.0f, 5, 5, 0}};
  const int slots = 1 + data[0] % 4;
  gen.SetSubscribeParamList(slots, list);
  for (size_t at = 1; at < size;) {
    const size_t n = data[at++];
    const size_t take = n < size - at ? n : size - at;
    std::vector<unsigned char> unit(data + at, data + at + take);
    at += take;
    gen.InputReceivedNal(unit.empty() ? nullptr : unit.data(), static_cast<int>(unit.size()));
    int p[4] = {-1, -1, -1, -1};
    if (gen.GetNalPrioirty(p) != 0) std::abort();
    for (int i = 0; i < slots; ++i)
      if (p[i] < list[i].minPriority || p[i] > list[i].maxPriority + 1) std::abort();
    int d = 0, t = 0, q = 0;
    gen.GetDTQValue(d, t, q);
    if (d < 0 || d > 7 || t < 0 || t > 4 || q < 0 || q > 7) std::abort();
    const int layers = gen.GetTemporalLayerNum(static_cast<unsigned int>(d));
    if (layers != -1 && (layers < 1 || layers > 5)) std::abort();
  }
  return 0;
}
