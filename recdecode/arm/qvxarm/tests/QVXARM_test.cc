/*
 * Drives the decoder through its conference, session and cache entry points with hand-built
 * blocks, and checks what it reports to a sink. A recording sink turns each callback into one text
 * line, so a test compares a whole list of strings and thereby checks order, arguments and absent
 * calls at once. The decoder keeps state between blocks (key, conference IV, half-received units,
 * pending cache items), so the calls inside a test build on one another and can't be reordered
 * freely. Result codes are checked next to the log, because 0 is returned for dropped or filtered
 * input as well as for reported input.
 */
#include "recdecode/arm/qvxarm/QVXARM.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mediasession/platform/crypto/evp/evp_wrapper.h"
#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/tests/qvxarm_blocks.h"
#include "recdecode/arm/qvxarm/tndcrypt.h"

namespace {

using qvx_testing::Hex;
using namespace qvxarm_blocks;

// The buffer holds two digits and the terminator that snprintf writes. A length of 0 gives an
// empty string, which is why callers that must tell null from empty print "null" themselves.
std::string HexOf(const uint8_t* p, uint32_t n) {
  std::string out;
  char two[3];
  for (uint32_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

// Gives type/id in decimal, so a session id of 0x123456 shows up in the logs as 1193046.
std::string KeyText(const GCC_Session_Key* k) {
  return std::to_string(k->session_type) + "/" + std::to_string(k->session_id);
}

// Only types 6 and 3 show a value, as a number and as hex. Other types stop after the type, as in
// "TND_CONFID_TYPE:2". A type 3 resource whose data is empty still prints its equals sign, as in
// "doc:3=".
std::string Resources(uint16_t count, GCC_Resource** r) {
  std::string out = "[";
  for (uint16_t i = 0; i < count; ++i) {
    if (i) out += ",";
    out += std::string(r[i]->name) + ":" + std::to_string(r[i]->type);
    if (r[i]->type == 6) out += "=" + std::to_string(r[i]->u32_value);
    if (r[i]->type == 3) out += "=" + HexOf(r[i]->data.data, r[i]->data.length);
  }
  return out + "]";
}

// Prints a roster with its empty slots: a null record becomes "-", so [1,3,6,4,-] is five slots
// with the last one unfilled. The pointer to member picks the number that stands for a record,
// which lets node and APE rosters share this code.
template <class Record>
std::string Slots(uint16_t slots, Record** records, uint32_t Record::*id) {
  std::string out = "[";
  for (uint16_t i = 0; i < slots; ++i) {
    if (i) out += ",";
    out += records[i] ? std::to_string(records[i]->*id) : "-";
  }
  return out + "]";
}

// Writes down every call as one line.
class RecordingSink : public IQVXARMSink {
 public:
  std::vector<std::string> log;
  void Add(std::string line) { log.push_back(std::move(line)); }

  void OnConfCreate(const char* id, const char* t1, const char* t2, const char* t3, uint8_t v, uint32_t v1,
                    uint32_t v2, const char* t4, uint16_t n, GCC_Resource** r) override {
    Add(std::string("ConfCreate ") + id + " " + t1 + " " + t2 + " " + t3 + " " + std::to_string(v) + " " +
        std::to_string(v1) + " " + std::to_string(v2) + " " + t4 + " " + Resources(n, r));
  }
  void OnCLin(uint8_t v) override { Add("CLin " + std::to_string(v)); }
  void OnResourceUpdate(uint16_t n, GCC_Resource_Update_Record** r) override {
    // The first record is read only when the count is not zero, so an empty update doesn't touch
    // the array.
    Add("ResourceUpdate " + std::to_string(n) + " " + (n ? std::string(r[0]->resource.name) : ""));
  }
  void OnNodeRoster(uint16_t s, uint16_t e, uint16_t l1, uint16_t l2, GCC_Node_Record** r) override {
    Add("NodeRoster " + std::to_string(s) + " " + std::to_string(e) + " " + std::to_string(l1) + " " +
        std::to_string(l2) + " " + Slots(s, r, &GCC_Node_Record::node_id));
  }
  void OnCHAin(uint32_t v) override { Add("CHAin " + std::to_string(v)); }
  void OnCHAin2(uint32_t v) override { Add("CHAin2 " + std::to_string(v)); }
  void OnCMin(uint32_t v1, uint32_t v2, const uint8_t* d, uint32_t n) override {
    // Null data and data of length 0 are different results here, so null gets its own word.
    Add("CMin " + std::to_string(v1) + " " + std::to_string(v2) + " " + (d ? HexOf(d, n) : "null"));
  }
  void OnSessionResources(GCC_Session_Key* k, uint16_t n, GCC_Resource** r, uint32_t v) override {
    Add("SessionResources " + KeyText(k) + " " + Resources(n, r) + " " + std::to_string(v));
  }
  void OnSCLin(GCC_Session_Key* k, uint16_t v) override { Add("SCLin " + KeyText(k) + " " + std::to_string(v)); }
  void OnSessionResourceUpdate(GCC_Session_Key* k, uint16_t n, GCC_Resource_Update_Record**) override {
    Add("SessionResourceUpdate " + KeyText(k) + " " + std::to_string(n));
  }
  void OnSendData(GCC_Session_Key* k, uint32_t a, uint32_t b, uint8_t c, uint8_t d, const uint8_t* p,
                  uint32_t n) override {
    Add("SendData " + KeyText(k) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
        std::to_string(d) + " " + HexOf(p, n));
  }
  void OnSendDataEx(GCC_Session_Key* k, uint32_t a, uint32_t b, uint8_t c, uint8_t d, const uint8_t* p1, uint32_t n1,
                    const uint8_t* p2, uint32_t n2) override {
    // The second part may be null when a unit has none. Printing "null" keeps that apart from a
    // part that is present but empty.
    Add("SendDataEx " + KeyText(k) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
        " " + std::to_string(d) + " " + HexOf(p1, n1) + " " + (p2 ? HexOf(p2, n2) : "null"));
  }
  void OnApeRoster(GCC_Session_Key* k, uint16_t s, uint16_t e, uint16_t l1, uint16_t l2, GCC_APE_Record** r) override {
    Add("ApeRoster " + KeyText(k) + " " + std::to_string(s) + " " + std::to_string(e) + " " + std::to_string(l1) +
        " " + std::to_string(l2) + " " + Slots(s, r, &GCC_APE_Record::value1));
  }
  void OnCacheData(uint32_t k1, uint32_t k2, const uint8_t* p, uint32_t n) override {
    // Printed as text, not hex, because this callback receives decrypted plaintext and the tests
    // use readable strings for it.
    Add("CacheData " + std::to_string(k1) + " " + std::to_string(k2) + " " + std::string(p, p + n));
  }
  void OnCacheDataEx(CACHE_DATA* item, uint32_t k1, uint32_t k2, uint32_t v1, uint32_t v2, const uint8_t* p,
                     uint32_t n) override {
    // The session key is taken from the item itself, since this callback has no separate key
    // argument.
    Add("CacheDataEx " + KeyText(&item->key) + " " + std::to_string(k1) + " " + std::to_string(k2) + " " +
        std::to_string(v1) + " " + std::to_string(v2) + " " + HexOf(p, n));
  }
};

Bytes Key32() { return Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"); }

// Legacy cache data: the plaintext length, then the fixed-vector cipher.
Bytes LegacyCipher(const std::string& plain, const Bytes& key) {
  // The buffer is sized by the library's own calculation plus 4 bytes for the length, and is cut
  // to the real size after encryption.
  Bytes out(4 + static_cast<size_t>(tnd_AES_calc_encrypt_buf_size(static_cast<int>(plain.size()))));
  const uint32_t n = static_cast<uint32_t>(plain.size());
  // The length goes first, high byte first, and is not encrypted. It counts plaintext bytes, so
  // the reader can cut off the fill of the last block.
  out[0] = static_cast<uint8_t>(n >> 24);
  out[1] = static_cast<uint8_t>(n >> 16);
  out[2] = static_cast<uint8_t>(n >> 8);
  out[3] = static_cast<uint8_t>(n);
  // EXPECT is used because the ASSERT macros return without a value and so don't compile in a
  // function that returns Bytes. The key size is given in bits here, while PaddedCipher passes it
  // in bytes.
  EXPECT_EQ(tnd_AES_encrypt_ex(reinterpret_cast<const uint8_t*>(plain.data()), out.data() + 4, static_cast<int>(n),
                               key.data(), 256),
            TND_OK);
  // Rounds the plaintext up to whole 16-byte blocks: 11 bytes give (11 + 15) / 16 * 16 = 16, so 20
  // bytes with the length in front. A plaintext that is already a multiple of 16 gets no extra
  // block.
  out.resize(4 + (n + 15) / 16 * 16);
  return out;
}

// Builds the cache form used when a conference IV is set. It has no length prefix; the extra 16
// bytes leave room for padding. The call takes the capacity in len and leaves the written size
// there, to which the result is then cut.
Bytes PaddedCipher(const std::string& plain, const Bytes& key, const uint8_t* iv) {
  Bytes out(plain.size() + 16);
  unsigned int len = static_cast<unsigned int>(out.size());
  EXPECT_EQ(tnd_AES_encrypt_xx(reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int>(plain.size()),
                               out.data(), len, key.data(), static_cast<int>(key.size()), iv, 16),
            TND_OK);
  out.resize(len);
  return out;
}

// Gives each test a fresh decoder joined to a recording sink. Results seen through the helpers: 0
// done, 1 no sink, 2 refused, 3 more segments awaited, 4 decryption failed, 200 a block that can't
// be decoded or a sink that threw on the session or cache path.
class QvxArmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateQVXARMInst(&arm_), 0);
    arm_->Init(&sink_);
  }
  // Runs before the fixture's members are destroyed, so sink_ outlives the decoder that points to
  // it. It also runs when SetUp fails, in which case arm_ may still be null.
  void TearDown() override { DeleteQVXARMInst(arm_); }
  // The tests read state such as pending_units() and conference_iv() through the concrete class.
  CQVXARM& Arm() { return *static_cast<CQVXARM*>(arm_); }
  int Conf(const Bytes& b) { return arm_->HandlConfeData(b.data(), static_cast<uint32_t>(b.size())); }
  // The key is passed by reference because the decoder writes the session id it finds in the block
  // back into it.
  int Session(const Bytes& b, GCC_Session_Key& key) {
    return arm_->HandleSessionData(key, b.data(), static_cast<uint32_t>(b.size()));
  }
  int Cache(const Bytes& b) { return arm_->HandleCacheData(b.data(), static_cast<uint32_t>(b.size())); }

  IQVXARM* arm_ = nullptr;
  RecordingSink sink_;
};

// Plays one whole conference. The create block and the key must come before the encrypted cache
// record near the end, which needs both the IV and the key.
TEST_F(QvxArmTest, ConferenceRecordingGivesTheExactCallLog) {
  const Bytes key = Key32();
  // The spaces around abc are deliberate: the chain below is keyed with the three letters alone,
  // so the decoder has to trim the element's text.
  const std::string random = "<x><random_string1> abc </random_string1></x>";
  EXPECT_EQ(Conf(Create(1048, V(Resource("randomstrings", 3, TextBytes(random))))), 0);
  // The IV is T3 of the HMAC chain over "abc", computed here on its own.
  uint8_t t1[32], t2[32], t3[32];
  const auto* k = reinterpret_cast<const uint8_t*>("abc");
  ASSERT_TRUE(evpwrap::HmacSha256(k, 3, reinterpret_cast<const uint8_t*>("1"), 1, t1));
  // Each later round hashes the previous digest followed by its own ASCII digit: T2 covers T1 then
  // "2", and T3 covers T2 then "3". The first round has only "1".
  Bytes m(t1, t1 + 32);
  m.push_back('2');
  ASSERT_TRUE(evpwrap::HmacSha256(k, 3, m.data(), m.size(), t2));
  m.assign(t2, t2 + 32);
  m.push_back('3');
  ASSERT_TRUE(evpwrap::HmacSha256(k, 3, m.data(), m.size(), t3));
  ASSERT_TRUE(Arm().iv_present());
  // Only the first 16 of the 32 digest bytes become the IV.
  EXPECT_EQ(Bytes(Arm().conference_iv(), Arm().conference_iv() + 16), Bytes(t3, t3 + 16));
  EXPECT_EQ(Conf(CKey(key)), 0);
  EXPECT_EQ(Arm().key_length(), 32u);

  EXPECT_EQ(Conf(Roster17(0x10, Node(5, false))), 0);  // update kind 0
  // Node 2 is flagged and therefore left out. The report still has five slots for the five nodes
  // given, with four filled in list order (1, 3, 6, 4) and the freed slot null at the end.
  EXPECT_EQ(Conf(Roster18(V(Node(1, false), Node(2, true)), V(Node(3, false), Node(6, false)), V(Node(4, false)))), 0);
  // A session of type 5 isn't reported when it is created. Its resources are kept until a notify
  // arrives, so the log has no SessionResources line for 5/1 before the one with the timestamps,
  // whereas 2/7 is reported at once.
  const GCC_Session_Key collected{5, 1};
  EXPECT_EQ(Conf(SessionCreate(collected, V(Resource("doc", 3, Hex("0102"))), 8)), 0);
  EXPECT_EQ(Conf(SessionCreate({2, 7}, V(Resource("chat", 6)), 8)), 0);
  // The all-zero key selects the conference-wide callback; the next call, with a real key, gives
  // the session one.
  EXPECT_EQ(Conf(Rrs({0, 0})), 0);
  EXPECT_EQ(Conf(Rrs({2, 7})), 0);
  // The two numbers are placed in front of the kept resources as timestamp_low and
  // timestamp_hight. The second notify still lists "doc", but with empty data.
  EXPECT_EQ(Conf(Notify(collected, 1000, 2000)), 0);
  EXPECT_EQ(Conf(Notify(collected, 1001, 2001)), 0);  // the values are gone now
  EXPECT_EQ(Conf(SessionClose(collected)), 0);         // not in the map any more: reported
  EXPECT_EQ(Conf(SessionClose({2, 7})), 0);

  GCC_Session_Key session{3, 0};
  // In the first argument 0x80 marks the beginning of a unit and 0x40 its end, so 0xC0 is a unit
  // complete in one segment. The second argument is the total announced by the beginning.
  EXPECT_EQ(Session(SendData(0xC0, 2, Hex("0a0b")), session), 0);
  EXPECT_EQ(session.session_id, 0x123456u);
  EXPECT_EQ(Session(SendData(0x80, 4, Hex("0102")), session), 3);
  // An end segment passes 0 as its total, because the 4 announced by the beginning still holds:
  // two bytes and two bytes complete it.
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("0304")), session), 0);
  // The two parts have separate totals, 3 and 1. Part 1 is filled across both segments (11, then
  // 2233), while part 2 arrives wholly in the second.
  EXPECT_EQ(Session(SendDataEx(0x80, 3, 1, Hex("11"), Hex("")), session), 3);
  EXPECT_EQ(Session(SendDataEx(0x40, 0, 0, Hex("2233"), Hex("44")), session), 0);
  // One container block leads to two reports, the last two SendDataEx lines below. The second of
  // them has no part 2 and so prints null.
  EXPECT_EQ(Session(Container(), session), 0);

  EXPECT_EQ(Session(CacheEx(9, 0x80, 4, Hex("aabb")), session), 3);
  EXPECT_EQ(Session(CacheEx(9, 0x40, 0, Hex("ccdd")), session), 0);
  const Bytes cipher = PaddedCipher("cached!", key, Arm().conference_iv());
  EXPECT_EQ(Cache(CacheRecord(4, 0xC0, static_cast<uint32_t>(cipher.size()), cipher)), 0);

  // The TND_CONFID_TYPE entry is not among the resources handed to Create above, and it is absent
  // from the create blocks made with 48 in the other tests.
  const std::vector<std::string> expected = {
      "ConfCreate conf-9 t1 t2 t3 4 5 6 t4 [randomstrings:3=" + HexOf(TextBytes(random).data(), random.size()) +
          ",TND_CONFID_TYPE:2]",
      "NodeRoster 1 1 1 0 [5]",
      "NodeRoster 5 4 1 2 [1,3,6,4,-]",
      "SessionResources 2/7 [chat:6=0] 8",
      "ResourceUpdate 1 r",
      "SessionResourceUpdate 2/7 1",
      "SessionResources 5/1 [timestamp_low:6=1000,timestamp_hight:6=2000,doc:3=0102] 0",
      "SessionResources 5/1 [timestamp_low:6=1001,timestamp_hight:6=2001,doc:3=] 0",
      "SCLin 5/1 9",
      "SCLin 2/7 9",
      "SendData 3/1193046 10 20 52 1 0a0b",
      "SendData 3/1193046 10 20 52 1 01020304",
      "SendDataEx 3/77 11 21 5 2 112233 44",
      "SendDataEx 3/77 11 21 5 2 aaaa bb",
      "SendDataEx 3/77 11 21 5 2 cc null",
      "CacheDataEx 3/55 1 9 100 200 aabbccdd",
      "CacheData 1 4 cached!",
  };
  EXPECT_EQ(sink_.log, expected);
  // Confirms that completed units and items were also removed from the decoder, not just reported.
  EXPECT_EQ(Arm().pending_units(), 0u);
  EXPECT_EQ(Arm().pending_cache_items(), 0u);
}

