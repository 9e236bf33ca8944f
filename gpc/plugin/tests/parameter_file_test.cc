/*
 * Checks how an embed's parameters are accepted, kept in memory and written to a file in the
 * product version's folder. The path runs from SetParameters through the version, root and
 * separator checks to the file, which one test reads back with the launcher's own parser. A
 * refused embed must stop the instance, keep no parameters and leave no file. Other tests cover
 * symbolic links in the way and the rules for setting and reading single parameters. A fixed clock
 * makes the start time in the file predictable.
 */
#include "gpc/plugin/parameter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "gpc/common/gpc_deployment.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/testing/hex_bytes.h"
#include "player/qvx_play/qvx_page_parameters.h"

namespace {

// The half is exact in binary, so the value can be compared for equality and prints as
// 820000000.500000.
constexpr double kFixedStart = 820000000.5;

class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetGpcClockForTesting([] { return kFixedStart; }); }
  // The parser keeps its parameters outside the fixture, so they are cleared before the next test.
  void TearDown() override { QVXPageCleanParameters(); }

  bool Embed(CGpcWindow& window, std::vector<const char*> names, std::vector<const char*> values) {
    return window.SetParameters(static_cast<int32_t>(names.size()), names.data(), values.data());
  }
  std::string FileOf(const std::string& version) {
    return ReadWholeFile(folders_.ProductFolder(version) + "/tandorparameters.txt");
  }
  bool FileExists(const std::string& version) {
    return std::filesystem::exists(folders_.ProductFolder(version) + "/tandorparameters.txt");
  }

  GpcTestFolders folders_;
};

