// Builders for the application-sharing channel: one raw record holding one
// share record, whose packets are the line's pdu= values, each written by
// the share engine's own record class from its fields by name.
//
//   pdu=NAME[:FIELD=VALUE ...][:hex=HEX][:gzip=HEX]
//
// NAME is the record class without its "TS" (UpdateLocalInfoPDU,
// OpaqueRectangleOrder, ...); a nested record's field is "outer.inner"
// (hotSpot.x), a byte array takes hex digits. hex= appends bytes to the
// packet's variable part, gzip= appends one gzip member of them; a field
// given as @var takes the variable part's length. asce= sets asceId in
// every packet that has one (before its own fields).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appshare/tshapi/ts_asce.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_global_control.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_send_cache.h"
#include "appshare/tshapi/ts_send_packets.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_framing.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "outside/playercontract/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One parsed pdu= value: the name picks the PacketWriter elsewhere, and this holds what that
// writer needs.
struct Packet {
  // A vector rather than a map, because the writer applies fields in the order of the line: a
  // field given twice is set twice.
  Fields fields;
  // The hex= and gzip= pieces joined in the order given. It is complete before a writer runs,
  // since ParsePacket finishes the whole value first.
  std::vector<uint8_t> variable;
};

using PacketWriter = std::function<bool(const Packet&, uint32_t asce, bool has_asce, TSPacketRunWriter&, std::string*)>;

// Makes the writer for record class R. Each call builds a fresh R, so no field value carries over
// from one packet to the next. The closure keeps name as a bare pointer, so callers must pass a
// string that lives as long as the table does, such as a literal.
template <class R>
PacketWriter Writer(const char* name) {
  return [name](const Packet& p, uint32_t asce, bool has_asce, TSPacketRunWriter& run, std::string* error) {
    R record;
    // The result is ignored on purpose: a record without asceId simply does not take it. Setting
    // it before the loop lets a packet's own asceId= replace the line's value.
    if (has_asce) record.SetField("asceId", std::to_string(asce));
    for (const auto& [field, value] : p.fields) {
      // @var may stand before the hex= it measures. With pdu=X:len=@var:hex=AABBCC the variable
      // part already holds 3 bytes here, so len is set to "3".
      const std::string v = value == "@var" ? std::to_string(p.variable.size()) : value;
      // The message shows the value as written, so a refused @var is reported as @var and not as
      // the number it became.
      if (!record.SetField(field, v))
        return Fail(error, std::string(name) + " has no field " + field + " that takes " + value);
    }
    if (!run.Add(record, p.variable)) return Fail(error, std::string(name) + " does not fit a packet");
    return true;
  };
}

// Maps the name used in pdu= to its writer. The table is built once, on first use, and stays
// unchanged afterwards, so iterators into it remain valid.
const std::map<std::string, PacketWriter>& Writers() {
  static const std::map<std::string, PacketWriter> writers = [] {
    std::map<std::string, PacketWriter> w;
// The key is the class name with its first two characters cut: TSLineOrder is found as LineOrder.
// The stringized name is a literal, which meets Writer's need for a lasting pointer, and it keeps
// the TS for error messages.
#define SHARE_RECORD(R) w.emplace(std::string(#R).substr(2), Writer<R>(#R))
    SHARE_RECORD(TSAscePDU);
    SHARE_RECORD(TSUpdateLocalInfoPDU);
    SHARE_RECORD(TSApplicationPDU);
    SHARE_RECORD(TSClearCachePDU);
    SHARE_RECORD(TSPointerMovePDU);
    SHARE_RECORD(TSSystemPointerPDU);
    SHARE_RECORD(TSMonoPointerPDU);
    SHARE_RECORD(TSColorPointerPDU);
    SHARE_RECORD(TSUpdateRegionOrder);
    SHARE_RECORD(TSCacheBitmapOrder);
    SHARE_RECORD(TSCacheBrushOrder);
    SHARE_RECORD(TSCachePenOrder);
    SHARE_RECORD(TSCacheColorOrder);
    SHARE_RECORD(TSCacheColorTableOrder);
    SHARE_RECORD(TSUpdateMonoPointerPDU);
    SHARE_RECORD(TSUpdateColorPointerPDU);
    SHARE_RECORD(TSUpdateFontPDU);
    SHARE_RECORD(TSUpdateStringPDU);
    SHARE_RECORD(TSUpdateFontFaceNamePDU);
    SHARE_RECORD(TSUpdateDeltaXPDU);
    SHARE_RECORD(TSNewCacheBitmapOrder);
    SHARE_RECORD(TSIE5MemoryDCPDU);
    SHARE_RECORD(TSDestinationBltOrder);
    SHARE_RECORD(TSPatternBltOrder);
    SHARE_RECORD(TSScreenBltOrder);
    SHARE_RECORD(TSMemoryBltOrder);
    SHARE_RECORD(TSMemory3WayBltOrder);
    SHARE_RECORD(TSFrameOrder);
    SHARE_RECORD(TSRectangleOrder);
    SHARE_RECORD(TSOpaqueRectangleOrder);
    SHARE_RECORD(TSLineOrder);
    SHARE_RECORD(TSDesktopSaveOrder);
    SHARE_RECORD(TSTextOrder);
    SHARE_RECORD(TSExtTextOrder);
    SHARE_RECORD(TSIE5BitBltPDU);
    SHARE_RECORD(TSPathOrder);
    SHARE_RECORD(TSFloodFillOrder);
    SHARE_RECORD(TSPieOrder);
    SHARE_RECORD(TSNewMemoryBltOrder);
    SHARE_RECORD(TSNewPatternBltOrder);
#undef SHARE_RECORD
    return w;
  }();
  return writers;
}

