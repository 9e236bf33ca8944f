/*
 * Checks the domain PDUs, from their byte layouts to the units put together from several segments.
 * A body decodes either by itself or through MCS_Pdu_Domain, which reads a u16 tag first and
 * demands the T120_Data_Packet whose bytes the stream covers, since user data then points into
 * that packet. Packets, domains and bodies are reference counted, so the tests also check who
 * still holds a packet after the test has let go. Trace lines arrive through one process-wide
 * sink, which the fixture sets before each test and takes out after it.
 */
#include "recdecode/arm/qvxarm/MCS_Domain.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/MCS_Data_Packets.h"
#include "recdecode/arm/qvxarm/T120_Trace.h"
#include "recdecode/arm/qvxarm/tests/t120_test_support.h"

namespace {

using qvx_testing::Hex;
using t120_test::Cat;
using t120_test::EncodeWithin;
using t120_test::ExpectError;
using t120_test::Repeat;

using Bytes = std::vector<uint8_t>;

// A packet holding BYTES, with one reference held by the caller.
T120_Data_Packet* PacketOf(const Bytes& bytes) {
  auto* packet = new T120_Data_Packet();
  packet->add_reference();
  // At least 1 byte is allocated so that empty input also gets a buffer; the length set below
  // still says 0.
  unsigned char* buffer = packet->alloc_buffer(static_cast<uint32_t>(std::max<size_t>(bytes.size(), 1)));
  std::copy(bytes.begin(), bytes.end(), buffer);
  packet->set_packet_length(static_cast<uint32_t>(bytes.size()));
  return packet;
}

T120_Byte_Stream StreamOver(T120_Data_Packet* packet) {
  return T120_Byte_Stream{std::span<uint8_t>(packet->get_packet_buffer(), packet->get_packet_length())};
}

template <class Body>
Body* Owned(const Bytes& bytes, Body& body) {
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  EXPECT_EQ(body.decode(in), 1);
  EXPECT_EQ(in.tell(), bytes.size());
  return &body;
}

std::vector<std::string> g_trace;
// A level 2 line is kept as "2 WARNING: ...", the form the comparisons below expect.
void Collect(int level, const char* line) { g_trace.push_back(std::to_string(level) + " " + line); }

class McsDomainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    set_t120_trace_sink(Collect);
  }
  void TearDown() override { set_t120_trace_sink(nullptr); }
};

