// Command data as a peer or a recording sends it, into a movie object and
// a web-page object. Byte 0: the form (even: scene records to a movie
// object, odd: web commands to a web-page object); byte 1: bit 0 the local
// user presents, bit 1 the sender presents, bit 2 a recorded playback
// runs, bit 3 no sender, bits 4 and up the flag; the rest is the record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "embedded/inlayplayer/inlay_player_app.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/tests/fake_container.h"
#include "fuzz/closed_port.h"
#include "platform/base/run_loop.h"
#include "platform/ui/view.h"

namespace {

// The object's address: each open is refused at once instead of asking a
// name server.
const std::string& RefusedAddress() {
  static const std::string address =
      "http://127.0.0.1:" + std::to_string(fuzzhosts::ClosedLoopbackPort()) + "/";
  return address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool web = (data[0] & 1) != 0;
  const uint8_t flags = data[1];
  inlay_testing::FakeContainer container;
  container.role = (flags & 1) ? 1 : 2;
  container.local_id = (flags & 1) ? 1 : 2;
  container.presenter_id = 1;
  container.recorded_playback = (flags & 4) != 0;
  // Bit 3: the call names no sender, as the host does for its own requests.
  const unsigned long sender = (flags & 8) ? kAllUsers : (flags & 2) ? 1 : 3;

  bool accepted = false;
  auto* app = new CInlayPlayerApp(&container, web ? "TandorWeb" : "TandorVdo", HMF_CTX_CREATED,
                                  const_cast<char*>(RefusedAddress().c_str()), nullptr, accepted);
  platform::ui::View host{platform::gfx::Rect(0, 0, 320, 240)};
  tagHMFRect r{0, 0, 160, 120};
  app->CreateActiveUI(&host, &r);
  // The movie's open is refused on a thread of its own; the records meet
  // the player it leaves, as they would once a real open has ended.
  if (auto* movie = dynamic_cast<CMoovCtrlView*>(app->GetPlayer())) {
    auto& loop = platform::RunLoop::Current();
    while (movie->IsOpening()) {
      loop.RunUntilIdle();
      if (movie->IsOpening()) std::this_thread::yield();
    }
  }
  // A copy of exactly the record's bytes, so reading past it is caught.
  std::vector<uint8_t> record(data + 2, data + size);
  app->OnCommandData(record.empty() ? nullptr : record.data(), record.size(), sender, flags >> 4);
  app->Release();
  return 0;
}
