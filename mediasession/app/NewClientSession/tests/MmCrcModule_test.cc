/*
 * Checks the 16-byte encrypted CRC trailer that CMmCrcModule appends to a packet and strips again.
 * Protect and Verify each take a byte vector through one message block, so the tests compare plain
 * bytes. Fixed trailers pin the format, further cases cover sizes, damage and unusable keys, and
 * one test replaces the key while another thread is sending. The encrypt and decrypt sides are
 * keyed separately, and a side without a key leaves outgoing packets unchanged or refuses incoming
 * ones.
 */
#include "mediasession/app/NewClientSession/MmCrcModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "outside/util/cm_message_block.h"
#include "platform/base/testing/hex_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvx_testing::Hex;

CCmString Str(const Bytes& b) { return CCmString(b.begin(), b.end()); }

// Key 10 11 .. 27 (AES-192), IV a0 .. af.
const Bytes kKey = Hex("10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f 20 21 22 23 24 25 26 27");
const Bytes kIv = Hex("a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af");

Bytes Packet(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(0x80 + i);
  return b;
}

// The default spare of 16 leaves exactly enough room for the trailer, while 0 forces the module to
// find more. The result is read back through block after the call, then the block is released.
Bytes Protect(CMmCrcModule& m, const Bytes& p, std::uint32_t spare = 16) {
  auto* block = new CCmMessageBlock(static_cast<std::uint32_t>(p.size()) + spare);
  block->Write(p.data(), static_cast<std::uint32_t>(p.size()));
  m.GenerateCrcCipher(block);
  Bytes out(block->m_pReadPtr, block->m_pWritePtr);
  block->DestroyChained();
  return out;
}

