/*
 * Tests CMediaCBTokenFormat against tokens assembled by hand from the byte layout, so that making
 * and verifying are not merely checked against each other. HandToken builds the expected bytes,
 * and the fixture's Verify feeds texts to one token object whose key table each test fills first.
 * Refusals are told apart by their trace lines, because many of them share the result 30000001.
 */
#include "mediasession/common/Mediaconfticket/MediaCBTokenFormat.h"

#include <gtest/gtest.h>

#include "mediasession/common/Mediaconfticket/tests/conf_test_support.h"

namespace {

using namespace conftest;

const std::string kKey = "shared-key-5";

class TokenTest : public ConfTest {
 protected:
  // The text is taken by value since the verifier wants a mutable buffer. A NUL is appended but
  // left out of the length passed on.
  int Verify(std::string text, std::uint32_t site = 12, std::uint32_t conf = 3400, std::uint32_t user = 7) {
    text.push_back('\0');
    return t_.Verify(reinterpret_cast<unsigned char*>(text.data()), static_cast<std::uint32_t>(text.size() - 1), site,
                     conf, user);
  }
  CMediaCBTokenFormat t_;
};

// The token bytes by hand: tag, marker, key version, then the HMAC of those
// and the ids' text.
Bytes HandToken(const std::string& tag, std::uint32_t version, const std::string& key, const std::string& ids) {
  // The head is 8 bytes: a two-character tag, the marker ffff and a four-byte key version.
  const Bytes head = Cat(Text(tag), FromHex("ffff" + Hex32(version)));
  // The ids enter the HMAC but not the token, so the verifier must be given them. With 32 HMAC
  // bytes the token has 40 in all.
  return Cat(head, Hmac(Text(key), Cat(head, Text(ids))));
}

std::string UrlSafe(std::string t) {
  for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return t;
}

TEST_F(TokenTest, MadeTokensAreTheBytesOfTheLayout) {
  CCmString token;
  // Version 70000 is 0x00011170, which does not fit in 16 bits, so a version cut to two bytes
  // would show in the comparison.
  ASSERT_EQ(CMediaCBTokenFormat::Make(12, 3400, 7, 70000, kKey, token), 0);
  const Bytes bytes = FromBase64(token);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), FromHex("4731 ffff 00011170"));
  EXPECT_EQ(bytes, HandToken("G1", 70000, kKey, "12_3400_7"));
}

TEST_F(TokenTest, VerifiesOnlyTheRightIdsUnderTheRightKey) {
  // A key whose token holds a character the two alphabets spell differently.
  std::string key;
  std::string token;
  // Keys are tried until the token contains '+' or '/'; otherwise the URL-safe cases would repeat
  // the standard ones. The empty starting token ensures a first pass.
  for (int i = 0; token.find_first_of("+/") == std::string::npos; ++i) {
    key = kKey + std::to_string(i);
    token = ToBase64(HandToken("G1", 5, key, "12_3400_7"));
  }
  t_.UpdateSharedKey({{5, key}, {9, "other"}});
  Bytes cut = HandToken("G1", 5, key, "12_3400_7");
  cut.pop_back();
  // The sizes sit at the edges: 39 and 41 bytes lie either side of a full token, and 7 bytes is
  // one short of the head.
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t user;
    int result;
  } const cases[] = {
      {"as made", token, 7, 0},
      {"URL-safe", UrlSafe(token), 7, 0},
      {"with .wav", token + ".wav", 7, 0},
      {"with .rm", UrlSafe(token) + ".rm", 7, 0},
      {"other user", token, 8, 30000001},
      {"other key", ToBase64(HandToken("G1", 5, "another", "12_3400_7")), 7, 30000001},
      {"version not held", ToBase64(HandToken("G1", 6, key, "12_3400_7")), 7, 30000001},
      {"tag G2", ToBase64(HandToken("G2", 5, key, "12_3400_7")), 7, 30000001},
      {"39 bytes", ToBase64(cut), 7, 30000001},
      {"41 bytes", ToBase64(Cat(HandToken("G1", 5, key, "12_3400_7"), Bytes{0})), 7, 30000001},
      {"7 bytes", ToBase64(FromHex("4731ffff000000")), 7, 30000001},
      {"not Base64", "abc", 7, 30000001},
  };
  for (const Case& c : cases) {
    lines_.clear();
    EXPECT_EQ(Verify(c.text, 12, 3400, c.user), c.result) << c.name;
  }
  // Run again outside the loop, which clears the traces before each case, to see which check
  // refused the token.
  EXPECT_EQ(Verify(ToBase64(HandToken("G2", 5, key, "12_3400_7"))), 30000001);
  EXPECT_TRUE(Traced("invalid algrithm: G2"));
  lines_.clear();
  EXPECT_EQ(Verify(ToBase64(cut)), 30000001);
  EXPECT_TRUE(Traced("Error verify token failure"));
  EXPECT_FALSE(Traced("lpBase64Tmp["));
}

TEST_F(TokenTest, KeyTableIsReplacedAndCleaned) {
  CCmString token;
  ASSERT_EQ(CMediaCBTokenFormat::Make(12, 3400, 7, 5, kKey, token), 0);
  t_.UpdateSharedKey({{5, kKey}});
  EXPECT_EQ(Verify(token), 0);
  // The secret is the same and only its version differs, so the refusal shows that version 5 is
  // gone: an update replaces the table instead of adding to it.
  t_.UpdateSharedKey({{6, kKey}});
  EXPECT_EQ(Verify(token), 30000001);
  EXPECT_TRUE(Traced("can't ger correct key version = 5"));
  // Version 5 is put back first, so the refusal below comes from the cleaning and not from the
  // earlier replacement.
  t_.UpdateSharedKey({{5, kKey}});
  t_.CleanSecKeyMap();
  EXPECT_EQ(Verify(token), 30000001);
}

TEST_F(TokenTest, UniformHmacRefusesBadArguments) {
  unsigned char out[64];
  // The 0xEE filling lets the check after the first call show that a refused call left the start
  // of the buffer unwritten.
  std::fill(std::begin(out), std::end(out), 0xEE);
  const unsigned char msg[] = "12_3400_7";
  // 39 is one byte less than a token needs. Output buffer faults give -1, while a missing message
  // or key gives -2.
  EXPECT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(msg, 9, out, 39, "k", 1, 5), -1);
  EXPECT_EQ(out[0], 0xEE);
  EXPECT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(msg, 9, nullptr, 40, "k", 1, 5), -1);
  EXPECT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(msg, 0, out, 40, "k", 1, 5), -2);
  EXPECT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(nullptr, 9, out, 40, "k", 1, 5), -2);
  EXPECT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(msg, 9, out, 40, nullptr, 1, 5), -2);
  // Exactly 40 bytes is enough, and the return value is the number written. The message length 9
  // leaves out the literal's NUL, matching the ids text given to HandToken.
  ASSERT_EQ(CMediaCBTokenFormat::Uniform_HMAC_SHA256(msg, 9, out, 40, "k", 1, 5), 40);
  EXPECT_EQ(Bytes(out, out + 40), HandToken("G1", 5, "k", "12_3400_7"));
}

}  // namespace
