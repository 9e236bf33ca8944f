// The option-text helpers, the version mapping, the simulcast-text parser
// and the throughput meter.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "mediasession/common/h/ConSecOptBase.h"
#include "mediasession/common/h/MMPRtpThruputStat.h"
#include "mediasession/common/h/MmSpropSimulHelper.h"
#include "outside/util/cm_time_value.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "platform/base/run_loop.h"

namespace {

class HelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { util_reset_for_testing(); }
  void TearDown() override { util_reset_for_testing(); }
};

int Len(const char* s) { return static_cast<int>(std::strlen(s)); }

TEST_F(HelpersTest, Consearch) {
  // The spans are passed with a length, so the key must fit inside dataLen: with 5 of the 6
  // characters of "abcdef", "ef" is not found although the bytes in memory would match.
  struct Row {
    const char* data;
    int dataLen;  // -1: the whole text
    const char* key;
    int at;  // -1: not found
  } const rows[] = {
      {"abcdef", -1, "ef", 4}, {"abcdef", -1, "abcdefg", -1},
      {"abcdef", -1, "cd", 2}, {"abcdef", 5, "ef", -1},  // the span ends before the key does
      {"abcdef", 0, "a", -1},  {"aab", -1, "ab", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.data) + " / " + r.key);
    const int n = r.dataLen < 0 ? Len(r.data) : r.dataLen;
    const char* found = ConSecOptBase::consearch(r.data, n, r.key, Len(r.key));
    if (r.at < 0)
      EXPECT_EQ(found, nullptr);
    else
      EXPECT_EQ(found, r.data + r.at);
  }
  EXPECT_EQ(ConSecOptBase::consearch(nullptr, 3, "a", 1), nullptr);
  EXPECT_EQ(ConSecOptBase::consearch("abc", 3, "", 0), nullptr);
}