// Cuts text at every occurrence of the separator and keeps empty pieces, so "a::b" gives "a", ""
// and "b". The result has at least one element even for empty text, which is why callers can read
// parts[0] without a check.
std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(by); at != std::string::npos; at = text.find(by, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Fills name and packet from one pdu= value without checking the name or the fields; the lookup in
// Writers and SetField do that later. On failure both may be partly filled, and the caller drops
// them.
bool ParsePacket(const std::string& text, std::string& name, Packet& packet, std::string* error) {
  const std::vector<std::string> parts = Split(text, ':');
  name = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    // An empty piece, as a doubled or trailing colon leaves, also ends here because it has no
    // equals sign.
    if (eq == std::string::npos || eq == 0) return Fail(error, "pdu=" + text + ": " + parts[i] + " is no FIELD=VALUE");
    // Only the first equals sign divides, so a value may contain more of them. It cannot contain a
    // colon, since Split has already cut there.
    const std::string key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
    if (key == "hex" || key == "gzip") {
      auto bytes = ParseHex(value);
      if (!bytes) return Fail(error, "pdu=" + text + ": " + key + "= is not an even run of hex digits");
      if (key == "hex") {
        packet.variable.insert(packet.variable.end(), bytes->begin(), bytes->end());
        continue;
      }
      // Room for the compressed member, allowing for input that grows: an eighth more plus 78
      // bytes. For 800 input bytes that is 800 + 100 + 78 = 978. The call gets the capacity in
      // size and leaves the length written there.
      unsigned long size = bytes->size() + bytes->size() / 8 + 64 + 14;
      std::vector<uint8_t> member(size);
      // An empty gzip= is refused before the compressor is called.
      if (bytes->empty() || GZIP_Compress(bytes->data(), member.data(), bytes->size(), &size) != 0)
        return Fail(error, "pdu=" + text + ": gzip= could not be compressed");
      // Only the bytes written are taken; the rest of member is unused room.
      packet.variable.insert(packet.variable.end(), member.begin(), member.begin() + long(size));
      continue;
    }
    packet.fields.emplace_back(key, value);
  }
  return true;
}

}  // namespace

