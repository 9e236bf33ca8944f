/*
 * Turns one control payload into a DecodedSessionPdu and applies its speaker entries to the
 * speaker slots. DecodeSessionPdu chooses the byte order from the type byte and runs ReadFields
 * over a PduReader, whose sticky failure lets the field reads go unchecked until the end. Outside
 * types 156 and 160 the fields are read only to move the cursor and prove that the payload holds
 * them. ApplySessionPdu then takes the decoded result and makes one slot call per entry.
 */
#include "mediachannels/audio/voip/session_pdus.h"

#include <cstdio>

#include "mediachannels/audio/voip/speaker_slots.h"
#include "mediachannels/common/records/mc_trace.h"

#include "outside/util/util_adapter_trace.h"

namespace {

// A bounded reader with a sticky failure: once a read does not fit, every
// later read gives 0 and moves nothing.
class PduReader {
 public:
  PduReader(std::span<const uint8_t> bytes, bool bigEndian) : bytes_(bytes), big_(bigEndian) {}

  bool ok() const { return ok_; }
  size_t left() const { return bytes_.size() - at_; }

  // The callers pass a width of 1, 2 or 4, which is as much as the result can hold. The bytes 01
  // 02 give 0x0102 in big-endian order and 0x0201 in little-endian order.
  uint32_t Int(size_t width) {
    if (!ok_ || left() < width) {
      ok_ = false;
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      const uint32_t b = bytes_[at_ + i];
      v |= big_ ? b << (8 * (width - 1 - i)) : b << (8 * i);
    }
    at_ += width;
    return v;
  }
  uint8_t U8() { return static_cast<uint8_t>(Int(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Int(2)); }
  uint32_t U32() { return Int(4); }
  void U32s(int n) {
    for (int i = 0; i < n; ++i) U32();
  }
  void Skip(size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      return;
    }
    at_ += n;
  }
  // u16 length and the bytes; 0xFFFF fails.
  void String() {
    const uint16_t n = U16();
    if (!ok_) return;
    if (n == 0xFFFF) {
      ok_ = false;
      return;
    }
    Skip(n);
  }
  // Length and bytes, taken only when 0 < length < bound. False when the
  // length was at or above the bound (nothing more is read of it).
  bool Blob(size_t width, uint32_t bound) {
    const uint32_t n = Int(width);
    // A length that could not be read also returns true; that failure stays in ok_ and comes out
    // when ReadFields returns r.ok().
    if (!ok_) return true;
    if (n == 0) return true;
    if (n >= bound) return false;
    Skip(n);
    return true;
  }
  // N entries of entry_size bytes, read by `entry`, only when they are all there.
  template <class F>
  void List(uint64_t n, size_t entry_size, F entry) {
    // The 64-bit count keeps the product from wrapping. A list that does not fit is no failure:
    // the cursor stays at its first entry and the following fields are read from there. In type
    // 160 with n = 3 and 10 bytes left, 21 are needed, so no speaker is kept, the closing U32
    // takes 4 of the 10 and the PDU still counts as good.
    if (!ok_ || n == 0 || left() < n * entry_size) return;
    for (uint64_t i = 0; i < n && ok_; ++i) entry();
  }
  template <class F>
  void Present(F group) {
    // Only a flag of exactly 1 brings the group in. A flag that could not be read gives 0, so the
    // group is passed over and the PDU fails through ok_.
    if (U16() == 1) group();
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool big_;
  bool ok_ = true;
};

void MediaServer(PduReader& r) {
  r.U32s(3);
  r.String();
  r.String();
  r.String();
}

// Reads the fields after the type byte; false when the PDU is damaged.
bool ReadFields(uint8_t type, PduReader& r, DecodedSessionPdu& pdu) {
  switch (type) {
    case 49: {  // QVX start
      r.U32s(2);
      const bool a = r.Blob(2, 1024);
      const bool b = a && r.Blob(4, 1024);
      // A length at or above 1024 does not set the reader's failure, so it has to be turned into
      // damage here. The && above keeps the second blob from being read after the first was
      // refused.
      if (!a || !b) return false;
      r.U8();
      break;
    }
    case 50:  // QVX stop
      r.U32s(2);
      // The last field is optional: it is read only when more than 12 bytes follow the first two
      // integers.
      if (r.left() > 12) r.U32();
      break;
    case 51:
      r.U32s(2);
      break;
    case 52:
    case 54:
    case 175:
      r.U32();
      r.U8();
      r.U32();
      break;
    case 53:  // QVX info
      r.U32();
      r.U8();
      r.U32();
      for (int i = 0; i < 4; ++i) r.Blob(2, 512);
      r.U32s(2);
      r.U8();
      r.U32();
      break;
    case 55:
      r.U32s(2);
      break;
    case 151:
    case 152:
    case 153:
      r.U32();
      break;
    case 154:
    case 155: {
      const uint8_t n = r.U8();
      r.List(n, 4, [&] { r.U32(); });
      break;
    }
    case 156: {  // new speaker
      const uint8_t action = r.U8();
      const uint8_t n = r.U8();
      // An entry is 5 bytes, a u32 id and a u8. List checks the room by this size alone, so it
      // must equal what the lambda reads. The one action byte decides the speaking flag of every
      // entry.
      r.List(n, 5, [&] {
        const uint32_t id = r.U32();
        r.U8();
        pdu.speakers.push_back({id, action == 1});
      });
      break;
    }
    case 157: {
      const uint8_t n = r.U8();
      r.List(n, 4, [&] { r.U32(); });
      break;
    }
    case 158: {  // mute microphone
      const uint8_t n = r.U8();
      r.List(n, 6, [&] { r.Skip(6); });
      r.U32();
      break;
    }
    case 159:
      r.U32s(3);
      break;
    case 160: {  // speaker list
      const uint8_t n = r.U8();
      // 7 bytes per entry: the u32 id and three single bytes, of which the middle one is the
      // speaking flag.
      r.List(n, 7, [&] {
        const uint32_t id = r.U32();
        r.U8();
        const uint8_t speaking = r.U8();
        r.U8();
        pdu.speakers.push_back({id, speaking != 0});
      });
      r.U32();
      break;
    }
    case 161: {
      const uint8_t n = r.U8();
      r.List(n, 4, [&] { r.U32(); });
      r.U32();
      break;
    }
    case 162:
      r.U16();
      r.String();
      break;
    case 163:
      r.U32s(7);
      break;
    case 164:
      r.U32s(3);
      break;
    case 170: {
      const uint8_t n1 = r.U8(), n2 = r.U8();
      r.List(n1, 4, [&] { r.U32(); });
      r.List(n2, 5, [&] { r.Skip(5); });
      r.U32();
      r.U8();
      break;
    }
    case 171: {  // little-endian
      r.U32s(2);
      r.U8();
      r.Blob(4, 1024);
      const uint8_t n = r.U8();
      r.List(n, 9, [&] { r.Skip(9); });
      break;
    }
    case 172: {
      const uint8_t n = r.U8();
      r.List(n, 9, [&] { r.Skip(9); });
      r.U32();
      break;
    }
    case 173: {
      const uint8_t n = r.U8();
      r.List(n, 7, [&] { r.Skip(7); });
      r.U32s(2);
      break;
    }
    case 174:
      r.Present([&] { MediaServer(r); });
      break;
    case 176:
      r.U16();
      for (int i = 0; i < 4; ++i) r.String();
      break;
    case 177:
      r.U32s(2);
      break;
    case 178: {  // user status: 19 u32 per entry, counted against the bytes
      const uint32_t n = r.U32();
      // 76 is 19 times 4 bytes. A count with the top bit set is read as no entries and does not
      // damage the PDU.
      if (n < 0x80000000u) r.List(n, 76, [&] { r.U32s(19); });
      break;
    }
    case 205: {
      const uint16_t n = r.U16();
      r.List(n, 12, [&] { r.U32s(3); });
      break;
    }
    case 206:
      r.U32s(4);
      r.String();
      break;
    case 207:
      r.U16();
      r.U32s(2);
      r.String();
      r.String();
      break;
    case 208:
      r.U32s(4);
      break;
    case 249:
      r.String();
      r.U32();
      r.U16();
      r.U32();
      r.Present([&] {
        r.U16();
        r.U16();
        r.U16();
      });
      r.Present([&] { MediaServer(r); });
      break;
    case 251:
      r.U8();
      r.U8();
      r.U32s(9);
      break;
    case 252: {
      r.U8();
      r.U8();
      r.U32s(4);
      r.String();
      r.U32s(11);
      const uint32_t n = r.U32();
      // A count of 0, or of 1024 and more, reads no entries and leaves the PDU good.
      if (n > 0 && n < 1024) r.List(n, 12, [&] { r.Skip(12); });
      break;
    }
    case 253:
      r.Present([&] { MediaServer(r); });
      r.U32();
      r.Present([&] {
        r.U16();
        r.String();
        r.U32s(3);
      });
      break;
    default:
      break;
  }
  // Bytes left over after the last field are not looked at, so a longer payload is still good.
  return r.ok();
}

// Must name the same types as the cases of ReadFields: a type absent here is returned before any
// field is read.
bool Known(uint8_t t) {
  return (t >= 49 && t <= 55) || (t >= 151 && t <= 164) || (t >= 170 && t <= 178) || (t >= 205 && t <= 208) ||
         t == 249 || (t >= 251 && t <= 253);
}

}  // namespace

// Types 174, 176, 177, 205, 207 and 249 keep their own number, so for them the damaged flag is the
// only mark. A damaged 160 becomes 150 and a damaged 53 becomes 48.
uint8_t DamagedSessionPduType(uint8_t t) {
  if (t >= 49 && t <= 54) return 48;
  if (t == 55) return 0;
  if (t == 174 || t == 176 || t == 177 || t == 205 || t == 207 || t == 249) return t;
  return 150;
}

DecodedSessionPdu DecodeSessionPdu(std::span<const uint8_t> payload) {
  DecodedSessionPdu pdu;
  if (payload.empty()) return pdu;
  // Set before the check below, so an unknown type can still be seen here while type stays 0.
  pdu.wireType = payload[0];
  if (!Known(payload[0])) return pdu;  // read as a bare packet of type 0
  PduReader r(payload, payload[0] != 171);
  pdu.type = r.U8();
  if (!ReadFields(pdu.type, r, pdu)) {
    if (pdu.type == 207 && get_external_trace_mask() >= 2) {
      char line[96];
      const int n = std::snprintf(line, sizeof line, "CMmPduAudioInfoTrace::Decode(), is not a good PDU this=%p",
                                  static_cast<const void*>(&pdu));
      util_adapter_trace(2, 0, line, n);
    }
    pdu.damaged = true;
    pdu.type = DamagedSessionPduType(pdu.type);
    // Entries may already be stored when a later field fails, as when a type 160 list fits but its
    // closing U32 does not.
    pdu.speakers.clear();
  }
  return pdu;
}

void ApplySessionPdu(const DecodedSessionPdu& pdu, CSpeakerSlots& slots, uint32_t now) {
  if (pdu.damaged) return;
  switch (pdu.type) {
    case 160:
      MacInfoTrace2(kQvxVoipModule, "command type is Speaker");
      break;
    case 156:
      MacInfoTrace2(kQvxVoipModule, "command type is newSpeaker");
      break;
    case 158:
      MacInfoTrace2(kQvxVoipModule, "command type is Mute Microphone");
      // The mute notice ends here; 156 and 160 go on to the loop.
      return;
    default:
      return;
  }
  // Order matters when the slots are full: an entry that stops speaking frees a slot which a later
  // entry of the same PDU can take. Each call locks on its own, so a voice lookup on another
  // thread may fall between two entries.
  for (const SessionSpeakerEntry& e : pdu.speakers) {
    if (e.speaking) {
      slots.Speak(e.sourceId, now);
    } else {
      slots.Silent(e.sourceId);
    }
  }
}
