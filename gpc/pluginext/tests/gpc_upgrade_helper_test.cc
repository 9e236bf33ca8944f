#include "gpc/pluginext/gpc_upgrade_helper.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Helper = TandorUpgradeManagementHelper;

TEST(UpgradeVersionsTest, IsNewerVersionTable) {
  struct Case {
    const char* server;
    const char* local;
    bool newer;
  } cases[] = {
      {"1.2.3", "1.2.3", false},
      {"1.2.4", "1.2.3", true},
      {"1.2.3", "1.2.4", false},
      {"1.10", "1.9", true},  // numbers, not texts
      {"1.9", "1.10", false},
      {"2,0,1", "2.0.0", true},  // ',' splits as '.'
      {"1. 2", "1.2", false},    // spaces go; then equal
      {"1.02", "1.2", false},    // equal numbers
      {"1.2", "1.2.0", true},    // field counts differ: newer both ways
      {"1.2.0", "1.2", true},
      {"1.2a", "1.2b", true},  // differing non-number: newer both ways
      {"1.2b", "1.2a", true},
      {"1.x.3", "1.x.2", true},  // equal non-numbers go on to the next field
      {"1.x.2", "1.x.3", false},
      {"99999999999999999999.1", "99999999999999999998.1", true},  // past 64 bits
      {"5.1.0", "5.0.99", true},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Helper::isNewerVersion(c.server, c.local), c.newer) << c.server << " vs " << c.local;
}

std::string RandomVersion(std::mt19937& rng) {
  static const char* const kFields[] = {"0", "1", "2", "9", "10", "01", "123", "x", "1a", "", " 3", "99999999999999999999"};
  std::uniform_int_distribution<int> count(1, 4), field(0, std::size(kFields) - 1), separator(0, 3);
  std::string version;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (i > 0) version += separator(rng) == 0 ? "," : ".";
    version += kFields[field(rng)];
  }
  return version;
}

// The backups' order must be a strict one, or sorting them is undefined.
TEST(UpgradeVersionsTest, RandomVersionsSortByAStrictOrderThatKeepsNewerFirst) {
  std::mt19937 rng(20261231);
  std::vector<std::string> versions;
  for (int i = 0; i < 200; ++i) versions.push_back(RandomVersion(rng));
  versions.push_back("1.2");
  versions.push_back("1.2.0");
  versions.push_back("1.9");
  versions.push_back("1.2x");

  for (const auto& a : versions) {
    EXPECT_FALSE(Helper::VersionSortsBefore(a, a)) << a;
    for (const auto& b : versions) {
      if (Helper::VersionSortsBefore(a, b)) EXPECT_FALSE(Helper::VersionSortsBefore(b, a)) << a << " / " << b;
      // Where only one is newer, that one comes first.
      if (Helper::isNewerVersion(a, b) && !Helper::isNewerVersion(b, a))
        EXPECT_TRUE(Helper::VersionSortsBefore(a, b)) << a << " / " << b;
    }
  }
  for (size_t i = 0; i < 60; ++i)
    for (size_t j = 0; j < 60; ++j)
      for (size_t k = 0; k < 60; ++k)
        if (Helper::VersionSortsBefore(versions[i], versions[j]) && Helper::VersionSortsBefore(versions[j], versions[k]))
          ASSERT_TRUE(Helper::VersionSortsBefore(versions[i], versions[k]))
              << versions[i] << " / " << versions[j] << " / " << versions[k];

  std::vector<std::string> sorted = versions;
  Helper::SortVersionsDescending(sorted);
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_FALSE(Helper::VersionSortsBefore(sorted[i], sorted[i - 1])) << sorted[i - 1] << " / " << sorted[i];
  std::vector<std::string> backups = {"1.2", "1.10", "1.9", "1.2.0"};
  Helper::SortVersionsDescending(backups);
  EXPECT_EQ(backups, (std::vector<std::string>{"1.10", "1.9", "1.2.0", "1.2"}));
}

}  // namespace
