// Input layout shared by the byte-stream fuzz target and its seed tool:
// byte 0 holds the number k of operation bytes (mod 32), bytes 1..k the
// operations, the rest is the stream's buffer.
#pragma once

namespace fuzz_byte_stream {

enum Op : unsigned char {
  kUChar,
  kChar,
  kShort,
  kUShort,
  kInt,
  kUInt,
  kFloat,
  kDouble,
  kString,
  kRead,  // high nibble: byte count
  kSeek,  // high nibble: position
  kSkip,  // high nibble: distance, minus 8
  kOpCount
};

}  // namespace fuzz_byte_stream
