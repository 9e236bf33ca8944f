// The root of the document classes, the record header in its two forms and
// the identified object that every stored record is read into and written
// from.
//
// A record is header (type, total size, id) + body. Reading checks the
// header against the bytes there, gives the body reader exactly the
// record's bytes (reads cannot pass its end), keeps bytes it did not
// understand in the document's unknown-record store and leaves the archive
// at the record's end whether the body read succeeded or not.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_draw_calls.h"

class CPDDoc;
class CPDDocument;
class CPDWbPage;
struct tagPDRect;

class CPDObject {
 public:
  CPDObject() = default;
  CPDObject(const CPDObject&) = default;
  CPDObject& operator=(const CPDObject&) = default;

  // Virtual slots in this order. Defined here so that classes of the base
  // library can derive from CPDObject without linking this library.
  virtual ~CPDObject() = default;
  virtual int OnCommand(int /*command*/, unsigned long /*param*/) { return 0; }
  virtual int HandleCommand(int /*command*/, unsigned long /*param*/) { return 0; }
  virtual void Draw(void* /*context*/, CPDWbPage* /*page*/) {}
  // Draws with the rendering's graphic context.
  virtual void Draw(CPDRendering& rendering, CPDWbPage* page);
  virtual unsigned long GetSerializeSize() { return 0; }
  virtual void GetBound(tagPDRect& /*bound*/) {}

  // Keeps length bytes at the archive position in the document's
  // unknown-record store and moves past them. False, with nothing kept or
  // moved, when those bytes are not all there.
  bool SerializeExtraFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned long length);
  // Writes the kept bytes back; true when it wrote something.
  bool SerializeExtraToArchive(CPDArchive& ar, CPDDoc& doc);

  // Index of the kept bytes in the unknown-record store, -1 for none.
  long GetUnrecogDataIndex() const { return m_nID; }
  void SetUnrecogDataIndex(long index) { m_nID = static_cast<int32_t>(index); }

 protected:
  int32_t m_nID = -1;  // unknown-record store index
};

inline void CPDObject::Draw(CPDRendering& rendering, CPDWbPage* page) {
  Draw(rendering.GetGC(), page);
}

// True when both blocks are given with lengths in (0, 2^28), len2 <= len1,
// and p1 begins with p2's len2 bytes.
bool pd_equal_mem(const void* p1, unsigned long len1, const void* p2, unsigned long len2);

// Flag bits of a record header.
enum : unsigned char {
  PDHDR_SIZE_WIDTH = 0x03,   // size field: code + 1 bytes
  PDHDR_ID_WIDTH = 0x0C,     // id field: (code >> 2) + 1 bytes
  PDHDR_TYPE16 = 0x10,       // current form: 16-bit type
  PDHDR_BACK_INDEX = 0x20,   // back colour as a default-table index
  PDHDR_FORE_INDEX = 0x40,   // fore colour as a default-table index
};

// The record header. Its own unknown-record index holds the extra header
// bytes of a current-form header.
class CPDObjectHeader : public CPDObject {
 public:
  // Chooses the current-form widths for a size width code (1..3 bytes,
  // anything else 4) and the id; returns the header size.
  unsigned char SetHeaderFlag(unsigned char sizeWidthCode);

  // Current form. The id goes out in the width the flags give, widened
  // when the id needs more.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc& doc);
  // Reads the fields and keeps extra header bytes; false when the header
  // is not all there or its header size is below its fields.
  bool SerializeFromArchive(CPDArchive& ar, CPDDoc& doc);
  // The fields only; the bytes read, 0 when they are not all there.
  int ReadCurHeader(CPDArchive& ar);
  // Rewrites the header in place keeping the header size it was read with.
  bool WriteByReadSize(CPDArchive& ar, CPDDoc& doc);

  // Early form: size width code 1..4; the header length.
  int WriteHeader_Early(CPDArchive& ar, unsigned char sizeWidthCode);
  // The header length, 0 when it is not all there.
  int ReadHeader_Early(CPDArchive& ar);

