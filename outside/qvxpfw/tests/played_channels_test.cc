#include "outside/qvxpfw/played_channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/qvxpfw/plugin_policy.h"

namespace qvxpfw {
namespace {

RecordedChannel Channel(uint32_t id, const char* bundle) {
  RecordedChannel ch;
  ch.id = id;
  ch.bundle = bundle;
  return ch;
}

TEST(PlayedChannels, AChannelNoPlugInTakesIsNamedWithWhy) {
  struct Case {
    std::vector<RecordedChannel> before;
    uint32_t id;
    const char* bundle;
    const char* why;  // "" when it plays
  } cases[] = {
      {{}, 6, "qvxpd", ""},
      {{}, 1, "qvxpd", "its plug-in takes channel 6 only"},
      {{}, 0, "qvxpd.bundle", "its plug-in takes channel 6 only"},
      {{}, 21, "qvxvideo", ""},
      {{}, 22, "qvxvideo", "its plug-in takes channel 21 only"},
      {{}, 0xFFFFFFFFu, "qvxvideo", "its plug-in takes channel 21 only"},
      {{}, 51, "qvxmstream", ""},
      {{}, 50, "qvxmstream", "its plug-in takes channel 51 only"},
      {{}, 20, "qvxaudio", ""},
      {{}, 5, "qvxaudio", ""},
      {{}, 25, "qvxaudio", "its plug-in takes channels 5 and 20 only"},
      // The voices' one instance plays both of its channels.
      {{Channel(5, "qvxaudio")}, 20, "qvxaudio", ""},
      // The text channels and the share take any id, one channel each.
      {{}, 16, "qvxchat", ""},
      {{Channel(1, "qvxchat")}, 11, "qvxchat",
       "its plug-in plays one channel of a recording, and channel 1 has it"},
      {{Channel(1, "qvxchat.bundle")}, 11, "qvxchat",
       "its plug-in plays one channel of a recording, and channel 1 has it"},
      {{Channel(1, "qvxchat"), Channel(2, "qvxplist")}, 3, "qvxplist",
       "its plug-in plays one channel of a recording, and channel 2 has it"},
      {{Channel(3, "qvxas")}, 4, "qvxas", "its plug-in plays one channel of a recording, and channel 3 has it"},
      {{Channel(1, "qvxchat")}, 2, "qvxqa", ""},
      // Another bundle is its own business.
      {{Channel(1, "mine")}, 2, "mine", ""},
      {{}, 7, "qvxvideo2", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyNotPlayed(c.before, c.id, c.bundle), c.why) << c.id << " " << c.bundle;
  }
  EXPECT_EQ(NotPlayedText(22, "qvxvideo", "its plug-in takes channel 21 only"),
            "channel 22 (qvxvideo) is not played: its plug-in takes channel 21 only");
}

// The host shares an instance between channels exactly where the rules
// let a bundle play more than one, and every bundle it has a policy for
// has a rule.
TEST(PlayedChannels, TheRulesAgreeWithThePolicies) {
  for (const PluginPolicyEntry& e : PluginPolicies()) {
    const PlayedChannelRule* rule = nullptr;
    for (const PlayedChannelRule& r : PlayedChannelRules()) {
      if (std::string(r.bundle) == e.bundle) rule = &r;
    }
    ASSERT_NE(rule, nullptr) << e.bundle;
    EXPECT_EQ(rule->shares_instance, e.policy.one_instance) << e.bundle;
  }
  EXPECT_EQ(PlayedChannelRules().size(), PluginPolicies().size());
}

}  // namespace
}  // namespace qvxpfw
