/*
 * Reads note records, restores the coded text in them, codes text for sending, and wraps zlib's
 * compression. ParseRoot loads the XML both for GetPDUType, which just finds the kind, and for
 * ParseXMLPDU, which checks version and kind and copies the segments out. GetNoteMsg then restores
 * each segment with its own offsets and joins them, so ParseXMLPDU has to run first. The
 * replacement pairs used here have equal lengths, so a replacement leaves the offsets after it
 * unchanged.
 */
#include "player/channels/note_taker/tnd_note_xml.h"
#include "player/channels/common/tnd_conf_xml.h"

#include <zlib.h>

#include <cstdlib>
#include <new>

namespace {

long ToLong(const std::string& text) { return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10); }

// The position is checked against the size before the subtraction, which would otherwise wrap. In
// 5 bytes, position 3 leaves 2, too few for a length of 3.
bool InText(const std::string& text, int position, size_t length) {
  return position >= 0 && static_cast<size_t>(position) <= text.size() &&
         length <= text.size() - static_cast<size_t>(position);
}

}  // namespace

CTndNoteBaseXML::CTndNoteBaseXML(XMLPDUType kind, unsigned long version) : m_ulVersion(version) {
  SetMainType(kind);
}

int CTndNoteBaseXML::GetMainType_Int() const { return static_cast<int>(ToLong(m_strMainType)); }

// The element belongs to this document, so the next parse makes an earlier result invalid. Null
// stands for empty text, a refused parse, lack of memory or no "notecom" at the top level.
TiXmlElement* CTndNoteBaseXML::ParseRoot(const std::string& text) {
  if (text.empty()) return nullptr;
  // Shared parse: starts over and refuses nesting too deep for the
  // library's recursive parser.
  try {
    if (!QVXParseXmlDocument(*this, text.c_str())) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  TiXmlNode* node = FirstChild("notecom");
  return node ? node->ToElement() : nullptr;
}

int CTndNoteBaseXML::GetPDUType(std::string text) {
  TiXmlElement* root = ParseRoot(text);
  if (!root) return 0;
  const char* type = root->Attribute("mtype");
  if (!type) return 0;
  // The version is not looked at here. A kind of 5 is above NOTEPDU_MAX and gives 0, as does one
  // that is not a number.
  long kind = ToLong(type);
  return kind >= 1 && kind <= NOTEPDU_MAX ? static_cast<int>(kind) : 0;
}

bool CTndNoteBaseXML::CheckVersionAndType(TiXmlElement* root, XMLPDUType kind) {
  if (!root) return false;
  const char* ver = root->Attribute("ver");
  const char* type = root->Attribute("mtype");
  // The version has to match as text, so "1.00" is refused; the kind is compared as a number, so
  // "03" passes for 3.
  return ver && type && std::string(ver) == "1.0" && ToLong(type) == kind;
}

bool CTndNoteBaseXML::GenerateVersionAndType(TiXmlElement* root) {
  if (!root) return false;
  root->SetAttribute("ver", "1.0");
  root->SetAttribute("mtype", m_strMainType.c_str());
  return true;
}

void CTndNoteBaseXML::ParseTextElem(TiXmlElement*& element, std::string& text) {
  if (!element || !element->GetText()) return;
  text = element->GetText();
  strToRecover(text);
}

void CTndNoteBaseXML::ParseTextElem(TiXmlElement*& element, std::string& text, std::vector<int> positions) {
  if (!element || !element->GetText()) return;
  text = element->GetText();
  strToRecover(text, std::move(positions));
}

// With no offsets to go by, an "abc" the author typed turns into "]]>" as well.
void CTndNoteBaseXML::strToRecover(std::string& text) {
  strReplace(text, "abc", "]]>");
  strReplace(text, "\n\n", "\r\n");
}

void CTndNoteBaseXML::strToRecover(std::string& text, std::vector<int> positions) {
  strReplace(positions, text, "abc", "]]>", 1);
  strReplace(text, "\n\n", "\r\n");
}

void CTndNoteBaseXML::strToSafe(std::string& text) { strReplace(text, "]]>", "abc"); }

void CTndNoteBaseXML::strToSafe(std::string& text, std::vector<int>& positions) {
  strReplace(positions, text, "]]>", "abc", 0);
}

int CTndNoteBaseXML::strReplace(std::string& text, std::string from, std::string to) {
  if (from.empty()) return 1;
  // The search resumes behind the piece just replaced, so "\n\n\n" becomes "\r\n\n": the third
  // line feed has no partner left.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size())) {
    text.replace(at, from.size(), to);
  }
  return 1;
}

