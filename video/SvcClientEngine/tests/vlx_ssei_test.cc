#include "video/SvcClientEngine/vlx_ssei.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Hex(const std::string& text) {
  Bytes out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<unsigned char>(std::stoul(byte, nullptr, 16)));
  return out;
}

// SEI NAL header 06, payload type 24, a size octet, then the message.
Bytes Sei(const std::string& message) {
  Bytes m = Hex(message);
  Bytes out = {0x06, 0x18, static_cast<unsigned char>(m.size())};
  out.insert(out.end(), m.begin(), m.end());
  return out;
}

// Two layers.
//   flags 0 0 0, num_layers_minus1 ue 1
//   layer 0: layer_id 0; priority 0, discardable 0, D 0, Q 0, T 0; frame rate
//     and size present, layer dependency present, parameter sets present;
//     avg_frm_rate 7680 (30 fps), 20 x 12 macroblocks, no direct
//     dependencies; one SPS (delta 3), one subset SPS (0), one PPS (5)
//   layer 1: layer_id 1, D 0 Q 0 T 1; layer dependency present with one
//     delta_minus1 0; parameter sets from source delta 1 (layer 0)
//   then the trailing bit.
const char* kTwoLayers = "0A 00 00 07 80 3C 00 14 19 93 99 00 00 40 40 AA";
// One layer: layer_id 0, D 1 Q 3 T 2, no direct dependencies, parameter
// sets copied from itself.
const char* kOneLayer = "18 02 68 04 1C";

TEST(VlxSseiTest, RecognisesPayloadTypeTwentyFour) {
  CVlxSSEI ssei;
  int pos = -1;
  Bytes ff19 = Hex("06 FF 19 05");
  EXPECT_FALSE(ssei.CheckIfSSEIMessage(ff19.data(), static_cast<int>(ff19.size()), pos));
  Bytes ok = Hex("06 18 05");
  EXPECT_TRUE(ssei.CheckIfSSEIMessage(ok.data(), static_cast<int>(ok.size()), pos));
  EXPECT_EQ(pos, 2);
  Bytes ffRun = Hex("06 FF 00 00");  // 255, not 24
  EXPECT_FALSE(ssei.CheckIfSSEIMessage(ffRun.data(), 4, pos));
  Bytes notSei = Hex("05 18 05");
  EXPECT_FALSE(ssei.CheckIfSSEIMessage(notSei.data(), 3, pos));
  Bytes two = Hex("06 18");
  EXPECT_FALSE(ssei.CheckIfSSEIMessage(two.data(), 2, pos));
  vlx_test::TraceLines trace;
  EXPECT_FALSE(ssei.CheckIfSSEIMessage(two.data(), 1, pos));
  EXPECT_TRUE(trace.Has("Assert failed: (buf && len >1)"));
}

TEST(VlxSseiTest, ReadsTheLayersOfAHandWrittenMessage) {
  CVlxSSEI ssei;
  EXPECT_EQ(ssei.GetSSEIMessage(), nullptr);
  Bytes nal = Sei(kTwoLayers);
  int pos = 0;
  ASSERT_TRUE(ssei.CheckIfSSEIMessage(nal.data(), static_cast<int>(nal.size()), pos));
  ASSERT_EQ(ssei.ParseSSEIMessage(nal.data(), static_cast<int>(nal.size()), pos), 0);
  const SSEIMessage* m = ssei.GetSSEIMessage();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_num_layers_minus1, 1u);
  EXPECT_EQ(m->m_layer_id[0], 0u);
  EXPECT_EQ(m->m_frm_rate_info_present_flag[0], 1);
  EXPECT_EQ(m->m_avg_frm_rate[0], 7680u);
  EXPECT_EQ(m->m_frm_width_in_mbs_minus1[0], 19u);
  EXPECT_EQ(m->m_frm_height_in_mbs_minus1[0], 11u);
  EXPECT_EQ(m->m_num_directly_dependent_layers[0], 0u);
  // One id after num_seq_parameter_set_minus1 = 0.
  EXPECT_EQ(m->m_num_seq_parameter_set_minus1[0], 0u);
  EXPECT_EQ(m->m_seq_parameter_set_id_delta[0][0], 3u);
  EXPECT_EQ(m->m_pic_parameter_set_id_delta[0][0], 5u);
  EXPECT_EQ(m->m_layer_id[1], 1u);
  EXPECT_EQ(m->m_temporal_id[1], 1u);
  EXPECT_EQ(m->m_num_directly_dependent_layers[1], 1u);
  EXPECT_EQ(m->m_directly_dependent_layer_id_delta_minus1[1][0], 0u);
  // Parameter sets copied from layer 0.
  EXPECT_EQ(m->m_parameter_sets_info_src_layer_id_delta[1], 1u);
  EXPECT_EQ(m->m_seq_parameter_set_id_delta[1][0], 3u);
  EXPECT_EQ(m->m_pic_parameter_set_id_delta[1][0], 5u);
}

