/*
 * Runs TNDR7Zip::decompressFrom on real archives that libarchive writes into a temporary folder.
 * One test covers the two accepted layouts, the other feeds refused input and checks that the
 * destination stays and the error is filled in. Archives and destinations lie under the fixture's
 * folder, so leftovers can be looked for there and go away with it.
 */
#include "outside/tndr7zip/tndr_7zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Path, type and size must be set before archive_write_header, because the data that follows
// belongs to that header. Names are passed on as given, which lets a test use one with "..".
void Write7z(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_filename(a, path.c_str());
  for (const auto& [name, body] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
    archive_write_header(a, e);
    archive_write_data(a, body.data(), body.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

// A file that cannot be opened reads as "", so a missing file shows up as a failed comparison.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Tndr7ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's in place, so the string must be writable and is
    // the folder's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "tndr7zip_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Tndr7ZipTest, ComponentStandsAtTheDestination) {
  const std::string bundle = (dir_ / "b.7z").string();
  // The top folder has the destination's own last name, so it must become the destination and not
  // end up nested inside it.
  Write7z(bundle, {{"plugwaitpane.bundle/plugwaitpane.so", "so"}, {"plugwaitpane.bundle/Info.plist", "pl"}});
  const fs::path dest = dir_ / "install" / "plugwaitpane.bundle";
  fs::create_directories(dest);
  // The temporary stream closes at the end of the statement, so the file is on disk before
  // unpacking. It must be gone later: the old folder is replaced, not merged.
  std::ofstream(dest / "stale") << "x";
  TNDRError error;
  ASSERT_TRUE(TNDR7Zip::decompressFrom(bundle, dest.string(), &error)) << error.localizedDescription;
  EXPECT_EQ(Read(dest / "plugwaitpane.so"), "so");
  EXPECT_EQ(Read(dest / "Info.plist"), "pl");
  EXPECT_FALSE(fs::exists(dest / "stale"));

  // An archive of the content only: that content becomes the destination.
  const std::string lib = (dir_ / "l.7z").string();
  Write7z(lib, {{"a.txt", "A"}, {"b.txt", "B"}});
  const fs::path dest2 = dir_ / "install" / "content";
  ASSERT_TRUE(TNDR7Zip::decompressFrom(lib, dest2.string(), &error));
  EXPECT_EQ(Read(dest2 / "a.txt"), "A");
  EXPECT_EQ(Read(dest2 / "b.txt"), "B");
  // No staging folder is left beside the destination.
  for (auto& e : fs::directory_iterator(dir_ / "install")) EXPECT_NE(e.path().filename().string()[0], '.');
}

TEST_F(Tndr7ZipTest, FailureKeepsTheDestinationAndSaysWhy) {
  const fs::path dest = dir_ / "lib.dylib";
  std::ofstream(dest) << "kept";
  const std::string bad = (dir_ / "bad.7z").string();
  // Staging is made in dir_, next to the destination, so from there this entry would land exactly
  // on lib.dylib.
  Write7z(bad, {{"../lib.dylib", "evil"}});
  const std::string notArchive = (dir_ / "x.7z").string();
  std::ofstream(notArchive) << "PK\x03\x04 not 7z";
  struct Case {
    std::string archive;
    long code;
  } cases[] = {{bad, 20010}, {notArchive, 20009}, {(dir_ / "none.7z").string(), 20009}, {"", 20100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    TNDRError error;
    EXPECT_FALSE(TNDR7Zip::decompressFrom(c.archive, dest.string(), &error));
    EXPECT_EQ(error.domain, kTNDR7ZipErrorDomain);
    EXPECT_EQ(error.code, c.code);
    EXPECT_FALSE(error.localizedDescription.empty());
    EXPECT_EQ(Read(dest), "kept");
  }
}

}  // namespace