int CTndNoteBaseXML::strReplace(std::vector<int>& positions, std::string& text, std::string from, std::string to,
                                int listed) {
  if (from.empty()) return 1;
  if (listed) {
    // Positions come from the record: only those inside the text count.
    for (int p : positions) {
      if (InText(text, p, from.size())) text.replace(static_cast<size_t>(p), from.size(), to);
    }
    return 1;
  }
  // Coding "x]]>y]]>" drops the old list and records 1 and 5.
  positions.clear();
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size())) {
    text.replace(at, from.size(), to);
    positions.push_back(static_cast<int>(at));
  }
  return 1;
}

void CTndNoteBaseXML::GetPosElem(TiXmlElement* segment, std::string& text, std::vector<int>& positions,
                                 std::string name) {
  if (segment) {
    TiXmlElement* next = segment->NextSiblingElement();
    if (next && next->ValueStr() == name) ParseTextElem(next, text);
  }
  positions = text.empty() ? std::vector<int>() : ParsePositions(text);
}

// "1,,4," gives 1 and 4, since an empty piece is skipped; "0,4" gives just 0.
std::vector<int> CTndNoteBaseXML::ParsePositions(const std::string& text) {
  std::vector<int> out;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    if (comma > start) {
      long v = ToLong(text.substr(start, comma - start));
      // Out of int range is never inside a text; keep it out of range.
      out.push_back(v < 0 || v > 0x7FFFFFFF ? -1 : static_cast<int>(v));
    }
    start = comma + 1;
  }
  return out;
}

bool CNoteSegInfo::Flag(const std::string& text) { return !text.empty() && ToLong(text) != 0; }

void CNoteSegInfo::ReSet() {
  m_strSeg.clear();
  m_bEndln = m_bSpecial = false;
  m_vecPos.clear();
}

std::string CNoteSegInfo::GetPosStr() const {
  std::string out;
  for (int p : m_vecPos) out += std::to_string(p) + ",";
  return out;
}

bool CNoteChangeInfoPDU::ParseXMLPDU(std::string text) {
  TiXmlElement* root = ParseRoot(text);
  if (!root || !CheckVersionAndType(root, NOTEPDU_CHANGEINFO)) return false;
  // A refused record returns before this and leaves the fields of an earlier one in place. From
  // here on a missing attribute overwrites the default "0" with empty text.
  m_strUniqueId = savestr(root->Attribute("useruniqueid"));
  m_strOffset = savestr(root->Attribute("offset"));
  m_strOffsetLast = savestr(root->Attribute("offsetlast"));
  m_vecSegs.clear();
  for (TiXmlElement* e = root->FirstChildElement("seginfo"); e; e = e->NextSiblingElement("seginfo")) {
    CNoteSegInfo seg;
    seg.SetEndln(savestr(e->Attribute("endnewline")));
    seg.SetSpecial(savestr(e->Attribute("special")));
    seg.SetSegInfo(savestr(e->GetText()));
    seg.SetMsgPos(ParsePositions(savestr(e->Attribute("posnotemsg"))));
    m_vecSegs.push_back(std::move(seg));
  }
  return true;
}

std::string CNoteChangeInfoPDU::GetNoteMsg(bool withSpecial) {
  std::string out;
  for (const CNoteSegInfo& seg : m_vecSegs) {
    if (seg.GetSpecial() && !withSpecial) continue;
    std::string text = seg.GetSegInfo();
    // A copy is restored, so the stored segment stays coded and the call can be repeated.
    strToRecover(text, seg.GetPosVec());
    out += text;
    if (seg.GetEndln()) out += "\r\n";
  }
  return out;
}

long CNoteChangeInfoPDU::GetUniqueId() const { return ToLong(m_strUniqueId); }

int CCompressEngine::Compress(const unsigned char* source, unsigned char* dest, unsigned long sourceLength,
                              unsigned long& destLength) {
  // zlib takes the room and returns the written length through one variable; check the status
  // before relying on destLength.
  uLongf room = destLength;
  int status = compress2(dest, &room, source, sourceLength, 3);
  destLength = room;
  return status;
}

int CCompressEngine::Decompress(const unsigned char* source, unsigned char* dest, unsigned long sourceLength,
                                unsigned long& destLength) {
  uLongf room = destLength;
  int status = uncompress(dest, &room, source, sourceLength);
  destLength = room;
  return status;
}
