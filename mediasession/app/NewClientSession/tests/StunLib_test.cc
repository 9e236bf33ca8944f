/*
 * Checks the STUN and TURN message code byte by byte: decoding, encoding, integrity, fingerprint
 * and the small helpers around them. Published RFC 5769 messages serve as fixed points in both
 * directions, and hand-built messages probe lengths, limits and padding. Messages are filled in or
 * read through a zeroed StunMessage, whose has-flags say which attributes are present. Several
 * tests copy a message to a heap block of its exact size, so that a memory checker notices a
 * single byte read or written too far. One test exchanges real datagrams with a small Python
 * server on loopback.
 */
#include "mediasession/app/NewClientSession/StunLib.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "platform/base/testing/python_peer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qvx_testing::Hex;

const char kPassword[] = "VOgYmcXo6WrTqBz/QlBxDz";
const std::uint8_t* Key() { return reinterpret_cast<const std::uint8_t*>(kPassword); }
// sizeof counts the terminating zero, which is not part of the HMAC key: 23 - 1 = 22 bytes. With
// the zero included, the published signatures would not match.
const std::uint32_t kKeyLen = sizeof kPassword - 1;

// RFC 5769, sections 2.1 to 2.3.
const Bytes kRequest = Hex(
    "00 01 00 58 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 10 53 54 55 4e 20 74 65 73 74 20 63 6c 69 65 6e 74"
    "00 24 00 04 6e 00 01 ff"
    "80 29 00 08 93 2f f9 b1 51 26 3b 36"
    "00 06 00 09 65 76 74 6a 3a 68 36 76 59 20 20 20"
    "00 08 00 14 9a ea a7 0c bf d8 cb 56 78 1e f2 b5 b2 d3 f2 49 c1 b5 71 a2"
    "80 28 00 04 e5 7a 3b cf");
// The header length 0x3c is 60: software 16, address 12, integrity 24 and fingerprint 8. The text
// is 11 bytes long and padded with a space, and since the signature covers the padding, that byte
// matters.
const Bytes kResponse4 = Hex(
    "01 01 00 3c 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
    "00 20 00 08 00 01 a1 47 e1 12 a6 43"
    "00 08 00 14 2b 91 f5 99 fd 9e 90 c3 8c 74 89 f9 2a f9 ba 53 f0 6b e7 d7"
    "80 28 00 04 c0 7d 4c 96");
// An IPv6 address is masked with the cookie followed by the transaction id, so decoding it also
// depends on the id: 01 13 a9 fa XOR 21 12 a4 42 gives 20 01 0d b8.
const Bytes kResponse6 = Hex(
    "01 01 00 48 21 12 a4 42 b7 e7 a7 01 bc 34 d6 86 fa 87 df ae"
    "80 22 00 0b 74 65 73 74 20 76 65 63 74 6f 72 20"
    "00 20 00 14 00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9"
    "00 08 00 14 a3 82 95 4e 4b e6 7b f1 17 84 c9 7c 82 92 c2 75 bf e3 ed 41"
    "80 28 00 04 c8 fb 0b 4c");
const Bytes kRfcId = Hex("b7 e7 a7 01 bc 34 d6 86 fa 87 df ae");
// RFC 5769, section 2.4: a request signed with a long-term credential
// (user "\u30de\u30c8\u30ea\u30c3\u30af\u30b9", realm "example.org",
// password "TheMatrIX").
const Bytes kLongTermRequest = Hex(
    "00 01 00 60 21 12 a4 42 78 ad 34 33 c6 ad 72 c0 29 da 41 2e"
    "00 06 00 12 e3 83 9e e3 83 88 e3 83 aa e3 83 83 e3 82 af e3 82 b9 00 00"
    "00 15 00 1c 66 2f 2f 34 39 39 6b 39 35 34 64 36 4f 4c 33 34 6f 4c 39 46 53 54 76 79 36 34 73 41"
    "00 14 00 0b 65 78 61 6d 70 6c 65 2e 6f 72 67 00"
    "00 08 00 14 f6 70 24 65 6d d6 4a 3e 02 b8 e0 71 2e 85 c9 a2 8c a8 96 66");

// Zeroing clears the has-flags, so an attribute that a test does not set stays out of the encoded
// message, and one the decoder did not see reads as absent.
std::unique_ptr<StunMessage> Fresh() {
  auto m = std::make_unique<StunMessage>();
  std::memset(m.get(), 0, sizeof *m);
  return m;
}

// Returns null when the decoder refuses the bytes, so callers test the pointer before reading
// fields. The list of unknown attributes is optional.
std::unique_ptr<StunMessage> Decode(const Bytes& b, StunAtrUnknown* unknowns = nullptr) {
  auto m = Fresh();
  if (!stunlib_DecodeMessage(b.data(), static_cast<std::uint32_t>(b.size()), m.get(), unknowns, nullptr))
    return nullptr;
  return m;
}

