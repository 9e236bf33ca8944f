#include "mediasession/platform/crypto/cm_base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/platform/crypto/cm_crypto.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Runs ICmCrypto::Base64 and gives back the result code and bytes.
CmResult Code(const Bytes& in, bool encode, Bytes& out) {
  Bytes copy(in);
  copy.push_back(0);  // a valid pointer even for an empty input
  unsigned char* p = nullptr;
  unsigned int n = 0;
  const CmResult rv = ICmCrypto::Base64(copy.data(), static_cast<unsigned int>(in.size()), encode ? 1 : 0, p, n);
  out.clear();
  if (rv == CM_RESULT_OK) {
    out.assign(p, p + n);
    ICmCrypto::Free(p);
  }
  return rv;
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Base64Test, EncodesGroupsAndPadsTheRemainder) {
  struct Case {
    Bytes in;
    std::string text;
  } const cases[] = {
      {{}, ""},
      {B("f"), "Zg=="},
      {B("fo"), "Zm8="},
      {B("foo"), "Zm9v"},
      {B("foobar"), "Zm9vYmFy"},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
      {{0x00, 0x10, 0x83}, "ABCD"},
  };
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_EQ(Code(c.in, true, out), CM_RESULT_OK);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.text);
  }
}

TEST(Base64Test, EncodingNothingGivesATerminatedEmptyText) {
  unsigned char in = 'x';
  unsigned char* out = nullptr;
  unsigned int n = 99;
  ASSERT_EQ(CCmBase64Algorithm::Encode(&in, 0, out, n), CM_RESULT_OK);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(out[0], 0);
  ICmCrypto::Free(out);
}

TEST(Base64Test, DecodesEveryGroupWithItsOwnPadding) {
  struct Case {
    std::string text;
    Bytes bytes;
  } const cases[] = {
      {"", {}},
      {"Zm9vYmFy", B("foobar")},
      {"+/+/", {0xFB, 0xFF, 0xBF}},
      // A padded group in the middle counts its bytes and the next group
      // follows right after them.
      {"Zg==Zm9v", B("ffoo")},
      {"Zm8=Zg==", B("fof")},
      {"Zg=xZm9v", B("ffoo")},
      // Characters outside the alphabet, the URL-safe ones included, count as 0.
      {"-_-_", {0, 0, 0}},
      {"AB*D", {0x00, 0x10, 0x03}},
  };
  for (const Case& c : cases) {
    Bytes out;
    ASSERT_EQ(Code(B(c.text), false, out), CM_RESULT_OK) << c.text;
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(Base64Test, RefusesALengthThatIsNotAMultipleOfFourAndANullInput) {
  Bytes out;
  EXPECT_EQ(Code(B("Zm9"), false, out), CM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(Code(B("Zm9vY"), false, out), CM_RESULT_INVALID_ARGUMENT);
  unsigned char* p = nullptr;
  unsigned int n = 0;
  EXPECT_EQ(ICmCrypto::Base64(nullptr, 4, 0, p, n), CM_RESULT_NULL_POINTER);
  EXPECT_EQ(ICmCrypto::Base64(nullptr, 4, 1, p, n), CM_RESULT_NULL_POINTER);
}

TEST(Base64Test, BufferSizes) {
  EXPECT_EQ(CCmBase64Algorithm::GetEncodeBufSize(0), 4u);
  EXPECT_EQ(CCmBase64Algorithm::GetEncodeBufSize(4), 8u);
  EXPECT_EQ(CCmBase64Algorithm::GetDecodeBufSize(7), 3u);
  EXPECT_EQ(CCmBase64Algorithm::GetDecodeBufSize(8), 6u);
}

TEST(Base64Test, EveryByteValueRoundTrips) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  for (std::size_t len : {254u, 255u, 256u}) {
    const Bytes in(all.begin(), all.begin() + static_cast<long>(len));
    Bytes text, back;
    ASSERT_EQ(Code(in, true, text), CM_RESULT_OK);
    ASSERT_EQ(Code(text, false, back), CM_RESULT_OK);
    EXPECT_EQ(back, in);
  }
}

}  // namespace
