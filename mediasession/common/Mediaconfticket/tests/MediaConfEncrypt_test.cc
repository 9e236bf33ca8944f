/*
 * Checks CMediaConfEncrypt, and in the last test CQVXConfEncrypt, against keys, ciphertexts and
 * MACs that the conftest helpers work out from the raw inputs. Most tests run the same path:
 * Initialize picks a key from the key type and version, then Encrypt, Decrypt or a digest call
 * uses it. Two small wrappers turn the pointer-and-length results into values that can be
 * compared. Results are plain integers: 0 is success and 30000001 is the refusal expected
 * throughout.
 */
#include "mediasession/common/Mediaconfticket/MediaConfEncrypt.h"

#include <gtest/gtest.h>

#include "mediasession/common/Mediaconfticket/QVXConfEncrypt.h"
#include "mediasession/common/Mediaconfticket/tests/conf_test_support.h"

namespace {

using namespace conftest;

class MediaConfEncryptTest : public ConfTest {};

// Passes in.size() as the length, so the extra zero byte is not part of the input; it gives even
// an empty input a non-null pointer. A failure and an empty result both come back as an empty
// string, so a test that must tell them apart passes rv.
std::string DoBase64(CMediaConfEncrypt& e, const Bytes& in, bool encode, signed char urlSafe, int* rv = nullptr) {
  Bytes copy(in);
  copy.push_back(0);
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  const int r = e.Base64(copy.data(), static_cast<std::uint32_t>(in.size()), encode ? 1 : 0, out, n, urlSafe);
  if (rv) *rv = r;
  return r == 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string();
}

// Takes the input by value because Encrypt wants a pointer to writable bytes. The result is copied
// into a vector, so ciphertexts of several calls on one object can be compared later.
Bytes EncryptWith(CMediaConfEncrypt& e, Bytes in, int* rv = nullptr) {
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  const int r = e.Encrypt(in.data(), static_cast<std::uint32_t>(in.size()), out, n);
  if (rv) *rv = r;
  return r == 0 ? Bytes(out, out + n) : Bytes();
}

TEST_F(MediaConfEncryptTest, UrlSafeFlagSwapsTheTwoCharactersBothWays) {
  CMediaConfEncrypt e;
  // These bytes hit both characters that differ between the alphabets: FB FF BF splits into the
  // 6-bit values 62, 63, 62, 63, which gives "+/+/". The last FB gives 62 and 48, which is "+w"
  // and two padding characters.
  const Bytes bytes = {0xFB, 0xFF, 0xBF, 0xFB};
  EXPECT_EQ(DoBase64(e, bytes, true, 0), "+/+/+w==");
  EXPECT_EQ(DoBase64(e, bytes, true, 1), "-_-_-w==");
  EXPECT_EQ(DoBase64(e, bytes, true, 2), "+/+/+w==");  // only 1 means URL-safe
  // Decoding with the flag set accepts both spellings, so it is not a strict check of the
  // alphabet.
  for (const char* text : {"+/+/+w==", "-_-_-w=="}) {
    const std::string back = DoBase64(e, Text(text), false, 1);
    EXPECT_EQ(Bytes(back.begin(), back.end()), bytes) << text;
  }
  // Without the flag the URL-safe characters decode as 0.
  const std::string zeros = DoBase64(e, Text("-_-_"), false, 0);
  // Four characters of value 0 are 24 zero bits, hence three zero bytes and no error.
  EXPECT_EQ(Bytes(zeros.begin(), zeros.end()), Bytes(3, 0));
}

TEST_F(MediaConfEncryptTest, Base64OfNothingFails) {
  CMediaConfEncrypt e;
  int rv = 0;
  // The pointer is valid here and the length is 0, yet the traced message is the one that speaks
  // of NULL.
  DoBase64(e, {}, true, 0, &rv);
  EXPECT_EQ(rv, 30000001);
  DoBase64(e, {}, false, 1, &rv);
  EXPECT_EQ(rv, 30000001);
  EXPECT_TRUE(Traced("CMediaConfEncrypt::Base64, lpInData is NULL"));
  // Three characters are no whole group of four, so decoding refuses them.
  DoBase64(e, Text("abc"), false, 0, &rv);
  EXPECT_EQ(rv, 30000001);
}

TEST_F(MediaConfEncryptTest, BlockModeRoundsUpWithZerosAndKeepsTheLength) {
  CMediaConfEncrypt e;
  // The numbers are conference id 3, site id 2 and meeting number 1, then 0 for block mode. A data
  // key of version 1 needs neither the built-in key text nor the shared key, so both are null.
  ASSERT_EQ(e.Initialize(1, "RN", nullptr, 3, 2, 1, 0, nullptr, 1), 0);
  Bytes plain(17);
  for (int i = 0; i < 17; ++i) plain[i] = static_cast<unsigned char>(i + 1);
  const Bytes ct = EncryptWith(e, plain);
  // 17 bytes need two blocks of 16, so 15 zero bytes are added.
  ASSERT_EQ(ct.size(), 32u);
  Bytes copy(ct);
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  ASSERT_EQ(e.Decrypt(copy.data(), 32, out, n), 0);
  // Decrypt reports 32, not 17: the fill is not marked in any way, so a caller that needs the true
  // length has to carry it separately.
  ASSERT_EQ(n, 32u);
  Bytes expected(plain);
  expected.resize(32, 0);
  EXPECT_EQ(Bytes(out, out + n), expected);
}

TEST_F(MediaConfEncryptTest, KeysFollowTheirDerivation) {
  // The data-key input written out by hand: "RN", then meeting number,
  // conference id and site id, big-endian.
  const Bytes dataInput = FromHex("524e 00000001 00000003 00000002");
  const std::string shared = SharedKeyText();
  // Key type 1 derives a data key from the random text and the ids; key type 0 gives a master key.
  // For data keys, version 1 uses MD5 (16 bytes) and version 2 uses SHA-256 (32 bytes).
  struct Case {
    unsigned char keyType;
    std::uint16_t version;
    Bytes key;
  } const cases[] = {
      {1, 1, Md5(dataInput)},
      {1, 2, Sha256(dataInput)},
      {0, 1, MasterV1Key(HardCodeText(), "RN")},
      {0, 2, SharedAesKey()},
  };
  const Bytes block(16, 0x5A);
  for (const Case& c : cases) {
    CMediaConfEncrypt e;
    // The same complete set of arguments goes in for each case, so a key that drew on an input
    // outside its derivation would show up as a different ciphertext.
    const std::string hard = HardCodeText();
    ASSERT_EQ(e.Initialize(c.keyType, "RN", hard.c_str(), 3, 2, 1, 0, shared.c_str(), c.version), 0);
    EXPECT_EQ(e.GetKeyLength(), c.key.size());
    // The input is exactly one block, so no zero fill is added and the output can be compared with
    // a plain CBC run under the expected key.
    EXPECT_EQ(EncryptWith(e, block), Cbc(c.key, block, true)) << int(c.keyType) << "/" << c.version;
  }
}

TEST_F(MediaConfEncryptTest, SharedKeyGivesTheHmacKey) {
  CMediaConfEncrypt e;
  const std::string shared = SharedKeyText();
  // A version 2 master key comes from the shared key alone, so the random text, key text and ids
  // may be null or 0. The same call also sets the key that HMacSha256 uses.
  ASSERT_EQ(e.Initialize(0, nullptr, nullptr, 0, 0, 0, 0, shared.c_str(), 2), 0);
  Bytes msg = Text("message");
  unsigned char* mac = nullptr;
  int n = 0;
  ASSERT_EQ(e.HMacSha256(msg.data(), static_cast<std::uint32_t>(msg.size()), mac, n), 0);
  ASSERT_EQ(n, 32);
  EXPECT_EQ(Bytes(mac, mac + 32), Hmac(SharedHmacKey(), msg));
}

TEST_F(MediaConfEncryptTest, SharedKeyOfAnotherLengthIsRefused) {
  // One byte below and one above the required 32. The length that counts is that of the decoded
  // key, not of its Base64 text.
  for (std::size_t len : {31u, 33u}) {
    CMediaConfEncrypt e;
    const std::string text = ToBase64(Bytes(len, 7));
    EXPECT_EQ(e.Initialize(0, nullptr, nullptr, 0, 0, 0, 0, text.c_str(), 2), 30000001) << len;
    // A refused key leaves the object without one, so the length stays 0.
    EXPECT_EQ(e.GetKeyLength(), 0u);
  }
  EXPECT_TRUE(Traced("SharedKey length is not 32 bytes"));
  CMediaConfEncrypt e;
  EXPECT_EQ(e.Initialize(0, nullptr, nullptr, 0, 0, 0, 0, nullptr, 2), 30000001);
}

TEST_F(MediaConfEncryptTest, UnknownVersionInstallsNoKey) {
  CMediaConfEncrypt e;
  // Initialize still returns 0 for a version it has no derivation for. The missing key first shows
  // when Encrypt is called, so the return value alone does not prove that a key is in place.
  EXPECT_EQ(e.Initialize(1, "RN", nullptr, 0, 0, 0, 0, nullptr, 3), 0);
  int rv = 0;
  EncryptWith(e, Bytes(16, 1), &rv);
  EXPECT_EQ(rv, 30000001);
  // A master key of version 1 needs the built-in key text.
  EXPECT_EQ(e.Initialize(0, "RN", nullptr, 0, 0, 0, 0, nullptr, 1), 30000001);
}

TEST_F(MediaConfEncryptTest, DigestsTakeOneTo2048Bytes) {
  CMediaConfEncrypt e;
  const std::string shared = SharedKeyText();
  ASSERT_EQ(e.Initialize(0, nullptr, nullptr, 0, 0, 0, 0, shared.c_str(), 2), 0);
  // One byte more than the limit, so that the refused length 2049 still describes memory that
  // exists.
  Bytes big(2049, 0x33);
  unsigned char* out = nullptr;
  int n = 0;
  EXPECT_EQ(e.MD5(big.data(), 2049, out), 30000001);
  EXPECT_EQ(e.HMacSha256(big.data(), 2049, out, n), 30000001);
  EXPECT_EQ(e.MD5(big.data(), 0, out), 30000001);
  ASSERT_EQ(e.MD5(big.data(), 2048, out), 0);
  // 2048 is the last accepted length, and the expected digest covers exactly that many bytes.
  EXPECT_EQ(Bytes(out, out + 16), Md5(Bytes(2048, 0x33)));
  ASSERT_EQ(e.HMacSha256(big.data(), 2048, out, n), 0);
  EXPECT_EQ(Bytes(out, out + 32), Hmac(SharedHmacKey(), Bytes(2048, 0x33)));
}

TEST_F(MediaConfEncryptTest, IvOfAnotherLengthIsKeptButTheDefaultOneIsUsed) {
  CMediaConfEncrypt e;
  ASSERT_EQ(e.Initialize(1, "RN", nullptr, 3, 2, 1, 0, nullptr, 1), 0);
  const Bytes block(16, 0x11);
  // Initialize takes no IV, so this ciphertext is made under the default one and serves as the
  // reference.
  const Bytes atDefault = EncryptWith(e, block);
  Bytes iv(17, 0x42);
  // With 15 bytes the ciphertext stays that of the default IV; with 16 it changes. SetIV itself
  // reports nothing here, so a wrong length shows only in the output.
  e.SetIV(iv.data(), 15);
  EXPECT_EQ(EncryptWith(e, block), atDefault);
  e.SetIV(iv.data(), 16);
  EXPECT_NE(EncryptWith(e, block), atDefault);
}

TEST_F(MediaConfEncryptTest, RecordingEncryptorKeysFollowTheirDerivation) {
  // Data-key input by hand: "RN", record id 9, site id 4, big-endian.
  const Bytes dataInput = FromHex("524e 00000009 00000004");
  const std::string shared = SharedKeyText(), hard = HardCodeText();
  // Unlike CMediaConfEncrypt, where version 3 installs no key, this class treats versions other
  // than 2 as version 1: 7 gives the same data key as 1, and 5 the same master key.
  struct Case {
    unsigned char keyType;
    std::uint16_t version;
    Bytes key;
  } const cases[] = {
      {1, 1, Md5(dataInput)},
      {1, 7, Md5(dataInput)},
      {1, 2, Sha256(dataInput)},
      {0, 1, MasterV1Key(hard, "RN")},
      {0, 5, MasterV1Key(hard, "RN")},
      {0, 2, SharedAesKey()},
  };
  Bytes block(16, 0x5A);
  for (const Case& c : cases) {
    CQVXConfEncrypt e;
    // The ids are record id 9 and site id 4, with no meeting number, so the key input is 2 + 4 + 4
    // = 10 bytes.
    ASSERT_EQ(e.Initialize(c.keyType, "RN", hard.c_str(), 9, 4, 0, shared.c_str(), c.version), 0);
    EXPECT_EQ(e.GetKeyLength(), c.key.size());
    Bytes copy(block);
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    ASSERT_EQ(e.Encrypt(copy.data(), 16, out, n), 0);
    EXPECT_EQ(Bytes(out, out + n), Cbc(c.key, block, true)) << int(c.keyType) << "/" << c.version;
  }
  CQVXConfEncrypt e;
  // The rule of exactly 32 decoded bytes holds for this class too.
  const std::string shortKey = ToBase64(Bytes(31, 1));
  EXPECT_EQ(e.Initialize(0, nullptr, nullptr, 0, 0, 0, shortKey.c_str(), 2), 30000001);
}

}  // namespace
