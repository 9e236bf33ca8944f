// The conference context: every handle and id of this module's session,
// and the names the connection is made with. Strings are the context's own
// copies (null when none); the password is held for the engine only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDvArmContext {
 public:
  CDvArmContext() = default;
  CDvArmContext(const CDvArmContext&) = delete;
  CDvArmContext& operator=(const CDvArmContext&) = delete;

  // A new copy of text; null for a null or empty text.
  static std::unique_ptr<wchar_t[]> DuplicateString(const wchar_t* text);

  // Each keeps a copy of text (none for null) in place of the previous one.
  void SetUserName(const wchar_t* text) { m_pUserName = DuplicateString(text); }
  void SetUserPassword(const wchar_t* text) { m_pUserPassword = DuplicateString(text); }
  void SetClientInfo(const wchar_t* text) { m_pClientInfo = DuplicateString(text); }
  void SetServerAddress(const wchar_t* text) { m_pServerAddress = DuplicateString(text); }
  void SetConferenceName(const wchar_t* text) { m_pConferenceName = DuplicateString(text); }
  const wchar_t* GetUserName() const { return m_pUserName.get(); }
  const wchar_t* GetUserPassword() const { return m_pUserPassword.get(); }
  const wchar_t* GetClientInfo() const { return m_pClientInfo.get(); }
  const wchar_t* GetServerAddress() const { return m_pServerAddress.get(); }
  const wchar_t* GetConferenceName() const { return m_pConferenceName.get(); }
  // The context holds no node name.
  const wchar_t* GetNodeName() const { return nullptr; }

  // Keeps the first length characters; 1 when the stored text then equals
  // them. A null text or a length below 1 answers 0 and changes nothing.
  int SetConfIDStr(const char16_t* text, long length);
  const std::u16string& GetConfIDStr() const { return m_sConfID; }

  unsigned long GetConferenceID() const { return m_dwConferenceID; }
  void SetConferenceID(unsigned long v) { m_dwConferenceID = static_cast<uint32_t>(v); }
  unsigned short GetConferenceHandle() const { return m_wConferenceHandle; }
  void SetConferenceHandle(unsigned short v) { m_wConferenceHandle = v; }
  unsigned long GetSessionID() const { return m_dwSessionID; }
  void SetSessionID(unsigned long v) { m_dwSessionID = static_cast<uint32_t>(v); }
  unsigned long GetSessionHandle() const { return m_dwSessionHandle; }
  void SetSessionHandle(unsigned long v) { m_dwSessionHandle = static_cast<uint32_t>(v); }
  unsigned long GetSessionData() const { return m_dwSessionData; }
  void SetSessionData(unsigned long v) { m_dwSessionData = static_cast<uint32_t>(v); }
  unsigned long GetNodeID() const { return m_dwNodeID; }
  void SetNodeID(unsigned long v) { m_dwNodeID = static_cast<uint32_t>(v); }
  unsigned long GetUserID() const { return m_dwUserID; }
  void SetUserID(unsigned long v) { m_dwUserID = static_cast<uint32_t>(v); }
  unsigned long GetChannelID() const { return m_dwChannelID; }
  void SetChannelID(unsigned long v) { m_dwChannelID = static_cast<uint32_t>(v); }
  unsigned long GetJavaChannelID() const { return m_dwJavaChannelID; }
  void SetJavaChannelID(unsigned long v) { m_dwJavaChannelID = static_cast<uint32_t>(v); }
  unsigned long GetApeHandle() const { return m_dwApeHandle; }
  void SetApeHandle(unsigned long v) { m_dwApeHandle = static_cast<uint32_t>(v); }
  bool PKIIsEnabled() const { return m_bPKIEnabled != 0; }
  void PKISetEnabled(bool on) { m_bPKIEnabled = on ? 1 : 0; }

 private:
  std::unique_ptr<wchar_t[]> m_pUserName;
  std::unique_ptr<wchar_t[]> m_pUserPassword;
  std::unique_ptr<wchar_t[]> m_pClientInfo;
  std::unique_ptr<wchar_t[]> m_pServerAddress;
  std::unique_ptr<wchar_t[]> m_pConferenceName;
  uint32_t m_dwConferenceID = 0;
  uint16_t m_wConferenceHandle = 0;
  uint32_t m_dwSessionID = 0;
  uint32_t m_dwSessionHandle = 0;
  uint32_t m_dwSessionData = 0;
  uint32_t m_dwNodeID = 0;
  uint32_t m_dwUserID = 0;
  uint32_t m_dwChannelID = 0;
  uint32_t m_dwJavaChannelID = 0;
  uint32_t m_dwApeHandle = 0;
  uint8_t m_bPKIEnabled = 0;
  std::u16string m_sConfID;
};

// Where an engine library would be loaded from. Nothing is ever loaded:
// the engine always comes from outside.
class CDvArmModule {
 public:
  static constexpr int kPathLength = 255;
  // Copies at most 255 characters; null changes nothing.
  void SetArmPath(const wchar_t* path);
  const wchar_t* GetArmPath() const { return m_szPath; }
  void* LoadArmModule() { return nullptr; }
  int GetArmNodeController(const wchar_t* /*path*/, void** /*out*/) { return 0; }
  void FreeArmModule() {}
  // No engine module is loaded.
  bool operator!() const { return true; }

 private:
  wchar_t m_szPath[kPathLength + 1] = {};
};