// Switches the decoder between its two cache forms. The create block decides: with an IV the
// padded form is expected, without one the legacy form.
TEST_F(QvxArmTest, CacheItemsDecryptInBothModesAndAWrongOrShortKeyGivesFour) {
  const Bytes key = Key32();
  // Legacy: no conference IV.
  EXPECT_EQ(Conf(Create(48, {})), 0);
  EXPECT_FALSE(Arm().iv_present());
  EXPECT_EQ(Cache(CacheRecord(1, 0xC0, 0, {})), 2);  // a begin of total 0
  EXPECT_EQ(Conf(CKey(key)), 0);
  // Split below after 10 bytes, which is the 4-byte length and 6 bytes of the first cipher block.
  // The item can therefore be decrypted only after it has been put together.
  const Bytes legacy = LegacyCipher("legacy item, 25 bytes ok", key);
  // Two records back to back: begin and end of one item.
  Bytes two = CacheRecord(1, 0x80, static_cast<uint32_t>(legacy.size()), Bytes(legacy.begin(), legacy.begin() + 10));
  const Bytes end = CacheRecord(1, 0x40, 0, Bytes(legacy.begin() + 10, legacy.end()));
  two.insert(two.end(), end.begin(), end.end());
  // The first record alone would leave the item waiting, yet the run goes on to the next record
  // and returns 0 from the last.
  EXPECT_EQ(Cache(two), 0);
  // Under a conference IV given as such.
  const Bytes ivec = Hex("0f0e0d0c0b0a09080706050403020100");
  // A new create block replaces the IV but keeps the key: the next item decrypts without another
  // key block.
  EXPECT_EQ(Conf(Create(48, V(Resource("GCC_CONF_AES_IVEC", 3, ivec)))), 0);
  const Bytes padded = PaddedCipher("padded item", key, ivec.data());
  EXPECT_EQ(Cache(CacheRecord(2, 0xC0, static_cast<uint32_t>(padded.size()), padded)), 0);
  const Bytes wrong = PaddedCipher("padded item", Bytes(32, 0x77), ivec.data());
  // The failed item leaves no line in the log; the result code is the only sign of it.
  EXPECT_EQ(Cache(CacheRecord(3, 0xC0, static_cast<uint32_t>(wrong.size()), wrong)), 4);
  // A 16-byte key: AES-128 under the IV, but too short for the legacy form.
  const Bytes short_key(key.begin(), key.begin() + 16);
  EXPECT_EQ(Conf(CKey(short_key)), 0);
  const Bytes padded128 = PaddedCipher("aes-128", short_key, ivec.data());
  EXPECT_EQ(Cache(CacheRecord(4, 0xC0, static_cast<uint32_t>(padded128.size()), padded128)), 0);
  EXPECT_EQ(Conf(Create(48, {})), 0);  // back to the legacy form
  // Encrypted with the full 32-byte key, while the decoder now holds only 16 bytes, so it has to
  // refuse the item before or during decryption.
  const Bytes legacy_short = LegacyCipher("needs 32 bytes", key);
  EXPECT_EQ(Cache(CacheRecord(5, 0xC0, static_cast<uint32_t>(legacy_short.size()), legacy_short)), 4);
  const std::vector<std::string> expected = {
      "ConfCreate 77 t1 t2 t3 4 5 6 t4 []", "CacheData 1 1 legacy item, 25 bytes ok",
      "ConfCreate 77 t1 t2 t3 4 5 6 t4 [GCC_CONF_AES_IVEC:3=0f0e0d0c0b0a09080706050403020100]",
      "CacheData 1 2 padded item", "CacheData 1 4 aes-128", "ConfCreate 77 t1 t2 t3 4 5 6 t4 []"};
  EXPECT_EQ(sink_.log, expected);
}

