/*
 * Checks how a dictionary of parameters becomes the file tandorparameters.txt in a folder named by
 * gpcproductversion, and how the launcher reads that file back. A QLKDocshow takes its install
 * path from the dictionary when built, and saveToFile then writes the current data there, so most
 * tests build, save and compare the text on disk. Failures are checked by the error's domain and
 * text and by what is left on disk. The launcher's parameters outlive the calls that load them, so
 * tests that load them end with QVXPageCleanParameters.
 */
#include "companion/qlkplugin/qlk_docshow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>

#include "companion/qlkbase/qlk_constants.h"
#include "companion/qlkplugin/tests/plugin_test_env.h"
#include "platform/base/testing/hex_bytes.h"
#include "player/qvx_play/qvx_page_parameters.h"

namespace fs = std::filesystem;

namespace {

// A view on the string's own bytes: the string must outlive it and stay unchanged meanwhile.
std::span<const uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(QlkDocshow, OneRecordIsTheLauncherLayoutEndedByALineFeed) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "7"}});
  ASSERT_TRUE(docshow.installPath().has_value());
  EXPECT_EQ(*docshow.installPath(), env.TandorFolder() + "/7");
  TNDRError error;
  ASSERT_TRUE(docshow.saveToFile(&error)) << error.localizedDescription;
  const std::string text = ReadText(env.TandorFolder() + "/7/tandorparameters.txt");
  // [NAME]-=-gpcproductversion-=-[VALUE]-=-7-=-\n
  EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()),
            qvx_testing::Hex("5B 4E 41 4D 45 5D 2D 3D 2D 67 70 63 70 72 6F 64 75 63 74 76 65 72 73 69 6F 6E"
                             "2D 3D 2D 5B 56 41 4C 55 45 5D 2D 3D 2D 37 2D 3D 2D 0A"));
}

TEST(QlkDocshow, ThreeEntriesReadBackThroughTheLauncher) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "9.1"}, {"gpcurlroot", "https://h/x"}, {"width", 640}});
  TNDRError error;
  ASSERT_TRUE(docshow.saveToFile(&error)) << error.localizedDescription;
  const std::string text = ReadText(*docshow.installPath() + "/tandorparameters.txt");
  // Held as a set, so the order of the records in the file is left open.
  std::set<std::string> records;
  size_t start = 0;
  while (start < text.size()) {
    // The last record needs its line feed too; after it start equals text.size() and the loop
    // ends.
    const size_t lf = text.find('\n', start);
    ASSERT_NE(lf, std::string::npos) << "a record without its line feed";
    records.insert(text.substr(start, lf - start));
    start = lf + 1;
  }
  EXPECT_EQ(records, (std::set<std::string>{"[NAME]-=-gpcproductversion-=-[VALUE]-=-9.1-=-",
                                            "[NAME]-=-gpcurlroot-=-[VALUE]-=-https://h/x-=-",
                                            "[NAME]-=-width-=-[VALUE]-=-640-=-"}));

  // The launcher reads records ended by a line feed or a carriage return alike.
  std::string withCr = text;
  // None of the names or values holds a line feed, so this changes the record ends and nothing
  // else.
  for (char& c : withCr)
    if (c == '\n') c = '\r';
  for (const std::string& contents : {text, withCr}) {
    QVXPageParseParameters(Span(contents));
    // Asked for in capitals though saved in small letters: the lookup ignores case. The ASSERT
    // stops the test before a null reaches the string comparisons.
    ASSERT_NE(QVXPageGetArgumentString("GPCURLROOT"), nullptr);
    EXPECT_STREQ(QVXPageGetArgumentString("GPCURLROOT"), "https://h/x");
    EXPECT_STREQ(QVXPageGetArgumentString("gpcproductversion"), "9.1");
    EXPECT_EQ(QVXPageGetArgumentLong("width", 0), 640);
  }
  QVXPageCleanParameters();
}

TEST(QlkDocshow, EmptySetGivesAnEmptyFileAndExistingFolderIsKept) {
  PluginTestEnv env;
  // Written before the QLKDocshow is built, so the constructor meets a folder that already exists
  // and has to leave its contents alone.
  WriteText(env.TandorFolder() + "/5/keep", "x");
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "5"}});
  ASSERT_EQ(docshow.installPath(), env.TandorFolder() + "/5");
  EXPECT_EQ(ReadText(env.TandorFolder() + "/5/keep"), "x");
  // Emptying the data does not drop the install path taken at construction, so the save still
  // lands in folder 5.
  docshow.setData({});
  TNDRError error;
  ASSERT_TRUE(docshow.saveToFile(&error));
  // Checked apart from the text, since ReadText gives an empty string for a missing file as well.
  EXPECT_TRUE(fs::exists(env.TandorFolder() + "/5/tandorparameters.txt"));
  EXPECT_EQ(ReadText(env.TandorFolder() + "/5/tandorparameters.txt"), "");
}

