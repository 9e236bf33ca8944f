// Plays a sound file and forgets it: the player owns itself from the
// moment it starts until its sound has ended, then lets itself go on the
// run loop. Every failure (no path, a file that does not load, no output)
// is silent. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/sound.h"
#include "platform/base/export.h"
#include "platform/base/file_ref.h"

QVX_EXPORT void TNDPlaySoundFile(platform::FileRef file);

class QVX_EXPORT CTSoundPlayer {
 public:
  // Null when the file does not load.
  static CTSoundPlayer* initWith(const std::string& path);
  // Starts it; from here the player owns itself. False (and the player is
  // gone) when it cannot play.
  bool play();
  void sound_didFinishPlaying(platform::audio::Sound& sound, bool finished);
  ~CTSoundPlayer();

  // Players alive now (tests).
  static int Alive();

 private:
  explicit CTSoundPlayer(std::unique_ptr<platform::audio::Sound> sound);
  std::unique_ptr<platform::audio::Sound> sound_;
};