// The rows run in table order on one decoder and share one session key, so IV, key and session id
// carry over from row to row. Add a row with that in mind: the checks after the loop depend on the
// last accepted session block and on no row storing a key.
TEST_F(QvxArmTest, EdgeCases) {
  const Bytes ivec(16, 0x33);
  const Bytes iv15(15, 0x44);
  const std::string random = "<random_string1>k</random_string1>";
  GCC_Session_Key session{3, 0};
  struct Case {
    const char* what;
    std::function<int()> run;
    int result;
    std::vector<std::string> log;
  };
  // Uses the body type of a key block under kind 34. The result must be 2, and the key length is
  // checked after the loop to show that the 32 bytes were not kept.
  auto ck34 = [] {
    auto* body = new GCC_Pdu_CKey();
    const Bytes key(32, 1);
    body->key_bytes.assign(key.data(), 32);
    return Conference(34, body);
  };
  // The second and third values become the session key, printed as 4/44. The flag sits in the
  // record's value2, and a flagged record suppresses the whole report because it is the only one.
  auto ape26 = [](uint8_t update, bool flagged) {
    auto* body = new GCC_Pdu_ARUrq();
    body->value1 = update;
    body->value2 = 4;
    body->value3 = 44;
    body->record.value1 = 9;
    body->record.value2 = flagged ? 1 : 0;
    return Conference(26, body);
  };
  const Case cases[] = {
      {"kind 34", [&] { return Conf(ck34()); }, 2, {}},
      {"kind 17, update kind 3", [&] { return Conf(Roster17(3, Node(5, false))); }, 0, {}},
      {"kind 17, update kind 2", [&] { return Conf(Roster17(0x22, Node(5, false))); }, 0, {"NodeRoster 1 1 0 0 [5]"}},
      {"kind 17, flagged", [&] { return Conf(Roster17(1, Node(5, true))); }, 0, {}},
      {"kind 18, all flagged", [&] { return Conf(Roster18(V(Node(1, true)), V(Node(2, true)), {})); }, 0,
       {"NodeRoster 2 0 0 0 [-,-]"}},
      {"kind 18, empty", [&] { return Conf(Roster18({}, {}, {})); }, 0, {}},
      {"kind 26", [&] { return Conf(ape26(1, false)); }, 0, {"ApeRoster 4/44 1 1 0 1 [9]"}},
      {"kind 26, flagged", [&] { return Conf(ape26(1, true)); }, 0, {}},
      {"15-byte IVEC, then randomstrings",
       [&] {
         // The IV resource is one byte too short to be used. It comes first so that the row shows
         // the decoder going on to derive an IV from the random string.
         return Conf(Create(48, V(Resource("GCC_CONF_AES_IVEC", 3, iv15), Resource("randomstrings", 3, TextBytes(random)))));
       },
       0, {"ConfCreate"}},
      {"IVEC wins over randomstrings",
       [&] {
         // The usable IV stands between two random strings, so neither the first nor the last
         // resource wins by position alone.
         return Conf(Create(48, V(Resource("randomstrings", 3, TextBytes(random)), Resource("GCC_CONF_AES_IVEC", 3, ivec),
                                 Resource("randomstrings", 3, TextBytes("<random_string1>z</random_string1>")))));
       },
       0, {"ConfCreate"}},
      {"continuation with nothing pending", [&] { return Session(SendData(0x00, 0, Hex("01")), session); }, 2, {}},
      {"begin of total 0", [&] { return Session(SendData(0x80, 0, Hex("01")), session); }, 2, {}},
      {"begin above the cap", [&] { return Session(SendData(0x80, CQVXARM::kMaxUnitBytes + 1, Hex("01")), session); },
       2, {}},
      {"session type mismatch", [&] { return Session(SendData(0xC0, 1, Hex("01"), 4), session); }, 2, {}},
      {"part 2 a single non-zero byte", [&] { return Session(SendDataEx(0xC0, 1, 1, Hex("07"), Hex("01")), session); },
       0, {"SendDataEx 3/77 11 21 5 2 07 01"}},
      {"unknown session type", [&] { return Session(Typed(99, Hex("00")), session); }, 2, {}},
      {"cut block", [&] { return Session(Typed(100, Hex("00 0003")), session); }, 200, {}},
      {"notify with nothing collected", [&] { return Conf(Notify({5, 2}, 1, 2)); }, 0,
       {"SessionResources 5/2 [timestamp_low:6=1,timestamp_hight:6=2] 0"}},
      {"notify of another type", [&] { return Conf(Notify({4, 2}, 1, 2)); }, 0, {}},
  };
  for (const Case& c : cases) {
    // Clears the lines of the previous row, so each row's list holds its own calls only.
    sink_.log.clear();
    EXPECT_EQ(c.run(), c.result) << c.what;
    std::vector<std::string> got = sink_.log;
    for (std::string& line : got) {
      // Only the fact of the call matters in these rows, so the line is cut to its name; the IV is
      // checked separately below.
      if (line.rfind("ConfCreate", 0) == 0) line = "ConfCreate";
    }
    EXPECT_EQ(got, c.log) << c.what;
    if (std::string(c.what) == "15-byte IVEC, then randomstrings") {
      EXPECT_TRUE(Arm().iv_present());
      EXPECT_NE(Bytes(Arm().conference_iv(), Arm().conference_iv() + 16), Bytes(16, 0x44));
    }
    if (std::string(c.what) == "IVEC wins over randomstrings") {
      EXPECT_EQ(Bytes(Arm().conference_iv(), Arm().conference_iv() + 16), ivec);
    }
  }
  EXPECT_EQ(session.session_id, 77u);  // from the last block accepted; the refused ones left it
  EXPECT_EQ(Arm().key_length(), 0u);         // kind 34 stored nothing
}

