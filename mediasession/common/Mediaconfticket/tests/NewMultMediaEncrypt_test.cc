/*
 * Checks the packet encryption of CNewMultMediaEncrypt against bare AES and digest calls from
 * evpwrap. Each test sets up a key through Initialize, InitialEx or InitialForE2E and then sends
 * packets through MultiMediaDataEncrypt or MultiMediaDataDecrypt, whose last argument is the
 * number of leading bytes left in the clear. In block mode the encrypted part begins with a
 * padding count, followed by the payload and the padding; stream mode keeps the length. The
 * fixture collects trace lines, which some tests count to see events that the return value does
 * not show.
 */
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mediasession/common/cm_result.h"
#include "mediasession/platform/crypto/cm_crypto.h"
#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/util_adapter_trace.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The bytes differ within each id and between the ids, so a wrong byte order or a wrong order of
// the ids would change the derived key.
constexpr std::uint32_t kConf = 0x01020304, kSite = 0x0A0B0C0D, kMeetingKey = 0xCAFEBABE;
const char kRandom[] = "RN-42";

// The key input written out by hand: "RN-42", then meeting key, conference
// id and site id, big-endian.
const Bytes kKeyInput = {'R', 'N', '-', '4', '2', 0xCA, 0xFE, 0xBA, 0xBE,
                         0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D};

// SHA-1 gives 20 bytes and SHA-256 gives 32; both are cut to the first 16, so the key has the same
// length for either version.
Bytes ExpectedKey(evpwrap::Digest d) {
  Bytes digest(evpwrap::DigestSize(d));
  EXPECT_TRUE(evpwrap::DigestBytes(d, kKeyInput.data(), kKeyInput.size(), digest.data()));
  digest.resize(16);
  return digest;
}

class EncryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_external_trace_mask(2);
    // The callback holds a pointer to this fixture, which is why TearDown has to remove it before
    // the fixture is destroyed.
    util_set_trace_capture_for_testing([this](int, std::string_view l) { lines_.emplace_back(l); });
  }
  void TearDown() override { util_set_trace_capture_for_testing({}); }
  int CountLines(const std::string& part) const {
    int n = 0;
    // Adds one for each line that contains the text, however often it occurs in that line.
    for (const auto& l : lines_) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines_;
};

// Adds and removes no padding, so the input must be whole blocks and the result shows the padding
// count and fill as they stand. A decrypting call returns as many bytes as it was given.
Bytes BareCbc(const Bytes& key, const Bytes& in, bool encrypt, const unsigned char* iv) {
  Bytes out(in.size());
  EXPECT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kCbc, encrypt, key.data(), key.size(), iv, in.data(),
                                in.size(), out.data()));
  return out;
}

