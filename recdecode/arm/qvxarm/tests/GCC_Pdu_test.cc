/*
 * Checks that conference PDUs decode from bytes and encode back to the same bytes. Layouts are
 * pinned by hand-written hex, in which the first 6 bytes are the header: a u32 conference id and a
 * u16 tag that picks the body class. Decoded runs the bytes through a GCC_Conference_Pdu, which
 * keeps the body, so a body pointer must not outlive its PDU. The round-trip tests instead build a
 * body with make_gcc_body and fill it by a visitor.
 */
#include "recdecode/arm/qvxarm/GCC_Pdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/tests/t120_test_support.h"

namespace {

using qvx_testing::Hex;
using t120_test::Cat;
using t120_test::EncodeWithin;
using t120_test::ExpectError;
using t120_test::Repeat;

using Bytes = std::vector<uint8_t>;

// Decodes BYTES as one conference PDU and checks that all of them were read.
template <class Body>
Body* Decoded(GCC_Conference_Pdu& pdu, const Bytes& bytes) {
  T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
  EXPECT_EQ(pdu.decode(in), 1);
  EXPECT_EQ(in.tell(), bytes.size());
  // A function that returns a value can't use the ASSERT macros, so a wrong class is recorded and
  // null goes back; callers must test the pointer before use.
  auto* body = dynamic_cast<Body*>(pdu.body());
  EXPECT_NE(body, nullptr);
  return body;
}

TEST(GccPduTest, SessionCreateRequestFromHandWrittenBytes) {
  // Tag 0x14 is 20. Two resources follow the 10 bytes of fixed values: "abc" of type 1 holding
  // 0x2a = 42, then one with an empty name, type 3 and 2 counted bytes. The last block has a u32
  // length, while names have a u16 one.
  const Bytes bytes = Hex(
      "00000007 0014 | 01020304 | 05060708 | 090a"
      "| 0002 | 0003 \"abc\" 0001 0000002a | 0000 0003 00000002 ffee"
      "| 00000003 \"xyz\"");
  GCC_Conference_Pdu pdu;
  auto* body = Decoded<GCC_Pdu_SCRrq>(pdu, bytes);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(pdu.tag, 20);
  EXPECT_TRUE(pdu.conf_id == 7);
  EXPECT_EQ(body->value1, 0x01020304u);
  EXPECT_EQ(body->value2, 0x05060708u);
  EXPECT_EQ(body->value3, 0x090a);
  ASSERT_EQ(body->resources.items.size(), 2u);
  EXPECT_STREQ(body->resources.items[0].name, "abc");
  EXPECT_EQ(body->resources.items[0].u32_value, 42u);
  EXPECT_EQ(body->resources.items[1].type, 3);
  ASSERT_EQ(body->resources.items[1].data.length, 2u);
  EXPECT_EQ(body->resources.items[1].data.data[1], 0xee);
  ASSERT_EQ(body->data.length, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body->data.data), 3), "xyz");
  // Bound: 3 + (2 + 96 + 96 + 2) + 32, and the header's 6.
  EXPECT_EQ(pdu.calc_encode_buf_size(), 237u);

  Bytes expected = bytes;
  expected[3] = 0;  // the header's conference id is written as 0
  EXPECT_EQ(EncodeWithin(pdu), expected);
}

