// What the host keeps about one embedded object between sessions, and its
// stored records (part of the document file format).
//
// Main record (WriteToStream), little-endian:
//   u32 version (1) | narrow name (< 256 bytes) | u32 own id |
//   [i32 left, top, right, bottom | u8 has source | narrow UTF-8 source]
//   | u32 information 0 | narrow information 1 | property set (narrow text)
//   | file set | event sources | event sinks | u32 parent id
// The bracketed items are present only when the stream is not a memory
// stream (type 0).
// Extra-data record (WriteExtraDataToStream):
//   16-bit name (< 256 units) | [16-bit source] | 16-bit information 1 |
//   property set (text as stored)
// Property set: u32 count, then (u32 id, variant) per used slot in slot
// order. File set: u32 count, always 0. Event set: u32 count, then (u32 id,
// variant) from the head of the list; reading reverses the order.
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/base/hmf_interface.h"
#include "documentshare/HMF-SDK/HMFBase/hmf_stream.h"

class CPDArchive;

class CHMFObjProp {
 public:
  CHMFObjProp() { HMFVariantInit(&m_value); }
  ~CHMFObjProp() { HMFVariantClear(&m_value); }
  CHMFObjProp(const CHMFObjProp&) = delete;
  CHMFObjProp& operator=(const CHMFObjProp&) = delete;

  void Clear();
  // 1, or 0 when the value could not be copied.
  int Copy(const CHMFObjProp& from);
  // Writes the id and the value; v2 writes 16-bit text as ASCII text.
  bool WriteToStream(IHMFStream* s, bool v2) const;
  bool ReadFromStream(IHMFStream* s);

  unsigned char m_bUsed = 0;
  uint32_t m_dwID = 0xFFFFFFFFu;
  tagHMFVariant m_value;
};

class CHMFPropSet {
 public:
  CHMFPropSet() = default;
  virtual ~CHMFPropSet();
  CHMFPropSet(const CHMFPropSet&) = delete;
  CHMFPropSet& operator=(const CHMFPropSet&) = delete;

  // 1 or 0 (the copy of the value), HMF_E_OUTOFMEMORY.
  int32_t SetProperty(unsigned long id, const tagHMFVariant* value);
  int32_t GetProperty(unsigned long id, tagHMFVariant* out) const;
  int32_t RemoveProperty(unsigned long id);
  void RemoveAll();
  bool WriteToStream(IHMFStream* s) const { return Write(s, false); }
  bool WriteToStreamV2(IHMFStream* s) const { return Write(s, true); }
  bool ReadFromStream(IHMFStream* s);

  unsigned long GetCount() const { return m_nCount; }
  unsigned long GetCapacity() const { return m_nCapacity; }
  // The slot's entry, or null when the slot is out of range or unused.
  const CHMFObjProp* GetSlot(unsigned long index) const;

 private:
  bool Write(IHMFStream* s, bool v2) const;

  uint32_t m_nCount = 0;
  uint32_t m_nCapacity = 0;
  CHMFObjProp* m_pProps = nullptr;
};

struct CHMFFileData {
  uint32_t m_dwID = 0xFFFFFFFFu;
  wchar_t* m_pFile = nullptr;  // never filled: a set file keeps only its id
  CHMFFileData* m_pNext = nullptr;
};

class CHMFFileSet {
 public:
  CHMFFileSet() = default;
  ~CHMFFileSet() { RemoveAll(); }
  CHMFFileSet(const CHMFFileSet&) = delete;
  CHMFFileSet& operator=(const CHMFFileSet&) = delete;

  int32_t GetFile(unsigned long id, wchar_t** out) const;
  int32_t SetFile(unsigned long id, wchar_t* file);
  int32_t RemoveFile(unsigned long id);
  void RemoveAll();
  // A file entry has no stored form: a set holding one cannot be written,
  // and a stored count other than 0 cannot be read.
  bool WriteToStream(IHMFStream* s) const;
  bool ReadFromStream(IHMFStream* s);
  unsigned long GetCount() const { return m_nCount; }

 private:
  uint32_t m_nCount = 0;
  CHMFFileData* m_pHead = nullptr;
};

struct CHMFEventData {
  CHMFEventData() { HMFVariantInit(&m_data); }
  ~CHMFEventData() { HMFVariantClear(&m_data); }
  uint32_t m_dwID = 0xFFFFFFFFu;
  tagHMFVariant m_data;
  CHMFEventData* m_pNext = nullptr;
};

class CHMFEventSet {
 public:
  CHMFEventSet() = default;
  ~CHMFEventSet() { RemoveAll(); }
  CHMFEventSet(const CHMFEventSet&) = delete;
  CHMFEventSet& operator=(const CHMFEventSet&) = delete;