TEST_F(McsDomainTest, ExtendedSendDataFromHandWrittenBytes) {
  // 18 bytes before the flags: value, session type and id, then d, a, b and c. The flags byte
  // decides on the next 12: with 0x80 set, two total lengths and a check value stand there; with
  // 0x40 alone, the data follows at once and the three fields stay 0.
  const Bytes head = Hex("01 | 0002 | 00000003 | 04 | 00000005 | 00000006 | 0007");
  struct Case {
    uint8_t flags;
    Bytes after_flags;
    uint32_t total1, total2, check;
  } cases[] = {
      {0x40, Hex("00000002 aabb | 00000001 cc"), 0, 0, 0},
      {0x80, Hex("0000000a 00000014 0000001e | 00000002 aabb | 00000001 cc"), 10, 20, 30},
      {0xc0, Hex("0000000a 00000014 0000001e | 00000002 aabb | 00000001 cc"), 10, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const Bytes bytes = Cat(Cat(head, Bytes{c.flags}), c.after_flags);
    MCS_Pdu_SDrq_Ex pdu;
    Owned(bytes, pdu);
    EXPECT_EQ(pdu.value, 1);
    EXPECT_EQ(pdu.key.session_type, 2);
    EXPECT_EQ(pdu.key.session_id, 3u);
    EXPECT_EQ(pdu.d, 4);
    EXPECT_EQ(pdu.a, 5u);
    EXPECT_EQ(pdu.b, 6u);
    EXPECT_EQ(pdu.c, 7);
    EXPECT_EQ(pdu.total_length1, c.total1);
    EXPECT_EQ(pdu.total_length2, c.total2);
    EXPECT_EQ(pdu.check_value, c.check);
    ASSERT_EQ(pdu.data1.length, 2u);
    EXPECT_EQ(pdu.data1.data[1], 0xbb);
    ASSERT_EQ(pdu.data2.length, 1u);
    EXPECT_EQ(pdu.data2.data[0], 0xcc);
    EXPECT_EQ(pdu.calc_encode_buf_size(), 2u + 1 + 41);
    EXPECT_EQ(EncodeWithin(pdu), bytes);
    // Seven bytes follow the position: the 2 of data1, data2's u32 length and its 1 byte. So it
    // marks where data1's bytes begin, 23 when the flags are 0x40.
    EXPECT_EQ(pdu.encode_position, bytes.size() - 7);
    std::vector<uint8_t> head(64);
    T120_Byte_Stream w{std::span<uint8_t>(head)};
    pdu.encode_head(w);
    EXPECT_EQ(Bytes(head.begin(), head.begin() + w.tell()), Bytes(bytes.begin(), bytes.end() - 11));
  }
}

TEST_F(McsDomainTest, ShortBodies) {
  MCS_Pdu_KSrq refused;
  // Status 5 ends the body after 10 bytes. With 0 the flags follow, and 0x80 in them adds the
  // total and the extension before the data.
  Owned(Hex("00000001 00000002 0005"), refused);
  EXPECT_EQ(refused.status, 5);
  MCS_Pdu_KSrq cached;
  Owned(Hex("00000001 00000002 0000 80 00000009 0000000a 00000003 010203"), cached);
  EXPECT_EQ(cached.total_length, 9u);
  EXPECT_EQ(cached.extension, 10u);
  EXPECT_EQ(cached.data.data[2], 3);
  MCS_Pdu_ANcf refusal;
  Owned(Hex("0001"), refusal);
  MCS_Pdu_ANcf attached;
  Owned(Hex("0000 0000002a"), attached);
  EXPECT_EQ(attached.user_id, 42u);
  MCS_Pdu_CJcf join;
  Owned(Hex("80 0001 00000002 00000003 00000004"), join);
  EXPECT_EQ(join.value4, 4u);
}

TEST_F(McsDomainTest, CacheDataFromHandWrittenBytes) {
  const Bytes bytes = Hex(
      "00000001 00000002 00000003 00000004 00000005 | 06 | 00000007 | 0008 00000009 | 0000 | 0000000a 0000000b"
      "| c0 0000000c 0000000d | 00000001 ee");
  MCS_Pdu_KSrqEx pdu;
  EXPECT_EQ(pdu.value4, 1);
  EXPECT_EQ(pdu.value5, 16777216u);
  // The 0000 ahead of 0000000a is a status: at 0 the flags, lengths and data come after the two
  // u32s, while at 3 the body ends with them, as the last case of InlineFieldWalkReadsAsDecodeDoes
  // shows.
  Owned(bytes, pdu);
  EXPECT_EQ(pdu.cache_id1, 2u);
  EXPECT_EQ(pdu.cache_id2, 3u);
  EXPECT_EQ(pdu.value4, 6);
  EXPECT_EQ(pdu.value5, 7u);
  EXPECT_EQ(pdu.key.session_type, 8);
  EXPECT_EQ(pdu.key.session_id, 9u);
  EXPECT_EQ(pdu.value7, 11u);
  EXPECT_EQ(pdu.total_length, 12u);
  EXPECT_EQ(pdu.extension, 13u);
  EXPECT_EQ(pdu.data.data[0], 0xee);
  EXPECT_EQ(EncodeWithin(pdu), bytes);
  EXPECT_EQ(MCS_Pdu_DNrq().value, 64);
  EXPECT_EQ(MCS_Pdu_KRcf2().value4, 0xFFFFFFFFu);
  EXPECT_EQ(MCS_Pdu_KRrqEx().value4, 1);
}

TEST_F(McsDomainTest, SessionIdHasTwentyFourBits) {
  // The u32 ab123456 holds two fields: the top byte goes to high_value and the low 24 bits to
  // session_id.
  const Bytes bytes = Hex("09 | 0102 | ab123456 | 04 00000005 00000006 0007 c0 00000003 00000000 00000001 ee");
  MCS_Pdu_SDrq2 pdu;
  Owned(bytes, pdu);
  EXPECT_EQ(pdu.value, 9);
  EXPECT_EQ(pdu.session_type, 0x0102);
  EXPECT_EQ(pdu.high_value, 0xab);
  EXPECT_EQ(pdu.session_id, 0x123456u);
  EXPECT_EQ(pdu.inner->d, 4);
  EXPECT_EQ(pdu.inner->b, 6u);
  EXPECT_EQ(pdu.inner->total_length, 3u);
  EXPECT_EQ(pdu.calc_encode_buf_size(), 1u + 26 + 8);
  EXPECT_EQ(EncodeWithin(pdu), bytes);
  // The top byte 7f doesn't fit in 24 bits. Encoding drops it in favour of high_value, so ab654321
  // goes out and a large id can't spoil its neighbour.
  pdu.session_id = 0x7f654321;
  const Bytes cut = EncodeWithin(pdu);
  EXPECT_EQ(Bytes(cut.begin() + 3, cut.begin() + 7), Hex("ab654321"));
}

// Decodes the first CUT bytes through decode or the inline field walk: the
// outcome, where the stream was left and, when read, the body encoded again.
template <class Body>
std::pair<std::string, Bytes> Outcome(const Bytes& bytes, size_t cut, bool inline_walk) {
  Body pdu;
  // The stream ends at cut, so reading on fails there although bytes holds more. It stands outside
  // the try block so that its position can still be asked for after an error.
  T120_Byte_Stream in{std::span<const uint8_t>(bytes.data(), cut)};
  std::string what = "read";
  try {
    if (inline_walk) {
      mcs_decode_fields(pdu, in);
    } else {
      pdu.decode(in);
    }
  } catch (int code) {
    // Decoding reports failure by throwing an int; the code becomes part of the text, so both ways
    // must fail with the same one.
    what = "error " + std::to_string(code);
  }
  what += " at " + std::to_string(in.tell());
  // rfind with position 0 is a test for the prefix. A body that broke off is not encoded, as its
  // fields may be half filled.
  return {what, what.rfind("read", 0) == 0 ? EncodeWithin(pdu) : Bytes{}};
}

TEST_F(McsDomainTest, InlineFieldWalkReadsAsDecodeDoes) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::pair<std::string, Bytes> (*outcome)(const Bytes&, size_t, bool);
  } cases[] = {
      {"send data, first", Hex("09 0102 ab123456 | 04 00000005 00000006 0007 80 00000003 00000008 | 00000002 eeff"),
       Outcome<MCS_Pdu_SDrq2>},
      {"send data, continuation", Hex("09 0003 00000001 | 04 00000005 00000006 0007 00 | 00000001 ee"),
       Outcome<MCS_Pdu_SDrq2>},
      {"send data, empty", Hex("09 0003 00000001 | 04 00000005 00000006 0007 40 | 00000000"), Outcome<MCS_Pdu_SDrq2>},
      {"two-part send data, first",
       Hex("01 0002 00000003 04 00000005 00000006 0007 c0 0000000a 00000014 0000001e | 00000002 aabb | 00000001 cc"),
       Outcome<MCS_Pdu_SDrq_Ex>},
      {"two-part send data, continuation", Hex("01 0002 00000003 04 00000005 00000006 0007 40 | 00000000 | 00000001 cc"),
       Outcome<MCS_Pdu_SDrq_Ex>},
      {"cache data, first",
       Hex("00000001 00000002 00000003 00000004 00000005 06 00000007 0008 00000009 0000 0000000a 0000000b"
           "| 80 0000000c 0000000d | 00000001 ee"),
       Outcome<MCS_Pdu_KSrqEx>},
      {"cache data, a status",
       Hex("00000001 00000002 00000003 00000004 00000005 06 00000007 0008 00000009 0003 0000000a 0000000b"),
       Outcome<MCS_Pdu_KSrqEx>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = c.outcome(c.bytes, c.bytes.size(), true);
    EXPECT_EQ(whole.first, "read at " + std::to_string(c.bytes.size()));
    EXPECT_EQ(whole.second, c.bytes);
    // Every cut, a user-data length that passes the end among them.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      // At each cut the error code, the stream position and the encoded bytes must agree, so the
      // inline walk can stand in for decode on short input too.
      EXPECT_EQ(c.outcome(c.bytes, cut, true), c.outcome(c.bytes, cut, false)) << cut;
    }
  }
  // Packet-backed, the user data stays in the packet's bytes.
  T120_Data_Packet* packet =
      PacketOf(Hex("09 0003 00000001 | 04 00000005 00000006 0007 00 | 00000002 eeff"));
  MCS_Pdu_SDrq2 pdu;
  // Binding comes before the walk, because the data field is pointed into the packet while it is
  // read. This packet has no tag: 19 bytes of fields and a u32 length put the data at 23, and
  // owned stays null as nothing was copied.
  pdu.bind_packet(packet);
  T120_Byte_Stream in = StreamOver(packet);
  mcs_decode_fields(pdu, in);
  EXPECT_EQ(pdu.inner->data.data, packet->get_packet_buffer() + 23);
  EXPECT_EQ(pdu.inner->data.owned, nullptr);
  packet->release_reference();
}