TEST(GccPduTest, NodeRecordFromHandWrittenBytes) {
  // Tag 0x11 is 17 and 07 the body's own value. The three numbers after the texts differ on
  // purpose of the order: equal ones would hide a swap of f2 and f3.
  const Bytes bytes = Hex(
      "00000000 0011 07 | 00000001 00000002 | 0001 \"n\" | 0001 \"t\""
      "| 0000000a 0000000c 0000000b | 00000002 abcd");
  GCC_Conference_Pdu pdu;
  auto* body = Decoded<GCC_Pdu_CRUrq>(pdu, bytes);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->value, 7);
  EXPECT_EQ(body->node.node_id, 1u);
  EXPECT_EQ(body->node.value, 2u);
  EXPECT_STREQ(body->node.name, "n");
  EXPECT_STREQ(body->node.text, "t");
  EXPECT_EQ(body->node.f1, 10u);  // on the wire F1, F3, F2
  EXPECT_EQ(body->node.f2, 11u);
  EXPECT_EQ(body->node.f3, 12u);
  ASSERT_EQ(body->node.data.length, 2u);
  EXPECT_EQ(pdu.calc_encode_buf_size(), 6u + 385 + 2);
  EXPECT_EQ(EncodeWithin(pdu), bytes);
}

TEST(GccPduTest, ConstructorDefaults) {
  // The constructor takes the tag, since it settles the form of the conference id: 49 gives an
  // integer, 1049 a text.
  GCC_Pdu_SessionActionNotify notify(49);
  EXPECT_EQ(notify.key, GCC_Session_Key::unset());
  EXPECT_EQ(notify.time_low, 0xFFFFFFFFu);
  EXPECT_EQ(notify.conf_id.value(), "9999999999");
  EXPECT_EQ(notify.conf_id.type(), TND_CONFID_INTEGER);
  EXPECT_EQ(GCC_Pdu_SessionActionNotify(1049).conf_id.type(), TND_CONFID_STRING);
  EXPECT_EQ(GCC_Pdu_CTrq().value, 140);
  EXPECT_EQ(GCC_Pdu_CLrq().value, 1);
  EXPECT_EQ(GCC_Pdu_SCRrs().key.session_type, 255);
  EXPECT_EQ(GCC_Pdu_SCLrq_s().value2, 140);
  EXPECT_EQ(GCC_Pdu_CTrq().calc_encode_buf_size(), 32u);  // a bound, not the size
}

TEST(GccPduTest, ResourceValuesFollowTheirType) {
  struct Case {
    uint16_t type;
    const char* value;
  } cases[] = {
      {1, "00000001"}, {2, "0002"}, {4, "04"}, {5, "000102030405060708090a0b0c0d0e0f"},
      {6, "00000006"}, {7, "00000001 07"}, {8, "08"}, {9, "09"}, {10, ""}, {11, "0000000b"},
      {12, "0000000c"}, {13, ""}, {0, ""},
  };
  // Decoded requires every byte to be read, so a value width that doesn't match the type fails
  // here even though just the type is compared: type 2 takes 2 bytes, type 5 takes 16, type 7 a
  // u32 length of 1 and its byte, and types 0, 10 and 13 take none.
  for (const Case& c : cases) {
    char type[5];
    std::snprintf(type, sizeof type, "%04x", c.type);
    const Bytes bytes = Cat(Hex("00000000 003f 00000001 00000002 00000003 0001 0000"), Cat(Hex(type), Hex(c.value)));
    GCC_Conference_Pdu pdu;
    auto* body = Decoded<GCC_Pdu_CArq>(pdu, bytes);
    ASSERT_NE(body, nullptr) << c.type;
    EXPECT_EQ(body->resources.items.at(0).type, c.type);
  }
}

TEST(GccPduTest, ConferenceIdFormFollowsTheTag) {
  const Bytes tail = Hex("03 00000004 00000005 0000 0000 0000 00000000");
  // Tag 0x30 = 48 carries the id as the u32 0x2a, tag 0x418 = 1048 as a counted text; both must
  // give the value "42".
  const Bytes integer = Cat(Hex("00000000 0030 | 0001 \"a\" | 0000 | 0000002a | 0000"), tail);
  const Bytes text = Cat(Hex("00000000 0418 | 0001 \"a\" | 0000 | 0002 \"42\" | 0000"), tail);
  for (const Bytes* bytes : {&integer, &text}) {
    GCC_Conference_Pdu pdu;
    auto* body = Decoded<GCC_Pdu_Conf_Create_Req>(pdu, *bytes);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->conf_id.value(), "42");
    EXPECT_EQ(body->conf_id.type(), bytes == &text ? TND_CONFID_STRING : TND_CONFID_INTEGER);
    EXPECT_STREQ(body->text1, "a");
    EXPECT_EQ(body->value1, 3);
    EXPECT_EQ(body->value3, 5u);
    // The bytes can match whole because their header id is already 0, which is what encoding
    // writes there.
    EXPECT_EQ(EncodeWithin(pdu), *bytes);
  }
}