  // Reads a header in the mode's form and leaves the archive at the first
  // body byte; the header size, 0 on failure.
  int ReadObjHeaderFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode);
  // Type of the record at the position; the position is unchanged.
  static unsigned short GetObjectTypeFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode);

  // True when the mode selects the early form for this document.
  static bool IsEarlyForm(CPDDoc& doc, unsigned char mode);

  unsigned long Get_ObjectID() const { return m_dwID; }
  void Set_ObjectID(unsigned long id) { m_dwID = static_cast<uint32_t>(id); }
  unsigned long Get_ObjectSize() const { return m_dwSize; }
  void Set_ObjectSize(unsigned long size) { m_dwSize = static_cast<uint32_t>(size); }
  unsigned short Get_ObjectType() const { return m_wType; }
  void Set_ObjectType(unsigned short type) { m_wType = type; }
  unsigned char Get_ObjectFlag() const { return m_byFlag; }
  void Set_ObjectFlag(unsigned char flag) { m_byFlag = flag; }
  unsigned char Get_ObjectHeaderSize() const { return m_byHeaderSize; }
  void Set_ObjectHeaderSize(unsigned char size) { m_byHeaderSize = size; }
  unsigned char GetExtraHeaderByteCount() const { return m_byExtraBytes; }

  // Width in bytes of a size or id field for a value.
  static int IdWidth(unsigned long id);
  // Writes / reads a 1- to 4-byte little-endian field.
  static void WriteField(CPDArchive& ar, uint32_t value, int width);
  static bool ReadField(CPDArchive& ar, uint32_t& value, int width);

 private:
  friend class CPDIDObject;

  // Flags with the id width widened to what the id needs.
  unsigned char FlagsForId() const;
  // doc may be null: extra header bytes are then not written.
  bool WriteCurrent(CPDArchive& ar, CPDDoc* doc);
  // ReadCurHeader's path for a header wholly in a memory archive; 0 otherwise.
  int ReadCurHeaderDirect(CPDArchive& ar);
  bool KeepExtraBytes(CPDArchive& ar, CPDDoc& doc, int count);

  unsigned char m_byExtraBytes = 0;
  unsigned char m_byHeaderSize = 0;
  unsigned char m_byFlag = 0;
  unsigned short m_wType = 0;
  uint32_t m_dwSize = 0;
  uint32_t m_dwID = 0;
};

// Serialisation modes.
enum : unsigned char {
  PDSER_BY_DOCUMENT = 1,  // early for document versions up to 13
  PDSER_EARLY = 2,
  PDSER_CURRENT = 3,
  PDSER_PAGE_HEADER_IN_PLACE = 5,
};

class CPDIDObject : public CPDObject {
 public:
  CPDIDObject() = default;
  explicit CPDIDObject(CPDDocument* doc) : m_pDocument(doc) {}
  CPDIDObject(const CPDIDObject&) = default;
  CPDIDObject& operator=(const CPDIDObject&) = default;
  ~CPDIDObject() override;

  // Counts objects deleted or taken out of an object table. A holder of a
  // borrowed object that finds the count changed must look the object up
  // again before using it.
  static unsigned long long RemovalCount() { return s_removals; }
  static void NoteRemoval() { ++s_removals; }

