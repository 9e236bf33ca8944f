#include "outside/qvxpfw/framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "outside/qvxpfw/instance_table.h"

namespace qvxpfw {
namespace {

using ::testing::ElementsAre;

std::array<const char*, Framework::kControlParamCount> Control(const char* first) {
  std::array<const char*, Framework::kControlParamCount> a{};
  a[0] = first;
  return a;
}

TEST(Framework, CopiesWhatItKeeps) {
  Framework f(1, 2, nullptr);
  char value[] = "original";
  std::array<const char*, Framework::kControlParamCount> control{};
  control[3] = value;
  f.SetControlParams(0, control);
  std::array<const char*, Framework::kAdditionParamCount> addition{};
  addition[7] = value;
  f.SetAdditionParams(addition);
  f.SetServerType(value);
  f.SetCertInfo(value, nullptr);
  std::strcpy(value, "changed!");  // the launcher re-reads its file

  EXPECT_EQ(f.control_mode(), 0);
  EXPECT_EQ(f.control_params()[3], "original");
  EXPECT_EQ(f.control_params()[0], std::nullopt);
  EXPECT_EQ(f.addition_params()[7], "original");
  EXPECT_EQ(f.server_type(), "original");
  EXPECT_EQ(f.certificate(), "original");
  EXPECT_EQ(f.certificate_status(), std::nullopt);
  EXPECT_EQ(f.creation_a(), 1u);
  EXPECT_EQ(f.creation_b(), 2u);
  EXPECT_FALSE(f.quit_requested());
}

TEST(Framework, ADocumentItCannotPlayEndsTheApplicationOnce) {
  int quits = 0;
  Framework f(0, 0, [&] { ++quits; });
  f.SetControlParams(Framework::kOpenDocumentMode, Control(nullptr));
  EXPECT_EQ(quits, 0);
  f.SetControlParams(Framework::kOpenDocumentMode, Control("/rec/one"));
  f.SetControlParams(Framework::kOpenDocumentMode, Control("/rec/two"));
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(f.quit_requested());
  EXPECT_THAT(f.documents(), ElementsAre("/rec/one", "/rec/two"));
  // Documents are not settings.
  EXPECT_EQ(f.control_mode(), std::nullopt);
}

TEST(Framework, SetControlParams2IsKept) {
  Framework f(0, 0, nullptr);
  EXPECT_EQ(f.SetControlParams2(4, "t"), 1);
  EXPECT_EQ(f.SetControlParams2(5, nullptr), 1);
  ASSERT_EQ(f.control_params2().size(), 2u);
  EXPECT_EQ(f.control_params2()[0], std::make_pair(4, OptionalText("t")));
  EXPECT_EQ(f.control_params2()[1], std::make_pair(5, OptionalText()));
}

TEST(Framework, TracedValuesShowOnlyTheirSize) {
  EXPECT_EQ(DescribeValue(nullptr), "null");
  EXPECT_EQ(DescribeValue("secret-token"), "(12 bytes)");
}

TEST(InstanceTable, HandlesAreNonZeroAndFindOnlyLiveInstances) {
  InstanceTable::ResetForTesting();
  InstanceTable& t = InstanceTable::Get();
  const uint32_t a = t.Add(std::make_unique<Framework>(0, 0, nullptr));
  const uint32_t b = t.Add(std::make_unique<Framework>(0, 0, nullptr));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  EXPECT_NE(t.Find(a), nullptr);
  EXPECT_NE(t.Remove(a), nullptr);
  EXPECT_EQ(t.Find(a), nullptr);
  EXPECT_EQ(t.Remove(a), nullptr);
  EXPECT_EQ(t.Find(0), nullptr);
  EXPECT_EQ(t.size(), 1u);
  InstanceTable::ResetForTesting();
  EXPECT_EQ(t.size(), 0u);
}

}  // namespace
}  // namespace qvxpfw