TEST(GccPduTest, Limits) {
  const Bytes empty_resource = Hex("0000 000a");
  const Bytes handle = Hex("00000001 0002 00000003 0004");
  const Bytes name63 = Cat(Hex("003f"), Bytes(63, 'n'));
  const Bytes name64 = Cat(Hex("0040"), Bytes(64, 'n'));
  const Bytes cru = Hex("00000000 0012 | 01 00000002 0003");
  struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
  } cases[] = {
      {"256 resources", Cat(Hex("00000000 003f 00000001 00000002 00000003 0100"), Repeat(empty_resource, 256)), true},
      {"257 resources", Cat(Hex("00000000 003f 00000001 00000002 00000003 0101"), Repeat(empty_resource, 257)), false},
      {"three empty node lists", Cat(cru, Hex("0000 0000 0000")), true},
      {"513 node records", Cat(cru, Hex("0201")), false},
      {"63-character handle name", Cat(Cat(Hex("00000000 0033"), handle), Cat(Hex("0001"), Cat(name63, Hex("00000009")))), true},
      {"64-character handle name", Cat(Cat(Hex("00000000 0033"), handle), Cat(Hex("0001"), Cat(name64, Hex("00000009")))), false},
      {"5001 handles", Cat(Cat(Hex("00000000 0033"), handle), Hex("1389")), false},
      {"message of 4095 bytes", Cat(Hex("00000000 0013 00000001 00000002 00000fff"), Bytes(4095, 1)), true},
      {"message of 4096 bytes", Cat(Hex("00000000 0013 00000001 00000002 00001000"), Bytes(4096, 1)), false},
      {"block of 16384 bytes", Cat(Hex("00000000 0014 00000001 00000002 0003 0000 00004000"), Bytes(16384, 1)), false},
      {"application data of 4095 bytes", Cat(Hex("00000000 001a 01 0002 00000003 | 00000001 00000002 00000003 00000004 00000fff"), Bytes(4095, 1)), true},
      // Neither read nor skipped, such a record would leave the stream in the wrong place.
      {"application data of 4096 bytes", Cat(Hex("00000000 001a 01 0002 00000003 | 00000001 00000002 00000003 00000004 00001000"), Bytes(4096, 1)), false},
      {"node data of 512 bytes", Cat(Hex("00000000 0011 01 | 00000001 00000002 0000 0000 00000003 00000004 00000005 00000200"), Bytes(512, 1)), false},
      {"data past the end", Hex("00000000 0036 00000001 00000002 00000005 0102"), false},
      {"body cut short", Hex("00000000 0037 00000001 0000"), false},
  };
  // Accepted input must be used up to its last byte; refused input must end in an error, be it a
  // count over its limit or a length beyond the bytes left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GCC_Conference_Pdu pdu;
    T120_Byte_Stream in{std::span<const uint8_t>(c.bytes)};
    if (c.accepted) {
      EXPECT_EQ(pdu.decode(in), 1);
      EXPECT_EQ(in.tell(), c.bytes.size());
    } else {
      ExpectError([&] { pdu.decode(in); });
      // The body is created before its fields are read, so a failed decode leaves one behind,
      // partly filled. A caller can't take a non-null body as proof of success.
      EXPECT_NE(pdu.body(), nullptr);  // released with the PDU
    }
  }
  GCC_Conference_Pdu cru_pdu;
  auto* cru_body = Decoded<GCC_Pdu_CRUin>(cru_pdu, Cat(cru, Hex("0000 0000 0000")));
  ASSERT_NE(cru_body, nullptr);
  EXPECT_EQ(cru_pdu.calc_encode_buf_size() - 6, 32u);
}

