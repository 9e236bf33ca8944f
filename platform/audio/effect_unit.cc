/*
 * Stores the settings it is given and, in Render, pulls one slice from the input callback and
 * hands it on unchanged. Setters that test their arguments do so before storing, so a refused call
 * leaves the earlier value. Render and Reset need the flag Initialize sets; Render never reads the
 * bypass flag.
 */
#include "platform/audio/effect_unit.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

int32_t PassThroughEffectUnit::SetInputCallback(InputCallback callback) {
  input_ = std::move(callback);
  return 0;
}

int32_t PassThroughEffectUnit::SetStreamFormat(UnitScope scope, const AudioStreamBasicDescription& format) {
  if (scope == UnitScope::kGlobal) return kUnitErrInvalidScope;
  if (format.mSampleRate <= 0 || format.mChannelsPerFrame == 0) return kUnitErrFormatNotSupported;
  (scope == UnitScope::kInput ? in_format_ : out_format_) = format;
  return 0;
}

AudioStreamBasicDescription PassThroughEffectUnit::StreamFormat(UnitScope scope) const {
  // Global reads as the input format, though SetStreamFormat refuses that scope.
  return scope == UnitScope::kOutput ? out_format_ : in_format_;
}

uint32_t PassThroughEffectUnit::ChannelLayoutSize(UnitScope scope) const {
  return scope == UnitScope::kGlobal ? 0 : uint32_t(sizeof(AudioChannelLayout));
}

int32_t PassThroughEffectUnit::SetChannelLayout(UnitScope scope, const AudioChannelLayout& layout) {
  if (scope == UnitScope::kGlobal) return kUnitErrInvalidScope;
  (scope == UnitScope::kInput ? in_layout_ : out_layout_) = layout;
  return 0;
}

int32_t PassThroughEffectUnit::SetMaximumFramesPerSlice(uint32_t frames) {
  if (frames == 0) return kUnitErrInvalidProperty;
  max_frames_ = frames;
  return 0;
}

int32_t PassThroughEffectUnit::SetBypass(bool bypass) {
  bypass_ = bypass;
  return 0;
}

int32_t PassThroughEffectUnit::Initialize() {
  initialized_ = true;
  return 0;
}

int32_t PassThroughEffectUnit::Uninitialize() {
  initialized_ = false;
  return 0;
}

int32_t PassThroughEffectUnit::Reset() { return initialized_ ? 0 : kUnitErrUninitialized; }

int32_t PassThroughEffectUnit::Render(uint32_t bus, uint32_t frames, AudioBufferList& out) {
  if (!initialized_) return kUnitErrUninitialized;
  // Tested before the input is asked, so a refused slice uses up no input.
  if (frames > max_frames_) return kUnitErrTooManyFrames;
  if (!input_) return kUnitErrNoInput;
  // The input points the list's buffers at its own memory.
  AudioBufferList in = out;
  // Only the copy's pointers are cleared: out still holds the caller's memory for the loop below.
  for (uint32_t i = 0; i < std::min(in.mNumberBuffers, kMaxListBuffers); ++i) in.mBuffers[i].mData = nullptr;
  if (const int32_t status = input_(bus, frames, in); status != 0) return status;
  // Counted after the callback, which may have changed the number of buffers in its list.
  const uint32_t count = std::min({out.mNumberBuffers, in.mNumberBuffers, kMaxListBuffers});
  for (uint32_t i = 0; i < count; ++i) {
    AudioBuffer& o = out.mBuffers[i];
    const AudioBuffer& s = in.mBuffers[i];
    if (o.mData == nullptr) {
      // Takes the pointer and size without copying, so the samples still lie in the input's
      // memory.
      o = s;
    } else if (s.mData != nullptr && s.mData != o.mData) {
      // With room for 4096 bytes and 2048 delivered, 2048 are copied and the output's size becomes
      // 2048.
      const uint32_t n = std::min(o.mDataByteSize, s.mDataByteSize);
      std::memmove(o.mData, s.mData, n);
      o.mDataByteSize = n;
    }
  }
  return 0;
}

}  // namespace platform::audio
