/*
 * Checks process lookup against a real child that is spawned, found, killed and reaped, and bundle
 * lookup against a throwaway folder on disk. The tests share no state, and each cleans up what it
 * made as its last step.
 */
#include "platform/base/running_app.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(RunningAppTest, SpawnedProgramIsFoundUntilItEnds) {
  pid_t pid = platform::SpawnApplication("/bin/sleep", {"30"});
  ASSERT_GT(pid, 0);
  auto app = platform::RunningApplicationWithPid(pid);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->pid, pid);
  EXPECT_FALSE(app->executablePath.empty());
  EXPECT_EQ(app->bundleURL, "");
  bool listed = false;
  // The loop has no early exit; once the pid is seen, listed stays true.
  for (const auto& a : platform::RunningApplications()) listed = listed || a.pid == pid;
  EXPECT_TRUE(listed);
  kill(pid, SIGKILL);
  // A zombie is no running application.
  siginfo_t info;
  // WNOWAIT waits for the exit but leaves the child unreaped, so the next lookup meets a zombie.
  // The waitpid after it reaps the child, and the last lookup covers a pid that is gone.
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  EXPECT_FALSE(platform::RunningApplicationWithPid(pid));
  waitpid(pid, nullptr, 0);
  EXPECT_FALSE(platform::RunningApplicationWithPid(pid));
}

TEST(RunningAppTest, MissingProgramIsNotStarted) {
  EXPECT_EQ(platform::SpawnApplication("/nonexistent/prog", {}), -1);
  EXPECT_FALSE(platform::RunningApplicationWithPid(0));
}

TEST(RunningAppTest, BundleURLNeedsTheBundlesOwnExecutable) {
  std::string root = (std::filesystem::temp_directory_path() / "running_app_XXXXXX").string();
  // mkdtemp replaces the X's inside root itself, so root names the real folder from here on.
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  std::string bundle = root + "/Player.app";
  std::filesystem::create_directories(bundle);
  std::ofstream(bundle + "/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleExecutable</key><string>player</string></dict></plist>\n";
  std::ofstream(bundle + "/player") << "x";
  std::ofstream(bundle + "/other") << "x";
  std::string canonical = std::filesystem::canonical(bundle).string();
  EXPECT_EQ(platform::BundleURLForExecutable(canonical + "/player"), "file://" + canonical + "/");
  // Lying in the bundle folder is not enough: Info.plist names player, so other yields an empty
  // URL.
  EXPECT_EQ(platform::BundleURLForExecutable(canonical + "/other"), "");
  EXPECT_EQ(platform::BundleURLForExecutable("relative/player"), "");
  std::filesystem::remove_all(root);
}

}  // namespace
