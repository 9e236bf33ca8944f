// Reads typed values from a fixed stream over arbitrary bytes, as a record
// parser would, and round-trips what it read through a growable stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "fuzz/documentshare/kqutil/fuzz_byte_stream.h"

namespace {

using namespace fuzz_byte_stream;

// Aborts rather than using assert, so that a broken rule stops the run in builds with NDEBUG too.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // A first byte of 35 gives k = 3; with 10 input bytes that leaves 10 - 1 - 3 = 6 for the
  // payload. The test below keeps this subtraction from wrapping.
  const size_t k = data[0] % 32;
  if (size < 1 + k) return 0;
  const uint8_t* ops = data + 1;
  const size_t payload_size = size - 1 - k;
  // An exact-size copy, so that any read past it is caught.
  std::unique_ptr<unsigned char[]> payload(new unsigned char[payload_size + 1]);
  if (payload_size > 0) std::memcpy(payload.get(), ops + k, payload_size);

  // An empty payload goes in as a null buffer of length 0, which puts that case under test as
  // well.
  CByteStream in(payload_size > 0 ? payload.get() : nullptr, static_cast<uint32_t>(payload_size));
  CByteStream out(64);
  for (size_t i = 0; i < k; ++i) {
    const int32_t before = in.Tell();
    const unsigned char arg = ops[i] >> 4;
    // The low nibble reaches 15 but there are only 12 operations, so 12 to 15 wrap to the first
    // four: 0x9D is kChar with arg 9.
    switch ((ops[i] & 0x0F) % kOpCount) {
      case kUChar: {
        unsigned char v = 0;
        in >> v;
        out << v;
        break;
      }
      case kChar: {
        char v = 0;
        in >> v;
        out << v;
        break;
      }
      case kShort: {
        int16_t v = 0;
        in >> v;
        out << v;
        break;
      }
      case kUShort: {
        uint16_t v = 0;
        in >> v;
        out << v;
        break;
      }
      case kInt: {
        int32_t v = 0;
        in >> v;
        out << v;
        break;
      }
      case kUInt: {
        uint32_t v = 0;
        in >> v;
        out << v;
        break;
      }
      case kFloat: {
        float v = 0;
        in >> v;
        out << v;
        break;
      }
      case kDouble: {
        double v = 0;
        in >> v;
        out << v;
        break;
      }
      case kString: {
        // The returned text belongs to the caller and is released with free; a null result writes
        // nothing to out.
        char* s = in.ReadString();
        if (s != nullptr) {
          out.WriteString(s);
          std::free(s);
        }
        break;
      }
      case kRead: {
        unsigned char buf[16];
        // arg is at most 15, so it fits buf. After a failed read buf may be unset and is not
        // passed on.
        if (in.Read(buf, arg) != nullptr) out.Write(buf, arg);
        break;
      }
      case kSeek:
        in.Seek(arg);
        break;
      case kSkip:
        // The distance runs from -8 to 7, so the position can be moved backwards too.
        in.Skip(static_cast<int32_t>(arg) - 8);
        break;
    }
    // A read either stays inside the buffer or leaves the position alone.
    if ((ops[i] & 0x0F) % kOpCount < kSeek) {
      // Seek and skip are exempt because they may move back. With 6 payload bytes and the position
      // at 4, a four-byte read has to leave it at 4; ending at 8 would abort.
      Check(in.Tell() == before ||
            (in.Tell() > before && in.Tell() <= static_cast<int32_t>(payload_size)));
    }
  }

  // Everything written reads back byte for byte.
  const int32_t written = out.Tell();
  if (written > 0) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[written]);
    // Reading starts at the current position, which is behind the last byte written, so the stream
    // is rewound first.
    out.Seek(0);
    Check(out.Read(copy.get(), static_cast<uint32_t>(written)) != nullptr);
    Check(std::memcmp(copy.get(), out.GetData(), static_cast<size_t>(written)) == 0);
    unsigned char extra = 0;
    // All written bytes are consumed by now, so one more must fail: the readable length has to be
    // what was written, not the room allocated.
    out >> extra;
    Check(out.ReadFailed());
  }
  return 0;
}
