// Builders for the chat and participant-list channels: chat messages of
// both generations in raw and cache records, and roster records whose
// entries tell who joined, left or changed, each node with a roster XML
// record as its user data. Names given as key=value words cannot hold
// blanks; message texts come from text= (the rest of the line).
#include <cstring>

#include <tinyxml.h>

#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/chat/tnd_chat_xml.h"
#include "player/channels/common/tnd_conf_xml.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// A view without a copy: the string must outlive it. Raw() and Cache() meet this by passing their
// own payload argument, which lasts through the call.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Gives the payload as a string, byte for byte, so zero bytes come through and a caller that
// cannot take them must look for them.
bool Text(const RecordArgs& args, std::string& out, std::string* error) {
  auto bytes = args.Payload(error);
  if (!bytes) return false;
  out.assign(bytes->begin(), bytes->end());
  return true;
}

// Has no failing case; it returns true so that a builder can end with this call as its own result.
bool Raw(const std::string& payload, uint32_t ts, std::vector<uint8_t>& out) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, 0, Bytes(payload));
  out = QVXPduToBytes(pdu);
  return true;
}

// p1 is the one header field that differs between callers: the group handle for a group message, 0
// for a group's name.
bool Cache(const std::string& payload, uint32_t ts, uint32_t p1, std::vector<uint8_t>& out) {
  CPSESendCommonCachePDU pdu(2);
  pdu.Set(0, ts, 0, p1, 0, 0, 0, Bytes(payload));
  out = QVXPduToBytes(pdu);
  return true;
}

// A chat element with mtype and the children in order, printed compactly
// by the library, which escapes the texts.
std::string ChatXml(int type, const std::vector<std::pair<const char*, std::string>>& children) {
  // Linked nodes belong to the document, which frees them when it goes out of scope; that is why
  // the elements made with new are not deleted.
  TiXmlDocument doc;
  auto* chat = new TiXmlElement("chat");
  doc.LinkEndChild(chat);
  auto add = [chat](const char* name, const std::string& text) {
    auto* e = new TiXmlElement(name);
    // An empty text adds no text node, but the element itself is still written, so the children
    // are the same for every message of a type.
    if (!text.empty()) e->LinkEndChild(new TiXmlText(text.c_str()));
    chat->LinkEndChild(e);
  };
  add("mtype", std::to_string(type));
  for (const auto& [name, text] : children) add(name, text);
  TiXmlPrinter printer;
  // Turns off indentation and line breaks, so nothing but the elements and their texts ends up in
  // the record.
  printer.SetStreamPrinting();
  doc.Accept(&printer);
  // The pointer belongs to the printer; the return type copies the characters into a string before
  // the printer is gone.
  return printer.CStr();
}

// ---- chat

bool BuildChatNames(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), sid = n("sid", 0), rid = n("rid", 0);
  if (!n.ok) return false;
  return Raw(chat_record::WriteNameRecord(sid, Value(args, "sender"), rid, Value(args, "receiver")), ts, out);
}

bool BuildChatMessage(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), sub = n("subkind", 0);
  std::string text;
  // The numbers are tested first, so a bad number is reported without the text being read.
  if (!n.ok || !Text(args, text, error)) return false;
  if (text.find('\0') != std::string::npos) return Fail(error, "a chat message cannot hold a zero byte");
  // Any subkind= other than 0 counts as set.
  return Raw(chat_record::WriteMessageRecord(text, sub != 0), ts, out);
}

bool BuildChatPrivate(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), from = n("from", 0), to = n("to", 0);
  std::string text;
  if (!n.ok || !Text(args, text, error)) return false;
  // Sender and receiver are both told in the XML, so a plain raw record is enough.
  return Raw(ChatXml(2, {{"sendid", std::to_string(from)}, {"recid", std::to_string(to)}, {"message", text}}), ts,
             out);
}

bool BuildChatGroup(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), from = n("from", 0), group = n("group", 0);
  std::string text;
  if (!n.ok || !Text(args, text, error)) return false;
  // Unlike the private message, the addressee is not in the XML: the group handle travels in the
  // cache record's p1, and only the sender is named inside.
  return Cache(ChatXml(3, {{"sendid", std::to_string(from)}, {"message", text}}), ts, group, out);
}

bool BuildChatGroupInfo(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), handle = n("handle", 0);
  if (!n.ok) return false;
  // Here the handle stands in the XML and p1 is 0, the reverse of BuildChatGroup().
  return Cache(ChatXml(1, {{"grouphandle", std::to_string(handle)}, {"groupname", Value(args, "name")}}), ts, 0, out);
}

// ---- attendance

// Splits "a:b:c" into parts.
std::vector<std::string> Split(const std::string& token) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t colon = token.find(':', start);
    // The last part runs to the end of the text. Empty parts are kept and the result is never
    // empty: "5::x" gives three parts, and an empty token gives one empty part.
    out.push_back(token.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) return out;
    start = colon + 1;
  }
}

// The roster XML record of a node: its name, and the flags, identity type
// and lock words given for its node id.
std::string RosterXml(const std::string& name, const RecordArgs& args, uint32_t node) {
  CConfRosterInfoPDU record;
  record.SetUserName(name);
  auto prop = [&](const char* key, const char* element) {
    for (const std::string& token : args.All(key)) {
      auto parts = Split(token);
      // A token for another node is passed over here and taken up when that node's own record is
      // made. An id that is no number is an empty optional, which equals no node.
      if (parts.size() != 2 || ParseNumber(parts[0]) != node) continue;
      // The flags have a setter of their own, while the other two go into the record's property
      // list.
      if (std::string(element) == "FG") {
        record.SetFlags(parts[1]);
        continue;
      }
      auto* p = new ROSTER_PROP;
      strncpy(p->name, element, sizeof p->name - 1);
      p->value = parts[1];
      record.GetPropList().Add(p);
    }
  };
  prop("fg", "FG");
  prop("uit", "UIT");
  prop("lock", "Lock");
  // Comes after the name, flags and properties are set and before the record is printed; keep that
  // order.
  record.GenerateXMLPDU();
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  record.Accept(&printer);
  return printer.CStr();
}