TEST_F(HelpersTest, KeyStrcontent) {
  // In the first row the key takes 7 characters and the value 3, so the cursor stops at 10, on the
  // "&" and not past it, with 14 - 10 = 4 left. An empty value is still a found key, reported as a
  // null value of length 0.
  struct Row {
    const char* text;
    const char* value;  // null: a null value
    int cursorAt;
    int remaining;
    bool found;
  } const rows[] = {
      {"ticket=abc&x=1", "abc", 10, 4, true}, {"x=1&ticket=abc", "abc", 14, 0, true},
      {"x=1&ticket=", nullptr, 11, 0, true},  {"ticket=&x", nullptr, 7, 2, true},
      {"x=1", nullptr, 0, 3, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    std::string buf = r.text;
    char* cursor = buf.data();
    int remaining = static_cast<int>(buf.size());
    // An address no real value has, so the null check below proves that the call wrote the
    // pointer.
    char* value = reinterpret_cast<char*>(1);
    int valueLen = -1;
    EXPECT_EQ(ConSecOptBase::key_strcontent(cursor, remaining, value, valueLen, "ticket=", 7, "&", 1), r.found);
    EXPECT_EQ(cursor - buf.data(), r.cursorAt);
    EXPECT_EQ(remaining, r.remaining);
    // When the key is missing, the cursor and the remaining length are checked to be unchanged;
    // the value outputs are left unchecked.
    if (!r.found) continue;
    if (r.value == nullptr) {
      EXPECT_EQ(value, nullptr);
      EXPECT_EQ(valueLen, 0);
    } else {
      EXPECT_EQ(std::string(value, valueLen), r.value);
    }
  }
}

TEST_F(HelpersTest, KeyNumber) {
  // Finding the key is what counts as success: "port=x" returns true with the cursor after the
  // key, and the number keeps the -1 it came in with. A caller has to preset the number to tell
  // that case apart.
  struct Row {
    const char* text;
    long number;
    int cursorAt;
    bool found;
  } const rows[] = {
      {"port=8080&x", 8080, 9, true}, {"port=x", -1, 5, true},  // no digits: unchanged
      {"port=", -1, 5, true},         {"x=1", -1, 0, false},   {"port=99999999999", INT_MAX, 16, true},  // saturates
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    std::string buf = r.text;
    char* cursor = buf.data();
    int remaining = static_cast<int>(buf.size());
    long number = -1;
    EXPECT_EQ(ConSecOptBase::key_number(cursor, remaining, "port=", 5, number), r.found);
    EXPECT_EQ(number, r.number);
    EXPECT_EQ(cursor - buf.data(), r.cursorAt);
    EXPECT_EQ(remaining, static_cast<int>(buf.size()) - r.cursorAt);
  }
}

TEST_F(HelpersTest, SplitIpaddrPort) {
  // The result is the count of characters used: "h:80x" uses host, colon and two digits, so 4. A
  // port of 7 means the output was left alone. A colon in first place does not split, so ":80" is
  // a host of 3 characters. 65537 is 0x10001, which leaves 1 in 16 bits.
  struct Row {
    const char* text;
    int result;
    int hostLen;
    unsigned short port;
  } const rows[] = {
      {"10.0.0.1:8080", 13, 8, 8080},
      {"10.0.0.1:", 9, 8, 7},
      {":80", 3, 3, 7},
      {"host", 4, 4, 7},
      {"h:80x", 4, 1, 80},
      {"h:x", 2, 1, 7},
      {"h:65537", 7, 1, 1},  // the low 16 bits
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    char* host = nullptr;
    int hostLen = -1;
    unsigned short port = 7;
    EXPECT_EQ(ConSecOptBase::split_ipaddr_port(r.text, Len(r.text), host, hostLen, port), r.result);
    // The host is a pointer into the caller's text and not a copy, so it is valid only as long as
    // that text and ends by hostLen, not by a zero.
    EXPECT_EQ(host, r.text);
    EXPECT_EQ(hostLen, r.hostLen);
    EXPECT_EQ(port, r.port);
  }
  char* host = nullptr;
  int hostLen = -1;
  unsigned short port = 7;
  EXPECT_EQ(ConSecOptBase::split_ipaddr_port(nullptr, 4, host, hostLen, port), 0);
  EXPECT_EQ(hostLen, -1);
}

TEST_F(HelpersTest, StreamnumberAndRetrieveNumber) {
  struct Row {
    unsigned long value;
    int room;
    const char* written;  // null: nothing written
  } const rows[] = {{12345, 4, nullptr}, {12345, 5, "12345"}, {0, 1, "0"}, {7, 3, "7"}, {1, 0, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.value) + " in " + std::to_string(r.room));
    char buf[8];
    // The filler shows where writing stopped: a number that does not fit, such as 12345 in 4
    // characters, must leave the buffer untouched instead of giving its first digits.
    std::memset(buf, '#', sizeof buf);
    const int n = ConSecOptBase::streamnumber(buf, r.room, r.value);
    if (r.written == nullptr) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(buf[0], '#');
    } else {
      EXPECT_EQ(std::string(buf, n), r.written);
      EXPECT_EQ(buf[n], '#');  // no terminator written
    }
  }
  // 4294967296 is 2 to the power 32, past INT_MAX. The result is held at INT_MAX, yet the end
  // pointer still moves over the ten digits to the "x". With length 3 only "429" is read.
  const char digits[] = "4294967296x";
  char* end = nullptr;
  EXPECT_EQ(ConSecOptBase::retrieve_number(digits, 11, end), INT_MAX);
  EXPECT_EQ(end, digits + 10);
  EXPECT_EQ(ConSecOptBase::retrieve_number(digits, 3, end), 429);
  EXPECT_EQ(end, digits + 3);
  char* kept = const_cast<char*>(digits);
  EXPECT_EQ(ConSecOptBase::retrieve_number(digits, 0, kept), 0);
  EXPECT_EQ(kept, digits);
}

