// The exports, and the flagged PDUs that need the session key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "mediasession/common/h/MmSessionPDU.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "outside/util/util_adapter_trace.h"
#include "outside/util/util_testing.h"
#include "recdecode/qvxsess/IMmSessionReader.h"
#include "recdecode/qvxsess/MmClientReader.h"
#include "recdecode/qvxsess/tests/session_test_support.h"

namespace {

using qvxsess_test::Block;
using qvxsess_test::Bytes;
using ::testing::HasSubstr;

struct Call {
  unsigned long id;
  std::string payload;
  bool operator==(const Call&) const = default;
};

class DataSink : public IMmSessionReaderSink {
 public:
  void OnMmSessionCommand(unsigned long, unsigned char*, unsigned long) override { ++commands; }
  void OnMmSessionData(unsigned long id, unsigned char* p, unsigned long n) override {
    // Copied during the callback, so the comparison does not rely on the reader's buffer
    // afterwards.
    calls.push_back({id, std::string(reinterpret_cast<char*>(p), n)});
  }
  std::vector<Call> calls;
  int commands = 0;
};

// The session's key parameters.
constexpr std::uint32_t kConfId = 4000100;
constexpr std::uint32_t kSiteId = 77;
constexpr std::uint32_t kMeetingKey = 918273645;
// Kept as an array so that sizeof kRandom - 1 gives the text's length, 19; a pointer would give
// its own size.
const char kRandom[] = "Q7r4nd0mSessionText";
unsigned char kIv[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                         0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

// The defaults match those of Sender, so SetKey() and a plain Sender hold the same key.
int SetKey(std::uint8_t version = 1, std::uint8_t* iv = nullptr, int ivLen = 0) {
  return SetMmEncryInfo(kConfId, kSiteId, kMeetingKey, kRandom, static_cast<int>(sizeof kRandom - 1), version, iv,
                        ivLen);
}

// What a sender of the session wrote: plain behind a clear prefix,
// encrypted under the session key.
class Sender {
 public:
  // Passes what SetMmEncryInfo passes to Initialize, so both ends derive the same key. The IV must
  // be given with version 2 and left out with version 1, as the export does. EXPECT is used
  // because the ASSERT macros do not work in a constructor.
  explicit Sender(std::uint16_t version = 1, unsigned char* iv = nullptr, int ivLen = 0) {
    EXPECT_EQ(e_.Initialize(1, kRandom, nullptr, kConfId, kSiteId, kMeetingKey, 0, 1536, iv, ivLen, version), 0);
  }
  // The first clear bytes stay readable and the rest is encrypted. The input is copied because the
  // encryptor takes a writable pointer. The output is memory this method did not allocate, so it
  // is copied into the returned string at once.
  std::string Encrypt(const std::string& plain, std::uint32_t clear) {
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    std::string in = plain;
    EXPECT_EQ(e_.MultiMediaDataEncrypt(reinterpret_cast<unsigned char*>(in.data()),
                                       static_cast<std::uint32_t>(in.size()), out, n, clear),
              0);
    return std::string(reinterpret_cast<char*>(out), n);
  }

 private:
  CNewMultMediaEncrypt e_;
};

// A repeating run of 61 values, so lost or shifted bytes show up: Plain(20, '0') runs from '0' to
// 'C'.
std::string Plain(size_t n, char base) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(base + i % 61);
  return s;
}

constexpr unsigned long kId = 42;

// Creates and destroys the reader through the exports. TearDown releases it while the sink, a
// member, is still alive, and before the base class resets the decryptor.
class QVXSessTest : public qvxsess_test::TracingTest {
 protected:
  void SetUp() override {
    TracingTest::SetUp();
    ASSERT_EQ(CreateMmSessionReader(&reader), 0);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Initlize(&sink), 0);
  }
  void TearDown() override {
    DestroyMmSessionReader(&reader);
    TracingTest::TearDown();
  }
  int Handle(Bytes block) { return reader->HandleMmSessionData(kId, block.data(), block.size()); }

