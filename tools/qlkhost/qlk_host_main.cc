// qlkhost [OPTIONS] [FOLDER]: the companion start application's stand-in.
// Loads qlkplugin.bundle from FOLDER (the application folder by default),
// reads one JSON message per line on standard input and writes the
// plug-in's answers, one per line, on standard output, until the input ends.
//
// A private deployment (a loopback service in tests, a staging server)
// names its own trust and sites:
//   --tls-anchor PEM       one more anchor for HTTPS servers
//   --signing-anchor PEM   one more anchor for signed manifests and packages
//   --approved-site HOST   an approved site in place of the built-in ones
//                          (up to five; https only, as the built-in ones)
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companion/qlkbase/tndr_site_lock.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/net/tls_stream.h"
#include "tools/qlkhost/qlk_host.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: qlkhost [--tls-anchor PEM] [--signing-anchor PEM] [--approved-site HOST]... [FOLDER]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::vector<std::string> sites;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--tls-anchor" && has_value) {
      platform::net::SetExtraTrustAnchorFile(argv[++i]);
    } else if (arg == "--signing-anchor" && has_value) {
      platform::net::SetExtraCodeSigningAnchorFile(argv[++i]);
    } else if (arg == "--approved-site" && has_value) {
      sites.push_back(argv[++i]);
    } else if (arg.rfind("--", 0) == 0 || !folder.empty()) {
      return Usage();
    } else {
      folder = arg;
    }
  }
  if (sites.size() > TNDRSiteLock::trustedDomains().size()) return Usage();
  if (!sites.empty()) {
    auto& domains = TNDRSiteLock::trustedDomains();
    for (size_t i = 0; i < domains.size(); ++i) domains[i] = i < sites.size() ? sites[i] : "";
  }
  if (folder.empty()) folder = platform::paths::ApplicationFolder();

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
