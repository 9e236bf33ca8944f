// Builders for the file-transfer and notes channels: binary file-transfer
// payloads and note changes, written by the channels' own writers and
// wrapped in raw or cache channel records. XML file-transfer records need no
// word of their own: "raw text=<fs .../>" carries them.
#include <memory>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "player/channels/file_transfer/fs_file_pdu.h"
#include "player/channels/note_taker/note_record_writer.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {
namespace {

// Builds file-transfer and note records in two layers: a channel writer produces the inner
// payload, and a raw or common cache PDU wraps it. The raw helper fixes version 1 and a lead of 0,
// so its callers choose only the time and the flags. The whole-note builder goes around it and
// fills a cache PDU itself. Numbers are checked before any payload is made, and out is written
// last, so a refused line leaves it as it was.
void Raw(const std::vector<uint8_t>& payload, uint32_t ts, uint16_t flags, std::vector<uint8_t>& out) {
  CPSESendRawPDU pdu(1);
  pdu.Set(0, ts, flags, payload);
  out = QVXPduToBytes(pdu);
}

// The two ids are parsed as unsigned and cast to signed, so 4294967295 is stored as -1. The
// address is passed on as text without a check of its form.
bool BuildFtIp(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), node = n("node", 0), user = n("user", 0);
  if (!n.ok) return false;
  CIpUserInfoPdu pdu;
  pdu.SetNodeID(static_cast<int32_t>(node));
  pdu.SetUserID(static_cast<int32_t>(user));
  pdu.SetIpAddress(Value(args, "ip").c_str());
  pdu.SetUserName(Value(args, "name").c_str());
  Raw(FsPduToPayload(pdu), ts, 0, out);
  return true;
}

// kind= picks the PDU class, and the fields common to all kinds are then set through the base
// pointer. Without kind= the line is an offer, 106.
bool BuildFtFile(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), kind = n("kind", 106), from = n("from", 0), to = n("to", 0),
                 size = n("size", 0);
  if (!n.ok) return false;
  std::unique_ptr<CFsFilePdu> pdu;
  switch (kind) {
    case 0: pdu = std::make_unique<CFsFilePdu>(); break;
    case 106: pdu = std::make_unique<CFsFileOfferPdu>(); break;
    case 109: pdu = std::make_unique<CFsFileRequestPdu>(); break;
    case 113: pdu = std::make_unique<CFsFileAbortPdu>(); break;
    case 114: pdu = std::make_unique<CFsFileErrorPdu>(); break;
    case 132: pdu = std::make_unique<CFileDownloadedPDU>(); break;
    // The numbers in this message repeat the cases above and must change with them. Kind 133 is
    // not among them, because ftip builds it.
    default: return Fail(error, "kind= is not a file record kind (0 106 109 113 114 132)");
  }
  // The cast holds because case 106 above created exactly this class. Change the two together.
  if (kind == 106) static_cast<CFsFileOfferPdu*>(pdu.get())->SetFileSize(size);
  else if (args.Has("size")) return Fail(error, "size= belongs to kind 106 only");
  pdu->SetSenderName(Value(args, "sender").c_str());
  pdu->SetFNameSrc(Value(args, "src").c_str());
  pdu->SetFNameDest(Value(args, "dest").c_str());
  pdu->SetUserIDFrom(static_cast<int32_t>(from));
  pdu->SetUserIDTo(static_cast<int32_t>(to));
  Raw(FsPduToPayload(*pdu), ts, 0, out);
  return true;
}

// text= holds the note; each "\n" (backslash, n) ends a segment that a
// line break follows.
std::vector<NoteSeg> Segments(const std::string& text) {
  std::vector<NoteSeg> segs;
  size_t start = 0;
  // The search is for two characters, a backslash and an n, not for a real line break. That is why
  // start moves on by 2 below.
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", start)) {
    segs.push_back({text.substr(start, at - start), true});
    start = at + 2;
  }
  // The rest is added even when empty, so a\nb gives a with a break and b without, and a\n gives a
  // with a break and an empty last segment.
  segs.push_back({text.substr(start), false});
  return segs;
}

bool BuildNote(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), author = n("author", 0), stored = n("stored", 0);
  if (!n.ok) return false;
  auto payload = args.Payload(error);
  if (!payload) return false;
  std::string text(payload->begin(), payload->end());
  // Segments would return one empty segment for empty text; an empty note must have none, so that
  // case is handled here.
  std::vector<NoteSeg> segs = text.empty() ? std::vector<NoteSeg>{} : Segments(text);
  CPSESendCommonCachePDU pdu(2);
  // Only the time is set in the cache header; author and text travel inside the payload. The last
  // argument is true, meaning compressed, when stored= is 0 or left out.
  pdu.Set(0, ts, 0, 0, 0, 0, 0, NoteCachePayload(NoteXml(static_cast<int32_t>(author), segs), stored == 0));
  out = QVXPduToBytes(pdu);
  return true;
}

bool BuildNoteRaw(const RecordArgs& args, uint32_t time, std::vector<uint8_t>& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t ts = n("ts", time), sender = n("sender", 0), kind = n("kind", 0), flags = n("flags", 0);
  if (!n.ok) return false;
  // Both limits guard the casts below. kind is then stored as a signed 16-bit number, so 65535
  // passes and becomes -1.
  if (flags > 0xFFFF || kind > 0xFFFF) return Fail(error, "flags= and kind= are 16 bits");
  auto payload = args.Payload(error);
  if (!payload) return false;
  std::string text(payload->begin(), payload->end());
  // kind goes into the payload and flags into the raw record around it. The text is not split into
  // segments, so a backslash and n stay as typed.
  Raw(NoteRawPayload(static_cast<int32_t>(sender), text, static_cast<int16_t>(kind)), ts,
      static_cast<uint16_t>(flags), out);
  return true;
}

}  // namespace

// note is the only word here with the common cache type; the other three produce raw records.
void RegisterFtNoteRecordBuilders(RecordBuilderTable& t) {
  t.Add("ftip", {QVX_PSE_SEND_CC_RAW_DATA, "ts node user ip name",
                 "file-transfer user with its IP address (binary kind 133)", BuildFtIp});
  t.Add("ftfile", {QVX_PSE_SEND_CC_RAW_DATA, "ts kind sender src dest from to size",
                   "file-transfer file record: kind 106 offer (with size), 109 request, 113 abort, 114 error, "
                   "132 downloaded",
                   BuildFtFile});
  t.Add("note", {QVX_PSE_SEND_CC_COMMON_CACHE_DATA, "ts author stored text",
                 "the whole note (compressed unless stored=1); \\n in text= ends a line", BuildNote});
  t.Add("noteraw", {QVX_PSE_SEND_CC_RAW_DATA, "ts sender kind flags text",
                    "a piece of note text; flags= is the change kind shown", BuildNoteRaw});
}

}  // namespace qvxrec
