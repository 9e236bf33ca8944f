/*
 * Converts STUN and TURN messages between wire bytes and a StunMessage, whose has-flags tell which
 * fields count. Decoding walks the attribute list once and DecodeAttribute fills the matching
 * field; encoding runs the other way through a Writer that appends to the caller's buffer and
 * leaves the header until the length is known. Message integrity and the fingerprint depend on the
 * header length, so the encoder patches it before computing each of them, and
 * stunlib_checkIntegrity restores that length on a copy. Decoding does not verify integrity: a
 * caller that holds the key runs stunlib_checkIntegrity afterwards on the same buffer.
 */
#include "mediasession/app/NewClientSession/StunLib.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "mediasession/platform/crypto/evp/evp_wrapper.h"

namespace {

void Debug(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A null stream turns tracing off, so callers can pass their debug file on without testing it. The
// flush after every call keeps the last lines in the file if the process dies soon after.
void Debug(FILE* f, const char* fmt, ...) {
  if (f == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
  std::fflush(f);
}

// Wire fields are big-endian. Building them byte by byte works on any host byte order and at any
// alignment: bytes 21 12 give 0x2112.
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened before its shift. Left as a promoted int, a first byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint64_t Get64(const std::uint8_t* p) { return static_cast<std::uint64_t>(Get32(p)) << 32 | Get32(p + 4); }
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, static_cast<std::uint16_t>(v >> 16));
  Put16(p + 2, static_cast<std::uint16_t>(v));
}
void Put64(std::uint8_t* p, std::uint64_t v) {
  Put32(p, static_cast<std::uint32_t>(v >> 32));
  Put32(p + 4, static_cast<std::uint32_t>(v));
}
// Rounds up to the four-byte boundary on which attributes start: 5 becomes 8, while 0 and 8 stay
// as they are. Decoder and encoder both step by this amount.
std::uint32_t Padded(std::uint32_t n) { return (n + 3) & ~3u; }

std::uint32_t Crc32(const std::uint8_t* p, std::uint32_t n) {
  return static_cast<std::uint32_t>(crc32(0L, p, n));
}

// ---- decoding -------------------------------------------------------------

bool DecodeAddress(const std::uint8_t* v, std::uint32_t len, StunIPAddress* out, bool xored,
                   const std::uint8_t* id) {
  // Four bytes are needed before the family can be read: one unused byte, the family and the port.
  // The second length test depends on the family, 4 + 4 bytes for IPv4 and 4 + 16 for IPv6. Extra
  // bytes are accepted and ignored.
  if (len < 4) return false;
  const std::uint8_t family = v[1];
  if (family != STUN_ADDR_IPv4Family && family != STUN_ADDR_IPv6Family) {
    std::fprintf(stderr, "Decode IP: Got unfamiliar IP family type: %02x\n", family);
    return false;
  }
  if (len < (family == STUN_ADDR_IPv4Family ? 8u : 20u)) return false;
  out->familyType = family;
  out->port = Get16(v + 2);
  // The XOR forms mask the port with the upper half of the magic cookie, 0x2112. Port 3478 is
  // 0x0D96 and travels as 0x2C84; the same XOR brings it back.
  if (xored) out->port ^= static_cast<std::uint16_t>(STUN_MAGIC_COOKIE >> 16);
  if (family == STUN_ADDR_IPv4Family) {
    out->addr.v4 = Get32(v + 4);
    if (xored) out->addr.v4 ^= STUN_MAGIC_COOKIE;
  } else {
    std::memcpy(out->addr.v6, v + 4, 16);
    if (xored) {
      // The IPv6 mask is the cookie followed by the 12-byte transaction id, which is why the
      // message id must be filled in before any attribute is decoded.
      std::uint8_t mask[16];
      Put32(mask, STUN_MAGIC_COOKIE);
      std::memcpy(mask + 4, id, 12);
      for (int i = 0; i < 16; ++i) out->addr.v6[i] ^= mask[i];
    }
  }
  return true;
}

void DecodeString(const std::uint8_t* v, std::uint32_t len, StunAtrString* out) {
  // Text longer than the field is cut without an error, and no terminator is written. Readers must
  // go by sizeValue and not use value as a C string.
  const std::uint32_t keep = len < STUN_MAX_STRING ? len : STUN_MAX_STRING;
  std::memcpy(out->value, v, keep);
  out->sizeValue = static_cast<std::uint16_t>(keep);
}

void DecodeClasses(const std::uint8_t* p, StunFlowData* f) {
  // Three 3-bit classes sit in the top nine bits of two bytes, so class3 straddles them. Bytes AE
  // 80 give class1 = 5, class2 = 3 and class3 = (2 << 1) | 1 = 5. EncodeClasses is the inverse.
  f->class1 = static_cast<std::uint8_t>(p[0] >> 5 & 7);
  f->class2 = static_cast<std::uint8_t>(p[0] >> 2 & 7);
  f->class3 = static_cast<std::uint8_t>((p[0] & 3) << 1 | p[1] >> 7);
}

// Reads the IEs of a flow attribute; true when they fill it exactly.
bool DecodeMalice(const std::uint8_t* v, std::uint32_t len, std::uint8_t wanted, StunMessage* m,
                  StunFlowData* resp, const char* who) {
  // Each IE has a four-byte head (type, one skipped byte, 16-bit body length), and the bodies
  // follow one another without padding. An empty attribute passes as true with no flow data marked
  // present.
  std::uint32_t at = 0;
  while (at < len) {
    if (len - at < 4) {
      std::printf("%s: Failed to parse IE head (%d)\n", who, static_cast<int>(len - at));
      return false;
    }
    const std::uint8_t type = v[at];
    const std::uint16_t body = Get16(v + at + 2);
    at += 4;
    // at never passes len, so the subtraction cannot wrap, and a body that claims more than is
    // left stops the parse before it is read.
    if (body > len - at) {
      std::printf("%s: Attribute length error with difference %d\n", who, static_cast<int>(body - (len - at)));
      return false;
    }
    const std::uint8_t* b = v + at;
    // The first 12 bytes of a body are skipped. The fixed offsets reach byte 32 here and byte 24
    // in the response form, hence the minimum sizes. resp is null when wanted is 1, so only the
    // branch for 2 may touch it.
    if (type == wanted && wanted == 1 && body >= 32) {
      StunAtrMdAgent& a = m->mdAgent;
      DecodeClasses(b + 12, &a.first);
      DecodeClasses(b + 14, &a.second);
      a.first.value1 = Get32(b + 16);
      a.second.value1 = Get32(b + 20);
      a.first.value2 = Get32(b + 24);
      a.second.value2 = Get32(b + 28);
      a.first.present = a.second.present = true;
      a.flowdataPresent = true;
    } else if (type == wanted && wanted == 2 && body >= 24) {
      DecodeClasses(b + 12, resp);
      resp->value1 = Get32(b + 16);
      resp->value2 = Get32(b + 20);
      resp->present = true;
    } else {
      // This also catches a wanted type whose body is too short. Such an IE is reported and
      // stepped over, and the ones after it are still read.
      std::printf("%s: Unrecognized type\n", who);
    }
    at += body;
  }
  return true;
}

// One attribute value; false when a known attribute cannot be read.
bool DecodeAttribute(std::uint16_t type, const std::uint8_t* buf, std::uint32_t pos, std::uint32_t len,
                     StunMessage* m, StunAtrUnknown* unknowns, FILE* dbg) {
  // The caller has checked that len bytes are there at pos, but not that they suffice for the
  // type, so fixed-size cases test their own minimum. Longer values pass with the excess ignored.
  // A repeated single-value attribute overwrites the earlier one, while peer addresses and unknown
  // types accumulate.
  const std::uint8_t* v = buf + pos;
  const std::uint8_t* id = m->msgHdr.id;
  switch (type) {
    case STUN_ATTR_MappedAddress:
      // The assignment is also the return value: the flag is set exactly when the address was
      // readable, and an unreadable one ends the whole decode.
      return m->hasMappedAddress = DecodeAddress(v, len, &m->mappedAddress, false, id);
    case STUN_ATTR_XorMappedAddress:
      return m->hasXorMappedAddress = DecodeAddress(v, len, &m->xorMappedAddress, true, id);
    case STUN_ATTR_AlternateServer:
      return m->hasAlternateServer = DecodeAddress(v, len, &m->alternateServer, false, id);
    case STUN_ATTR_XorRelayAddress:
      return m->hasXorRelayAddress = DecodeAddress(v, len, &m->xorRelayAddress, true, id);
    case STUN_ATTR_XorPeerAddress: {
      StunIPAddress a{};
      if (!DecodeAddress(v, len, &a, true, id)) return false;
      // Room for ten; later ones are read for their validity and dropped.
      if (m->xorPeerAddrEntries < STUN_MAX_PEER_ADDR) m->xorPeerAddress[m->xorPeerAddrEntries++] = a;
      return true;
    }
    case STUN_ATTR_Username:
      DecodeString(v, len, &m->username);
      return m->hasUsername = true;
    case STUN_ATTR_Software:
      DecodeString(v, len, &m->software);
      return m->hasSoftware = true;
    case STUN_ATTR_Nonce:
      DecodeString(v, len, &m->nonce);
      return m->hasNonce = true;
    case STUN_ATTR_Realm:
      DecodeString(v, len, &m->realm);
      return m->hasRealm = true;
    case STUN_ATTR_MessageIntegrity:
      if (len < 20) return false;
      // pos is at the value, so pos - 4 is the start of the attribute head. stunlib_checkIntegrity
      // hashes the bytes up to this offset, and hash keeps the received value for its comparison.
      m->messageIntegrity.offset = static_cast<std::uint16_t>(pos - 4);
      std::memcpy(m->messageIntegrity.hash, v, 20);
      return m->hasMessageIntegrity = true;
    case STUN_ATTR_ErrorCode: {
      if (len < 4) {
        std::fprintf(stderr, "stunDecodeErrorAtr: failed nBufLen %d atrLen %d\n", static_cast<int>(len), 4);
        return false;
      }
      StunAtrError& e = m->errorCode;
      e.reserved = Get16(v);
      // The class is the hundreds digit and number the remainder, so 4 and 38 mean 438. Only the
      // low three bits of the class byte are used.
      e.errorClass = v[2] & 7;
      e.number = v[3];
      // The reason is whatever follows the four fixed bytes. When the sender counted its padding
      // in the length, as Encode does, sizeReason includes those pad characters.
      const std::uint32_t keep = len - 4 < STUN_MAX_STRING ? len - 4 : STUN_MAX_STRING;
      std::memcpy(e.reason, v + 4, keep);
      e.sizeReason = static_cast<std::uint16_t>(keep);
      return m->hasErrorCode = true;
    }
    case STUN_ATTR_UnknownAttribute: {
      StunAtrUnknown& u = m->unknownAttributes;
      // i + 1 < len makes an odd trailing byte drop out instead of being read as half a type.
      // Types beyond the array's capacity are ignored.
      for (std::uint32_t i = 0; i + 1 < len && u.numAttributes < STUN_MAX_UNKNOWN_ATTRIBUTES; i += 2)
        u.attrType[u.numAttributes++] = Get16(v + i);
      return m->hasUnknownAttributes = true;
    }
    case STUN_ATTR_Lifetime:
      if (len < 4) return false;
      m->lifetime = Get32(v);
      return m->hasLifetime = true;
    case STUN_ATTR_Priority:
      if (len < 4) return false;
      m->priority = Get32(v);
      return m->hasPriority = true;
    case STUN_ATTR_ChannelNumber:
      if (len < 4) return false;
      m->channelNumber = Get16(v);
      m->channelNumberRffu = Get16(v + 2);
      return m->hasChannelNumber = true;
    case STUN_ATTR_RequestedAddrFamily:
      if (len < 4) return false;
      m->requestedAddrFamily = v[0];
      std::memcpy(m->requestedAddrFamilyRffu, v + 1, 3);
      return m->hasRequestedAddrFamily = true;
    case STUN_ATTR_RequestedTransport:
      if (len < 4) return false;
      m->requestedTransportProtocol = v[0];
      std::memcpy(m->requestedTransportRffu, v + 1, 3);
      return m->hasRequestedTransport = true;
    case STUN_ATTR_EvenPort:
      if (len < 1) return false;
      m->evenPort = v[0];
      return m->hasEvenPort = true;
    case STUN_ATTR_ReservationToken:
      if (len < 8) return false;
      m->reservationToken = Get64(v);
      return m->hasReservationToken = true;
    case STUN_ATTR_ICEControlled:
      if (len < 8) return false;
      m->controlled = Get64(v);
      return m->hasControlled = true;
    case STUN_ATTR_ICEControlling:
      if (len < 8) return false;
      m->controlling = Get64(v);
      return m->hasControlling = true;
    case STUN_ATTR_UseCandidate:
      return m->hasUseCandidate = true;
    case STUN_ATTR_DontFragment:
      return m->hasDontFragment = true;
    case STUN_ATTR_Data:
      // The payload is not copied. pData points into the caller's buffer, so the decoded message
      // must not outlive that buffer or be used after it is overwritten.
      m->data.dataLen = len;
      m->data.offset = pos;
      m->data.pData = v;
      return m->hasData = true;
    case STUN_ATTR_FingerPrint:
      if (len < 4) return false;
      // pos is the offset of the CRC value, which is what stunlib_checkFingerPrint expects. A
      // mismatch goes to the debug stream only and does not fail the decode.
      if (!stunlib_checkFingerPrint(buf, pos)) Debug(dbg, "stunlib_DecodeMessage: --Fingerprint CRC error");
      return true;
    case STUN_ATTR_MDAgent:
      m->hasMDAgent = true;
      // hasMDAgent records that the attribute was there, hasMalice that a flow attribute was also
      // well formed. A malformed one is reported but does not fail the message. The two response
      // cases below work the same way.
      if (DecodeMalice(v, len, 1, m, nullptr, "maliceDecodeAgent")) m->hasMalice = true;
      else std::printf("failed to decode MD-AGENT\n");
      return true;
    case STUN_ATTR_MDRespUP:
      m->hasMDRespUP = true;
      if (DecodeMalice(v, len, 2, m, &m->mdRespUP, "maliceDecodeResp")) m->hasMalice = true;
      else std::printf("failed to decode MD-RESP_UP\n");
      return true;
    case STUN_ATTR_MDRespDN:
      m->hasMDRespDN = true;
      if (DecodeMalice(v, len, 2, m, &m->mdRespDN, "maliceDecodeResp")) m->hasMalice = true;
      else std::printf("failed to decode MD-RESP-DN\n");
      return true;
    case STUN_ATTR_MDPeerCheck:
      m->hasMDPeerCheck = true;
      // The value is in the second half of the four bytes. A shorter attribute still sets
      // hasMDPeerCheck, but leaves mdPeerCheck zero and hasMalice untouched.
      if (len >= 4) {
        m->mdPeerCheck = Get16(v + 2);
        m->hasMalice = true;
      }
      return true;
    default:
      // Types below 0x8000 are the ones STUN requires a receiver to understand. They are collected
      // so that the caller can decide on an answer such as error 420; higher ones may be ignored
      // and are passed over silently.
      if (type < 0x8000 && unknowns != nullptr && unknowns->numAttributes < STUN_MAX_UNKNOWN_ATTRIBUTES)
        unknowns->attrType[unknowns->numAttributes++] = type;
      return true;
  }
}

// ---- encoding -------------------------------------------------------------

// Appends attributes at pos; every write checks room first.
struct Writer {
  std::uint8_t* buf;
  std::uint32_t size;
  // Must stay at or below size, because Room subtracts the two as unsigned numbers. The entry
  // points therefore refuse a buffer smaller than the header before anything is appended, with pos
  // starting right behind the header.
  std::uint32_t pos;

