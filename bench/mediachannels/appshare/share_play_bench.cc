// The cost of watching a shared 1280 x 800 desktop: a recording of fills,
// screen copies and pointer moves, played on the real clock through the
// host, qvxas and the decoder bundle into the headless window, drawn on
// every tick as a shown one would be; the process's
// CPU time over one second of play is the share of a core it takes (goal:
// at most 5 %). With argument 0 the desktop is set up and then nothing
// changes until the end: what the host and an idle share cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/ui/window_system.h"
#include "tools/qvxrec/rec_script.h"

namespace {

constexpr int kSeconds = 40;

// Colours 0 to 3, the desktop as region 0; then every 100 ms a filled
// rectangle that walks over the desktop, every 500 ms a screen copy, and
// the pointer moving every 50 ms.
std::string Script(bool changing) {
  std::string s = "channel 3 qvxas\n";
  s += "at 0 3 share asce=4 pdu=UpdateLocalInfoPDU:localInfo.desktopWidth=1280:localInfo.desktopHeight=800\n";
  s += "at 1 3 share asce=4 pdu=CacheColorOrder:colorIndex=0 pdu=CacheColorOrder:colorIndex=1:color.red=255 "
       "pdu=CacheColorOrder:colorIndex=2:color.green=255 pdu=CacheColorOrder:colorIndex=3:color.blue=255 "
       "pdu=UpdateRegionOrder:regionIndex=0:rectCount=1:hex=0000000000052003\n";
  s += "at 2 3 share asce=4 pdu=UpdateMonoPointerPDU:pointerIndex=0:hotSpot.x=1:hotSpot.y=1:width=8:height=8:hex=" +
       std::string(64, '0') + std::string(64, 'F') + " pdu=MonoPointerPDU:cacheIndex=0\n";
  if (!changing) return s + "at " + std::to_string(kSeconds * 1000) + " 3 share asce=4 pdu=PointerMovePDU:x=1:y=1\n";
  for (int t = 50; t < kSeconds * 1000; t += 50) {
    const int i = t / 50;
    s += "at " + std::to_string(t) + " 3 share asce=4 pdu=PointerMovePDU:x=" + std::to_string((i * 7) % 1280) +
         ":y=" + std::to_string((i * 5) % 800);
    if (t % 100 == 0) {
      s += " pdu=OpaqueRectangleOrder:x=" + std::to_string((i * 37) % 1100) + ":y=" + std::to_string((i * 23) % 700) +
           ":width=160:height=90:fillColorIndex=" + std::to_string(i % 4) + ":regionIndex=0";
    }
    if (t % 500 == 0) {
      s += " pdu=ScreenBltOrder:x=" + std::to_string((i * 13) % 900) + ":y=" + std::to_string((i * 11) % 500) +
           ":width=300:height=200:rop3=0xCC:sourceX=" + std::to_string((i * 17) % 900) +
           ":sourceY=" + std::to_string((i * 19) % 500) + ":regionIndex=0";
    }
    s += "\n";
  }
  return s;
}

void BM_SharePlayRealTime(benchmark::State& state) {
  platform::paths::SetApplicationFolderForTesting(QVX_BENCH_APP_DIR);
  platform::RunLoop::ResetForTesting();
  qvxpfw::Recording recording;
  std::string error;
  if (!qvxrec::ParseRecScript(Script(state.range(0) != 0), qvxrec::RecordBuilderTable::Default(), recording, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  qvxpfw::Player::Config config;
  config.bundle_folder = QVX_BENCH_APP_DIR;
  config.headless = true;  // the window is drawn on every tick, as a shown one
  config.backend = platform::ui::WindowBackendKind::kOffscreen;
  std::unique_ptr<qvxpfw::Player> player = qvxpfw::Player::Create(std::move(recording), config, &error);
  if (!player) {
    state.SkipWithError(error.c_str());
    return;
  }
  platform::RunLoop& loop = platform::RunLoop::Current();
  player->Play();
  loop.RunFor(std::chrono::milliseconds(500));
  for (auto _ : state) loop.RunFor(std::chrono::seconds(1));
  if (player->state() != qvxpfw::Player::State::kPlaying) state.SkipWithError("the play stopped");
  player.reset();
  platform::ui::WindowSystem::ResetForTesting();
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}
BENCHMARK(BM_SharePlayRealTime)
    ->ArgName("changing")
    ->Arg(1)
    ->Arg(0)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
