/*
 * Checks how logs are found, dated and packed, using real files in a temporary folder. MakeFixture
 * mixes genuine logs with near misses, and the collector's answers are compared as full paths.
 * Those answers then go to WriteLogArchive, and the resulting zip is read back through libarchive
 * and partly byte by byte. The name tests need no folder, since they work on path strings alone.
 */
#include "companion/issuereporter/log_collector.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "companion/issuereporter/log_archive.h"
#include "platform/base/testing/hex_bytes.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes of a zip arrive unchanged. A file that cannot be opened reads as an
// empty string.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Name -> contents of every entry of a zip.
std::map<std::string, std::string> ZipEntries(const std::string& path) {
  std::map<std::string, std::string> out;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  // An archive that cannot be opened gives an empty map, and the reader is freed on this path too.
  if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) {
    archive_read_free(a);
    return out;
  }
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    std::string body;
    char buf[4096];
    // Signed, because archive_read_data returns 0 at the end of an entry and a negative value on
    // error. The loop stops on both, so a damaged entry keeps only the bytes read before the error
    // and its comparison fails.
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) body.append(buf, static_cast<size_t>(n));
    out[archive_entry_pathname(e)] = body;
  }
  archive_read_free(a);
  return out;
}

class LogFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tnd_logs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Creates the file or replaces its contents. Bodies differ where a test must tell from the zip
  // which log was packed.
  void Touch(const std::string& name, const std::string& body = "trace") {
    std::ofstream(dir_ / name, std::ios::binary) << body;
  }
  // The folder of the reporter's own edge cases, plus what must be passed over.
  void MakeFixture() {
    // January 2027 is the later log although "0105" sorts before "1217" as text, so picking the
    // last name would give the wrong file.
    Touch("tndtra_12172026_194500.ykt", "meeting december");
    Touch("tndtra_01052027_080000.ykt", "meeting january");
    Touch("tndtra_gpc_12182026_101010.ykt", "chrome container");
    Touch("tndgpc.ykt", "container");
    Touch("notes.ykt");
    Touch("tndtra_x.ykt", "undated");
    Touch("TNDTRA_12172026_194500.YKT");
    // Newer than every real log: taken if links were followed.
    Touch("secret.txt", "not a trace");
    fs::create_symlink(dir_ / "secret.txt", dir_ / "tndtra_12312030_235959.ykt");
    // A folder with a valid log name and a date later than the real logs: it would be chosen if
    // the collector looked at names only.
    fs::create_directory(dir_ / "tndtra_12302030_000000.ykt");
    // Giving a file to another user takes root. Under an ordinary user this file does not exist,
    // and the check that it is skipped passes without testing ownership.
    if (::geteuid() == 0) {
      Touch("tndtra_12292030_000000.ykt", "someone else's");
      ASSERT_EQ(::chown((dir_ / "tndtra_12292030_000000.ykt").c_str(), 65534, 65534), 0);
    }
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(LogFolderTest, LatestLogOfEachKind) {
  MakeFixture();
  TndLogCollector c;
  c.setLogFolderPath(dir_.string());
  EXPECT_EQ(c.latestMeetingLog(), P("tndtra_01052027_080000.ykt"));
  EXPECT_EQ(c.latestGpcLog(), P("tndgpc.ykt"));
  EXPECT_EQ(c.latestChromeGpcLog(), P("tndtra_gpc_12182026_101010.ykt"));
  // Newest first, and a log without a readable date goes to the end instead of being dropped.
  EXPECT_EQ(c.allMeetingLogsSortedByTimestamp(),
            (std::vector<std::string>{P("tndtra_01052027_080000.ykt"), P("tndtra_12172026_194500.ykt"),
                                      P("tndtra_x.ykt")}));
  // The order is fixed by kind, not by date: meeting log, gpc log, chrome gpc log. The gpc log
  // takes part although its name holds no date.
  EXPECT_EQ(c.allLatestLogs(), (std::vector<std::string>{P("tndtra_01052027_080000.ykt"), P("tndgpc.ykt"),
                                                         P("tndtra_gpc_12182026_101010.ykt")}));
  const std::vector<std::string> all = c.allLogs();
  // Three meeting logs, the undated one included, plus one log of each other kind.
  EXPECT_EQ(all.size(), 5u);
  for (const char* skipped : {"notes.ykt", "TNDTRA_12172026_194500.YKT", "tndtra_12312030_235959.ykt",
                                     "tndtra_12302030_000000.ykt", "tndtra_12292030_000000.ykt"})
    EXPECT_EQ(std::count(all.begin(), all.end(), P(skipped)), 0) << skipped;
}

TEST_F(LogFolderTest, CollectorSearchesOnceAndEmptyFolderGivesEmptyNames) {
  TndLogCollector c;
  c.setLogFolderPath((dir_ / "missing").string());
  // A kind without a log keeps its place as an empty string, so the list has three elements even
  // for a missing folder. Whoever uses the list must expect empty names.
  EXPECT_EQ(c.allLatestLogs(), (std::vector<std::string>{"", "", ""}));
  MeetingLogCollector m;
  m.setLogFolderPath(dir_.string());
  Touch("tndtra_12172026_194500.ykt");
  EXPECT_EQ(m.latestLog(), P("tndtra_12172026_194500.ykt"));
  Touch("tndtra_12182026_194500.ykt");
  EXPECT_EQ(m.latestLog(), P("tndtra_12172026_194500.ykt"));  // kept from the first search
  EXPECT_EQ(LogCollector().logFolderPath(), "/tmp");
  // The name is simply joined to the folder; no such file exists here.
  EXPECT_EQ(m.fullPathForLogFile("a.ykt"), P("a.ykt"));
}

TEST(LogNames, TimeStringsAndDates) {
  // Digits and date are checked apart, because 14 digits can be found that form no real date. For
  // 02312026000000 the digits are returned but there is no timestamp. In the last case, removing
  // each ".ykt" turns "1.ykt2172026_194500.ykt" into "12172026_194500", which then gives 14
  // digits.
  struct Case {
    const char* path;
    const char* digits;  // null: none
    bool dated;
  } cases[] = {
      {"/tmp/tndtra_12172026_194500.ykt", "12172026194500", true},
      {"tndtra_gpc_12182026_101010.ykt", "12182026101010", true},
      {"/a1/b2/tndtra_x.ykt", nullptr, false},
      {"tndtra_1217202619450.ykt", nullptr, false},                  // 13 digits
      {"tndtra_12172026_1945001234.ykt", "12172026194500", true},    // the first 14
      {"tndtra_02312026_000000.ykt", "02312026000000", false},       // 31 February
      {"tndtra_13012026_000000.ykt", "13012026000000", false},       // month 13
      {"tndtra_12172026_246000.ykt", "12172026246000", false},
      {"tndtra_1.ykt2172026_194500.ykt", "12172026194500", true},    // every ".ykt" goes
  };
  for (const Case& c : cases) {
    // Adds the path to a failure message, as the cases share the same checks.
    SCOPED_TRACE(c.path);
    const auto digits = getTimeStringFromLogFile(c.path);
    if (c.digits == nullptr) {
      EXPECT_FALSE(digits.has_value());
    } else {
      ASSERT_TRUE(digits.has_value());
      EXPECT_EQ(*digits, c.digits);
    }
    EXPECT_EQ(timestampFromLogFile(c.path).has_value(), c.dated);
  }
  // Local time: 5 January 2027 comes after 17 December 2026.
  EXPECT_GT(*timestampFromLogFile("tndtra_01052027_080000.ykt"), *timestampFromLogFile("tndtra_12172026_194500.ykt"));
  std::tm tm{};
  // Years count from 1900 and months from 0, so 126 and 11 mean December 2026.
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = 17;
  tm.tm_hour = 19;
  tm.tm_min = 45;
  // A negative value lets mktime decide whether daylight saving applies, so the expected time is
  // right in any time zone.
  tm.tm_isdst = -1;
  EXPECT_EQ(*timestampFromLogFile("tndtra_12172026_194500.ykt"), std::mktime(&tm));
}

TEST_F(LogFolderTest, ZipHoldsExactlyTheLatestLogsWithoutFolders) {
  MakeFixture();
  TndLogCollector c;
  c.setLogFolderPath(dir_.string());
  const std::string zip = P("Log.zip");
  ASSERT_TRUE(WriteLogArchive(c.allLatestLogs(), zip));
  EXPECT_EQ(ZipEntries(zip), (std::map<std::string, std::string>{{"tndtra_01052027_080000.ykt", "meeting january"},
                                                                   {"tndgpc.ykt", "container"},
                                                                   {"tndtra_gpc_12182026_101010.ykt", "chrome container"}}));
  struct stat st;
  ASSERT_EQ(::stat(zip.c_str(), &st), 0);
  // The mask leaves out the file type bits. Logs can hold private details, so only the owner may
  // read or write the archive.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The first local header by hand: signature, deflate, and the bare name.
  const std::string bytes = Read(zip);
  // A local header has 30 fixed bytes and the name follows at once. The first name is 26
  // characters long, so the reads below stay within the data.
  ASSERT_GT(bytes.size(), 30u + 26u);
  const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + 4);
  EXPECT_EQ(head, qvx_testing::Hex("50 4B 03 04"));
  // Zip fields are little-endian. The casts matter where char is signed: a byte of 0x80 or more
  // would turn negative and spoil the combined value.
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8), 8);  // deflate
  // The length comes from the header, so a folder in front of the name would show up in the
  // comparison.
  const std::size_t nameLen = static_cast<unsigned char>(bytes[26]) | (static_cast<unsigned char>(bytes[27]) << 8);
  EXPECT_EQ(bytes.substr(30, nameLen), "tndtra_01052027_080000.ykt");
}

TEST_F(LogFolderTest, ArchiveIsNeverWrittenThroughALinkOrOverAFile) {
  Touch("tndgpc.ykt", "container");
  Touch("victim", "keep me");
  fs::create_symlink(dir_ / "victim", dir_ / "Log.zip");
  // The link's target must stay untouched, so the call fails instead of following the link.
  EXPECT_FALSE(WriteLogArchive({P("tndgpc.ykt")}, P("Log.zip")));
  EXPECT_EQ(Read(dir_ / "victim"), "keep me");
  // Nothing to put in: no archive at all.
  EXPECT_FALSE(WriteLogArchive({"", "", ""}, P("empty.zip")));
  EXPECT_FALSE(fs::exists(dir_ / "empty.zip"));
  // A link given as an attachment is left out.
  fs::create_symlink(dir_ / "victim", dir_ / "tndtra_12172026_194500.ykt");
  // Leaving out one attachment is no failure as long as another can be packed.
  ASSERT_TRUE(WriteLogArchive({P("tndtra_12172026_194500.ykt"), P("tndgpc.ykt")}, P("one.zip")));
  EXPECT_EQ(ZipEntries(P("one.zip")), (std::map<std::string, std::string>{{"tndgpc.ykt", "container"}}));
}

}  // namespace