  bool Room(std::uint32_t n) const { return n <= size - pos; }

  // Type, length and a value of len bytes padded with pad; false without room.
  bool Attr(std::uint16_t type, std::uint16_t wireLen, const void* value, std::uint32_t len, std::uint8_t pad) {
    // wireLen and len are separate because the error attribute counts its padding in the length
    // field. The room test covers head, value and padding together, so a failed call writes
    // nothing and leaves pos alone. A 5-byte value takes 4 + 8 = 12 bytes.
    const std::uint32_t total = 4 + Padded(len);
    if (!Room(total)) return false;
    Put16(buf + pos, type);
    Put16(buf + pos + 2, wireLen);
    // Flag-like attributes pass a null value with length 0, and memcpy must not be given a null
    // pointer even for zero bytes.
    if (len) std::memcpy(buf + pos + 4, value, len);
    std::memset(buf + pos + 4 + len, pad, Padded(len) - len);
    pos += total;
    return true;
  }
  bool Attr(std::uint16_t type, const void* value, std::uint32_t len, std::uint8_t pad = 0) {
    return Attr(type, static_cast<std::uint16_t>(len), value, len, pad);
  }
  bool U32(std::uint16_t type, std::uint32_t v) {
    std::uint8_t b[4];
    Put32(b, v);
    return Attr(type, b, 4);
  }
  bool U64(std::uint16_t type, std::uint64_t v) {
    std::uint8_t b[8];
    Put64(b, v);
    return Attr(type, b, 8);
  }
  bool Text(std::uint16_t type, const StunAtrString& s) {
    // The size is clamped because a caller may have filled the structure by hand; without this an
    // oversized sizeValue would read past the array.
    const std::uint32_t n = s.sizeValue < STUN_MAX_STRING ? s.sizeValue : STUN_MAX_STRING;
    return Attr(type, s.value, n, static_cast<std::uint8_t>(s.padChar));
  }
  bool Address(std::uint16_t type, const StunIPAddress& a, bool xored, const std::uint8_t* id) {
    std::uint8_t v[20] = {};
    std::uint16_t port = a.port;
    if (xored) port ^= static_cast<std::uint16_t>(STUN_MAGIC_COOKIE >> 16);
    v[1] = a.familyType;
    Put16(v + 2, port);
    if (a.familyType == STUN_ADDR_IPv4Family) {
      Put32(v + 4, xored ? a.addr.v4 ^ STUN_MAGIC_COOKIE : a.addr.v4);
      return Attr(type, v, 8);
    }
    if (a.familyType == STUN_ADDR_IPv6Family) {
      std::memcpy(v + 4, a.addr.v6, 16);
      if (xored) {
        std::uint8_t mask[16];
        Put32(mask, STUN_MAGIC_COOKIE);
        std::memcpy(mask + 4, id, 12);
        for (int i = 0; i < 16; ++i) v[4 + i] ^= mask[i];
      }
      return Attr(type, v, 20);
    }
    // An address whose flag was set but whose family was never filled in ends here, and the whole
    // encode fails with it.
    std::fprintf(stderr, "unknown IP family type (%02x) to encode!\n", a.familyType);
    return false;
  }
  void Header(const StunMessage& m, std::uint16_t length) {
    // Does not move pos, so it can be called again whenever the length changes. Encode relies on
    // this to give the integrity hash and the fingerprint each the length they need.
    Put16(buf, m.msgHdr.msgType);
    Put16(buf + 2, length);
    Put32(buf + 4, STUN_MAGIC_COOKIE);
    std::memcpy(buf + 8, m.msgHdr.id, 12);
  }
};

void EncodeClasses(std::uint8_t* p, const StunFlowData& f) {
  // Inverse of DecodeClasses. Classes 5, 3 and 5 become 0xA0 | 0x0C | 0x02 = 0xAE, and the low bit
  // of class3 becomes the 0x80 of the second byte. Bits above the third are dropped.
  p[0] = static_cast<std::uint8_t>((f.class1 & 7) << 5 | (f.class2 & 7) << 2 | (f.class3 & 7) >> 1);
  p[1] = static_cast<std::uint8_t>((f.class3 & 1) << 7);
}

bool EncodeMdAgent(Writer& w, const StunAtrMdAgent& a) {
  // Without flow data the attribute is still sent, with an empty value. DecodeMalice accepts that
  // form and leaves flowdataPresent false.
  if (!a.flowdataPresent) return w.Attr(STUN_ATTR_MDAgent, nullptr, 0);
  // A four-byte IE head plus a 32-byte body. Offsets here are four higher than in DecodeMalice,
  // which counts from the body: classes at 16 here are at 12 there. The first 12 body bytes go out
  // as zero.
  std::uint8_t v[36] = {};
  v[0] = 1;
  Put16(v + 2, 32);
  EncodeClasses(v + 16, a.first);
  EncodeClasses(v + 18, a.second);
  Put32(v + 20, a.first.value1);
  Put32(v + 24, a.second.value1);
  Put32(v + 28, a.first.value2);
  Put32(v + 32, a.second.value2);
  return w.Attr(STUN_ATTR_MDAgent, v, sizeof v);
}

bool EncodeMdResp(Writer& w, std::uint16_t type, const StunFlowData& f) {
  if (!f.present) return w.Attr(type, nullptr, 0);
  // Same layout with a single flow: head of 4, body of 24, classes at body offset 12 and the two
  // values at 16 and 20. Change it only together with the wanted == 2 branch of DecodeMalice.
  std::uint8_t v[28] = {};
  v[0] = 2;
  Put16(v + 2, 24);
  EncodeClasses(v + 16, f);
  Put32(v + 20, f.value1);
  Put32(v + 24, f.value2);
  return w.Attr(type, v, sizeof v);
}

// Bind and refresh requests only. With the next function this decides which response attribute
// goes before the integrity hash and which after it; other message types carry neither of the two.
bool IsRequestForMalice(std::uint16_t t) { return t == 0x0001 || t == 0x0004; }
bool IsResponseForMalice(std::uint16_t t) { return t == 0x0101 || t == 0x0104 || t == 0x0111 || t == 0x0114; }

// Returns 0 from the enclosing function, so it fits only where 0 means failure, and it needs a
// variable named dbg in scope. expr is evaluated only when present holds, so an absent attribute
// writes nothing.
#define ENCODE_OR_FAIL(present, expr, text) \
  do {                                      \
    if ((present) && !(expr)) {             \
      Debug(dbg, text);                     \
      return 0;                             \
    }                                       \
  } while (0)

std::uint32_t Encode(StunMessage* m, std::uint8_t* buf, std::uint32_t size, const std::uint8_t* key,
                     std::uint32_t keyLen, FILE* dbg) {
  // The caller has checked that size covers the header. Attributes go behind it in a fixed order,
  // and the header is written once their length is known. On failure 0 is returned and buf may
  // already hold part of the message.
  Writer w{buf, size, STUN_HEADER_SIZE};
  const std::uint8_t* id = m->msgHdr.id;
  ENCODE_OR_FAIL(m->hasSoftware, w.Text(STUN_ATTR_Software, m->software), "Invalid Software attribute\n");
  ENCODE_OR_FAIL(m->hasPriority, w.U32(STUN_ATTR_Priority, m->priority), "Invalid Priority attribute\n");
  ENCODE_OR_FAIL(m->hasControlled, w.U64(STUN_ATTR_ICEControlled, m->controlled), "Invalid ICEControlled\n");
  ENCODE_OR_FAIL(m->hasUsername, w.Text(STUN_ATTR_Username, m->username), "Invalid Username attribute\n");
  ENCODE_OR_FAIL(m->hasNonce, w.Text(STUN_ATTR_Nonce, m->nonce), "Invalid Nonce attribute\n");
  ENCODE_OR_FAIL(m->hasRealm, w.Text(STUN_ATTR_Realm, m->realm), "Invalid Realm attribute\n");
  ENCODE_OR_FAIL(m->hasLifetime, w.U32(STUN_ATTR_Lifetime, m->lifetime), "Invalid Lifetime attribute\n");
  if (m->hasRequestedTransport) {
    // The three trailing bytes are sent as zero whatever the Rffu array holds. The address family
    // below is treated the same way.
    const std::uint8_t v[4] = {m->requestedTransportProtocol, 0, 0, 0};
    ENCODE_OR_FAIL(true, w.Attr(STUN_ATTR_RequestedTransport, v, 4), "Invalid RequestedTransport attribute\n");
  }
  if (m->hasRequestedAddrFamily) {
    const std::uint8_t v[4] = {m->requestedAddrFamily, 0, 0, 0};
    ENCODE_OR_FAIL(true, w.Attr(STUN_ATTR_RequestedAddrFamily, v, 4),
                   "Invalid RequestedAddressFamily attribute\n");
  }
  ENCODE_OR_FAIL(m->hasControlling, w.U64(STUN_ATTR_ICEControlling, m->controlling), "Invalid IceControlling\n");
  ENCODE_OR_FAIL(m->hasMappedAddress, w.Address(STUN_ATTR_MappedAddress, m->mappedAddress, false, id),
                 "mappedAddress failed \n");
  if (m->hasErrorCode) {
    const StunAtrError& e = m->errorCode;
    std::uint8_t v[4 + STUN_MAX_STRING];
    const std::uint32_t n = e.sizeReason < STUN_MAX_STRING ? e.sizeReason : STUN_MAX_STRING;
    Put16(v, e.reserved);
    v[2] = e.errorClass & 7;
    v[3] = e.number;
    std::memcpy(v + 4, e.reason, n);
    // This attribute's length counts its padding.
    ENCODE_OR_FAIL(true,
                   w.Attr(STUN_ATTR_ErrorCode, static_cast<std::uint16_t>(Padded(4 + n)), v, 4 + n,
                          static_cast<std::uint8_t>(e.padChar)),
                   "Invalid Error attribute\n");
  }
  if (m->hasUnknownAttributes) {
    const StunAtrUnknown& u = m->unknownAttributes;
    // Clamped for the same reason as the string sizes: the count comes from the caller and would
    // otherwise run past v and attrType.
    const std::uint32_t count = u.numAttributes < STUN_MAX_UNKNOWN_ATTRIBUTES ? u.numAttributes
                                                                              : STUN_MAX_UNKNOWN_ATTRIBUTES;
    std::uint8_t v[2 * STUN_MAX_UNKNOWN_ATTRIBUTES];
    for (std::uint32_t i = 0; i < count; ++i) Put16(v + 2 * i, u.attrType[i]);
    ENCODE_OR_FAIL(true, w.Attr(STUN_ATTR_UnknownAttribute, v, 2 * count), "Invalid unknown attribute\n");
  }
  ENCODE_OR_FAIL(m->hasXorMappedAddress, w.Address(STUN_ATTR_XorMappedAddress, m->xorMappedAddress, true, id),
                 "Invalid xorMappedAddress\n");
  if (m->hasChannelNumber) {
    std::uint8_t v[4] = {};
    Put16(v, m->channelNumber);
    ENCODE_OR_FAIL(true, w.Attr(STUN_ATTR_ChannelNumber, v, 4), "Invalid ChannelNumber attribute\n");
  }
  ENCODE_OR_FAIL(m->hasAlternateServer, w.Address(STUN_ATTR_AlternateServer, m->alternateServer, false, id),
                 "Invalid Alternate Server\n");
  const std::uint32_t peers = m->xorPeerAddrEntries < STUN_MAX_PEER_ADDR ? m->xorPeerAddrEntries
                                                                         : STUN_MAX_PEER_ADDR;
  for (std::uint32_t i = 0; i < peers; ++i) {
    if (!w.Address(STUN_ATTR_XorPeerAddress, m->xorPeerAddress[i], true, id)) {
      Debug(dbg, "Invalid Peer Address entry  %d\n", static_cast<int>(i));
      return 0;
    }
  }
  ENCODE_OR_FAIL(m->hasXorRelayAddress, w.Address(STUN_ATTR_XorRelayAddress, m->xorRelayAddress, true, id),
                 "xorRelayAddress failed \n");
  ENCODE_OR_FAIL(m->hasUseCandidate, w.Attr(STUN_ATTR_UseCandidate, nullptr, 0), "Invalid UseCandidate\n");
  ENCODE_OR_FAIL(m->hasDontFragment, w.Attr(STUN_ATTR_DontFragment, nullptr, 0), "Invalid DontFragment\n");
  ENCODE_OR_FAIL(m->hasEvenPort, w.Attr(STUN_ATTR_EvenPort, &m->evenPort, 1), "Invalid EvenPort attribute\n");
  ENCODE_OR_FAIL(m->hasReservationToken, w.U64(STUN_ATTR_ReservationToken, m->reservationToken),
                 "Invalid Reservation Token attribute\n");
  if (m->hasData) {
    // The length field has 16 bits, so a larger payload is refused before Attr would cut the
    // number. A null pointer is accepted only with length 0. Padding here is 0xFF, not zero.
    if ((m->data.dataLen && m->data.pData == nullptr) || m->data.dataLen > 0xFFFF ||
        !w.Attr(STUN_ATTR_Data, m->data.pData, m->data.dataLen, 0xFF)) {
      std::fprintf(stderr, "<stunEncodeDataAtr> Unable to encode data attr %d < 4 + %d + %d\n",
                   static_cast<int>(w.size - w.pos), static_cast<int>(m->data.dataLen),
                   static_cast<int>(Padded(m->data.dataLen) - m->data.dataLen));
      Debug(dbg, "Invalid Data attribute\n");
      return 0;
    }
  }
  const std::uint16_t type = m->msgHdr.msgType;
  if (m->hasMalice) {
    // The agent attribute goes before the integrity hash for every message type, so the hash
    // covers it.
    ENCODE_OR_FAIL(m->hasMDAgent, EncodeMdAgent(w, m->mdAgent), "Invalid MD-AGENT attribute\n");
    // The hash covers DN in a request and UP in a response; the opposite one is appended after the
    // hash further down. Moving either block across the integrity step changes what the receiver's
    // check covers.
    if (IsRequestForMalice(type) && m->hasMDRespDN && !EncodeMdResp(w, STUN_ATTR_MDRespDN, m->mdRespDN)) {
      std::printf("Failed to encode MD-RESP-DN before integrity\n");
      return 0;
    }
    if (IsResponseForMalice(type) && m->hasMDRespUP && !EncodeMdResp(w, STUN_ATTR_MDRespUP, m->mdRespUP)) {
      std::printf("Failed to encode MD-RESP-UP before integrity\n");
      return 0;
    }
  }
  if (key != nullptr) {
    if (!w.Room(24)) {
      Debug(dbg, "Faild to encode integrity!\n");
      return 0;
    }
    // Reserves the attribute with a zero hash first, because the header length must already
    // include it when the hash is computed. The message structure is changed too: afterwards it
    // holds the offset and the hash that were sent.
    std::memset(m->messageIntegrity.hash, 0, 20);
    m->messageIntegrity.offset = static_cast<std::uint16_t>(w.pos);
    m->hasMessageIntegrity = true;
    w.Attr(STUN_ATTR_MessageIntegrity, m->messageIntegrity.hash, 20);
  }
  // The length now ends with the integrity attribute, as the hash requires. With the attribute at
  // offset 40, pos is 64 and the length is 44.
  w.Header(*m, static_cast<std::uint16_t>(w.pos - STUN_HEADER_SIZE));
  if (key != nullptr) {
    const std::uint32_t at = m->messageIntegrity.offset;
    // The hash covers header and attributes before the integrity attribute, but not that
    // attribute's own head. The result then replaces the zeros four bytes in, behind the head.
    if (!evpwrap::HmacSha1(key, keyLen, buf, at, m->messageIntegrity.hash)) {
      Debug(dbg, "Failed to write Integrity hash\n");
      return 0;
    }
    std::memcpy(buf + at + 4, m->messageIntegrity.hash, 20);
  }
  if (m->hasMalice) {
    // Appended once the hash is in place, so these bytes are outside it. The header still has the
    // shorter length at this point; both branches below rewrite it.
    if (IsRequestForMalice(type) && m->hasMDRespUP) {
      std::printf("Encoding mdRespUP after integrity\n");
      if (!EncodeMdResp(w, STUN_ATTR_MDRespUP, m->mdRespUP)) {
        std::printf("Failed to encode MD-RESP-UP after integrity\n");
        return 0;
      }
    }
    if (IsResponseForMalice(type) && m->hasMDRespDN) {
      std::printf("Encoding mdRespDN after integrity\n");
      if (!EncodeMdResp(w, STUN_ATTR_MDRespDN, m->mdRespDN)) {
        std::printf("Failed to encode MD-RESP-DN after integrity\n");
        return 0;
      }
    }
  }
  // These four types go out without a fingerprint; every other type ends with one, which must be
  // the last attribute.
  if (type != STUN_PathDiscoveryRequestMsg && type != STUN_PathDiscoveryResponseMsg &&
      type != STUN_MSG_SendIndicationMsg && type != STUN_MSG_DataIndicationMsg) {
    if (!w.Room(8)) {
      Debug(dbg, "Faild to add CRC Fingerprint\n");
      return 0;
    }
    // The length must count the fingerprint's eight bytes before the CRC is taken, since the
    // receiver computes it over the header as sent. With pos at 64 the length becomes 52, the CRC
    // covers 64 bytes and the message ends at 72.
    w.Header(*m, static_cast<std::uint16_t>(w.pos + 8 - STUN_HEADER_SIZE));
    w.U32(STUN_ATTR_FingerPrint, stunlib_calculateFingerprint(buf, w.pos));
  } else {
    // Needed even though a header was written above, because flow attributes added after the hash
    // have made the message longer.
    w.Header(*m, static_cast<std::uint16_t>(w.pos - STUN_HEADER_SIZE));
  }
  m->msgHdr.msgLength = static_cast<std::uint16_t>(w.pos - STUN_HEADER_SIZE);
  if (dbg != nullptr) {
    Debug(dbg, "STUN_encode, messages to encode: \n");
    stun_printMessage(dbg, m);
    Debug(dbg, "STUN_encode, buffer encoded: \n");
    stunlib_printBuffer(dbg, buf, static_cast<int>(w.pos), "STUN");
  }
  return w.pos;
}

void SetString(StunAtrString* s, const char* text, std::uint32_t keep, char pad) {
  // Stores no terminator; sizeValue alone gives the length. Text beyond keep is cut, so callers
  // that must not cut test the length first.
  const std::size_t n = std::strlen(text);
  const std::uint32_t k = n < keep ? static_cast<std::uint32_t>(n) : keep;
  std::memcpy(s->value, text, k);
  s->sizeValue = static_cast<std::uint16_t>(k);
  s->padChar = pad;
}

std::uint32_t EncodeIndication(std::uint16_t type, std::uint8_t* out, const std::uint8_t* data,
                               std::uint32_t size, std::uint32_t len, const sockaddr* peer) {
  if (out == nullptr || peer == nullptr) return 0;
  // A static object starts out as zero, and this one is never written. The copy therefore begins
  // with every has-flag false and every count 0.
  static StunMessage zero;
  StunMessage m = zero;
  m.msgHdr.msgType = type;
  // The id comes from one rand() value, with the retry byte 0.
  stunlib_createId(m.msgHdr.id, static_cast<std::uint32_t>(std::rand()), 0);
  StunIPAddress& a = m.xorPeerAddress[0];
  if (peer->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(peer);
    // Socket addresses are in network order, while StunIPAddress keeps the port and the IPv4
    // address in host order. IPv6 bytes are taken over unchanged. Any other family yields 0 before
    // anything is encoded.
    stunlib_setIP4Address(&a, ntohl(in->sin_addr.s_addr), ntohs(in->sin_port));
  } else if (peer->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(peer);
    stunlib_setIP6Address(&a, in6->sin6_addr.s6_addr, ntohs(in6->sin6_port));
  } else {
    return 0;
  }
  m.xorPeerAddrEntries = 1;
  m.hasData = true;
  m.data.pData = data;
  m.data.dataLen = len;
  // No key is passed, so the indication has no integrity attribute, and its type also exempts it
  // from the fingerprint. A null data pointer with a nonzero length is refused by Encode.
  return stunlib_encodeMessage(&m, out, size, nullptr, 0, nullptr);
}

void PrintAddress(FILE* f, const char* name, const StunIPAddress& a) {
  if (a.familyType == STUN_ADDR_IPv4Family) {
    const std::uint32_t v = a.addr.v4;
    Debug(f, "  %s \t= {%d.%d.%d.%d:%d}\n", name, static_cast<int>(v >> 24), static_cast<int>(v >> 16 & 0xFF),
          static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v & 0xFF), a.port);
  } else if (a.familyType == STUN_ADDR_IPv6Family) {
    const std::uint8_t* b = a.addr.v6;
    Debug(f, "  %s \t= {%x:%x:%x:%x:%x:%x:%x:%x:%d}\n", name, Get16(b), Get16(b + 2), Get16(b + 4), Get16(b + 6),
          Get16(b + 8), Get16(b + 10), Get16(b + 12), Get16(b + 14), a.port);
  } else {
    Debug(f, "  %s \t [Illegal IP family type: %02x]\n", name, a.familyType);
  }
}

