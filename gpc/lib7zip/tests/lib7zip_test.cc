#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gpc/lib7zip/lib7zip.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string name;
  std::string body;
  mode_t type = AE_IFREG;
  std::string link;
};

void Write7z(const std::string& path, const std::vector<Entry>& entries) {
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    archive_entry* en = archive_entry_new();
    archive_entry_set_pathname(en, e.name.c_str());
    archive_entry_set_filetype(en, e.type);
    archive_entry_set_perm(en, e.type == AE_IFDIR ? 0755 : 0644);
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

class Lib7zipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* app = getenv("QVX_APP_DIR");
    ASSERT_NE(app, nullptr);
    lib_path_ = std::string(app) + "/Tandor64.bundle/Frameworks/" + kGpcLib7zipName;
    handle_ = dlopen(lib_path_.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    unpack_ = reinterpret_cast<GpcDecompressFile7zFn>(dlsym(handle_, kGpcDecompressFile7zName));
    ASSERT_NE(unpack_, nullptr);
    std::string t = (fs::temp_directory_path() / "lib7zip_XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
    fs::remove_all(dir_);
  }
  // Names directly in the test folder, apart from the archive.
  std::vector<std::string> TopNames() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "pack.7z") out.push_back(e.path().filename().string());
    return out;
  }
  std::string lib_path_;
  void* handle_ = nullptr;
  GpcDecompressFile7zFn unpack_ = nullptr;
  fs::path dir_;
};

TEST_F(Lib7zipTest, ExportsOnlyTheEntryPoint) {
  EXPECT_EQ(dlsym(handle_, "GpcLib7zipDecompress"), nullptr);
  EXPECT_EQ(dlsym(handle_, "_Z19GpcDecompressFile7zPKcS0_"), nullptr);
}

TEST_F(Lib7zipTest, UnpacksABundleIntoTheFolder) {
  const std::string pack = (dir_ / "pack.7z").string();
  Write7z(pack, {{"kqgpcext64.bundle", "", AE_IFDIR, ""},
                 {"kqgpcext64.bundle/kqgpcext64.so", "ELF", AE_IFREG, ""},
                 {"kqgpcext64.bundle/Info.plist", "<plist/>", AE_IFREG, ""}});
  const fs::path dest = dir_ / "Tandor Folder";
  ASSERT_EQ(unpack_(pack.c_str(), dest.c_str()), 0);
  EXPECT_EQ(Read(dest / "kqgpcext64.bundle/kqgpcext64.so"), "ELF");
  EXPECT_EQ(Read(dest / "kqgpcext64.bundle/Info.plist"), "<plist/>");
}

TEST_F(Lib7zipTest, ArgumentsAndSignature) {
  const fs::path dest = dir_ / "dest";
  EXPECT_EQ(unpack_(nullptr, dest.c_str()), 20100);
  EXPECT_EQ(unpack_((dir_ / "x").c_str(), nullptr), 20100);
  // The 7z signature is 37 7A BC AF 27 1C; one byte off is another format.
  const fs::path near = dir_ / "near.7z";
  {
    std::ofstream out(near, std::ios::binary);
    const unsigned char bytes[] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1D, 0x00, 0x04};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  EXPECT_EQ(unpack_(near.c_str(), dest.c_str()), 20009);
  // The right signature over a damaged body is refused by the reader.
  {
    std::ofstream out(near, std::ios::binary);
    const unsigned char bytes[] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0x00, 0x04, 0xFF, 0xFF};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const int rc = unpack_(near.c_str(), dest.c_str());
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 20009);
  EXPECT_FALSE(fs::exists(dest / "near"));
}

// Hostile entries write nothing outside the folder, and nothing of the
// archive lands at all; what the folder held stays.
TEST_F(Lib7zipTest, HostileArchivesWriteNothingOutside) {
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"climbs", {{"ok.txt", "a", AE_IFREG, ""}, {"../escaped.txt", "x", AE_IFREG, ""}}},
      {"absolute", {{"ok.txt", "a", AE_IFREG, ""}, {(dir_ / "escaped.txt").string(), "x", AE_IFREG, ""}}},
      {"link out",
       {{"ok.txt", "a", AE_IFREG, ""}, {"link", "", AE_IFLNK, "../"}, {"link/escaped.txt", "x", AE_IFREG, ""}}},
      {"inner climb", {{"a/../../escaped.txt", "x", AE_IFREG, ""}}},
  };
  const fs::path dest = dir_ / "dest";
  for (const auto& [name, entries] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dest);
    fs::create_directories(dest / "kqgpcext64.bundle");
    { std::ofstream(dest / "kqgpcext64.bundle/old.so") << "old"; }
    const std::string pack = (dir_ / "pack.7z").string();
    fs::remove(pack);
    Write7z(pack, entries);
    EXPECT_NE(unpack_(pack.c_str(), dest.c_str()), 0);
    EXPECT_EQ(TopNames(), std::vector<std::string>{"dest"});
    EXPECT_FALSE(fs::exists(dest / "ok.txt"));
    EXPECT_EQ(Read(dest / "kqgpcext64.bundle/old.so"), "old");
  }
}

}  // namespace