// Builds the record straight from the fields given, with no share session behind it, so each line
// stands alone. A bad pdu= anywhere fails the whole line, and packets already added to run are
// dropped with it.
std::optional<std::vector<uint8_t>> BuildShareRecord(const RecordArgs& args, std::string* error) {
  Numbers n{args, error};
  const uint32_t asce = n("asce", 0), zip = n("zip", 0), listed = n("listed", 0);
  if (!n.ok) return std::nullopt;
  TSPacketRunWriter run;
  for (const std::string& text : args.All("pdu")) {
    std::string name;
    Packet packet;
    if (!ParsePacket(text, name, packet, error)) return std::nullopt;
    // The lookup is by exact, case-sensitive name, and it comes after parsing, so a malformed
    // field is reported before an unknown name.
    auto it = Writers().find(name);
    if (it == Writers().end()) {
      Fail(error, "pdu=" + text + ": " + name + " is not a share record");
      return std::nullopt;
    }
    // Whether asce= was given is passed apart from its value: asce=0 sets asceId to 0, while
    // leaving it out keeps the record's own default.
    if (!it->second(packet, asce, args.Has("asce"), run, error)) return std::nullopt;
  }
  if (run.Bytes().empty()) {
    Fail(error, "a share record needs at least one pdu=");
    return std::nullopt;
  }
  auto block = TSWritePduBlock(run.Bytes(), zip != 0);
  if (!block) {
    Fail(error, "the packets cannot be framed as a block");
    return std::nullopt;
  }
  // The framing takes a list of blocks; here all the packets share a single one.
  const std::vector<std::vector<uint8_t>> blocks{*block};
  auto record = TSWriteShareRecord(blocks, listed != 0);
  if (!record) Fail(error, "the block cannot be framed as a share record");
  return record;
}