void PrintString(FILE* f, const char* name, const StunAtrString& s) {
  // The precision limits the output to the stored size; a plain string conversion would run past
  // text that has no terminator.
  Debug(f, "  %s \t= \"%.*s\"\n", name, static_cast<int>(s.sizeValue), s.value);
}

}  // namespace

extern "C" {

// Returns true only when the attributes fill the announced length exactly and each known one was
// readable. After a failure message holds whatever was read up to then. The cookie is stored but
// not compared here; stunlib_isStunMsg is the test for that.
bool stunlib_DecodeMessage(const std::uint8_t* buf, std::uint32_t bufLen, StunMessage* message,
                           StunAtrUnknown* unknowns, FILE* debugFile) {
  if (buf == nullptr || message == nullptr) {
    if (debugFile != nullptr) std::fprintf(stderr, "No buffer or no message recieved\n");
    return false;
  }
  // Clears the flags and counts of an earlier use. DecodeAttribute sets flags and appends to lists
  // but does not reset them, so a reused structure would otherwise mix two messages.
  std::memset(message, 0, sizeof *message);
  if (unknowns != nullptr) unknowns->numAttributes = 0;
  if (bufLen < STUN_HEADER_SIZE) return false;
  StunMsgHdr& h = message->msgHdr;
  h.msgType = Get16(buf);
  h.msgLength = Get16(buf + 2);
  h.cookie = Get32(buf + 4);
  std::memcpy(h.id, buf + 8, 12);
  if (debugFile != nullptr) {
    Debug(debugFile, "STUN_parse, buffer to parse: \n");
    stunlib_printBuffer(debugFile, buf, static_cast<int>(bufLen), "STUN");
    Debug(debugFile, "After parsed header:\n");
    stun_printMessage(debugFile, message);
  }
  // bufLen is at least the header size here, so the subtraction cannot wrap. Bytes behind the
  // announced length are allowed and are not looked at.
  if (h.msgLength > bufLen - STUN_HEADER_SIZE) {
    Debug(debugFile, "stunlib_DecodeMessage: The length in msg (%d) is larger than rest of buffer (%d)!\n",
          h.msgLength, static_cast<int>(bufLen - STUN_HEADER_SIZE));
    return false;
  }
  // pos + rest stays equal to the end of the message throughout the loop, so a length checked
  // against rest is also within the buffer.
  std::uint32_t pos = STUN_HEADER_SIZE;
  std::uint32_t rest = h.msgLength;
  while (rest > 0) {
    if (rest < 4) {
      Debug(debugFile, "stunlib_DecodeMessage: Failed to parse Attribute head (%d)\n", static_cast<int>(rest));
      return false;
    }
    const std::uint16_t type = Get16(buf + pos);
    const std::uint16_t len = Get16(buf + pos + 2);
    Debug(debugFile, "Parsing attribute head with restlen=%d at %p\n", static_cast<int>(rest),
          static_cast<const void*>(buf + pos));
    Debug(debugFile, "Attribute Header parsed: type == %d, length == %d\n", type, len);
    pos += 4;
    rest -= 4;
    // Must come before DecodeAttribute, which trusts len. The type is looked at here only to
    // choose the message for the log.
    if (len > rest) {
      if (type == STUN_ATTR_Username || type == STUN_ATTR_Software || type == STUN_ATTR_Nonce ||
          type == STUN_ATTR_Realm || type == STUN_ATTR_Data)
        std::fprintf(stderr, "stunDecodeStringAtr: failed nBufLen %d atrLen %d\n", static_cast<int>(rest), len);
      else if (type == STUN_ATTR_ErrorCode)
        std::fprintf(stderr, "stunDecodeErrorAtr: failed nBufLen %d atrLen %d\n", static_cast<int>(rest), len);
      else if (type == STUN_ATTR_MDAgent)
        std::printf("maliceDecodeAgent: failed nBufLen %d atrLen %d\n", static_cast<int>(rest), len);
      else if (type == STUN_ATTR_MDRespUP || type == STUN_ATTR_MDRespDN)
        std::printf("maliceDecodeResp: failed nBufLen %d atrLen %d\n", static_cast<int>(rest), len);
      Debug(debugFile, "<stunmsg> Message length or attribute length error.\n");
      return false;
    }
    if (!DecodeAttribute(type, buf, pos, len, message, unknowns, debugFile)) return false;
    // The last attribute needs its padding too. A length of 5 with 5 bytes left passes the check
    // above but fails here, because the step is 8; with 8 left it ends the loop at 0.
    const std::uint32_t step = Padded(len);
    if (step > rest) {
      Debug(debugFile, "<stunmsg> Message length or attribute length error.\n");
      return false;
    }
    pos += step;
    rest -= step;
  }
  if (debugFile != nullptr) {
    Debug(debugFile, "STUN_parse, message parsed: \n");
    stun_printMessage(debugFile, message);
    if (unknowns != nullptr && unknowns->numAttributes > 0) {
      Debug(debugFile, "STUN_parse, Unknown attributes encountered\n");
      for (std::uint16_t i = 0; i < unknowns->numAttributes; ++i) Debug(debugFile, " %04x", unknowns->attrType[i]);
      Debug(debugFile, "\n");
    }
  }
  return true;
}

// Returns the number of bytes written, or 0 on failure. A null md5key means no integrity
// attribute, even if the message's flag is set. The message is not const because Encode stores the
// hash, its offset and the final length in it.
std::uint32_t stunlib_encodeMessage(StunMessage* message, std::uint8_t* buf, std::uint32_t bufLen,
                                    const std::uint8_t* md5key, std::uint32_t keyLen, FILE* debugFile) {
  if (message == nullptr || buf == nullptr || bufLen < STUN_HEADER_SIZE) {
    Debug(debugFile, "invalid arguments (%p, %p, %d)\n", static_cast<const void*>(message),
          static_cast<const void*>(buf), static_cast<int>(bufLen));
    return 0;
  }
  return Encode(message, buf, bufLen, md5key, keyLen, debugFile);
}

bool stunlib_checkIntegrity(const std::uint8_t* buf, std::uint32_t bufLen, const StunMessage* message,
                            const std::uint8_t* integrityKey, std::uint32_t keyLen) {
  if (message == nullptr || !message->hasMessageIntegrity) {
    std::fprintf(stderr, "<stunmsg> Missing integrity attribute\n");
    return false;
  }
  // message must come from decoding this same buf, since offset and expected hash are taken from
  // it. The attribute takes 24 bytes, a four-byte head and the 20-byte hash, all of which must lie
  // within bufLen.
  const std::uint32_t at = message->messageIntegrity.offset;
  // The copy has room for this many bytes only; a longer message is not ours.
  if (buf == nullptr || bufLen > STUN_MAX_INTEGRITY_MESSAGE || at < STUN_HEADER_SIZE || at + 24 > bufLen)
    return false;
  std::uint8_t copy[STUN_MAX_INTEGRITY_MESSAGE];
  // The length field has to be changed for the hash, and the caller's buffer is const, so the work
  // is done on a copy.
  std::memcpy(copy, buf, bufLen);
  // The sender hashed with a length ending at the integrity attribute: at + 24 - 20 = at + 4. For
  // an offset of 40 that is 44, whatever a fingerprint or flow attribute added later.
  Put16(copy + 2, static_cast<std::uint16_t>(at + 4));
  std::uint8_t hash[20];
  // A null key is hashed as an empty one, whatever keyLen says. A failure of the hash function
  // counts as a failed check.
  if (!evpwrap::HmacSha1(integrityKey, integrityKey ? keyLen : 0, copy, at, hash)) return false;
  return evpwrap::ConstantTimeEqual(hash, message->messageIntegrity.hash, 20);
}

// fpOffset is the offset of the CRC value, not of the attribute head, so the covered bytes end
// four earlier. The caller must make sure that four bytes can be read there.
bool stunlib_checkFingerPrint(const std::uint8_t* buf, std::uint32_t fpOffset) {
  if (buf == nullptr || fpOffset < 4) return false;
  return stunlib_calculateFingerprint(buf, fpOffset - 4) == Get32(buf + fpOffset);
}

std::uint32_t stunlib_calculateFingerprint(const std::uint8_t* buf, std::uint32_t len) {
  // The header length in buf must already count the fingerprint attribute; Encode patches it just
  // before this call. The XOR keeps the value distinct from a plain CRC-32 of the same bytes.
  return Crc32(buf, len) ^ STUN_FINGERPRINT_XOR;
}

// Builds the long-term credential key, the MD5 of user, realm and password joined by colons.
// md5key must have room for the 16 bytes of the digest.
bool stunlib_createMD5Key(std::uint8_t* md5key, const char* userName, const char* realm, const char* password) {
  if (md5key == nullptr || userName == nullptr || realm == nullptr || password == nullptr) return false;
  char text[STUN_MAX_MD5_INPUT + 1];
  const int n = std::snprintf(text, sizeof text, "%s:%s:%s", userName, realm, password);
  // snprintf returns the length the full text would have had. A larger value means the text was
  // cut, and hashing it would give a key that matches nobody's, so the call fails instead.
  if (n < 0 || static_cast<std::uint32_t>(n) > STUN_MAX_MD5_INPUT) return false;
  return evpwrap::DigestBytes(evpwrap::Digest::kMd5, reinterpret_cast<const std::uint8_t*>(text),
                              static_cast<std::size_t>(n), md5key);
}

// Tells STUN from other traffic on the same socket: the two top bits of the first byte must be
// zero and the cookie must match. The length test comes first so that the cookie can be read. The
// length field itself is not checked.
bool stunlib_isStunMsg(const std::uint8_t* payload, std::uint16_t length) {
  return payload != nullptr && length >= STUN_HEADER_SIZE && payload[0] <= 0x3F &&
         Get32(payload + 4) == STUN_MAGIC_COOKIE;
}

// The length without the 20-byte header. At least four bytes must be readable.
std::uint16_t stunlib_StunMsgLen(const std::uint8_t* payload) { return Get16(payload + 2); }

// Channel numbers lie in 0x4000 to 0x7FFF, so the first byte has top bits 01 where STUN has 00.
// The caller must have at least one byte.
bool stunlib_isTurnChannelData(const std::uint8_t* payload) { return (payload[0] & 0xC0) == 0x40; }

// Bits 0x0100 and 0x0010 hold the message class, and the remaining bits the method. For bind,
// 0x0001 is the request, 0x0011 the indication, 0x0101 the success and 0x0111 the error response.
bool stunlib_isRequest(const StunMessage* msg) { return (msg->msgHdr.msgType & 0x0110) == 0x0000; }
bool stunlib_isSuccessResponse(const StunMessage* msg) { return (msg->msgHdr.msgType & 0x0110) == 0x0100; }
bool stunlib_isErrorResponse(const StunMessage* msg) { return (msg->msgHdr.msgType & 0x0110) == 0x0110; }
// Tests the 0x0100 bit alone, so it is true for success and error responses alike.
bool stunlib_isResponse(const StunMessage* msg) { return (msg->msgHdr.msgType & 0x0100) != 0; }
bool stunlib_isIndication(const StunMessage* msg) { return (msg->msgHdr.msgType & 0x0110) == 0x0010; }

// Writes a bare header with length 0 and no attributes. usage is never dereferenced: a non-null
// pointer selects the indication, which gets no reply, and null selects the request.
std::uint32_t stunlib_encodeStunKeepAliveReq(const void* usage, const std::uint8_t* transId, std::uint8_t* buf,
                                             std::uint32_t bufLen) {
  if (buf == nullptr || transId == nullptr || bufLen < STUN_HEADER_SIZE) return 0;
  Put16(buf, usage != nullptr ? STUN_MSG_BindIndicationMsg : STUN_MSG_BindRequestMsg);
  Put16(buf + 2, 0);
  Put32(buf + 4, STUN_MAGIC_COOKIE);
  std::memcpy(buf + 8, transId, 12);
  return STUN_HEADER_SIZE;
}

// Answers with the mapped address alone, without integrity or fingerprint. The result is 20 + 12 =
// 32 bytes for IPv4 and 20 + 24 = 44 for IPv6, or 0 when it does not fit.
std::uint32_t stunlib_encodeStunKeepAliveResp(const std::uint8_t* transId, const StunIPAddress* srflxAddr,
                                              std::uint8_t* buf, std::uint32_t bufLen) {
  if (transId == nullptr || srflxAddr == nullptr || buf == nullptr) return 0;
  static StunMessage zero;
  StunMessage m = zero;
  m.msgHdr.msgType = STUN_MSG_BindResponseMsg;
  std::memcpy(m.msgHdr.id, transId, 12);
  Writer w{buf, bufLen, STUN_HEADER_SIZE};
  // The size test must stay on the left: with a smaller buffer the Writer's unsigned room
  // calculation would wrap and let the write through.
  if (bufLen < STUN_HEADER_SIZE || !w.Address(STUN_ATTR_XorMappedAddress, *srflxAddr, true, transId)) return 0;
  w.Header(m, static_cast<std::uint16_t>(w.pos - STUN_HEADER_SIZE));
  return w.pos;
}

std::uint32_t stunlib_EncodeSendIndication(std::uint8_t* stunBuf, const std::uint8_t* dataBuf,
                                           std::uint32_t maxBufSize, std::uint32_t payloadLength,
                                           const sockaddr* dstAddr) {
  // stunBuf must not overlap dataBuf, because the payload is copied with memcpy behind the header
  // and the peer address.
  return EncodeIndication(STUN_MSG_SendIndicationMsg, stunBuf, dataBuf, maxBufSize, payloadLength, dstAddr);
}

std::uint32_t stunlib_EncodeDataIndication(std::uint8_t* stunBuf, const std::uint8_t* dataBuf,
                                           std::uint32_t maxBufSize, std::uint32_t payloadLength,
                                           const sockaddr* dstAddr) {
  return EncodeIndication(STUN_MSG_DataIndicationMsg, stunBuf, dataBuf, maxBufSize, payloadLength, dstAddr);
}

std::uint16_t stunlib_createRandomTurnChanNum(void) {
  // Fourteen random bits under a fixed 0x4000 give 0x4000 to 0x7FFF, the range
  // stunlib_isTurnChannelData recognises. Nothing here keeps a number from coming up twice.
  return static_cast<std::uint16_t>((std::rand() & 0x3FFF) | 0x4000);
}

// length counts the application data that follows this head, without the head itself. The return
// value 4 is the offset at which that data starts.
int stunlib_encodeTurnChannelNumber(std::uint16_t channelNumber, std::uint16_t length, std::uint8_t* buf) {
  Put16(buf, channelNumber);
  Put16(buf + 2, length);
  return 4;
}

int stunlib_decodeTurnChannelNumber(std::uint16_t* channelNumber, std::uint16_t* length, const std::uint8_t* buf) {
  *channelNumber = Get16(buf);
  *length = Get16(buf + 2);
  // Size of the head just read, so the caller can step to the data. The length is reported as it
  // came and still has to be compared with what was received.
  return 4;
}

bool stunlib_addUserName(StunMessage* msg, const char* userName, char padChar) {
  // A name that does not fit is refused, not cut, since a shortened user name would be a different
  // one. padChar fills the attribute up to four bytes when it is encoded.
  if (msg == nullptr || userName == nullptr || std::strlen(userName) >= STUN_MAX_STRING) return false;
  SetString(&msg->username, userName, STUN_MAX_STRING, padChar);
  return msg->hasUsername = true;
}

bool stunlib_addRealm(StunMessage* msg, const char* realm, char padChar) {
  // The limit of 128 bytes is tested before copying, so a longer realm is refused and the message
  // stays unchanged.
  if (msg == nullptr || realm == nullptr || std::strlen(realm) > 128) return false;
  SetString(&msg->realm, realm, STUN_MAX_STRING, padChar);
  return msg->hasRealm = true;
}

bool stunlib_addNonce(StunMessage* msg, const char* nonce, char padChar) {
  if (msg == nullptr || nonce == nullptr) return false;
  // Unlike the user name and the realm, an overlong nonce is cut to the field size and the call
  // still succeeds. The software text is handled alike.
  SetString(&msg->nonce, nonce, STUN_MAX_STRING, padChar);
  return msg->hasNonce = true;
}

bool stunlib_addSoftware(StunMessage* msg, const char* software, char padChar) {
  if (msg == nullptr || software == nullptr) return false;
  SetString(&msg->software, software, STUN_MAX_STRING, padChar);
  return msg->hasSoftware = true;
}

bool stunlib_addError(StunMessage* msg, const char* reason, std::uint16_t errorCode, char padChar) {
  if (msg == nullptr || reason == nullptr) return false;
  StunAtrError& e = msg->errorCode;
  // Splits the code the way the wire carries it: 438 becomes class 4 and number 38. Encode keeps
  // only three bits of the class, so codes of 800 and above do not survive.
  e.errorClass = static_cast<std::uint8_t>(errorCode / 100);
  e.number = static_cast<std::uint8_t>(errorCode % 100);
  const std::size_t n = std::strlen(reason);
  // Keeps one byte less than the array holds, and cuts a longer reason without reporting it.
  const std::uint32_t keep = n < STUN_MAX_STRING - 1 ? static_cast<std::uint32_t>(n) : STUN_MAX_STRING - 1;
  std::memcpy(e.reason, reason, keep);
  e.sizeReason = static_cast<std::uint16_t>(keep);
  e.padChar = padChar;
  return msg->hasErrorCode = true;
}

bool stunlib_addRequestedTransport(StunMessage* msg, std::uint8_t protocol) {
  if (msg == nullptr) return false;
  msg->requestedTransportProtocol = protocol;
  std::memset(msg->requestedTransportRffu, 0, 3);
  return msg->hasRequestedTransport = true;
}

bool stunlib_addRequestedAddrFamily(StunMessage* msg, int sa_family) {
  if (msg == nullptr) return false;
  // Translates the socket constant, whose value differs between platforms, into the STUN family
  // code. Any other family fails and leaves the message unchanged.
  if (sa_family == AF_INET) msg->requestedAddrFamily = STUN_ADDR_IPv4Family;
  else if (sa_family == AF_INET6) msg->requestedAddrFamily = STUN_ADDR_IPv6Family;
  else return false;
  std::memset(msg->requestedAddrFamilyRffu, 0, 3);
  return msg->hasRequestedAddrFamily = true;
}

bool stunlib_addChannelNumber(StunMessage* msg, std::uint16_t channelNumber) {
  if (msg == nullptr) return false;
  msg->channelNumber = channelNumber;
  msg->channelNumberRffu = 0;
  return msg->hasChannelNumber = true;
}

void stunlib_createId(std::uint8_t* id, std::uint32_t value, std::uint8_t retries) {
  // Layout of the 12 bytes: the value, a zero, the retry count, two zeros, then the value's bytes
  // XORed with a fixed pattern. Equal value and retries give an equal id, so uniqueness depends on
  // the caller's value.
  Put32(id, value);
  id[4] = 0;
  id[5] = retries;
  id[6] = id[7] = 0;
  for (int i = 0; i < 4; ++i) id[8 + i] = id[i] ^ STUNLIB_ID_PATTERN[i];
}

// addr and port are in host order; values from a sockaddr must go through ntohl and ntohs first,
// as EncodeIndication does.
void stunlib_setIP4Address(StunIPAddress* pIpAdr, std::uint32_t addr, std::uint16_t port) {
  pIpAdr->familyType = STUN_ADDR_IPv4Family;
  pIpAdr->port = port;
  pIpAdr->addr.v4 = addr;
}

void stunlib_setIP6Address(StunIPAddress* pIpAdr, const std::uint8_t addr[16], std::uint16_t port) {
  pIpAdr->familyType = STUN_ADDR_IPv6Family;
  pIpAdr->port = port;
  // The 16 bytes are in network order, as in a sockaddr_in6. Only the port is in host order.
  std::memcpy(pIpAdr->addr.v6, addr, 16);
}

int stunlib_compareIPAddresses(const StunIPAddress* a, const StunIPAddress* b) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  if (a->familyType != b->familyType) return a->familyType - b->familyType;
  if (a->port != b->port) return a->port - b->port;
  // Compared and not subtracted, because the difference of two 32-bit addresses does not always
  // fit an int. The byte and 16-bit differences elsewhere do.
  if (a->familyType == STUN_ADDR_IPv4Family)
    return a->addr.v4 == b->addr.v4 ? 0 : (a->addr.v4 < b->addr.v4 ? -1 : 1);
  if (a->familyType == STUN_ADDR_IPv6Family) {
    for (int i = 0; i < 16; ++i)
      if (a->addr.v6[i] != b->addr.v6[i]) return a->addr.v6[i] - b->addr.v6[i];
  }
  // Also reached for a family that is neither IPv4 nor IPv6; such entries are equal when family
  // and port agree.
  return 0;
}