TEST_F(McsDomainTest, Limits) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  } cases[] = {
      {"4096 ids", Cat(Hex("000d 0040 00001000"), Bytes(4096 * 4, 1)), true},
      {"4097 ids", Cat(Hex("000d 0040 00001001"), Bytes(4097 * 4, 1)), false},
      {"1024 channels", Cat(Hex("0011 0040 00000400"), Bytes(1024 * 4, 1)), true},
      {"1025 channels", Cat(Hex("0011 0040 00000401"), Bytes(1025 * 4, 1)), false},
      {"4097 flags", Cat(Hex("003a 00000001 1001"), Bytes(4097 * 4 + 4, 1)), false},
      {"data past the end", Hex("001a 01 00000002 00000003 0004 00 00000004 aabbcc"), false},
      {"cut short", Hex("000f 00000001"), false},
  };
  // The refused id and channel lists bring all their bytes: 4097 ids come with 4097 * 4. The count
  // alone must stop them, not the end of the data.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    T120_Data_Packet* packet = PacketOf(c.bytes);
    MCS_Pdu_Domain domain;
    T120_Byte_Stream in = StreamOver(packet);
    if (c.accepted) {
      EXPECT_EQ(domain.decode(in, packet), 1);
      EXPECT_EQ(in.tell(), c.bytes.size());
    } else {
      ExpectError([&] { domain.decode(in, packet); });
    }
    packet->release_reference();
  }
}