  // One flagged block of each encrypted kind, with the plaintexts each
  // should deliver.
  struct Flagged {
    const char* what;
    Bytes block;
    std::vector<std::string> plain;
  };
  // The clear prefix depends on the kind: 24 bytes for 'G', 17 for each packet of 'H', 48 for 'P'.
  // Sender and reader must agree on it, or the wrong bytes are decrypted.
  std::vector<Flagged> FlaggedBlocks(Sender& sender) {
    std::vector<Flagged> out;
    const std::string g = Plain(24 + 40, 'a');
    CMmAppDataPduT27 t27;
    t27.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
    t27.m_Data = sender.Encrypt(g, 24);
    // Proves the block is really half readable and half encrypted; otherwise a reader that passed
    // the bytes through could satisfy the tests.
    EXPECT_EQ(t27.m_Data.substr(0, 24), g.substr(0, 24));
    EXPECT_NE(t27.m_Data.substr(24), g.substr(24));
    out.push_back({"'G'", Block('G', t27), {g}});

    const std::string h1 = Plain(17 + 20, 'A');
    // Three bytes follow the prefix here. The packet must come back at exactly its 20 bytes, with
    // nothing added.
    const std::string h2 = Plain(17 + 3, '0');
    CMmVOIPDataCombinedPDUT27 voip;
    voip.packet_num = 2;
    voip.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
    qvxsess_test::AddRecordedPacket(voip, sender.Encrypt(h1, 17));
    qvxsess_test::AddRecordedPacket(voip, sender.Encrypt(h2, 17));
    out.push_back({"'H'", Block('H', voip), {h1, h2}});

    const std::string p = Plain(48 + 100, '!');
    CMmAppDataSvcEngine svc;
    svc.m_byDataType = 1;
    svc.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
    svc.m_recved_data = sender.Encrypt(p, 48);
    out.push_back({"'P'", Block('P', svc), {p}});
    return out;
  }
  std::vector<Call> Expected(const std::vector<std::string>& plain) {
    std::vector<Call> calls;
    for (const auto& p : plain) calls.push_back({kId, p});
    return calls;
  }
  DataSink sink;
  IMmSessionReader* reader = nullptr;
};

// The same blocks go through twice, first with no key set, then with one. Handle copies each
// block, so the first pass cannot alter the ciphertext the second needs.
TEST_F(QVXSessTest, FlaggedPayloadsNeedTheSessionKey) {
  Sender sender;
  const auto blocks = FlaggedBlocks(sender);
  for (const auto& b : blocks) {
    sink.calls.clear();
    // Cleared for each block, so that an assertion traced for an earlier kind does not count for
    // this one.
    lines.clear();
    EXPECT_EQ(Handle(b.block), -1) << b.what;
    EXPECT_TRUE(sink.calls.empty()) << b.what;
    EXPECT_TRUE(Traced("Assert failed: res == CM_OK")) << b.what;
  }
  ASSERT_EQ(SetKey(), 0);
  for (const auto& b : blocks) {
    sink.calls.clear();
    EXPECT_EQ(Handle(b.block), 0) << b.what;
    EXPECT_EQ(sink.calls, Expected(b.plain)) << b.what;
  }
}

// Delivery happens packet by packet: the first is out before the second fails, and the third,
// though valid, is not delivered. The result is -1, unlike a packet length that runs past the
// block, which ends the run with 0.
TEST_F(QVXSessTest, VoicePacketThatFailsKeepsTheOnesBefore) {
  Sender sender;
  ASSERT_EQ(SetKey(), 0);
  const std::string first = Plain(17 + 30, 'k');
  CMmVOIPDataCombinedPDUT27 voip;
  voip.packet_num = 3;
  voip.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  qvxsess_test::AddRecordedPacket(voip, sender.Encrypt(first, 17));
  qvxsess_test::AddRecordedPacket(voip, Plain(17 + 5, 'z'));  // no whole cipher block behind the prefix
  qvxsess_test::AddRecordedPacket(voip, sender.Encrypt(first, 17));
  EXPECT_EQ(Handle(Block('H', voip)), -1);
  EXPECT_EQ(sink.calls, Expected({first}));
}

