// Buffer lists and stream descriptions as the sound code hands them
// around: a list names up to two buffers (one interleaved, or one per
// channel) that it does not own; a description says what their bytes hold.
#pragma once

#include <cstdint>

namespace platform::audio {

struct AudioBuffer {
  uint32_t mNumberChannels = 0;
  uint32_t mDataByteSize = 0;
  void* mData = nullptr;
};

inline constexpr uint32_t kMaxListBuffers = 2;

struct AudioBufferList {
  uint32_t mNumberBuffers = 0;  // at most kMaxListBuffers
  AudioBuffer mBuffers[kMaxListBuffers];
};

inline constexpr uint32_t kAudioFormatLinearPCM = 0x6c70636d;  // 'lpcm'
inline constexpr uint32_t kAudioFormatFlagIsFloat = 1;
inline constexpr uint32_t kAudioFormatFlagIsSignedInteger = 4;
inline constexpr uint32_t kAudioFormatFlagIsPacked = 8;
inline constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 32;

struct AudioStreamBasicDescription {
  double mSampleRate = 0;
  uint32_t mFormatID = 0;
  uint32_t mFormatFlags = 0;
  uint32_t mBytesPerPacket = 0;
  uint32_t mFramesPerPacket = 0;
  uint32_t mBytesPerFrame = 0;
  uint32_t mChannelsPerFrame = 0;
  uint32_t mBitsPerChannel = 0;
  uint32_t mReserved = 0;
};

// A channel layout by tag: layout number in the upper 16 bits, channel
// count in the lower.
inline constexpr uint32_t kChannelLayoutTagStereo = (101u << 16) | 2;

struct AudioChannelLayout {
  uint32_t mChannelLayoutTag = 0;
  uint32_t mChannelBitmap = 0;
  uint32_t mNumberChannelDescriptions = 0;
  uint32_t reserved[5] = {};
};
static_assert(sizeof(AudioChannelLayout) == 32);

}  // namespace platform::audio
