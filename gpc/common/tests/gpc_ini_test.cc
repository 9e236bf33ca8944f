#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gpc/common/gpc_utils.h"
#include "platform/base/process_info.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "gpc_utils_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ResetTempFileCounterForTesting();
  }
  void TearDown() override {
    ResetTempFileCounterForTesting();
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

constexpr char kManifest[] =
    "; comment\r\n"
    "[General]\r\n"
    "Version = 1.2.3 \r\n"
    "[ Files ]\n"
    "  Name =  \"quoted value\"  \n"
    "single='x'\n"
    "lone=\"\n"
    "no equals sign\n"
    "count=42abc\n"
    "word=abc\n"
    "both=[x]\n"
    "after=hidden\n"
    "[Other]\n"
    "name=other\n";

TEST_F(FilesTest, IniReaderTable) {
  std::string path = Write("gpcmac.ini", kManifest);
  struct Case {
    const char* section;
    const char* key;
    const char* value;  // null: not found
  };
  for (const Case& c : {Case{"general", "VERSION", "1.2.3"}, Case{"Files", "name", "quoted value"},
                        Case{"files", "single", "x"}, Case{"Files", "lone", ""}, Case{"Files", "count", "42abc"},
                        Case{"Files", "after", nullptr}, Case{"Files", "no equals sign", nullptr},
                        Case{"Other", "name", "other"}, Case{"Missing", "name", nullptr},
                        Case{"General", "name", nullptr}}) {
    FILE* f = fopen(path.c_str(), "r");
    char out[64] = "unchanged";
    bool found = KQReadIni(f, c.section, c.key, out, sizeof out);
    fclose(f);
    EXPECT_EQ(found, c.value != nullptr) << c.section << "/" << c.key;
    if (c.value) {
      EXPECT_STREQ(out, c.value) << c.section << "/" << c.key;
    }
  }
  char small[4];
  FILE* f = fopen(path.c_str(), "r");
  EXPECT_TRUE(KQReadIni(f, "Files", "name", small, sizeof small));
  fclose(f);
  EXPECT_STREQ(small, "quo");

  char out[8];
  EXPECT_EQ(KQGetPrivateProfileString("General", "Version", "d", out, sizeof out, path.c_str()), 5u);
  EXPECT_EQ(KQGetPrivateProfileString("General", "absent", "defaulted", out, sizeof out, path.c_str()), 6u);
  EXPECT_STREQ(out, "defaul");
  EXPECT_EQ(KQGetPrivateProfileInt("Files", "count", 7, path.c_str()), 42);
  EXPECT_EQ(KQGetPrivateProfileInt("Files", "word", 7, path.c_str()), 0);
  EXPECT_EQ(KQGetPrivateProfileInt("Files", "absent", 7, path.c_str()), 7);
  EXPECT_EQ(KQGetPrivateProfileInt("Files", "count", 7, (dir_ + "/none").c_str()), 7);
}

TEST_F(FilesTest, TrimAndVersions) {
  char text[] = " \t a b \r\n";
  EXPECT_STREQ(KQTrimStringA(text), "a b");
  std::string v = "old";
  FormalizeVersionString(v, "1, 2");
  EXPECT_EQ(v, "1,,2");
  FormalizeVersionString(v, "1.2.3");
  EXPECT_EQ(v, "1.2.3");
  FormalizeVersionString(v, "");  // no elements: left alone
  EXPECT_EQ(v, "1.2.3");
  FormalizeVersionString(v, nullptr);
  EXPECT_EQ(v, "1.2.3");
  FormalizeVersionString(v, " ");  // one empty element
  EXPECT_EQ(v, "");
}

TEST_F(FilesTest, TemporaryNamesAndLinks) {
  std::string out;
  EXPECT_EQ(GetTempFileName(dir_ + "/", "gpc", out), 1u);
  EXPECT_EQ(out, dir_ + "/gpc1.tmp");
  Write("gpc1.tmp", "");
  Write("gpc2.tmp", "");
  EXPECT_EQ(GetTempFileName(dir_ + "/", "gpc", out), 3u);
  EXPECT_EQ(GetTempFileName(dir_ + "/", "gpc", out), 3u);  // not advanced past a free name
  for (int i = 3; i <= 9999; ++i) Write("x" + std::to_string(i) + ".tmp", "");
  ResetTempFileCounterForTesting();
  Write("x1.tmp", "");
  Write("x2.tmp", "");
  EXPECT_EQ(GetTempFileName(dir_ + "/", "x", out), 0u);

  std::string file = Write("f", "1");
  ASSERT_EQ(symlink(file.c_str(), (dir_ + "/l").c_str()), 0);
  EXPECT_TRUE(isLink((dir_ + "/l").c_str()));
  EXPECT_FALSE(isLink(file.c_str()));
  EXPECT_TRUE(isDir(dir_.c_str()));
  EXPECT_FALSE(isDir(nullptr));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(RemoveFile(file));
  EXPECT_TRUE(RemoveFile(""));
  EXPECT_TRUE(MakeDirectory(dir_ + "/d"));
  EXPECT_TRUE(RemoveFile(dir_ + "/d"));
}

TEST(TextsTest, HexCaseAndLength) {
  EXPECT_EQ(decodeFromHexidecimal("0aFf1"), (std::vector<uint8_t>{0x0A, 0xFF}));
  EXPECT_EQ(decodeFromHexidecimal("3g"), (std::vector<uint8_t>{0x03}));
  EXPECT_EQ(decodeFromHexidecimal("zz"), (std::vector<uint8_t>{0x00}));
  EXPECT_EQ(safe_strcasecmp("\xC3\x84rger", "\xC3\xA4RGER"), 0);
  EXPECT_EQ(safe_strcasecmp("a", "b"), -1);
  EXPECT_EQ(safe_strcasecmp(nullptr, nullptr), -1);
  EXPECT_EQ(safe_strlen("\xF0\x9F\x98\x80x"), 3u);
  EXPECT_EQ(safe_strlen(nullptr), 0u);
  EXPECT_EQ(GetPIDForProcessName(platform::process::ProcessName(getpid()).c_str()) > 0, true);
  EXPECT_EQ(GetPIDForProcessName("no-such-process-x"), -1);
}

}  // namespace