// SetMmEncryInfo treats 2 as version 2 and any other number as version 1, dropping the IV. Version
// 5 with an IV therefore has to decrypt what the version 1 sender wrote.
TEST_F(QVXSessTest, KeyVersions) {
  unsigned char other_iv[16] = {1, 2, 3};
  struct Case {
    const char* what;
    std::uint8_t version;
    unsigned char* iv;
    Sender* sender;  // null: the decryptor stays unable to decrypt
    int result;
  };
  Sender v1;
  Sender v2(2, kIv, 16);
  const Case cases[] = {
      {"version 1", 1, nullptr, &v1, 0},
      {"version 2 with its IV", 2, kIv, &v2, 0},
      {"version 5 with an IV works as version 1", 5, other_iv, &v1, 0},
      {"version 0 works as version 1", 0, kIv, &v1, 0},
      {"version 2 without an IV", 2, nullptr, nullptr, 1},
  };
  for (const auto& c : cases) {
    // The decryptor is shared between calls. Without the reset, the key from the "version 0" case
    // would still be set in the last case and would decrypt the probe's version 1 block, which
    // must fail there.
    MmEncryHandleResetForTesting();
    EXPECT_EQ(SetKey(c.version, c.iv, c.iv ? 16 : 0), c.result) << c.what;
    Sender probe;
    Sender& sender = c.sender ? *c.sender : probe;
    const std::string plain = Plain(24 + 32, 'm');
    CMmAppDataPduT27 pdu;
    pdu.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
    pdu.m_Data = sender.Encrypt(plain, 24);
    sink.calls.clear();
    if (c.sender) {
      EXPECT_EQ(Handle(Block('G', pdu)), 0) << c.what;
      EXPECT_EQ(sink.calls, Expected({plain})) << c.what;
    } else {
      EXPECT_EQ(Handle(Block('G', pdu)), -1) << c.what;
      EXPECT_TRUE(sink.calls.empty()) << c.what;
    }
  }
  // Traced by the last case, the one that asks for version 2 with a null IV.
  EXPECT_TRUE(Traced("Assert failed: lpIV"));
}

// Each refusal returns before Initialize runs, so the key set at the start must keep working. The
// refused calls carry the ids 1, 2 and 3: had one gone through, the block would no longer decrypt.
TEST_F(QVXSessTest, RefusedKeyLeavesTheDecryptorAsItWas) {
  Sender sender;
  ASSERT_EQ(SetKey(), 0);
  const char empty[] = "";
  struct Case {
    const char* what;
    const char* text;
    int len;
    std::uint8_t version;
    const char* trace;
  } const cases[] = {
      {"version 2 without an IV", kRandom, 5, 2, "lpIV"},
      {"a null string", nullptr, 5, 1, "pTmp && *pTmp"},
      {"an empty string", empty, 0, 1, "pTmp && *pTmp"},
      {"a negative length", kRandom, -1, 1, "randomNumLen >= 0"},
  };
  const std::string plain = Plain(24 + 16, 'q');
  CMmAppDataPduT27 pdu;
  pdu.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
  pdu.m_Data = sender.Encrypt(plain, 24);
  for (const auto& c : cases) {
    lines.clear();
    EXPECT_EQ(SetMmEncryInfo(1, 2, 3, c.text, c.len, c.version, nullptr, 0), 1) << c.what;
    EXPECT_TRUE(Traced(c.trace)) << c.what;
    sink.calls.clear();
    EXPECT_EQ(Handle(Block('G', pdu)), 0) << c.what;
    EXPECT_EQ(sink.calls, Expected({plain})) << c.what;
  }
}

// Length 5 leaves "Q7r4n", 19 takes the whole text, and 4096 stops at the terminator after 19
// characters, so the last two give the same key.
TEST_F(QVXSessTest, KeyTextEndsAtItsLengthOrItsTerminator) {
  // The given length cuts the text; bytes past a terminator never count.
  struct Case {
    int len;
    const char* sender_text;
  } const cases[] = {{5, "Q7r4n"}, {static_cast<int>(sizeof kRandom - 1), kRandom}, {4096, kRandom}};
  for (const auto& c : cases) {
    MmEncryHandleResetForTesting();
    ASSERT_EQ(SetMmEncryInfo(kConfId, kSiteId, kMeetingKey, kRandom, c.len, 1, nullptr, 0), 0) << c.len;
    CNewMultMediaEncrypt e;
    // The work buffer is 64 here and 1536 in the export, yet the block must decrypt: that size has
    // no part in the key.
    ASSERT_EQ(e.Initialize(1, c.sender_text, nullptr, kConfId, kSiteId, kMeetingKey, 0, 64, nullptr, 0, 1), 0);
    std::string plain = Plain(24 + 16, 'w');
    unsigned char* out = nullptr;
    std::uint32_t n = 0;
    // 40 is the whole plaintext: 24 clear bytes and 16 encrypted ones.
    ASSERT_EQ(e.MultiMediaDataEncrypt(reinterpret_cast<unsigned char*>(plain.data()), 40, out, n, 24), 0);
    CMmAppDataPduT27 pdu;
    pdu.m_wFlag = MM_PDU_FLAG_ENCRYPTED;
    pdu.m_Data.assign(reinterpret_cast<char*>(out), n);
    sink.calls.clear();
    EXPECT_EQ(Handle(Block('G', pdu)), 0) << c.len;
    EXPECT_EQ(sink.calls, Expected({plain})) << c.len;
  }
}

