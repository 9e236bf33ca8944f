/*
 * Loads a test bundle by absolute path, calls a function looked up in it, and checks what the
 * loader returns for null, unknown and relative names. The bundle folder comes from the
 * QVX_TEST_BUNDLE_DIR macro, so the build has to define it.
 */
#include "video/common/vlx_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

const std::string kBundles = QVX_TEST_BUNDLE_DIR;

TEST(VlxBundleTest, LoadsByAbsolutePathAndLooksUpByName) {
  platform::Bundle* bundle = LoadBundle((kBundles + "/basetest.bundle").c_str());
  ASSERT_NE(bundle, nullptr);
  auto add = reinterpret_cast<int (*)(int, int)>(GetProcessAddress(bundle, "BaseTestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcessAddress(bundle, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetProcessAddress(bundle, nullptr), nullptr);
  EXPECT_EQ(FreeBundle(bundle), 1);
  EXPECT_EQ(FreeBundle(nullptr), 1);
  EXPECT_EQ(GetProcessAddress(nullptr, "BaseTestAdd"), nullptr);
  EXPECT_EQ(LoadBundle(nullptr), nullptr);
  EXPECT_EQ(LoadBundle((kBundles + "/missing.bundle").c_str()), nullptr);
}

// A folder that could not be found leaves a bare name: nothing may load
// from wherever the process happens to run.
TEST(VlxBundleTest, ARelativePathLoadsNothing) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // From inside the bundle folder both relative names do point at an existing file, so a null
  // result means the path was refused, not that the file was absent.
  ASSERT_EQ(chdir(kBundles.c_str()), 0);
  platform::Bundle* bundle = LoadBundle("basetest.bundle");
  platform::Bundle* dotted = LoadBundle("./basetest.bundle");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(bundle, nullptr);
  EXPECT_EQ(dotted, nullptr);
  FreeBundle(bundle);
  FreeBundle(dotted);
}

}  // namespace
