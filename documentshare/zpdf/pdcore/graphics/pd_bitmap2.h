// The image resource of the graphics records (type code 43): a block of
// image-file bytes (the bits) with its size, format fields and an optional
// colour table. Drawing hands the bits to the image decoder as one file;
// the other fields are carried, stored and compared.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

struct tagPDBitmap2 {
  unsigned char flags;        // bit 0 memory bitmap, 1 colour table, 2 table with alpha
  unsigned char compression;  // not 0: the raw bits size is stored
  unsigned char dataType;     // 0: pixel format and stride are stored
  tagPDSize size;
  unsigned char pixelFormat;
  uint32_t stride;
  uint32_t rawBitsSize;
  uint32_t bitsSize;
};

class CPDBitmap2 : public CPDGraphicsRecord<CPDBitmap2> {
  friend class CPDGraphicsRecord<CPDBitmap2>;

 public:
  static constexpr unsigned short kType = 43;
  enum : unsigned char { kMemoryBitmap = 0x01, kColorTable = 0x02, kColorTableA = 0x04 };

  CPDBitmap2();
  CPDBitmap2(const CPDBitmap2&) = delete;
  CPDBitmap2& operator=(const CPDBitmap2&) = delete;
  ~CPDBitmap2() override;

  unsigned long GetSerializeSize() override;
  int Compare(CPDObject* other) override;

  // ---- fields
  bool IsMemoryBitmap() const { return (m_stru.flags & kMemoryBitmap) != 0; }
  void SetIsMemoryBitmap(unsigned char on);
  unsigned char GetCompression() const { return m_stru.compression; }
  void SetCompression(unsigned char compression) { m_stru.compression = compression; }
  unsigned char GetType() const { return m_stru.dataType; }
  void SetType(unsigned char type) { m_stru.dataType = type; }
  const tagPDSize* GetSize() const { return &m_stru.size; }
  void SetSize(const tagPDSize& size) { m_stru.size = size; }
  bool IsTherePixelFormat() const { return m_stru.dataType == 0; }
  bool IsThereStride() const { return m_stru.dataType == 0; }
  void SetPixelFormatExisting() { m_stru.dataType = 0; }
  void SetStrideExisting() { m_stru.dataType = 0; }
  unsigned char GetPixelFormat() const { return m_stru.pixelFormat; }
  // Also makes the format and stride stored (data type 0).
  void SetPixelFormat(unsigned char format);
  uint32_t GetStride() const { return m_stru.stride; }
  void SetStride(unsigned long stride);
  uint32_t GetRawBitsSize() const { return m_stru.rawBitsSize; }
  void SetRawBitsSize(unsigned long size) { m_stru.rawBitsSize = static_cast<uint32_t>(size); }

  // ---- colour tables: the setters free the table held and adopt a
  // non-null one, setting its flag bit; null leaves the flag.
  bool IsThereColorTable() const { return (m_stru.flags & kColorTable) != 0; }
  bool IsThereColorTableA() const { return (m_stru.flags & kColorTableA) != 0; }
  void SetColorTableExisting() { m_stru.flags |= kColorTable; }
  void SetColorTableAExisting() { m_stru.flags |= kColorTableA; }
  CPDColorTable* GetColortable() const { return m_pColorTable.get(); }
  CPDColorTableA* GetColortableA() const { return m_pColorTableA.get(); }
  void SetColortable(CPDColorTable* table);
  void SetColortableA(CPDColorTableA* table);

  // ---- bits: SetBits frees the bits held and records size; it copies
  // size bytes when data is given (none are held when it is not, or when
  // the block cannot be had).
  unsigned char* GetBits() const { return m_pBits.get(); }
  uint32_t GetBitsSize() const { return m_stru.bitsSize; }
  void SetBits(unsigned long size, const unsigned char* data);

  void Cleanup();
  const tagPDBitmap2* GetBitmapStru() const { return &m_stru; }

 private:
  bool ReadBody(CPDArchive& ar, CPDDoc& doc);
  // Parts the bitmap does not hold go out as absent: a flag bit without
  // its table is cleared, a bits size without bits written as 0.
  bool WriteBody(CPDArchive& ar, CPDDoc& doc);
  unsigned char StoredFlags() const;
  uint32_t StoredBitsSize() const { return m_pBits ? m_stru.bitsSize : 0; }

  struct FreeMem {
    void operator()(void* p) const { PDFreeMem(p); }
  };

  tagPDBitmap2 m_stru{};
  std::unique_ptr<CPDColorTable> m_pColorTable;
  std::unique_ptr<CPDColorTableA> m_pColorTableA;
  std::unique_ptr<unsigned char[], FreeMem> m_pBits;
};
