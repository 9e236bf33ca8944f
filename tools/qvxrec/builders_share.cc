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
#include <string>
#include <string_view>
#include <vector>

#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/tshapi/ts_share_framing.h"
#include "documentshare/include/hmf/kq/pd_compress.h"
#include "player/channels/common/qvx_pdu.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Packet {
  Fields fields;
  std::vector<uint8_t> variable;
};

using PacketWriter = std::function<bool(const Packet&, uint32_t asce, bool has_asce, TSPacketRunWriter&, std::string*)>;

template <class R>
PacketWriter Writer(const char* name) {
  return [name](const Packet& p, uint32_t asce, bool has_asce, TSPacketRunWriter& run, std::string* error) {
    R record;
    if (has_asce) record.SetField("asceId", std::to_string(asce));
    for (const auto& [field, value] : p.fields) {
      const std::string v = value == "@var" ? std::to_string(p.variable.size()) : value;
      if (!record.SetField(field, v))
        return Fail(error, std::string(name) + " has no field " + field + " that takes " + value);
    }
    if (!run.Add(record, p.variable)) return Fail(error, std::string(name) + " does not fit a packet");
    return true;
  };
}

const std::map<std::string, PacketWriter>& Writers() {
  static const std::map<std::string, PacketWriter> writers = [] {
    std::map<std::string, PacketWriter> w;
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

bool ParsePacket(const std::string& text, std::string& name, Packet& packet, std::string* error) {
  const std::vector<std::string> parts = Split(text, ':');
  name = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t eq = parts[i].find('=');
    if (eq == std::string::npos || eq == 0) return Fail(error, "pdu=" + text + ": " + parts[i] + " is no FIELD=VALUE");
    const std::string key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
    if (key == "hex" || key == "gzip") {
      auto bytes = ParseHex(value);
      if (!bytes) return Fail(error, "pdu=" + text + ": " + key + "= is not an even run of hex digits");
      if (key == "hex") {
        packet.variable.insert(packet.variable.end(), bytes->begin(), bytes->end());
        continue;
      }
      unsigned long size = bytes->size() + bytes->size() / 8 + 64 + 14;
      std::vector<uint8_t> member(size);
      if (bytes->empty() || GZIP_Compress(bytes->data(), member.data(), bytes->size(), &size) != 0)
        return Fail(error, "pdu=" + text + ": gzip= could not be compressed");
      packet.variable.insert(packet.variable.end(), member.begin(), member.begin() + long(size));
      continue;
    }
    packet.fields.emplace_back(key, value);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildShareRecord(const RecordArgs& args, std::string* error) {
  Numbers n{args, error};
  const uint32_t asce = n("asce", 0), zip = n("zip", 0), listed = n("listed", 0);
  if (!n.ok) return std::nullopt;
  TSPacketRunWriter run;
  for (const std::string& text : args.All("pdu")) {
    std::string name;
    Packet packet;
    if (!ParsePacket(text, name, packet, error)) return std::nullopt;
    auto it = Writers().find(name);
    if (it == Writers().end()) {
      Fail(error, "pdu=" + text + ": " + name + " is not a share record");
      return std::nullopt;
    }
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
  const std::vector<std::vector<uint8_t>> blocks{*block};
  auto record = TSWriteShareRecord(blocks, listed != 0);
  if (!record) Fail(error, "the block cannot be framed as a share record");
  return record;
}

namespace {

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

void RegisterShareRecordBuilders(RecordBuilderTable& t) {
  t.Add("share", {QVX_PSE_SEND_CC_RAW_DATA, "ts flags asce zip listed pdu",
                  "one share record of the pdu= packets (NAME:FIELD=VALUE...:hex=HEX:gzip=HEX), its block gzip'd "
                  "with zip=1",
                  BuildShare});
}

}  // namespace qvxrec
