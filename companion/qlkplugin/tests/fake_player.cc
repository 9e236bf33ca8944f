// A stand-in player for the launch tests: appends its arguments, then every
// 'reol' and 'tnou' it receives, to the file QLK_FAKE_PLAYER_LOG, one line
// each, serving the application name QLK_FAKE_PLAYER_NAME until killed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"

using namespace platform::ipc;

namespace {

void Append(const std::string& line) {
  const char* path = std::getenv("QLK_FAKE_PLAYER_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string args = "args " + std::to_string(argc - 1);
  for (int i = 1; i < argc; ++i) args += std::string(" ") + argv[i];
  platform::RunLoop& loop = platform::RunLoop::Current();
  EventServer server;
  server.InstallHandler(MakeFourCC("tnvt"), MakeFourCC("reol"), [](const AppleEvent& e) {
    std::string line = "reol";
    for (const Descriptor& d : e.direct_object) {
      auto b = d.type == kTypeBoolean ? d.AsBoolean() : std::nullopt;
      line += b ? (*b ? " true" : " false") : " <not a boolean>";
    }
    Append(line);
    return kNoErr;
  });
  server.InstallHandler(MakeFourCC("tnvt"), MakeFourCC("tnou"), [](const AppleEvent& e) {
    std::string line = "tnou";
    for (const Descriptor& d : e.direct_object) line += " " + (d.type == kTypeText ? d.data : "<not text>");
    Append(line);
    return kNoErr;
  });
  const char* name = std::getenv("QLK_FAKE_PLAYER_NAME");
  if (!server.Start(name ? name : "Fake Player", loop)) {
    Append("start-failed");
    return 1;
  }
  // Ready once it can be reached.
  Append(args);
  loop.Run();
  return 0;
}
