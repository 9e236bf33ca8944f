// A large object (type 191): a whole file carried inside a document. While
// the document is open the content lives in a file of its own, normally a
// private temporary file made when the record is read and removed with the
// object; it is copied between stream and file in chunks of at most 16 MiB.
//
// Record body (after a header with a 4-byte size field): u8 type (bits 0-6
// the large-object type, bit 7 0x80 = content not in this record), u32
// content size, u8 and u32 carried unchanged, four file-type characters
// (zero-padded), then the content. Bytes the record holds after these are
// its tail, kept and written again after the fixed part and content.
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDLargeObject {
  uint8_t byType;
  uint32_t dwSize;
  uint8_t byCarried;
  uint32_t dwCarried;
  char szFileType[4];
};

class CPDLargeObject : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 191;
  static constexpr unsigned long kFixedSize = 14;
  static constexpr unsigned long kChunk = 16u * 1024 * 1024;
  static constexpr unsigned long kAppendBlock = 16384;
  // Largest content whose record size still fits the 32-bit size field.
  static constexpr uint64_t kMaxContent = 0xFFFFFFFFull - 20;
  static unsigned short GetType() { return kType; }

  CPDLargeObject();
  // Uses the existing file as the content; the file is not the object's.
  explicit CPDLargeObject(const wchar_t* path);
  ~CPDLargeObject() override;
  CPDLargeObject(const CPDLargeObject&) = delete;
  CPDLargeObject& operator=(const CPDLargeObject&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override { (void)ar; return false; }
  bool Do_Write_Early(CPDArchive& ar) override { (void)ar; return false; }
  unsigned long GetSerializeSize() override { return m_stru.dwSize + 20; }
  int Compare(CPDObject*) override { return 0; }

  bool SetFilename(const wchar_t* path);
  const PDUTF16String& GetFilename() const { return m_strPath; }
  void SetPDLargeObjectStru(const tagPDLargeObject& stru) {
    m_stru = stru;
    SetObjectType(kType);
  }
  const tagPDLargeObject& GetPDLargeObjectStru() const { return m_stru; }
  void SetLargeObjectType(unsigned char type) {
    m_stru.byType = static_cast<uint8_t>((m_stru.byType & 0x80) | (type & 0x7F));
  }
  unsigned char GetLargeObjectType() const { return m_stru.byType & 0x7F; }
  void SetStoreType(unsigned char store) {
    m_stru.byType = static_cast<uint8_t>((m_stru.byType & 0x7F) | (store & 0x80));
  }
  unsigned char GetStoreType() const { return m_stru.byType & 0x80; }
  void SetOrgDocType(const wchar_t* type);
  const PDUTF16String& GetOrgDocType() const { return m_strFileType; }
  bool OwnsFile() const { return m_bOwnsFile; }

  // A private temporary file named by the file type; the path is empty
  // when none can be made.
  bool CreateTempFile();
  void DeleteTempFile();
  bool IsFileExist() const;
  bool IsFileEmpty() const;

  // Copies the source from its position to its end into the destination
  // in 16 KiB blocks; false when a block cannot be copied whole.
  static bool AppendFile(CPDArchive& source, CPDArchive& destination);

 private:
  // Copies count bytes from one archive to another through a buffer of at
  // most kChunk bytes; false when the copy ends short.
  static bool CopyBytes(CPDArchive& from, CPDArchive& to, uint64_t count);

  tagPDLargeObject m_stru{};
  bool m_bOwnsFile = false;
  std::string m_strMultiPath;
  PDUTF16String m_strPath;
  PDUTF16String m_strFileType;
};

// Registers the large object with the object factory.
void RegisterLargeObject();