  // Virtual slots in this order, after those of CPDObject.
  virtual bool IntializeIDObject(CPDDocument& doc);
  virtual bool Do_Read(CPDArchive& ar, unsigned long size);
  virtual bool Do_Write(CPDArchive& ar);
  // Current-form body reader: budget is the body's byte count.
  virtual bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page);
  // Current-form record writer; begins with SeekObjectHeader.
  virtual bool Do_Write(CPDArchive& ar, CPDDoc& doc);
  virtual bool Do_Read_Early(CPDArchive& ar);
  virtual bool Do_Write_Early(CPDArchive& ar);
  virtual unsigned long FormObjectID(unsigned long tableIndex, unsigned long objectIndex,
                                     unsigned char global, unsigned char large);
  virtual bool HitTest(long x, long y, unsigned long tolerance);
  virtual int Compare(CPDObject* other);
  virtual bool IsUnknownObject();

  void SetPDDocument(CPDDocument* doc);
  CPDDocument* GetPDDocument() const { return m_pDocument; }

  // One record at the archive position. Reading leaves the archive at the
  // record's end (or, for a header that cannot be used, after what was
  // read of it); a failed write leaves what it wrote.
  bool SerializeFromArchive(CPDArchive& ar, unsigned char mode, CPDWbPage* page);
  bool SerializeToArchive(CPDArchive& ar, unsigned char mode);

  // Writes the provisional current header; returns its length.
  int SeekObjectHeader(CPDArchive& ar, unsigned char sizeWidthCode);

  // The object factory (pd_object_factory.cc, library pdfactory): a new,
  // empty object for the next record, attached to the document, with the
  // archive back at the record's start; null for codes that make none.
  static std::unique_ptr<CPDIDObject> CreateObject(CPDArchive& ar, CPDDocument& doc,
                                                   unsigned char mode, CPDWbPage* page);
  static std::unique_ptr<CPDIDObject> CreateIDObject(CPDDocument& doc, unsigned short type,
                                                     unsigned char shapeKind,
                                                     unsigned char autoShapeType, CPDWbPage* page);
  // Never null: an unknown pair gives the unknown-record object.
  static std::unique_ptr<CPDIDObject> CreateShapeObject(unsigned char shapeKind,
                                                        unsigned char autoShapeType);
  static std::unique_ptr<CPDIDObject> CreatePptxShapeObject(unsigned char shapeKind,
                                                            unsigned char autoShapeType);

  unsigned short GetObjectType() const { return m_oHeader.Get_ObjectType(); }
  void SetObjectType(unsigned short type) { m_oHeader.Set_ObjectType(type); }
  unsigned long GetObjectID() const { return m_oHeader.Get_ObjectID(); }
  void SetObjectID(unsigned long id) { m_oHeader.Set_ObjectID(id); }
  unsigned long GetObjectSize() const { return m_oHeader.Get_ObjectSize(); }
  void SetObjectSize(unsigned long size) { m_oHeader.Set_ObjectSize(size); }
  unsigned char GetObjectFlag() const { return m_oHeader.Get_ObjectFlag(); }
  void SetObjectFlag(unsigned char flag) { m_oHeader.Set_ObjectFlag(flag); }
  CPDObjectHeader& GetObjectHeader() { return m_oHeader; }

  int ReadHeader_Early(CPDArchive& ar) { return m_oHeader.ReadHeader_Early(ar); }
  int WriteHeader_Early(CPDArchive& ar, unsigned char sizeWidthCode) {
    return m_oHeader.WriteHeader_Early(ar, sizeWidthCode);
  }
  int ReadObjHeaderFromArchive(CPDArchive& ar, CPDDoc& doc, unsigned char mode) {
    return m_oHeader.ReadObjHeaderFromArchive(ar, doc, mode);
  }

  static bool IsGlobalObject(unsigned long id) { return (id & 0x80000000u) != 0; }
  static bool IsLargeObject(unsigned long id) { return (id & 0xFFFFFFFFu) > 0xBFFFFFFFu; }
  static unsigned long GetObjectTableIndex(unsigned long id) {
    return IsLargeObject(id) ? (id >> 18) & 0xFFF : (id >> 18) & 0x1FFF;
  }
  static unsigned long GetObjectIndex(unsigned long id) { return id & 0x3FFFF; }

 protected:
  CPDDocument* m_pDocument = nullptr;
  CPDObjectHeader m_oHeader;

 private:
  static inline unsigned long long s_removals = 0;

 private:
  bool ReadCurrent(CPDArchive& ar, CPDDoc& doc, CPDWbPage* page);
  bool ReadEarly(CPDArchive& ar, CPDDoc& doc);
  // Checks what the body reader consumed of [bodyStart, end), keeps an
  // unread tail and leaves the archive at end.
  bool FinishBody(CPDArchive& ar, CPDDoc& doc, long bodyStart, long end, bool ok);
  // Rewrites the current-form record just written at [start, end), whose
  // size field of width bytes cannot hold its size, with the narrowest
  // wider field that can; the archive is left at the record's new end.
  bool WidenSizeField(CPDArchive& ar, long start, long end, int width);
};
