// The camera picture in the video panel of a picture of the player's window.
#pragma once

#include "outside/qvxpfw/player_window.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"

namespace sampletest {

// The picture of the video panel r (title and body), back at the size it was
// sent: the view draws it inside a 2-point margin under the title.
inline platform::gfx::Image SentPicture(const platform::gfx::Image& img, const platform::gfx::Rect& r) {
  const platform::gfx::Rect shown(r.origin.x + 2, r.origin.y + qvxpfw::PlayerWindow::kTitleHeight + 2,
                                  r.size.width - 5, r.size.height - qvxpfw::PlayerWindow::kTitleHeight - 4);
  platform::gfx::Image sent(640, 360);
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      sent.SetPixel(x, y,
                    img.PixelAt(int(shown.origin.x + (x + 0.5) * shown.size.width / 640),
                                int(shown.origin.y + (y + 0.5) * shown.size.height / 360)));
  return sent;
}

}  // namespace sampletest
