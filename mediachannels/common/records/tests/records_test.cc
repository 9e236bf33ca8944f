// The three media records through the shared record classes, against
// bytes written by hand, and the trace wrappers through a stand-in trace
// bundle that writes "level|module|text" lines.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mediachannels/common/records/mc_trace.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/playercontract/trace_front_testing.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using qvx_testing::Hex;

TEST(MediaRecords, ADataRequestOfThreeEntries) {
  const tagReqFileInfo files[3] = {{1000, 72, 500}, {2000, 72, 0}, {3000, 100, 20}};
  CRequestPSERawPDU request;
  request.SetRequestInfo(20, 3, files);
  // 2 bytes of type, three 4-byte fields and three 12-byte entries: 2 + 12 + 36 = 50. The size
  // field below counts what follows the type, so it holds 48 (0x30).
  EXPECT_EQ(request.GetArchiveSize(), 50u);
  const std::vector<uint8_t> bytes = QVXPduToBytes(request);
  EXPECT_EQ(bytes, Hex("0100 30000000 14000000 03000000"
                       " e8030000 48000000 f4010000"
                       " d0070000 48000000 00000000"
                       " b80b0000 64000000 14000000"));
  CRequestPSERawPDU back;
  ASSERT_EQ(QVXPduFromBytes(back, bytes.data(), bytes.size()), 1);
  ASSERT_EQ(back.GetFileCount(), 3u);
  EXPECT_EQ(back.GetSessionId(), 20u);
  EXPECT_EQ(back.GetFiles()[1].fileId, 2000u);
  EXPECT_EQ(back.GetFiles()[2].length, 20u);
}

TEST(MediaRecords, SessionInformationWithAndWithoutData) {
  CPSESendSAInfoPDU empty;
  // 2 + 3 * 4 = 14 with no data; the size field again omits the type's 2 bytes and holds 12.
  EXPECT_EQ(empty.GetArchiveSize(), 14u);
  // Without data the four leading fields are written and the answer is 0.
  const std::vector<uint8_t> bytes = QVXPduToBytes(empty);
  EXPECT_EQ(bytes, Hex("0200 0c000000 00000000 00000000"));
  CPSESendSAInfoPDU back;
  // Old data goes in first, so the checks below show that reading a record without data clears it.
  back.Set(1, std::vector<uint8_t>{9, 9});
  QVXPduFromBytes(back, bytes.data(), bytes.size());
  EXPECT_EQ(back.GetData(), nullptr);
  EXPECT_EQ(back.GetDataLen(), 0u);
  // Two telephony sessions {start, end}.
  CPSESendSAInfoPDU sessions;
  // Little-endian pairs {0, 10000} and {10016, 50000}; their 16 bytes raise the size field from 12
  // to 28 (0x1c).
  sessions.Set(0, Hex("00000000 10270000 20270000 50c30000"));
  EXPECT_EQ(QVXPduToBytes(sessions), Hex("0200 1c000000 00000000 10000000 00000000 10270000 20270000 50c30000"));
}

// The application-sharing record is written by its field offsets (a 28-byte
// head) while its size field keeps 24 + a + b - 2.
TEST(MediaRecords, ApplicationSharingRecordKeepsItsSizeFieldRule) {
  CPSESendASPPDU asp;
  // With an empty first part and five bytes in the second, the size field is 24 + 0 + 5 - 2 = 27
  // (0x1b), while 28 + 5 = 33 bytes are written.
  asp.Set(1, 2, 3, 4, {}, Hex("0102030405"));
  const std::vector<uint8_t> bytes = QVXPduToBytes(asp);
  EXPECT_EQ(bytes, Hex("0100 1b000000 01000000 02000000 03000000 0400 00000000 05000000 0102030405"));
  EXPECT_EQ(bytes.size(), asp.GetWrittenSize());
  CPSESendASPPDU back;
  ASSERT_EQ(QVXPduFromBytes(back, bytes.data(), bytes.size()), 1);
  EXPECT_TRUE(back.GetFirst().empty());
  EXPECT_EQ(back.GetSecond(), Hex("0102030405"));
}

// Gives each test its own trace file, named through an environment variable, and unbinds the
// bundle afterwards so that no binding or line carries over to the next test.
class TraceWrappers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mctrace-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    file_ = folder_ + "/traces.txt";
    setenv("KQUTIL_TRACE_FILE", file_.c_str(), 1);
  }
  void TearDown() override {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
    std::filesystem::remove_all(folder_);
  }
  // A file that was never created reads as an empty string, which the test without a bundle relies
  // on.
  std::string Lines() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_, file_;
};

TEST_F(TraceWrappers, WithoutTheBundleEveryWrapperAnswersMinusOne) {
  tndtra_unbind_for_testing();
  EXPECT_EQ(MacDebugTrace2(kQvxVoipModule, "a %d", 1), -1);
  EXPECT_EQ(MacInfoTrace2(kQvxVoipModule, "b"), -1);
  EXPECT_EQ(MacWarnTrace2(kQvxVoipModule, "c"), -1);
  EXPECT_EQ(MacErrorTrace2(kQvxVoipModule, "d"), -1);
  EXPECT_EQ(Lines(), "");
}

TEST_F(TraceWrappers, EachWrapperWritesAtItsLevel) {
  ASSERT_TRUE(tndtra_rebind_for_testing(MC_FAKE_APP_DIR));
  MacDebugTrace2(kQvxVoipModule, "debug %d", 1);
  MacInfoTrace2(kQvxVoipModule, "info %s", "x");
  MacWarnTrace2(kQvxVoipModule, "warn");
  MacErrorTrace2("other", "error %u", 7u);
  // Level 8 would add a fifth line if this entry wrote anything; the exact comparison below rules
  // that out.
  KQ_TRACE(8, "never %d", 1);
  EXPECT_EQ(Lines(), "1|qvxvoip|debug 1\n2|qvxvoip|info x\n4|qvxvoip|warn\n8|other|error 7\n");
}

}  // namespace
