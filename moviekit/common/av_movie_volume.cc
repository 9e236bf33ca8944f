/*
 * Builds a pop-up panel around one slider and converts between the slider's scale and the
 * player's. SetVolumeValue moves the slider to match the player; a change by the user comes back
 * through the slider's action to changeVolume and on to the player.
 */
#include "moviekit/common/av_movie_volume.h"

#include <algorithm>
#include <cmath>

#include "moviekit/player/qt_video_player.h"

extern "C" {
const char* const kAVMovieVolumeNotification = "AVMovieVolumeNotification";
const char* const kAVMovieVolumeKey = "AVMovieVolumetKey";
}

AVMovieVolume::AVMovieVolume() {
  myPanel = platform::ui::Window::Create({kWidth, kHeight});
  myPanel->SetBorderless(true);
  myPanel->SetHasShadow(true);
  const double grey = 0.828125;
  myPanel->SetBackgroundColor(platform::gfx::Color{grey, grey, grey, 1});
  myPanel->SetLevel(platform::ui::Window::kPopUpMenuLevel);
  myPanel->SetHidesOnDeactivate(false);
  myPanel->SetCanBecomeKey(canBecomeKeyWindow());
  myPanel->on_resign_key = [this] { resignKeyWindow(); };
  myPanel->on_close_request = [this] { myPanel->Hide(); };
  auto slider = std::make_unique<platform::ui::Slider>(platform::gfx::Rect(0, 0, kWidth, kHeight));
  slider->SetRange(0, kSliderMax);
  slider->SetContinuous(false);
  slider->action = [this](platform::ui::Control&) { changeVolume(); };
  // The panel's content view owns the slider; myVolume is a borrowed pointer, valid as long as
  // myPanel.
  myVolume = static_cast<platform::ui::Slider*>(myPanel->content_view().AddSubview(std::move(slider)));
}

AVMovieVolume::~AVMovieVolume() {
  // Both callbacks hold a bare this and must not fire while the panel is being torn down.
  myPanel->on_resign_key = nullptr;
  myPanel->on_close_request = nullptr;
}

void AVMovieVolume::SetVolumeValue(int value) {
  // A volume of 50 becomes 127.5 here, and changeVolume turns 127.5 * 100 / 255 back into 50.
  myVolume->SetValue(std::clamp(value, 0, 100) * double(kSliderMax) / 100);
}

void AVMovieVolume::changeVolume() {
  if (myAVMovieContainer == nullptr) return;
  // The slider runs to 255, the player's volume to 100.
  const int value = int(std::lround(myVolume->value() * 100 / kSliderMax));
  myAVMovieContainer->onChangeVolume(std::clamp(value, 0, 100));
}

void AVMovieVolume::resignKeyWindow() { myPanel->Hide(); }