TEST(StunLib, Rfc5769VectorsDecodeAndPassTheirChecks) {
  for (const Bytes* v : {&kRequest, &kResponse4, &kResponse6}) {
    auto m = Decode(*v);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(stunlib_checkIntegrity(v->data(), static_cast<std::uint32_t>(v->size()), m.get(), Key(), kKeyLen));
    // The length passed stops before the last 4 bytes, which hold the CRC itself. For the request
    // that is 108 - 4 = 104.
    EXPECT_TRUE(stunlib_checkFingerPrint(v->data(), static_cast<std::uint32_t>(v->size() - 4)));
    EXPECT_EQ(Bytes(m->msgHdr.id, m->msgHdr.id + 12), kRfcId);
    // A wrong password fails.
    EXPECT_FALSE(stunlib_checkIntegrity(v->data(), static_cast<std::uint32_t>(v->size()), m.get(),
                                        reinterpret_cast<const std::uint8_t*>("x"), 1));
  }
  auto req = Decode(kRequest);
  EXPECT_EQ(std::string(req->username.value, req->username.sizeValue), "evtj:h6vY");
  EXPECT_EQ(std::string(req->software.value, req->software.sizeValue), "STUN test client");
  EXPECT_EQ(req->priority, 0x6e0001ffu);
  EXPECT_EQ(req->controlled, 0x932ff9b151263b36ull);
  auto r4 = Decode(kResponse4);
  ASSERT_TRUE(r4->hasXorMappedAddress);
  EXPECT_EQ(r4->xorMappedAddress.familyType, STUN_ADDR_IPv4Family);
  EXPECT_EQ(r4->xorMappedAddress.addr.v4, 0xC0000201u);  // 192.0.2.1
  // The port is masked with the upper half of the cookie: 0xa147 XOR 0x2112 = 0x8055 = 32853.
  EXPECT_EQ(r4->xorMappedAddress.port, 32853);
  auto r6 = Decode(kResponse6);
  EXPECT_EQ(Bytes(r6->xorMappedAddress.addr.v6, r6->xorMappedAddress.addr.v6 + 16),
            Hex("20 01 0d b8 12 34 56 78 00 11 22 33 44 55 66 77"));
  EXPECT_EQ(r6->xorMappedAddress.port, 32853);
}

TEST(StunLib, EncoderWritesTheRfcRequestAndIpv4ResponseExactly) {
  auto req = Fresh();
  req->msgHdr.msgType = STUN_MSG_BindRequestMsg;
  std::memcpy(req->msgHdr.id, kRfcId.data(), 12);
  // The last argument is the padding byte. The RFC messages pad with spaces, and any other value
  // would change both the bytes and the signature over them.
  stunlib_addSoftware(req.get(), "STUN test client", 0x20);
  req->hasPriority = true;
  req->priority = 0x6e0001ff;
  req->hasControlled = true;
  req->controlled = 0x932ff9b151263b36ull;
  stunlib_addUserName(req.get(), "evtj:h6vY", 0x20);
  Bytes out(1024);
  // Passing a key makes the encoder append MESSAGE-INTEGRITY, with FINGERPRINT after it. The
  // attribute order comes from the encoder, not from the order in which the fields were set above.
  std::uint32_t n = stunlib_encodeMessage(req.get(), out.data(), 1024, Key(), kKeyLen, nullptr);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + n), kRequest);

  auto resp = Fresh();
  resp->msgHdr.msgType = STUN_MSG_BindResponseMsg;
  std::memcpy(resp->msgHdr.id, kRfcId.data(), 12);
  stunlib_addSoftware(resp.get(), "test vector", 0x20);
  resp->hasXorMappedAddress = true;
  stunlib_setIP4Address(&resp->xorMappedAddress, 0xC0000201, 32853);
  n = stunlib_encodeMessage(resp.get(), out.data(), 1024, Key(), kKeyLen, nullptr);
  // The buffer still holds the tail of the longer request, 108 bytes against 80, so just the first
  // n bytes are compared.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + n), kResponse4);
}

// Puts a header with the cookie and a fixed transaction id in front of attrs. The length is the
// size of attrs as given; nothing is padded or checked, so a test can pass attributes that are cut
// short or lie about their own length. The field has 16 bits, so attrs must stay below 65536
// bytes.
Bytes Header(std::uint16_t type, const Bytes& attrs) {
  Bytes h = {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type),
             static_cast<std::uint8_t>(attrs.size() >> 8), static_cast<std::uint8_t>(attrs.size())};
  const Bytes rest = Hex("21 12 a4 42 | 01 02 03 04 05 06 07 08 09 0a 0b 0c");
  h.insert(h.end(), rest.begin(), rest.end());
  h.insert(h.end(), attrs.begin(), attrs.end());
  return h;
}