TEST_F(EncryptTest, KeyIsTheDigestOfTheIdsAndPaddingFollowsTheLayout) {
  Bytes iv(16);
  for (int i = 0; i < 16; ++i) iv[i] = static_cast<unsigned char>(0xA0 + i);
  struct Case {
    std::uint16_t version;
    evpwrap::Digest digest;
  } const versions[] = {{1, evpwrap::Digest::kSha1}, {2, evpwrap::Digest::kSha256}};
  // The padding fills up 1 + payload to a multiple of 16. For 15 bytes that is exactly 16 and the
  // count is 0; 16 bytes give 17, so the packet grows to 32 with a count of 15.
  struct Size {
    std::uint32_t payload;
    std::uint32_t cipher;
    unsigned char pad;
  } const sizes[] = {{15, 16, 0}, {16, 32, 15}, {1, 16, 14}, {31, 32, 0}, {0, 16, 15}};
  for (const auto& v : versions) {
    const Bytes key = ExpectedKey(v.digest);
    for (const auto& s : sizes) {
      CNewMultMediaEncrypt e;
      // Key type 1 with block mode (0), a buffer size of 1536 and an explicit IV. The version
      // selects the digest behind the key.
      ASSERT_EQ(e.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 1536, iv.data(), 16,
                             v.version),
                0);
      // Three leading bytes stay readable. They take no part in the block arithmetic, so the
      // output is 3 plus a multiple of 16.
      const std::uint32_t h = 3;
      Bytes packet(h + s.payload);
      for (size_t i = 0; i < packet.size(); ++i) packet[i] = static_cast<unsigned char>(i * 5 + 1);
      unsigned char* out = nullptr;
      std::uint32_t out_len = 0;
      if (s.payload == 0) continue;  // h >= L: covered by the pass-through test
      ASSERT_EQ(e.MultiMediaDataEncrypt(packet.data(), static_cast<std::uint32_t>(packet.size()), out,
                                        out_len, h),
                0);
      ASSERT_EQ(out_len, h + s.cipher) << s.payload;
      EXPECT_EQ(Bytes(out, out + h), Bytes(packet.begin(), packet.begin() + h));
      const Bytes plain = BareCbc(key, Bytes(out + h, out + out_len), false, iv.data());
      EXPECT_EQ(plain[0], s.pad) << s.payload;
      // The payload starts right after the count byte; the fill after it is not checked, as its
      // content is not part of the expected layout.
      EXPECT_EQ(Bytes(plain.begin() + 1, plain.begin() + 1 + s.payload), Bytes(packet.begin() + h, packet.end()));

      const Bytes wire(out, out + out_len);
      CNewMultMediaEncrypt d;
      // The receiving side is a second object set up through InitialEx, which takes the random
      // text as pointer and length (5 characters) and no key type. The round trip works only if
      // both ways of setting up derive the same key.
      ASSERT_EQ(d.InitialEx(reinterpret_cast<unsigned char*>(const_cast<char*>(kRandom)), 5, kConf, kSite,
                            kMeetingKey, 0, 1536, iv.data(), 16, v.version),
                0);
      unsigned char* back = nullptr;
      std::uint32_t back_len = 0;
      ASSERT_EQ(d.MultiMediaDataDecrypt(const_cast<unsigned char*>(wire.data()),
                                        static_cast<std::uint32_t>(wire.size()), back, back_len, h),
                0);
      // Compared with the whole packet: the three clear bytes come back in front of the payload,
      // and padding and count are gone.
      EXPECT_EQ(Bytes(back, back + back_len), packet);
    }
  }
}

TEST_F(EncryptTest, ShortPacketsPassThroughAndStreamModeKeepsLengths) {
  CNewMultMediaEncrypt e;
  ASSERT_EQ(e.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 64, nullptr, 0, 1), 0);
  Bytes packet = {1, 2, 3, 4};
  // With 4 of 4 bytes in the clear there is nothing to encrypt, and 9 exceeds the packet. Both
  // directions then return the packet unchanged, without adding a count byte or padding.
  for (std::uint32_t h : {4u, 9u}) {
    unsigned char* out = nullptr;
    std::uint32_t len = 0;
    ASSERT_EQ(e.MultiMediaDataDecrypt(packet.data(), 4, out, len, h), 0);
    EXPECT_EQ(Bytes(out, out + len), packet);
    ASSERT_EQ(e.MultiMediaDataEncrypt(packet.data(), 4, out, len, h), 0);
    EXPECT_EQ(Bytes(out, out + len), packet);
  }
  CNewMultMediaEncrypt s;
  // The 1 after the meeting key selects stream mode, so 2 clear and 21 encrypted bytes stay 23 in
  // total.
  ASSERT_EQ(s.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 1, 64, nullptr, 0, 2), 0);
  Bytes data(23, 0x33);
  unsigned char* out = nullptr;
  std::uint32_t len = 0;
  ASSERT_EQ(s.MultiMediaDataEncrypt(data.data(), 23, out, len, 2), 0);
  EXPECT_EQ(len, 23u);
  // Copied so that the input of the next call does not lie in memory handed out by the same
  // object.
  Bytes wire(out, out + len);
  ASSERT_EQ(s.MultiMediaDataDecrypt(wire.data(), 23, out, len, 2), 0);
  EXPECT_EQ(Bytes(out, out + len), data);
}

