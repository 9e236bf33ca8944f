#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/run_loop.h"
#include "platform/ipc/notifications.h"
#include "player/tracing/tnd_delegate.h"
#include "player/tracing/tndtrace.h"
#include "player/tracing/tests/trace_test_util.h"

namespace tndtrace {
namespace {

using platform::ipc::DistributedNotificationCenter;
using platform::ipc::NotificationValues;

// Runs the loop until done() or a generous deadline; waiting here is for
// the bus to deliver, not for a timer.
bool RunUntil(platform::RunLoop& loop, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.RunFor(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(NotificationsTest, AnnouncesTheFileAndAnswersEveryRequest) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
  ResetForTesting();
  platform::RunLoop& loop = platform::RunLoop::Current();
  {
    // Another process's centre: a connection of its own.
    DistributedNotificationCenter other(loop);
    testing::TempFolder folder;
    // Other processes on the same bus may announce their own files: only
    // names in this test's folder count.
    std::vector<std::string> announced;
    other.AddObserver(kCurrentWriteFileNotification,
                      [&announced, &folder](const std::string&, const NotificationValues& values) {
                        const auto it = values.find(kCurrentWriteFileNameKey);
                        if (it == values.end() || it->second.rfind(folder.path(), 0) != 0) return;
                        announced.push_back(values.size() == 1 ? it->second : "<extra values>");
                      });

    Settings settings;
    settings.folder = folder.path();
    settings.tracer_name = "";
    Load(settings);
    const std::string path = CurrentTraceFilePath();
    ASSERT_FALSE(path.empty());

    ASSERT_TRUE(RunUntil(loop, [&] { return announced.size() >= 1; }));
    EXPECT_EQ(announced, std::vector<std::string>{path});

    for (int request = 1; request <= 2; ++request) {
      ASSERT_TRUE(other.Post(kRequestCurrentWriteFileNotification));
      ASSERT_TRUE(RunUntil(loop, [&] { return announced.size() >= static_cast<size_t>(request) + 1; }));
    }
    EXPECT_EQ(announced, (std::vector<std::string>{path, path, path}));
    ResetForTesting();
  }
  DistributedNotificationCenter::ResetForTesting();
  platform::RunLoop::ResetForTesting();
}

}  // namespace
}  // namespace tndtrace