Bytes Repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(StunLib, DecoderBoundsAndEdgeCases) {
  // An IPv4 address is masked with the cookie alone, so these bytes fit any transaction id: 0x2113
  // XOR 0x2112 gives port 1.
  const Bytes peer = Hex("00 12 00 08 00 01 21 13 e1 12 a6 43");  // XOR-PEER-ADDRESS 192.0.2.1:1
  const Bytes priority = Hex("00 24 00 04 00 00 00 07");
  // The check runs on accepted messages and is left null where the verdict is all that matters. A
  // wrong fingerprint is among the accepted ones: decoding does not verify it, so callers have to
  // use stunlib_checkFingerPrint for that.
  struct Case {
    const char* name;
    Bytes bytes;
    bool ok;
    std::function<void(const StunMessage&, const StunAtrUnknown&)> check;
  } const cases[] = {
      {"bare header", Header(0x0001, {}), true, nullptr},
      {"shorter than a header", Hex("00 01 00 00 21 12 a4 42 01 02 03 04 05 06 07 08 09 0a 0b"), false, nullptr},
      {"length past the buffer", Hex("00 01 00 04 21 12 a4 42 01 02 03 04 05 06 07 08 09 0a 0b 0c"), false,
       nullptr},
      {"attribute head cut", Header(0x0001, Hex("00 24")), false, nullptr},
      {"value past the length", Header(0x0001, Hex("00 24 00 08 00 00 00 07")), false, nullptr},
      {"PRIORITY of 2 bytes", Header(0x0001, Hex("00 24 00 02 00 07 00 00")), false, nullptr},
      {"ERROR-CODE under 4 bytes", Header(0x0111, Hex("00 09 00 03 00 00 04 00")), false, nullptr},
      {"MESSAGE-INTEGRITY of 16 bytes", Header(0x0001, Cat({Hex("00 08 00 10"), Bytes(16, 1)})), false, nullptr},
      {"unknown address family", Header(0x0101, Hex("00 20 00 08 00 03 21 13 e1 12 a6 43")), false, nullptr},
      {"ERROR-CODE reason of 300 bytes keeps 256", Header(0x0111, Cat({Hex("00 09 01 30 00 00 04 01"),
                                                                        Bytes(300, 'r')})),
       true,
       [](const StunMessage& m, const StunAtrUnknown&) {
         // The declared length 0x0130 is 304: 4 bytes of code and 300 of reason, of which 256 are
         // kept. The code bytes 04 01 are class 4 and number 1, that is 401.
         EXPECT_EQ(m.errorCode.sizeReason, 256);
         EXPECT_EQ(m.errorCode.errorClass, 4);
         EXPECT_EQ(m.errorCode.number, 1);
       }},
      {"USERNAME of 300 bytes keeps 256 and the next attribute is read",
       Header(0x0001, Cat({Hex("00 06 01 2c"), Bytes(300, 'u'), priority})), true,
       [](const StunMessage& m, const StunAtrUnknown&) {
         // Storing stops at 256 bytes, but the decoder must still move on by the full declared
         // 300. If it moved by 256, it would take leftover text for the next attribute and miss
         // PRIORITY.
         EXPECT_EQ(m.username.sizeValue, 256);
         EXPECT_TRUE(m.hasPriority);
         EXPECT_EQ(m.priority, 7u);
       }},
      {"an eleventh XOR-PEER-ADDRESS is skipped", Header(0x0016, Repeat(peer, 11)), true,
       [](const StunMessage& m, const StunAtrUnknown&) {
         // Eleven entries arrive for ten places. Index 9 is the last place and must be filled,
         // while the eleventh is passed over without failing the message.
         EXPECT_EQ(m.xorPeerAddrEntries, 10u);
         EXPECT_EQ(m.xorPeerAddress[9].addr.v4, 0xC0000201u);
         EXPECT_EQ(m.xorPeerAddress[9].port, 1);
       }},
      {"optional unknown skipped, nine required ones list eight",
       Header(0x0001, Cat({Hex("80 77 00 01 aa 00 00 00"), Hex("00 40 00 00 00 41 00 00 00 42 00 00 00 43 00 00"),
                           Hex("00 44 00 00 00 45 00 00 00 46 00 00 00 47 00 00 00 48 00 00"), priority})),
       true,
       [](const StunMessage& m, const StunAtrUnknown& u) {
         // Type 0x8077 has its top bit set, which marks it as optional, so it is not listed. Of
         // the nine required types 0x0040 to 0x0048 the list takes eight and drops 0x0048, and
         // decoding still goes on to PRIORITY.
         ASSERT_EQ(u.numAttributes, 8);
         EXPECT_EQ(u.attrType[0], 0x0040);
         EXPECT_EQ(u.attrType[7], 0x0047);
         EXPECT_TRUE(m.hasPriority);
       }},
      {"wrong FINGERPRINT still accepted", Header(0x0001, Hex("80 28 00 04 00 00 00 00")), true, nullptr},
      {"odd UNKNOWN-ATTRIBUTES with its padding", Header(0x0111, Hex("00 0a 00 06 00 01 00 02 00 03 00 00")), true,
       [](const StunMessage& m, const StunAtrUnknown&) {
         // The declared length of 6 gives three types of 2 bytes. The 2 bytes of padding behind
         // them must not be counted as a fourth.
         ASSERT_EQ(m.unknownAttributes.numAttributes, 3);
         EXPECT_EQ(m.unknownAttributes.attrType[2], 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Fresh();
    // Fresh for each case, so that no entry carries over from the case before.
    StunAtrUnknown unknowns{};
    const bool ok = stunlib_DecodeMessage(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), m.get(),
                                          &unknowns, nullptr);
    EXPECT_EQ(ok, c.ok);
    if (ok && c.check) c.check(*m, unknowns);
  }
}

TEST(StunLib, Rfc5769LongTermVectorDecodesAndPassesItsCheck) {
  auto m = Decode(kLongTermRequest);
  ASSERT_NE(m, nullptr);
  // Six characters of 3 UTF-8 bytes each make the declared 18 (0x12); the 2 bytes of zero padding
  // must not end up in the value.
  EXPECT_EQ(std::string(m->username.value, m->username.sizeValue), "\u30de\u30c8\u30ea\u30c3\u30af\u30b9");
  EXPECT_EQ(std::string(m->nonce.value, m->nonce.sizeValue), "f//499k954d6OL34oL9FSTvy64sA");
  EXPECT_EQ(std::string(m->realm.value, m->realm.sizeValue), "example.org");
  EXPECT_EQ(Bytes(m->msgHdr.id, m->msgHdr.id + 12), Hex("78 ad 34 33 c6 ad 72 c0 29 da 41 2e"));
  // An MD5 digest has 16 bytes, and in the long-term scheme the digest, not the password, is the
  // HMAC key.
  std::uint8_t key[16];
  ASSERT_TRUE(stunlib_createMD5Key(key, "\u30de\u30c8\u30ea\u30c3\u30af\u30b9", "example.org", "TheMatrIX"));
  // MD5 of "user:realm:password", worked out apart from this code.
  EXPECT_EQ(Bytes(key, key + 16), Hex("e8 ca 7a d5 9d 5e b0 51 8e 31 29 11 d2 da b2 a9"));
  const auto n = static_cast<std::uint32_t>(kLongTermRequest.size());
  EXPECT_TRUE(stunlib_checkIntegrity(kLongTermRequest.data(), n, m.get(), key, 16));
  // Flips a single bit in the last byte, which shows that the whole key length enters the
  // signature.
  key[15] ^= 1;
  EXPECT_FALSE(stunlib_checkIntegrity(kLongTermRequest.data(), n, m.get(), key, 16));
}

// Every address attribute holds 8 bytes for IPv4 and 20 for IPv6; a value
// shorter than its family's is refused, not read past.
TEST(StunLib, AddressesShorterThanTheirFamilyAreRefused) {
  struct Attr {
    const char* name;
    std::uint16_t type;
  } const attrs[] = {{"MAPPED-ADDRESS", 0x0001},
                     {"XOR-MAPPED-ADDRESS", 0x0020},
                     {"ALTERNATE-SERVER", 0x8023},
                     {"XOR-RELAYED-ADDRESS", 0x0016},
                     {"XOR-PEER-ADDRESS", 0x0012}};
  // Eight bytes are enough for IPv4 but not for IPv6, so the decoder has to pick the minimum size
  // by the family byte instead of using one limit for both.
  struct Value {
    const char* name;
    Bytes value;  // family byte and on, unpadded
    bool ok;
  } const values[] = {
      {"IPv4 of 8", Hex("00 01 21 13 e1 12 a6 43"), true},
      {"IPv4 of 7", Hex("00 01 21 13 e1 12 a6"), false},
      {"IPv6 of 20", Hex("00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9 d9"), true},
      {"IPv6 of 19", Hex("00 02 a1 47 01 13 a9 fa a5 d3 f1 79 bc 25 f4 b5 be d2 b9"), false},
      {"IPv6 of 8", Hex("00 02 a1 47 01 13 a9 fa"), false},
      {"IPv6 of 4", Hex("00 02 a1 47"), false},
  };
  for (const Attr& a : attrs) {
    for (const Value& v : values) {
      SCOPED_TRACE(std::string(a.name) + ", " + v.name);
      // The value alone on the heap, the message ending right after it,
      // so a read past it is one past the buffer.
      Bytes attr = {static_cast<std::uint8_t>(a.type >> 8), static_cast<std::uint8_t>(a.type), 0,
                    static_cast<std::uint8_t>(v.value.size())};
      // The attribute declares the unpadded length and is padded afterwards. IPv4 of 7 bytes
      // therefore still fills 8 bytes of the message, and it must be refused because of its
      // declared length.
      attr.insert(attr.end(), v.value.begin(), v.value.end());
      while (attr.size() % 4) attr.push_back(0);
      const Bytes msg = Header(0x0101, attr);
      std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[msg.size()]);
      std::memcpy(exact.get(), msg.data(), msg.size());
      auto m = Fresh();
      const bool ok =
          stunlib_DecodeMessage(exact.get(), static_cast<std::uint32_t>(msg.size()), m.get(), nullptr, nullptr);
      EXPECT_EQ(ok, v.ok);
    }
  }
}

// A STUN server on loopback, in Python: it answers a Binding request with
// the requester's address as an IPv6 XOR-MAPPED-ADDRESS, whole (20 bytes)
// or, when the transaction id starts with 0xEE, cut to 8 bytes.
const char kStunStub[] = R"PY(
import socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
cookie = 0x2112A442
while True:
    req, peer = s.recvfrom(2048)
    if len(req) < 20 or struct.unpack("!H", req[:2])[0] != 0x0001:
        continue
    tid = req[8:20]
    addr = bytes(15) + b"\x01"  # ::1
    mask = struct.pack("!I", cookie) + tid
    value = struct.pack("!BBH", 0, 2, peer[1] ^ (cookie >> 16)) + bytes(a ^ m for a, m in zip(addr, mask))
    if tid[0] == 0xEE:
        value = value[:8]
    attr = struct.pack("!HH", 0x0020, len(value)) + value
    s.sendto(struct.pack("!HHI", 0x0101, len(attr), cookie) + tid + attr, peer)
)PY";