namespace {

// The send side the share_send word writes through: one context for the
// whole script, so that its caches follow the player's from line to line.
struct Sender {
  // The context is given raw pointers to this buffer and to buffer4 in the constructor, so neither
  // vector may be resized or replaced while the context is in use.
  std::vector<uint8_t> buffer1 = std::vector<uint8_t>(size_t(4) << 20);
  std::vector<uint8_t> buffer4 = std::vector<uint8_t>(size_t(4) << 20);
  tagTsAsce context{};
  // The id the context was initialized with, kept so that BuildSentShareRecord can tell when a
  // line asks for another one.
  uint32_t asce = 0;
  Sender(uint32_t id) : asce(id) {
    tagTShareRegistration registration{};
    TShareInitialize(&context, &registration, buffer1.data(), uint32_t(buffer1.size()), nullptr, 0, nullptr, 0,
                     buffer4.data(), uint32_t(buffer4.size()), id, 8, "QVXREC");
  }
  // The destructor body runs before the members are destroyed, so the context is finalized while
  // both buffers still exist.
  ~Sender() { TShareFinalize(&context); }
  // The packets written since the last call, buffer 1's without their stamps, then buffer 4's.
  void Drain(std::vector<uint8_t>& run) {
    uint8_t* a = nullptr;
    uint32_t used = 0;
    TShareGetCommBuffer(&context, &a, &used);
    // Each entry in buffer 1 is a 4-byte stamp followed by a packet whose length sits in its bytes
    // 1 to 4. At least 9 bytes must remain for that length to be readable.
    for (uint32_t at = 0; a && at + 9 <= used;) {
      // The length is little-endian and counts from the packet's first byte, stamp excluded. With
      // bytes 14 00 00 00 at offset 5 it is 20: bytes 4 to 23 are copied and the next entry starts
      // at 24.
      const uint32_t length = uint32_t(a[at + 5]) | uint32_t(a[at + 6]) << 8 | uint32_t(a[at + 7]) << 16 |
                              uint32_t(a[at + 8]) << 24;
      // A length under 5 would not even cover the packet's own header. The subtraction cannot
      // wrap, because the loop condition guarantees at + 9 <= used.
      if (length < 5 || length > used - at - 4) break;
      run.insert(run.end(), a + at + 4, a + at + 4 + length);
      at += 4 + length;
    }
    TShareClearBuffer(&context, 0);
    uint32_t second = 0;
    TShareGetCommBufferEx(&context, &a, &used, &second);
    // Buffer 4's content has no stamps to strip and is copied whole.
    if (a) run.insert(run.end(), a, a + used);
    TShareClearBufferEx(&context, 0);
  }
};

// Returns the holder by reference, so callers can replace or reset the sender. It is empty until
// the first share_send line and after ResetShareSender.
std::unique_ptr<Sender>& TheSender() {
  static std::unique_ptr<Sender> sender;
  return sender;
}

using Values = std::map<std::string, std::string>;

// Reads the numbers of one call= value. Errors are sticky: after the first bad number ok stays
// false, further reads give 0 and the first message is kept. A caller can thus read all its values
// in a row and test ok once, before it uses any of them. It holds references, so the map and the
// text must outlive it.
struct Reader {
  const Values& values;
  const std::string& call;
  std::string* error;
  bool ok = true;
  // A missing key gives fallback, which is not checked against low and high.
  int64_t Int(const char* key, int64_t fallback, int64_t low, int64_t high) {
    auto it = values.find(key);
    if (!ok || it == values.end()) return ok ? fallback : 0;
    // The sign is taken off, the rest parsed as a magnitude and then negated: "-5" parses as 5 and
    // returns -5.
    const bool negative = !it->second.empty() && it->second[0] == '-';
    auto v = ParseNumber(negative ? it->second.substr(1) : it->second);
    const int64_t n = v ? (negative ? -int64_t(*v) : int64_t(*v)) : 0;
    if (!v || n < low || n > high) {
      // Fail returns false, so this both writes the message and clears ok.
      ok = Fail(error, "call=" + call + ": " + key + "=" + it->second + " is not a number from " +
                           std::to_string(low) + " to " + std::to_string(high));
      return 0;
    }
    return n;
  }
  // The range check in Int makes the narrowing exact: x=40000 is refused rather than wrapped to a
  // negative coordinate.
  int16_t I16(const char* key, int64_t fallback = 0) { return int16_t(Int(key, fallback, -32768, 32767)); }
  uint8_t U8(const char* key, int64_t fallback = 0) { return uint8_t(Int(key, fallback, 0, 255)); }
  uint32_t U32(const char* key, int64_t fallback = 0) { return uint32_t(Int(key, fallback, 0, 0xFFFFFFFF)); }
};

// The bitmap of a blit call: pixels=HEX as given, or fill=HEX repeated
// over every row (rows padded to 4 bytes, bottom row first).
bool Pixels(const Values& v, const std::string& call, int width, int height, int bits, std::vector<uint8_t>& out,
            std::string* error) {
  if (width <= 0 || height <= 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    return Fail(error, "call=" + call + ": needs bitmapWidth=, bitmapHeight= and bits= of 1, 4, 8, 16, 24 or 32");
  // Rows are rounded up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so (120 + 31) /
  // 32 * 4 = 16 bytes. The sum is done in 64 bits because the largest 16-bit sizes at 32 bits a
  // pixel give more than a signed 32-bit int holds.
  const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4, size = stride * uint64_t(height);
  auto hex = [&](const char* key) { auto it = v.find(key); return it == v.end() ? std::nullopt : ParseHex(it->second); };
  // When pixels= is present it decides alone: bad hex or a wrong size is an error, even if fill=
  // is there too.
  if (v.count("pixels")) {
    auto bytes = hex("pixels");
    if (!bytes || bytes->size() != size)
      return Fail(error, "call=" + call + ": pixels= must be " + std::to_string(size) + " bytes of hex");
    out = *bytes;
    return true;
  }
  auto fill = hex("fill");
  // A fill works in whole bytes, and below 8 bits a row's pixels need not end on a byte boundary,
  // so those depths must use pixels=.
  if (!fill || fill->empty() || bits < 8) return Fail(error, "call=" + call + ": needs pixels=HEX or fill=HEX (8 bits or more)");
  // The zeros written here remain as the row padding, which the loop below does not touch.
  out.assign(size_t(size), 0);
  const uint64_t rowBytes = uint64_t(width) * uint64_t(bits) / 8;
  // The fill restarts at every row, so the padding does not shift the pattern. With a 3-byte fill
  // and 5 pixels of 24 bits, bytes 0 to 14 of each 16-byte row repeat the fill and byte 15 stays
  // 0.
  for (uint64_t y = 0; y < uint64_t(height); ++y)
    for (uint64_t i = 0; i < rowBytes; ++i) out[size_t(y * stride + i)] = (*fill)[size_t(i % fill->size())];
  return true;
}

// palette=HEX (under key): 2^bits RGB entries for 8 bits or fewer; none above.
bool Palette(const Values& v, const std::string& call, const char* key, int bits, std::vector<TSColorRGB>& out,
             std::string* error) {
  out.clear();
  // Success with an empty table; the callers turn that into a null palette pointer.
  if (bits > 8) return true;
  auto it = v.find(key);
  auto bytes = it == v.end() ? std::nullopt : ParseHex(it->second);
  // 1, 4 and 8 bits give 2, 16 and 256 entries, hence 6, 48 or 768 bytes of hex. The callers run
  // Pixels first, which has already limited the depth.
  const size_t entries = size_t(1) << bits;
  if (!bytes || bytes->size() != entries * 3)
    return Fail(error, "call=" + call + ": " + key + "= must be " + std::to_string(entries) + " RGB entries of hex");
  out.resize(entries);
  for (size_t i = 0; i < entries; ++i) {
    out[i].red = (*bytes)[3 * i];
    out[i].green = (*bytes)[3 * i + 1];
    out[i].blue = (*bytes)[3 * i + 2];
  }
  return true;
}

// Takes the number as 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0. The top byte is
// ignored.
TSColor Colour(uint32_t rgb) {
  TSColor k;
  k.red = uint8_t(rgb >> 16);
  k.green = uint8_t(rgb >> 8);
  k.blue = uint8_t(rgb);
  return k;
}

// clip=left,top,right,bottom[,...]: the order's region; none when absent.
bool Clip(const Values& v, const std::string& call, std::vector<TSRect16>& clip, std::string* error) {
  auto it = v.find("clip");
  if (it == v.end()) return true;
  const std::vector<std::string> n = Split(it->second, ',');
  // Split never returns an empty list, so an empty clip= arrives as one empty piece and is refused
  // here.
  if (n.size() % 4 != 0) return Fail(error, "call=" + call + ": clip= takes left,top,right,bottom per rectangle");
  for (size_t i = 0; i < n.size(); i += 4) {
    // Each group of four goes through a small map, so that Reader applies its usual 16-bit range
    // check. An error message therefore names the coordinate as l, t, r or b.
    Values one{{"l", n[i]}, {"t", n[i + 1]}, {"r", n[i + 2]}, {"b", n[i + 3]}};
    Reader cr{one, call, error};
    TSRect16 rect;
    rect.left = cr.I16("l");
    rect.top = cr.I16("t");
    rect.right = cr.I16("r");
    rect.bottom = cr.I16("b");
    if (!cr.ok) return false;
    clip.push_back(rect);
  }
  return true;
}

// Runs one call= value against the sender's context. Numbers are checked before the engine is
// called, so a call refused for its arguments has not touched the context. What the engine writes
// stays in the sender's buffers until Drain.
bool RunCall(Sender& s, const std::string& text, std::string* error) {
  const std::vector<std::string> parts = Split(text, ':');
  const std::string& name = parts[0];
  Values v;
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    if (eq == std::string::npos || eq == 0) return Fail(error, "call=" + text + ": " + parts[i] + " is no KEY=VALUE");
    // A key given twice keeps its last value, unlike pdu= fields, which are applied one after the
    // other.
    v[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
  }
  Reader r{v, text, error};
  tagTsAsce* c = &s.context;
  if (name == "PointerMove" || name == "NewPointerMove") {
    const int16_t x = r.I16("x"), y = r.I16("y");
    if (!r.ok) return false;
    (name == "PointerMove" ? TSAPI_PointerMove : TSAPI_NewPointerMove)(c, s.asce, x, y);
    return true;
  }
  if (name == "MonoPointer" || name == "NewMonoPointer") {
    // and=HEX, xor=HEX: the two masks, bottom-up 1-bit rows padded to 4 bytes.
    const int16_t hotX = r.I16("hotX"), hotY = r.I16("hotY"), width = r.I16("width"), height = r.I16("height");
    if (!r.ok) return false;
    if (width <= 0 || height <= 0 || width > 255 || height > 255)
      return Fail(error, "call=" + text + ": width= and height= are 1 to 255");
    // A row is rounded up to 4 bytes: a 32 by 32 pointer needs 4 * 32 = 128 bytes per mask, and a
    // 33 by 32 one needs 8 * 32 = 256.
    const size_t size = size_t((width + 31) / 32 * 4) * size_t(height);
    auto mask = [&](const char* key) {
      auto it = v.find(key);
      auto bytes = it == v.end() ? std::nullopt : ParseHex(it->second);
      return bytes && bytes->size() == size ? bytes : std::nullopt;
    };
    const auto andMask = mask("and"), xorMask = mask("xor");
    if (!andMask || !xorMask)
      return Fail(error, "call=" + text + ": and= and xor= must be " + std::to_string(size) + " bytes of hex");
    TSPoint16 hot;
    hot.x = hotX;
    hot.y = hotY;
    (name == "MonoPointer" ? TSAPI_ChangeToMonoPointer : TSAPI_NewChangeToMonoPointer)(
        c, s.asce, hot, uint16_t(width), uint16_t(height), andMask->data(), xorMask->data());
    return true;
  }
  if (name == "ClearCache") {
    const uint8_t action = r.U8("action");
    if (!r.ok) return false;
    TSAPI_ClearCache(c, action);
    return true;
  }
  if (name == "ControlCommand") {
    const uint8_t command = r.U8("command"), argument = r.U8("argument");
    const uint32_t value = r.U32("value");
    if (!r.ok) return false;
    TSAPI_ControlCommand(c, command, argument, value);
    return true;
  }
  if (name == "Text") {
    const int16_t x = r.I16("x"), y = r.I16("y"), height = r.I16("height", 16), weight = r.I16("weight", 400);
    const uint32_t rgb = r.U32("color"), back = r.U32("back");
    std::vector<TSRect16> clip;
    if (!r.ok || !Clip(v, text, clip, error)) return false;
    // Widens each byte to one 16-bit unit without decoding. Reading it as unsigned char keeps
    // bytes from 0x80 up positive: 0xE9 becomes 0x00E9, where a signed char would give 0xFFE9.
    auto wide = [&](const char* key) {
      std::vector<uint16_t> w;
      auto it = v.find(key);
      if (it != v.end())
        for (unsigned char ch : it->second) w.push_back(ch);
      return w;
    };
    std::vector<uint16_t> face = wide("face"), chars = wide("text");
    // The length goes to the engine as 16 bits, hence the upper limit.
    if (chars.empty() || chars.size() > 0xFFFF) return Fail(error, "call=" + text + ": needs text=");
    // The face name is handed over as a bare pointer and so needs its terminating zero; the text
    // goes with a count and does not. This must come before data() is taken, since push_back may
    // move the buffer.
    face.push_back(0);
    tagTSFontAttribute font;
    font.faceName = face.data();
    font.words[0] = height;
    font.words[4] = weight;
    TSAPI_Text(c, 0, 0, 1, x, y, Colour(back), Colour(rgb), 0, 0, &font, uint16_t(chars.size()), chars.data(),
               int16_t(clip.size()), clip.empty() ? nullptr : clip.data(), 0, 0);
    return true;
  }
  // These four share one set of keys. All of them are read and checked whichever call it is, so a
  // malformed endX= is refused even for a ScreenBlt.
  if (name == "OpaqueRectangle" || name == "ScreenBlt" || name == "Line" || name == "PatternBlt") {
    const int16_t x = r.I16("x"), y = r.I16("y"), width = r.I16("width"), height = r.I16("height");
    const int16_t sourceX = r.I16("sourceX"), sourceY = r.I16("sourceY"), endX = r.I16("endX"), endY = r.I16("endY");
    const uint32_t rgb = r.U32("color"), back = r.U32("back");
    const uint8_t rop3 = r.U8("rop3", 0xCC), rop2 = r.U8("rop2", 13), penWidth = r.U8("penWidth", 1);
    std::vector<TSRect16> clip;
    if (!r.ok || !Clip(v, text, clip, error)) return false;
    const TSRect16* rects = clip.empty() ? nullptr : clip.data();
    if (name == "OpaqueRectangle") {
      TSAPI_OpaqueRectangle(c, 0, 0, x, y, width, height, Colour(rgb), int16_t(clip.size()), rects);
    } else if (name == "PatternBlt") {
      TSBrush brush;
      brush.style = r.U8("brushStyle");
      brush.hatch = r.U8("brushHatch");
      const uint32_t brushRgb = r.U32("brushColor");
      brush.color.red = uint8_t(brushRgb >> 16);
      brush.color.green = uint8_t(brushRgb >> 8);
      brush.color.blue = uint8_t(brushRgb);
      // A bitmap brush's pattern: brushPixels= or brushFill= at brushBits=,
      // with brushPalette= at 8 bits or fewer.
      tagTSBrushBitmap pattern;
      std::vector<uint8_t> patternPixels;
      std::vector<TSColorRGB> patternPalette;
      pattern.width = r.I16("brushWidth", 8);
      pattern.height = r.I16("brushHeight", 8);
      pattern.bits = r.U8("brushBits", 24);
      // A second check is needed because the brush keys were read after the first one.
      if (!r.ok) return false;
      if (brush.style == 4) {
        // Copies the brush keys under the names Pixels looks for. Using a separate map keeps the
        // call's own pixels= or fill= from being taken for the pattern.
        Values picture;
        if (v.count("brushPixels")) picture["pixels"] = v.at("brushPixels");
        if (v.count("brushFill")) picture["fill"] = v.at("brushFill");
        if (!Pixels(picture, text, pattern.width, pattern.height, pattern.bits, patternPixels, error) ||
            !Palette(v, text, "brushPalette", pattern.bits, patternPalette, error))
          return false;
        // These pointers refer to the local vectors, which are filled by now and live until after
        // the TSAPI_PatternBlt call below.
        pattern.pixels = patternPixels.data();
        pattern.palette = patternPalette.empty() ? nullptr : patternPalette.data();
      }
      TSAPI_PatternBlt(c, 0, 0, x, y, width, height, rop3, Colour(back), Colour(rgb), &brush,
                       brush.style == 4 ? &pattern : nullptr, int16_t(clip.size()), rects, 0);
    } else if (name == "ScreenBlt") {
      TSAPI_ScreenBlt(c, 0, 0, x, y, width, height, rop3, sourceX, sourceY, int16_t(clip.size()), rects);
    } else {
      TSPen pen;
      pen.width = penWidth;
      pen.color = Colour(rgb);
      TSAPI_Line(c, 0, 0, 1, x, y, endX, endY, Colour(back), Colour(rgb), rop2, &pen, int16_t(clip.size()), rects);
    }
    return true;
  }
  // The bitmap calls are the last group, so a name not matched so far and not one of these three
  // is refused before its values are read.
  if (name != "MemoryBlt" && name != "MemoryBltRAP" && name != "NewMemoryBlt")
    return Fail(error, "call=" + text + ": " + name + " is not a send-side call");
  const int16_t x = r.I16("x"), y = r.I16("y"), bitmapWidth = r.I16("bitmapWidth"), bitmapHeight = r.I16("bitmapHeight");
  // Without width= and height= the destination takes the bitmap's own size.
  const int16_t width = r.I16("width", bitmapWidth), height = r.I16("height", bitmapHeight);
  const int16_t sourceX = r.I16("sourceX"), sourceY = r.I16("sourceY");
  const int16_t gridWidth = r.I16("gridWidth"), gridHeight = r.I16("gridHeight");
  const uint8_t bits = r.U8("bits", 32), rop3 = r.U8("rop3", 0xCC);
  const uint32_t backRgb = r.U32("back"), foreRgb = r.U32("fore");
  if (!r.ok) return false;
  std::vector<uint8_t> pixels;
  if (!Pixels(v, text, bitmapWidth, bitmapHeight, bits, pixels, error)) return false;
  std::vector<TSColorRGB> palette;
  if (!Palette(v, text, "palette", bits, palette, error)) return false;
  std::vector<TSRect16> clip;
  if (!Clip(v, text, clip, error)) return false;
  const TSColorRGB* table = palette.empty() ? nullptr : palette.data();
  const TSRect16* rects = clip.empty() ? nullptr : clip.data();
  if (name == "NewMemoryBlt") {
    // dlc=11 or 12: the blocks as DLC streams of that mode, for this call.
    const uint32_t dlc = r.U32("dlc", g_GlobalCtrl.dlccompress);
    if (!r.ok) return false;
    // The setting is global, not part of the context, so it is put back right after the call;
    // otherwise later lines would inherit this call's mode. Nothing between the change and the
    // restore returns early.
    const uint32_t before = g_GlobalCtrl.dlccompress;
    g_GlobalCtrl.dlccompress = dlc;
    TSAPI_NewMemoryBlt(c, 0, 0, x, y, width, height, rop3, sourceX, sourceY, gridWidth, gridHeight, bitmapWidth,
                       bitmapHeight, bits, table, pixels.data(), int16_t(clip.size()), rects, 0, 0, 0, 0);
    g_GlobalCtrl.dlccompress = before;
  } else {
    (name == "MemoryBlt" ? TSAPI_MemoryBlt : TSAPI_MemoryBltRAP)(
        c, 0, 0, x, y, width, height, rop3, Colour(backRgb), Colour(foreRgb), sourceX, sourceY, bitmapWidth,
        bitmapHeight, bits, table, pixels.data(), int16_t(clip.size()), rects, 0);
  }
  return true;
}

}  // namespace

// Finalizes the current sender, if there is one. The next share_send line creates a new one, whose
// context remembers nothing of the earlier calls.
void ResetShareSender() { TheSender().reset(); }

std::optional<std::vector<uint8_t>> BuildSentShareRecord(const RecordArgs& args, std::string* error) {
  Numbers n{args, error};
  const uint32_t asce = n("asce", 4), zip = n("zip", 0), listed = n("listed", 0);
  if (!n.ok) return std::nullopt;
  std::unique_ptr<Sender>& sender = TheSender();
  // The sender is kept while the id stays the same. A line with another asce= starts over with a
  // fresh context, and going back to the first id does not bring the old one back.
  if (!sender || sender->asce != asce) {
    // The old context is finalized before the new one is initialized; assigning alone would build
    // the new one while the old still existed.
    sender.reset();
    sender = std::make_unique<Sender>(asce);
  }
  std::vector<uint8_t> run;
  for (const std::string& text : args.All("call")) {
    if (!RunCall(*sender, text, error)) {
      sender->Drain(run);  // what a refused line began is not left for the next
      return std::nullopt;
    }
    // Drained after every call and not once at the end, because Drain puts buffer 1 ahead of
    // buffer 4 and would otherwise mix up the order of the calls.
    sender->Drain(run);
  }
  // Calls can succeed and still leave nothing to send; such a line is an error rather than an
  // empty record.
  if (run.empty()) {
    Fail(error, "a sent share record needs at least one call= that writes a packet");
    return std::nullopt;
  }
  auto block = TSWritePduBlock(run, zip != 0);
  if (!block) {
    Fail(error, "the packets cannot be framed as a block");
    return std::nullopt;
  }
  const std::vector<std::vector<uint8_t>> blocks{*block};
  auto record = TSWriteShareRecord(blocks, listed != 0);
  if (!record) Fail(error, "the block cannot be framed as a share record");
  return record;
}

namespace {

// Wraps the sent record in a raw data PDU. Its timestamp is the line's time unless ts= replaces
// it.
bool BuildShareSend(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), flags = n("flags", 0);
  if (!n.ok) return false;
  // Checked before the calls run, so a line refused for its flags leaves the sender's context as
  // it was.
  if (flags > 0xFFFF) return Fail(error, "flags= does not fit 16 bits");
  auto record = BuildSentShareRecord(args, error);
  if (!record) return false;
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, uint16_t(flags), *record);
  out = QVXPduToBytes(pdu);
  return true;
}