TEST_F(McsDomainTest, UnknownTagsAndMissingPacketsAreErrors) {
  for (uint16_t tag : {0, 10, 18, 25, 28, 29, 61, 79, 84, 99, 101, 104, 106, 1000}) {
    SCOPED_TRACE(tag);
    // 64 zero bytes follow the tag, so a failure comes from the tag and not from missing data.
    // GCC_Conference_Pdu answers 0 to an unknown tag; here it is an error, and no body is left.
    T120_Data_Packet* packet = PacketOf(Cat(Bytes{static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag)}, Bytes(64, 0)));
    MCS_Pdu_Domain domain;
    T120_Byte_Stream in = StreamOver(packet);
    ExpectError([&] { domain.decode(in, packet); });
    EXPECT_EQ(domain.body(), nullptr);
    packet->release_reference();
  }
  const Bytes bytes = Hex("000b 01");
  MCS_Pdu_Domain domain;
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  ExpectError([&] { domain.decode(in); });
  ExpectError([&] { domain.decode(in, nullptr); });
  // Bytes that are not the packet's would leave packet-backed data dangling.
  T120_Data_Packet* other = PacketOf(bytes);
  // other has equal bytes at another address. The stream must cover the packet's own buffer; the
  // same content isn't enough.
  ExpectError([&] { domain.decode(in, other); });
  other->release_reference();
  std::vector<uint8_t> out(8);
  T120_Byte_Stream w{std::span<uint8_t>(out)};
  ExpectError([&] { domain.encode(w); });
}