TEST(StunLib, AnIpv6AnswerCutShortByARealServerIsRefused) {
  // The server picks a free port and prints it; a port of 0 here means that it did not start.
  qvx_testing::PythonPeer server(kStunStub, {});
  ASSERT_NE(server.port, 0);
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(server.port);
  // Connecting a UDP socket sends nothing, but it fixes the local address and port. That is what
  // lets getsockname return the port the server will see as the sender's.
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  sockaddr_in self{};
  socklen_t selfLen = sizeof self;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLen), 0);
  // The first id gets a whole IPv6 answer, the second one cut to 8 bytes. The good round shows
  // that the refusal in the other is due to the cut and not to the exchange itself.
  for (const std::uint8_t first : {std::uint8_t{0x11}, std::uint8_t{0xEE}}) {
    SCOPED_TRACE(static_cast<int>(first));
    auto req = Fresh();
    req->msgHdr.msgType = STUN_MSG_BindRequestMsg;
    // Counts up from the first byte; the largest value is 0xEE + 11 = 0xF9, so nothing wraps.
    for (int i = 0; i < 12; ++i) req->msgHdr.id[i] = static_cast<std::uint8_t>(first + i);
    Bytes out(256);
    const std::uint32_t n = stunlib_encodeMessage(req.get(), out.data(), 256, nullptr, 0, nullptr);
    ASSERT_GT(n, 0u);
    ASSERT_EQ(::send(fd, out.data(), n, 0), static_cast<ssize_t>(n));
    pollfd p{fd, POLLIN, 0};
    // Bounds the wait at 30 s, so a missing answer fails the test instead of blocking it in recv.
    ASSERT_EQ(::poll(&p, 1, 30000), 1);
    std::uint8_t buf[2048];
    const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(got, 0);
    // The answer alone on the heap: a read past it is one past the buffer.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[static_cast<std::size_t>(got)]);
    std::memcpy(exact.get(), buf, static_cast<std::size_t>(got));
    auto m = Fresh();
    const bool ok = stunlib_DecodeMessage(exact.get(), static_cast<std::uint32_t>(got), m.get(), nullptr, nullptr);
    if (first == 0xEE) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    ASSERT_TRUE(m->hasXorMappedAddress);
    EXPECT_EQ(m->xorMappedAddress.familyType, STUN_ADDR_IPv6Family);
    // The server masks the port it saw with the cookie's upper half; the decoder has to undo that
    // and arrive at this socket's own port.
    EXPECT_EQ(m->xorMappedAddress.port, ntohs(self.sin_port));
    // The server masked ::1 with the cookie and this round's id, so these bytes come out right
    // only if the decoder uses the id from the message.
    EXPECT_EQ(Bytes(m->xorMappedAddress.addr.v6, m->xorMappedAddress.addr.v6 + 16),
              Hex("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"));
  }
  ::close(fd);
}

