#include "outside/qvxpfw/options.h"

#include <gtest/gtest.h>

#include <map>

namespace qvxpfw {
namespace {

Options::Lookup Env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(Options, DefaultsWithoutVariables) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(Env({}), o, &error));
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.snapshot_times_ms.empty());
  EXPECT_EQ(o.output_folder, ".");
}

TEST(Options, ReadsEveryVariable) {
  Options o;
  std::string error;
  ASSERT_TRUE(Options::Parse(
      Env({{"QVXPFW_HEADLESS", "1"}, {"QVXPFW_SNAPSHOTS", "10, 60,1.5,0.25"}, {"QVXPFW_OUTPUT", "/tmp/x"}}), o,
      &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.snapshot_times_ms, (std::vector<uint32_t>{10000, 60000, 1500, 250}));
  EXPECT_EQ(o.output_folder, "/tmp/x");
}

TEST(Options, BadValuesNameTheVariable) {
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"QVXPFW_HEADLESS", "maybe"},
           {"QVXPFW_SNAPSHOTS", "10,,20"},
           {"QVXPFW_SNAPSHOTS", "-1"},
           {"QVXPFW_SNAPSHOTS", "1.2345"},
           {"QVXPFW_SNAPSHOTS", "99999999999"},
           {"QVXPFW_OUTPUT", ""}}) {
    Options o;
    std::string error;
    EXPECT_FALSE(Options::Parse(Env({{name, value}}), o, &error)) << name << "=" << value;
    EXPECT_NE(error.find(name), std::string::npos);
  }
}

TEST(Options, HelpListsEveryVariable) {
  const std::string help = Options::Help();
  for (const char* name : {"QVXPFW_HEADLESS", "QVXPFW_SNAPSHOTS", "QVXPFW_OUTPUT"}) {
    EXPECT_NE(help.find(name), std::string::npos);
  }
}

}  // namespace
}  // namespace qvxpfw