// join=NODE:USER:NAME, leave=NODE:USER and change=NODE:USER:NAME tokens
// make one roster entry at the line's time (joinings first, then leavings,
// then changes). fg=, uit= and lock=NODE:VALUE go into a node's roster XML
// record, web=NODE sets its web-chat flag; xml=0 leaves the user data out.
bool BuildAttendance(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t token = n("token", 0), start = n("start", 0), end = n("end", 0);
  // The w times fall back to the values just read, so start=100 alone sets both starts to 100;
  // start and end must therefore be read first.
  const uint32_t wstart = n("wstart", start), wend = n("wend", end), at = n("rtime", time), xml = n("xml", 1);
  if (!n.ok) return false;
  CPSESendUserPDU pdu(2);
  pdu.SetTimes(token, start, end, wstart, wend);
  CQVXRosterEntry entry;
  entry.info.rosterTime = at;
  uint16_t counts[3] = {};
  const char* keys[3] = {"join", "leave", "change"};
  // The outer loop over the kinds fixes the order of the nodes, whatever the order of the words on
  // the line. The index also picks the counter and tells a leaving (1) from the other two.
  for (int kind = 0; kind < 3; ++kind) {
    for (const std::string& t : args.All(keys[kind])) {
      auto parts = Split(t);
      const size_t want = kind == 1 ? 2 : 3;
      auto node = parts.size() >= 2 ? ParseNumber(parts[0]) : std::nullopt;
      auto user = parts.size() >= 2 ? ParseNumber(parts[1]) : std::nullopt;
      // The first two parts are read only when they exist. The count must match exactly, so a name
      // with a colon in it makes a fourth part and is refused.
      if (parts.size() != want || !node || !user) return Fail(error, std::string(keys[kind]) + "=" + t + " is malformed");
      const std::string name = kind == 1 ? std::string() : parts[2];
      // Refuses a name that would fill the whole array, so at least one byte after it is left
      // over.
      if (name.size() >= sizeof(GCC_Node_Record::name)) return Fail(error, "name too long: " + t);
      CQVXNodeRecord rec;
      rec.record.nodeId = *node;
      rec.record.userId = *user;
      std::memcpy(rec.record.name, name.data(), name.size());
      // The web= words are searched anew for each node, so a node listed more than once gets the
      // flag in every record.
      for (const std::string& w : args.All("web"))
        if (ParseNumber(w) == *node) rec.record.secondFlags |= 0x2000;
      if (xml) {
        std::string data = RosterXml(name, args, *node);
        rec.userData.assign(data.begin(), data.end());
        // The length must be that of the user data stored beside it; with xml=0 both are left as
        // the new record had them.
        rec.record.userDataLength = static_cast<uint32_t>(data.size());
      }
      entry.nodes.push_back(std::move(rec));
      // Keeps the total and the three counters within 16 bits: 65535 nodes pass and the next one
      // fails.
      if (entry.nodes.size() > 0xFFFF) return Fail(error, "too many nodes");
      ++counts[kind];
    }
  }
  const auto total = static_cast<uint16_t>(entry.nodes.size());
  // Changes have no field of their own and show only in the total: 2 joins, 1 leaving and 1 change
  // give a total of 4, with 2 added and 1 removed.
  entry.info.nodeRecordCount = total;
  entry.info.recordsToProcess = total;
  entry.info.addedCount = counts[0];
  entry.info.removedCount = counts[1];
  // Without any node no entry is added, and the record holds just its times. The entry is moved
  // away here, so its counts must be set before.
  if (total > 0) pdu.AddEntry(std::move(entry));
  out = QVXPduToBytes(pdu);
  return true;
}

}  // namespace

// The first value of each row follows the helper its builder ends with: raw for Raw(), common
// cache for Cache(), user data for the roster PDU. A builder that changes helper needs its row
// changed too.
void RegisterChatPlistRecordBuilders(RecordBuilderTable& t) {
  t.Add("chat_names", {QVX_PSE_SEND_CC_RAW_DATA, "ts sid sender rid receiver",
                       "binary chat name record (sender, receiver)", BuildChatNames});
  t.Add("chat_message", {QVX_PSE_SEND_CC_RAW_DATA, "ts subkind text",
                         "binary chat message record; its names are the pass's last name record", BuildChatMessage});
  t.Add("chat_private", {QVX_PSE_SEND_CC_RAW_DATA, "ts from to text", "XML private chat message between node ids",
                         BuildChatPrivate});
  t.Add("chat_group", {QVX_PSE_SEND_CC_COMMON_CACHE_DATA, "ts from group text",
                       "XML group chat message from a node id to a group handle", BuildChatGroup});
  t.Add("chat_groupinfo", {QVX_PSE_SEND_CC_COMMON_CACHE_DATA, "ts handle name", "XML chat group name",
                           BuildChatGroupInfo});
  t.Add("attendance", {QVX_PSE_SEND_CC_USER_DATA,
                       "token start end wstart wend rtime xml join leave change fg uit lock web",
                       "roster record: join=NODE:USER:NAME, leave=NODE:USER, change=NODE:USER:NAME at rtime= "
                       "(default: the line's time), with fg=/uit=/lock=NODE:VALUE and web=NODE",
                       BuildAttendance});
}

}  // namespace qvxrec