TEST_F(EncryptTest, MalformedInputAndMissingSetUpAreRefused) {
  const Bytes key = ExpectedKey(evpwrap::Digest::kSha1);
  // Builds ciphertext with a chosen padding count, which the encryptor itself would not produce.
  // It uses kCmAesDefaultIV because the objects below are set up with a null IV.
  auto block = [&](unsigned char first, size_t blocks) {
    Bytes plain(16 * blocks, 0);
    plain[0] = first;
    return BareCbc(key, plain, true, kCmAesDefaultIV);
  };
  // 20 bytes are no multiple of 16. A count of 16 is over the highest possible 15. A count of 15
  // in a single block leaves 16 - 1 - 15 = 0 payload bytes, which is refused as well.
  struct Case {
    const char* name;
    Bytes cipher;
  } const cases[] = {
      {"not whole blocks", Bytes(20, 1)},
      {"pad count 16", block(16, 1)},
      {"no payload left", block(15, 1)},
  };
  for (const auto& c : cases) {
    CNewMultMediaEncrypt d;
    ASSERT_EQ(d.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 64, nullptr, 0, 1), 0);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    // An arbitrary start value that shows whether a refused packet leaves the length untouched.
    // Callers must go by the result, as len then still holds what it held before.
    std::uint32_t len = 77;
    Bytes in = c.cipher;
    EXPECT_EQ(d.MultiMediaDataDecrypt(in.data(), static_cast<std::uint32_t>(in.size()), out, len, 0),
              static_cast<int>(CM_RESULT_FAILURE))
        << c.name;
    EXPECT_EQ(len, 77u) << c.name;
  }
  // A good block under the same key for contrast.
  {
    CNewMultMediaEncrypt d;
    ASSERT_EQ(d.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 64, nullptr, 0, 1), 0);
    // One less than the refused count: 16 - 1 - 14 = 1 byte of payload. It shows that the key and
    // IV of these cases match, so the refusals above come from the layout.
    Bytes in = block(14, 1);
    unsigned char* out = nullptr;
    std::uint32_t len = 0;
    EXPECT_EQ(d.MultiMediaDataDecrypt(in.data(), 16, out, len, 0), 0);
    EXPECT_EQ(len, 1u);
  }
  CNewMultMediaEncrypt fresh;
  Bytes in(32, 1);
  unsigned char* out = nullptr;
  std::uint32_t len = 0;
  // Before any set-up the two directions fail with different codes, so a caller should test for
  // non-zero rather than for one value.
  EXPECT_EQ(fresh.MultiMediaDataDecrypt(in.data(), 32, out, len, 0), static_cast<int>(CM_RESULT_NULL_POINTER));
  EXPECT_EQ(fresh.MultiMediaDataEncrypt(in.data(), 32, out, len, 0), static_cast<int>(CM_RESULT_FAILURE));

  CNewMultMediaEncrypt v3;
  // An unknown version still returns 0 and leaves just a trace. The failure appears with the first
  // packet.
  EXPECT_EQ(v3.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 64, nullptr, 0, 3), 0);
  EXPECT_EQ(CountLines("CNewMultMediaEncrypt::Initialize() invaliable key version:3"), 1);
  EXPECT_EQ(v3.MultiMediaDataDecrypt(in.data(), 32, out, len, 0), static_cast<int>(CM_RESULT_FAILURE));

  CNewMultMediaEncrypt e2e;
  // 20 bytes is no AES key length; a key passed in directly is not cut to 16 like a derived one.
  Bytes k20(20, 1);
  EXPECT_EQ(e2e.InitialForE2E(k20.data(), 20, 0, 64, nullptr, 0), static_cast<int>(CM_RESULT_FAILURE));
  // Key type 0 is refused by this class, although the other arguments are the same as in the calls
  // that succeed.
  EXPECT_EQ(e2e.Initialize(0, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 64, nullptr, 0, 1),
            static_cast<int>(CM_RESULT_FAILURE));
}

TEST_F(EncryptTest, CacheGrowsOnceToTwiceItsSizeOrWhatIsNeeded) {
  CNewMultMediaEncrypt e;
  ASSERT_EQ(e.Initialize(1, kRandom, nullptr, kConf, kSite, kMeetingKey, 0, 100, nullptr, 0, 1), 0);
  Bytes packet(150, 7);
  unsigned char* out = nullptr;
  std::uint32_t len = 0;
  // Packets that pass through use the cache too. The first needs 150 of 100 bytes, so the cache
  // grows to 2 x 100 = 200; the next two fit, which leaves one trace line for three calls.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(e.MultiMediaDataDecrypt(packet.data(), 150, out, len, 150), 0);
  EXPECT_EQ(CountLines("CheckMemSize, ReAlloc BuffSize: 200 this="), 1);
  Bytes big(1000, 7);
  // Twice 200 is still too small for 1000 bytes, so the cache takes the size needed instead.
  ASSERT_EQ(e.MultiMediaDataDecrypt(big.data(), 1000, out, len, 1000), 0);
  EXPECT_EQ(CountLines("CheckMemSize, ReAlloc BuffSize: 1000 this="), 1);
}

