/*
 * Pins the octet layout of the header extension elements and of the FEC record by comparing whole
 * buffers with hex text. Most cases start from known octets, apply setters and check that the
 * neighbouring bits survive; others decode prepared octets. TraceLines collects the assertion
 * lines where bad arguments are passed, and the record's own self-check is judged by its captured
 * standard output.
 */
#include "video/common/rtp_extend.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/common/rtp_fec_extend.h"
#include "video/common/vlx_trace_testing.h"

using qvx_testing::Hex;
using Prio = CRtpOneByteHeaderExtend_Priority;
using Gcc = CRtpOneByteHeaderExtend_GCC;
using Fec = CRtpOneByteHeaderExtend_FEC;
using FecForFec = CRtpOneByteHeaderExtend_FECForFEC;
using PrioExt = CRtpOneByteHeaderExtend_Priority_Ext;

namespace {

// Collects trace lines while it lives. The hook holds this, so the object has to stay where it was
// built, and since the destructor clears the one hook, two of them must not overlap.
class TraceLines {
 public:
  TraceLines() {
    // The view is copied into a string, so the line can be examined after the trace call has
    // ended.
    vlx_set_trace_capture_for_testing([this](unsigned long, std::string_view l) { lines.emplace_back(l); });
  }
  ~TraceLines() { vlx_set_trace_capture_for_testing(nullptr); }
  std::vector<std::string> lines;
};

TEST(RtpExtendPriority, WritesTheWordAfterItsHeaderAndReadsTheSlots) {
  std::vector<uint8_t> b(3, 0);
  Prio::Init(b.data());
  Prio::SetPriority(b.data(), static_cast<unsigned short>(0x0123));
  EXPECT_EQ(b, Hex("11 01 23"));
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Prio::GetPriority(b.data(), slot), slot);
}

