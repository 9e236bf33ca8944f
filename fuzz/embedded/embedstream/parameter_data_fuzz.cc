// Published parameter data into a presenter's or an attendee's object:
// byte 0 who (see stream_object_fuzz.h), byte 1 the parameter id, the rest
// the block.
#include "fuzz/embedded/embedstream/stream_object_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::vector<uint8_t> block(data + 2, data + size);
  WithStreamObject(data[0], [&](CEmbedStreamApp& app) {
    app.OnParameterData(data[1], block.empty() ? nullptr : block.data(), block.size());
  });
  return 0;
}