TEST_F(McsDomainTest, PacketBackedBodyKeepsItsPacket) {
  T120_Data_Packet* packet = PacketOf(Hex("001a 01 00000002 00000003 0004 00 00000003 aabbcc"));
  auto* domain = new MCS_Pdu_Domain();
  domain->add_reference();
  {
    T120_Byte_Stream in = StreamOver(packet);
    ASSERT_EQ(domain->decode(in, packet), 1);
  }
  packet->release_reference();  // the body's reference keeps it
  auto* body = dynamic_cast<MCS_Pdu_SDrq*>(domain->body());
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->packet(), packet);
  // The test gave its reference back, so the count of 1 is the body's. Without it the data pointer
  // below would dangle.
  EXPECT_EQ(packet->ref_count(), 1);
  // 2 bytes of tag, 12 of fields and flags and a u32 length: the data starts at 18.
  EXPECT_EQ(body->data.data, packet->get_packet_buffer() + 18);
  EXPECT_EQ(body->data.data[2], 0xcc);
  std::vector<uint8_t> out(64);
  T120_Byte_Stream w{std::span<uint8_t>(out)};
  EXPECT_EQ(body->encode(w), 1);
  EXPECT_EQ(w.tell(), 0u);  // the packet already holds the bytes
  domain->release_reference();

  T120_Data_Packet* two_parts = PacketOf(Hex("003e 01 0002 00000003 04 00000005 00000006 0007 40 00000001 aa 00000000"));
  MCS_Pdu_Domain ex;
  T120_Byte_Stream in = StreamOver(two_parts);
  ASSERT_EQ(ex.decode(in, two_parts), 1);
  two_parts->release_reference();
  auto* send = dynamic_cast<MCS_Pdu_SDrq_Ex*>(ex.body());
  ASSERT_NE(send, nullptr);
  std::vector<uint8_t> all(64);
  T120_Byte_Stream whole{std::span<uint8_t>(all)};
  // encode_pdu writes the fields even for a packet-backed body, where encode would leave the
  // stream alone. The tag isn't part of the body, so the output is the packet without its first 2
  // bytes.
  EXPECT_EQ(send->encode_pdu(whole), 1);
  EXPECT_EQ(Bytes(all.begin(), all.begin() + whole.tell()),
            Hex("01 0002 00000003 04 00000005 00000006 0007 40 00000001 aa 00000000"));  // releases the body, which releases the packet
}

TEST_F(McsDomainTest, EveryTagRoundTrips) {
  const uint16_t tags[] = {11, 12, 13, 14, 15, 16, 17, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                           44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 67, 68, 69,
                           70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83, 100, 105};
  for (uint16_t tag : tags) {
    SCOPED_TRACE(tag);
    MCS_Pdu* body = make_mcs_body(tag);
    ASSERT_NE(body, nullptr);
    t120_test::Filler filler;
    body->visit(filler);
    MCS_Pdu_Domain domain;
    domain.set_body(tag, body);
    const Bytes bytes = EncodeWithin(domain);

    T120_Data_Packet* packet = PacketOf(bytes);
    {
      MCS_Pdu_Domain back;
      T120_Byte_Stream in = StreamOver(packet);
      ASSERT_EQ(back.decode(in, packet), 1);
      EXPECT_EQ(in.tell(), bytes.size());
      EXPECT_EQ(back.tag(), tag);
      ASSERT_NE(back.body(), nullptr);
      EXPECT_EQ(typeid(*back.body()), typeid(*body));
    }
    packet->release_reference();

    // The same bytes read into an owned body encode back to themselves.
    MCS_Pdu* owned = make_mcs_body(tag);
    owned->add_reference();
    // A body doesn't read the tag; in the domain's decode that is done beforehand.
    const Bytes after_tag(bytes.begin() + 2, bytes.end());
    T120_Byte_Stream in{std::span<const uint8_t>(after_tag)};
    ASSERT_EQ(owned->decode(in), 1);
    EXPECT_EQ(EncodeWithin(*owned), after_tag);
    owned->release_reference();
  }
}

TEST_F(McsDomainTest, EntryWriterSumsItsBytes) {
  auto* header = new MCS_Pdu_SDrq_Ex();
  header->value = 1;
  header->key = {2, 3};
  header->d = 4;
  header->a = 5;
  header->b = 6;
  header->c = 7;
  header->flags = 0xc0;
  MCS_Pdu_SDrq_Ex_Ref ref;
  // ref takes the head fields from header and brings its own data, whose lengths are written as
  // the totals.
  ref.set_referenced(header);
  const Bytes one = Hex("0102ff");
  const Bytes two = Hex("80");
  ref.data1.assign(one.data(), 3);
  ref.data2.assign(two.data(), 1);
  // 3 + 1 + 258 + 128 = 390, the 0x186 that stands in the head below. The lengths are summed byte
  // by byte, so a length of 256 would add 1.
  EXPECT_EQ(ref.do_check_sum(), 3u + 1 + (1 + 2 + 0xff) + 0x80);
  EXPECT_EQ(EncodeWithin(ref), Hex("01 0002 00000003 04 00000005 00000006 0007 c0 | 00000003 00000001 00000186"
                                   "| 00000003 0102ff | 00000001 80"));
  // This class is for writing: decode answers 1 and leaves the stream where it was.
  const Bytes none = Hex("0000");
  T120_Byte_Stream in{std::span<const uint8_t>(none)};
  EXPECT_EQ(ref.decode(in), 1);
  EXPECT_EQ(in.tell(), 0u);
}

