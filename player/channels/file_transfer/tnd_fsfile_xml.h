// The file-transfer channel's XML records: one document whose root "fs"
// carries the format version "ver" ("1.0") and the record kind "type", and
// whose child elements hold one value each. CTndFsfileXML probes the kind;
// each record class parses its own kind into itself and exposes the values.
// File names are the sender's paths: shown as text, never used as paths here.
#pragma once

#include <string>
#include <vector>

#include "player/channels/common/xml_to_str.h"

enum XMLPDUType : int {
  XMLPDU_NONE = 0,
  XMLPDU_USERINFO = 1,
  XMLPDU_DOWNFILEINFO = 2,
  XMLPDU_SHAREFILEINFO = 3,
  XMLPDU_FILEREQUEST = 5,
  XMLPDU_FILEABORT = 7,
  XMLPDU_MAX = 11,
};

class CTndFsfileXML : public CQVXXmlDocument {
 public:
  CTndFsfileXML() = default;
  CTndFsfileXML(XMLPDUType kind, unsigned long version);
  ~CTndFsfileXML() override = default;

  // The kind of a record text, 1 to 11, without reading it; 0 when the text
  // is not a record.
  virtual int GetPDUType(std::string text);
  virtual unsigned long GetVersion() { return m_ulVersion; }
  virtual int GenerateXMLPDU() { return 0; }
  virtual int ParseXMLPDU(std::string) { return 0; }

  void SetMainType(int kind) { m_strMainType = DigToStr(kind); }
  void SetMainType(std::string kind) { m_strMainType = std::move(kind); }
  std::string GetMainType() const { return m_strMainType; }
  int GetMainType_Int() const { return static_cast<int>(StrToDig(m_strMainType)); }

  bool CheckVersionAndType(TiXmlElement* root, XMLPDUType kind);
  // For documents that carry the kind as a child element "type".
  bool CheckVersionAndType(TiXmlElement*& typeElement, TiXmlElement* root, XMLPDUType kind);
  bool GenerateVersionAndType(TiXmlElement* root);

  // value = the element's text when it has one.
  static void ParseTextElem(TiXmlElement*& element, std::string& value);
  // Appends the value as a CDATA text; false for an empty value.
  static bool GenerateTextElem(TiXmlElement*& element, const std::string& value);

  static std::string DigToStr(int value);
  static std::string DigToStr(unsigned long value);
  // Like atol; 0 for an empty text.
  static long StrToDig(const std::string& text);
  static std::string VecToStr(const std::vector<unsigned long>& values);
  static void StrToVec(const std::string& text, std::vector<unsigned long>& values);

 protected:
  // Parses text into this document and gives the first "fs" element, or null.
  TiXmlElement* ParseRoot(const std::string& text);
  // value = the text of the first child element of that name that has text.
  static void ReadChild(TiXmlElement* root, const char* name, std::string& value);

  unsigned long m_ulVersion = 1;
  std::string m_strMainType;
};

class CFsUserInfoPDU : public CTndFsfileXML {
 public:
  CFsUserInfoPDU() : CTndFsfileXML(XMLPDU_USERINFO, 1) {}
  int ParseXMLPDU(std::string text) override;
  long GetNodeID() const { return StrToDig(m_strNodeId); }
  long GetUserID() const { return StrToDig(m_strUserId); }
  std::string GetUserName() const { return m_strUserName; }
  std::string GetIpAddress() const { return m_strIp; }

 private:
  std::string m_strNodeId;
  std::string m_strUserName;
  std::string m_strUserId;
  std::string m_strIp;
};

class CFsFilePDUBase : public CTndFsfileXML {
 public:
  CFsFilePDUBase() { SetPduType(XMLPDU_NONE); }
  long GetUserIDFrom() const { return StrToDig(m_strUserIdFrom); }
  long GetUserIDTo() const { return StrToDig(m_strUserIdTo); }
  std::string GetSenderName() const { return m_strSenderName; }
  std::string GetFNameSrc() const { return m_strFNameSrc; }
  std::string GetFNameDest() const { return m_strFNameDest; }
  void SetPduType(XMLPDUType kind) {
    m_eKind = kind;
    SetMainType(kind);
  }
  // Parses and checks the document, reads the five file elements and gives
  // the root for the subclass's own elements; null when it is not a record
  // of this kind.
  TiXmlElement* ParseXMLPDUBASE(std::string text);

 protected:
  std::string m_strSenderName;
  std::string m_strUserIdFrom;
  std::string m_strUserIdTo;
  std::string m_strFNameSrc;
  std::string m_strFNameDest;
  XMLPDUType m_eKind = XMLPDU_NONE;
};

class CFsDownFileInfoPDU : public CFsFilePDUBase {
 public:
  CFsDownFileInfoPDU() { SetPduType(XMLPDU_DOWNFILEINFO); }
  int ParseXMLPDU(std::string text) override;
  long GetDownNodeID() const { return StrToDig(m_strDownNodeId); }
  long GetFileSize() const { return StrToDig(m_strFileSize); }
  std::string GetDestFullName() const { return m_strDestFullName; }

 private:
  std::string m_strDestFullName;
  std::string m_strFileSize;
  std::string m_strDownNodeId;
};

class CFsShareFileInfoPDU : public CFsFilePDUBase {
 public:
  CFsShareFileInfoPDU() { SetPduType(XMLPDU_SHAREFILEINFO); }
  int ParseXMLPDU(std::string text) override;
  long GetNodeID() const { return StrToDig(m_strNodeId); }
  long GetAction() const { return StrToDig(m_strAction); }
  long GetFileSize() const { return StrToDig(m_strFileSize); }

 private:
  std::string m_strNodeId;
  std::string m_strFileSize;
  std::string m_strAction;
};

class CFsFileRequestXML : public CFsFilePDUBase {
 public:
  CFsFileRequestXML() { SetPduType(XMLPDU_FILEREQUEST); }
  int ParseXMLPDU(std::string text) override;
  std::string GetLocationDir() const { return m_strLocalDir; }

 private:
  std::string m_strLocalDir;
};

class CFsFileAbortXML : public CFsFilePDUBase {
 public:
  CFsFileAbortXML() { SetPduType(XMLPDU_FILEABORT); }
  int ParseXMLPDU(std::string text) override;
  long GetReason() const { return m_nReason; }

 private:
  long m_nReason = 0;
};