TEST(QlkDocshow, VersionsThatAreNoPlainFolderNameGiveNoFolderAndNoFile) {
  // A fresh environment per version keeps the folders apart and lets the log count below stand for
  // one version alone.
  for (const char* version : {"../x", "a/b", ".", "..", "", "/abs"}) {
    SCOPED_TRACE(version);
    PluginTestEnv env;
    QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", version}, {"k", "v"}});
    EXPECT_FALSE(docshow.installPath().has_value());
    TNDRError error;
    EXPECT_FALSE(docshow.saveToFile(&error));
    EXPECT_EQ(error.domain, QLKCommonErrorDomain);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription, "Install path null or empty when try to saveToFile docshow params.");
    // Where the names would have led if joined as they are: "../x" from Tandor Folder goes up to
    // qvxplayer/x, and "a/b" would make a folder a inside Tandor Folder.
    EXPECT_FALSE(fs::exists(env.root + "/data/qvxplayer/x"));
    EXPECT_FALSE(fs::exists(env.TandorFolder() + "/a"));
    EXPECT_FALSE(fs::exists(env.root + "/abs"));
    // One line in all: building logs the failure, and the refused save adds no second line of this
    // kind.
    EXPECT_TRUE(env.CountStartingWith("8 Init QLKDocshow error: ") == 1);
  }
  PluginTestEnv env;
  TNDRError error;
  // extractInstallPath is called directly to see its error text. Data without the version and data
  // that is empty altogether give different messages.
  QLKDocshow missing(QLKValue::Dictionary{{"k", "v"}});
  EXPECT_FALSE(missing.extractInstallPath(&error));
  EXPECT_EQ(error.localizedDescription,
            "Can not get sub path for section when extractInstallPath:. Probably missing param: gpcproductversion");
  QLKDocshow none(QLKValue::Dictionary{});
  EXPECT_FALSE(none.extractInstallPath(&error));
  EXPECT_EQ(error.localizedDescription, "Data nil when extractInstallPath:.");
}

TEST(QlkDocshow, RecordSeparatorInANameOrValueIsRefusedAndNothingWritten) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "3"}, {"a", "b"}});
  TNDRError error;
  ASSERT_TRUE(docshow.saveToFile(&error));
  const std::string path = env.TandorFolder() + "/3/tandorparameters.txt";
  const std::string before = ReadText(path);
  // The first value holds a complete further record, the second case has the separator in the
  // name, and the third value is nothing but the separator.
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"a", "x-=-[NAME]-=-gpcurlroot-=-[VALUE]-=-https://evil-=-"}, {"e-=-vil", "v"}, {"z", "-=-"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QLKValue::Dictionary data = docshow.data();
    data[c.key] = c.value;
    docshow.setData(data);
    EXPECT_FALSE(docshow.saveToFile(&error));
    EXPECT_EQ(error.domain, QLKCommonErrorDomain);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription, std::string("Param contains record separator: ") + c.key);
    // The refusal must come before the file is opened for writing, or the parameters saved earlier
    // would be lost.
    EXPECT_EQ(ReadText(path), before);
    // Undoes the case. The first one replaced the value of "a", so after the erase "a" is put back
    // for the cases that follow.
    data.erase(c.key);
    data["a"] = "b";
    docshow.setData(data);
  }
}

TEST(QlkDocshow, FailedWriteGivesTheFileSystemsError) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "4"}});
  // Replaces the path found at construction with a folder nobody has made. saveToFile does not
  // create it, so the system's own message comes through.
  docshow.setInstallPath(env.root + "/no/such/folder");
  TNDRError error;
  EXPECT_FALSE(docshow.saveToFile(&error));
  EXPECT_EQ(error.domain, QLKCommonErrorDomain);
  EXPECT_NE(error.localizedDescription.find("No such file or directory"), std::string::npos)
      << error.localizedDescription;
}

TEST(QlkDocshow, KeyWithoutACertificateFailsOnceAndStaysAbsent) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "4"}, {"gpccertification", "not a chain"}});
  TNDRError first, second;
  EXPECT_EQ(docshow.sharedRSA(&first), nullptr);
  EXPECT_FALSE(first.domain.empty());
  // Asking again gives null and the same message, so a caller may ask repeatedly without seeing
  // the failure change.
  EXPECT_EQ(docshow.sharedRSA(&second), nullptr);
  EXPECT_EQ(second.localizedDescription, first.localizedDescription);
}

}  // namespace

namespace {

TEST(QlkDocshow, PlayerStartedFromTheInstallFolderReadsTheFile) {
  PluginTestEnv env;
  QLKDocshow docshow(QLKValue::Dictionary{{"gpcproductversion", "8"}, {"meetingid", "m-1"}});
  TNDRError error;
  ASSERT_TRUE(docshow.saveToFile(&error)) << error.localizedDescription;
  // The player's executable would lie three levels below the install folder, in
  // qvxplayer.app/Contents/MacOS. The launcher has to find the parameter file from there, although
  // that application folder is not created here.
  platform::paths::SetApplicationFolderForTesting(*docshow.installPath() + "/qvxplayer.app/Contents/MacOS");
  // EXPECT and not ASSERT, so that a mismatch still reaches the calls below that put the folder
  // and the parameters back.
  EXPECT_EQ(QVXPageGetParameters(), 1);
  platform::paths::SetApplicationFolderForTesting("");
  EXPECT_STREQ(QVXPageGetArgumentString("MeetingID"), "m-1");
  QVXPageCleanParameters();
}

}  // namespace
