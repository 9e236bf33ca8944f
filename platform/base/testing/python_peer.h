// A peer written in Python for loopback tests: the script runs in a
// process of its own, prints the port it listens on as its first line,
// and is ended with the object.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace qvx_testing {

class PythonPeer {
 public:
  PythonPeer(const char* script, const std::vector<std::string>& args) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvx-peer-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return;
    m_dir = dir;
    m_script = m_dir + "/peer.py";
    std::ofstream(m_script) << script;
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> argv = {"python3", m_script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      // A test that dies on the way (a sanitizer's abort) takes its peer
      // with it: nothing is left holding the test's output open.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execvp("python3", raw.data());
      _exit(127);
    }
    close(out[1]);
    if (FILE* f = fdopen(out[0], "r")) {
      if (std::fscanf(f, "%hu", &port) != 1) port = 0;
      std::fclose(f);
    } else {
      close(out[0]);
    }
  }
  ~PythonPeer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (!m_script.empty()) unlink(m_script.c_str());
    if (!m_dir.empty()) rmdir(m_dir.c_str());
  }
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  // 0 when the script did not start listening.
  unsigned short port = 0;

 private:
  pid_t m_pid = -1;
  std::string m_dir, m_script;
};

}  // namespace qvx_testing
