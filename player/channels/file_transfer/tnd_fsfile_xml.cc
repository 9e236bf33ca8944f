/*
 * Parses and builds the XML fs records. ParseRoot fills this document from the text and finds the
 * root, CheckVersionAndType accepts or refuses it, and ReadChild copies child texts into string
 * fields that the getters convert to numbers on request. File records share ParseXMLPDUBASE, which
 * takes these steps for the common elements and returns the root for the subclass's own. The
 * element pointers belong to the document and last until it is parsed again. A string field whose
 * element is absent keeps the value it had.
 */
#include "player/channels/file_transfer/tnd_fsfile_xml.h"
#include "player/channels/common/tnd_conf_xml.h"

#include <cstdlib>
#include <new>

CTndFsfileXML::CTndFsfileXML(XMLPDUType kind, unsigned long version) : m_ulVersion(version) {
  SetMainType(kind);
}

TiXmlElement* CTndFsfileXML::ParseRoot(const std::string& text) {
  if (text.empty()) return nullptr;
  // Shared parse: starts over and refuses nesting too deep for the
  // library's recursive parser.
  try {
    if (!QVXParseXmlDocument(*this, text.c_str())) return nullptr;
  } catch (const std::bad_alloc&) {
    // Running out of memory is answered like text that is not a record.
    return nullptr;
  }
  // The search goes by node value, so an XML declaration or a comment ahead of the root is passed
  // over.
  TiXmlNode* node = FirstChild("fs");
  return node ? node->ToElement() : nullptr;
}

int CTndFsfileXML::GetPDUType(std::string text) {
  TiXmlElement* root = ParseRoot(text);
  if (!root) return 0;
  const char* type = root->Attribute("type");
  if (!type) return 0;
  long kind = StrToDig(type);
  // The range is checked before the cast. With a 64-bit long, 4294967299 would otherwise narrow to
  // 3 and pass as a share record.
  return kind >= 1 && kind <= XMLPDU_MAX ? static_cast<int>(kind) : 0;
}

bool CTndFsfileXML::CheckVersionAndType(TiXmlElement* root, XMLPDUType kind) {
  if (!root) return false;
  const char* ver = root->Attribute("ver");
  const char* type = root->Attribute("type");
  if (!ver || !type) return false;
  // The version has to match as text, while the kind is compared as a number, so a type of 03
  // matches kind 3.
  return std::string(ver) == "1.0" && StrToDig(type) == kind;
}

bool CTndFsfileXML::CheckVersionAndType(TiXmlElement*& typeElement, TiXmlElement* root, XMLPDUType kind) {
  if (!root) return false;
  const char* ver = root->Attribute("ver");
  if (!ver || std::string(ver) != "1.0") return false;
  // From here on the object changes even if the check fails later: the version is set, and
  // typeElement becomes null when there is no such child.
  m_ulVersion = 1;
  typeElement = root->FirstChildElement("type");
  if (!typeElement || !typeElement->GetText()) return false;
  // Stored before the comparison, so after a mismatch GetMainType gives the kind found in the
  // document.
  m_strMainType = typeElement->GetText();
  return GetMainType_Int() == kind;
}

bool CTndFsfileXML::GenerateVersionAndType(TiXmlElement* root) {
  if (!root) return false;
  // The version is fixed text, the same that the checks accept, and does not follow m_ulVersion.
  root->SetAttribute("ver", "1.0");
  root->SetAttribute("type", m_strMainType.c_str());
  return true;
}

void CTndFsfileXML::ParseTextElem(TiXmlElement*& element, std::string& value) {
  if (element && element->GetText()) value = element->GetText();
}

bool CTndFsfileXML::GenerateTextElem(TiXmlElement*& element, const std::string& value) {
  if (value.empty() || !element) return false;
  auto* text = new TiXmlText(value.c_str());
  // As CDATA, characters such as < and & are written as they are instead of as entities.
  // LinkEndChild then gives the node to the element.
  text->SetCDATA(true);
  element->LinkEndChild(text);
  return true;
}

std::string CTndFsfileXML::DigToStr(int value) { return std::to_string(value); }
std::string CTndFsfileXML::DigToStr(unsigned long value) { return std::to_string(value); }