TEST_F(HelpersTest, VersionMapping) {
  // The old values are single bits. 21, 22, 24, 25 and 27 map there and back; 0 gives 1 and 1
  // gives 0 again. 23, 26 and 1 have no old value and give 0, while 28 and 255 give 1.
  const int toOld[][2] = {{0, 1},  {21, 2}, {22, 4}, {24, 8}, {25, 16}, {27, 32},
                          {23, 0}, {26, 0}, {1, 0},  {28, 1}, {255, 1}};
  for (const auto& r : toOld) EXPECT_EQ(MainVersionToOldValue(static_cast<unsigned char>(r[0])), r[1]) << r[0];
  const int toMain[][2] = {{2, 21}, {4, 22}, {8, 24}, {16, 25}, {32, 27}, {1, 0}, {3, 0}, {64, 0}, {0, 0}};
  for (const auto& r : toMain) EXPECT_EQ(OldValueToMainVersion(static_cast<unsigned char>(r[0])), r[1]) << r[0];
}

TEST_F(HelpersTest, ParseSimulcastText) {
  // Rows that fail also check the fields, because Parse stores what it has read before it gives
  // up. In the third row max-fs is in the text but stays 0, since the missing max-mbps is looked
  // up first.
  struct Row {
    const char* text;
    CmResult result;
    int source, simul, pt, maxFs;
    const char *bps, *fps;
  } const rows[] = {
      {"1 2 97 max-mbps=100;max-fs=920;max-fps=30", 0, 1, 2, 97, 920, "100", "30"},
      {"1 2 97 max-mbps=100;max-fs=920", CM_RESULT_NOT_FOUND, 1, 2, 97, 920, "100", ""},
      {"1 2 97 max-fs=920;max-fps=30", CM_RESULT_NOT_FOUND, 1, 2, 97, 0, "", ""},
      {"1 2 97", CM_RESULT_NOT_FOUND, 1, 2, 0, 0, "", ""},
      {"1 2", CM_RESULT_NOT_FOUND, 1, 0, 0, 0, "", ""},
      {"1", CM_RESULT_NOT_FOUND, 0, 0, 0, 0, "", ""},
      {"257 2 97 max-mbps=1;max-fs=2;max-fps=3", 0, 1, 2, 97, 2, "1", "3"},  // low 8 bits
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // A new object for each row; values left from an earlier row would hide a field that Parse did
    // not reach.
    tagSpropSimulInfo_s info;
    EXPECT_EQ(CMediaSpropSimulHelper::Parse(r.text, info), r.result);
    EXPECT_EQ(info.sourceId, r.source);
    EXPECT_EQ(info.simulId, r.simul);
    EXPECT_EQ(info.payloadType, r.pt);
    EXPECT_EQ(info.maxFs, r.maxFs);
    EXPECT_EQ(info.maxBps, r.bps);
    EXPECT_EQ(info.maxFps, r.fps);
  }
}

TEST_F(HelpersTest, SubStrIntAndFormat) {
  struct Sub {
    const char *text, *key, *value;
  } const subs[] = {
      {"a=1;b=2", "b=", "2"}, {"a=1;b=2;a=3", "a=", "1"}, {"a=1", "c=", ""}, {"xa=1;", "a=", "1"}, {"a=", "a=", ""},
  };
  for (const auto& s : subs) EXPECT_EQ(CMediaSpropSimulHelper::GetSubStr(s.text, s.key), s.value) << s.text;
  const std::pair<const char*, int> ints[] = {{"  42x", 42}, {"-7", -7}, {"+5", 5}, {"x1", 0}, {"", 0}};
  for (const auto& [text, value] : ints) EXPECT_EQ(CMediaSpropSimulHelper::StrConvertToInt(text), value) << text;
  const int fmt[][2] = {{60, 0}, {61, 1}, {240, 1}, {241, 2}, {920, 2}, {921, 3}, {0, 0}, {-1, 0}};
  for (const auto& r : fmt) EXPECT_EQ(CMediaSpropSimulHelper::GetFmtID(r[0]), r[1]) << r[0];
}

