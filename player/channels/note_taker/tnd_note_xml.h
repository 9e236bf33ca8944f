// The notes channel's XML records: one document rooted in "notecom" with
// the format version "ver" ("1.0"), the record kind "mtype" and, for a note
// change (kind 3), the author's id and the note's segments. A segment's
// text cannot hold "]]>" inside its CDATA section, so senders write "abc"
// instead and list the offsets in "posnotemsg"; readers restore "]]>" only
// at those offsets.
#pragma once

#include <string>
#include <vector>

#include "player/channels/common/xml_to_str.h"

enum XMLPDUType : int {
  NOTEPDU_NONE = 0,
  NOTEPDU_CHANGEINFO = 3,
  NOTEPDU_MAX = 4,
};

class CTndNoteBaseXML : public CQVXXmlDocument {
 public:
  CTndNoteBaseXML() = default;
  CTndNoteBaseXML(XMLPDUType kind, unsigned long version);
  ~CTndNoteBaseXML() override = default;

  virtual unsigned long GetVersion() { return m_ulVersion; }
  virtual bool ParseXMLPDU(std::string) { return false; }
  // The kind of a record text, 1 to 4; 0 when it is not a record.
  virtual int GetPDUType(std::string text);

  bool CheckVersionAndType(TiXmlElement* root, XMLPDUType kind);
  bool GenerateVersionAndType(TiXmlElement* root);
  void SetMainType(int kind) { m_strMainType = std::to_string(kind); }
  void SetMainType(std::string kind) { m_strMainType = std::move(kind); }
  std::string GetMainType() const { return m_strMainType; }
  int GetMainType_Int() const;

  static std::string savestr(const char* text) { return text ? std::string(text) : std::string(); }
  static std::string savestr(char* text) { return savestr(static_cast<const char*>(text)); }

  // text = the element's text, recovered; left alone when it has none.
  static void ParseTextElem(TiXmlElement*& element, std::string& text);
  static void ParseTextElem(TiXmlElement*& element, std::string& text, std::vector<int> positions);
  // Every "abc" becomes "]]>", then every "\n\n" becomes "\r\n".
  static void strToRecover(std::string& text);
  // "]]>" at each listed offset (offsets whose 3 bytes do not lie inside
  // the text are passed over), then every "\n\n" becomes "\r\n".
  static void strToRecover(std::string& text, std::vector<int> positions);
  static void strToSafe(std::string& text);
  static void strToSafe(std::string& text, std::vector<int>& positions);
  static int strReplace(std::string& text, std::string from, std::string to);
  // listed != 0: replaces the from-long piece at each listed offset that
  // lies inside the text; 0: replaces every occurrence and lists the offsets.
  static int strReplace(std::vector<int>& positions, std::string& text, std::string from, std::string to,
                        int listed);
  // The older layout with the positions in the segment's next sibling.
  static void GetPosElem(TiXmlElement* segment, std::string& text, std::vector<int>& positions,
                         std::string name);
  // Comma-terminated decimal offsets; a piece after the last comma is not read.
  static std::vector<int> ParsePositions(const std::string& text);

 protected:
  // Parses text into this document and gives the first "notecom" element.
  TiXmlElement* ParseRoot(const std::string& text);

  unsigned long m_ulVersion = 1;
  std::string m_strMainType;
};

class CNoteSegInfo {
 public:
  const std::string& GetSegInfo() const { return m_strSeg; }
  void SetSegInfo(std::string text) { m_strSeg = std::move(text); }
  bool GetEndln() const { return m_bEndln; }
  void SetEndln(bool on) { m_bEndln = on; }
  void SetEndln(const std::string& text) { m_bEndln = Flag(text); }
  bool GetSpecial() const { return m_bSpecial; }
  void SetSpecial(bool on) { m_bSpecial = on; }
  void SetSpecial(const std::string& text) { m_bSpecial = Flag(text); }
  const std::vector<int>& GetPosVec() const { return m_vecPos; }
  void SetMsgPos(std::vector<int> positions) { m_vecPos = std::move(positions); }
  void ResetPos() { m_vecPos.clear(); }
  void ReSet();
  std::string GetEndlnStr() const { return m_bEndln ? "1" : "0"; }
  std::string GetSpecialStr() const { return m_bSpecial ? "1" : "0"; }
  std::string GetPosStr() const;

 private:
  // Set when the text is not empty and reads as a non-zero number.
  static bool Flag(const std::string& text);

  std::string m_strSeg;
  bool m_bEndln = false;
  bool m_bSpecial = false;
  std::vector<int> m_vecPos;
};

class CNoteChangeInfoPDU : public CTndNoteBaseXML {
 public:
  CNoteChangeInfoPDU() : CTndNoteBaseXML(NOTEPDU_CHANGEINFO, 1) {}
  bool ParseXMLPDU(std::string text) override;
  // The note's plain text, with or without the special segments.
  std::string GetNoteMsg(bool withSpecial);
  long GetUniqueId() const;
  void SetUniqueId(std::string id) { m_strUniqueId = std::move(id); }
  void SetOffSet(std::string value, bool last) { (last ? m_strOffsetLast : m_strOffset) = std::move(value); }
  const std::string& GetOffSet(bool last) const { return last ? m_strOffsetLast : m_strOffset; }
  void ResetNetInfo() { m_vecNetInfo.clear(); }
  const std::vector<CNoteSegInfo>& GetSegments() const { return m_vecSegs; }

 private:
  std::string m_strOffset = "0";
  std::string m_strOffsetLast = "0";
  std::string m_strThird = "0";
  std::string m_strUniqueId = "0";
  std::vector<std::string> m_vecNetInfo;
  std::vector<CNoteSegInfo> m_vecSegs;
};

// zlib's format: compress2 at level 3 and uncompress. Both answer zlib's
// status (0 is success); destLength is the room on entry and the bytes
// written on return.
class CCompressEngine {
 public:
  bool Initialize() { return true; }
  void Cleanup() {}
  bool CanCompress() { return true; }
  int Compress(const unsigned char* source, unsigned char* dest, unsigned long sourceLength,
               unsigned long& destLength);
  int Decompress(const unsigned char* source, unsigned char* dest, unsigned long sourceLength,
                 unsigned long& destLength);
};