TEST(VlxSseiTest, AShorterSecondMessageKeepsTheLaterLayers) {
  CVlxSSEI ssei;
  Bytes a = Sei(kTwoLayers), b = Sei(kOneLayer);
  ASSERT_EQ(ssei.ParseSSEIMessage(a.data(), static_cast<int>(a.size()), 2), 0);
  ASSERT_EQ(ssei.ParseSSEIMessage(b.data(), static_cast<int>(b.size()), 2), 0);
  const SSEIMessage* m = ssei.GetSSEIMessage();
  EXPECT_EQ(m->m_num_layers_minus1, 0u);
  EXPECT_EQ(m->m_dependency_id[0], 1u);
  EXPECT_EQ(m->m_quality_id[0], 3u);
  EXPECT_EQ(m->m_temporal_id[0], 2u);
  EXPECT_EQ(m->m_temporal_id[1], 1u);
  EXPECT_EQ(m->m_num_directly_dependent_layers[1], 1u);
}

TEST(VlxSseiTest, ATruncatedLayerListFailsAndKeepsWhatItRead) {
  CVlxSSEI ssei;
  // num_layers_minus1 2, then only layer 0 (D 0 Q 1 T 0).
  Bytes nal = Sei("0E 00 08 01 06");
  vlx_test::TraceLines trace;
  EXPECT_EQ(ssei.ParseSSEIMessage(nal.data(), static_cast<int>(nal.size()), 2), 1);
  EXPECT_TRUE(trace.Has("CVlxPriorityGenerator::ParseSSEIMessage fail, in ReadSSEI,this="));
  const SSEIMessage* m = ssei.GetSSEIMessage();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_num_layers_minus1, 2u);
  EXPECT_EQ(m->m_quality_id[0], 1u);
}

TEST(VlxSseiTest, RefusesUnitsOverTwoThousandOctets) {
  CVlxSSEI ssei;
  Bytes nal = Sei(kTwoLayers);
  nal.resize(2001, 0);
  vlx_test::TraceLines trace;
  EXPECT_EQ(ssei.ParseSSEIMessage(nal.data(), 2001, 2), 1);
  EXPECT_TRUE(trace.Has("Assert failed: (len<=2000)"));
  EXPECT_EQ(ssei.GetSSEIBuffer(), nullptr);
  nal.resize(2000);
  EXPECT_EQ(ssei.ParseSSEIMessage(nal.data(), 2000, 2), 0);
}

TEST(VlxSseiTest, EmulationPreventionOctetsAreRemoved) {
  unsigned char data[] = {0x00, 0x00, 0x03, 0x01, 0xAA, 0x00, 0x00, 0x03};
  StreamInfoParam s{};
  s.Data = data;
  s.DataLength = sizeof(data);
  s.StartOffset = 0;
  const int end = CVlxSSEI::GetRBSP(&s);
  // 00 00 01 AA 00 00; the 03 in the last place ends the walk.
  EXPECT_EQ(end, 6);
  EXPECT_EQ(Bytes(data, data + 4), Hex("00 00 01 AA"));
  s.BitstreamLength = end;
  s.BitOffset = 0;
  unsigned int v = 0;
  ASSERT_EQ(CVlxSSEI::ReadFLC(&s, &v, 24), 1);
  EXPECT_EQ(v, 0x000001u);
  // ue(v) 00111 is 6.
  unsigned char golomb[] = {0x38, 0x00};
  s = StreamInfoParam{};
  s.Data = golomb;
  s.BitstreamLength = 1;
  ASSERT_EQ(CVlxSSEI::ReadVLC(&s, &v), 1);
  EXPECT_EQ(v, 6u);
  EXPECT_EQ(s.BitOffset, 5);
  s.BitOffset = 8;  // all zeros to the end
  EXPECT_EQ(CVlxSSEI::ReadVLC(&s, &v), -1);
  EXPECT_EQ(s.BitOffset, 8);
}

TEST(VlxSseiTest, TheUriHoldsNineteenCharactersAndItsZero) {
  CVlxSSEI ssei;
  // priority_id_setting_flag 1, one minimal layer, then "abc...s" and 0.
  Bytes ok = Sei("38 00 00 04 1B 0B 13 1B 23 2B 33 3B 43 4B 53 5B 63 6B 73 7B 83 8B 93 98 04");
  ASSERT_EQ(ssei.ParseSSEIMessage(ok.data(), static_cast<int>(ok.size()), 2), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ssei.GetSSEIMessage()->m_priority_id_setting_uri)),
            "abcdefghijklmnopqrs");
  // Twenty characters without a zero.
  Bytes bad = Sei("38 00 00 04 1B 0B 13 1B 23 2B 33 3B 43 4B 53 5B 63 6B 73 7B 83 8B 93 9B A4");
  vlx_test::TraceLines trace;
  EXPECT_EQ(ssei.ParseSSEIMessage(bad.data(), static_cast<int>(bad.size()), 2), 1);
  EXPECT_TRUE(trace.Has("Assert failed: (PriorityIdSettingUriIdx<20)"));
}

TEST(VlxSseiTest, CountsOverTheirCapacityFail) {
  CVlxSSEI ssei;
  // Three flags, then num_layers_minus1 = 320: eight zeros and 101000001.
  Bytes nal = Sei("00 14 10 00");
  vlx_test::TraceLines trace;
  EXPECT_EQ(ssei.ParseSSEIMessage(nal.data(), static_cast<int>(nal.size()), 2), 1);
  EXPECT_TRUE(trace.Has("(m_pSSEIMessage->m_num_layers_minus1<(8 * 5 * 8))"));
}

}  // namespace
