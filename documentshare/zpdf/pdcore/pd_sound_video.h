// Sound and video clips carried by a document: two values and the clip's
// bytes, kept unchanged so the record is written back as it came. Nothing
// plays them from here.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pd_object.h"

// The body both classes share.
struct PDClipBody {
  unsigned char valueA = 0;
  uint32_t valueB = 0;
  uint32_t dataSize = 0;
  unsigned char* data = nullptr;  // PDAllocMem, dataSize bytes

  PDClipBody() = default;
  PDClipBody(const PDClipBody&) = delete;
  PDClipBody& operator=(const PDClipBody&) = delete;
  ~PDClipBody();

  // False, keeping the old data, when the clip's bytes are not all there.
  bool Read(CPDArchive& ar);
  void Write(CPDArchive& ar) const;
  bool Equals(const PDClipBody& other) const;
};

class CPDSound : public CPDIDObject {
 public:
  CPDSound() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 88; }

  unsigned long GetSerializeSize() override { return 24 + (m_body.data ? m_body.dataSize : 0); }
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  // Same type, values and clip bytes.
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar) { return m_body.Read(ar); }
  bool WriteCoreData_Early(CPDArchive& ar) {
    m_body.Write(ar);
    return true;
  }
  PDClipBody& GetClip() { return m_body; }

 private:
  PDClipBody m_body;
};

class CPDVideo : public CPDIDObject {
 public:
  CPDVideo() { SetObjectType(GetType()); }
  static unsigned short GetType() { return 89; }

  unsigned long GetSerializeSize() override { return 24 + (m_body.data ? m_body.dataSize : 0); }
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar) { return m_body.Read(ar); }
  bool WriteCoreData_Early(CPDArchive& ar) {
    m_body.Write(ar);
    return true;
  }
  PDClipBody& GetClip() { return m_body; }

 private:
  PDClipBody m_body;
};
