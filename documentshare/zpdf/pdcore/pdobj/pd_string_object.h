// A shared text (type 48) that other objects name by id: the characters of
// a text run, a face name, a tag's name or value. Held as stored, 8-bit or
// UTF-16 little-endian with its terminator, and decoded to wide text on
// first use.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDStringObject {
  uint8_t byFlag = 0;     // 1: UTF-16 units; anything else: 8-bit text
  uint32_t dwLength = 0;  // characters, terminator not counted
};

class CPDStringObject : public CPDIDObject {
 public:
  CPDStringObject() { SetObjectType(GetType()); }
  ~CPDStringObject() override;
  CPDStringObject(const CPDStringObject&) = delete;
  CPDStringObject& operator=(const CPDStringObject&) = delete;
  static unsigned short GetType() { return 48; }

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return m_nStored + 20; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  // 1 for an equal string object (same record, same decoded text).
  int Compare(CPDObject* other) override;

  // The body of both forms. Refuses, keeping no characters, a byte count
  // (computed in 64 bits) that is not below the archive's size or not in
  // the record.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDStringObjectStru(const tagPDStringObject& rec) {
    m_rec = rec;
    SetObjectType(GetType());
  }
  const tagPDStringObject& GetPDStringObjectStru() const { return m_rec; }
  // Stores the flag and length characters (2 × length bytes of
  // little-endian units for a non-zero flag) with a terminator; the
  // record's length is not touched. False when the copy cannot be made.
  bool SetPDStringObjectExtraData(const unsigned char* chars, unsigned char flag, unsigned long length);

  // The decoded text, null when the length is 0; valid until the stored
  // bytes change.
  const wchar_t* GetPDString();
  const unsigned char* GetPDStringA() const { return m_pStored; }
  uint32_t GetStoredSize() const { return m_nStored; }

  // Stored byte count for a flag and length, in 64 bits.
  static uint64_t ByteCount(unsigned char flag, uint64_t length) {
    return flag == 1 ? 2 * length + 2 : length + 1;
  }

 private:
  unsigned char SizeWidth() const;
  void FreeStored();
  bool WriteForm(CPDArchive& ar, bool early);

  tagPDStringObject m_rec;
  unsigned char* m_pStored = nullptr;
  uint32_t m_nStored = 0;
  PDUTF16String m_strWide;
};
