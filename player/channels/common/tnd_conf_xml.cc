/*
 * Reads and writes roster records by way of a TinyXML tree that is the record object itself.
 * Incoming text is checked for nesting depth, parsed from a NUL-padded copy, and then its CMgr
 * children are copied into string fields; generation goes the other way and adds a new CMgr to the
 * tree. Numbers stay as text in most fields and are converted on request by the two clamping
 * readers. Parsing again replaces the tree, so text pointers taken from it do not outlive the next
 * parse.
 */
#include "player/channels/common/tnd_conf_xml.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace {

// Leading blanks, an optional sign, then the magnitude of the digits
// (saturated); false when no digit follows.
bool LeadingNumber(const std::string& text, bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isdigit(static_cast<unsigned char>(text[i]))) return false;
  magnitude = 0;
  for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    // Capping after each digit keeps the next multiplication by ten inside 64 bits, however long
    // the digit run is.
    if (magnitude > 0xFFFFFFFFFull) magnitude = 0xFFFFFFFFFull;  // well past any 32-bit value
  }
  return true;
}

// An unterminated construct yields the end of the text, which stops the nesting scan and leaves
// the verdict on the markup to the parser.
size_t SkipPast(std::string_view text, size_t from, std::string_view end) {
  size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

}  // namespace