// A container of extended send-data entries, as the recorder packs them.
void Fill(MCS_Pdu_SDrq_Ex& container, const Bytes& packed) {
  container.d = 4;
  container.a = 5;
  container.flags = 0xc0;
  container.data1.assign(packed.data(), static_cast<uint32_t>(packed.size()));
  // One zero byte as the second part marks the PDU as a container; ContainerFailures shows a 1
  // there being refused.
  const uint8_t zero = 0;
  container.data2.assign(&zero, 1);
}

TEST_F(McsDomainTest, ContainerSplitsIntoEntries) {
  // Check values on the wire: the byte sum of the two length fields and the data.
  const Bytes packed = Cat(Cat(Hex("00000002 | 00000002 0a0b | 00000001 0c | 00000024 | 00000100"), Bytes(256, 1)),
                           Hex("00000000 | 00000101"));
  // In the first entry 2 + 1 + 10 + 11 + 12 = 36 = 0x24. In the second the length 0x100 counts as
  // 1, so with 256 ones the check is 0x101.
  MCS_Pdu_SDrq_Ex container;
  Fill(container, packed);
  std::list<MCS_Pdu_SDrq_Ex*> entries;
  ASSERT_EQ(container.decode_multi_cs(entries), 1);
  ASSERT_EQ(entries.size(), 2u);
  MCS_Pdu_SDrq_Ex* first = entries.front();
  // Entries carry no head of their own: d, a and the flags come from the container.
  EXPECT_EQ(first->d, 4);
  EXPECT_EQ(first->a, 5u);
  EXPECT_EQ(first->flags, 0xc0);
  EXPECT_EQ(first->total_length1, 2u);
  EXPECT_EQ(first->data2.data[0], 0x0c);
  // The decoded check value covers the data alone, 33 here against the 36 on the wire, which has
  // the lengths in it.
  EXPECT_EQ(first->check_value, 0x0au + 0x0b + 0x0c);
  // Whoever receives the list owns one reference to each entry and must release it.
  EXPECT_EQ(first->ref_count(), 1);
  EXPECT_EQ(entries.back()->data1.length, 256u);
  EXPECT_EQ(entries.back()->data2.data, nullptr);
  EXPECT_EQ(entries.back()->check_value, 256u);
  for (auto* entry : entries) entry->release_reference();
  EXPECT_TRUE(g_trace.empty());
}

TEST_F(McsDomainTest, ContainerFailures) {
  struct Case {
    const char* what;
    Bytes packed;
    unsigned char result;
    size_t entries;
    const char* trace;
  } cases[] = {
      {"count 0 in 4 bytes", Hex("00000000"), 1, 0, nullptr},
      {"top bit set", Hex("80000001"), 1, 0, nullptr},
      {"count 0 in 5 bytes", Hex("00000000 ff"), 0, 0,
       "2 WARNING: decode_multi(), is.tell()!=user_data.length !!! is.tell()=4, user_data.length=5"},
  };
  // A count of 0 is accepted when it is all there is, and a count with its top bit set also gives
  // no entries and the answer 1, with no trace. Bytes left over, 4 read of 5, turn the answer into
  // 0 with a warning.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_trace.clear();
    MCS_Pdu_SDrq_Ex container;
  Fill(container, c.packed);
    std::list<MCS_Pdu_SDrq_Ex*> entries;
    EXPECT_EQ(container.decode_multi_cs(entries), c.result);
    EXPECT_EQ(entries.size(), c.entries);
    if (c.trace == nullptr) {
      EXPECT_TRUE(g_trace.empty());
    } else {
      EXPECT_EQ(g_trace, std::vector<std::string>{c.trace});
    }
  }

  g_trace.clear();
  MCS_Pdu_SDrq_Ex not_a_container;
  Fill(not_a_container, Hex("00000000"));
  const uint8_t one = 1;
  // A 1 where a container has its 0: the answer is 0 with a warning, and no error is thrown.
  not_a_container.data2.assign(&one, 1);
  std::list<MCS_Pdu_SDrq_Ex*> entries;
  EXPECT_EQ(not_a_container.decode_multi_cs(entries), 0);
  EXPECT_EQ(g_trace, std::vector<std::string>{"2 WARNING: decode_multi_cs(), invalid multi packet pdu!"});

  // A second entry that runs past the end: the first stays in the list.
  MCS_Pdu_SDrq_Ex broken;
  Fill(broken, Hex("00000002 | 00000001 aa 00000000 00000000 | 00000009 bb"));
  // The second entry claims 9 bytes and has 1. An error doesn't undo the entries already added, so
  // the caller has to release them even then.
  ExpectError([&] { broken.decode_multi_cs(entries); });
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front()->data1.data[0], 0xaa);
  entries.front()->release_reference();
}

