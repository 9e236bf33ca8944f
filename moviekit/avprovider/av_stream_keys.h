// The names the stream object binds: session dictionary keys, the
// audio-too-busy notification, the exception names (each value equals
// its name but for the key texts), the exceptions themselves, and the
// wall-clock text getcurrenttime.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/base/export.h"

extern "C" {
QVX_EXPORT extern const char* const kMovieKitSessionTypeKey;
QVX_EXPORT extern const char* const kAVStreamListenerKey;
QVX_EXPORT extern const char* const kQuickTimeQTVideoPlayerKey;
QVX_EXPORT extern const char* const kQuickTimeViewKey;
QVX_EXPORT extern const char* const kAVAuioDeliverThreadTooBusy;
QVX_EXPORT extern const char* const kAVRegisterAudioRenderFailedException;
QVX_EXPORT extern const char* const kAVInstanceDestoriedException;
}

// An exception that carries its name and reason.
class QVX_EXPORT AVNamedException : public std::runtime_error {
 public:
  AVNamedException(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string reason() const { return what(); }

 private:
  std::string name_;
};

class QVX_EXPORT AVRegisterAudioRenderFailedException : public AVNamedException {
 public:
  explicit AVRegisterAudioRenderFailedException(const std::string& reason)
      : AVNamedException(kAVRegisterAudioRenderFailedException, reason) {}
};

class QVX_EXPORT AVInstanceDestoriedException : public AVNamedException {
 public:
  explicit AVInstanceDestoriedException(const std::string& reason)
      : AVNamedException(kAVInstanceDestoriedException, reason) {}
};

// Wall-clock milliseconds masked to 28 bits, in decimal.
QVX_EXPORT std::string getcurrenttime();

namespace moviekit {
// Microseconds since the epoch for getcurrenttime; empty restores the
// system's wall clock.
using WallClockMicros = std::function<int64_t()>;
QVX_EXPORT void SetWallClockForTesting(WallClockMicros clock);
}  // namespace moviekit
