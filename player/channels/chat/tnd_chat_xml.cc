/*
 * Turns chat payloads into fields, in an XML and a binary form that share no parsing code. Each
 * XML record class loads the text into itself through ParseToType, compares mtype with its own
 * number and then copies the children it needs, giving up at the first one missing. The binary
 * side runs a bounded cursor over the payload, so a truncated record yields zeros and empty texts
 * instead of a failure. A caller picks the side with IsXmlPayload; the writers at the end produce
 * the layout the binary readers expect.
 */
#include "player/channels/chat/tnd_chat_xml.h"

#include <cstring>

#include "player/channels/common/tnd_conf_xml.h"

// ---- CTndChatXML

CTndChatXML::CTndChatXML(int type, unsigned long version) : m_dwVersion(static_cast<uint32_t>(version)) {
  SetMainType(type);
}

int CTndChatXML::GetMainType_DWORD() const { return QVXTextToInt(m_strMainType); }

int CTndChatXML::ParseXMLPDU(const char*) { return 0; }

// The element handed back through chat belongs to this document and dies with it or with the next
// parse. It is set before mtype is looked up, so callers must test the returned text and not chat.
const char* CTndChatXML::ParseToType(const char* xml, const TiXmlElement** chat) {
  if (!xml || !QVXParseXmlDocument(*this, xml)) return nullptr;
  const TiXmlNode* node = FirstChild("chat");
  const TiXmlElement* e = node ? node->ToElement() : nullptr;
  if (!e) return nullptr;
  if (chat) *chat = e;
  return QVXChildText(e, "mtype");
}

int CTndChatXML::GetPDUType(const char* xml) {
  const char* type = ParseToType(xml, nullptr);
  if (!type || !*type) return 0;
  int v = QVXTextToInt(type);
  // Numbers outside the known types count as no chat record, so 6 gives 0 just as unreadable text
  // does.
  return v >= 1 && v <= 5 ? v : 0;
}

// Output is never longer than input, because single bytes are copied and longer sequences are
// dropped. Malformed input ends the loop but still reaches the terminator, so out is a valid
// string unless a pointer was null.
void CTndChatXML::UTF8ToASCII(char* out, const char* in) {
  if (!out || !in) return;
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  while (*p) {
    unsigned char c = *p;
    size_t follow;
    if (c < 0x80) follow = 0;
    else if (c >= 0xC0 && c <= 0xDF) follow = 1;
    else if (c >= 0xE0 && c <= 0xEF) follow = 2;
    else if (c >= 0xF0 && c <= 0xF7) follow = 3;
    else if (c >= 0xF8 && c <= 0xFB) follow = 4;
    else if (c == 0xFC) follow = 5;
    else break;  // a continuation byte out of place, or 0xFD-0xFF
    if (follow == 0) {
      *out++ = static_cast<char>(c);
      ++p;
      continue;
    }
    // p[0] is the lead byte, so the count starts at 1. For E2 82 AC follow is 2, i ends at 3 and p
    // moves on by 3; for C3 at the end of the text i stays 1 and the conversion stops.
    size_t i = 1;
    // Stops at the terminator too: it is no continuation byte.
    while (i <= follow && (p[i] & 0xC0) == 0x80) ++i;
    if (i <= follow) break;
    p += follow + 1;
  }
  *out = '\0';
}

// ---- the three records

namespace {

// mtype names the class's own type.
bool TypeIs(const char* type, int want) { return type && *type && QVXTextToInt(type) == want; }

// The text of a required element: false without it; "" when it has none.
bool RequiredElement(const TiXmlElement* chat, const char* name, std::string& field) {
  const TiXmlElement* e = chat->FirstChildElement(name);
  if (!e) return false;
  if (const char* t = e->GetText()) field = t;
  return true;
}

}  // namespace

// The text form is the full value; this int form can't hold handles above 2147483647.
int CChatGroupInfoPDU::GetGroupHandle_DWORD() const { return QVXTextToInt(m_strGroupHandle); }

// Fields are filled as they are found, so after a result of 0 some may already hold values from
// the refused record. Read them only after a 1.
int CChatGroupInfoPDU::ParseXMLPDU(const char* xml) {
  const TiXmlElement* chat = nullptr;
  const char* type = ParseToType(xml, &chat);
  if (!type) return 0;
  // Stored before the type check: a refused record of type 3 leaves "3" here, not this class's own
  // number.
  m_strMainType = type;
  if (!TypeIs(type, 1)) return 0;
  const char* handle = QVXChildText(chat, "grouphandle");
  if (!handle) return 0;
  m_strGroupHandle = handle;
  return RequiredElement(chat, "groupname", m_strGroupName) ? 1 : 0;
}

int CPrivateMessagePDU::GetSendID_DWORD() const { return QVXTextToInt(m_strSendId); }
int CPrivateMessagePDU::GetReveID_DWORD() const { return QVXTextToInt(m_strReveId); }