TEST_F(HelpersTest, ThroughputWithCallerTimes) {
  CMMPRtpThruputStat meter{};
  // A window closes after 1000 ms or at 10 packets, whichever the meter reaches first.
  meter.SetInterval(1000, 10);
  meter.OnDataIn(1000, 5000);
  // Same millisecond: the window restarts with this packet alone.
  meter.OnDataIn(400, 5000);
  EXPECT_EQ(meter.m_dwBytes, 400u);
  EXPECT_EQ(meter.m_dwPackets, 1u);
  meter.OnDataIn(600, 5500);  // inside the interval
  EXPECT_EQ(meter.m_dwRate, 0u);
  // A packet of 0 bytes still moves the time on: 400 + 600 bytes over 6000 - 5000 = 1000 ms give
  // 1000 * 8 * 1000 / 1000 = 8000 bits per second, and the next window starts at 6000.
  meter.OnDataIn(0, 6000);
  EXPECT_EQ(meter.m_dwRate, 8000u);  // 1000 bytes in 1000 ms
  EXPECT_EQ(meter.m_dwBytes, 0u);

  // A million bytes in a second: past 536,870 bytes the 32-bit product
  // would wrap.
  meter.OnDataIn(1000000, 6500);
  EXPECT_EQ(meter.GetTraffic(7000), 8000000u);
  EXPECT_EQ(meter.GetTraffic(7000), 8000000u);  // not after the start: the last rate
  // GetTraffic closed the window at 7000, so two milliseconds pass here: 4294967295 * 8 * 1000 / 2
  // is far beyond 32 bits and is held at the maximum.
  meter.OnDataIn(0xFFFFFFFFu, 7001);
  EXPECT_EQ(meter.GetTraffic(7002), 0xFFFFFFFFu);  // saturates

  meter.Reset();
  EXPECT_FALSE(meter.m_bStarted);
  EXPECT_EQ(meter.m_dwRate, 0u);
  EXPECT_EQ(meter.m_dwInterval, 1000u);
  EXPECT_EQ(meter.m_dwPacketThreshold, 10u);
}

TEST_F(HelpersTest, ThroughputWithClockTimesClosesAtThePacketThreshold) {
  platform::ManualClock clock;
  clock.Set(std::chrono::milliseconds(2000));
  CCmTimeValue::SetTimeOfDayClockForTesting(&clock);
  CMMPRtpThruputStat meter{};
  meter.SetInterval(1000, 3);
  // A time of 0 makes the meter take its time from the clock, hence the start at 2000.
  meter.OnDataIn(100, 0);
  EXPECT_EQ(meter.m_dwStartMs, 2000u);
  meter.OnDataIn(100, 0);
  clock.Set(std::chrono::milliseconds(2000));
  meter.OnDataIn(100, 0);  // threshold reached in the start's millisecond: restart
  EXPECT_EQ(meter.m_dwPackets, 1u);
  // This packet joins the one before it, giving 200 bytes, although the time has not moved. With
  // caller times a second packet in the same millisecond restarts the window; here the restart
  // came at the threshold.
  meter.OnDataIn(100, 0);
  clock.Set(std::chrono::milliseconds(2100));
  meter.OnDataIn(100, 0);  // third packet of the window: 300 bytes in 100 ms
  // 300 * 8 * 1000 / 100 = 24000.
  EXPECT_EQ(meter.m_dwRate, 24000u);
  EXPECT_EQ(meter.m_dwStartMs, 2100u);
  // The clock is a local variable, so the pointer to it must be taken back before the test ends.
  // The checks above are EXPECTs, which do not return early, so this line is reached.
  CCmTimeValue::SetTimeOfDayClockForTesting(nullptr);
}

}  // namespace