const char* stunlib_getErrorReason(std::uint16_t errorClass, std::uint16_t errorNumber) {
  // Joins the two parts back into the usual code, the inverse of stunlib_addError: class 4 and
  // number 38 select 438. The texts are literals, so the caller must not free them.
  switch (errorClass * 100 + errorNumber) {
    case 300: return "Try Alternate";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 420: return "Unknown Attribute";
    case 430: return "Stale Credentials";
    case 431: return "Integrity Check Failure";
    case 432: return "Missing Username";
    case 437: return "No Binding";
    case 438: return "Stale Nonce";
    case 441: return "Wrong Username";
    case 442: return "Unsupported Transport Protocol";
    case 486: return "Allocation Quota Reached";
    case 487: return "Role Conflict";
    case 500: return "Server Error";
    case 508: return "Insufficient Capacity";
    case 600: return "Global Failure";
    default: return "???";
  }
}

const char* stunlib_getMessageName(std::uint16_t msgType) {
  // A response differs from its request in the class bits only: 0x0003 is answered by 0x0103 on
  // success or 0x0113 on error. An unlisted type gives the question marks, never null.
  switch (msgType) {
    case 0x0001: return "BindRequest";
    case 0x0101: return "BindResponse";
    case 0x0003: return "AllocateRequest";
    case 0x0103: return "AllocateResponse";
    case 0x0004: return "RefreshRequest";
    case 0x0104: return "RefreshResponse";
    case 0x0008: return "CreatePermissionReq";
    case 0x0108: return "CreatePermissionResp";
    case 0x0009: return "ChannelBindRequest";
    case 0x0109: return "ChannelBindResponse";
    case 0x000A: return "PathDiscReq";
    case 0x010A: return "PathDiscResp";
    case 0x0011: return "BindInd";
    case 0x0111: return "BindErrorResponse";
    case 0x0016: return "STUN_MSG_SendInd";
    case 0x0113: return "AllocateErrorResponse";
    case 0x0017: return "DataIndication";
    case 0x0114: return "RefreshErrorResponse";
    case 0x0118: return "CreatePermissionError";
    case 0x0119: return "ChannelBindErrorResponse";
    case 0x011A: return "PathDiscErrorResp";
    default: return "???";
  }
}

