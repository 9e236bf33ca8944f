#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_receive.h"
#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/util/as_trace.h"

namespace {

using tstest::Hex;
using Bytes = std::vector<uint8_t>;

std::vector<std::string> g_calls;

std::string HexOf(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) s += std::string{digits[p[i] >> 4], digits[p[i] & 15]};
  return s;
}

template <int Slot>
int Record(tagTsAsce*, uint32_t id, const void*, const uint8_t* variable, uint32_t length) {
  g_calls.push_back("slot " + std::to_string(Slot) + " " + std::to_string(id) + " " + HexOf(variable, length));
  return 0;
}
template <int Slot>
int Points(tagTsAsce*, uint32_t id, const void*, const TSPoint16* points, uint16_t count) {
  std::string s = "points " + std::to_string(Slot) + " " + std::to_string(id);
  for (uint16_t i = 0; i < count; ++i) s += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
  g_calls.push_back(s);
  return 0;
}
int Text(tagTsAsce*, uint32_t, const void*, const tagTSAnnotFontAttribute* font, const uint8_t* face, uint16_t f,
         const uint8_t* text, uint16_t t) {
  g_calls.push_back("text a=" + std::to_string(font->a) + " e0=" + std::to_string(font->e0) + " " +
                    std::string(reinterpret_cast<const char*>(face), f) + " " +
                    std::string(reinterpret_cast<const char*>(text), t));
  return 0;
}

class ReceiveRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<tagTsAsce>();
    TShareInitialize(context.get(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, 8, "TEMP");
    g_calls.clear();
    AsTakeTracesForTesting();
  }
  void TearDown() override {
    TShareFinalize(context.get());
    TShResetGlobalControlForTesting();
  }
  void Receive(uint8_t type, const Bytes& pdu) {
    TShReceiveDataCallBack(context.get(), type, pdu.data(), int(pdu.size()), 0);
  }
  TShareCallback& At(int slot) { return context->registration.slot[slot]; }
  std::unique_ptr<tagTsAsce> context;
};

TEST_F(ReceiveRecordsTest, HighlightsGetTheirPointsInHostOrder) {
  At(40) = TShAsCallback(Points<40>);
  // ASCE | value | pen | 2 points
  Receive(113, Hex("04000000 01000000 0001 000000 0200 | 0100 0200 FFFF 0400"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"points 40 4 1,2 -1,4"});
  Receive(113, Hex("04000000 01000000 0001 000000 0200 | 0100 0200 FFFF 04"));
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ReceiveRecordsTest, RecordsWhoseHandlerIsMissingAreSkippedUnread) {
  // Freehand: not even its length is looked at without slot 45.
  Receive(114, Hex("14000000 04000000"));
  EXPECT_TRUE(AsTakeTracesForTesting().empty());
  At(45) = TShAsCallback(Points<45>);
  Receive(114, Hex("14000000 04000000"));
  auto traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, "TS_FREEHAND_ANNOTATION_PDU Invalid Pdu");
  // A line annotation is read (and refused with its message) either way.
  Receive(115, Hex("1A000000 04000000"));
  traces = AsTakeTracesForTesting();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].text, " TS_LINE_ANNOTATION_PDU Invalid Pdu ");
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ReceiveRecordsTest, TheTextAnnotationGetsItsFontFaceNameAndText) {
  At(49) = TShAsCallback(Text);
  // size | ASCE | value | byte | colour | x | y | font a=12, e1, d, b, c, e0=7, e3, g, e2, f, e4 | 0 | f 5 | t 2
  Receive(118, Hex("2E000000 04000000 00000000 00 000000 0000 0000 | 0C00 0000 00 0000 0000 0700 0000 0000 0000 00 0000"
                   "| 0000 0500 0200 \"Arial\" \"hi\""));
  EXPECT_EQ(g_calls, std::vector<std::string>{"text a=12 e0=7 Arial hi"});
}

TEST_F(ReceiveRecordsTest, ConsoleRecordsNeedTheRemoteSender) {
  At(29) = TShAsCallback(Record<29>);
  Receive(140, Hex("04000000 0300"));
  EXPECT_TRUE(g_calls.empty());
  context->remoteASCEInfo.asceId = 4;
  Receive(140, Hex("04000000 0300"));
  EXPECT_EQ(g_calls, std::vector<std::string>{"slot 29 4 "});
}

TEST_F(ReceiveRecordsTest, TransfersNeedAllTheirBytes) {
  At(43) = TShAsCallback(Record<43>);
  At(44) = TShAsCallback(Record<44>);
  // Clipboard: first part 1 byte, size 3, second part 2 bytes.
  Receive(153, Hex("04000000 0000 01 03000000 02000000 00 | AA BBCC"));
  Receive(153, Hex("04000000 0000 01 04000000 02000000 00 | AA BBCC"));  // size beyond the bytes: ignored
  // Binary data of 2 bytes, then one short of them.
  Receive(154, Hex("04000000 0000 00000000 00000000 00000000 02000000 0000 | 1122"));
  Receive(154, Hex("04000000 0000 00000000 00000000 00000000 02000000 0000 | 11"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"slot 43 4 AABBCC", "slot 44 4 1122"}));
  EXPECT_TRUE(AsTakeTracesForTesting().empty());
}

}  // namespace