// Replaces the caller's bytes with what the block still holds: the packet without its trailer on
// success, or whatever the module left on failure.
CmResult Verify(CMmCrcModule& m, Bytes& bytes) {
  CCmMessageBlock block(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  const CmResult rv = m.VerifyCrcCipher(block);
  bytes.assign(block.m_pReadPtr, block.m_pWritePtr);
  return rv;
}

struct CrcModuleTest : ::testing::Test {
  CMmCrcModule m{CrcModuleParam{1, 2, 4}};
  void SetUp() override {
    m.SetEncryptKey(Str(kKey), Str(kIv));
    m.SetDecryptKey(Str(kKey), Str(kIv));
  }
};

// The trailers below were computed outside this code: CRC-16/ARC by a
// bitwise reference over (length low, length high, first 32 bytes), then
// the block (crc low, crc high, 14 zeros) through the openssl command's
// aes-192-cbc with padding off.
TEST_F(CrcModuleTest, TrailerMatchesAnIndependentComputation) {
  const Bytes p40 = Packet(40);  // CRC 0x4ea0
  Bytes want = p40;
  const Bytes t40 = Hex("f4 f6 8e 0c bc 0b 16 a6 8a 4a 66 70 27 08 e0 3e");
  want.insert(want.end(), t40.begin(), t40.end());
  EXPECT_EQ(Protect(m, p40), want);

  const Bytes p1 = Packet(1);  // CRC 0x6050
  want = p1;
  const Bytes t1 = Hex("a8 91 3a ee bc 6c 57 ad ea 02 a2 50 3c aa 78 af");
  want.insert(want.end(), t1.begin(), t1.end());
  EXPECT_EQ(Protect(m, p1, 0), want);  // no spare room: a larger block
}

TEST_F(CrcModuleTest, VerifyBoundsAndFailures) {
  // One payload byte plus the trailer is the smallest input that verifies. Sixteen bytes would
  // leave no payload and count as too short.
  Bytes seventeen = Protect(m, Packet(1));
  ASSERT_EQ(seventeen.size(), 17u);
  EXPECT_EQ(Verify(m, seventeen), 0u);
  EXPECT_EQ(seventeen, Packet(1));

  Bytes sixteen(16, 0);
  EXPECT_EQ(Verify(m, sixteen), MM_CRC_TOO_SHORT);

  Bytes damaged = Protect(m, Packet(40));
  // Byte 3 lies within the 32 bytes the CRC covers, so one flipped bit is enough to fail.
  damaged[3] ^= 1;
  const Bytes before = damaged;
  EXPECT_EQ(Verify(m, damaged), 30000001u);
  // A failed check keeps the trailer: all 56 bytes stay as they were.
  EXPECT_EQ(damaged, before);

  CMmCrcModule bare(CrcModuleParam{1, 2, 4});
  Bytes any = Protect(m, Packet(40));
  EXPECT_EQ(Verify(bare, any), MM_CRC_NO_KEY);
  EXPECT_EQ(Protect(bare, Packet(20)), Packet(20));  // no encrypt key: unchanged
}

// Indexes 32 and 99 lie outside the covered range and 31 is its last byte. All packets are 100
// long, because the length enters the CRC too.
TEST_F(CrcModuleTest, BytesPastTheThirtySecondDoNotChangeTheTrailer) {
  Bytes a = Packet(100), b = Packet(100);
  b[32] ^= 0xFF;
  b[99] ^= 0xFF;
  const Bytes ta = Protect(m, a), tb = Protect(m, b);
  EXPECT_EQ(Bytes(ta.end() - 16, ta.end()), Bytes(tb.end() - 16, tb.end()));
  a[31] ^= 1;
  const Bytes tc = Protect(m, a);
  EXPECT_NE(Bytes(ta.end() - 16, ta.end()), Bytes(tc.end() - 16, tc.end()));
}

TEST_F(CrcModuleTest, UnusableKeyOrIvLeavesThatSideUnset) {
  // Keys must be exactly 16, 24 or 32 bytes. An IV needs at least 16, so 20 is accepted and 15 is
  // not.
  struct Case {
    std::size_t key, iv;
    bool set;
  } const cases[] = {{16, 16, true}, {24, 16, true}, {32, 20, true}, {15, 16, false}, {20, 16, false},
                     {33, 16, false}, {24, 15, false}, {24, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << "/" << c.iv);
    CMmCrcModule x(CrcModuleParam{1, 2, 4});
    x.SetDecryptKey(CCmString(c.key, 'k'), CCmString(c.iv, 'v'));
    Bytes p = Packet(20);
    // The packet has no real trailer, so even a keyed side is not expected to accept it. Only the
    // no-key code tells whether the key was taken.
    EXPECT_EQ(Verify(x, p) == MM_CRC_NO_KEY, !c.set);
  }
  // A later unusable key unsets a side that was set.
  m.SetEncryptKey(CCmString(7, 'k'), Str(kIv));
  EXPECT_EQ(Protect(m, Packet(20)), Packet(20));
}

// The sending thread protects packets while the other thread replaces the
// key: every trailer is whole under the old key or the new one.
TEST(CrcModule, KeyReplacedWhileSendingGivesWholeTrailers) {
  // The keys differ in length as well as content, so a trailer made from a mixture should verify
  // under neither.
  const CCmString k1(24, 'a'), k2(32, 'b'), iv(16, 'c');
  CMmCrcModule sender(CrcModuleParam{1, 2, 4});
  sender.SetEncryptKey(k1, iv);
  std::vector<Bytes> sent;
  std::thread t([&] {
    // Only this thread touches sent until the join, so the vector needs no lock.
    for (int i = 0; i < 2000; ++i) sent.push_back(Protect(sender, Packet(40)));
  });
  for (int i = 0; i < 400; ++i) sender.SetEncryptKey(i % 2 ? k1 : k2, iv);
  t.join();
  CMmCrcModule under1(CrcModuleParam{1, 2, 4}), under2(CrcModuleParam{1, 2, 4});
  under1.SetDecryptKey(k1, iv);
  under2.SetDecryptKey(k2, iv);
  for (const Bytes& p : sent) {
    // Verify rewrites its argument, so each key gets its own copy.
    Bytes a = p, b = p;
    EXPECT_TRUE(Verify(under1, a) == 0 || Verify(under2, b) == 0);
  }
}

TEST(CrcModule, GenerateCrcKeyMakesKeyAndIvOfTheirSizes) {
  // Starts from non-empty strings to show that they are replaced, not appended to.
  CCmString key = "old", iv = "old";
  ASSERT_TRUE(CMmCrcModule::GenerateCrcKey(key, iv));
  EXPECT_EQ(key.size(), 24u);
  EXPECT_EQ(iv.size(), 16u);
  CCmString key2, iv2;
  CMmCrcModule::GenerateCrcKey(key2, iv2);
  EXPECT_NE(key, key2);
}

}  // namespace
