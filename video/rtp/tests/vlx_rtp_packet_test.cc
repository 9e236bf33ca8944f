/*
 * Checks CVlxRtpPacket against packets written out in hex: header fields, CSRC list, header
 * extension, one-byte extension elements, validation, copying and buffer alignment. Most tests
 * load wire bytes into a packet, call one operation and compare the complete packet image, so an
 * octet that moved wrongly shows even if the getters agree. Insertion and validation run from
 * tables, one row for each layout or trace message. Sizes follow one rule throughout: packet size
 * is header size plus payload size, and the header grows with CSRCs and extension.
 */
#include "video/rtp/vlx_rtp_packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/rtp/tests/vlx_rtp_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

// Copies just the octets in use, not the whole buffer, so it can be kept and compared after the
// packet changes.
Bytes Of(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }

// V 2, X, CC 2 | M 0, PT 96 | seq 0x1234 | ts 3000 | SSRC | two CSRCs |
// profile 0xBEDE, L 3 | 12 body bytes | 4 payload bytes.
const char* const kHeader36 =
    "92 60 12 34 | 00 00 0B B8 | 11 22 33 44 | AA AA AA AA | BB BB BB BB |"
    "BE DE 00 03 | 12 01 02 20 03 00 00 00 00 00 00 00 | 01 02 03 04";

TEST(VlxRtpPacket, ReadsAndWritesTheHeaderLayout) {
  Bytes wire = Hex(kHeader36);
  // 12 fixed octets + 2 x 4 for the CSRCs + 4 for the extension header + 3 x 4 of body = 36.
  // Without a size the function trusts the length fields; with one, a header that doesn't fit
  // gives 0.
  EXPECT_EQ(CVlxRtpPacket::get_header_size(wire.data()), 36);
  EXPECT_EQ(CVlxRtpPacket::get_header_size(wire.data(), 40), 36);
  EXPECT_EQ(CVlxRtpPacket::get_header_size(wire.data(), 36), 36);
  EXPECT_EQ(CVlxRtpPacket::get_header_size(wire.data(), 35), 0);  // runs past the bytes
  EXPECT_EQ(CVlxRtpPacket::get_header_size(wire.data(), 15), 0);  // length field past them
  EXPECT_EQ(CVlxRtpPacket::get_header_size(nullptr), 0);
  EXPECT_EQ(CVlxRtpPacket::get_payload_ptr(nullptr), nullptr);
  EXPECT_EQ(CVlxRtpPacket::get_payload_ptr(wire.data()), wire.data() + 36);
  EXPECT_EQ(CVlxRtpPacket::get_payload_type(wire.data()), 96u);
  EXPECT_EQ(CVlxRtpPacket::get_sequence_number(wire.data()), 0x1234);
  EXPECT_EQ(CVlxRtpPacket::get_timestamp(wire.data()), 3000u);
  EXPECT_EQ(CVlxRtpPacket::get_ssrc(wire.data()), 0x11223344u);
  // Passing 0 finds the extension although its profile is 0xBEDE. The pointer is to the body, past
  // the 4-octet extension header at 20.
  EXPECT_EQ(CVlxRtpPacket::get_extension(0, wire.data(), 40), wire.data() + 24);
  // The extension length field is octets 22 and 23, so 23 octets don't contain all of it.
  EXPECT_EQ(CVlxRtpPacket::get_extension(0, wire.data(), 23), nullptr);

  CVlxRtpPacket in(wire.data(), static_cast<int>(wire.size()));
  // The buffer is 1300 octets although the source has 40, which leaves room to insert extensions
  // later.
  EXPECT_EQ(in.get_buffer_size(), 1300);
  EXPECT_EQ(in.get_version(), 2u);
  EXPECT_TRUE(in.get_extension_flag());
  EXPECT_FALSE(in.get_pad_flag());
  EXPECT_FALSE(in.get_marker_flag());
  EXPECT_EQ(in.get_contrib_src_count(), 2);
  EXPECT_EQ(in.get_contrib_source(0), 0xAAAAAAAAu);
  EXPECT_EQ(in.get_contrib_source(1), 0xBBBBBBBBu);
  EXPECT_EQ(in.get_header_size(), 36);
  EXPECT_EQ(in.get_payload_size(), 4);
  EXPECT_EQ(in.get_payload_ptr()[0], 0x01);
  EXPECT_EQ(in.get_packet_type(), 1);
  EXPECT_TRUE(in.validate());
  unsigned char body[16] = {};
  int len = 16;
  // The length goes in as room and comes out as octets copied. The miss on the wrong profile must
  // leave 16 in place for the next call to have enough room.
  EXPECT_FALSE(in.get_extension(0x1000, body, &len));
  EXPECT_TRUE(in.get_extension(0xBEDE, body, &len));
  EXPECT_EQ(len, 12);
  // The body is copied raw, element headers included: 0x20 is the header of the second element.
  EXPECT_EQ(body[3], 0x20);

  CVlxRtpPacket out(1300);
  out.set_payload_type(96);
  out.set_sequence_number(0x1234);
  out.set_timestamp(3000);
  out.set_sync_source(0x11223344);
  out.set_contrib_source(1, 0xBBBBBBBB);  // grows the list to 2
  out.set_contrib_source(0, 0xAAAAAAAA);
  unsigned char ext[12] = {0x12, 0x01, 0x02, 0x20, 0x03};
  out.set_extension(0xBEDE, ext, 12);
  out.set_extension(0x1000, ext, 12);  // already has one: nothing
  // The payload pointer depends on the CSRC count and the extension, so it is fetched after both
  // are set. Fetched earlier, it would point to where header octets end up.
  std::memcpy(out.get_payload_ptr(), "\x01\x02\x03\x04", 4);
  out.set_payload_size(4);
  EXPECT_EQ(Of(out), wire);
}