  unsigned long GetEventCount() const { return m_nCount; }
  int32_t GetEvent(unsigned long index, unsigned long* outId, tagHMFVariant* outData,
                   wchar_t* unused) const;
  int32_t LookupEvent(unsigned long id, tagHMFVariant* out) const;
  // 1, or 0 when the copy failed or the id is unknown (nothing is added).
  int32_t SetEventData(unsigned long id, const tagHMFVariant* value);
  void RemoveAll();
  bool WriteToStream(IHMFStream* s) const;
  bool ReadFromStream(IHMFStream* s);

 private:
  uint32_t m_nCount = 0;
  CHMFEventData* m_pHead = nullptr;
};

class CHMFPropertyBag {
 public:
  static constexpr size_t kNameCapacity = 256;
  // Format version the page node writes in front of the bag.
  static constexpr unsigned long kPdFormatVersion = 16;

  CHMFPropertyBag();
  virtual ~CHMFPropertyBag();
  CHMFPropertyBag(const CHMFPropertyBag&) = delete;
  CHMFPropertyBag& operator=(const CHMFPropertyBag&) = delete;

  // Fixed fields to their initial values (owned narrow texts are dropped
  // without freeing; Clear frees them first).
  void Init();
  void Clear();
  // 1, or 0 (nothing changed for a name of 256 characters or more).
  int InitOnFile(const wchar_t* name, const wchar_t* source, unsigned long fileSize);

  bool WriteToStream(IHMFStream* s) const;
  // On any failure the bag is left cleared.
  bool ReadFromStream(IHMFStream* s);
  bool WriteExtraDataToStream(IHMFStream& s) const;
  bool ReadExtraDataFromStream(IHMFStream& s);
  bool WriteToPd(CPDArchive& ar) const;
  bool WriteExtraDataToPD(CPDArchive& ar) const;
  bool ReadExtraDataFromPD(CPDArchive& ar);
  // Only format version 16 is read.
  bool ReadFromPd(CPDArchive& ar, unsigned long formatVersion, unsigned char docVersion);

  bool AreSetsAllocated() const {
    return m_pPersistProps != nullptr && m_pEventSources != nullptr && m_pEventSinks != nullptr;
  }

  const char* GetName() const { return m_szName; }
  const std::wstring& GetWideName() const { return m_strName; }
  unsigned long GetOwnID() const { return m_dwOwnID; }
  void SetOwnID(unsigned long id) { m_dwOwnID = static_cast<uint32_t>(id); }
  unsigned long GetParentID() const { return m_dwParentID; }
  void SetParentID(unsigned long id) { m_dwParentID = static_cast<uint32_t>(id); }
  const tagHMFRect& GetRect() const { return m_rect; }
  void SetRect(const tagHMFRect& r) { m_rect = r; }
  bool HasSource() const { return m_bHasSource != 0; }
  void SetHasSource(bool on) { m_bHasSource = on ? 1 : 0; }
  const char* GetUTF8Source() const { return m_pszUTF8Source; }
  const std::wstring& GetSource() const { return m_strSource; }
  unsigned long GetInfo0() const { return m_dwInfo0; }
  void SetInfo0(unsigned long v) { m_dwInfo0 = static_cast<uint32_t>(v); }
  const char* GetInfo1Ascii() const { return m_pszInfo1; }
  const std::wstring& GetInfo1() const { return m_strInfo1; }
  // 1, or 0 when the ASCII copy could not be made.
  int SetInfo1(const uint16_t* text);
  void RemoveInfo1();

  CHMFPropSet* GetPersistProps() const { return m_pPersistProps; }
  CHMFFileSet* GetPersistFiles() const { return m_pPersistFiles; }
  CHMFEventSet* GetEventSources() const { return m_pEventSources; }
  CHMFEventSet* GetEventSinks() const { return m_pEventSinks; }

 private:
  bool ReadMain(IHMFStream* s);
  void FreeTexts();

  char m_szName[kNameCapacity];
  std::wstring m_strName;
  uint32_t m_dwOwnID;
  tagHMFRect m_rect;
  unsigned char m_bHasSource;
  char* m_pszUTF8Source;
  std::wstring m_strSource;
  uint32_t m_dwInfo0;
  char* m_pszInfo1;
  std::wstring m_strInfo1;
  CHMFPropSet* m_pPersistProps;
  CHMFFileSet* m_pPersistFiles;
  CHMFEventSet* m_pEventSources;
  CHMFEventSet* m_pEventSinks;
  uint32_t m_dwParentID;
};