TEST_F(ParameterFileTest, WidthAndVersionByteExact) {
  CGpcWindow window(nullptr);
  ASSERT_TRUE(Embed(window, {"width", "gpcproductversion"}, {"640", "1.2"}));
  // Each pair is one record closed by a carriage return, with no line feed. The start time is
  // added as a last record that the embed did not supply.
  std::vector<uint8_t> expected = qvx_testing::Hex(
      "\"[NAME]-=-\" \"width\" \"-=-[VALUE]-=-\" \"640\" \"-=-\" 0D"
      "\"[NAME]-=-\" \"gpcproductversion\" \"-=-[VALUE]-=-\" \"1.2\" \"-=-\" 0D"
      "\"[NAME]-=-\" \"gpcstartworktime\" \"-=-[VALUE]-=-\" \"820000000.500000\" \"-=-\" 0D");
  std::string file = FileOf("1.2");
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
  EXPECT_TRUE(folders_.ProductFolder("1.2").ends_with("/Tandor Folder/1.2"));
  EXPECT_FALSE(window.IsStopped());
  EXPECT_EQ(GpcStartWorkTime(), kFixedStart);

  struct stat st {};
  ASSERT_EQ(stat((folders_.ProductFolder("1.2") + "/tandorparameters.txt").c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ParameterFileTest, TheLauncherReadsEveryPairBack) {
  CGpcWindow window(nullptr);
  // The version is given twice in different case, and the first one wins. The fourth value
  // contains a carriage return, the same byte that ends a record, so the parser must not split on
  // that byte alone.
  std::vector<const char*> names = {"GPCPRODUCTVERSION", "GpcUrlRoot", "MeetingID", "Odd", "gpcproductversion"};
  std::vector<const char*> values = {"7.0_b", "http://meet.brantel.com/client/x", "12 34", "a\rb", "9"};
  ASSERT_TRUE(Embed(window, names, values));
  // Only the first product version names the folder.
  EXPECT_FALSE(FileExists("9"));
  std::string file = FileOf("7.0_b");
  QVXPageParseParameters({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  // Six is the five pairs given, the repeated version included, plus the added start time.
  EXPECT_EQ(QVXPageParameters().m_argc, 6);
  EXPECT_STREQ(QVXPageGetArgumentString("gpcproductversion"), "7.0_b");
  // The root was given as http and is both written and kept as https.
  EXPECT_STREQ(QVXPageGetArgumentString("GpcUrlRoot"), "https://meet.brantel.com/client/x");
  EXPECT_STREQ(QVXPageGetArgumentString("MeetingID"), "12 34");
  EXPECT_STREQ(QVXPageGetArgumentString("Odd"), "a\rb");
  EXPECT_STREQ(QVXPageGetArgumentString("gpcstartworktime"), "820000000.500000");
  // What the instance keeps is the accepted root too.
  EXPECT_STREQ(window.GetParameter("gpcurlroot"), "https://meet.brantel.com/client/x");
}

struct RefusedCase {
  const char* why;
  std::vector<const char*> names;
  std::vector<const char*> values;
};

class RefusedEmbedTest : public ParameterFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedEmbedTest, WritesNothingAndKeepsNothing) {
  const RefusedCase& c = GetParam();
  CGpcWindow window(nullptr);
  EXPECT_FALSE(Embed(window, c.names, c.values)) << c.why;
  EXPECT_TRUE(window.IsStopped());
  EXPECT_EQ(window.GetParameterCount(), 0);
  std::error_code ec;
  std::string tandor = folders_.ProductFolder("x");
  // Cuts the trailing "/x" to get the folder that holds all versions, so a file written under any
  // version name would be found.
  tandor.resize(tandor.size() - 2);
  size_t files = 0;
  // If the folder was never created, the iterator sets the error code, the loop is skipped and the
  // count stays 0, which is a pass.
  for (auto it = std::filesystem::recursive_directory_iterator(tandor, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
    files += it->is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 0u) << c.why;
}

// Each row breaks one rule. A separator inside a value would make the launcher read an extra
// parameter, and a version with a slash or made of dots would name a folder elsewhere. The
// 33-character version is one over the limit. The last row has an accepted host but a refused
// path, and puts the root first to show that the order of the parameters does not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedEmbedTest,
    ::testing::Values(
        RefusedCase{"no version", {"width"}, {"640"}},
        RefusedCase{"empty version", {"gpcproductversion"}, {""}},
        RefusedCase{"separator in a value", {"gpcproductversion", "a"}, {"1", "x-=-[NAME]-=-homepageURL"}},
        RefusedCase{"separator in a name", {"gpcproductversion", "a-=-b"}, {"1", "x"}},
        RefusedCase{"version climbs out", {"gpcproductversion"}, {"../x"}},
        RefusedCase{"version is ..", {"gpcproductversion"}, {".."}},
        RefusedCase{"version is .", {"gpcproductversion"}, {"."}},
        RefusedCase{"version with a slash", {"gpcproductversion"}, {"a/b"}},
        RefusedCase{"version of 33", {"gpcproductversion"}, {"123456789012345678901234567890123"}},
        RefusedCase{"root refused", {"gpcproductversion", "GpcUrlRoot"}, {"1", "https://evil.org/client/x"}},
        RefusedCase{"root refused before the version",
                    {"GpcUrlRoot", "gpcproductversion"},
                    {"http://brantel.com/x", "1"}}));

TEST_F(ParameterFileTest, VersionOf32IsAFolderName) {
  // Exactly 32 characters, the longest name allowed. The next line covers the permitted
  // punctuation, and a space or a null is refused.
  EXPECT_TRUE(GpcIsProductVersionFolderName("12345678901234567890123456789012"));
  EXPECT_TRUE(GpcIsProductVersionFolderName("A-z.0_9"));
  EXPECT_FALSE(GpcIsProductVersionFolderName("a b"));
  EXPECT_FALSE(GpcIsProductVersionFolderName(nullptr));
}

TEST_F(ParameterFileTest, AnEmbedWithoutParametersWritesNothing) {
  CGpcWindow window(nullptr);
  EXPECT_FALSE(window.SetParameters(0, nullptr, nullptr));
  EXPECT_TRUE(window.IsStopped());
}

TEST_F(ParameterFileTest, ReplacesAnOldFileAndNeverWritesThroughALink) {
  CGpcWindow first(nullptr);
  ASSERT_TRUE(Embed(first, {"gpcproductversion", "a"}, {"1", "old"}));
  std::string path = folders_.ProductFolder("1") + "/tandorparameters.txt";
  // The stream below lives in its own scope, so the text is flushed and closed before the file is
  // compared.
  std::string victim = folders_.root() + "/victim";
  { std::ofstream(victim) << "keep"; }
  // A symbolic link cannot be created over an existing name, so the first embed's file has to go.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
  CGpcWindow second(nullptr);
  ASSERT_TRUE(Embed(second, {"gpcproductversion", "a"}, {"1", "new"}));
  // The second embed must replace the link itself with a regular file. Opening the path for
  // writing would follow the link and overwrite this text.
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_NE(ReadWholeFile(path).find("-=-new-=-"), std::string::npos);
}

TEST_F(ParameterFileTest, AVersionFolderThatIsALinkIsRefused) {
  std::string folder = folders_.ProductFolder("2");
  // Only the parent is created, because the version folder's own name must be free for the link.
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
  std::string elsewhere = folders_.root() + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
  CGpcWindow window(nullptr);
  // Here the link is the folder and not the file, so replacing the file would still write into the
  // other place. The embed is refused instead.
  EXPECT_FALSE(Embed(window, {"gpcproductversion"}, {"2"}));
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/tandorparameters.txt"));
}

// The value is a std::string so that rows can build text of an exact length.
struct SetCase {
  const char* name;
  std::string value;
  bool stored;
};

class SetParameterTest : public ParameterFileTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetParameterTest, LengthLimits) {
  CGpcWindow window(nullptr);
  EXPECT_EQ(window.SetParameter(GetParam().name, GetParam().value.c_str()), GetParam().stored)
      << GetParam().name << " " << GetParam().value.size();
}

// The rows sit on both sides of each limit: 32 characters pass for the version and 33 do not, and
// 64 pass for the component name and 65 do not. Other names take 5000 characters, and the root is
// refused for its content, not its length.
INSTANTIATE_TEST_SUITE_P(Table, SetParameterTest,
                         ::testing::Values(SetCase{"GpcProductVersion", std::string(32, 'v'), true},
                                           SetCase{"GpcProductVersion", std::string(33, 'v'), false},
                                           SetCase{"gpcproductroot", std::string(33, 'v'), false},
                                           SetCase{"GpcComponentName", std::string(64, 'c'), true},
                                           SetCase{"GpcComponentName", std::string(65, 'c'), false},
                                           SetCase{"Other", std::string(5000, 'o'), true},
                                           SetCase{"GpcUrlRoot", "https://evil.org/client/x", false}));

TEST_F(ParameterFileTest, SetAndGetParameter) {
  CGpcWindow window(nullptr);
  EXPECT_FALSE(window.SetParameter(nullptr, "x"));
  EXPECT_TRUE(window.SetParameter("Key", "one"));
  EXPECT_TRUE(window.SetParameter("KEY", "two"));  // same parameter, new value
  // The call reports success, yet the earlier value stays, as the check for "two" shows.
  EXPECT_TRUE(window.SetParameter("key", ""));     // empty value changes nothing
  EXPECT_EQ(window.GetParameterCount(), 1);
  EXPECT_STREQ(window.GetParameter("kEy"), "two");
  EXPECT_TRUE(window.SetParameter("GpcUrlRoot", "http://brantel.com/client/z"));
  EXPECT_STREQ(window.GetParameter("gpcurlroot"), "https://brantel.com/client/z");
  const char* name = nullptr;
  const char* value = nullptr;
  EXPECT_TRUE(window.GetParameterAt(0, &name, &value));
  // The name keeps the spelling of the first call, although a later call changed the value under
  // another spelling.
  EXPECT_STREQ(name, "Key");
  // Two parameters are stored by now, so index 2 is one past the end.
  EXPECT_FALSE(window.GetParameterAt(2, &name, &value));
  EXPECT_FALSE(window.GetParameterAt(-1, &name, &value));
  EXPECT_EQ(window.GetParameter("absent"), nullptr);
}

TEST_F(ParameterFileTest, AnEmptyEmbedValueReadsLikeAMissingOne) {
  CGpcWindow window(nullptr);
  ASSERT_TRUE(Embed(window, {"gpcproductversion", "blank"}, {"1", ""}));
  // The blank parameter is counted although its value reads as null. The start time goes to the
  // file only and is not among the kept parameters, so the count is 2 and not 3.
  EXPECT_EQ(window.GetParameterCount(), 2);
  EXPECT_EQ(window.GetParameter("blank"), nullptr);
}

}  // namespace
