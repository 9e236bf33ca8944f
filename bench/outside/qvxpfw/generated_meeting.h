// The scripts of generated meetings for the benchmarks, read from the
// stdout of the programs that write them.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qvxbench {

// What the program writes to its stdout; empty when it fails.
inline std::string ProgramOutput(std::vector<std::string> args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = args.front();
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), ::environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[65536];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return out;
}

// The script scripts/gen-meeting writes for that many minutes, with the
// presenter's document session on doc when it is given.
inline std::string GeneratedScript(int minutes, const std::string& doc = "") {
  std::vector<std::string> args = {QVX_GEN_MEETING};
  if (!doc.empty()) args.push_back("--doc=" + doc);
  args.push_back(std::to_string(minutes));
  return ProgramOutput(std::move(args));
}

}  // namespace qvxbench
