// A sound file played once, for short interface sounds: a WAV file read
// whole, played on the process's sound backend (the server when one
// answers, else the null device), and its end told on the run loop that
// started it (on_finish with true; false when it was stopped first). A
// sound can be destroyed at any time, also from its own on_finish; it
// stops first. Made and played on one thread; the device may render on
// its own.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/base/run_loop.h"

namespace platform::audio {

class Sound {
 public:
  // Null when the file cannot be read or is not a WAV file we play.
  static std::unique_ptr<Sound> FromFile(const std::string& path);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // False when already playing or no output opens.
  bool Play();
  void Stop();
  bool IsPlaying() const;
  double duration() const;  // seconds
  std::function<void(Sound& sound, bool finished)> on_finish;

  // The backend sounds play on, and the loop that paces its units (null:
  // their own thread). Null backend: the process's default again.
  static void SetBackend(std::unique_ptr<Backend> backend, RunLoop* pace_loop);

  struct State;

 private:
  Sound() = default;
  void Finish(bool finished);
  std::shared_ptr<State> state_;
};

}  // namespace platform::audio
