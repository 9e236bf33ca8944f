/*
 * Checks the helper functions one group at a time: Base64, values picked out of XML text, form
 * encoding, addresses, decimal text, tick differences and the module path. The tests are mostly
 * tables of input and expected result, with buffer sizes chosen at or just beside the limit.
 * Several cases fill the output beforehand to show whether a refused call leaves it alone.
 */
#include "rtp/platform/rtp_util_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(RtpBase64Test, KnownVectorsAndRoundTrips) {
  // Fills the table that decoding looks characters up in, so it comes before the first decode.
  xbase64_init_decode_table();
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"f", "Zg=="},       {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    const int len = static_cast<int>(std::strlen(c.plain));
    const auto* in = reinterpret_cast<const unsigned char*>(c.plain);
    std::vector<char> out(static_cast<size_t>(xbase64_calc_encode_buf_size(in, len)));
    const int n = xbase64_encode(in, len, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(n)), c.encoded);
    unsigned char back[16];
    // The room offered is three bytes for each four characters, padding included: "Zg==" is
    // offered 3 and yields 1.
    const int m = xbase64_decode(c.encoded, static_cast<int>(std::strlen(c.encoded)), back,
                                 3 * static_cast<int>(std::strlen(c.encoded)) / 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), static_cast<size_t>(m)), c.plain);
  }
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  char text[400];
  const int n = xbase64_encode(all.data(), 256, text, sizeof text);
  // 256 bytes make 86 groups of three, the last one padded, and each group gives four characters.
  EXPECT_EQ(n, 344);
  // 344 characters stand for up to 258 bytes; the padding takes off two, so the vector is cut to
  // 256 before the comparison.
  std::vector<unsigned char> back(258);
  EXPECT_EQ(xbase64_decode(text, n, back.data(), 258), 256);
  back.resize(256);
  EXPECT_EQ(back, all);
}

TEST(RtpBase64Test, RefusesOutputThatDoesNotFit) {
  const unsigned char in[4] = {1, 2, 3, 4};
  char out[8];
  std::memset(out, '#', sizeof out);
  // Four bytes need two groups, so 8 characters. With 7 nothing is written at all, which the '#'
  // shows.
  EXPECT_EQ(xbase64_encode(in, 4, out, 7), 0);  // needs 8
  EXPECT_EQ(out[0], '#');
  EXPECT_EQ(xbase64_encode(in, 4, out, 8), 8);
  unsigned char bytes[4];
  std::memset(bytes, 0xEE, sizeof bytes);
  EXPECT_EQ(xbase64_decode("AQIDBA==", 8, bytes, 3), 0);  // needs 4
  EXPECT_EQ(bytes[0], 0xEE);
  // Room for the 4 real bytes is enough, although the 8 characters with padding would count as 6.
  EXPECT_EQ(xbase64_decode("AQIDBA==", 8, bytes, 4), 4);
  // "AQID" gives three bytes; the remaining "BA" is not a whole group.
  EXPECT_EQ(xbase64_decode("AQIDBA", 6, bytes, 4), 3);  // a partial group is ignored
  EXPECT_EQ(xbase64_decode("!!!!", 4, bytes, 4), 3);     // outside the alphabet: 0
  // The previous call left 1 here, so the zero was written by this decode.
  EXPECT_EQ(bytes[0], 0);
}

