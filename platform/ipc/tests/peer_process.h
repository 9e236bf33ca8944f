// A child process for the IPC tests, started with an argument vector, with
// its stdin and stdout on pipes. Destroying it closes stdin (the peer's cue
// to exit) and reaps it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::ipc::testing {

class PeerProcess {
 public:
  PeerProcess() = default;
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // argv[0] is the program's path.
  bool Start(const std::vector<std::string>& argv);
  // The next stdout line, without its newline; nullopt at end of output or
  // after timeout_ms without one (a hung peer fails the test, not the run).
  std::optional<std::string> ReadLine(int timeout_ms = 20000);
  bool WriteLine(const std::string& line);
  void CloseStdin();
  // Closes stdin and returns every line the peer still writes before it exits.
  std::vector<std::string> Finish();
  // Exit status as waitpid gives it; -1 when not started.
  int Wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;   // the peer's stdin
  int out_ = -1;  // the peer's stdout
  std::string buffer_;
};

// The test peer executable (ipc_test_peer).
std::string PeerPath();
// True when a session bus answers; tests that need one skip otherwise.
bool SessionBusAvailable();
// A name no other test process uses at the same time.
std::string UniqueName(const std::string& stem);

}  // namespace platform::ipc::testing
