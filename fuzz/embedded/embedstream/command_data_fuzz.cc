// Command records as another copy of the object sends them, into a
// presenter's or an attendee's object (byte 0, see stream_object_fuzz.h);
// the rest is the record.
#include "fuzz/embedded/embedstream/stream_object_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t who = data[0];
  const unsigned long sender = (who & 2) ? 1 : 3;
  // A copy of exactly the record's bytes, so reading past it is caught.
  std::vector<uint8_t> record(data + 1, data + size);
  WithStreamObject(who, [&](CEmbedStreamApp& app) {
    app.OnCommandData(record.empty() ? nullptr : record.data(), record.size(), sender, 0);
  });
  return 0;
}