TEST(VlxRtpPacket, ContribSourceMovesExtensionAndPayload) {
  Bytes wire = Hex("90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 01 | 10 AA 00 00 | 55 66");
  CVlxRtpPacket p(wire.data(), static_cast<int>(wire.size()));
  // The 4 new octets go in at 12, so the 8 extension octets and 2 payload octets behind them must
  // shift by 4. The count in the first octet turns 90 into 91.
  p.set_contrib_source(0, 0x01020304);
  EXPECT_EQ(Of(p), Hex("91 60 00 01 00 00 00 02 00 00 00 03 | 01 02 03 04 | BE DE 00 01 | 10 AA 00 00 | 55 66"));
}

// One row of the insertion table. Each element is given with its header octet: the id in the high
// four bits, the data length minus one in the low four. 11 AA BB is id 1 with two data octets.
struct Insertion {
  const char* name;
  const char* before;
  std::vector<const char*> elements;
  bool ok;
  const char* after;  // null: unchanged
};

class VlxRtpInsertion : public ::testing::TestWithParam<Insertion> {};

TEST_P(VlxRtpInsertion, GivesTheLayout) {
  const Insertion& c = GetParam();
  Bytes wire = Hex(c.before);
  // Stale bytes past the packet, where the padding goes: it must be zeros.
  CVlxRtpPacket p(1300);
  std::memset(p.get_buffer(), 0xEE, static_cast<size_t>(p.get_buffer_size()));
  p.from_buffer(wire.data(), static_cast<int>(wire.size()));
  std::vector<Bytes> els;
  for (const char* e : c.elements) els.push_back(Hex(e));
  std::vector<unsigned char*> ptrs;
  std::vector<int> lens;
  std::vector<unsigned char> ids;
  // The ids come from the elements' own header octets, so the id argument and the data can't
  // disagree. Lengths include the header octet.
  for (Bytes& e : els) {
    ptrs.push_back(e.data());
    lens.push_back(static_cast<int>(e.size()));
    ids.push_back(static_cast<unsigned char>(e[0] >> 4));
  }
  // A single element goes through the single form and several go through the array form, so the
  // table covers both entry points.
  const bool ok = els.size() == 1 ? p.add_onebyte_extension_element(ids[0], ptrs[0], lens[0])
                                  : p.add_onebyte_extension_elements(ids.data(), ptrs.data(), lens.data(),
                                                                     static_cast<int>(els.size()));
  EXPECT_EQ(ok, c.ok);
  // A refused insertion must leave the packet exactly as it was, including the extension flag and
  // length.
  const Bytes want = Hex(c.after != nullptr ? c.after : c.before);
  EXPECT_EQ(Of(p), want);
  if (!c.ok) return;
  // Only the header may grow; the payload keeps its size. It is computed from the original bytes,
  // not from the packet under test.
  EXPECT_EQ(p.get_payload_size(), static_cast<int>(wire.size()) - CVlxRtpPacket::get_header_size(wire.data()));
  EXPECT_EQ(p.get_packet_size(), p.get_header_size() + p.get_payload_size());
}

