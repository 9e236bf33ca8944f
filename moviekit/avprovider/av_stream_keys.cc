/*
 * Defines the key and exception name texts, and makes the wall-clock text from the system clock or
 * a test clock. The mutex guards the test clock.
 */
#include "moviekit/avprovider/av_stream_keys.h"

#include <sys/time.h>

#include <cstdio>
#include <mutex>

extern "C" {
const char* const kMovieKitSessionTypeKey = "MovieKitSessionType@(*(*&@#";
const char* const kAVStreamListenerKey = "AVStreamListrner@#$%^&*";
const char* const kQuickTimeQTVideoPlayerKey = "QuicktimeQTMovie*()!@*#)(!@#";
const char* const kQuickTimeViewKey = "QuicktimeView*&#&$(*@#$";
const char* const kAVAuioDeliverThreadTooBusy = "AVAuioDeliverThreadTooBusy";
const char* const kAVRegisterAudioRenderFailedException = "AVRegisterAudioRenderFailedException";
const char* const kAVInstanceDestoriedException = "AVInstanceDestoriedException";
}

namespace {
std::mutex& ClockMutex() {
  // Built on first use, so it also works for callers that run during static initialisation.
  static std::mutex m;
  return m;
}
moviekit::WallClockMicros& Clock() {
  static moviekit::WallClockMicros clock;
  return clock;
}
int64_t NowMicros() {
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    // The test clock runs under the mutex, so it must not call SetWallClockForTesting.
    if (Clock()) return Clock()();
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}
}  // namespace

std::string getcurrenttime() {
  const int64_t micros = NowMicros();
  const int64_t ms = micros / 1000000 * 1000 + micros % 1000000 / 1000;
  char text[16];
  // 1234567 microseconds give "1234". The mask makes the value wrap to 0 after 268435456 ms, about
  // 3.1 days.
  std::snprintf(text, sizeof text, "%d", int(ms & 0x0fffffff));
  return text;
}

namespace moviekit {
void SetWallClockForTesting(WallClockMicros clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  Clock() = std::move(clock);
}
}  // namespace moviekit