// A second beginning for the same unit replaces the first: 0102 is lost, and the new total of 3 is
// met by 09 and 0807. The pending count stays at 1 in between.
TEST_F(QvxArmTest, TheFirstOfTwoEqualBeginsIsDroppedAndAShortUnitIsNotReported) {
  GCC_Session_Key session{3, 0};
  EXPECT_EQ(Session(SendData(0x80, 4, Hex("0102")), session), 3);
  EXPECT_EQ(Session(SendData(0x80, 3, Hex("09")), session), 3);
  EXPECT_EQ(Arm().pending_units(), 1u);
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("0807")), session), 0);
  EXPECT_EQ(sink_.log, std::vector<std::string>{"SendData 3/1193046 10 20 52 1 090807"});
  EXPECT_EQ(Session(SendData(0x80, 4, Hex("01")), session), 3);
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("02")), session), 0);  // two of four bytes: dropped
  // Total 2, but one byte and then two bytes make 3. The unit is dropped at once, without waiting
  // for an end segment, and the result is still 0.
  EXPECT_EQ(Session(SendData(0x80, 2, Hex("01")), session), 3);
  EXPECT_EQ(Session(SendData(0x00, 0, Hex("0203")), session), 0);  // overflows: dropped
  EXPECT_EQ(Arm().pending_units(), 0u);
  EXPECT_EQ(sink_.log.size(), 1u);
  // Units that differ in C alone are two units.
  EXPECT_EQ(Session(SendData(0x80, 1, {}, 3, 10, 0x0101), session), 3);
  EXPECT_EQ(Session(SendData(0x80, 1, {}, 3, 10, 0x0202), session), 3);
  EXPECT_EQ(Arm().pending_units(), 2u);
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("05"), 3, 10, 0x0101), session), 0);
  EXPECT_EQ(sink_.log.back(), "SendData 3/1193046 10 20 1 1 05");
  EXPECT_EQ(Arm().pending_units(), 1u);
}

