// The other process of the IPC tests. It reports on stdout, one line each,
// tab-separated, and lives until its stdin closes.
//
//   ipc_test_peer serve NAME [ACCEPT_UID]    an event server for NAME
//   ipc_test_peer observe NAME [ACCEPT_UID]  observes notification NAME
//   ipc_test_peer post NAME [KEY=VALUE...]   posts notification NAME once
//
// ACCEPT_UID makes the peer believe its user is that one, so the test's
// own process looks like another user's.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/run_loop.h"
#include "platform/ipc/apple_event.h"
#include "platform/ipc/notifications.h"

namespace {

using platform::RunLoop;
using namespace platform::ipc;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// A whole line from stdin; false at end of input.
bool ReadLine(std::string* line) {
  line->clear();
  char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    *line += c;
  }
}

// Stdin commands: "sync" (notification peers) answers "synced" once every
// notification routed here before it has been handled. End of input stops
// the loop.
void WatchStdin(RunLoop& loop, DistributedNotificationCenter* centre) {
  loop.AddFdSource(0, RunLoop::kReadable, [&loop, centre](int) {
    std::string line;
    if (!ReadLine(&line)) {
      loop.Stop();
      return;
    }
    if (line == "sync" && centre) {
      bool ok = centre->Synchronize();
      loop.RunUntilIdle();
      Say(ok ? "synced" : "sync-failed");
    }
  });
}

std::string ItemText(const Descriptor& item) {
  auto text = item.AsText();
  return text ? *text : "<bad>";
}

int Serve(const std::string& name) {
  RunLoop& loop = RunLoop::Current();
  EventServer server;
  server.InstallHandler(MakeFourCC("aevt"), MakeFourCC("odoc"), [](const AppleEvent& e) {
    std::string line = "odoc";
    for (const Descriptor& item : e.direct_object) {
      auto path = item.AsFilePath();
      line += "\t" + (path ? *path : std::string("<bad>"));
    }
    Say(line);
    return kNoErr;
  });
  server.InstallHandler(MakeFourCC("tnvt"), MakeFourCC("tnou"), [](const AppleEvent& e) {
    std::string line = "tnou";
    for (const Descriptor& item : e.direct_object) line += "\t" + ItemText(item);
    Say(line);
    return kNoErr;
  });
  server.InstallHandler(MakeFourCC("tnvt"), MakeFourCC("reol"), [](const AppleEvent& e) {
    std::string line = "reol";
    for (const Descriptor& item : e.direct_object) {
      auto value = item.AsBoolean();
      line += value ? (*value ? "\ttrue" : "\tfalse") : "\t<bad>";
    }
    Say(line);
    return kNoErr;
  });
  // Answers with the number its first item spells.
  server.InstallHandler(MakeFourCC("qvxt"), MakeFourCC("rslt"), [](const AppleEvent& e) {
    Say("rslt");
    if (e.direct_object.empty()) return kErrDescNotFound;
    return int32_t(std::strtol(ItemText(e.direct_object[0]).c_str(), nullptr, 10));
  });
  // Holds the reply back until the test writes a line.
  server.InstallHandler(MakeFourCC("qvxt"), MakeFourCC("hang"), [](const AppleEvent&) {
    Say("hang");
    std::string line;
    ReadLine(&line);
    return kNoErr;
  });
  if (!server.Start(name, loop)) {
    Say("start-failed");
    return 1;
  }
  WatchStdin(loop, nullptr);
  Say("ready");
  loop.Run();
  server.Stop();
  return 0;
}

int Observe(const std::string& name) {
  RunLoop& loop = RunLoop::Current();
  DistributedNotificationCenter centre(loop);
  centre.AddObserver(name, [](const std::string& posted, const NotificationValues& values) {
    std::string line = "got\t" + posted;
    for (const auto& [key, value] : values) line += "\t" + key + "=" + value;
    Say(line);
  });
  WatchStdin(loop, &centre);
  Say(centre.Synchronize() ? "ready" : "no-bus");
  loop.Run();
  return 0;
}

int Post(const std::string& name, int argc, char** argv) {
  RunLoop& loop = RunLoop::Current();
  DistributedNotificationCenter centre(loop);
  NotificationValues values;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos) return 2;
    values[arg.substr(0, eq)] = arg.substr(eq + 1);
  }
  Say(centre.Post(name, values) ? "posted" : "post-failed");
  // Stays on the bus until told, so the receiver can still ask who we are.
  WatchStdin(loop, &centre);
  loop.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string mode = argv[1];
  std::string name = argv[2];
  if (mode == "post") return Post(name, argc - 3, argv + 3);
  if (argc > 3) SetAcceptedPeerUidForTesting(uid_t(std::strtoul(argv[3], nullptr, 10)));
  if (mode == "serve") return Serve(name);
  if (mode == "observe") return Observe(name);
  return 2;
}