// The refusals each break one limit. The low four bits reach 15, meaning 16 data octets, so 17
// octets with the header is the largest element and 18 is refused. Profile 0x1000 isn't the
// one-byte form. A length of 9 words claims 36 octets where 4 exist. In the last row 13 announces
// four data octets with one left in the body.
INSTANTIATE_TEST_SUITE_P(
    Cases, VlxRtpInsertion,
    ::testing::Values(
        // 3 + 2 + 9 + 2 octets: a 16-octet body, L 4, no padding; 20 octets of shift.
        Insertion{"FourIntoNone",
                  "80 60 00 01 00 00 00 02 00 00 00 03 | DE AD BE EF",
                  {"11 AA BB", "20 CC", "37 01 02 03 04 05 06 07 08", "40 DD"},
                  true,
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 04 |"
                  "11 AA BB 20 CC 37 01 02 03 04 05 06 07 08 40 DD | DE AD BE EF"},
        Insertion{"OneIntoNone",
                  "80 60 00 01 00 00 00 02 00 00 00 03 | DE AD BE EF",
                  {"11 AA BB"},
                  true,
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 01 | 11 AA BB 00 | DE AD BE EF"},
        // The old padding is dropped; the body stays 8 octets, nothing moves.
        Insertion{"MergeDropsPadding",
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 02 | 11 AA BB 00 20 CC 00 00 | DE AD",
                  {"30 DD"},
                  true,
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 02 | 11 AA BB 20 CC 30 DD 00 | DE AD"},
        // After the CSRC list, and growing the body by a word.
        Insertion{"MergeAfterCsrc",
                  "91 60 00 01 00 00 00 02 00 00 00 03 | 0A 0B 0C 0D | BE DE 00 01 | 11 AA BB 00 | EE",
                  {"21 01 02"},
                  true,
                  "91 60 00 01 00 00 00 02 00 00 00 03 | 0A 0B 0C 0D | BE DE 00 02 | 11 AA BB 21 01 02 00 00 | EE"},
        Insertion{"EighteenOctetsRefused",
                  "80 60 00 01 00 00 00 02 00 00 00 03 | DE AD BE EF",
                  {"1F 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11"},
                  false,
                  nullptr},
        Insertion{"ForeignProfileRefused",
                  "90 60 00 01 00 00 00 02 00 00 00 03 | 10 00 00 01 | 11 AA BB 00 | DE AD",
                  {"30 DD"},
                  false,
                  nullptr},
        // The extension length runs past the packet's bytes.
        Insertion{"TruncatedExtensionRefused",
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 09 | 11 AA BB 00",
                  {"30 DD"},
                  false,
                  nullptr},
        Insertion{"TruncatedElementRefused",
                  "90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 01 | 00 00 13 AA | DE AD",
                  {"30 DD"},
                  false,
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// 76 x 17 = 1292 octets. Another 17 make 1309, padded to 1312, past the scratch area, while 12 + 4
// + 1312 = 1328 would still fit the 1600-octet buffer. So the refusal comes from the scratch limit
// and not from lack of room in the packet.
TEST(VlxRtpPacket, InsertionRefusedWhenMergedBodyOutgrowsScratch) {
  // 76 elements of 17 octets: a 1292-octet body (L 323).
  CVlxRtpPacket p(1600);
  Bytes el = Hex("1F 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
  // All 76 entries point to the same element, which works because each one is copied into the
  // body.
  std::vector<unsigned char*> ptrs(76, el.data());
  std::vector<int> lens(76, 17);
  std::vector<unsigned char> ids(76, 1);
  ASSERT_TRUE(p.add_onebyte_extension_elements(ids.data(), ptrs.data(), lens.data(), 76));
  ASSERT_EQ(p.get_header_size(), 12 + 4 + 1292);
  const Bytes before = Of(p);
  EXPECT_FALSE(p.add_onebyte_extension_element(1, el.data(), 17));
  EXPECT_EQ(Of(p), before);
  // Seven more octets, padded to 1300, still fit the scratch area.
  Bytes small = Hex("26 01 02 03 04 05 06");
  EXPECT_TRUE(p.add_onebyte_extension_element(2, small.data(), 7));
  EXPECT_EQ(p.get_header_size(), 12 + 4 + 1300);
}

TEST(VlxRtpPacket, InsertionRefusedWithoutRoom) {
  // Fixed header, extension header and one padded word need 12 + 4 + 4 = 20 octets, and 16 are
  // there. The flag check afterwards shows that nothing was set before the refusal.
  CVlxRtpPacket p(16);
  Bytes el = Hex("11 AA BB");
  EXPECT_FALSE(p.add_onebyte_extension_element(1, el.data(), 3));
  EXPECT_FALSE(p.add_onebyte_extension_element(1, nullptr, 3));
  EXPECT_FALSE(p.get_extension_flag());
}

TEST(VlxRtpPacket, SearchSkipsPaddingAndTakesTheFirstMatch) {
  // The body starts at octet 16 with a padding zero. Id 2 appears at 17 and again at 21, and id 3
  // follows at 24.
  Bytes wire = Hex("90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 03 | 00 21 AA BB 00 21 CC DD 32 01 02 03 | 77");
  unsigned char* el = nullptr;
  int el_len = 0;
  const int n = static_cast<int>(wire.size());
  ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(wire.data(), n, 2, el, el_len));
  // The result points to the element's header octet, and its length counts that octet: 0x21 has
  // two data octets, so 3.
  EXPECT_EQ(el, wire.data() + 17);
  EXPECT_EQ(el_len, 3);
  ASSERT_TRUE(CVlxRtpPacket::get_onebyte_extension_element(wire.data(), n, 3, el, el_len));
  EXPECT_EQ(el_len, 4);
  EXPECT_FALSE(CVlxRtpPacket::get_onebyte_extension_element(wire.data(), n, 4, el, el_len));
  // Shorter than its own header.
  EXPECT_FALSE(CVlxRtpPacket::get_onebyte_extension_element(wire.data(), 27, 2, el, el_len));
  EXPECT_FALSE(CVlxRtpPacket::get_onebyte_extension_element(nullptr, n, 2, el, el_len));
  // Another profile.
  Bytes other = wire;
  // Octet 13 is the low half of the profile, which turns 0xBEDE into 0xBEDF.
  other[13] = 0xDF;
  EXPECT_FALSE(CVlxRtpPacket::get_onebyte_extension_element(other.data(), n, 2, el, el_len));
  // An element running past the body ends the walk.
  Bytes cut = Hex("90 60 00 01 00 00 00 02 00 00 00 03 | BE DE 00 01 | 00 13 AA BB | 77 77");
  // 13 at octet 17 announces four data octets and would end at 22. That is still inside the
  // 22-octet packet but past the body's end at 20, so the limit has to be the body; otherwise
  // payload would be returned as extension data.
  EXPECT_FALSE(CVlxRtpPacket::get_onebyte_extension_element(cut.data(), static_cast<int>(cut.size()), 1, el, el_len));

  CVlxRtpPacket p(wire.data(), n);
  ASSERT_TRUE(p.get_onebyte_extension_element(3, el, el_len));
  EXPECT_EQ(el, p.get_buffer() + 24);
  // Member form with X clear: false without looking at the bytes.
  p.set_extension_flag(false);
  EXPECT_FALSE(p.get_onebyte_extension_element(2, el, el_len));
}

// One row of the validation table, with the trace lines expected in order and without their common
// prefix.
struct Validity {
  const char* name;
  const char* bytes;
  bool valid;
  std::vector<std::string> lines;
};

class VlxRtpValidate : public ::testing::TestWithParam<Validity> {};

TEST_P(VlxRtpValidate, ChecksInOrder) {
  const Validity& c = GetParam();
  Bytes wire = Hex(c.bytes);
  CVlxRtpPacket p(wire.data(), static_cast<int>(wire.size()));
  const Bytes before = Of(p);
  // Capture starts after the packet is built, so the lines collected come from the validate call
  // alone.
  RtpTraceLines trace;
  EXPECT_EQ(p.validate(), c.valid);
  std::vector<std::string> want;
  for (const std::string& l : c.lines) want.push_back("VLX Warning: [VlxRtp]: CVlxRtpPacket::validate, " + l);
  // The whole list is compared, so a valid packet must trace nothing and a failing one must stop
  // at its first broken rule.
  EXPECT_EQ(trace.lines, want);
  EXPECT_EQ(Of(p), before);
}

// Payload types 72 and 76 are refused while 71 and 77 pass. With the marker bit, 72 makes the
// second octet 0xC8, which is 200, the RTCP sender report type; that row expects the extra hint
// about the port, and 76 without the marker doesn't. Padding may equal the payload, 3 of 3, but
// not exceed it, 4 of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, VlxRtpValidate,
    ::testing::Values(
        Validity{"Plain", "80 60 00 07 00 00 00 00 00 00 00 01 | AA", true, {}},
        Validity{"Version1", "40 60 00 07 00 00 00 00 00 00 00 01 | AA", false,
                 {"version isn't supported, version = 1"}},
        Validity{"Pt72Marker", "80 C8 00 07 00 00 00 00 00 00 00 01 | AA", false,
                 {"payload type is reserved, payload-type = 72, seq 7, marker-flag = 1",
                  "RTCP packet is on RTP port?"}},
        Validity{"Pt76", "80 4C 00 08 00 00 00 00 00 00 00 01 | AA", false,
                 {"payload type is reserved, payload-type = 76, seq 8, marker-flag = 0"}},
        Validity{"Pt71", "80 C7 00 07 00 00 00 00 00 00 00 01 | AA", true, {}},
        Validity{"Pt77", "80 CD 00 07 00 00 00 00 00 00 00 01 | AA", true, {}},
        Validity{"ShorterThanHeader", "90 60 00 07 00 00 00 00 00 00 00 01 | BE DE 00 04 | 11 AA BB 00", false,
                 {"packet length is smaller than the header size"}},
        // Three padding octets fill the whole payload.
        Validity{"PaddingFillsPayload", "A0 60 00 07 00 00 00 00 00 00 00 01 | 00 00 03", true, {}},
        Validity{"PaddingPastPayload", "A0 60 00 07 00 00 00 00 00 00 00 01 | 00 00 04", false,
                 {"padding is greater than payload length"}},
        // An empty payload reads the octet before it: the SSRC's last.
        Validity{"PaddedEmptyNonZero", "A0 60 00 07 00 00 00 00 00 00 00 05", false,
                 {"padding is greater than payload length"}},
        Validity{"PaddedEmptyZero", "A0 60 00 07 00 00 00 00 00 00 00 00", false, {"padding is zero"}},
        // Fewer than 12 octets: an empty, zeroed packet.
        Validity{"Short", "80 60 00 07 00 00 00 00 00 00 00", false, {"version isn't supported, version = 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VlxRtpPacket, ShortSourceLeavesAnEmptyZeroedPacket) {
  Bytes wire = Hex("80 60 00 07 00 00 00 00 00 00 00");
  CVlxRtpPacket p(wire.data(), 11);
  EXPECT_EQ(p.get_packet_size(), 0);
  EXPECT_EQ(p.get_payload_size(), 0);
  // The whole buffer is checked, not just the header. With the version bits cleared too, such a
  // packet later fails validation as version 0.
  for (int i = 0; i < p.get_buffer_size(); ++i) ASSERT_EQ(p.get_buffer()[i], 0) << i;
  // An earlier packet is emptied too.
  Bytes good = Hex("80 60 00 07 00 00 00 00 00 00 00 01 | AA");
  CVlxRtpPacket q(good.data(), 13);
  q.from_buffer(wire.data(), 11);
  EXPECT_EQ(q.get_packet_size(), 0);
  EXPECT_EQ(q.get_buffer()[1], 0);
  EXPECT_FALSE(q.validate());
}

TEST(VlxRtpPacket, CopiesAndAssignment) {
  CVlxRtpPacket small(1300);
  // 188 payload octets and the 12 of the fixed header give the 200 checked below.
  small.set_payload_size(188);
  CVlxRtpPacket copy(small);
  EXPECT_EQ(copy.get_buffer_size(), 1300);
  EXPECT_EQ(copy.get_packet_size(), 200);

  CVlxRtpPacket big(1500, RTP_PACKET_FOR_ENC_RS_FEC);
  big.set_sequence_number(9);
  big.set_payload_size(1488);
  // A new packet has type 1, so 0 shows that the copy takes the value over and doesn't fall back
  // to the default.
  big.set_packet_type(0);
  CVlxRtpPacket big_copy(big);
  EXPECT_EQ(big_copy.get_buffer_size(), 1500);
  EXPECT_EQ(big_copy.get_packet_type(), 0);
  // A copy gets its own buffer, which must keep the alignment of the source's kind: here the
  // address plus 20 is a multiple of 16.
  EXPECT_EQ((reinterpret_cast<uintptr_t>(big_copy.get_buffer()) + 20) % 16, 0u);
  EXPECT_EQ(Of(big_copy), Of(big));

  CVlxRtpPacket wide(2000);
  unsigned char* buffer = wide.get_buffer();
  wide = small;
  EXPECT_EQ(wide.get_buffer(), buffer);  // keeps the larger buffer
  // Assignment takes over the source's size as well. The larger allocation stays, yet the packet
  // now reports 1300, so the reported size may be less than what was allocated.
  EXPECT_EQ(wide.get_buffer_size(), 1300);
  EXPECT_EQ(wide.get_packet_size(), 200);
  CVlxRtpPacket narrow(100);
  narrow = big;
  // 100 octets can't hold the source, so the target has to move to a larger buffer; pointers taken
  // from it before are no longer good.
  EXPECT_EQ(narrow.get_buffer_size(), 1500);
  EXPECT_EQ(Of(narrow), Of(big));
}

TEST(VlxRtpPacket, ResetAndBufferKinds) {
  CVlxRtpPacketForEncRsFEC enc;
  CVlxRtpPacketForDecRsFEC dec(7);
  EXPECT_EQ(enc.get_buffer_size(), 1300);
  EXPECT_EQ(dec.get_buffer_size(), 1300);
  // The two kinds align different points: 20 octets into the buffer for the encoder, 40 for the
  // decoder. A plain packet aligns the start itself.
  EXPECT_EQ((reinterpret_cast<uintptr_t>(enc.get_buffer()) + 20) % 16, 0u);
  EXPECT_EQ((reinterpret_cast<uintptr_t>(dec.get_buffer()) + 40) % 16, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CVlxRtpPacket(64).get_buffer()) % 16, 0u);
  enc.set_marker_flag(true);
  enc.set_payload_size(10);
  enc.set_packet_type(0);
  enc.reset();
  EXPECT_EQ(enc.get_packet_size(), 0);
  EXPECT_EQ(enc.get_packet_type(), 1);
  // Reset leaves a usable empty header with version 2, unlike a short source, which leaves zeros.
  // The marker set above is gone.
  EXPECT_EQ(enc.get_buffer()[0], 0x80);
  EXPECT_EQ(enc.get_buffer()[1], 0x00);
}

}  // namespace
