// What the caller of CRtpSessionFec::PackData describes a frame with, and
// the sender's profile. Stand-in: the remaining FEC records (packs, pack
// array, frames) come with the FEC sender and receiver.
#pragma once

#include <cstdint>

struct SliceInformation {
  unsigned char* data = nullptr;  // the frame's NAL units back to back
  uint32_t nal_count = 0;         // low 8 bits used
  uint32_t* nal_lengths = nullptr;
  int32_t fec_type = 0;           // 0 none, 32 pairs, 64 chain
  uint8_t first_slice_index = 0;
  uint8_t slice_count = 0;
  uint8_t frame_index = 0;  // 255: the parameter-set frame
  uint8_t nri = 0;
  uint8_t nal_type = 0;
};

struct FecProfile {
  uint32_t ssrc = 0;
  uint8_t payload_type = 0;
  unsigned char* extension = nullptr;  // the caller's 2 bytes of the FEC extension info
  uint32_t extension_length = 0;       // 4 for a header extension
};