TEST(GccPduTest, ConferenceKeyBytesFollowOnlyAZeroFlag) {
  // Tag 0x21 with the flag byte at 1 and a length of 5. The trailing 0000 stays unread, so
  // Decoded, which wants the whole input consumed, can't be used.
  const Bytes flagged = Hex("00000000 0021 00000001 00000002 01 00000005 | 0000");
  GCC_Conference_Pdu pdu;
  T120_Byte_Stream in{std::span<const uint8_t>(flagged)};
  ASSERT_EQ(pdu.decode(in), 1);
  EXPECT_EQ(in.tell(), flagged.size() - 2);  // the length, but no data
  auto* body = dynamic_cast<GCC_Pdu_CKey*>(pdu.body());
  ASSERT_NE(body, nullptr);
  // A length of 5 with no data behind it: code that reads key_bytes must test data and not the
  // length alone.
  EXPECT_EQ(body->key_bytes.length, 5u);
  EXPECT_EQ(body->key_bytes.data, nullptr);

  GCC_Conference_Pdu plain;
  auto* key = Decoded<GCC_Pdu_CKey>(plain, Hex("00000000 0022 00000001 00000002 00 00000002 abcd"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key_bytes.data[1], 0xcd);
}

TEST(GccPduTest, QueryKeyBytesAreKeptNulTerminated) {
  GCC_Conference_Pdu pdu;
  auto* body = Decoded<GCC_Pdu_QCKrq>(pdu, Hex("00000000 002b 00000001 00000005 \"hello\""));
  ASSERT_NE(body, nullptr);
  // STREQ reads up to a NUL that the wire doesn't carry; decoding adds it behind the 5 counted
  // bytes.
  EXPECT_STREQ(reinterpret_cast<char*>(body->data.data), "hello");
  GCC_Conference_Pdu empty;
  body = Decoded<GCC_Pdu_QCKrq>(empty, Hex("00000000 002b 00000001 00000000"));
  ASSERT_NE(body, nullptr);
  // A zero length leaves a null pointer, not an empty string.
  EXPECT_EQ(body->data.data, nullptr);
}

TEST(GccPduTest, UnknownTagAnswersZeroWithNoBody) {
  for (uint16_t tag : {0, 4, 8, 35, 38, 41, 42, 45, 58, 62, 65, 99, 101, 1000, 1047}) {
    const Bytes bytes = Cat(Hex("00000001"), Bytes{static_cast<uint8_t>(tag >> 8), static_cast<uint8_t>(tag)});
    GCC_Conference_Pdu pdu;
    const Bytes with_more = Cat(bytes, Hex("ffff"));
    // The two extra bytes show that decoding stops behind the 6-byte header when no class fits the
    // tag. The answer is then 0 and not an error, so callers must check it before using the body.
    T120_Byte_Stream in{std::span<const uint8_t>(with_more)};
    EXPECT_EQ(pdu.decode(in), 0) << tag;
    EXPECT_EQ(pdu.body(), nullptr);
    EXPECT_EQ(in.tell(), 6u);
  }
}

TEST(GccPduTest, BoundIsThirtyTwoBitsAndEncodeStaysWithinIt) {
  auto* body = new GCC_Pdu_SCRrq();
  GCC_Conference_Pdu pdu;
  pdu.set_body(20, body);
  // 256 resources of 300 bytes each pass 16 bits.
  body->resources.items.resize(256);
  const Bytes data(300, 7);
  for (GCC_Resource& r : body->resources.items) {
    r.type = 7;
    r.data.assign(data.data(), 300);
  }
  // 6 + 34 + 256 * 396 = 101416, which 16 bits would cut to 35880.
  EXPECT_EQ(pdu.calc_encode_buf_size(), 6u + 32 + 2 + 256 * (96 + 300));
  EXPECT_EQ(EncodeWithin(pdu).size(), 6u + 10 + 2 + 256 * (2 + 2 + 4 + 300) + 4);

  // Type-3 data counts for 10000 bytes of the bound; the record keeps all.
  body->resources.items.resize(1);
  const Bytes large(20000, 3);
  body->resources.items[0].type = 3;
  body->resources.items[0].data.assign(large.data(), 20000);
  EXPECT_EQ(pdu.calc_encode_buf_size(), 6u + 32 + 2 + 96 + 10000);
  // The bound comes to 10136, too little for 20000 bytes of data, so encoding must fail rather
  // than write past it. The data must survive the attempt unshortened.
  ExpectError([&] { EncodeWithin(pdu); });
  EXPECT_EQ(body->resources.items[0].data.length, 20000u);
}

TEST(GccPduTest, EveryTagRoundTrips) {
  const uint16_t tags[] = {1,  2,  3,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,   19,   20, 21,
                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 39, 40,   43,   44, 48,
                           49, 50, 51, 52, 53, 54, 55, 56, 57, 61, 63, 64, 70, 71, 72, 100, 1048, 1049};
  for (uint16_t tag : tags) {
    SCOPED_TRACE(tag);
    GCC_Pdu* body = make_gcc_body(tag);
    ASSERT_NE(body, nullptr);
    t120_test::Filler filler;
    body->visit(filler);
    GCC_Conference_Pdu pdu;
    pdu.set_body(tag, body);
    // An id that encoding must drop: the header is written with 0, which is what comes back.
    pdu.conf_id = 99;
    const Bytes bytes = EncodeWithin(pdu);

    GCC_Conference_Pdu back;
    T120_Byte_Stream in{std::span<const uint8_t>(bytes)};
    ASSERT_EQ(back.decode(in), 1);
    EXPECT_EQ(in.tell(), bytes.size());
    EXPECT_EQ(back.tag, tag);
    EXPECT_EQ(back.conf_id.value(), "0");
    ASSERT_NE(back.body(), nullptr);
    EXPECT_EQ(typeid(*back.body()), typeid(*body));
    // Comparing the second encoding covers each encoded field without naming it here.
    EXPECT_EQ(EncodeWithin(back), bytes);
  }
}

TEST(GccPduTest, TagsOfOneClassDifferOnlyInTheConferenceIdForm) {
  auto encoded = [](uint16_t tag) {
    GCC_Pdu* body = make_gcc_body(tag);
    // A new Filler for each call gives both tags the same values, so a difference in the bytes
    // comes from the tag.
    t120_test::Filler filler;
    body->visit(filler);
    GCC_Conference_Pdu pdu;
    pdu.set_body(tag, body);
    return EncodeWithin(pdu);
  };
  const Bytes small = encoded(48);
  const Bytes large = encoded(1048);
  // Same fields; the id is a u32 under 48 and a counted text under 1048.
  // Header 6 bytes, then the texts "t1" and "t2" of 4 bytes each.
  ASSERT_EQ(large.size(), small.size() - 4 + 3);
  EXPECT_EQ(Bytes(small.begin() + 6, small.begin() + 14), Bytes(large.begin() + 6, large.begin() + 14));
  // The u32 id takes 4 bytes and the text "3" takes 3, its u16 count and one digit, so what
  // follows starts at 18 in one and at 17 in the other.
  EXPECT_EQ(Bytes(small.begin() + 14, small.begin() + 18), Hex("00000003"));
  EXPECT_EQ(Bytes(large.begin() + 14, large.begin() + 17), Hex("0001 \"3\""));
  EXPECT_EQ(Bytes(small.begin() + 18, small.end()), Bytes(large.begin() + 17, large.end()));
}

}  // namespace
