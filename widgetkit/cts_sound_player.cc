/*
 * Plays a sound through a heap object that deletes itself, either at once when play fails or by a
 * posted task when the sound ends. initWith builds it, play starts it, and the sound's finish
 * callback leads to the deletion.
 */
#include "widgetkit/cts_sound_player.h"

#include "platform/base/run_loop.h"

namespace {
int g_alive = 0;
// Paths as the file system takes them, terminator included.
constexpr size_t kPathBufferBytes = 4096;
}  // namespace

void TNDPlaySoundFile(platform::FileRef file) {
  char path[kPathBufferBytes];
  if (!platform::FileRefMakePath(file, path, sizeof path)) return;
  // The result is dropped because on false the player has already deleted itself, so nothing is
  // left to free.
  if (CTSoundPlayer* player = CTSoundPlayer::initWith(path)) (void)player->play();
}

CTSoundPlayer* CTSoundPlayer::initWith(const std::string& path) {
  std::unique_ptr<platform::audio::Sound> sound = platform::audio::Sound::FromFile(path);
  if (!sound) return nullptr;
  return new CTSoundPlayer(std::move(sound));
}

CTSoundPlayer::CTSoundPlayer(std::unique_ptr<platform::audio::Sound> sound) : sound_(std::move(sound)) {
  ++g_alive;
  sound_->on_finish = [this](platform::audio::Sound& s, bool finished) { sound_didFinishPlaying(s, finished); };
}

CTSoundPlayer::~CTSoundPlayer() { --g_alive; }

bool CTSoundPlayer::play() {
  if (sound_->Play()) return true;
  delete this;
  return false;
}

void CTSoundPlayer::sound_didFinishPlaying(platform::audio::Sound& sound, bool) {
  // Cleared before Stop, so that a finish reported by Stop could not post a second deletion.
  sound.on_finish = nullptr;
  sound.Stop();
  // Called from inside the sound: the player goes once the call is over.
  platform::RunLoop::Current().PostTask([this] { delete this; });
}

int CTSoundPlayer::Alive() { return g_alive; }
