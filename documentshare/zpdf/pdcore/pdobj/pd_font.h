// The document's font objects: the logical font of a text run (type 36),
// an embedded font resource (type 37) and the description of an embedded
// face with the character codes its glyphs cover (type 38).
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/kq/pd_array.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDWbPage;

struct tagPDFontDescriptor {
  int16_t nValueA = 0;
  int16_t nValueB = 0;
  int16_t nHeight = 0;       // page units; |height| goes to the font engine
  uint8_t byCharSet = 0;     // handed to the font engine
  int16_t nValueD = 0;
  int16_t nWidth = 0;
  int16_t nValueE = 0;       // stored from document version 5 on
  int16_t nValueF = 0;
  uint16_t wWeight = 0;      // 400 normal, 700 bold
  uint8_t byStyle = 0;       // 0x01 italic, 0x40 embossed, 0x80 shadowed
  int16_t nEscapement = 0;   // tenths of a degree
  uint32_t dwFaceNameID = 0xFFFFFFFFu;      // string object of the face name
  uint32_t dwBaseFaceNameID = 0xFFFFFFFFu;  // face name as first stored
  uint8_t byFaceStyle = 0;   // current form: face lookup selector
  int32_t nShadowID = 0;     // current form: shadow format, -1 none

  bool operator==(const tagPDFontDescriptor&) const = default;
};

class CPDFontDescriptor : public CPDIDObject {
 public:
  CPDFontDescriptor() { SetObjectType(GetType()); }
  explicit CPDFontDescriptor(CPDDocument* doc) : CPDIDObject(doc) { SetObjectType(GetType()); }
  static unsigned short GetType() { return 36; }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 52; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  int Compare(CPDObject* other) override;

  // The early body, for a document of the given version.
  bool ReadCoreData_Early(CPDArchive& ar, unsigned char version);
  bool WriteCoreData_Early(CPDArchive& ar, unsigned char version);

  void SetPDFontDescriptorStru(const tagPDFontDescriptor& rec) {
    m_rec = rec;
    SetObjectType(GetType());
  }
  tagPDFontDescriptor& GetPDFontDescriptorStru() { return m_rec; }
  const tagPDFontDescriptor& GetPDFontDescriptorStru() const { return m_rec; }
  // Same document, same record; the caller owns it.
  CPDFontDescriptor* Clone() const;

 private:
  unsigned char Version() const;

  tagPDFontDescriptor m_rec;
};

// 16-bit character codes; a description's subset starts with the
// placeholder 0.
using CPDFontSubset = CPDArrayBase<unsigned short, 16>;

struct tagPDFontDesc {
  int32_t lAttribute = 0;
  uint8_t byAttribute = 0;
  uint8_t byGlyphIndexMode = 0;  // the engine's glyph-index value for this face
};

class CPDFontDesc : public CPDIDObject {
 public:
  CPDFontDesc();
  static unsigned short GetType() { return 38; }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar, unsigned char version);
  bool WriteCoreData_Early(CPDArchive& ar, unsigned char version);

  void SetPDFontDescStru(const tagPDFontDesc& rec) {
    m_rec = rec;
    SetObjectType(GetType());
  }
  const tagPDFontDesc& GetPDFontDescStru() const { return m_rec; }

  // Sets the wide name and its multibyte copy; null does nothing. A
  // multibyte form longer than 254 bytes is cut at a character boundary.
  void SetFaceName(const wchar_t* name);
  void SetFaceName(const std::wstring& name) { SetFaceName(name.c_str()); }
  const std::wstring& GetFaceName() const { return m_strFaceName; }
  // The multibyte name (NUL-terminated) and its length with the NUL.
  const std::string& GetFaceNameA() const { return m_strFaceNameA; }
  unsigned char GetFaceNameBufferSize() const {
    return m_strFaceNameA.empty() ? 0 : static_cast<unsigned char>(m_strFaceNameA.size() + 1);
  }

  const CPDFontSubset& GetSubset() const { return m_subset; }
  const CPDFontSubset& GetSubset2() const { return m_subset2; }
  // Replaces the subset by a copy, entries as they are; returns its count.
  int SetSubset(const CPDFontSubset& codes);
  int SetSecondSubset(const CPDFontSubset& codes);
  // Appends each code not yet present; returns the given count.
  int AddSubset(const CPDFontSubset& codes);

  bool IsSameFont(const CPDFontDesc& other) const;
  bool IsSubsetOf(const CPDFontDesc& other) const;
  bool MergeSubset(const CPDFontDesc& other);
  // out: the placeholder 0, then other's codes this subset lacks.
  bool GetExcludeSubset(const CPDFontDesc& other, CPDFontSubset& out) const;

 private:
  unsigned char Version() const;
  unsigned char SizeWidth() const { return 4ull * static_cast<unsigned>(m_subset.GetCount()) >= 0xF000 ? 4 : 2; }
  bool ReadCodes(CPDArchive& ar, CPDFontSubset& into);

  tagPDFontDesc m_rec;
  std::wstring m_strFaceName;
  std::string m_strFaceNameA;
  CPDFontSubset m_subset;
  CPDFontSubset m_subset2;
};

struct tagPDFont {
  uint32_t dwDataSize = 0;
  uint32_t dwFontDescID = 0;  // object id of the face's font description
};

class CPDFont : public CPDBodyRecord<CPDFont> {
  friend class CPDBodyRecord<CPDFont>;

 public:
  CPDFont() { SetObjectType(GetType()); }
  ~CPDFont() override;
  CPDFont(const CPDFont&) = delete;
  CPDFont& operator=(const CPDFont&) = delete;
  static unsigned short GetType() { return 37; }

  unsigned long GetSerializeSize() override { return 20 + GetFontDataSize(); }
  int Compare(CPDObject* other) override;

  // False, holding no data, when the font data is not all in the record or
  // cannot be allocated.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDFontStru(const tagPDFont& rec) {
    m_rec = rec;
    SetObjectType(GetType());
  }
  const tagPDFont& GetPDFontStru() const { return m_rec; }
  void SetFontDescID(uint32_t id) { m_rec.dwFontDescID = id; }
  const uint8_t* GetFontData() const { return m_pData; }
  // The bytes held: what the font engine is handed and what is written.
  uint32_t GetFontDataSize() const { return m_pData != nullptr ? m_nHeld : 0; }
  // Keeps a copy of size bytes (0: none) and records that size; 0 when the
  // copy cannot be allocated.
  int SetPDFontExtraData(const uint8_t* data, uint32_t size);

  // True when a code of codes is in this font's description (placeholder
  // excluded); notes the description's sharing table in the page header.
  bool IsFontReferenced(const CPDFontSubset& codes, CPDWbPage* page);

 private:
  unsigned char SizeWidth() const { return GetFontDataSize() >= 0xF000 ? 4 : 2; }
  void FreeData();

  tagPDFont m_rec;
  uint8_t* m_pData = nullptr;
  uint32_t m_nHeld = 0;
};

void RegisterFontObjects();