TEST(StunLib, EncoderFailsInsteadOfWritingPastAnyBuffer) {
  // Turns on a wide mix of attributes, so that the shrinking buffer below runs out in many
  // different places, including inside values, padding and the signature.
  auto m = Fresh();
  m->msgHdr.msgType = STUN_MSG_BindRequestMsg;
  stunlib_addSoftware(m.get(), "software", 0);
  stunlib_addUserName(m.get(), "a-long-enough-user:name", 0);
  stunlib_addRealm(m.get(), "realm", 0);
  stunlib_addNonce(m.get(), "nonce", 0);
  stunlib_addError(m.get(), "Role Conflict", 487, 0);
  m->hasPriority = m->hasControlled = m->hasControlling = m->hasLifetime = true;
  m->hasUseCandidate = m->hasDontFragment = m->hasEvenPort = m->hasReservationToken = true;
  m->hasXorMappedAddress = m->hasMappedAddress = m->hasAlternateServer = m->hasXorRelayAddress = true;
  const std::uint8_t v6[16] = {0x20, 1};
  stunlib_setIP4Address(&m->xorMappedAddress, 1, 2);
  stunlib_setIP6Address(&m->mappedAddress, v6, 3);
  stunlib_setIP4Address(&m->alternateServer, 4, 5);
  stunlib_setIP6Address(&m->xorRelayAddress, v6, 6);
  // The count tells the encoder how many places to read, so it has to agree with those filled in
  // below.
  m->xorPeerAddrEntries = 2;
  stunlib_setIP4Address(&m->xorPeerAddress[0], 7, 8);
  stunlib_setIP4Address(&m->xorPeerAddress[1], 9, 10);
  const std::uint8_t data[5] = {1, 2, 3, 4, 5};
  m->hasData = true;
  // The message stores a pointer to the payload, so the array has to outlive the encoding calls.
  // Its 5 bytes also force 3 bytes of padding.
  m->data.pData = data;
  m->data.dataLen = 5;
  Bytes full(2048);
  // One run with ample room gives the exact size, which then sets the upper end of the loop.
  const std::uint32_t need = stunlib_encodeMessage(m.get(), full.data(), 2048, Key(), kKeyLen, nullptr);
  ASSERT_GT(need, 200u);
  for (std::uint32_t size = 0; size < need; ++size) {
    // Exactly sized heap buffers: the address sanitizer catches any write past them.
    auto buf = std::make_unique<std::uint8_t[]>(size ? size : 1);
    // A size of 0 still allocates one byte but is passed on as 0. For each size below the full one
    // the encoder must return 0 and not the length of a partial message.
    EXPECT_EQ(stunlib_encodeMessage(m.get(), buf.get(), size, Key(), kKeyLen, nullptr), 0u) << size;
  }
  auto back = Decode(Bytes(full.begin(), full.begin() + need));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(stunlib_checkIntegrity(full.data(), need, back.get(), Key(), kKeyLen));
  EXPECT_EQ(back->xorPeerAddrEntries, 2u);
  // Code 487 is stored as class 4 and number 87, so the number alone is not the full code.
  EXPECT_EQ(back->errorCode.number, 87);
}