// Only part 1 has to be complete here. A shortfall in part 2 is reported at its announced length
// with zeros at the end, unlike the one-part unit in the test above, which is dropped when short.
TEST_F(QvxArmTest, TwoPartUnitShowsZerosWherePartTwoWasNotFilled) {
  GCC_Session_Key session{3, 0};
  // Part 1 complete, part 2 one byte of three: reported, the rest zero.
  EXPECT_EQ(Session(SendDataEx(0x80, 2, 3, Hex("aa"), Hex("bb")), session), 3);
  EXPECT_EQ(Session(SendDataEx(0x40, 0, 0, Hex("cc"), {}), session), 0);
  // A large part 2 left empty: none of its old heap bytes show.
  EXPECT_EQ(Session(SendDataEx(0x80, 1, 4096, Hex("dd"), {}), session), 3);
  EXPECT_EQ(Session(SendDataEx(0x40, 0, 0, {}, {}), session), 0);
  ASSERT_EQ(sink_.log.size(), 2u);
  EXPECT_EQ(sink_.log[0], "SendDataEx 3/77 11 21 5 2 aacc bb0000");
  // 4096 announced bytes give 8192 hex digits.
  EXPECT_EQ(sink_.log[1], "SendDataEx 3/77 11 21 5 2 dd " + std::string(8192, '0'));
}