TEST_F(McsDomainTest, UnitTakesSegmentsUpToItsTotal) {
  const Bytes four(4, 1);
  const Bytes six(6, 2);
  MCS_Pdu_SDrq first;
  // 0x80 marks the first segment, which announces 10 bytes for the whole unit; the segments bring
  // 4 and 6.
  first.flags = 0x80;
  first.total_length = 10;
  first.extension = 77;
  first.d = 1;
  first.a = 2;
  first.b = 3;
  first.c = 4;
  first.data.assign(four.data(), 4);
  MCS_Pdu_SDrq next;
  next.d = 1;
  next.a = 2;
  next.b = 3;
  next.c = 4;
  next.data.assign(six.data(), 6);
  MCS_Pdu_SDrq extra;
  const uint8_t byte = 9;
  extra.data.assign(&byte, 1);

  MCS_User_Data_Packet unit;
  EXPECT_EQ(unit.c(), 3);
  ASSERT_TRUE(unit.append_sdin(&first));
  EXPECT_EQ(unit.extra_value(), 77u);
  // next has the same d, a, b and c as first, which ties the segment to the unit. A change in c
  // alone breaks the tie, as the end of the test shows.
  EXPECT_TRUE(unit.is_child_sdin(&next));
  ASSERT_TRUE(unit.append_sdin(&next));
  EXPECT_FALSE(unit.append_sdin(&extra));
  EXPECT_EQ(unit.part1_received(), 10u);
  EXPECT_EQ(Bytes(unit.part1(), unit.part1() + 10), Cat(four, six));
  next.c = 5;
  EXPECT_FALSE(unit.is_child_sdin(&next));
}

TEST_F(McsDomainTest, TwoPartUnitStoresAllOrNothing) {
  MCS_Pdu_SDrq_Ex first;
  first.total_length1 = 3;
  first.total_length2 = 1;
  const Bytes two(2, 5);
  first.data1.assign(two.data(), 2);
  MCS_User_Data_Packet unit;
  ASSERT_TRUE(unit.append_sdin_ex(&first));
  MCS_Pdu_SDrq_Ex next;
  next.data1.assign(two.data(), 1);
  next.data2.assign(two.data(), 2);  // part 2 would overflow
  // Part 1 has room, 2 + 1 = 3, but part 2 would take 2 of an announced 1. Both must be checked
  // before either is stored, otherwise part 1 would be left at 3.
  EXPECT_FALSE(unit.append_sdin_ex(&next));
  EXPECT_EQ(unit.part1_received(), 2u);
  EXPECT_EQ(unit.part2_received(), 0u);
}

