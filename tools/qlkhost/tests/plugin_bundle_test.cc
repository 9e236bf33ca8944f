// The host with the real companion plug-in bundle: messages in as lines,
// exactly one answer line per launch request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "companion/qlkbase/qlk_message.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "outside/qlkhost/qlk_host_contract.h"
#include "tools/qlkhost/qlk_host.h"

namespace {

TEST(PluginBundleTest, HelloIsIgnoredAndARefusedRootAnswers2005WithoutWritingTheFile) {
  PluginTestEnv env;
  std::vector<std::string> lines;
  {
    QLKHost host([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(host.Load(QLK_PLUGIN_BUNDLE_DIR)) << host.lastError();
    const std::string hello = "{\"message_type\":\"hello\",\"token\":\"t\"}\n";
    host.Feed(hello.data(), hello.size());
    EXPECT_TRUE(lines.empty());
    const std::string launch =
        "{\"message_type\":\"launch_meeting\",\"token\":\"t\",\"message\":{\"GpcProductVersion\":\"T33\","
        "\"gpccomponentname\":\"qvxpfw.bundle\",\"GpcUrlRoot\":\"https://downloads.evil.example/gpc\"}}\n";
    host.Feed(launch.data(), launch.size());
  }
  ASSERT_EQ(lines.size(), 1u);
  QLKMessage answer;
  ASSERT_TRUE(answer.parseJSONString(lines[0], nullptr)) << lines[0];
  EXPECT_EQ(answer.messageType(), std::string("error"));
  ASSERT_TRUE(answer.message().isDictionary());
  EXPECT_EQ(answer.message().dictionary().at("error_code").text(), "2005");
  EXPECT_FALSE(answer.token().has_value());
  EXPECT_FALSE(std::filesystem::exists(env.TandorFolder() + "/T33/tandorparameters.txt"));
}

}  // namespace