TEST_F(QVXSessTest, TraceNamesTheSessionButNoKeyMaterial) {
  ASSERT_EQ(SetKey(2, kIv, 16), 0);
  Sender v2(2, kIv, 16);
  // Runs decryption of each flagged kind first, so its trace lines are searched along with those
  // of the key setup.
  for (const auto& b : FlaggedBlocks(v2)) Handle(b.block);
  EXPECT_TRUE(Traced("[UTIL] INFO: SetEncryInfo, ConfId: 4000100, SiteId: 77, MeetingKey: ***, RandomNumLen: 19"));
  char hex[16];
  // The meeting key is searched for in decimal and in hex. A 32-bit value needs at most 8 hex
  // digits, so the buffer is large enough.
  std::snprintf(hex, sizeof hex, "%x", kMeetingKey);
  for (const auto& l : lines) {
    EXPECT_THAT(l, ::testing::Not(HasSubstr(std::to_string(kMeetingKey)))) << l;
    EXPECT_THAT(l, ::testing::Not(HasSubstr(hex))) << l;
    EXPECT_THAT(l, ::testing::Not(HasSubstr(kRandom))) << l;
    // The first five characters alone also catch a line that holds a shortened key text.
    EXPECT_THAT(l, ::testing::Not(HasSubstr("Q7r4n"))) << l;
  }
}

TEST_F(QVXSessTest, InterfaceSlotsInOrder) {
  // The reader's table as a caller built elsewhere sees it: Initlize,
  // then HandleMmSessionData.
  struct SlotSink : IMmSessionReaderSink {
    void OnMmSessionCommand(unsigned long, unsigned char* p, unsigned long n) override {
      calls.emplace_back(0, std::string(reinterpret_cast<char*>(p), n));
    }
    void OnMmSessionData(unsigned long, unsigned char* p, unsigned long n) override {
      calls.emplace_back(1, std::string(reinterpret_cast<char*>(p), n));
    }
    std::vector<std::pair<int, std::string>> calls;
  } slot_sink;
  IMmSessionReader* r = nullptr;
  ASSERT_EQ(CreateMmSessionReader(&r), 0);
  // Reads the object's first word as its table pointer, as common C++ ABIs place it. A virtual
  // function added ahead of these two, or a change in their order, would shift the slots and break
  // callers already built.
  void* const* slots = *reinterpret_cast<void* const* const*>(r);
  using InitlizeSlot = int (*)(IMmSessionReader*, IMmSessionReaderSink*);
  using HandleSlot = int (*)(IMmSessionReader*, unsigned long, unsigned char*, unsigned long);
  EXPECT_EQ(reinterpret_cast<InitlizeSlot>(slots[0])(r, &slot_sink), 0);
  CMmApplicationCommandPDUQVX2 cmd;
  cmd.m_Data = "c";
  CMmAppDataPduT27 data;
  data.m_Data = "d";
  // One block of each sort, so the sink's two callbacks are told apart as well.
  for (Bytes b : {Block('3', cmd), Block('G', data)}) {
    EXPECT_EQ(reinterpret_cast<HandleSlot>(slots[1])(r, kId, b.data(), b.size()), 0);
  }
  EXPECT_EQ(slot_sink.calls, (std::vector<std::pair<int, std::string>>{{0, "c"}, {1, "d"}}));
  EXPECT_EQ(DestroyMmSessionReader(&r), 0);
}

// A null argument and a pointer to null are both refused with 1. Destroy nulls the caller's
// pointer, so a second call with it is refused instead of deleting twice.
TEST_F(QVXSessTest, CreateAndDestroy) {
  EXPECT_EQ(CreateMmSessionReader(nullptr), 1);
  IMmSessionReader* none = nullptr;
  EXPECT_EQ(DestroyMmSessionReader(&none), 1);
  EXPECT_EQ(DestroyMmSessionReader(nullptr), 1);
  IMmSessionReader* r = nullptr;
  ASSERT_EQ(CreateMmSessionReader(&r), 0);
  ASSERT_NE(r, nullptr);
  // A new reader has no sink yet.
  Bytes block = Block('G', CMmAppDataPduT27());
  EXPECT_EQ(r->HandleMmSessionData(kId, block.data(), block.size()), -1);
  EXPECT_EQ(DestroyMmSessionReader(&r), 0);
  EXPECT_EQ(r, nullptr);
}

}  // namespace