// Kind 80, H.264 send data: u32, u16, u32, then A, B (the channel), C, then
// u8, u32, the flags, on a begin segment the total and an extension, and
// the user data (u32 length, bytes).
TEST_F(McsDomainTest, H264UnitIsReassembledFromItsSegmentsWithoutD) {
  // Tag 0x50 is 80. A is 2, B 3 and C 4; flags 0x80 bring the total 5 and the extension 0x4d = 77,
  // and the data is the first 2 of the 5 bytes.
  T120_Data_Packet* begin = PacketOf(
      Hex("0050 00000009 0008 00000007 00000002 00000003 0004 05 00000006 80 00000005 0000004d 00000002 aabb"));
  T120_Data_Packet* end = PacketOf(
      Hex("0050 00000009 0008 00000007 00000002 00000003 0004 05 00000006 40 00000003 ccddee"));
  T120_Data_Packet* other = PacketOf(
      Hex("0050 00000009 0008 00000007 00000002 00000003 0005 05 00000006 40 00000001 ff"));
  std::vector<MCS_Pdu_Domain*> domains;
  for (T120_Data_Packet* p : {begin, end, other}) {
    auto* domain = new MCS_Pdu_Domain();
    domain->add_reference();
    T120_Byte_Stream in = StreamOver(p);
    ASSERT_EQ(domain->decode(in, p), 1);
    domains.push_back(domain);
  }
  auto segment = [&](int i) { return dynamic_cast<MCS_Pdu_SDrq_H264_Data*>(domains[i]->body()); };
  ASSERT_NE(segment(0), nullptr);

  MCS_User_Data_Packet unit;
  const uint8_t d_before = unit.d();
  ASSERT_TRUE(unit.append_sdin_h264_data(segment(0)));
  EXPECT_EQ(unit.a(), 2u);
  EXPECT_EQ(unit.b(), 3u);
  EXPECT_EQ(unit.c(), 4);
  EXPECT_EQ(unit.d(), d_before);  // no D in this PDU
  EXPECT_EQ(unit.part1_total(), 5u);
  EXPECT_EQ(unit.extra_value(), 77u);
  EXPECT_TRUE(unit.is_child_sdin_h264(segment(1)));
  EXPECT_FALSE(unit.is_child_sdin_h264(segment(2)));  // C differs
  ASSERT_TRUE(unit.append_sdin_h264_data(segment(1)));
  EXPECT_EQ(Bytes(unit.part1(), unit.part1() + unit.part1_received()), Hex("aabbccddee"));
  EXPECT_FALSE(unit.append_sdin_h264_data(segment(2)));  // past the announced 5
  EXPECT_EQ(unit.part1_received(), 5u);

  // An H.264 send-data packet is for every channel but its own.
  MCS_Data_Packet carrier;
  carrier.attach_domain_pdu(domains[0]);
  // B is 3, the channel. Ordinary send data is answered the other way round, as the last test
  // shows.
  EXPECT_FALSE(carrier.is_sd_and_to_channel(3));
  EXPECT_TRUE(carrier.is_sd_and_to_channel(2));
  for (MCS_Pdu_Domain* domain : domains) domain->release_reference();
  for (T120_Data_Packet* p : {begin, end, other}) p->release_reference();
}

TEST_F(McsDomainTest, DataPacketEncodesItsDomainPdu) {
  auto* join = new MCS_Pdu_CJrq();
  join->value1 = 1;
  join->value2 = 2;
  MCS_Data_Packet packet;
  // Attaching by tag encodes the body behind it: 2 bytes of tag and two u32s make 10.
  packet.attach_domain_pdu(15, join);
  ASSERT_EQ(packet.get_packet_length(), 10u);
  EXPECT_EQ(Bytes(packet.get_packet_buffer(), packet.get_packet_buffer() + 10), Hex("000f 00000001 00000002"));
  EXPECT_FALSE(packet.is_sd_and_to_channel(2));

  T120_Data_Packet* inner = PacketOf(Hex("001a 01 00000002 00000003 0004 00 00000001 aa"));
  auto* domain = new MCS_Pdu_Domain();
  T120_Byte_Stream in = StreamOver(inner);
  domain->decode(in, inner);
  MCS_Data_Packet carrier;
  carrier.attach_domain_pdu(domain);
  // domain was read from inner, so the carrier shares inner's buffer in place of encoding again;
  // its length is inner's as well.
  EXPECT_EQ(carrier.get_packet_buffer(), inner->get_packet_buffer());
  EXPECT_EQ(carrier.get_packet_length(), inner->get_packet_length());
  // The second u32 of the body, 3, is the channel; the first, 2, is not.
  EXPECT_TRUE(carrier.is_sd_and_to_channel(3));
  EXPECT_FALSE(carrier.is_sd_and_to_channel(2));
  inner->release_reference();
}

}  // namespace