// The decoder must not let fields of one block leak into the next, and a block that fails to
// decode must not disturb what is pending.
TEST_F(QvxArmTest, ReusedSessionPdusReadEachBlockAfresh) {
  GCC_Session_Key session{3, 0};
  // A cut block between two segments leaves the unit as it was.
  EXPECT_EQ(Session(SendData(0x80, 4, Hex("0102")), session), 3);
  EXPECT_EQ(Session(Typed(100, Hex("00 0003")), session), 200);
  EXPECT_EQ(Session(SendData(0x00, 0, Hex("03")), session), 3);
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("04")), session), 0);
  // A cache segment with a status reads no flags and no data: it is a
  // continuation that adds nothing, not a second begin of the item.
  EXPECT_EQ(Session(CacheEx(9, 0x80, 4, Hex("aabb")), session), 3);
  // Were this taken as a beginning, it would replace the item and lose aabb. The final line
  // aabbccdd shows that neither the earlier data nor the total of 4 changed.
  EXPECT_EQ(Session(CacheEx(9, 0x80, 4, Hex("eeee"), 1), session), 3);
  EXPECT_EQ(Session(CacheEx(9, 0x40, 0, Hex("ccdd")), session), 0);
  EXPECT_EQ(sink_.log, (std::vector<std::string>{"SendData 3/1193046 10 20 52 1 01020304",
                                                 "CacheDataEx 3/55 1 9 100 200 aabbccdd"}));
}