int32_t QVXTextToInt(const std::string& text) {
  bool negative;
  uint64_t magnitude;
  if (!LeadingNumber(text, negative, magnitude)) return 0;
  // The magnitude may be one larger on the negative side: "-2147483648" converts exactly, while
  // "-2147483649" is clamped to INT32_MIN. Negating in 64 bits avoids overflow.
  if (negative) return magnitude > uint64_t{INT32_MAX} + 1 ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

uint32_t QVXTextToUnsigned(const std::string& text) {
  bool negative;
  uint64_t magnitude;
  if (!LeadingNumber(text, negative, magnitude)) return 0;
  // The size test comes before the sign, so "-5000000000" gives 4294967295 just as the positive
  // number does; "-1" wraps to the same value.
  if (magnitude > UINT32_MAX) return UINT32_MAX;
  uint32_t v = static_cast<uint32_t>(magnitude);
  return negative ? 0u - v : v;
}

// Counts open elements in one pass without recursion. In "<a><b/></a>" the depth goes 1, 2, back
// to 1 at the self-closing tag, then 0. The limit is tested before a self-closing tag is taken
// back, so this text fails with max 1.
bool QVXXmlNestingWithin(std::string_view text, int max) {
  int depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::string_view rest = text.substr(i);
    // Comments and CDATA must be tested before the plain "<!" case, which would match them too and
    // stop at the first ">" inside them.
    if (rest.starts_with("<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = SkipPast(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = SkipPast(text, i + 2, ">");
    } else if (rest.starts_with("</")) {
      // A stray closing tag must not push the depth below zero, or later elements could nest
      // deeper than max unnoticed.
      if (depth > 0) --depth;
      i = SkipPast(text, i + 2, ">");
    } else {
      if (++depth > max) return false;
      // To the end of the tag, over quoted attribute values.
      size_t j = i + 1;
      char quote = 0;
      for (; j < text.size(); ++j) {
        char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (j < text.size() && j > i + 1 && text[j - 1] == '/') --depth;
      i = j + 1;
    }
  }
  return true;
}

bool QVXParseXmlDocument(TiXmlDocument& doc, const char* text) {
  if (!text) return false;
  const std::string_view view(text);
  // The library steps over whole UTF-8 sequences by their lead byte, so a
  // lead byte at the very end carries it past the terminating NUL. It gets a
  // copy with room for its longest step, all NUL.
  std::string padded;
  padded.reserve(view.size() + kQVXXmlParsePadding);
  padded.append(view);
  padded.append(kQVXXmlParsePadding, '\0');
  return QVXParseXmlPadded(doc, padded);
}

bool QVXParseXmlPadded(TiXmlDocument& doc, std::string_view bytes) {
  // A reparse starts over: the library appends to what is there.
  doc.Clear();
  doc.ClearError();
  // A refusal here or for nesting comes before the library runs, so doc is left empty with no
  // error set. Callers must go by the result, not by doc.Error().
  if (bytes.size() < kQVXXmlParsePadding ||
      bytes.find_first_not_of('\0', bytes.size() - kQVXXmlParsePadding) != std::string_view::npos) {
    return false;
  }
  const std::string_view text(bytes.data(), bytes.find('\0'));
  if (!QVXXmlNestingWithin(text, kQVXMaxXmlNesting)) return false;
  doc.Parse(bytes.data(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc.Error();
}

// Looks at the first element of that name only; if it is empty or starts with something other than
// text, the result is null. The pointer belongs to the tree.
const char* QVXChildText(const TiXmlNode* parent, const char* name) {
  if (!parent) return nullptr;
  const TiXmlElement* e = parent->FirstChildElement(name);
  return e ? e->GetText() : nullptr;
}

// ---- CTndConfXML

CTndConfXML::CTndConfXML(int, unsigned long version) : m_dwVersion(static_cast<uint32_t>(version)) {}

int CTndConfXML::ParseXMLPDU(std::string) { return 0; }

int CTndConfXML::GetPDUType(std::string) { return 0; }

void CTndConfXML::SetMainType(int type) { m_strMainType = std::to_string(type); }

// ---- CConfRosterInfoPDU

namespace {

// FirstChild matches a node's value whatever its type, so a comment reading just "CMgr" would be
// found too; ToElement turns that into null.
const TiXmlElement* RosterRoot(TiXmlDocument& doc) {
  const TiXmlNode* node = doc.FirstChild("CMgr");
  return node ? node->ToElement() : nullptr;
}

}  // namespace

// A failure leaves the fields as they were, though a non-empty text has by then replaced the tree.
// An element that is present but empty also leaves its field alone.
int CConfRosterInfoPDU::ParseXMLPDU(std::string xml) {
  if (xml.empty()) return 0;
  if (!QVXParseXmlDocument(*this, xml.c_str())) return 0;
  const TiXmlElement* root = RosterRoot(*this);
  if (!root) return 0;
  struct {
    const char* name;
    std::string* field;
  } fields[] = {{"UAID", &m_strUniqueAttendeeId}, {"CS", &m_strColorSet}, {"FG", &m_strFlags},
                {"PG", &m_strPrivilege},          {"UN", &m_strUserName}, {"EA", &m_strEmailAddress}};
  for (auto& f : fields)
    if (const char* text = QVXChildText(root, f.name)) *f.field = text;
  if (const char* text = QVXChildText(root, "UIT")) {
    m_strInternFlags = text;
    m_nLoginType = QVXTextToInt(m_strInternFlags);
  }
  // Only a positive number locks: "1" gives true, while "0", "-1" and "yes" give false.
  if (const char* text = QVXChildText(root, "Lock")) m_bLockStatus = QVXTextToInt(text) > 0;
  return 1;
}

int CConfRosterInfoPDU::GenerateXMLPDU() {
  auto* root = new TiXmlElement("CMgr");
  root->SetAttribute("ver", "1.0");
  // The tree takes ownership of linked nodes. Nothing is cleared first, so a second call adds a
  // second CMgr after the first.
  LinkEndChild(root);
  struct {
    const char* name;
    const std::string* field;
    bool cdata;
  } fields[] = {{"UAID", &m_strUniqueAttendeeId, false}, {"CS", &m_strColorSet, false},
                {"FG", &m_strFlags, false},              {"PG", &m_strPrivilege, false},
                {"UN", &m_strUserName, true},            {"EA", &m_strEmailAddress, false}};
  for (auto& f : fields) {
    if (f.field->empty()) continue;
    auto* e = new TiXmlElement(f.name);
    auto* t = new TiXmlText(f.field->c_str());
    t->SetCDATA(f.cdata);
    e->LinkEndChild(t);
    root->LinkEndChild(e);
  }
  // Properties are written last to first, after the fixed fields.
  for (int i = m_arrProps.GetSize() - 1; i >= 0; --i) {
    const ROSTER_PROP* p = m_arrProps.GetAt(i);
    if (!p) continue;
    // A name may fill all 64 bytes without a terminator, so its length is bounded by the array.
    std::string name(p->name, strnlen(p->name, sizeof p->name));
    auto* e = new TiXmlElement(name.c_str());
    e->LinkEndChild(new TiXmlText(p->value.c_str()));
    root->LinkEndChild(e);
  }
  return 1;
}

const char* CConfRosterInfoPDU::GetValueFromXMLPDU(const char* xml, const char* name) {
  if (!xml || !name) return nullptr;
  if (!QVXParseXmlDocument(*this, xml)) return nullptr;
  const char* text = QVXChildText(RosterRoot(*this), name);
  if (!text) return nullptr;
  // The last byte stays zero, so a text of 2,000 bytes comes back as its first 1,023, terminated.
  // The next successful call overwrites the result.
  memset(m_szValue, 0, sizeof m_szValue);
  memcpy(m_szValue, text, strnlen(text, sizeof m_szValue - 1));
  return m_szValue;
}