TEST(StunLib, IntegrityRefusesMessagesOverItsCopy) {
  // Both messages are signed correctly, so a refusal can come from their size alone.
  for (std::uint32_t dataLen : {900u, 1100u}) {
    std::vector<std::uint8_t> data(dataLen, 0x5A);
    auto m = Fresh();
    m->msgHdr.msgType = STUN_MSG_DataIndicationMsg;
    m->hasData = true;
    m->data.pData = data.data();
    m->data.dataLen = dataLen;
    Bytes out(2048);
    const std::uint32_t n = stunlib_encodeMessage(m.get(), out.data(), 2048, Key(), kKeyLen, nullptr);
    auto back = Decode(Bytes(out.begin(), out.begin() + n));
    ASSERT_NE(back, nullptr);
    // The expected result is worked out from the encoded size, so the test keeps its meaning if
    // the limit changes. The limit applies to the whole message n, not to the payload.
    EXPECT_EQ(stunlib_checkIntegrity(out.data(), n, back.get(), Key(), kKeyLen), n <= STUN_MAX_INTEGRITY_MESSAGE)
        << n;
  }
}

TEST(StunLib, LongTermKeyAndItsInputBound) {
  std::uint8_t key[16];
  ASSERT_TRUE(stunlib_createMD5Key(key, "user", "realm", "pass"));
  EXPECT_EQ(Bytes(key, key + 16), Hex("84 93 fb c5 3b a5 82 fb 4c 04 4c 45 6b dc 40 eb"));
  // The user and realm are empty, so 637 letters and two colons make exactly 639. One letter more
  // makes 640 and is refused instead of being cut, since a cut input would give a wrong key
  // without notice.
  const std::string at_limit(639 - 2, 'p');  // "::" and the password make 639
  EXPECT_TRUE(stunlib_createMD5Key(key, "", "", at_limit.c_str()));
  EXPECT_FALSE(stunlib_createMD5Key(key, "", "", (at_limit + "p").c_str()));
}

