// A print server of a test's own: its configuration, spool and log folders
// under a fresh folder, listening on a free loopback port, started by Start
// and stopped by its pid when the object goes. Nothing of the machine's
// print system is read or changed.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "platform/base/testing/child_process.h"
#include "platform/base/testing/loopback_listener.h"

namespace qvx_testing {

class PrivatePrintServer {
 public:
  static constexpr const char* kServer = "/usr/sbin/cupsd";

  struct Options {
    // Queues may print to file: device URIs (the null file, say).
    bool file_device = false;
    // A printed job's document stays in the spool folder.
    bool preserve_job_files = false;
  };

  PrivatePrintServer() = default;
  PrivatePrintServer(const PrivatePrintServer&) = delete;
  PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;
  ~PrivatePrintServer() { Stop(); }

  // True once the server takes connections; false (why in *error) when it
  // could not be set up or ended first. An outside process: waited for
  // with a limit only a hang reaches.
  bool Start(const Options& options, std::string* error) {
    // The server's own user must reach these folders: not under a private
    // TMPDIR (0700, as the test runs make).
    root_ = "/tmp/qvx-cups-XXXXXX";
    if (mkdtemp(root_.data()) == nullptr) {
      root_.clear();
      *error = "no folder for the print server";
      return false;
    }
    chmod(root_.c_str(), 0755);
    for (const char* d : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log"})
      mkdir((root_ + "/" + d).c_str(), 0755);
    port_ = FreePort();
    if (port_ == 0) {
      *error = "no free loopback port";
      return false;
    }
    std::ofstream(root_ + "/conf/cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\n"
        << "LogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
        << (options.preserve_job_files ? "PreserveJobFiles Yes\n" : "")
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
           "    Allow all\n  </Limit>\n</Policy>\n";
    std::ofstream(root_ + "/conf/cups-files.conf")
        << "ServerRoot " << root_ << "/conf\nRequestRoot " << root_ << "/spool\nTempDir " << root_
        << "/spool/tmp\nCacheDir " << root_ << "/cache\nStateDir " << root_ << "/state\nAccessLog " << root_
        << "/log/access_log\nErrorLog " << root_ << "/log/error_log\nPageLog " << root_ << "/log/page_log\n"
        << "FileDevice " << (options.file_device ? "Yes" : "No") << "\n";
    pid_ = Spawn({kServer, "-f", "-c", root_ + "/conf/cupsd.conf", "-s", root_ + "/conf/cups-files.conf"});
    if (pid_ == 0) {
      *error = std::string("cannot start ") + kServer;
      return false;
    }
    using namespace std::chrono_literals;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    while (!Accepting(port_) && waitpid(pid_, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(50ms);
    if (!Accepting(port_)) {
      *error = "the private print server did not start: " + Log();
      return false;
    }
    return true;
  }

  // The server this object started, by its pid; its folders removed.
  void Stop() {
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    root_.clear();
  }

  // "127.0.0.1:port", as CUPS_SERVER and the clients' -h take it.
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }
  // The folder the server's spool, configuration and logs are under.
  const std::string& root() const { return root_; }
  std::string Log() const {
    std::ifstream in(root_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // A port nobody listens on at the moment of asking.
  static uint16_t FreePort() {
    uint16_t port = 0;
    const int fd = ListenOnLoopback(&port);
    if (fd >= 0) close(fd);
    return port;
  }

  std::string root_;
  uint16_t port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace qvx_testing
