/*
 * Checks CByteStream's wire format, its growth and its bounds, and the length limits of the text
 * streams. The stream tests share a fixture that sends traces to a scratch file, so a test can
 * compare the exact error lines as well as the stream's position and bytes. A refused read or
 * write is expected to leave the position and the target as they were, and most cases check this
 * with Tell right after the refusal.
 */
#include "documentshare/include/hmf/kq/byte_stream.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/kqutil/tests/test_folder.h"
#include "outside/playercontract/trace_front_testing.h"

namespace {

using kqutil_test::TestFolder;

constexpr char kFull[] = "8|Mac|Stream buffer runs out of memory.\n";
constexpr char kGrow[] = "8|Mac|Allocate stream buffer error. System run out of memory.\n";

std::string Bytes(const CByteStream& s, size_t n) {
  return std::string(reinterpret_cast<const char*>(s.GetData()), n);
}

// Binds the trace front to a stand-in bundle that writes each trace as a
// line into a scratch file.
class ByteStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    trace_file_ = folder_.path() + "/traces.txt";
    ASSERT_EQ(setenv("KQUTIL_TRACE_FILE", trace_file_.c_str(), 1), 0);
    ASSERT_TRUE(tndtra_rebind_for_testing(KQUTIL_FAKE_APP_DIR));
  }
  void TearDown() override {
    tndtra_unbind_for_testing();
    unsetenv("KQUTIL_TRACE_FILE");
  }
  // A file that was never created reads as an empty string, so comparing with "" means that
  // nothing was traced.
  std::string Traces() const {
    std::ifstream in(trace_file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TestFolder folder_;
  std::string trace_file_;
};

TEST_F(ByteStreamTest, WireFormsAreBigEndian) {
  CByteStream s(64);
  // The sizes add up to 2 + 4 + 8 + 4 + 2 + 4 + 1 + 1 = 26. The expected string needs its explicit
  // length because it holds zero bytes.
  s << uint16_t(0x1234) << uint32_t(0x01020304) << 1.0 << 1.0f << int16_t(-2) << int32_t(-3)
    << static_cast<unsigned char>(0xAB) << 'z';
  EXPECT_EQ(Bytes(s, 26), std::string("\x12\x34"
                                      "\x01\x02\x03\x04"
                                      "\x3F\xF0\x00\x00\x00\x00\x00\x00"
                                      "\x3F\x80\x00\x00"
                                      "\xFF\xFE"
                                      "\xFF\xFF\xFF\xFD"
                                      "\xAB"
                                      "z",
                                      26));
  EXPECT_EQ(s.Tell(), 26);
  EXPECT_EQ(s.Length(), 26);
  EXPECT_EQ(Traces(), "");
}

TEST_F(ByteStreamTest, EveryWidthRoundTrips) {
  CByteStream s(64);
  // Most of these values have the top bit set, so a wrong sign extension or a swapped byte would
  // show up on reading. The reads below must follow the same order, because the stream stores no
  // type marks.
  s << static_cast<unsigned char>(0xFE) << char(-5) << int16_t(-12345) << uint16_t(0xFEDC)
    << int32_t(-123456789) << uint32_t(0xDEADBEEF) << 3.25f << -1.0e300;
  s.Seek(0);
  unsigned char uc = 0;
  char c = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  float f = 0;
  double d = 0;
  s >> uc >> c >> i16 >> u16 >> i32 >> u32 >> f >> d;
  EXPECT_EQ(uc, 0xFE);
  EXPECT_EQ(c, -5);
  EXPECT_EQ(i16, -12345);
  EXPECT_EQ(u16, 0xFEDC);
  EXPECT_EQ(i32, -123456789);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(f, 3.25f);
  EXPECT_EQ(d, -1.0e300);
  EXPECT_FALSE(s.ReadFailed());
  EXPECT_EQ(Traces(), "");
}

TEST_F(ByteStreamTest, BufferHelpers) {
  unsigned char buf[8] = {};
  EXPECT_EQ(CByteStream::WriteUInt(buf, 0, 0x01020304), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "\x01\x02\x03\x04");
  EXPECT_EQ(CByteStream::ReadUInt(buf, 0), 0x01020304u);
  EXPECT_EQ(CByteStream::WriteShort(buf, 4, -2), 2);
  EXPECT_EQ(CByteStream::ReadShort(buf, 4), -2);
  // The same two bytes, FF FE, read as -2 when signed and as 0xFFFE when unsigned.
  EXPECT_EQ(CByteStream::ReadUShort(buf, 4), 0xFFFE);
  EXPECT_EQ(CByteStream::WriteDouble(buf, 0, 1.0), 8);
  EXPECT_EQ(buf[0], 0x3F);
  EXPECT_EQ(buf[1], 0xF0);
  EXPECT_EQ(CByteStream::ReadDouble(buf, 0), 1.0);
  EXPECT_EQ(CByteStream::WriteFloat(buf, 0, -2.5f), 4);
  EXPECT_EQ(CByteStream::ReadFloat(buf, 0), -2.5f);
  EXPECT_EQ(CByteStream::WriteLong(buf, 0, -7), 4);
  EXPECT_EQ(CByteStream::ReadLong(buf, 0), -7);
  EXPECT_EQ(CByteStream::ReadULong(buf, 0), 0xFFFFFFF9u);
  EXPECT_EQ(CByteStream::WriteUChar(buf, 7, 0x80), 1);
  EXPECT_EQ(CByteStream::ReadChar(buf, 7), static_cast<char>(0x80));
  // With an odd length the middle byte keeps its place.
  unsigned char sw[5] = {1, 2, 3, 4, 5};
  CByteStream::Swap(sw, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sw), 5), "\x05\x04\x03\x02\x01");
}