// Reads leading digits and stops at the first other character: 12kb gives 12 and abc gives 0. A
// number out of range gives the largest or smallest long.
long CTndFsfileXML::StrToDig(const std::string& text) {
  if (text.empty()) return 0;
  // strtol, not atol: defined on overflow.
  return std::strtol(text.c_str(), nullptr, 10);
}

std::string CTndFsfileXML::VecToStr(const std::vector<unsigned long>& values) {
  std::string out;
  for (unsigned long v : values) out += std::to_string(v) + ",";
  return out;
}

void CTndFsfileXML::StrToVec(const std::string& text, std::vector<unsigned long>& values) {
  values.clear();
  size_t start = 0;
  // For "4,,17,9" the commas are at 1, 2 and 5. The first pass stores 4, the second finds start
  // and comma both at 2 and stores nothing, and the third stores 17. No comma follows the 9, so
  // the loop ends before it.
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    if (comma > start) values.push_back(static_cast<unsigned long>(StrToDig(text.substr(start, comma - start))));
    start = comma + 1;
  }
}

void CTndFsfileXML::ReadChild(TiXmlElement* root, const char* name, std::string& value) {
  // An element without text does not end the search, so an empty filesize followed by a filled one
  // gives the filled one. If none has text, value stays as it was. The root must not be null.
  for (TiXmlElement* e = root->FirstChildElement(name); e; e = e->NextSiblingElement(name)) {
    if (e->GetText()) {
      value = e->GetText();
      return;
    }
  }
}

int CFsUserInfoPDU::ParseXMLPDU(std::string text) {
  TiXmlElement* root = ParseRoot(text);
  // The fields are filled only after this check, so a refused text leaves them unchanged.
  if (!root || !CheckVersionAndType(root, XMLPDU_USERINFO)) return 0;
  ReadChild(root, "nid", m_strNodeId);
  ReadChild(root, "uid", m_strUserId);
  ReadChild(root, "un", m_strUserName);
  ReadChild(root, "ip", m_strIp);
  return 1;
}

TiXmlElement* CFsFilePDUBase::ParseXMLPDUBASE(std::string text) {
  TiXmlElement* root = ParseRoot(text);
  // The subclass constructor sets m_eKind through SetPduType, which lets one check serve all file
  // kinds.
  if (!root || !CheckVersionAndType(root, m_eKind)) return nullptr;
  ReadChild(root, "sendername", m_strSenderName);
  ReadChild(root, "useridfrom", m_strUserIdFrom);
  ReadChild(root, "useridto", m_strUserIdTo);
  ReadChild(root, "filesrcname", m_strFNameSrc);
  ReadChild(root, "filedestname", m_strFNameDest);
  return root;
}

int CFsDownFileInfoPDU::ParseXMLPDU(std::string text) {
  // The text can be given away, because the root points into this object's own tree and not into
  // the string.
  TiXmlElement* root = ParseXMLPDUBASE(std::move(text));
  if (!root) return 0;
  ReadChild(root, "filesize", m_strFileSize);
  ReadChild(root, "filedestfullname", m_strDestFullName);
  ReadChild(root, "downnodeid", m_strDownNodeId);
  return 1;
}

int CFsShareFileInfoPDU::ParseXMLPDU(std::string text) {
  TiXmlElement* root = ParseXMLPDUBASE(std::move(text));
  if (!root) return 0;
  ReadChild(root, "sharenodeid", m_strNodeId);
  ReadChild(root, "filesize", m_strFileSize);
  ReadChild(root, "actionname", m_strAction);
  return 1;
}

int CFsFileRequestXML::ParseXMLPDU(std::string text) {
  TiXmlElement* root = ParseXMLPDUBASE(std::move(text));
  if (!root) return 0;
  ReadChild(root, "filelocaldir", m_strLocalDir);
  return 1;
}

int CFsFileAbortXML::ParseXMLPDU(std::string text) {
  TiXmlElement* root = ParseXMLPDUBASE(std::move(text));
  if (!root) return 0;
  // Starting from an empty local sets the reason to 0 when abreason is absent, even if this object
  // held another reason from an earlier parse.
  std::string reason;
  ReadChild(root, "abreason", reason);
  m_nReason = StrToDig(reason);
  return 1;
}
