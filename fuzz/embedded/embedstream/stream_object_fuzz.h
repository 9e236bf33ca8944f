// What both stream object targets share: an attendee's or the presenter's
// object in a container of the tests, active in a page view, on a manual
// clock; byte 0 of the input says who it is (bit 0 the local user
// presents and the object is the source, bit 1 the sender presents, bit 2
// a recorded playback runs), byte 1 the id (parameter data) or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "embedded/embedstream/embed_stream_app.h"
#include "embedded/embedstream/tests/stream_container.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"

inline void WithStreamObject(uint8_t who, const std::function<void(CEmbedStreamApp&)>& fn) {
  static platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);
  embedstream_testing::StreamContainer container;
  const bool presenter = (who & 1) != 0;
  container.open_mode = presenter ? 0 : 1;
  container.role = presenter ? 1 : 2;
  container.local_id = presenter ? 1 : 2;
  container.presenter_id = 1;
  container.recorded_playback = (who & 4) != 0;
  bool ok = false;
  auto* app = new CEmbedStreamApp(&container, "TandorStm", HMF_CTX_RESTORED, const_cast<char*>("/media/clip.mov"),
                                  nullptr, 0, &ok);
  platform::ui::View host{platform::gfx::Rect(0, 0, 320, 240)};
  tagHMFRect r{0, 0, 160, 120};
  app->CreateActiveUI(&host, &r);
  fn(*app);
  app->Release();
  platform::RunLoop::Current().RunFor(std::chrono::milliseconds(300));
}
