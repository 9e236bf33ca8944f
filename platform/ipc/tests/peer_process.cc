/*
 * Runs a peer program with its stdin and stdout on pipes and talks to it in lines. Start fills in
 * the pid and the parent's two pipe ends, ReadLine and WriteLine use them, and closing stdin
 * before Wait lets a peer that watches for end of input leave.
 */
#include "platform/ipc/tests/peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ipc/bus_connection.h"

extern char** environ;

namespace platform::ipc::testing {

PeerProcess::~PeerProcess() {
  // Must come before Wait, which has no time limit.
  CloseStdin();
  if (out_ >= 0) close(out_);
  Wait();
}

bool PeerProcess::Start(const std::vector<std::string>& argv) {
  int in[2], out[2];
  // Close-on-exec keeps the parent's ends out of this peer and later ones, where a copy of in[1]
  // would hold stdin open. The dup2 copies at 0 and 1 lose the flag.
  if (pipe2(in, O_CLOEXEC) < 0) return false;
  if (pipe2(out, O_CLOEXEC) < 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int r = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While a copy stayed open here, reading would never reach end of output.
  close(out[1]);
  if (r != 0) {
    // A failed posix_spawn leaves the pid unspecified, and Wait must not use it.
    pid_ = -1;
    close(in[1]);
    close(out[0]);
    return false;
  }
  in_ = in[1];
  out_ = out[0];
  return true;
}

std::optional<std::string> PeerProcess::ReadLine(int timeout_ms) {
  for (;;) {
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // The timeout starts again for each chunk; a partial line stays in buffer_.
    int n = poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    char chunk[512];
    ssize_t got = read(out_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, size_t(got));
  }
}

bool PeerProcess::WriteLine(const std::string& line) {
  if (in_ < 0) return false;
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(in_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

void PeerProcess::CloseStdin() {
  if (in_ >= 0) close(in_);
  // Makes a second close, as by the destructor after Finish, do nothing.
  in_ = -1;
}

std::vector<std::string> PeerProcess::Finish() {
  CloseStdin();
  std::vector<std::string> lines;
  while (auto line = ReadLine()) lines.push_back(*line);
  return lines;
}

int PeerProcess::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

std::string PeerPath() { return QVX_IPC_TEST_PEER; }

bool SessionBusAvailable() {
  sd_bus* bus = OpenSessionBus();
  if (!bus) return false;
  sd_bus_flush_close_unref(bus);
  return true;
}

std::string UniqueName(const std::string& stem) {
  return stem + "_" + std::to_string(getpid());
}

}  // namespace platform::ipc::testing