// A sink that hands the decoder another block from inside its first report.
class ReentrantSink : public RecordingSink {
 public:
  IQVXARM* arm = nullptr;
  // Stays at -1 if the nested call never happens, so the test can't pass by accident.
  int inner_result = -1;
  void OnSendData(GCC_Session_Key* k, uint32_t a, uint32_t b, uint8_t c, uint8_t d, const uint8_t* p,
                  uint32_t n) override {
    RecordingSink::OnSendData(k, a, b, c, d, p, n);
    // Clears the pointer before the nested call. That call leads to this method again, and with
    // the pointer still set it would recurse without end.
    if (IQVXARM* again = std::exchange(arm, nullptr)) {
      const Bytes inner = SendData(0xC0, 1, Hex("ee"));
      // A key of its own, because the decoder writes to the key it is given and the outer call is
      // still using its own.
      GCC_Session_Key key{3, 0};
      inner_result = again->HandleSessionData(key, inner.data(), static_cast<uint32_t>(inner.size()));
    }
  }
};

// The inner block has the same identifying values as the unit being reported (10 20 52 1), so the
// decoder's store of pending units changes while the outer report is still running.
TEST_F(QvxArmTest, ASinkMayHandTheDecoderABlockFromItsReport) {
  ReentrantSink reentrant;
  reentrant.arm = arm_;
  // Replaces the fixture's sink. The local sink is gone before TearDown deletes the decoder, so
  // deleting must not report anything.
  arm_->Init(&reentrant);
  GCC_Session_Key session{3, 0};
  EXPECT_EQ(Session(SendData(0x80, 2, Hex("01")), session), 3);
  EXPECT_EQ(Session(SendData(0x40, 0, Hex("02")), session), 0);
  EXPECT_EQ(reentrant.inner_result, 0);
  EXPECT_EQ(reentrant.log,
            (std::vector<std::string>{"SendData 3/1193046 10 20 52 1 0102", "SendData 3/1193046 10 20 52 1 ee"}));
  EXPECT_EQ(Arm().pending_units(), 0u);
}