TEST_F(ByteStreamTest, GrowableStreamAllocatesWholeStepsOnce) {
  CByteStream s(100);
  EXPECT_EQ(s.GetData(), nullptr);
  std::vector<unsigned char> bytes(250, 7);
  // The buffer grows in multiples of the constructor's 100, so 250 bytes take three steps and
  // leave 50 free.
  s.Write(bytes.data(), 250);
  ASSERT_NE(s.GetData(), nullptr);
  EXPECT_EQ(s.Tell(), 250);
  EXPECT_EQ(s.Available(), 50);  // capacity 300

  // One byte more than the 50 that are free. The stream does not grow a second time: it refuses
  // the whole write, copies no part of it and traces the error.
  s.Write(bytes.data(), 51);
  EXPECT_EQ(s.Tell(), 250);
  EXPECT_EQ(s.Length(), 250);
  EXPECT_EQ(Traces(), kGrow);

  // After Close the stream is empty and can allocate again.
  s.Close();
  EXPECT_EQ(s.GetData(), nullptr);
  s << uint32_t(9);
  ASSERT_NE(s.GetData(), nullptr);
  EXPECT_EQ(s.Available(), 96);
}

TEST_F(ByteStreamTest, FixedStreamRefusesTheByteThatDoesNotFit) {
  unsigned char buf[4] = {};
  CByteStream s(buf, 4);
  // Filling the buffer exactly is not an error; the next byte is.
  s << uint32_t(0x0A0B0C0D);
  EXPECT_EQ(s.Tell(), 4);
  EXPECT_EQ(Traces(), "");
  s << static_cast<unsigned char>(1);
  EXPECT_EQ(s.Tell(), 4);
  EXPECT_EQ(Traces(), kFull);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "\x0A\x0B\x0C\x0D");
}

TEST_F(ByteStreamTest, Strings) {
  CByteStream s(32);
  s.WriteString("ab");
  // The length field counts the terminator, so "ab" is stored as 3 followed by three bytes.
  EXPECT_EQ(Bytes(s, 7), std::string("\x00\x00\x00\x03\x61\x62\x00", 7));
  // A null string is written as a zero length alone, which moves the position from 7 to 11.
  // ReadString turns that back into null.
  s.WriteString(nullptr);
  EXPECT_EQ(s.Tell(), 11);
  EXPECT_EQ(Bytes(s, 11).substr(7), std::string(4, '\0'));

  s.Seek(0);
  char* text = s.ReadString();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "ab");
  // ReadString returns a block that the caller must release with free.
  std::free(text);
  EXPECT_EQ(s.Tell(), 7);
  EXPECT_EQ(s.ReadString(), nullptr);  // length 0
  EXPECT_EQ(s.Tell(), 11);
  EXPECT_FALSE(s.ReadFailed());
}

TEST_F(ByteStreamTest, StringThatDoesNotFitIsNotStarted) {
  unsigned char buf[6] = {};
  CByteStream s(buf, sizeof(buf));
  // Four length bytes, three letters and the terminator make 8, against a room of 6. The position
  // stays 0, so the total is checked before the length field goes out and no half record is left
  // behind.
  s.WriteString("abc");  // needs 8
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_EQ(Traces(), kFull);
}

TEST_F(ByteStreamTest, ReadStringOfARecordWithoutTerminatorIsTerminated) {
  // The length of 3 covers only the letters, so ReadString has to add a terminator of its own
  // beyond the bytes it copies.
  unsigned char buf[] = {0, 0, 0, 3, 'x', 'y', 'z'};
  CByteStream s(buf, sizeof(buf));
  char* text = s.ReadString();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "xyz");
  std::free(text);
}

