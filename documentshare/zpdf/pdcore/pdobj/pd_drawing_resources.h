// The drawing resources that drawing records name by object id: pens,
// brushes, bitmaps and regions. Each is one stored record (the same body in
// both forms) and compares equal to an object of the same type and content,
// so a page can keep one copy of a repeated resource. Buffers handed to the
// extra-data setters come from PDAllocMem and are adopted.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

struct tagPDPen {
  unsigned char style;  // 7: user-defined dashes
  short width;
  tagPDColor color;
  unsigned char joinCap;    // low nibble join, high nibble cap
  unsigned char dashCount;  // entries of the dash buffer (style 7)
};

struct tagPDBrush {
  unsigned char style;  // 0 solid, 1 hollow, 2 hatched, 3, 5 bitmap pattern, 128
  tagPDColor color;
  unsigned char hatch;
  uint32_t extra;  // style 5: bitmap id; 128: a value; 3: one byte; 2: three bytes
};

struct tagPDBitmap {
  uint16_t width;
  uint16_t height;
  unsigned char bitsPerPixel;
  unsigned char compression;  // 8: JPEG file bytes
  unsigned char reserved;
  uint32_t pixelDataSize;
};

struct tagPDRegion {
  uint16_t count;
};

class CPDPen : public CPDBodyRecord<CPDPen> {
  friend class CPDBodyRecord<CPDPen>;

 public:
  CPDPen();
  ~CPDPen() override;
  CPDPen(const CPDPen&) = delete;
  CPDPen& operator=(const CPDPen&) = delete;

  static unsigned short GetType() { return 32; }

  unsigned long GetSerializeSize() override;
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  // False when the dash count needs more entries than the buffer holds.
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDPenStru(const tagPDPen& pen);
  tagPDPen& GetPDPenStru() { return m_stru; }
  const tagPDPen& GetPDPenStru() const { return m_stru; }
  // Adopts a buffer of 32-bit dash entries; size in bytes.
  void SetPDPenExtraData(int32_t* buffer, unsigned long size);
  int32_t* GetUserDefineBuffer() const { return m_pDashes; }
  unsigned long GetUserDefineBufferSize() const { return m_nDashBytes; }

 private:
  unsigned char SizeWidth() const { return m_stru.dashCount > 31 ? 2 : 1; }
  void FreeDashes();

  tagPDPen m_stru{};
  int32_t* m_pDashes = nullptr;
  unsigned long m_nDashBytes = 0;
};

class CPDBrush : public CPDBodyRecord<CPDBrush> {
  friend class CPDBodyRecord<CPDBrush>;

 public:
  CPDBrush();
  // A solid brush of that colour, id 0xFFFFFFFF (made for a literal colour).
  explicit CPDBrush(tagPDColor color);

  static unsigned short GetType() { return 33; }

  unsigned long GetSerializeSize() override { return 28; }
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  // Copies the record; the type code stays.
  void SetPDBrushStru(const tagPDBrush& brush) { m_stru = brush; }
  tagPDBrush& GetPDBrushStru() { return m_stru; }
  const tagPDBrush& GetPDBrushStru() const { return m_stru; }

 private:
  unsigned char SizeWidth() const { return 1; }

  tagPDBrush m_stru{};
};

class CPDBitmap : public CPDBodyRecord<CPDBitmap> {
  friend class CPDBodyRecord<CPDBitmap>;

 public:
  CPDBitmap();
  ~CPDBitmap() override;
  CPDBitmap(const CPDBitmap&) = delete;
  CPDBitmap& operator=(const CPDBitmap&) = delete;

  static unsigned short GetType() { return 34; }
  // Colour-table bytes for a depth: 3 * 2^bits up to 8 bits, else 0.
  static unsigned long ColorTableSize(unsigned char bitsPerPixel);

  unsigned long GetSerializeSize() override;
  int Compare(CPDObject* other) override;

  // False, keeping nothing new, when the table or pixels are not all there.
  bool ReadCoreData_Early(CPDArchive& ar);
  // False when a held buffer's size disagrees with the record.
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDBitmapStru(const tagPDBitmap& bitmap);
  tagPDBitmap& GetPDBitmapStru() { return m_stru; }
  void SetPDBitmapExtraData(unsigned char* table, unsigned long tableSize, unsigned char* pixels,
                            unsigned long pixelSize);
  unsigned char* GetBitmapColorTableBuffer() const { return m_pTable; }
  unsigned long GetBitmapColorTableBufferSize() const { return m_nTable; }
  unsigned char* GetBitmapBitsBuffer() const { return m_pBits; }
  unsigned long GetBitmapBitsBufferSize() const { return m_nBits; }

 private:
  unsigned char SizeWidth() const { return m_stru.pixelDataSize >= 0xF000 ? 4 : 2; }

  tagPDBitmap m_stru{};
  unsigned char* m_pTable = nullptr;
  unsigned long m_nTable = 0;
  unsigned char* m_pBits = nullptr;
  unsigned long m_nBits = 0;
};

class CPDRegion : public CPDBodyRecord<CPDRegion> {
  friend class CPDBodyRecord<CPDRegion>;

 public:
  static constexpr unsigned long kMaxRects = 65535;

  CPDRegion();
  ~CPDRegion() override;
  CPDRegion(const CPDRegion&) = delete;
  CPDRegion& operator=(const CPDRegion&) = delete;

  static unsigned short GetType() { return 35; }

  unsigned long GetSerializeSize() override { return 14 + 16ul * m_stru.count; }
  int Compare(CPDObject* other) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  // False when the list holds fewer rectangles than the count.
  bool WriteCoreData_Early(CPDArchive& ar);

  void SetPDRegionStru(const tagPDRegion& region);
  tagPDRegion& GetPDRegionStru() { return m_stru; }
  // Adopts a list of tagPDRect (size in bytes). A list of kMaxRects or
  // more is thinned to at most kMaxRects, keeping the last rectangle,
  // and the count is set to what was kept.
  void SetPDRegionExtraData(tagPDRect* list, unsigned long size);
  tagPDRect* GetRectListBuffer() const { return m_pRects; }
  unsigned long GetRectListBufferSize() const { return m_nRectBytes; }

 private:
  unsigned char SizeWidth() const {
    return m_stru.count <= 23 ? 1 : m_stru.count >= 1000 ? 4 : 2;
  }
  void FreeRects();

  tagPDRegion m_stru{};
  tagPDRect* m_pRects = nullptr;
  unsigned long m_nRectBytes = 0;
};

// The 32-bit value whose little-endian bytes are given.
void SwapTwoWord(uint32_t* out, const unsigned char* bytes);

struct tagPDPptPicture;
// An off-screen picture's handle on its pixel data, and the data through
// it; null for no picture or no data.
unsigned char* const* PDGetBitmapHandle(const tagPDPptPicture* picture);
unsigned char* PDGetBitmapData(const tagPDPptPicture* picture);
