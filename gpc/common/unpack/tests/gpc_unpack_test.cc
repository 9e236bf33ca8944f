#include "gpc/common/unpack/gpc_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/testing/hex_bytes.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  Entry(std::string n, std::string b = {}, mode_t t = AE_IFREG, mode_t p = 0644, std::string l = {})
      : name(std::move(n)), body(std::move(b)), type(t), perm(p), link(std::move(l)) {}
  std::string name;
  std::string body;
  mode_t type;
  mode_t perm;
  std::string link;  // symlink target
};

// A 7z archive written by libarchive.
void Write7z(const std::string& path, const std::vector<Entry>& entries) {
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    archive_entry* en = archive_entry_new();
    archive_entry_set_pathname(en, e.name.c_str());
    archive_entry_set_filetype(en, e.type);
    archive_entry_set_perm(en, e.perm);
    if (!e.link.empty()) archive_entry_set_symlink(en, e.link.c_str());
    archive_entry_set_size(en, static_cast<la_int64_t>(e.body.size()));
    ASSERT_EQ(archive_write_header(a, en), ARCHIVE_OK);
    if (!e.body.empty()) archive_write_data(a, e.body.data(), e.body.size());
    archive_entry_free(en);
  }
  archive_write_close(a);
  archive_write_free(a);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class GpcUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gpc_unpack_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    dest_ = dir_ / "dest";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Archive(const std::vector<Entry>& entries) {
    const std::string p = (dir_ / "pack.7z").string();
    fs::remove(p);
    Write7z(p, entries);
    return p;
  }
  fs::path dir_, dest_;
};

TEST_F(GpcUnpackTest, UnpacksFoldersAndFilesWithOwnPermissions) {
  const std::string a = Archive({{"ext.bundle", "", AE_IFDIR, 0777},
                                 {"ext.bundle/ext.so", "ELF!", AE_IFREG, 0777},
                                 {"ext.bundle/Resources/Info.plist", "<plist/>", AE_IFREG, 0666}});
  ASSERT_TRUE(GpcIs7zFile(a));
  fs::create_directories(dest_ / "ext.bundle");
  std::ofstream(dest_ / "ext.bundle" / "old.so") << "old";
  ASSERT_EQ(GpcDecompressFile7z(a.c_str(), dest_.c_str()), kGpcUnpackOk);
  EXPECT_EQ(Read(dest_ / "ext.bundle/ext.so"), "ELF!");
  EXPECT_EQ(Read(dest_ / "ext.bundle/Resources/Info.plist"), "<plist/>");
  EXPECT_FALSE(fs::exists(dest_ / "ext.bundle" / "old.so"));  // the old copy is replaced whole
  struct stat st;
  ASSERT_EQ(::stat((dest_ / "ext.bundle/ext.so").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ASSERT_EQ(::stat((dest_ / "ext.bundle/Resources/Info.plist").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Nothing of the staging folder is left.
  int n = 0;
  for (auto& e : fs::directory_iterator(dest_)) n += e.path().filename().string()[0] == '.' ? 1 : 0;
  EXPECT_EQ(n, 0);
}

TEST_F(GpcUnpackTest, EntriesThatWouldLeaveTheFolderAreRefused) {
  const std::vector<std::vector<Entry>> cases = {
      {{"ok.txt", "1"}, {"../escaped.txt", "x"}},
      {{"a/../../escaped.txt", "x"}},
      {{(dir_ / "escaped.txt").string(), "x"}},
      {{"link", "", AE_IFLNK, 0777, "/etc/passwd"}},
      {{"fifo", "", AE_IFIFO, 0644}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string a = Archive(cases[i]);
    EXPECT_EQ(GpcDecompressFile7z(a.c_str(), dest_.c_str()), kGpcUnpackBadArchive);
    EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dest_ / "ok.txt"));  // all or nothing
    EXPECT_TRUE(fs::is_empty(dest_));
  }
}

TEST_F(GpcUnpackTest, SignatureDecidesWhatIsA7zArchive) {
  struct Case {
    const char* hex;
    bool is7z;
    int result;
  } cases[] = {
      {"37 7A BC AF 27 1C 00 04 DE AD BE EF", true, kGpcUnpackBadArchive},  // the signature, then damage
      {"37 7A BC AF 27", false, kGpcUnpackNot7z},                          // too short
      {"50 4B 03 04 14 00 00 00", false, kGpcUnpackNot7z},                 // a zip
      {"37 7A BC AF 27 1D 00 04", false, kGpcUnpackNot7z},                 // one bit off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    const std::vector<std::uint8_t> bytes = qvx_testing::Hex(c.hex);
    const std::string p = (dir_ / "f.7z").string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(GpcIs7zFile(p), c.is7z);
    EXPECT_EQ(GpcDecompressFile7z(p.c_str(), dest_.c_str()), c.result);
  }
  EXPECT_EQ(GpcDecompressFile7z((dir_ / "missing.7z").c_str(), dest_.c_str()), kGpcUnpackNot7z);
  EXPECT_EQ(GpcDecompressFile7z(nullptr, dest_.c_str()), kGpcUnpackNoSource);
  EXPECT_EQ(GpcDecompressFile7z("", dest_.c_str()), kGpcUnpackNoSource);
}

}  // namespace