// Each read passes the end of a 3-byte stream by one value.
TEST_F(ByteStreamTest, ReadsPastTheEndChangeNothing) {
  unsigned char buf[3] = {1, 2, 3};
  CByteStream s(buf, sizeof(buf));
  // One byte is left at position 2, and an int16_t needs two.
  s.Seek(2);
  int16_t i16 = 77;
  s >> i16;
  EXPECT_EQ(i16, 77);
  EXPECT_EQ(s.Tell(), 2);
  EXPECT_TRUE(s.ReadFailed());

  s.Seek(0);
  uint32_t u32 = 77;
  float f = 1.5f;
  double d = 2.5;
  // Three failed reads in a row: each needs at least four bytes, so each variable keeps its
  // starting value and the position stays 0.
  s >> u32 >> f >> d;
  EXPECT_EQ(u32, 77u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s.Tell(), 0);

  s.Seek(3);
  unsigned char uc = 9;
  char c = 9;
  s >> uc >> c;
  EXPECT_EQ(uc, 9);
  EXPECT_EQ(c, 9);
  unsigned char out[4] = {5, 5, 5, 5};
  s.Seek(1);
  // Three bytes from position 1 would end at 4, past the 3 available, so nothing is copied. Two
  // bytes fit and bring 2 and 3.
  EXPECT_EQ(s.Read(out, 3), nullptr);
  EXPECT_EQ(out[0], 5);
  EXPECT_NE(s.Read(out, 2), nullptr);
  EXPECT_EQ(out[1], 3);

  s.Seek(-1);  // Seek does not check; the read does
  EXPECT_EQ(s.Read(out, 1), nullptr);
  // Reset also clears the failure flag that the reads above have set.
  s.Reset(buf);
  EXPECT_FALSE(s.ReadFailed());
}

TEST_F(ByteStreamTest, StringLengthPastTheEndIsRefused) {
  unsigned char buf[] = {0, 0, 0, 9, 'a', 'b'};
  CByteStream s(buf, sizeof(buf));
  // The length says 9 but only two bytes follow. The position returns to 0, before the length
  // field, and not to 4.
  EXPECT_EQ(s.ReadString(), nullptr);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_TRUE(s.ReadFailed());
  // The largest length catches 32-bit wraparound in the bounds check: 0xFFFFFFFF + 4 would wrap to
  // 3 and seem to fit.
  unsigned char huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a'};
  CByteStream t(huge, sizeof(huge));
  EXPECT_EQ(t.ReadString(), nullptr);
}

TEST_F(ByteStreamTest, GrowableStreamReadsOnlyWhatWasWritten) {
  CByteStream s(100);
  s << uint16_t(0x0102);
  s.Seek(0);
  uint32_t v = 5;
  s >> v;  // capacity 100, but only 2 bytes were written
  EXPECT_EQ(v, 5u);
  uint16_t w = 0;
  // The refused read left the position at 0, so the two bytes written are still there to be read.
  s >> w;
  EXPECT_EQ(w, 0x0102);
}

TEST_F(ByteStreamTest, ZeroSizedFixedStreamIsChecked) {
  unsigned char buf[1] = {0xEE};
  // A size of 0 means a fixed buffer without room, unlike the constructor without a size used for
  // open-ended streams.
  CByteStream s(buf, 0);
  s << static_cast<unsigned char>(1);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_EQ(Traces(), kFull);
  unsigned char c = 0;
  s >> c;
  EXPECT_EQ(c, 0);
}

TEST_F(ByteStreamTest, OpenEndedStreamAndPositioning) {
  unsigned char buf[8] = {};
  CByteStream s(buf);
  s << uint32_t(0x11223344) << uint16_t(0x5566);
  EXPECT_EQ(buf[0], 0x11);
  EXPECT_EQ(buf[5], 0x66);
  // Seek returns the position it leaves, here 4 + 2 = 6.
  EXPECT_EQ(s.Seek(2), 6);
  EXPECT_EQ(s.Skip(-2), -2);
  EXPECT_EQ(s.Tell(), 0);
  uint32_t v = 0;
  s >> v;
  EXPECT_EQ(v, 0x11223344u);
  EXPECT_EQ(s.Read(buf, 0), nullptr);
}

TEST(TextStreamTest, BoundedAndTerminated) {
  char buffer[8];
  // The filler shows that the terminator comes from the stream and was not already in the buffer.
  std::memset(buffer, 'q', sizeof(buffer));
  CTextStream t(buffer, sizeof(buffer));
  t << "abc" << 42;
  t.SetHex();
  // Seven characters fit beside the terminator: "abc42" takes five and the first "ff" two. The
  // second number is dropped whole, and the null pointer adds nothing.
  t << 255 << 255 << nullptr;
  EXPECT_STREQ(t.c_str(), "abc42ff");  // "255" did not fit past the 7th
  EXPECT_EQ(buffer[7], 0);

  TndtraStream m(8);
  const std::string big(3000, 'x');
  m.writestring(big.c_str());
  // The text is cut at 2047 characters, and a null string afterwards leaves it unchanged.
  EXPECT_EQ(std::strlen(m.c_str()), 2047u);
  m.writestring(nullptr);
  EXPECT_EQ(std::strlen(m.c_str()), 2047u);
}

}  // namespace
