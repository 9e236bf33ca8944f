// A stand-in player for the page-to-player run: it reads the parameter file
// beside it with the launcher's own reader and writes every record it got
// to the file GPC_TEST_PLAYER_OUT ("name=value" lines after "read N").
// Serving the application name GPC_TEST_PLAYER_NAME, it takes 're-online'
// with the launcher's own handler, which reads the file again, and writes
// the records once more after "reol". Runs until ended, at most 30 s.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "player/qvx_play/qvx_page_parameters.h"
#include "player/qvx_play/qvx_player.h"

namespace {

void WriteOut(const std::string& head) {
  const char* out = std::getenv("GPC_TEST_PLAYER_OUT");
  if (!out) return;
  std::string text = head + "\n";
  const QVXPageParameterStore& store = QVXPageParameters();
  for (int32_t i = 0; i < store.m_argc; ++i) text += std::string(store.m_argn[i]) + "=" + store.m_argv[i] + "\n";
  // Appended whole, so a reader sees every line of one report or none.
  if (FILE* f = std::fopen(out, "a")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  const int read = QVXPageGetParameters();
  platform::RunLoop& loop = platform::RunLoop::Current();
  platform::ipc::EventServer server;
  server.InstallHandler(platform::ipc::MakeFourCC("tnvt"), platform::ipc::MakeFourCC("reol"),
                        [](const platform::ipc::AppleEvent& e) {
                          const int32_t result = ReOnlineHandler(e);
                          WriteOut("reol");
                          return result;
                        });
  const char* name = std::getenv("GPC_TEST_PLAYER_NAME");
  const bool serving = server.Start(name ? name : "Test Player", loop);
  WriteOut("read " + std::to_string(read) + (serving ? "" : " (not on the bus)"));
  loop.AddTimer(std::chrono::seconds(30), std::chrono::seconds(0), [&loop] { loop.Stop(); });
  loop.Run();
  return 0;
}