TEST(StunLib, SmallBuildersWriteTheirLayout) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(0x1234);
  peer.sin_addr.s_addr = htonl(0xC0000201);
  const std::uint8_t payload[5] = {'h', 'e', 'l', 'l', 'o'};
  std::uint8_t out[64];
  const std::uint32_t n =
      stunlib_EncodeSendIndication(out, payload, sizeof out, 5, reinterpret_cast<const sockaddr*>(&peer));
  // Header 20, peer address 4 + 8, and data 4 + 5 with 3 bytes of padding.
  ASSERT_EQ(n, 20u + 12 + 12);
  EXPECT_EQ(Bytes(out, out + 4), Hex("00 16 00 18"));
  // The port is masked, 0x1234 XOR 0x2112 = 0x3326. DATA declares its true length of 5, and this
  // builder pads with 0xff, unlike the padding byte chosen by the caller elsewhere.
  EXPECT_EQ(Bytes(out + 20, out + n), Hex("00 12 00 08 00 01 33 26 e1 12 a6 43 | 00 13 00 05 \"hello\" ff ff ff"));

  auto m = Fresh();
  m->msgHdr.msgType = STUN_MSG_BindErrorResponseMsg;
  stunlib_addError(m.get(), "Wrong", 441, 0x20);
  std::uint8_t e[64];
  const std::uint32_t en = stunlib_encodeMessage(m.get(), e, sizeof e, nullptr, 0, nullptr);
  ASSERT_EQ(en, 20u + 16 + 8);
  // Code 441 becomes class 4 and number 41 (0x29). The declared length 0x0c is 4 + 8, so for this
  // attribute it includes the 3 padding bytes, whereas DATA above leaves them out.
  EXPECT_EQ(Bytes(e + 20, e + 36), Hex("00 09 00 0c 00 00 04 29 \"Wrong\" 20 20 20"));

  std::uint8_t id[12];
  stunlib_createId(id, 0x01020304, 9);
  // The first number fills bytes 0 to 3 with its high byte first, and the 9 lands in byte 5.
  EXPECT_EQ(Bytes(id, id + 12), Hex("01 02 03 04 00 09 00 00 | 50 54 5b 6d"));

  std::uint8_t ka[20];
  // A keepalive is a bare header with length 0, without integrity or fingerprint. It needs exactly
  // 20 bytes, and with 19 the result is 0.
  EXPECT_EQ(stunlib_encodeStunKeepAliveReq(nullptr, id, ka, 20), 20u);
  EXPECT_EQ(Bytes(ka, ka + 8), Hex("00 01 00 00 21 12 a4 42"));
  EXPECT_EQ(stunlib_encodeStunKeepAliveReq(nullptr, id, ka, 19), 0u);
}

