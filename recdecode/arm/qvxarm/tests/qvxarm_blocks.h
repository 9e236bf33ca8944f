// Recorded blocks for the decoder's tests and fuzz seeds, written with our
// own PDU encoders.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "recdecode/arm/qvxarm/GCC_Pdu.h"
#include "recdecode/arm/qvxarm/MCS_Domain.h"

namespace qvxarm_blocks {

using Bytes = std::vector<uint8_t>;
using qvx_testing::Hex;

// The calculated size serves as an upper bound: the buffer is made that large, and the bytes
// behind the stream's final position are cut off.
inline Bytes EncodeWithin(auto& pdu) {
  Bytes out(pdu.calc_encode_buf_size());
  T120_Byte_Stream stream{std::span<uint8_t>(out)};
  pdu.encode(stream);
  out.resize(stream.tell());
  return out;
}


// A vector of records that cannot be copied, moved in.
template <class T, class... More>
std::vector<T> V(T first, More... more) {
  // An initializer list would copy its elements, which these records do not allow. The elements
  // are moved in one by one, in the order of the arguments.
  std::vector<T> out;
  out.push_back(std::move(first));
  (out.push_back(std::move(more)), ...);
  return out;
}

// Wraps a body in the conference envelope. The tag must be the one that belongs to the body's
// type, as nothing here checks it. The callers in this header pass a body fresh from new and keep
// no pointer to it.
template <class Body>
inline Bytes Conference(uint16_t tag, Body* body) {
  GCC_Conference_Pdu pdu;
  pdu.set_body(tag, body);
  return EncodeWithin(pdu);
}

inline GCC_Resource Resource(const char* name, uint16_t type, const Bytes& value = {}) {
  GCC_Resource r;
  // A name that fills the field is cut so that its last byte is left alone.
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.type = type;
  // With an empty value the data is not assigned at all, so the record goes out as it was
  // constructed.
  if (!value.empty()) r.data.assign(value.data(), static_cast<uint32_t>(value.size()));
  return r;
}

inline Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The two text fields and the numbers differ from one another, so a decoder that swaps fields is
// noticed.
inline Bytes Create(uint16_t tag, std::vector<GCC_Resource> resources) {
  auto* body = new GCC_Pdu_Conf_Create_Req(tag);
  std::strcpy(body->text1, "t1");
  std::strcpy(body->text2, "t2");
  // Tag 1048 carries the conference id as text, the other tags as a number.
  if (tag == 1048) {
    body->conf_id = "conf-9";
  } else {
    body->conf_id = 77u;
  }
  std::strcpy(body->text3, "t3");
  body->value1 = 4;
  body->value2 = 5;
  body->value3 = 6;
  std::strcpy(body->text4, "t4");
  for (GCC_Resource& r : resources) body->parameters.items.push_back(std::move(r));
  return Conference(tag, body);
}

inline Bytes CKey(const Bytes& key) {
  auto* body = new GCC_Pdu_CKey();
  body->key_bytes.assign(key.data(), static_cast<uint32_t>(key.size()));
  return Conference(33, body);
}

// The flag is the lowest bit of the value: 0x101 with it, 0x100 without.
inline GCC_Node_Record Node(uint32_t id, bool flagged) {
  GCC_Node_Record r;
  r.node_id = id;
  r.value = flagged ? 0x101 : 0x100;
  return r;
}

// One node with an update code. The record is taken by value and moved on, since it cannot be
// copied.
inline Bytes Roster17(uint8_t update, GCC_Node_Record node) {
  auto* body = new GCC_Pdu_CRUrq();
  body->value = update;
  body->node = std::move(node);
  return Conference(17, body);
}

// The three lists are independent and may be empty; V builds them from single records.
inline Bytes Roster18(std::vector<GCC_Node_Record> l1, std::vector<GCC_Node_Record> l2,
                      std::vector<GCC_Node_Record> l3) {
  auto* body = new GCC_Pdu_CRUin();
  body->list1 = std::move(l1);
  body->list2 = std::move(l2);
  body->list3 = std::move(l3);
  return Conference(18, body);
}

inline Bytes SessionCreate(GCC_Session_Key key, std::vector<GCC_Resource> resources, uint32_t value) {
  auto* body = new GCC_Pdu_SCRin();
  body->key = key;
  body->value2 = value;
  for (GCC_Resource& r : resources) body->resources.items.push_back(std::move(r));
  return Conference(22, body);
}

inline Bytes SessionClose(GCC_Session_Key key) {
  auto* body = new GCC_Pdu_SCLin();
  body->key = key;
  body->value2 = 9;
  return Conference(25, body);
}

// The tag 49 is given twice, to the body and to the envelope, and the two must agree.
inline Bytes Notify(GCC_Session_Key key, uint32_t low, uint32_t high) {
  auto* body = new GCC_Pdu_SessionActionNotify(49);
  body->key = key;
  body->time_low = low;
  body->time_high = high;
  return Conference(49, body);
}

inline Bytes Rrs(GCC_Session_Key key) {
  auto* body = new GCC_Pdu_RRSrq();
  body->key = key;
  // One record with nothing but its resource name set; the rest stays as constructed.
  body->records.resize(1);
  std::strcpy(body->records[0].resource.name, "r");
  return Conference(29, body);
}

// Puts the type in front as two bytes, high byte first: type 100 becomes 00 64.
inline Bytes Typed(uint16_t type, const Bytes& body) {
  Bytes out = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// One-part send data: session type 3, id 0x123456.
inline Bytes SendData(uint8_t flags, uint32_t total, const Bytes& data, uint16_t session_type = 3, uint32_t a = 10,
                      uint16_t c = 0x1234) {
  MCS_Pdu_SDrq2 pdu;
  pdu.session_type = session_type;
  pdu.session_id = 0x123456;
  MCS_Pdu_SDrq& s = *pdu.inner;
  s.d = 1;
  s.a = a;
  s.b = 20;
  s.c = c;  // the sink sees its low byte
  s.flags = flags;
  // Taken from the caller and not from data.size(), so a block can be one piece of a longer whole
  // or announce a wrong length.
  s.total_length = total;
  if (!data.empty()) s.data.assign(data.data(), static_cast<uint32_t>(data.size()));
  return Typed(100, EncodeWithin(pdu));
}

// Two data parts, both with a total of their own that need not match the bytes passed. The type in
// front is 62.
inline Bytes SendDataEx(uint8_t flags, uint32_t total1, uint32_t total2, const Bytes& p1, const Bytes& p2) {
  MCS_Pdu_SDrq_Ex pdu;
  pdu.key = {3, 77};
  pdu.d = 2;
  pdu.a = 11;
  pdu.b = 21;
  pdu.c = 5;
  pdu.flags = flags;
  pdu.total_length1 = total1;
  pdu.total_length2 = total2;
  if (!p1.empty()) pdu.data1.assign(p1.data(), static_cast<uint32_t>(p1.size()));
  if (!p2.empty()) pdu.data2.assign(p2.data(), static_cast<uint32_t>(p2.size()));
  return Typed(62, EncodeWithin(pdu));
}

// A container of two sub-units, each part 1 and part 2 with their lengths
// and the check value.
inline Bytes Container() {
  // The first word is the number of sub-units. The first one has part 1 of two bytes, part 2 of
  // one byte and a zero check value; the second has one byte and an empty part 2. That makes 4 +
  // 15 + 13 = 32 bytes, which is also the total sent for part 1.
  Bytes packed = Hex("00000002 | 00000002 AAAA 00000001 BB 00000000 | 00000001 CC 00000000 00000000");
  return SendDataEx(0xC0, static_cast<uint32_t>(packed.size()), 1, packed, Hex("00"));
}

// Like CacheRecord but with a session key, two more values and the type 71 in front, so the result
// is a block of its own.
inline Bytes CacheEx(uint32_t id2, uint8_t flags, uint32_t total, const Bytes& data, uint16_t status = 0) {
  MCS_Pdu_KSrqEx pdu;
  pdu.status = status;
  pdu.cache_id1 = 1;
  pdu.cache_id2 = id2;
  pdu.value2 = 100;
  pdu.value3 = 200;
  pdu.key = {3, 55};
  pdu.flags = flags;
  pdu.total_length = total;
  if (!data.empty()) pdu.data.assign(data.data(), static_cast<uint32_t>(data.size()));
  return Typed(71, EncodeWithin(pdu));
}

// Returns the bare record without a type, unlike CacheEx; a caller that needs a typed block has to
// add it with Typed.
inline Bytes CacheRecord(uint32_t id2, uint8_t flags, uint32_t total, const Bytes& data, uint16_t status = 0) {
  MCS_Pdu_KSrq pdu;
  pdu.cache_id1 = 1;
  pdu.cache_id2 = id2;
  pdu.status = status;
  pdu.flags = flags;
  pdu.total_length = total;
  if (!data.empty()) pdu.data.assign(data.data(), static_cast<uint32_t>(data.size()));
  return EncodeWithin(pdu);
}


}  // namespace qvxarm_blocks
