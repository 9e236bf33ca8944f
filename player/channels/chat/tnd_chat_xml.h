// Chat records. Two generations share one recording: binary records (a
// name record, then a message record) and XML records, one "chat" element
// each, whose "mtype" child tells group information (1), private message
// (2) or group message (3); 4 and 5 are known but carry nothing we show.
// The first payload byte tells them apart. The XML record object is the
// parsed document itself. Nothing here throws; failures are results of 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <tinyxml.h>

class CTndChatXML : public TiXmlDocument {
 public:
  CTndChatXML() = default;
  CTndChatXML(int type, unsigned long version);
  ~CTndChatXML() override = default;

  virtual uint32_t GetVersion() { return m_dwVersion; }
  // Base: 0. Subclasses: 1 when xml is a record of their type.
  virtual int ParseXMLPDU(const char* xml);
  // 1 to 5, or 0 for anything that is no chat record.
  virtual int GetPDUType(const char* xml);

  void SetMainType(int type) { m_strMainType = std::to_string(type); }
  void SetMainType(std::string type) { m_strMainType = std::move(type); }
  std::string GetMainType() const { return m_strMainType; }
  int GetMainType_DWORD() const;

  // Keeps the 7-bit bytes of in and drops well-formed multi-byte
  // sequences, up to in's end or its first malformed sequence. out needs
  // room for in.
  static void UTF8ToASCII(char* out, const char* in);

 protected:
  // Parses xml and finds chat's mtype text; null on any failure.
  const char* ParseToType(const char* xml, const TiXmlElement** chat);

  uint32_t m_dwVersion = 1;
  std::string m_strMainType;
};

class CChatGroupInfoPDU : public CTndChatXML {
 public:
  CChatGroupInfoPDU() { SetMainType(1); }
  int ParseXMLPDU(const char* xml) override;

  void SetGroupName(std::string v) { m_strGroupName = std::move(v); }
  std::string GetGroupName() const { return m_strGroupName; }
  void SetGroupHandle(unsigned long v) { m_strGroupHandle = std::to_string(v); }
  void SetGroupHandle(std::string v) { m_strGroupHandle = std::move(v); }
  std::string GetGroupHandle() const { return m_strGroupHandle; }
  int GetGroupHandle_DWORD() const;

 private:
  std::string m_strGroupName;
  std::string m_strGroupHandle;
};

class CPrivateMessagePDU : public CTndChatXML {
 public:
  CPrivateMessagePDU() { SetMainType(2); }
  int ParseXMLPDU(const char* xml) override;

  void SetSendID(unsigned long v) { m_strSendId = std::to_string(v); }
  void SetSendID(std::string v) { m_strSendId = std::move(v); }
  std::string GetSendID() const { return m_strSendId; }
  int GetSendID_DWORD() const;
  void SetReveID(unsigned long v) { m_strReveId = std::to_string(v); }
  void SetReveID(std::string v) { m_strReveId = std::move(v); }
  std::string GetReveID() const { return m_strReveId; }
  int GetReveID_DWORD() const;
  void SetMessageContent(std::string v) { m_strMessage = std::move(v); }
  std::string GetMessageContent() const { return m_strMessage; }

 private:
  std::string m_strSendId;
  std::string m_strReveId;
  std::string m_strMessage;
};

class CGroupMessagePDU : public CTndChatXML {
 public:
  CGroupMessagePDU() { SetMainType(3); }
  int ParseXMLPDU(const char* xml) override;

  void SetGroupID(unsigned long v) { m_strGroupId = std::to_string(v); }
  void SetGroupID(std::string v) { m_strGroupId = std::move(v); }
  std::string GetGroupID() const { return m_strGroupId; }
  int GetGroupID_DWORD() const;
  void SetSendID(unsigned long v) { m_strSendId = std::to_string(v); }
  void SetSendID(std::string v) { m_strSendId = std::move(v); }
  std::string GetSendID() const { return m_strSendId; }
  int GetSendID_DWORD() const;
  void SetMessageContent(std::string v) { m_strMessage = std::move(v); }
  std::string GetMessageContent() const { return m_strMessage; }

 private:
  std::string m_strGroupId;
  std::string m_strSendId;
  std::string m_strMessage;
};

// Binary chat records, little-endian. Every read stops at the payload's
// end: a text without its zero byte ends there, a number past the end
// reads as 0.
namespace chat_record {

// A payload whose first byte, as a signed number, is above 2 is XML.
bool IsXmlPayload(std::span<const uint8_t> payload);

// Names are at most this many bytes; a longer one is cut and the next
// field read right after the cut.
inline constexpr size_t kMaxNameBytes = 100;

struct NameRecord {
  uint32_t senderId = 0;
  std::string senderName;
  uint32_t receiverId = 0;
  std::string receiverName;
};
// Kind 1; false for any other payload.
bool ReadNameRecord(std::span<const uint8_t> payload, NameRecord& out);
// Kind 0, or kind 2 with sub-kind 2: the text up to its zero byte.
bool ReadMessageRecord(std::span<const uint8_t> payload, std::string& text);

// Writers for tools and tests.
std::string WriteNameRecord(uint32_t senderId, const std::string& sender, uint32_t receiverId,
                            const std::string& receiver);
std::string WriteMessageRecord(const std::string& text, bool withSubKind = false);

}  // namespace chat_record