TEST(RtpExtendPriority, ASlotSetterTouchesOnlyItsNibble) {
  struct Case {
    int slot;
    unsigned char value;
    const char* after;
  };
  // Values wider than a nibble lose their upper half: 0x1A into slot 2 writes A and turns CD into
  // AD, and 0xF0 into slot 3 writes 0.
  const Case cases[] = {
      {0, 0x07, "11 7B CD"}, {1, 0x03, "11 A3 CD"}, {2, 0x1A, "11 AB AD"}, {3, 0xF0, "11 AB C0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    auto b = Hex("11 AB CD");
    Prio::SetPriority(b.data(), c.slot, c.value);
    EXPECT_EQ(b, Hex(c.after));
  }
}

TEST(RtpExtendPriority, AnUnknownSlotOrNoBufferIsTracedAndChangesNothing) {
  TraceLines trace;
  auto b = Hex("11 AB CD");
  Prio::SetPriority(b.data(), 4, 0);
  Prio::SetPriority(b.data(), -1, 0);
  // The getter traces as well, which makes this the third of the four lines counted below.
  EXPECT_EQ(Prio::GetPriority(b.data(), 4), 15);
  Prio::SetPriority(nullptr, 0, 1);
  EXPECT_EQ(b, Hex("11 AB CD"));
  ASSERT_EQ(trace.lines.size(), 4u);
  EXPECT_NE(trace.lines[0].find("common/RtpExtend:"), std::string::npos) << trace.lines[0];
  EXPECT_NE(trace.lines[0].find("Assert failed: 0"), std::string::npos) << trace.lines[0];
  // The null buffer came last and has its own text, so it is told apart from the bad slots.
  EXPECT_NE(trace.lines[3].find("Assert failed: (pBuffer)"), std::string::npos) << trace.lines[3];
}

TEST(RtpExtendGcc, LaysOutSequenceTimestampAndRtt) {
  std::vector<uint8_t> b(9, 0);
  Gcc::Init(b.data());
  Gcc::SetSequence(b.data(), 0x1234);
  // 258 is 0x0102 and 300 is 0x012C, so swapped octets would be noticed.
  Gcc::SetTimestamp(b.data(), 258);
  Gcc::SetRTT(b.data(), 300);
  EXPECT_EQ(b, Hex("27 | 1234 | 00000102 | 012C"));

  // The sequence and timestamp have their top bit set, which would expose a getter that extends
  // the sign.
  auto wire = Hex("27 | FFFE | 89ABCDEF | 0001");
  EXPECT_EQ(Gcc::GetSequence(wire.data()), 0xFFFE);
  EXPECT_EQ(Gcc::GetTimestamp(wire.data()), 0x89ABCDEFu);
  EXPECT_EQ(Gcc::GetRTT(wire.data()), 1);
}

TEST(RtpExtendFec, FieldsKeepToTheirBits) {
  std::vector<uint8_t> b(2, 0);
  Fec::Init(b.data());
  // 9 & 7 = 1, shifted to bit 1, gives 02.
  Fec::SetFecProtectLevel(b.data(), 9);
  EXPECT_EQ(b, Hex("30 02"));
  EXPECT_EQ(Fec::GetFecProtectLevel(b.data()), 1);
  Fec::SetFecEnded(b.data(), true);
  Fec::SetNeedFec(b.data(), true);
  Fec::SetFecStarted(b.data(), true);
  // 02 with ended (20), need (01) and started (10) added makes 33.
  EXPECT_EQ(b, Hex("30 33"));
  Fec::SetFecStarted(b.data(), false);
  EXPECT_EQ(b, Hex("30 23"));
  EXPECT_EQ(Fec::FecEnded(b.data()), 1);
  EXPECT_EQ(Fec::FecStarted(b.data()), 0);
  EXPECT_EQ(Fec::NeedFec(b.data()), 1);

  // Reserved bits set by someone else survive every setter.
  auto r = Hex("30 C0");
  // Level 7 fills bits 1 to 3 (0E); the two flags are set and cleared again, so C0 | 0E = CE
  // remains.
  Fec::SetFecProtectLevel(r.data(), 7);
  Fec::SetNeedFec(r.data(), true);
  Fec::SetNeedFec(r.data(), false);
  Fec::SetFecEnded(r.data(), true);
  Fec::SetFecEnded(r.data(), false);
  EXPECT_EQ(r, Hex("30 CE"));
}

TEST(RtpExtendFecForFec, CarriesTheLevelOctet) {
  std::vector<uint8_t> b(2, 0);
  FecForFec::Init(b.data());
  // 9 would become 1 in the three-bit level of the FEC element.
  FecForFec::SetFecLevel(b.data(), 9);
  EXPECT_EQ(b, Hex("40 09"));
  EXPECT_EQ(FecForFec::GetFeclevel(b.data()), 9);
}

TEST(RtpExtendPriorityExt, FieldsKeepToTheirBits) {
  std::vector<uint8_t> b(2, 0);
  PrioExt::Init(b.data());
  // 6 & 3 = 2, placed at bit 4, gives 20.
  PrioExt::SetCurMode(b.data(), 6);
  EXPECT_EQ(b, Hex("50 20"));
  EXPECT_EQ(PrioExt::GetCurMode(b.data()), 2);
  PrioExt::SetOneLayerFlag(b.data(), true);
  PrioExt::SetDiscardableFlag(b.data(), true);
  EXPECT_EQ(b, Hex("50 E0"));
  // A new mode must replace the old bits rather than be ORed in: E0 becomes D0, and clearing the
  // one-layer bit leaves 50.
  PrioExt::SetCurMode(b.data(), 1);
  PrioExt::SetOneLayerFlag(b.data(), false);
  EXPECT_EQ(b, Hex("50 50"));
  EXPECT_EQ(PrioExt::GetDiscardableFlag(b.data()), 1);
  EXPECT_EQ(PrioExt::GetOneLayerFlag(b.data()), 0);
  // The low nibble 0F belongs to no field and has to survive: 0F | 30 | 40 = 7F.
  auto r = Hex("50 0F");
  PrioExt::SetCurMode(r.data(), 3);
  PrioExt::SetDiscardableFlag(r.data(), true);
  EXPECT_EQ(r, Hex("50 7F"));
}

TEST(RtpFecExtend, LaysOutItsNineOctets) {
  std::vector<uint8_t> b(9, 0);
  CRtpFecExtend::SetPriority(b.data(), 0, 1);
  CRtpFecExtend::SetPriority(b.data(), 1, 2);
  // 0x13 is cut to 3, so the second octet reads 34.
  CRtpFecExtend::SetPriority(b.data(), 2, 0x13);
  CRtpFecExtend::SetPriority(b.data(), 3, 4);
  CRtpFecExtend::SetTimestamp(b.data(), 0x01020304);
  CRtpFecExtend::SetSequence(b.data(), 0xBEEF);
  CRtpFecExtend::SetFecLevel(b.data(), 8);
  EXPECT_EQ(b, Hex("1234 | 01020304 | BEEF | 08"));
  EXPECT_EQ(CRtpFecExtend::GetPriority(b.data(), 2), 3);
  EXPECT_EQ(CRtpFecExtend::GetTimestamp(b.data()), 0x01020304u);
  EXPECT_EQ(CRtpFecExtend::GetSequence(b.data()), 0xBEEF);
  // The word form replaces all four nibbles at once, with slot 0 on top.
  CRtpFecExtend::SetPriority(b.data(), static_cast<unsigned short>(0xFEDC));
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 2), Hex("FE DC"));

  // Capture starts here, so the two lines counted below come from the bad slots alone.
  TraceLines trace;
  CRtpFecExtend::SetPriority(b.data(), 4, 0);
  EXPECT_EQ(CRtpFecExtend::GetPriority(b.data(), 7), 15);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 2), Hex("FE DC"));
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_NE(trace.lines[0].find("common/RtpFecExtend:"), std::string::npos) << trace.lines[0];
}

TEST(RtpFecExtend, TestPrintsEveryRecordAndNoMismatch) {
  testing::internal::CaptureStdout();
  CRtpFecExtend::Test();
  const std::string out = testing::internal::GetCapturedStdout();
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_EQ(lines[0], "     0|       0|  0  1  2  3|  0");
  EXPECT_EQ(lines[1], "     1|      33|  1  2  3  4|  1");
  // Round 13: 13 * 33 = 429, the fourth priority wraps from 16 to 0, and the level is 13 % 9 = 4.
  EXPECT_EQ(lines[13], "    13|     429| 13 14 15  0|  4");
  EXPECT_EQ(lines[9999], "  9999|  329967| 15  0  1  2|  0");
  // Rows contain no equals sign while each mismatch message does, so its absence means that every
  // field survived.
  EXPECT_EQ(out.find('='), std::string::npos);
}

}  // namespace