int CPrivateMessagePDU::ParseXMLPDU(const char* xml) {
  const TiXmlElement* chat = nullptr;
  const char* type = ParseToType(xml, &chat);
  if (!type) return 0;
  m_strMainType = type;
  // Ends here for another type, before any of the id or message fields are touched.
  if (!TypeIs(type, 2)) return 0;
  const char* send = QVXChildText(chat, "sendid");
  if (!send) return 0;
  m_strSendId = send;
  const char* rec = QVXChildText(chat, "recid");
  if (!rec) return 0;
  m_strReveId = rec;
  return RequiredElement(chat, "message", m_strMessage) ? 1 : 0;
}

int CGroupMessagePDU::GetGroupID_DWORD() const { return QVXTextToInt(m_strGroupId); }
int CGroupMessagePDU::GetSendID_DWORD() const { return QVXTextToInt(m_strSendId); }

int CGroupMessagePDU::ParseXMLPDU(const char* xml) {
  const TiXmlElement* chat = nullptr;
  const char* type = ParseToType(xml, &chat);
  if (!type) return 0;
  m_strMainType = type;
  if (!TypeIs(type, 3)) return 0;
  const char* send = QVXChildText(chat, "sendid");
  if (!send) return 0;
  m_strSendId = send;
  // The one optional child: without it the group id keeps its earlier value, which is empty in a
  // new object.
  if (const char* group = QVXChildText(chat, "groupid")) m_strGroupId = group;
  return RequiredElement(chat, "message", m_strMessage) ? 1 : 0;
}

// ---- binary records

namespace chat_record {
namespace {

// A cursor over the payload that never reads past its end.
class Reader {
 public:
  // Borrows the payload, which must outlive the reader.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Once the end is reached the position stays there, so all later numbers are 0 and all later
  // texts are empty. Callers can read a whole record without checking for its end.
  uint8_t U8() { return pos_ < bytes_.size() ? bytes_[pos_++] : (pos_ = bytes_.size(), 0); }
  uint16_t U16() {
    // The two initialisers run left to right, so lo gets the first byte. Bytes 02 01 give 0x0102.
    uint16_t lo = U8(), hi = U8();
    return static_cast<uint16_t>(lo | hi << 8);
  }
  uint32_t U32() {
    uint32_t v = 0;
    // Widening to 32 bits before the shift keeps a top byte of 0x80 or more out of the sign bit of
    // an int.
    for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
    return v;
  }
  // Bytes up to and including a zero byte, at most max of them; the text
  // holds those before the zero.
  std::string Text(size_t max) {
    std::string out;
    // When max is reached the loop ends without looking at the next byte. After a name of exactly
    // 100 bytes the zero byte is still unread and becomes the low byte of the number that follows.
    while (pos_ < bytes_.size() && out.size() < max) {
      uint8_t c = bytes_[pos_++];
      if (c == 0) return out;
      out.push_back(static_cast<char>(c));
    }
    return out;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

bool IsXmlPayload(std::span<const uint8_t> payload) {
  // The opening '<' is 60, well above 2, while kinds 0 to 2 and bytes from 0x80 up, which are
  // negative here, are not XML.
  return !payload.empty() && static_cast<int8_t>(payload[0]) > 2;
}

bool ReadNameRecord(std::span<const uint8_t> payload, NameRecord& out) {
  // Refusal leaves out untouched. Past this point the read succeeds however short the payload is.
  if (payload.empty() || payload[0] != 1) return false;
  Reader r(payload);
  r.U8();
  out.senderId = r.U32();
  out.senderName = r.Text(kMaxNameBytes);
  out.receiverId = r.U32();
  out.receiverName = r.Text(kMaxNameBytes);
  return true;
}

bool ReadMessageRecord(std::span<const uint8_t> payload, std::string& text) {
  if (payload.empty() || (payload[0] != 0 && payload[0] != 2)) return false;
  Reader r(payload);
  // The kind byte is consumed in both cases, the two sub-kind bytes only for kind 2. The number
  // skipped next thus starts at byte 1 for kind 0 and at byte 3 for kind 2.
  if (r.U8() == 2 && r.U16() != 2) return false;
  r.U32();
  // The limit can't cut the text, since at least the kind byte is already used up.
  text = r.Text(payload.size());
  return true;
}

namespace {
void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
}  // namespace

std::string WriteNameRecord(uint32_t senderId, const std::string& sender, uint32_t receiverId,
                            const std::string& receiver) {
  // Names are written whole. One of 100 bytes or more does not read back as written, because the
  // reader cuts it there and takes the receiver id from what follows.
  std::string s(1, '\x01');
  PutU32(s, senderId);
  s += sender;
  s.push_back('\0');
  PutU32(s, receiverId);
  s += receiver;
  s.push_back('\0');
  return s;
}

std::string WriteMessageRecord(const std::string& text, bool withSubKind) {
  std::string s;
  if (withSubKind) {
    s.push_back('\x02');
    // The sub-kind is 16 bits, low byte first: 02 00.
    s.push_back('\x02');
    s.push_back('\0');
  } else {
    s.push_back('\0');
  }
  // Fills the number that ReadMessageRecord skips; without these four bytes it would swallow the
  // start of the text.
  PutU32(s, 0);
  s += text;
  s.push_back('\0');
  return s;
}

}  // namespace chat_record