// A refused record ends the run and its code is returned. This differs from a record that merely
// waits for more, after which the run continues.
TEST_F(QvxArmTest, CacheRunStopsAtTheFirstFailingRecord) {
  Bytes run = CacheRecord(7, 0x00, 0, Hex("01"));  // continuation of nothing: 2
  const Bytes next = CacheRecord(8, 0x80, 2, Hex("01"));
  run.insert(run.end(), next.begin(), next.end());
  EXPECT_EQ(Cache(run), 2);
  EXPECT_EQ(Arm().pending_cache_items(), 0u);  // the second was not looked at
  EXPECT_EQ(Cache(Hex("00 01")), 200);
  // An empty run is accepted, while the session entry point refuses a length of 0.
  EXPECT_EQ(Cache({}), 0);
  // Announced totals above the cap are refused on both cache paths.
  EXPECT_EQ(Cache(CacheRecord(9, 0x80, CQVXARM::kMaxUnitBytes + 1, Hex("01"))), 2);
  GCC_Session_Key session{3, 0};
  EXPECT_EQ(Session(CacheEx(9, 0x80, CQVXARM::kMaxUnitBytes + 1, Hex("01")), session), 2);
  // Exactly the cap is still accepted, so the limit is inclusive. This is the one item left
  // pending below.
  EXPECT_EQ(Session(CacheEx(9, 0x80, CQVXARM::kMaxUnitBytes, Hex("01")), session), 3);
  EXPECT_EQ(Arm().pending_cache_items(), 1u);
}

// A sink that throws from every report.
class ThrowingSink : public RecordingSink {
 public:
  void OnSendData(GCC_Session_Key*, uint32_t, uint32_t, uint8_t, uint8_t, const uint8_t*, uint32_t) override {
    throw 7;
  }
  void OnCacheData(uint32_t, uint32_t, const uint8_t*, uint32_t) override { throw std::runtime_error("sink"); }
  void OnCLin(uint8_t) override { throw 8; }
};

// On the two guarded paths a throw becomes result 200, and work done before it stays done: the
// session id is already set and the cache item already removed.
TEST_F(QvxArmTest, ThrowsOfTheSinkAreCaughtOnTheSessionAndCachePathsOnly) {
  ThrowingSink throwing;
  arm_->Init(&throwing);
  GCC_Session_Key session{3, 0};
  EXPECT_EQ(Session(SendData(0xC0, 2, Hex("0a0b")), session), 200);
  EXPECT_EQ(session.session_id, 0x123456u);  // changed before the sink threw
  const Bytes key = Key32();
  EXPECT_EQ(Conf(CKey(key)), 0);
  // No create block was sent in this test, so there is no IV and the legacy form applies.
  const Bytes legacy = LegacyCipher("thrown away", key);
  EXPECT_EQ(Cache(CacheRecord(1, 0xC0, static_cast<uint32_t>(legacy.size()), legacy)), 200);
  EXPECT_EQ(Arm().pending_cache_items(), 0u);
  // Conference blocks guard only their decoding.
  const Bytes clin = Hex("00000000 0006 01");
  // The integer from OnCLin leaves the decoder unchanged, so a caller of the conference path has
  // to handle exceptions of its own sink.
  EXPECT_THROW(Conf(clin), int);
}

// The order of the checks shows in the results: without a sink, valid data gives 1, yet an empty
// cache run still gives 0 because there is nothing to report.
TEST_F(QvxArmTest, EntryPointsRefuseMissingArgumentsAndSink) {
  IQVXARM* bare = nullptr;
  ASSERT_EQ(CreateQVXARMInst(&bare), 0);
  const Bytes block = Roster17(0, Node(1, false));
  GCC_Session_Key key{3, 0};
  EXPECT_EQ(bare->HandlConfeData(block.data(), static_cast<uint32_t>(block.size())), 1);
  EXPECT_EQ(bare->HandleSessionData(key, block.data(), static_cast<uint32_t>(block.size())), 1);
  EXPECT_EQ(bare->HandleCacheData(block.data(), static_cast<uint32_t>(block.size())), 1);
  EXPECT_EQ(bare->HandleCacheData(nullptr, 0), 0);
  DeleteQVXARMInst(bare);
  DeleteQVXARMInst(nullptr);
  EXPECT_EQ(CreateQVXARMInst(nullptr), 2);
  // With a sink in place, null data or a length of 0 gives 2, even if the other argument is valid.
  EXPECT_EQ(arm_->HandlConfeData(nullptr, 3), 2);
  EXPECT_EQ(arm_->HandleSessionData(key, block.data(), 0), 2);
  EXPECT_EQ(Conf(Hex("00000000 0006")), 200);  // a CLin without its byte
  EXPECT_EQ(Conf(Hex("00000000 0007 00000001 0002")), 2);  // a kind the decoder does not report
}

}  // namespace
