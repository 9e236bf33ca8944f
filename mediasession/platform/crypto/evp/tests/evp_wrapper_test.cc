#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "platform/base/testing/hex_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using qvx_testing::Hex;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct DigestCase {
  evpwrap::Digest digest;
  std::string input;
  std::string expected;
};

// Published vectors (RFC 1321, FIPS 180-2).
TEST(EvpWrapper, DigestsMatchPublishedVectors) {
  const DigestCase cases[] = {
      {evpwrap::Digest::kMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {evpwrap::Digest::kMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {evpwrap::Digest::kSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {evpwrap::Digest::kSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {evpwrap::Digest::kSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    const Bytes in = Text(c.input);
    Bytes out(evpwrap::DigestSize(c.digest));
    ASSERT_TRUE(evpwrap::DigestBytes(c.digest, in.empty() ? nullptr : in.data(), in.size(), out.data()))
        << c.expected;
    EXPECT_EQ(out, Hex(c.expected)) << c.input;
  }
}

TEST(EvpWrapper, DigestRefusesMissingPointers) {
  std::uint8_t out[32];
  EXPECT_FALSE(evpwrap::DigestBytes(evpwrap::Digest::kSha1, nullptr, 3, out));
  const std::uint8_t in[1] = {0};
  EXPECT_FALSE(evpwrap::DigestBytes(evpwrap::Digest::kSha1, in, 1, nullptr));
}

// RFC 4231 test cases 1 and 2.
TEST(EvpWrapper, HmacSha256MatchesRfc4231) {
  struct Case {
    Bytes key;
    Bytes data;
    std::string expected;
  } const cases[] = {
      {Bytes(20, 0x0b), Text("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Text("Jefe"), Text("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
  };
  for (const auto& c : cases) {
    Bytes out(32);
    ASSERT_TRUE(evpwrap::HmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out.data()));
    EXPECT_EQ(out, Hex(c.expected));
  }
}

// RFC 2202 test cases 1 and 2.
TEST(EvpWrapper, HmacSha1MatchesRfc2202) {
  struct Case {
    Bytes key;
    Bytes data;
    std::string expected;
  } const cases[] = {
      {Bytes(20, 0x0b), Text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Text("Jefe"), Text("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
  };
  for (const auto& c : cases) {
    Bytes out(20);
    ASSERT_TRUE(evpwrap::HmacSha1(c.key.data(), c.key.size(), c.data.data(), c.data.size(), out.data()));
    EXPECT_EQ(out, Hex(c.expected));
  }
}

// NIST SP 800-38A, F.2.1, F.2.5 (CBC) and F.4.1 (OFB): the first two blocks.
TEST(EvpWrapper, AesMatchesSp80038a) {
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  struct Case {
    evpwrap::AesMode mode;
    std::string key;
    std::string cipher;
  } const cases[] = {
      {evpwrap::AesMode::kCbc, "2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {evpwrap::AesMode::kCbc, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
      {evpwrap::AesMode::kOfb, "2b7e151628aed2a6abf7158809cf4f3c",
       "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"},
      {evpwrap::AesMode::kEcb, "2b7e151628aed2a6abf7158809cf4f3c",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
  };
  for (const auto& c : cases) {
    const Bytes key = Hex(c.key);
    Bytes out(plain.size());
    ASSERT_TRUE(evpwrap::AesCrypt(c.mode, true, key.data(), key.size(), iv.data(), plain.data(),
                                  plain.size(), out.data()));
    EXPECT_EQ(out, Hex(c.cipher)) << c.key;
    Bytes back(out.size());
    ASSERT_TRUE(evpwrap::AesCrypt(c.mode, false, key.data(), key.size(), iv.data(), out.data(),
                                  out.size(), back.data()));
    EXPECT_EQ(back, plain);
  }
}

// A reused cipher starts every run from the IV it is given.
TEST(EvpWrapper, ReusedCipherRestartsFromEachIv) {
  const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172a");
  evpwrap::AesCipher c;
  ASSERT_TRUE(c.Init(evpwrap::AesMode::kCbc, true, key.data(), key.size()));
  for (int i = 0; i < 3; ++i) {
    Bytes out(16);
    ASSERT_TRUE(c.Run(iv.data(), plain.data(), plain.size(), out.data()));
    EXPECT_EQ(out, Hex("7649abac8119b246cee98e9b12e9197d"));
  }
  // ECB keeps no chain: one block XOR the IV gives the CBC block, run after run.
  evpwrap::AesCipher e;
  ASSERT_TRUE(e.Init(evpwrap::AesMode::kEcb, true, key.data(), key.size()));
  Bytes mixed(16);
  for (int i = 0; i < 16; ++i) mixed[i] = plain[i] ^ iv[i];
  for (int i = 0; i < 3; ++i) {
    Bytes out(16);
    ASSERT_TRUE(e.Run(iv.data(), mixed.data(), mixed.size(), out.data()));
    EXPECT_EQ(out, Hex("7649abac8119b246cee98e9b12e9197d"));
  }
  Bytes partial(16);
  EXPECT_FALSE(e.Run(iv.data(), mixed.data(), 15, partial.data()));
  // The single-block form gives the same block, and only in ECB.
  Bytes block(16);
  ASSERT_TRUE(e.Block(mixed.data(), block.data()));
  EXPECT_EQ(block, Hex("7649abac8119b246cee98e9b12e9197d"));
  EXPECT_FALSE(c.Block(mixed.data(), block.data()));
  evpwrap::AesCipher unset;
  EXPECT_FALSE(unset.Block(mixed.data(), block.data()));
}

// A reused CBC decryption starts every run from its own IV, with nothing
// carried over from the run before, also in place: the two-block SP 800-38A
// text under its IV, then under another IV (made by the encrypting form).
TEST(EvpWrapper, ReusedCbcDecryptionChainsEachRunFromItsIv) {
  const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  const Bytes other_iv = Hex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const Bytes cipher = Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  Bytes other_cipher(plain.size());
  ASSERT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kCbc, true, key.data(), key.size(), other_iv.data(),
                                plain.data(), plain.size(), other_cipher.data()));
  evpwrap::AesCipher d;
  ASSERT_TRUE(d.Init(evpwrap::AesMode::kCbc, false, key.data(), key.size()));
  for (int i = 0; i < 2; ++i) {
    Bytes out(plain.size());
    ASSERT_TRUE(d.Run(iv.data(), cipher.data(), cipher.size(), out.data()));
    EXPECT_EQ(out, plain) << i;
    Bytes in_place = other_cipher;
    ASSERT_TRUE(d.Run(other_iv.data(), in_place.data(), in_place.size(), in_place.data()));
    EXPECT_EQ(in_place, plain) << i;
    // The second block alone, chained from the first cipher block.
    Bytes second(16);
    ASSERT_TRUE(d.Run(cipher.data(), cipher.data() + 16, 16, second.data()));
    EXPECT_EQ(second, Bytes(plain.begin() + 16, plain.end())) << i;
  }
  Bytes one(1, 0xee);
  EXPECT_TRUE(d.Run(iv.data(), nullptr, 0, one.data()));
  EXPECT_EQ(one, Bytes(1, 0xee));
  Bytes partial(16);
  EXPECT_FALSE(d.Run(iv.data(), cipher.data(), 15, partial.data()));
  Bytes block(16);
  EXPECT_FALSE(d.Block(cipher.data(), block.data()));
}

TEST(EvpWrapper, AesRefusesBadKeysAndPartialCbcBlocks) {
  const Bytes iv(16, 0);
  const Bytes in(20, 1);
  Bytes out(20, 0xee);
  for (std::size_t len : {0u, 8u, 15u, 17u, 33u}) {
    const Bytes key(len, 7);
    EXPECT_FALSE(evpwrap::AesKeyLengthValid(len));
    EXPECT_FALSE(evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, key.data(), key.size(), iv.data(),
                                   in.data(), in.size(), out.data()));
  }
  const Bytes key(16, 7);
  EXPECT_FALSE(evpwrap::AesCrypt(evpwrap::AesMode::kCbc, true, key.data(), key.size(), iv.data(),
                                 in.data(), in.size(), out.data()));
  EXPECT_EQ(out, Bytes(20, 0xee));
  // OFB takes any length and undoes itself.
  ASSERT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, key.data(), key.size(), iv.data(),
                                in.data(), 7, out.data()));
  Bytes back(7);
  ASSERT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, key.data(), key.size(), iv.data(),
                                out.data(), 7, back.data()));
  EXPECT_EQ(back, Bytes(in.begin(), in.begin() + 7));
}

TEST(EvpWrapper, RandomBytesDiffer) {
  Bytes a(32), b(32);
  ASSERT_TRUE(evpwrap::RandomBytes(a.data(), a.size()));
  ASSERT_TRUE(evpwrap::RandomBytes(b.data(), b.size()));
  EXPECT_NE(a, b);
}

TEST(EvpWrapper, ConstantTimeEqualLooksAtEveryByte) {
  const unsigned char a[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_TRUE(evpwrap::ConstantTimeEqual(a, b, 4));
    b[i] ^= 0x80;
    EXPECT_FALSE(evpwrap::ConstantTimeEqual(a, b, 4)) << i;
    EXPECT_TRUE(evpwrap::ConstantTimeEqual(a, b, static_cast<std::size_t>(i)));
  }
}

}  // namespace
