// Sound and video clips carried by a document: two values and the clip's
// bytes, kept unchanged so the record is written back as it came. Nothing
// plays them from here. Both forms carry a 4-byte size field.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

// What sounds and videos share; they differ in their type code only.
class CPDClipObject : public CPDBodyRecord<CPDClipObject> {
  friend class CPDBodyRecord<CPDClipObject>;

 public:
  ~CPDClipObject() override;
  CPDClipObject(const CPDClipObject&) = delete;
  CPDClipObject& operator=(const CPDClipObject&) = delete;

  unsigned long GetSerializeSize() override { return 24 + (m_pData ? m_nDataSize : 0); }
  // Same type, values and clip bytes.
  int Compare(CPDObject* other) override;

  // False, keeping the old data, when the clip's bytes are not all there.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  unsigned char GetValueA() const { return m_byValueA; }
  uint32_t GetValueB() const { return m_nValueB; }
  void SetValues(unsigned char a, uint32_t b) {
    m_byValueA = a;
    m_nValueB = b;
  }
  uint32_t GetDataSize() const { return m_nDataSize; }
  const unsigned char* GetData() const { return m_pData; }
  // Adopts a PDAllocMem buffer of size bytes.
  void SetData(unsigned char* data, uint32_t size);

 protected:
  explicit CPDClipObject(unsigned short type) { SetObjectType(type); }

 private:
  unsigned char SizeWidth() const { return 4; }

  unsigned char m_byValueA = 0;
  uint32_t m_nValueB = 0;
  uint32_t m_nDataSize = 0;
  unsigned char* m_pData = nullptr;
};

class CPDSound : public CPDClipObject {
 public:
  CPDSound() : CPDClipObject(GetType()) {}
  static unsigned short GetType() { return 88; }
};

class CPDVideo : public CPDClipObject {
 public:
  CPDVideo() : CPDClipObject(GetType()) {}
  static unsigned short GetType() { return 89; }
};
