// qlkhost [FOLDER]: the companion start application's stand-in. Loads
// qlkplugin.bundle from FOLDER (the application folder by default), reads
// one JSON message per line on standard input and writes the plug-in's
// answers, one per line, on standard output, until the input ends.
#include <unistd.h>

#include <cstdio>

#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "tools/qlkhost/qlk_host.h"

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : platform::paths::ApplicationFolder();
  QLKHost host([](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  if (!host.Load(folder)) {
    std::fprintf(stderr, "qlkhost: %s\n", host.lastError().c_str());
    return 1;
  }
  platform::RunLoop& loop = platform::RunLoop::Main();
  platform::RunLoop::SourceId source = 0;
  source = loop.AddFdSource(STDIN_FILENO, platform::RunLoop::kReadable, [&](int) {
    char buf[65536];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      host.Feed(buf, static_cast<std::size_t>(n));
      return;
    }
    host.FeedEnd();
    loop.RemoveFdSource(source);
    loop.Stop();
  });
  loop.Run();
  return 0;
}