TEST_F(EncryptTest, IvDerivationCoversTheIds) {
  unsigned char a[16], b[16];
  std::uint32_t la = 0, lb = 0;
  unsigned char seed[] = {9, 9};
  // The seed may be null with length 0; the IV then depends on the ids alone, and a seed changes
  // it.
  ASSERT_EQ(CNewMultMediaEncrypt::CreateIV(nullptr, 0, kConf, kSite, kMeetingKey, a, la), 0);
  ASSERT_EQ(CNewMultMediaEncrypt::CreateIV(seed, 2, kConf, kSite, kMeetingKey, b, lb), 0);
  EXPECT_EQ(la, 16u);
  EXPECT_NE(Bytes(a, a + 16), Bytes(b, b + 16));
  // Skips the five characters of "RN-42" and keeps the 12 bytes of meeting key, conference id and
  // site id.
  const Bytes ids(kKeyInput.begin() + 5, kKeyInput.end());
  Bytes digest(32);
  ASSERT_TRUE(evpwrap::DigestBytes(evpwrap::Digest::kSha256, ids.data(), ids.size(), digest.data()));
  // The IV is the last 16 bytes of the SHA-256 digest, while a version 2 key is the first 16 of
  // its own.
  EXPECT_EQ(Bytes(a, a + 16), Bytes(digest.begin() + 16, digest.end()));
}

}  // namespace

namespace {

// The decryptor keeps a key schedule per direction between packets: a new
// key, or a switch between stream and block mode, must take effect at once.
TEST_F(EncryptTest, KeyAndModeChangesReachTheKeptCiphers) {
  // The two keys differ in length as well as in value, so the change goes from AES-128 to AES-256.
  const Bytes keyA(16, 0x11), keyB(32, 0x22);
  const Bytes plain = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  Bytes block(16);
  block[0] = 0;  // no padding: one header byte and 15 payload bytes
  std::copy(plain.begin(), plain.end(), block.begin() + 1);

  CNewMultMediaEncrypt e;
  unsigned char* out = nullptr;
  std::uint32_t out_len = 0;
  Bytes key = keyA;
  // The key is used as given, without any derivation, so the same bytes can go into BareCbc.
  ASSERT_EQ(e.InitialForE2E(key.data(), 16, 0, 64, nullptr, 0), 0);
  Bytes c = BareCbc(keyA, block, true, kCmAesDefaultIV);
  ASSERT_EQ(e.MultiMediaDataDecrypt(c.data(), 16, out, out_len, 0), 0);
  EXPECT_EQ(Bytes(out, out + out_len), plain);

  key = keyB;
  // Sets up the same object again on purpose: a schedule kept from the first key would decrypt the
  // next packet to wrong bytes.
  ASSERT_EQ(e.InitialForE2E(key.data(), 32, 0, 64, nullptr, 0), 0);
  c = BareCbc(keyB, block, true, kCmAesDefaultIV);
  ASSERT_EQ(e.MultiMediaDataDecrypt(c.data(), 16, out, out_len, 0), 0);
  EXPECT_EQ(Bytes(out, out + out_len), plain);

  // Stream mode under the same key: OFB, lengths kept.
  ASSERT_EQ(e.InitialForE2E(key.data(), 32, 1, 64, nullptr, 0), 0);
  // Stream mode has no count byte, so the 15 payload bytes are encrypted directly and block is not
  // used here.
  Bytes ofb(plain.size());
  ASSERT_TRUE(evpwrap::AesCrypt(evpwrap::AesMode::kOfb, true, keyB.data(), 32, kCmAesDefaultIV, plain.data(),
                                plain.size(), ofb.data()));
  // The key is unchanged since the last packet, so this fails if only a new key, and not a new
  // mode, replaced the kept cipher.
  ASSERT_EQ(e.MultiMediaDataDecrypt(ofb.data(), static_cast<std::uint32_t>(ofb.size()), out, out_len, 0), 0);
  EXPECT_EQ(Bytes(out, out + out_len), plain);
}

}  // namespace
