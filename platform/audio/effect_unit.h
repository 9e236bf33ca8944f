// An effect unit that passes its input through: it keeps the stream
// formats, channel layouts, maximum frames per slice and bypass state it
// is given, reports no latency and no tail, and renders by asking its
// input callback for the slice and copying it to the output (or pointing
// the output at it when the output names no memory). Set-up must happen
// while it is uninitialised. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio/audio_buffers.h"

namespace platform::audio {

enum class UnitScope { kGlobal, kInput, kOutput };

// Statuses: 0 is success.
inline constexpr int32_t kUnitErrInvalidProperty = -10879;
inline constexpr int32_t kUnitErrInvalidScope = -10866;
inline constexpr int32_t kUnitErrUninitialized = -10867;
inline constexpr int32_t kUnitErrFormatNotSupported = -10868;
inline constexpr int32_t kUnitErrTooManyFrames = -10874;
inline constexpr int32_t kUnitErrNoInput = -10876;

class PassThroughEffectUnit {
 public:
  // Fills io with the input of one slice; returns a status.
  using InputCallback = std::function<int32_t(uint32_t bus, uint32_t frames, AudioBufferList& io)>;

  int32_t SetInputCallback(InputCallback callback);
  int32_t SetStreamFormat(UnitScope scope, const AudioStreamBasicDescription& format);
  AudioStreamBasicDescription StreamFormat(UnitScope scope) const;
  // Bytes of the layout property on a scope: 32 on input and output.
  uint32_t ChannelLayoutSize(UnitScope scope) const;
  int32_t SetChannelLayout(UnitScope scope, const AudioChannelLayout& layout);
  int32_t SetMaximumFramesPerSlice(uint32_t frames);
  uint32_t MaximumFramesPerSlice() const { return max_frames_; }
  int32_t SetBypass(bool bypass);
  bool bypass() const { return bypass_; }
  double Latency() const { return 0; }
  double TailTime() const { return 0; }

  int32_t Initialize();
  int32_t Uninitialize();
  bool initialized() const { return initialized_; }
  int32_t Reset();

  int32_t Render(uint32_t bus, uint32_t frames, AudioBufferList& out);

 private:
  InputCallback input_;
  AudioStreamBasicDescription in_format_{};
  AudioStreamBasicDescription out_format_{};
  AudioChannelLayout in_layout_{};
  AudioChannelLayout out_layout_{};
  uint32_t max_frames_ = 4096;
  bool bypass_ = false;
  bool initialized_ = false;
};

}  // namespace platform::audio
