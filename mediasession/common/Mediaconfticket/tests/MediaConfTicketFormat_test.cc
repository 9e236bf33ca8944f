/*
 * Checks the ticket format in both directions against tickets built or taken apart by separate
 * helpers. SealV1 and SealV2 make tickets that Open must read, while Make writes tickets that
 * OpenV1 and OpenV2 split into header, IV and plaintext. Record and Serial describe the same
 * ticket, once as fields and once as hand-written bytes, so a change to one needs the same change
 * in the other. Further tests damage single parts, move the time stamp, or change the key set-up.
 * Result 30000001 stands for malformed input, 30000008 for an expired or reserved ticket, and
 * 30000002 for a missing key or argument.
 */
#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "mediasession/common/Mediaconfticket/tests/conf_test_support.h"
#include "platform/base/preferences.h"

namespace {

using namespace conftest;

// Version 1 sealing and opening take this code, so the fixture and the helper calls have to use
// the same one.
const char kConfig[] = "config-code-1";

// The record every test starts from and its serialisation written by hand.
CAuthTicketAttributes Record(std::uint32_t stamp = kNow, std::uint32_t life = 3600) {
  // The numeric fields hold clearly different values, so two fields swapped in reading or writing
  // cannot go unnoticed. The text fields are non-const pointers, hence the casts; they point at
  // literals and must not be written through.
  CAuthTicketAttributes a;
  a.m_dwAttrib1 = 0x11111111;
  // Lengths count the characters without the terminating zero, which is not part of the serialised
  // form.
  a.m_dwTextALen = 3;
  a.m_pTextA = const_cast<char*>("abc");
  a.m_dwAttrib2 = 0x22222222;
  a.m_dwAttrib3 = 0x33333333;
  a.m_dwConfId = 3400;
  a.m_dwSiteID = 12;
  a.m_dwUserId = 7;
  a.m_dwAttrib4 = 0x44444444;
  a.m_cAttrib5 = 0x55;
  a.m_dwTimeStamp = stamp;
  a.m_dwLifeTime = life;
  a.m_cAttrib6 = 0x66;
  a.m_cAttrib7 = 0x77;
  // The length of text B takes a single byte in the serialised form (02), while texts A and C have
  // four-byte lengths.
  a.m_cTextBLen = 2;
  a.m_pTextB = const_cast<char*>("xy");
  a.m_dwAttrib8 = 0x88888888;
  a.m_dwTextCLen = 1;
  a.m_pTextC = const_cast<char*>("z");
  return a;
}

// The head up to the conference id, the conference id, and the rest.
const char kHeadHex[] = "11111111 00000003 616263 00000000 22222222 33333333";
// Starts at the site id, so that a test can put a conference id of 4 or 8 bytes between the head
// and this part.
std::string TailHex(std::uint32_t stamp = kNow, std::uint32_t life = 3600) {
  return "0000000c 00000007 44444444 55" + Hex32(stamp) + Hex32(life) + "66 77 02 7879 88888888 00000001 7a";
}
// With the default arguments this is 23 + 4 + 35 = 62 bytes, a size several tests rely on for
// their padding. 00000d48 is conference id 3400.
Bytes Serial(std::uint32_t stamp = kNow, std::uint32_t life = 3600) {
  return FromHex(std::string(kHeadHex) + "00000d48" + TailHex(stamp, life));
}

// A preferences folder of this test's own, so that tests running side by
// side never see each other's settings.
class OwnPreferences {
 public:
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  // If it fails, folder_ stays empty, which ok() reports, and a test must check that before it
  // goes on.
  OwnPreferences() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mediasess-prefs-XXXXXX";
    if (mkdtemp(pattern.data())) folder_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Keeps a variable that was unset apart from one set to an empty string, so that the
    // destructor can restore either state. The old value is copied because setenv may invalidate
    // the pointer from getenv.
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~OwnPreferences() {
    if (had_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // Removes the folder once the environment no longer points to it. The check keeps an empty
    // path, left by a failed mkdtemp, away from remove_all.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool ok() const { return !folder_.empty(); }

 private:
  std::string folder_, old_;
  bool had_ = false;
};

// Binds the shared ticket fixture to this format, its header type and its record type. The tests
// take Open, Make, f_, header_, attrib_ and lines_ from that base.
class MediaConfTicketTest : public TicketTest<CMediaConfTicketFormat, CAuthTicketFormat, CAuthTicketAttributes> {
 protected:
  MediaConfTicketTest() : TicketTest(kConfig) {}
};

// Fits only a record with the default stamp and lifetime. The string comparisons also show that
// the reader adds a terminating zero to each text, since the serialised bytes have none.
void ExpectRecord(const CAuthTicketAttributes& a) {
  EXPECT_EQ(a.m_dwAttrib1, 0x11111111u);
  EXPECT_STREQ(a.m_pTextA, "abc");
  EXPECT_EQ(a.m_dwReservedLen, 0u);
  EXPECT_EQ(a.m_dwAttrib2, 0x22222222u);
  EXPECT_EQ(a.m_dwAttrib3, 0x33333333u);
  EXPECT_EQ(a.m_dwConfId, 3400u);
  EXPECT_EQ(a.m_dwSiteID, 12u);
  EXPECT_EQ(a.m_dwUserId, 7u);
  EXPECT_EQ(a.m_dwAttrib4, 0x44444444u);
  EXPECT_EQ(a.m_cAttrib5, 0x55);
  EXPECT_EQ(a.m_dwTimeStamp, kNow);
  EXPECT_EQ(a.m_dwLifeTime, 3600u);
  EXPECT_EQ(a.m_cAttrib6, 0x66);
  EXPECT_EQ(a.m_cAttrib7, 0x77);
  EXPECT_STREQ(a.m_pTextB, "xy");
  EXPECT_EQ(a.m_dwAttrib8, 0x88888888u);
  EXPECT_STREQ(a.m_pTextC, "z");
}

TEST_F(MediaConfTicketTest, HandWrittenTicketsOpenToTheirFields) {
  // The helpers seal these tickets, so a mistake made alike in the writer and the reader of the
  // format cannot cancel out. Version byte 7 is sealed and read the version 1 way, and the header
  // still reports it as 7.
  struct Case {
    const char* name;
    std::string text;
    unsigned char version;
  } const cases[] = {
      {"v2", SealV2(PadV2(Serial())), 2},
      {"v1", SealV1(Serial(), kConfig, 1), 1},
      {"v1 byte 7", SealV1(Serial(), kConfig, 7), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(c.text), 0);
    EXPECT_EQ(header_->m_cVersion, c.version);
    EXPECT_EQ(header_->m_dwValue1, 0xA1A2A3A4u);
    EXPECT_EQ(header_->m_dwValue2, 0xB1B2B3B4u);
    ExpectRecord(*attrib_);
    EXPECT_EQ(attrib_->m_dwTrailing, 0u);
    unsigned char version = 0;
    std::string t = c.text;
    // A static call that works on the text alone, without an initialised object or any key.
    ASSERT_EQ(CMediaConfTicketFormat::GetVersion(reinterpret_cast<unsigned char*>(t.data()),
                                                 static_cast<std::uint32_t>(t.size()), version),
              0);
    EXPECT_EQ(version, c.version);
  }
}

TEST_F(MediaConfTicketTest, WritersLayOutTheBytesOfTheFormat) {
  const std::string v2 = Make(2, Record());
  const Opened o2 = OpenV2(v2);
  // The body is 1 flag byte and 16 IV bytes (17), then 62 bytes padded to 64, then a 32-byte HMAC:
  // 113 in total.
  EXPECT_EQ(o2.header, Header(2, 0xA1A2A3A4, 0xB1B2B3B4, 17 + 64 + 32));
  EXPECT_EQ(o2.flag, 1);
  EXPECT_EQ(o2.iv, TestIv());
  // OpenV2 returns the plaintext without its padding, so it is compared with the 62 serialised
  // bytes directly.
  EXPECT_EQ(o2.plain, Serial());
  ASSERT_EQ(Open(v2), 0);
  ExpectRecord(*attrib_);
  unsigned char version = 0;
  std::string t = v2;
  ASSERT_EQ(CMediaConfTicketFormat::GetVersion(reinterpret_cast<unsigned char*>(t.data()),
                                               static_cast<std::uint32_t>(t.size()), version),
            0);
  EXPECT_EQ(version, 2);
  // Changes the flag byte written into later version 2 tickets; the layout stays the same.
  f_.SetEncrypt(5);
  EXPECT_EQ(OpenV2(Make(2, Record())).flag, 5);

  const std::string v1 = Make(7, Record());
  const Opened o1 = OpenV1(v1, kConfig);
  // 62 bytes, their MD5, then 2 bytes of padding.
  EXPECT_EQ(o1.header, Header(7, 0xA1A2A3A4, 0xB1B2B3B4, 80));
  // In version 1 the MD5 lies inside the encrypted part: 62 + 16 = 78, and two bytes of value 2
  // fill the fifth block.
  EXPECT_EQ(o1.plain, Cat(Cat(Serial(), Md5(Serial())), Bytes{2, 2}));
  ASSERT_EQ(Open(v1), 0);
  EXPECT_EQ(header_->m_cVersion, 7);
  ExpectRecord(*attrib_);

  // A 64-bit conference id takes 8 bytes in its place.
  CAuthTicketAttributes a = Record();
  // The id passed as an argument is written instead of m_dwConfId, so the 3400 in the record does
  // not appear in these tickets.
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  Bytes iv = TestIv();
  ASSERT_EQ(f_.EncryptIn64ConfID(2, 0xA1A2A3A4, 0xB1B2B3B4, &a, out, n, 0x0102030405060708ull, iv.data(), 16, 1), 0);
  EXPECT_EQ(OpenV2(std::string(reinterpret_cast<char*>(out), n)).plain,
            FromHex(std::string(kHeadHex) + "0102030405060708" + TailHex()));
  // Version 1 takes no IV from the caller, so null and 0 are accepted here.
  ASSERT_EQ(f_.EncryptIn64ConfID(1, 0xA1A2A3A4, 0xB1B2B3B4, &a, out, n, 0x0102030405060708ull, nullptr, 0, 1), 0);
  const Bytes serial64 = FromHex(std::string(kHeadHex) + "0102030405060708" + TailHex());
  const Bytes plain64 = OpenV1(std::string(reinterpret_cast<char*>(out), n), kConfig).plain;
  // The longer id makes 66 bytes; with 16 for the MD5 that is 82, and 14 bytes of padding lead to
  // 96.
  ASSERT_EQ(plain64.size(), 96u);
  EXPECT_EQ(Bytes(plain64.begin(), plain64.begin() + 66), serial64);
  EXPECT_EQ(Bytes(plain64.begin() + 66, plain64.begin() + 82), Md5(serial64));
}

TEST_F(MediaConfTicketTest, TrailingValueIsWrittenOnlyWhenSet) {
  // Zero means absent: nothing is written for it, and a ticket without the value reads back as 0.
  // A trailing value of 0 can therefore not be told from a missing one.
  for (std::uint32_t trailing : {0u, 0xDEADBEEFu}) {
    CAuthTicketAttributes a = Record();
    a.m_dwTrailing = trailing;
    const std::string text = Make(2, a);
    const Bytes plain = OpenV2(text).plain;
    EXPECT_EQ(plain, trailing ? Cat(Serial(), FromHex("deadbeef")) : Serial());
    ASSERT_EQ(Open(text), 0);
    EXPECT_EQ(attrib_->m_dwTrailing, trailing);
  }
}

TEST_F(MediaConfTicketTest, EveryChangeToFlagIvCiphertextOrMacIsRefused) {
  const Bytes ticket = SealV2Bytes(PadV2(Serial()));
  // The header is 13 bytes: the version, two 4-byte values and the 4-byte body length. Starting at
  // 13 covers the flag, IV, ciphertext and MAC. Neither loop touches byte 0 or bytes 9 to 12,
  // which choose the format and the extent of the body.
  for (std::size_t i = 13; i < ticket.size(); ++i) {
    Bytes bad(ticket);
    bad[i] ^= 0x01;
    EXPECT_EQ(Open(ToBase64(bad)), 30000001) << "byte " << i;
  }
  EXPECT_TRUE(Traced("HMAC mismatch"));
  // The header values lie outside the MAC.
  for (std::size_t i = 1; i < 9; ++i) {
    Bytes changed(ticket);
    changed[i] ^= 0x80;
    EXPECT_EQ(Open(ToBase64(changed)), 0) << "byte " << i;
  }
}

TEST_F(MediaConfTicketTest, MismatchTracesNameNoBytes) {
  // Sealed into the ticket in place of the true MD5. One repeated byte value is easy to find in
  // the traces should they ever print it.
  const Bytes wrong(16, 0xAB);
  EXPECT_EQ(Open(SealV1(Serial(), kConfig, 1, &wrong)), 30000001);
  // Without this flag the test would also pass if nothing had been traced at all.
  bool sawMismatch = false;
  for (const auto& l : lines_) {
    if (l.find("mismatch") != std::string::npos) sawMismatch = true;
    EXPECT_EQ(l.find("lpEncryptOutData["), std::string::npos) << l;
    EXPECT_EQ(l.find("171"), std::string::npos) << l;  // 0xAB
  }
  EXPECT_TRUE(sawMismatch);
}

TEST_F(MediaConfTicketTest, VersionOneTextsAreOfTheStandardAlphabetOnly) {
  // Vary a value until the text holds a character the two alphabets spell
  // differently.
  std::string text;
  // Each new value changes the plaintext and so the Base64 text, until one contains a plus sign or
  // a slash. Without such a character the translation below would change nothing.
  for (std::uint32_t v = 0; text.find_first_of("+/") == std::string::npos; ++v) {
    CAuthTicketAttributes a = Record();
    a.m_dwAttrib1 = v;
    text = Make(1, a);
  }
  // Opens the text unchanged first, so that the later refusal can only come from the changed
  // alphabet.
  ASSERT_EQ(Open(text), 0);
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  EXPECT_EQ(Open(text), 30000001);
}

TEST_F(MediaConfTicketTest, SuffixesAreCutOffAndTheRestMustBeWholeGroups) {
  const std::string text = Make(2, Record());
  for (const char* suffix : {".wav", ".smi", ".sa", ".rm"}) EXPECT_EQ(Open(text + suffix), 0) << suffix;
  // One character less leaves a length that is no multiple of four.
  EXPECT_EQ(Open(text.substr(0, text.size() - 1)), 30000001);
  // The suffix is cut first and the length check applies to what remains, so a suffix of four
  // characters cannot hide the missing one.
  EXPECT_EQ(Open(text.substr(0, text.size() - 1) + ".wav"), 30000001);
  std::string t = text + ".wav";
  EXPECT_EQ(CMediaConfTicketFormat::GetTicketTrimLen(reinterpret_cast<unsigned char*>(t.data()),
                                                     static_cast<std::uint32_t>(t.size())),
            text.size());
  // Shorter than the shortest suffix, so there is nothing to compare and the full length 2 comes
  // back.
  std::string tiny = "rm";
  EXPECT_EQ(CMediaConfTicketFormat::GetTicketTrimLen(reinterpret_cast<unsigned char*>(tiny.data()), 2), 2u);
}

TEST_F(MediaConfTicketTest, BodyLengthMustBeOneTo8191AndPresent) {
  // The cases are length 0, one above the limit, 64 announced with 48 present, and 49 in version
  // 2. The last is just 17 bytes of flag and IV plus 32 of MAC, which leaves no ciphertext. For
  // 8192 the bytes are really there, so the limit itself causes the refusal.
  struct Case {
    unsigned char version;
    std::uint32_t length;
    std::size_t present;
  } const cases[] = {
      {1, 0, 16}, {1, 8192, 8192}, {2, 0, 64}, {2, 8192, 8192}, {1, 64, 48}, {2, 49, 49},
  };
  for (const Case& c : cases) {
    const Bytes ticket = Cat(Header(c.version, 1, 2, c.length), Bytes(c.present, 0x10));
    EXPECT_EQ(Open(ToBase64(ticket)), 30000001) << int(c.version) << " " << c.length;
  }
  EXPECT_TRUE(Traced("m_pAuthTicketFormat->m_dwLength 8192"));
}

TEST_F(MediaConfTicketTest, LifetimeGraceAndClockSkew) {
  // A ticket lives four times its lifetime: 100 allows an age of 400 and refuses 401. For
  // 0x40000001 the product is 0x100000004, which would wrap to 4 in 32 bits and make an age of
  // 1000 look expired. A stamp may lie up to 300 seconds ahead; beyond that the result is
  // 30000001, not the code for expiry.
  struct Case {
    std::uint32_t life;
    std::int64_t age;
    int result;
  } const cases[] = {
      {100, 400, 0},
      {100, 401, 30000008},
      // 4 x lifetime beyond 32 bits: a recent ticket stays valid.
      {0x40000001u, 1000, 0},
      {0, 0, 0},
      {0, 1, 30000008},
      {100, -300, 0},
      {100, -301, 30000001},
  };
  for (const Case& c : cases) {
    // A negative age puts the stamp after kNow, as if the clock of the issuer ran ahead.
    const std::uint32_t stamp = static_cast<std::uint32_t>(kNow - c.age);
    EXPECT_EQ(Open(SealV2(PadV2(Serial(stamp, c.life)))), c.result) << c.life << " " << c.age;
    EXPECT_EQ(Open(SealV1(Serial(stamp, c.life), kConfig)), c.result) << "v1 " << c.life << " " << c.age;
  }
  EXPECT_TRUE(Traced("Ticket Expired"));
}

TEST_F(MediaConfTicketTest, ReservedBlockIsRefused) {
  CAuthTicketAttributes a = Record(kNow - 100000);  // long expired as well
  // A refused block gives the same code as an expired ticket. The stamp is 100000 seconds old,
  // well past 4 x 3600, so the absence of the expiry trace shows that the block is checked before
  // the lifetime.
  a.m_dwReservedLen = 1;
  a.m_pReserved = const_cast<char*>("r");
  EXPECT_EQ(Open(Make(2, a)), 30000008);
  EXPECT_EQ(Open(Make(1, a)), 30000008);
  EXPECT_FALSE(Traced("Ticket Expired"));
}

TEST_F(MediaConfTicketTest, PaddingIsChecked) {
  const Bytes serial = Serial();  // 62 bytes
  // 17 is more than a block, so it cannot be a padding count. The two bytes still complete the 64,
  // which leaves the count as the thing refused.
  Bytes g17 = Cat(serial, Bytes(2, 17));
  // The last byte announces two padding bytes, but the one before it is 1 instead of 2.
  Bytes wrongFill = Cat(serial, Bytes{1, 2});
  EXPECT_EQ(Open(SealV2(g17)), 30000001);
  EXPECT_TRUE(Traced("Error to padding_len"));
  EXPECT_EQ(Open(SealV2(wrongFill)), 30000001);
  EXPECT_TRUE(Traced("padding data is wrong"));
  // 64 bytes ending in text C's length 0: g = 0 removes nothing.
  const Bytes serial64 = FromHex("11111111 00000006 616263646566 00000000 22222222 33333333 00000d48" +
                                 TailHex().substr(0, TailHex().size() - std::strlen("00000001 7a")) + "00000000");
  // Three more characters in text A and no character for text C make 62 + 3 - 1 = 64, whole blocks
  // without PadV2.
  ASSERT_EQ(serial64.size(), 64u);
  ASSERT_EQ(Open(SealV2(serial64)), 0);
  EXPECT_STREQ(attrib_->m_pTextA, "abcdef");
  // A text of length 0 is returned as a null pointer, not as an empty string, so users of the
  // record have to expect null.
  EXPECT_EQ(attrib_->m_pTextC, nullptr);
}

TEST_F(MediaConfTicketTest, CraftedRecordsAreRefusedAtTheirFirstBadField) {
  const std::string tail = TailHex();
  // These records are sealed correctly, so MAC and padding pass and the reader of the fields has
  // to refuse them. The announced lengths are 0x40 = 64 with 3 bytes present, 0xc8 = 200 with 2,
  // and 0xffffffff with 1, where a 32-bit sum of offset and length would wrap.
  struct Case {
    const char* name;
    Bytes plain;
    const char* trace;
  } const cases[] = {
      {"cut after attribute 5", FromHex(std::string(kHeadHex) + "00000d48 0000000c 00000007 44444444 55"),
       "Error to read attribute"},
      {"text A past the end", FromHex("11111111 00000040 616263"), "text length out of range"},
      {"text B past the end",
       FromHex(std::string(kHeadHex) + "00000d48 0000000c 00000007 44444444 55" + Hex32(kNow) +
               "00000e10 66 77 c8 7879"),
       "text length out of range"},
      {"text C of 4 GiB",
       FromHex(std::string(kHeadHex) + "00000d48 0000000c 00000007 44444444 55" + Hex32(kNow) +
               "00000e10 66 77 02 7879 88888888 ffffffff 7a"),
       "text length out of range"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same trace, so lines from an earlier case must not satisfy a later
    // one.
    lines_.clear();
    EXPECT_EQ(Open(SealV2(PadV2(c.plain))), 30000001) << c.name;
    EXPECT_TRUE(Traced(c.trace)) << c.name;
  }
  // Text A of 2048 bytes that are all there: refused for its length.
  lines_.clear();
  // The plaintext is 2107 bytes, and with MD5 and padding the body is 2128. That is far below
  // 8191, so the limit on the body is not what refuses this ticket.
  const Bytes longA = Cat(Cat(FromHex("11111111 00000800"), Bytes(2048, 'a')),
                          FromHex("00000000 22222222 33333333 00000d48" + tail));
  EXPECT_EQ(Open(SealV1(longA, kConfig)), 30000001);
  EXPECT_TRUE(Traced("text length out of range"));
}

TEST_F(MediaConfTicketTest, NullSharedKeyLeavesVersionOneWorking) {
  CMediaConfTicketFormat f;
  // Reports the missing shared key, yet the object stays usable for version 1. A failed Initialize
  // therefore does not mean that later calls fail.
  EXPECT_EQ(f.Initialize(kConfig, nullptr), 30000002);
  CAuthTicketAttributes a = Record();
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  ASSERT_EQ(f.EncryptV1(1, 1, 2, &a, out, n), 0);
  std::string text(reinterpret_cast<char*>(out), n);
  // The ticket written by f is opened by the object of the fixture, which has a shared key;
  // version 1 does not depend on it.
  ASSERT_EQ(Open(text), 0);
  Bytes iv = TestIv();
  EXPECT_EQ(f.EncryptV2(2, 1, 2, &a, out, n, iv.data(), 15, 1), 30000002);
  EXPECT_EQ(f.EncryptV2(2, 1, 2, &a, out, n, nullptr, 16, 1), 30000002);
}

TEST_F(MediaConfTicketTest, WithoutTheBuiltInKeyTextVersionOneIsOff) {
  // Has to exist before Initialize, which looks in the settings when the global key text is null.
  // The fresh folder makes sure that nothing is found there.
  OwnPreferences own;
  ASSERT_TRUE(own.ok());
  g_chHardCodeRN = nullptr;
  CMediaConfTicketFormat f;
  // The missing key text is not an error at this point; it shows later as 30000002 from the
  // version 1 calls.
  ASSERT_EQ(f.Initialize(kConfig, shared_.c_str()), 0);
  CAuthTicketAttributes a = Record();
  unsigned char* out = nullptr;
  std::uint32_t n = 0;
  EXPECT_EQ(f.EncryptV1(1, 1, 2, &a, out, n), 30000002);
  // Sealed by the helper, because f itself can no longer write version 1.
  std::string v1 = SealV1(Serial(), kConfig);
  CAuthTicketFormat* h = nullptr;
  CAuthTicketAttributes* r = nullptr;
  EXPECT_EQ(f.Decrypt(reinterpret_cast<unsigned char*>(v1.data()), static_cast<std::uint32_t>(v1.size()), h, r),
            30000002);
  std::string v2 = SealV2(PadV2(Serial()));
  EXPECT_EQ(f.Decrypt(reinterpret_cast<unsigned char*>(v2.data()), static_cast<std::uint32_t>(v2.size()), h, r), 0);
}

TEST_F(MediaConfTicketTest, BuiltInKeyTextIsReadFromTheSettings) {
  OwnPreferences own;
  ASSERT_TRUE(own.ok());
  g_chHardCodeRN = nullptr;
  platform::Preferences prefs(kMsPreferencesId);
  // Has to come after own and before Initialize: the first sends the setting to the temporary
  // folder, the second reads it.
  ASSERT_TRUE(prefs.SetString(kMsHardCodeRNKey, hard_));
  CMediaConfTicketFormat f;
  ASSERT_EQ(f.Initialize(kConfig, shared_.c_str()), 0);
  // Initialize stores the text it found in the global pointer, so the effect reaches beyond this
  // one object.
  ASSERT_NE(g_chHardCodeRN, nullptr);
  EXPECT_EQ(std::string(g_chHardCodeRN), hard_);
  std::string v1 = SealV1(Serial(), kConfig);
  CAuthTicketFormat* h = nullptr;
  CAuthTicketAttributes* r = nullptr;
  EXPECT_EQ(f.Decrypt(reinterpret_cast<unsigned char*>(v1.data()), static_cast<std::uint32_t>(v1.size()), h, r), 0);
}

TEST_F(MediaConfTicketTest, GetVersionRefusesNullAndBadText) {
  unsigned char version = 0;
  // A null pointer gives 30000002, while text that is no whole Base64 group gives 30000001.
  EXPECT_EQ(CMediaConfTicketFormat::GetVersion(nullptr, 4, version), 30000002);
  std::string bad = "abc";
  EXPECT_EQ(CMediaConfTicketFormat::GetVersion(reinterpret_cast<unsigned char*>(bad.data()), 3, version), 30000001);
}

TEST_F(MediaConfTicketTest, ReferenceCountDeletesAtZero) {
  // The count starts at 0, so the creator has to call AddReference too. The release that returns 0
  // deletes the object, which is why it is made with new and f is not used afterwards.
  auto* f = new CMediaConfTicketFormat;
  EXPECT_EQ(f->AddReference(), 1);
  EXPECT_EQ(f->AddReference(), 2);
  EXPECT_EQ(f->ReleaseReference(), 1);
  EXPECT_EQ(f->ReleaseReference(), 0);  // the sanitizer sees any leak
}

}  // namespace