void stunlib_printBuffer(FILE* stream, const std::uint8_t* pBuf, int len, const char* szHead) {
  if (stream == nullptr || pBuf == nullptr) return;
  Debug(stream, "%s Buffer (%i) = [\n", szHead ? szHead : "", len);
  for (int i = 0; i < len; ++i) {
    Debug(stream, " %02x", pBuf[i]);
    // Breaks the line after every fourth byte, so each row shows one 32-bit word and attribute
    // heads line up at the start of a row. The last byte gets no comma.
    if (i + 1 < len) Debug(stream, (i % 4 == 3) ? ",\n" : ",");
  }
  Debug(stream, "];\n");
}

// Prints only fields whose flag is set. It runs in the middle of both directions: the decoder also
// calls it straight after the header, when the attributes are still empty, and the encoder after
// the hash and length are stored.
void stun_printMessage(FILE* stream, const StunMessage* pMsg) {
  if (stream == nullptr) return;
  if (pMsg == nullptr) {
    Debug(stream, "NULL\n");
    return;
  }
  const StunMessage& m = *pMsg;
  Debug(stream, "{\n");
  Debug(stream, "  msgHdr.type \t= %d\n", m.msgHdr.msgType);
  Debug(stream, "  msgHdr.length \t= %d\n", m.msgHdr.msgLength);
  Debug(stream, "  msgHdr.id[] \t = ");
  for (std::uint8_t b : m.msgHdr.id) Debug(stream, " %02x", b);
  Debug(stream, "\n");
  if (m.hasMappedAddress) PrintAddress(stream, "mappedAddress", m.mappedAddress);
  if (m.hasNonce) PrintString(stream, "nonce", m.nonce);
  if (m.hasRealm) PrintString(stream, "realm", m.realm);
  if (m.hasUsername) PrintString(stream, "username", m.username);
  if (m.hasErrorCode)
    Debug(stream, "  error class=%d number=%d reason=\"%.*s\" length=%d\n", m.errorCode.errorClass,
          m.errorCode.number, static_cast<int>(m.errorCode.sizeReason), m.errorCode.reason,
          m.errorCode.sizeReason);
  if (m.hasUnknownAttributes) {
    Debug(stream, "  unknownAttribute = [%d]{", m.unknownAttributes.numAttributes);
    // The second condition bounds the loop even if the count was set by hand to more than the
    // array holds. The peer address loop below is limited the same way.
    for (std::uint16_t i = 0; i < m.unknownAttributes.numAttributes && i < STUN_MAX_UNKNOWN_ATTRIBUTES; ++i)
      Debug(stream, " %04x", m.unknownAttributes.attrType[i]);
    Debug(stream, " }\n");
  }
  if (m.hasXorMappedAddress) PrintAddress(stream, "xorMappedAddress", m.xorMappedAddress);
  if (m.hasSoftware) PrintString(stream, "softwareName", m.software);
  if (m.hasXorRelayAddress) PrintAddress(stream, "xorRelayAddress", m.xorRelayAddress);
  if (m.hasLifetime) Debug(stream, "  lifetime \t= %u\n", m.lifetime);
  if (m.hasAlternateServer) PrintAddress(stream, "alternateServer", m.alternateServer);
  for (std::uint32_t i = 0; i < m.xorPeerAddrEntries && i < STUN_MAX_PEER_ADDR; ++i)
    PrintAddress(stream, "xorPeerAddress", m.xorPeerAddress[i]);
  // Shows the size alone and does not follow pData, so it works even when the payload buffer is
  // gone.
  if (m.hasData) Debug(stream, "  data \t= %u bytes\n", m.data.dataLen);
  if (m.hasPriority) Debug(stream, "  priority \t= %u\n", m.priority);
  if (m.hasUseCandidate) Debug(stream, "  useCandidate\n");
  if (m.hasDontFragment) Debug(stream, "  Dontfragment\n");
  if (m.hasEvenPort) Debug(stream, "  evenPort \t= %d\n", m.evenPort);
  if (m.hasReservationToken)
    Debug(stream, "  reservationToken \t= %llx\n", static_cast<unsigned long long>(m.reservationToken));
  if (m.hasControlling) Debug(stream, "  controlling \t= %llx\n", static_cast<unsigned long long>(m.controlling));
  if (m.hasControlled) Debug(stream, "  controlled \t= %llx\n", static_cast<unsigned long long>(m.controlled));
  // After decoding this is the received hash, after encoding the computed one, so comparing the
  // two dumps shows where sender and receiver differ.
  if (m.hasMessageIntegrity) {
    Debug(stream, "  integrity.offset = %02u", m.messageIntegrity.offset);
    Debug(stream, "  integrity.hash[] = ");
    for (std::uint8_t b : m.messageIntegrity.hash) Debug(stream, " %02x", b);
    Debug(stream, "\n");
  }
  Debug(stream, "}\n");
}

}  // extern "C"
