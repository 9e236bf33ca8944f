// RED payloads and raw RTP headers from outside: the parser and the checked
// header reader must stay inside the bytes, and what parses must rebuild
// into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/AudioEngine/common/rtp_frame.h"
#include "audio/AudioEngine/common/tnd_ae_red.h"
#include "outside/util/util_adapter_trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  set_external_trace_mask(-1);
  // An exact-size copy, so any read past the end is caught.
  std::vector<unsigned char> bytes(data, data + size);
  const int length = static_cast<int>(size);

  const int header = RTP_Frame::get_header_size(bytes.data(), length);
  if (header >= 0 && (header < 12 || header > length)) abort();
  unsigned char* payload = RTP_Frame::get_payload_ptr(bytes.data(), length);
  if ((payload == nullptr) != (header < 0)) abort();

  auto red = std::make_unique<tagTndAERedStruct>();
  if (PharseRedStreaming(bytes.data(), length, red.get()) != 0) return 0;
  const bool redundant = red->fragmentationDataLength[1] > 0;
  const size_t headers = (bytes[0] & 0x80) ? 5 : 1;
  if (headers + red->fragmentationDataLength[0] + red->fragmentationDataLength[1] != size) abort();
  if ((bytes[0] & 0x80) && !redundant) return 0;  // rebuilt without the empty block
  unsigned char* out = nullptr;
  unsigned int out_len = 0;
  if (BuildRedStream(*red, 0, out, out_len) != 0 || out == nullptr) abort();
  if (out_len != size + 12 || std::memcmp(out + 12, bytes.data(), size) != 0) abort();
  delete[] out;
  return 0;
}