TEST(StunLib, FlowAttributesLayoutAndPlaceAroundIntegrity) {
  auto m = Fresh();
  m->msgHdr.msgType = STUN_MSG_BindRequestMsg;
  std::memcpy(m->msgHdr.id, kRfcId.data(), 12);
  m->hasMalice = m->hasMDAgent = m->hasMDRespDN = m->hasMDRespUP = true;
  m->mdAgent.flowdataPresent = true;
  // The three small numbers are packed as 3 bits each from the top of a 16-bit field, so they
  // range from 0 to 7. 1, 2, 3 gives 001 010 011 and then zeros, which is 29 80; 7, 0, 4 gives e2
  // 00.
  m->mdAgent.first = StunFlowData{true, 1, 2, 3, 0x11111111, 0x33333333};
  m->mdAgent.second = StunFlowData{true, 7, 0, 4, 0x22222222, 0x44444444};
  m->mdRespDN = StunFlowData{true, 0, 0, 1, 5, 6};
  Bytes out(512);
  const std::uint32_t n = stunlib_encodeMessage(m.get(), out.data(), 512, Key(), kKeyLen, nullptr);
  // Header 20, MD-AGENT 4 + 36, MD-RESP-DN 4 + 28, integrity 24, an empty MD-RESP-UP of 4 and
  // fingerprint 8 make 128. Without the header that is 108, the 0x6c in the length field.
  ASSERT_EQ(n, 20u + 40 + 32 + 24 + 4 + 8);
  // A request: MD-AGENT and MD-RESP-DN before MESSAGE-INTEGRITY, MD-RESP-UP
  // (no flow data: empty) after it.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Hex("00 01 00 6c"));
  // With two flows the values are grouped by field, not by flow: the first value of both, then the
  // second value of both. Writing one flow after the other would swap 0x22222222 and 0x33333333.
  EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 92),
            Hex("0c 02 00 24 | 01 00 00 20 | z12 | 29 80 | e2 00 | 11 11 11 11 | 22 22 22 22 | 33 33 33 33 | "
                "44 44 44 44 | 0c 04 00 1c | 02 00 00 18 | z12 | 00 80 | 00 00 | 00 00 00 05 | 00 00 00 06"));
  EXPECT_EQ(Bytes(out.begin() + 92, out.begin() + 96), Hex("00 08 00 14"));
  EXPECT_EQ(Bytes(out.begin() + 116, out.begin() + 120), Hex("0c 03 00 00"));
  EXPECT_EQ(Bytes(out.begin() + 120, out.begin() + 124), Hex("80 28 00 04"));
  auto back = Decode(Bytes(out.begin(), out.begin() + n));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->hasMalice);
  // The signature still verifies with MD-RESP-UP behind it, so the check must cover the bytes
  // before MESSAGE-INTEGRITY and leave out what follows.
  EXPECT_TRUE(stunlib_checkIntegrity(out.data(), n, back.get(), Key(), kKeyLen));
  EXPECT_EQ(back->mdAgent.second.class1, 7);
  EXPECT_EQ(back->mdAgent.second.class3, 4);
  EXPECT_EQ(back->mdAgent.first.class3, 3);
  EXPECT_EQ(back->mdAgent.second.value2, 0x44444444u);
  EXPECT_EQ(back->mdRespDN.class3, 1);
  EXPECT_EQ(back->mdRespDN.value2, 6u);
  EXPECT_TRUE(back->hasMDRespUP);
  // An IE that overruns its attribute is only a flow-data error.
  const Bytes bad = Header(0x0001, Hex("0c 03 00 04 02 00 00 18"));
  auto b2 = Decode(bad);
  ASSERT_NE(b2, nullptr);
  // The inner element claims 0x18 = 24 bytes where nothing is left. The message is still accepted
  // and the attribute noted, but hasMalice stays false, so a caller must look at that flag before
  // using flow data.
  EXPECT_TRUE(b2->hasMDRespUP);
  EXPECT_FALSE(b2->hasMalice);
}

TEST(StunLib, NamesClassesAndComparisons) {
  // The class and number are passed separately, so 4 and 33 mean 433. An unlisted code gives a
  // placeholder text, not null.
  EXPECT_STREQ(stunlib_getErrorReason(4, 33), "???");
  EXPECT_STREQ(stunlib_getErrorReason(4, 87), "Role Conflict");
  EXPECT_STREQ(stunlib_getErrorReason(5, 8), "Insufficient Capacity");
  EXPECT_STREQ(stunlib_getMessageName(0x0113), "AllocateErrorResponse");
  EXPECT_STREQ(stunlib_getMessageName(0x0002), "???");
  // Channel data is told apart by its first byte, where 0x40 and 0x7F are accepted and 0x80 is
  // not. One byte is enough for the call.
  const std::uint8_t b40[1] = {0x40}, b7f[1] = {0x7F}, b80[1] = {0x80};
  EXPECT_TRUE(stunlib_isTurnChannelData(b40));
  EXPECT_TRUE(stunlib_isTurnChannelData(b7f));
  EXPECT_FALSE(stunlib_isTurnChannelData(b80));
  StunIPAddress a{}, b{};
  std::uint8_t v6[16] = {0x20, 0x01};
  stunlib_setIP6Address(&a, v6, 1);
  // The two addresses differ in the last byte alone, so a comparison that stopped at the 4 bytes
  // of an IPv4 address would call them equal.
  v6[15] = 1;
  stunlib_setIP6Address(&b, v6, 1);
  EXPECT_NE(stunlib_compareIPAddresses(&a, &b), 0);
  EXPECT_EQ(stunlib_compareIPAddresses(&a, &a), 0);
  // A null address sorts before a real one, on either side, and is not dereferenced.
  EXPECT_EQ(stunlib_compareIPAddresses(nullptr, &a), -1);
  EXPECT_EQ(stunlib_compareIPAddresses(&a, nullptr), 1);
  StunMessage m{};
  // The bits of 0x0110 hold the message class: both set means an error response, 0x0100 alone a
  // success. An error therefore counts as a response but not as a successful one.
  m.msgHdr.msgType = 0x0111;
  EXPECT_TRUE(stunlib_isErrorResponse(&m));
  EXPECT_TRUE(stunlib_isResponse(&m));
  EXPECT_FALSE(stunlib_isSuccessResponse(&m));
  EXPECT_TRUE(stunlib_isStunMsg(kRequest.data(), static_cast<std::uint16_t>(kRequest.size())));
  // 19 bytes is one short of a STUN header, so even a valid beginning is not recognised.
  EXPECT_FALSE(stunlib_isStunMsg(kRequest.data(), 19));
}

}  // namespace