namespace {

void WritePlist(const std::string& path, const char* version) {
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "<key>CFBundleVersion</key><string>"
                      << version << "</string>\n</dict>\n</plist>\n";
}

TEST_F(FilesTest, VersionsOfBundlesAndLibraries) {
  char out[64];
  std::filesystem::create_directories(dir_ + "/kqgpcext64.bundle");
  WritePlist(dir_ + "/kqgpcext64.bundle/Info.plist", "31.17.2.10");
  // A bundle without its code is not installed.
  EXPECT_FALSE(GetFileVersionString((dir_ + "/kqgpcext64.bundle").c_str(), out, sizeof out));
  Write("kqgpcext64.bundle/kqgpcext64.so", "code");
  EXPECT_TRUE(GetFileVersionString((dir_ + "/kqgpcext64.bundle").c_str(), out, sizeof out));
  EXPECT_STREQ(out, "31,17,2,10");
  // A folder without an extension needs no code.
  std::filesystem::create_directories(dir_ + "/plain");
  WritePlist(dir_ + "/plain/Info.plist", "1.0");
  EXPECT_TRUE(GetFileVersionString((dir_ + "/plain").c_str(), out, sizeof out));
  EXPECT_STREQ(out, "1,0");
  EXPECT_FALSE(GetFileVersionString((dir_ + "/absent").c_str(), out, sizeof out));

  Write("libx-1.2.3.dylib", "lib");
  Write("liby-9.dylib", "lib");
  std::string version, entry;
  ASSERT_TRUE(GetVersionFromDylib(dir_ + "/libx-0.0.dylib", version, entry));
  EXPECT_EQ(version, "1,2,3");
  EXPECT_EQ(entry, "libx-1.2.3.dylib");
  EXPECT_TRUE(GetFileVersionString((dir_ + "/libx-1.2.3.dylib").c_str(), out, sizeof out));
  EXPECT_STREQ(out, "1,2,3");
  EXPECT_FALSE(GetVersionFromDylib(dir_ + "/libz-1.dylib", version, entry));

  // The unversioned link must be there to be made again.
  EXPECT_FALSE(FileExists(dir_ + "/libx-1.2.3.dylib"));
  ASSERT_EQ(symlink("elsewhere", (dir_ + "/libx.dylib").c_str()), 0);
  EXPECT_TRUE(FileExists(dir_ + "/libx-1.2.3.dylib"));
  EXPECT_EQ(std::filesystem::read_symlink(dir_ + "/libx.dylib").string(), dir_ + "/libx-1.2.3.dylib");
}

TEST_F(FilesTest, DeleteFilesByBaseAndExtension) {
  for (const char* name : {"a-1.dylib", "a-2.so", "b-1.dylib", "a.txt", "c"}) Write(name, "");
  DeleteFiles(dir_, "a", "dylib");
  std::vector<std::string> left;
  ASSERT_TRUE(FSGetDirectoryItems(dir_, left));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a-2.so", "a.txt", "b-1.dylib", "c"}));
  DeleteFiles(dir_, "a", "");
  ASSERT_TRUE(FSGetDirectoryItems(dir_, left));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b-1.dylib", "c"}));
}

TEST_F(FilesTest, OnlyObjectsOfThisMachineLoad) {
  EXPECT_TRUE(GpcIsLoadableObject("/proc/self/exe"));
  std::string other = Write("other.so", std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(13, '\0'));
  EXPECT_FALSE(GpcIsLoadableObject(other));
  EXPECT_FALSE(GpcIsLoadableObject(Write("text.so", "not an object at all")));
  std::filesystem::create_directories(dir_ + "/fake.bundle");
  Write("fake.bundle/fake.so", "not an object at all, padded");
  EXPECT_EQ(LoadLibrary(dir_ + "/fake.bundle"), nullptr);
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_TRUE(FreeLibrary(nullptr));
  EXPECT_EQ(GetFunctionPointer(nullptr, "x"), nullptr);
}

}  // namespace
