// The pop-up volume panel: a small borderless panel at the pop-up-menu
// level holding one vertical slider (0 to 255, sending its action when the
// mouse goes up) that sets its player's volume; it orders itself out when
// it stops being the key window. The exported names of its notification
// and key, which nothing posts or reads. Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

class QTVideoPlayer;

extern "C" {
QVX_EXPORT extern const char* const kAVMovieVolumeNotification;
QVX_EXPORT extern const char* const kAVMovieVolumeKey;
}

class QVX_EXPORT AVMovieVolume {
 public:
  static constexpr double kWidth = 22, kHeight = 90;
  static constexpr int kSliderMax = 255;

  AVMovieVolume();
  ~AVMovieVolume();

  // The player's volume (0 to 100) shown on the slider's scale.
  void SetVolumeValue(int value);
  // Not retained.
  void SetAVMoviePlayer(QTVideoPlayer* player) { myAVMovieContainer = player; }
  QTVideoPlayer* AVMoviePlayer() const { return myAVMovieContainer; }
  // The slider's action: the player's onChangeVolume with the slider's
  // value brought to the player's 0 to 100.
  void changeVolume();
  void mouseUp(const platform::ui::MouseEvent&) {}
  void resignKeyWindow();
  bool canBecomeKeyWindow() const { return true; }

  platform::ui::Window* panel() const { return myPanel.get(); }
  platform::ui::Slider* volumeSlider() const { return myVolume; }

 private:
  std::unique_ptr<platform::ui::Window> myPanel;
  platform::ui::Slider* myVolume = nullptr;
  QTVideoPlayer* myAVMovieContainer = nullptr;
};
