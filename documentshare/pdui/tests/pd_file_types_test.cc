/*
 * Pins the shared file-type lists, the media format checks, the cleaning of names and the search
 * for a free document name by calling the functions directly. The last test repeats the name
 * search through PDComponentCallBack, on the UI fixture. The two tests that touch the disk each
 * work in a fresh temporary folder, so names taken elsewhere cannot change the suffix they expect.
 */
#include "documentshare/pdui/pd_file_types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/tests/pdui_fixture.h"

namespace {

TEST(FileTypesTest, ShareListsStartWithDocumentsThenTheMediaOfTheHost) {
  const std::vector<std::string> fixed = {"mov", "qt", "wmv", "wma", "mpg", "mpga", "mpgv", "mpeg", "flv", "swf"};
  EXPECT_EQ(arraySupportedMediaTypes(false), fixed);
  std::vector<std::string> all = GetAllSupportedFileType(false);
  // The 26 document types fill indexes 0 to 25 and the ten media types follow from 26, so this
  // list has 36 entries.
  ASSERT_EQ(all.size(), 26u + fixed.size());
  EXPECT_EQ(all.front(), "hmf");
  EXPECT_EQ(all[25], "rtf");
  EXPECT_EQ(std::vector<std::string>(all.begin() + 26, all.end()), fixed);

  // Streaming: the player's own types, the missing extras, then swf.
  std::vector<std::string> streamed = arraySupportedMediaTypes(true);
  const std::vector<std::string>& own = arraySupportedMediaTypesOnlyQT();
  // The check also guards the next line: the three-iterator std::equal reads own.size() elements
  // from streamed.
  ASSERT_GT(streamed.size(), own.size());
  EXPECT_TRUE(std::equal(own.begin(), own.end(), streamed.begin()));
  EXPECT_EQ(streamed.back(), "swf");
  // Exactly one of each: a type that is both in the player's list and among the extras must not
  // appear twice.
  for (const char* t : {"wmv", "wma", "flv", "mpeg", "mp4"})
    EXPECT_EQ(std::count(streamed.begin(), streamed.end(), t), 1) << t;
}

TEST(FileTypesTest, MediaFormatChecks) {
  // Both columns hold the checks' return values, where 0 means supported. Extensions come with
  // their dot and in either case. An empty or null extension passes the general check but not the
  // player-only one, and so does .swf.
  struct Case {
    const char* ext;
    int unsupported;
    int unsupportedOnlyQt;
  };
  const Case cases[] = {
      {nullptr, 0, 1}, {"", 0, 1},         {".FLV", 0, 0}, {".swf", 0, 1},
      {".MOV", 0, 0},  {".mp4", 0, 0},     {".xyz", 1, 1}, {".wma", 0, 0},
      {".txt", 1, 1},  {".png", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSupportMediaFormat(c.ext), c.unsupported) << (c.ext ? c.ext : "null");
    EXPECT_EQ(GetSupportMediaFormatOnlyQT(c.ext), c.unsupportedOnlyQt) << (c.ext ? c.ext : "null");
  }
  EXPECT_TRUE(IsEnableFlvByQT());
}

TEST(FileTypesTest, ProposedAndChosenNamesAreCleaned) {
  struct Case {
    const char* given;
    const char* proposed;
  };
  const Case proposed[] = {
      {"a/b//c", "a_b_c"},     {"/ b", "b"},           {"  x", "x"},
      {"a/ b", "a_b"},         {"http://h/p", "h_p"},  {"https://h", "h"},
      {"http://https://h", "h"}, {"  ", ""},            {"a b", "a b"},
      {"a/", "a_"},
  };
  for (const Case& c : proposed) EXPECT_EQ(PDCleanProposedName(c.given), c.proposed) << c.given;

  // A name the user chose only has its colons replaced, one underscore per run; leading blanks and
  // slashes are kept.
  const Case chosen[] = {{"x:y", "x_y"}, {"x:::y:", "x_y_"}, {" a", " a"}, {"a/b", "a/b"}};
  for (const Case& c : chosen) EXPECT_EQ(PDCleanChosenName(c.given), c.proposed) << c.given;
}

TEST(FileTypesTest, DocumentNamesSkipTakenOnes) {
  // mkdtemp writes the real name over the six X characters, so dir must be a writable string, and
  // it names the folder only after the call.
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-names-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  tagPDSaveFile file;
  file.bPDF = true;
  EXPECT_EQ(PDNameDocumentInFolder(file, dir, "T"), 1);
  EXPECT_EQ(file.strPath, dir + "/T.hmf");
  // O_EXCL makes open fail if the file exists, so this also shows that the naming call above only
  // picked T.hmf and did not create it.
  for (const char* taken : {"/T.hmf", "/T_1.hmf"}) {
    int fd = open((dir + taken).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  EXPECT_EQ(PDNameDocumentInFolder(file, dir, "T"), 1);
  EXPECT_EQ(file.strPath, dir + "/T_2.hmf");
  // A dangling link takes its name too.
  ASSERT_EQ(symlink((dir + "/gone").c_str(), (dir + "/T_2.hmf").c_str()), 0);
  // The folder's trailing slash is not doubled and the scheme is cleaned off the title. T_2 must
  // count as taken although the link's target does not exist.
  EXPECT_EQ(PDNameDocumentInFolder(file, dir + "/", "http://T"), 1);
  EXPECT_EQ(file.strPath, dir + "/T_3.hmf");
  EXPECT_TRUE(file.bPDF);  // left as it was
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace pdui_test {
namespace {

using FileWithPathTest = PduiTest;

// The engine names a new document file in a folder through the UI
// callback; missing arguments write nothing.
TEST_F(FileWithPathTest, TheEngineGetsAFreeNameThroughTheCallback) {
  Start();
  std::string dir = (std::filesystem::temp_directory_path() / "qvx-cb-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  tagPDSaveFile file;
  int result = 0;
  PDComponentCallBack(6030, 0, 0, &file, dir.data(), &result, const_cast<char*>("Notes"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(file.strPath, dir + "/Notes.hmf");
  // result still holds 1 from the first call, so the 0 expected below shows that the callback
  // stores a failure answer while leaving strPath alone.
  file.strPath = "kept";
  PDComponentCallBack(6030, 0, 0, &file, dir.data(), &result, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(file.strPath, "kept");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pdui_test