// Same wrapping as BuildShareSend, but around BuildShareRecord, so it neither uses nor changes the
// sender.
bool BuildShare(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), flags = n("flags", 0);
  if (!n.ok) return false;
  if (flags > 0xFFFF) return Fail(error, "flags= does not fit 16 bits");
  auto record = BuildShareRecord(args, error);
  if (!record) return false;
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, uint16_t(flags), *record);
  out = QVXPduToBytes(pdu);
  return true;
}

}  // namespace

// The second string of each entry lists the keys its builder reads, and the third is the help
// text. A key or call name added to the builders or to RunCall needs adding here too.
void RegisterShareRecordBuilders(RecordBuilderTable& t) {
  t.Add("share", {QVX_PSE_SEND_CC_RAW_DATA, "ts flags asce zip listed pdu",
                  "one share record of the pdu= packets (NAME:FIELD=VALUE...:hex=HEX:gzip=HEX), its block gzip'd "
                  "with zip=1",
                  BuildShare});
  t.Add("share_send", {QVX_PSE_SEND_CC_RAW_DATA, "ts flags asce zip listed call",
                       "one share record of what the send side writes for the call= values "
                       "(PointerMove, NewPointerMove, MonoPointer, NewMonoPointer, ClearCache, ControlCommand, OpaqueRectangle, ScreenBlt, "
                       "Line, PatternBlt, Text, "
                       "MemoryBlt, MemoryBltRAP, NewMemoryBlt; NAME:KEY=VALUE..., bitmaps as pixels=HEX or fill=HEX, "
                       "a brushStyle=4 pattern as brushPixels=HEX or brushFill=HEX, NewMemoryBlt blocks as DLC with dlc=11 or 12, "
                       "clip=l,t,r,b)",
                       BuildShareSend});
}

}  // namespace qvxrec
