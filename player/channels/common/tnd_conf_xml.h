// The roster XML record: the user-data text of a participant's roster entry
// in newer recordings, a small document rooted in "CMgr" that tells the
// attendee id, colour set, flags, privilege, name, e-mail address,
// user-identity type and lock status. Shared by the chat and the
// participant-list channels. The parsed document is the object itself.
// Nothing here throws; failures are results of 0 or null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "outside/tndbase/tnd_ptr_arr.h"

// Number readings of the record texts, as the C library's atoi and a 32-bit
// strtoul give them: 0 for an empty or non-numeric text, leading blanks
// skipped, an optional sign, digits up to the first other character;
// atoi clamps to the int32 range, strtoul gives 0xFFFFFFFF for larger
// values and wraps a negative one.
int32_t QVXTextToInt(const std::string& text);
uint32_t QVXTextToUnsigned(const std::string& text);

// False when the markup of text nests deeper than max elements, so that a
// hostile record cannot exhaust the stack of the recursive parser.
bool QVXXmlNestingWithin(std::string_view text, int max);
inline constexpr int kQVXMaxXmlNesting = 64;

// Parses text into doc (emptied first) with the library's encoding
// detection; false on a parse error or too deep a nesting. The library reads
// a copy, so it never reads past the end of text.
inline constexpr size_t kQVXXmlParsePadding = 8;
bool QVXParseXmlDocument(TiXmlDocument& doc, const char* text);
// The same over bytes that already end in kQVXXmlParsePadding NULs (false
// when they do not); the text is what comes before the first NUL. The
// library reads these bytes themselves, so a test can end them at a page
// that cannot be read.
bool QVXParseXmlPadded(TiXmlDocument& doc, std::string_view bytes);

// The first child element of parent called name that has a text, or null.
const char* QVXChildText(const TiXmlNode* parent, const char* name);

class CTndConfXML : public TiXmlDocument {
 public:
  CTndConfXML() = default;
  CTndConfXML(int type, unsigned long version);
  ~CTndConfXML() override = default;

  virtual uint32_t GetVersion() { return m_dwVersion; }
  virtual int ParseXMLPDU(std::string xml);
  virtual int GetPDUType(std::string xml);

  void SetMainType(int type);
  void SetMainType(std::string type) { m_strMainType = std::move(type); }
  std::string GetMainType() const { return m_strMainType; }
  uint32_t GetMainType_DWORD() const { return QVXTextToUnsigned(m_strMainType); }

 protected:
  uint32_t m_dwVersion = 1;
  std::string m_strMainType;
};

// One extra property of a roster record: a name and a value text.
struct ROSTER_PROP {
  char name[64] = {};
  std::string value;
};

// Owns its properties.
class ROSTER_PROP_LIST : public TNDPtrArrOf<ROSTER_PROP> {
 public:
  ~ROSTER_PROP_LIST() override { RemoveAll(); }

 protected:
  void DataDelete(void* item) override { delete static_cast<ROSTER_PROP*>(item); }
};

class CConfRosterInfoPDU : public CTndConfXML {
 public:
  CConfRosterInfoPDU() = default;
  ~CConfRosterInfoPDU() override = default;

  // 1 when text is a document rooted in CMgr; fields whose elements are
  // missing keep their values.
  int ParseXMLPDU(std::string xml) override;
  // Appends CMgr with the non-empty fields and the properties; 1.
  int GenerateXMLPDU();
  // The text of CMgr's first child element called name, at most 1,023
  // bytes, in a buffer of the record; null when there is none.
  const char* GetValueFromXMLPDU(const char* xml, const char* name);

  void SetUniqueAttendeeId(unsigned long v) { m_strUniqueAttendeeId = std::to_string(v); }
  void SetUniqueAttendeeId(std::string v) { m_strUniqueAttendeeId = std::move(v); }
  void SetColorSet(unsigned long v) { m_strColorSet = std::to_string(v); }
  void SetColorSet(std::string v) { m_strColorSet = std::move(v); }
  void SetFlags(unsigned long v) { m_strFlags = std::to_string(v); }
  void SetFlags(std::string v) { m_strFlags = std::move(v); }
  void SetPrivilege(unsigned long v) { m_strPrivilege = std::to_string(v); }
  void SetPrivilege(std::string v) { m_strPrivilege = std::move(v); }
  uint32_t GetUniqueAttendeeId_DWORD() const { return QVXTextToUnsigned(m_strUniqueAttendeeId); }
  uint32_t GetColorSet_DWORD() const { return QVXTextToUnsigned(m_strColorSet); }
  uint32_t GetFlags_DWORD() const { return QVXTextToUnsigned(m_strFlags); }
  uint32_t GetPrivilege_DWORD() const { return QVXTextToUnsigned(m_strPrivilege); }

  void SetUserName(std::string v) { m_strUserName = std::move(v); }
  std::string GetUserName() const { return m_strUserName; }
  void SetEmailAddress(std::string v) { m_strEmailAddress = std::move(v); }
  std::string GetEmailAddress() const { return m_strEmailAddress; }
  void SetInternFlags(std::string v) { m_strInternFlags = std::move(v); }
  std::string GetInternFlags() const { return m_strInternFlags; }
  uint32_t GetInterFlag_DWORD() const { return QVXTextToUnsigned(m_strInternFlags); }
  void SetLoginType(std::string v) { m_nLoginType = QVXTextToInt(v); }
  int GetLoginType() const { return m_nLoginType; }
  void SetLockStatus(std::string v) { m_bLockStatus = QVXTextToInt(v) > 0; }
  bool GetLockStatus() const { return m_bLockStatus; }

  ROSTER_PROP_LIST& GetPropList() { return m_arrProps; }

 private:
  std::string m_strUniqueAttendeeId;
  std::string m_strColorSet;
  std::string m_strFlags;
  std::string m_strPrivilege;
  std::string m_strUserName;
  std::string m_strEmailAddress;
  std::string m_strInternFlags;
  ROSTER_PROP_LIST m_arrProps;
  int m_nLoginType = 0;
  bool m_bLockStatus = false;
  char m_szValue[1024] = {};
};
