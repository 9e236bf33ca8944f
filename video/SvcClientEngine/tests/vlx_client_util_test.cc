#include "video/SvcClientEngine/vlx_client_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

bool Has(vlx_test::TraceLines& trace, const std::string& text) {
  for (auto& [level, line] : trace.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ClientUtil, ColourSpaceOfEveryPictureType) {
  const struct {
    VlxVideoType type;
    uint32_t code;
  } rows[] = {
      {1, 1},           {2, 23},          {3, 20}, {4, 5}, {6, 0x80000001u}, {7, 0x80000005u},
      {8, 2},           {9, 6},           {10, 2}, {11, 6}, {12, 0x80000002u}, {13, 0x80000006u},
      {14, 0x80000002u}, {15, 0x80000006u},
  };
  for (const auto& r : rows) EXPECT_EQ(static_cast<uint32_t>(GetColorSpace(r.type)), r.code) << r.type;
  for (VlxVideoType unmapped : {0, 5, 16, -1}) {
    vlx_test::TraceLines trace;
    EXPECT_EQ(GetColorSpace(unmapped), -1) << unmapped;
    EXPECT_TRUE(Has(trace, "VLX Error: client/SvcClientEngine/VlxClientUtil:")) << unmapped;
    EXPECT_TRUE(Has(trace, " Assert failed: 0")) << unmapped;
  }
}

TEST(ClientUtil, PictureTypeOfEveryDecoderCode) {
  const struct {
    uint32_t code;
    VlxVideoType type;
  } rows[] = {
      {1, 1},  {2, 8},  {5, 4},  {6, 9},  {7, 11},          {8, 10},          {20, 3},          {23, 2},
      {24, 5}, {0x80000001u, 6}, {0x80000002u, 12}, {0x80000005u, 7}, {0x80000006u, 13}, {0x80000007u, 15},
      {0x80000008u, 14},
  };
  for (const auto& r : rows) EXPECT_EQ(GetVideoType(static_cast<int>(r.code)), r.type) << r.code;
  for (uint32_t unmapped : {0u, 3u, 4u, 9u, 19u, 21u, 22u, 25u, 0x80000003u, 0x80000004u}) {
    vlx_test::TraceLines trace;
    EXPECT_EQ(GetVideoType(static_cast<int>(unmapped)), 0) << unmapped;
    EXPECT_TRUE(Has(trace, "client/SvcClientEngine/VlxClientUtil:")) << unmapped;
    EXPECT_TRUE(Has(trace, " Assert failed: 0")) << unmapped;
  }
}

class ClientUtilFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "vlxutilXXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old != nullptr) oldRuntime_ = old, hadRuntime_ = true;
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    folder_ = platform::paths::TemporaryItemsFolder();
    ASSERT_FALSE(folder_.empty());
    ASSERT_EQ(folder_.rfind(root_, 0), 0u);
  }
  void TearDown() override {
    if (hadRuntime_) {
      setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  static std::vector<unsigned char> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_, folder_, oldRuntime_;
  bool hadRuntime_ = false;
};

TEST_F(ClientUtilFiles, FileSize) {
  const std::string path = root_ + "/sized";
  std::ofstream(path, std::ios::binary) << std::string(1234, 'x');
  EXPECT_EQ(VlxGetfileSize(path.c_str()), 1234);
  EXPECT_EQ(VlxGetfileSize((root_ + "/missing").c_str()), 0);
  EXPECT_EQ(VlxGetfileSize(nullptr), 0);
}

TEST_F(ClientUtilFiles, LogFileAppendsRecordsAndTheirLengths) {
  FILE* data = nullptr;
  FILE* lengths = nullptr;
  unsigned char first[] = {1, 2, 3};
  unsigned char second[] = {4, 5, 6, 7, 8};
  ASSERT_EQ(LogFile(data, lengths, 42, first, sizeof(first), 3), 0);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(lengths, nullptr);
  ASSERT_EQ(LogFile(data, lengths, 42, second, sizeof(second), 3), 0);
  std::fclose(data);
  std::fclose(lengths);
  const std::string base = folder_ + "/listen_before_decode_42";
  EXPECT_EQ(Read(base + ".dat"), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
  const uint32_t three = 3, five = 5;
  std::vector<unsigned char> expect(8);
  std::memcpy(expect.data(), &three, 4);
  std::memcpy(expect.data() + 4, &five, 4);
  EXPECT_EQ(Read(base + ".len"), expect);
  struct stat st {};
  ASSERT_EQ(stat((base + ".dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((base + ".len").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ClientUtilFiles, LogFileNamesEveryKind) {
  const char* names[] = {"listen_rtp1_",          "listen_rtp2_",      "listen_rtp3_",
                         "listen_before_decode_", "listen_decrypt_error_", "src_after_encode_",
                         "src_rtp_after_adapt",   "src_captured_",     "src_encrypt_error_"};
  unsigned char b = 9;
  for (unsigned long kind = 0; kind < 9; ++kind) {
    FILE* data = nullptr;
    FILE* lengths = nullptr;
    ASSERT_EQ(LogFile(data, lengths, 7, &b, 1, kind), 0) << kind;
    std::fclose(data);
    std::fclose(lengths);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + names[kind] + "7.dat")) << kind;
  }
  FILE* data = nullptr;
  FILE* lengths = nullptr;
  EXPECT_EQ(LogFile(data, lengths, 7, &b, 1, 9), -1);
  EXPECT_EQ(data, nullptr);
}

TEST_F(ClientUtilFiles, LogFileRefusesBadInput) {
  vlx_test::TraceLines trace;
  FILE* data = nullptr;
  FILE* lengths = nullptr;
  unsigned char b = 9;
  EXPECT_EQ(static_cast<uint32_t>(LogFile(data, lengths, 1, nullptr, 1, 0)), 0x80000003u);
  EXPECT_TRUE(Has(trace, "Assert failed: (pData)"));
  EXPECT_EQ(static_cast<uint32_t>(LogFile(data, lengths, 1, &b, 0, 0)), 0x80000003u);
  EXPECT_TRUE(Has(trace, "Assert failed: (size > 0)"));
  EXPECT_EQ(data, nullptr);
}

TEST_F(ClientUtilFiles, LogFileNeverFollowsAPlantedLinkNorReusesAFile) {
  vlx_test::TraceLines trace;
  const std::string target = root_ + "/victim";
  std::ofstream(target) << "keep";
  ASSERT_EQ(symlink(target.c_str(), (folder_ + "/listen_rtp1_5.dat").c_str()), 0);
  FILE* data = nullptr;
  FILE* lengths = nullptr;
  unsigned char b[] = {1, 2};
  EXPECT_EQ(static_cast<uint32_t>(LogFile(data, lengths, 5, b, 2, 0)), 0x80000001u);
  EXPECT_TRUE(Has(trace, "Assert failed: (fp)"));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(Read(target), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));

  // A length file already there: the data went out, the length file is
  // refused.
  std::ofstream(folder_ + "/listen_rtp2_6.len") << "old";
  EXPECT_EQ(static_cast<uint32_t>(LogFile(data, lengths, 6, b, 2, 1)), 0x80000001u);
  EXPECT_TRUE(Has(trace, "Assert failed: (fpLen)"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(lengths, nullptr);
  std::fclose(data);
  EXPECT_EQ(Read(folder_ + "/listen_rtp2_6.len"), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

}  // namespace
