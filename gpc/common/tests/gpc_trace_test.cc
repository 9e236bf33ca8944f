#include "gpc/common/gpc_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/notification_center.h"

namespace {

TEST(GpcTraceTest, PostsTextModuleAndLevel) {
  std::vector<platform::Notification> seen;
  platform::ScopedObserver observer(platform::NotificationCenter::Default(), kGpcTraceNotificationName,
                                    [&](const platform::Notification& n) { seen.push_back(n); });
  MacDebugTrace("d%d", 0);
  MacInfoTrace("i");
  MacWarnTrace("w");
  MacErrorTrace("%s", std::string(5000, 'e').c_str());
  MacErrorTrace("%s", "\xc3\x28");  // not UTF-8: nothing posted
  ASSERT_EQ(seen.size(), 4u);
  const char* texts[] = {"d0", "i", "w"};
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(seen[level].Get<int64_t>(kGpcTraceLevelKey, -1), level);
    EXPECT_EQ(seen[level].Get<std::string>(kGpcTraceModuleKey, ""), "GPCExt");
    if (level < 3) {
      EXPECT_EQ(seen[level].Get<std::string>(kGpcTraceContentKey, ""), texts[level]);
    }
  }
  EXPECT_EQ(seen[3].Get<std::string>(kGpcTraceContentKey, "").size(), 4095u);
}

}  // namespace