TEST(RtpXmlTest, TagValues) {
  const char* xml = "<a>  hello  </a><n> 42 </n><d>2.5</d><e></e><big>12345</big><neg>-7</neg>";
  // maxLen does not count the terminator, hence 7 for a buffer of 8.
  char out[8];
  char fallback[] = "fb";
  // Blanks around the value are removed before its length is compared: "hello" fits in 5. With 4
  // the fallback is returned, not a cut value. An empty element is found and gives "", not the
  // fallback.
  struct {
    const char* tag;
    int maxLen;
    const char* expected;
  } cases[] = {{"a", 7, "hello"}, {"a", 5, "hello"}, {"a", 4, "fb"}, {"missing", 7, "fb"},
               {"e", 7, ""},      {"big", 5, "12345"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(get_string_from_XML(xml, c.tag, c.maxLen, out, fallback), c.expected) << c.tag;
  }
  // This compares addresses: the fallback pointer itself comes back, not a copy in out.
  EXPECT_EQ(get_string_from_XML("<a>   ", "a", 7, out, fallback), fallback);
  EXPECT_EQ(get_string_from_XML("<a>x", "a", 7, out, fallback), fallback);  // not closed
  EXPECT_EQ(get_uint32_from_XML(xml, "n", 1), 42u);
  EXPECT_EQ(get_uint32_from_XML(xml, "missing", 1), 1u);
  EXPECT_EQ(get_int32_from_XML(xml, "neg", 1), -7);
  EXPECT_EQ(xml_get_int32(xml, "neg", 1), -7);
  EXPECT_EQ(xml_get_uint32(xml, "big", 1), 12345ul);
  EXPECT_EQ(xml_get_int16(xml, "neg", 0), -7);
  EXPECT_EQ(xml_get_uint16(xml, "n", 0), 42);
  EXPECT_EQ(get_double_from_XML(xml, "d", 0), 2.5);
  // "hello" is not a number, so the default is used as if the tag were absent.
  EXPECT_EQ(get_double_from_XML(xml, "a", 9.5), 9.5);
}

TEST(RtpUrlTest, FormEncoding) {
  // The size includes the terminator, and an escape is written whole or not at all. With 5 there
  // is room for "ab%2", but the output stops at "ab"; with 6 the full "ab%2f" fits.
  struct {
    const char* in;
    int size;
    const char* expected;
  } cases[] = {{"a b/c", 64, "a+b%2fc"}, {"Az09", 64, "Az09"}, {"\xff~", 64, "%ff%7e"},
               {"ab/c", 5, "ab"},         {"ab/c", 6, "ab%2f"}, {"abc", 1, ""}};
  for (const auto& c : cases) {
    // Left unset on purpose of the check: even size 1 must write a terminator.
    char out[64];
    url_string_encode(c.in, out, c.size);
    EXPECT_STREQ(out, c.expected) << c.in << " in " << c.size;
  }
}

TEST(RtpAddressTest, TransportAddressParse) {
  // A port above 65535 keeps its low 16 bits, so 70000 becomes 4464. Where the result is 0, the
  // three outputs keep the values they had before the call. Names under ".invalid" are reserved
  // and do not resolve.
  struct {
    const char* url;
    int result;
    const char* proto;
    const char* ip;
    unsigned short port;
  } cases[] = {
      {"tcp://10.1.2.3:8080", 1, "tcp", "10.1.2.3", 8080},
      {"udp://127.0.0.1:70000", 1, "udp", "127.0.0.1", 70000 - 65536},
      {"tcp//10.1.2.3:80", 0, "", "", 0},
      {"tcp://10.1.2.3", 0, "", "", 0},
      {"tcp://10.1.2.3:", 0, "", "", 0},
      {"tcp://no-such-host.invalid:80", 0, "", "", 0},
      {"tcp://1.2.3.4:5678901234567890123456789012345678901234567890123456789", 0, "", "", 0},
  };
  for (const auto& c : cases) {
    char proto[8] = "";
    char ip[32] = "";
    unsigned short port = 0;
    EXPECT_EQ(transport_address_parse(c.url, proto, sizeof proto, ip, sizeof ip, &port), c.result)
        << c.url;
    EXPECT_STREQ(proto, c.proto) << c.url;
    EXPECT_STREQ(ip, c.ip) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
  // Buffers that are too short cut the text but do not make the call fail.
  char proto[3], ip[5];
  unsigned short port = 0;
  EXPECT_EQ(transport_address_parse("https://10.1.2.3:1", proto, sizeof proto, ip, sizeof ip, &port),
            1);
  EXPECT_STREQ(proto, "ht");  // cut to size - 1
  EXPECT_STREQ(ip, "10.1");
}

TEST(RtpAddressTest, DottedNumbers) {
  EXPECT_TRUE(is_ip_address("10.0.0.1"));
  // The check looks at the characters, not the form: digits, dots and blanks pass, and so does
  // having none.
  EXPECT_TRUE(is_ip_address(""));
  EXPECT_TRUE(is_ip_address(" 1 . 2\t"));
  EXPECT_FALSE(is_ip_address("10.0.0.x"));
  EXPECT_FALSE(is_ip_address(nullptr));
  // The first number goes into the highest byte: 192 is 0xC0, 168 is 0xA8, then 1 and 2.
  EXPECT_EQ(ip_2_id("192.168.1.2"), 0xC0A80102u);
  EXPECT_EQ(ip_2_id("10.1"), 0x0A010000u);  // missing numbers count 0
  EXPECT_EQ(ip_2_id("no-such-host.invalid"), 0u);
  EXPECT_STREQ(id_2_ip(0xC0A80102u), "192.168.1.2");
  char out[16];
  EXPECT_TRUE(resolve_to_ip("127.0.0.1", out));
  EXPECT_STREQ(out, "127.0.0.1");
  EXPECT_FALSE(resolve_2_ip(nullptr, out));
}

TEST(RtpUtilTest, DecimalText) {
  // The size includes the terminator, so "-42" needs 4 and 12345 needs 6. A size of 2 is refused
  // even for the single digit 7. The lowest 64-bit value has no positive counterpart and needs 20
  // characters plus the terminator.
  struct {
    long long value;
    int size;
    int result;
    const char* text;
  } cases[] = {{0, 3, 0, "0"},          {-42, 4, 0, "-42"}, {-42, 3, 10001, ""},
               {12345, 6, 0, "12345"},   {12345, 5, 10001, ""}, {7, 2, 10001, ""},
               {-9223372036854775807LL - 1, 21, 0, "-9223372036854775808"}};
  for (const auto& c : cases) {
    char out[32] = "";
    EXPECT_EQ(xtoa_tnd<long long>(c.value, out, c.size), c.result) << c.value;
    if (c.result == 0) {
      EXPECT_STREQ(out, c.text);
    }
  }
  EXPECT_EQ(xtoa_tnd<long long>(1, nullptr, 10), 10001);
}

TEST(RtpUtilTest, TicksAndPaths) {
  EXPECT_EQ(calculate_tick_interval(10, 25), 15u);
  // Unsigned subtraction wraps: 0x10 steps up to zero and 0x10 beyond it make 0x20.
  EXPECT_EQ(calculate_tick_interval(0xFFFFFFF0u, 0x10u), 0x20u);  // across the wrap
  char path[4096];
  const int n = MMP_GetCurrentModuleParentPath(path, sizeof path);
  EXPECT_GT(n, 0);
  // The returned length leaves out the terminator; 0 stands for failure, as with the tiny and the
  // null buffer below.
  EXPECT_EQ(static_cast<int>(std::strlen(path)), n);
  char tiny[2];
  EXPECT_EQ(MMP_GetCurrentModuleParentPath(tiny, sizeof tiny), 0);
  EXPECT_EQ(MMP_GetCurrentModuleParentPath(nullptr, 10), 0);
}

}  // namespace
