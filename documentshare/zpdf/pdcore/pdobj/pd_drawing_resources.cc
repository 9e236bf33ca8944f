/*
 * Reads, writes, sets and compares the bodies of the pen, brush, bitmap and region records. Except
 * for the brush, each object pairs its struct with heap buffers whose byte sizes are kept beside
 * them: the struct says what the archive announces, the sizes say what is really held. Readers
 * take the fixed fields, check that the announced data fits, and only then allocate. Writers with
 * buffers compare the two before the first byte goes out, so a mismatch leaves no half-written
 * body. Setting a struct does not touch the buffers, so a caller must keep the two in step.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"

namespace {

bool SameColor(const tagPDColor& a, const tagPDColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Equal sizes and bytes; two empty buffers are equal.
bool SameBytes(const void* a, unsigned long na, const void* b, unsigned long nb) {
  if (na != nb) return false;
  // An empty buffer may be null, so this case is settled before the pointers are looked at.
  if (na == 0) return true;
  return a != nullptr && b != nullptr && std::memcmp(a, b, na) == 0;
}

// Red, green, blue is the stored order, and ReadColor has to follow it.
void WriteColor(CPDArchive& ar, const tagPDColor& c) { ar << c.red << c.green << c.blue; }
void ReadColor(CPDArchive& ar, tagPDColor& c) { ar >> c.red >> c.green >> c.blue; }

}  // namespace

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit. Bytes 78 56 34 12 give 0x12345678 on any host. Four bytes are read,
// so shorter input must be padded by the caller.
void SwapTwoWord(uint32_t* out, const unsigned char* bytes) {
  *out = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The handle is the address of the picture's own field, so it is valid only as long as the picture
// lives.
unsigned char* const* PDGetBitmapHandle(const tagPDPptPicture* picture) {
  return picture != nullptr ? &picture->data : nullptr;
}

unsigned char* PDGetBitmapData(const tagPDPptPicture* picture) {
  unsigned char* const* handle = PDGetBitmapHandle(picture);
  return handle != nullptr ? *handle : nullptr;
}

// ---- CPDPen ---------------------------------------------------------------

CPDPen::CPDPen() { SetObjectType(GetType()); }
CPDPen::~CPDPen() { FreeDashes(); }

// Pointer and size are cleared together, so a later call cannot free the same block twice.
void CPDPen::FreeDashes() {
  PDFreeMem(m_pDashes);
  m_pDashes = nullptr;
  m_nDashBytes = 0;
}

// Only style 7 adds dash bytes, four per entry as in memory: three dashes give 22 + 12 = 34.
unsigned long CPDPen::GetSerializeSize() {
  return 22 + (m_stru.style == 7 ? 4ul * m_stru.dashCount : 0);
}

// Only the struct is copied. A new dashCount needs a matching SetPDPenExtraData, or
// WriteCoreData_Early may refuse the record.
void CPDPen::SetPDPenStru(const tagPDPen& pen) {
  m_stru = pen;
  SetObjectType(GetType());
}

// The old buffer is freed before the new one is taken, so the argument must not be the buffer
// already held. dashCount is left to the caller.
void CPDPen::SetPDPenExtraData(int32_t* buffer, unsigned long size) {
  FreeDashes();
  m_pDashes = buffer;
  m_nDashBytes = buffer != nullptr ? size : 0;
}

bool CPDPen::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.style >> m_stru.width;
  ReadColor(ar, m_stru.color);
  ar >> m_stru.joinCap >> m_stru.dashCount;
  if (m_stru.style != 7 || m_stru.dashCount == 0) return true;
  const unsigned long n = m_stru.dashCount;
  // An entry takes two bytes in the archive and four in memory: five dashes need 10 stored bytes
  // and a 20-byte buffer. Reading through a short keeps the sign.
  if (!pdobj::Fits(ar, 2ull * n)) return false;
  auto* dashes = static_cast<int32_t*>(PDAllocMem(4 * n));
  if (dashes == nullptr) return true;
  for (unsigned long i = 0; i < n; ++i) {
    short v = 0;
    ar >> v;
    dashes[i] = v;
  }
  SetPDPenExtraData(dashes, 4 * n);
  return true;
}

bool CPDPen::WriteCoreData_Early(CPDArchive& ar) {
  // Keeps the loop below inside the buffer: 12 bytes hold three entries, so a dashCount of 4 is
  // refused.
  if (m_pDashes != nullptr && 4ul * m_stru.dashCount > m_nDashBytes) return false;
  ar << m_stru.style << m_stru.width;
  WriteColor(ar, m_stru.color);
  ar << m_stru.joinCap << m_stru.dashCount;
  if (m_pDashes != nullptr) {
    for (unsigned i = 0; i < m_stru.dashCount; ++i) ar << static_cast<short>(m_pDashes[i]);
  }
  return true;
}


// A null argument or another class makes the cast yield null, which counts as different.
int CPDPen::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDPen*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDPen& a = m_stru;
  const tagPDPen& b = o->m_stru;
  if (a.style != b.style || a.width != b.width || !SameColor(a.color, b.color) ||
      a.joinCap != b.joinCap || a.dashCount != b.dashCount) {
    return 0;
  }
  if (m_pDashes != nullptr && !SameBytes(m_pDashes, m_nDashBytes, o->m_pDashes, o->m_nDashBytes)) {
    return 0;
  }
  return 1;
}

// ---- CPDBrush -------------------------------------------------------------

CPDBrush::CPDBrush() { SetObjectType(GetType()); }

// hatch and extra stay zero from the member initializer.
CPDBrush::CPDBrush(tagPDColor color) {
  SetObjectType(GetType());
  SetObjectID(0xFFFFFFFF);
  SetObjectFlag(0);
  m_stru.style = 0;
  m_stru.color = color;
}

bool CPDBrush::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.style;
  ReadColor(ar, m_stru.color);
  ar >> m_stru.hatch;
  // Cleared first, so that a value from an earlier read does not survive in a style that stores
  // none.
  m_stru.extra = 0;
  unsigned char b[4] = {};
  // The style decides how many bytes follow hatch: four for 5 and 128, one for 3, three for 2,
  // none otherwise. The writer's switch must match this one, or whatever follows is read from the
  // wrong position.
  switch (m_stru.style) {
    case 5:
    case 128: ar >> m_stru.extra; break;
    case 3:
      ar >> b[0];
      m_stru.extra = b[0];
      break;
    case 2:
      // The fourth byte of b stays zero, so 01 02 03 gives 0x00030201. A short read leaves extra
      // at 0.
      if (ar.ReadExact(b, 3)) SwapTwoWord(&m_stru.extra, b);
      break;
    default: break;
  }
  return true;
}

bool CPDBrush::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_stru.style;
  WriteColor(ar, m_stru.color);
  ar << m_stru.hatch;
  const uint32_t e = m_stru.extra;
  switch (m_stru.style) {
    case 5:
    case 128: ar << static_cast<unsigned int>(e); break;
    // Only the low byte is stored under style 3: 0x1234 is written as 0x34.
    case 3: ar << static_cast<unsigned char>(e); break;
    case 2:
      ar << static_cast<unsigned char>(e) << static_cast<unsigned char>(e >> 8)
         << static_cast<unsigned char>(e >> 16);
      break;
    default: break;
  }
  return true;
}


int CPDBrush::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDBrush*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDBrush& a = m_stru;
  const tagPDBrush& b = o->m_stru;
  return a.style == b.style && SameColor(a.color, b.color) && a.hatch == b.hatch &&
                 a.extra == b.extra
             ? 1
             : 0;
}

// ---- CPDBitmap ------------------------------------------------------------

CPDBitmap::CPDBitmap() { SetObjectType(GetType()); }

CPDBitmap::~CPDBitmap() { SetPDBitmapExtraData(nullptr, 0, nullptr, 0); }

// One bit gives 6 bytes, 8 bits give 768, 24 bits give none. The archive holds no table size, so
// reader and writer both rest on this rule.
unsigned long CPDBitmap::ColorTableSize(unsigned char bits) {
  return bits <= 8 ? 3ul << bits : 0;
}

unsigned long CPDBitmap::GetSerializeSize() { return 24 + m_nTable + m_nBits; }

void CPDBitmap::SetPDBitmapStru(const tagPDBitmap& bitmap) {
  m_stru = bitmap;
  SetObjectType(GetType());
}

// Adopts both blocks and frees both old ones first, so neither argument may be a block already
// held, not even to replace just the other one. A size that comes with a null pointer is dropped
// to 0.
void CPDBitmap::SetPDBitmapExtraData(unsigned char* table, unsigned long tableSize,
                                     unsigned char* pixels, unsigned long pixelSize) {
  PDFreeMem(m_pTable);
  PDFreeMem(m_pBits);
  m_pTable = table;
  m_nTable = table != nullptr ? tableSize : 0;
  m_pBits = pixels;
  m_nBits = pixels != nullptr ? pixelSize : 0;
}

bool CPDBitmap::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.width >> m_stru.height >> m_stru.bitsPerPixel >> m_stru.compression >>
      m_stru.reserved >> m_stru.pixelDataSize;
  // Checked before the depth and pixel size are used to work out buffer sizes.
  if (ar.HasReadError()) return false;
  const unsigned long tableSize = ColorTableSize(m_stru.bitsPerPixel);
  const unsigned long pixelSize = m_stru.pixelDataSize;
  // Both parts are checked before either is allocated. The sum is formed in 64 bits, so a pixel
  // size near 4 GiB cannot wrap it where unsigned long has 32 bits.
  if (!pdobj::Fits(ar, static_cast<unsigned long long>(tableSize) + pixelSize)) return false;
  if (tableSize != 0) {
    auto* table = static_cast<unsigned char*>(PDAllocMem(tableSize));
    if (table == nullptr) return true;
    ar.ReadExact(table, tableSize);
    // The old table is let go only after the new one has been filled; the pixels below follow the
    // same order.
    PDFreeMem(m_pTable);
    m_pTable = table;
    m_nTable = tableSize;
  }
  if (pixelSize != 0) {
    auto* bits = static_cast<unsigned char*>(PDAllocMem(pixelSize));
    if (bits == nullptr) return true;
    ar.ReadExact(bits, pixelSize);
    PDFreeMem(m_pBits);
    m_pBits = bits;
    m_nBits = pixelSize;
  }
  return true;
}

bool CPDBitmap::WriteCoreData_Early(CPDArchive& ar) {
  // A record whose buffers disagree with it would not read back.
  if (m_pTable != nullptr && m_nTable != ColorTableSize(m_stru.bitsPerPixel)) return false;
  if (m_pBits != nullptr && m_nBits != m_stru.pixelDataSize) return false;
  ar << m_stru.width << m_stru.height << m_stru.bitsPerPixel << m_stru.compression
     << m_stru.reserved << static_cast<unsigned int>(m_stru.pixelDataSize);
  // The table goes before the pixels, as the reader expects.
  if (m_pTable != nullptr) ar.Write(m_pTable, m_nTable);
  if (m_pBits != nullptr) ar.Write(m_pBits, m_nBits);
  return true;
}


int CPDBitmap::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDBitmap*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDBitmap& a = m_stru;
  const tagPDBitmap& b = o->m_stru;
  if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel ||
      a.compression != b.compression || a.reserved != b.reserved ||
      a.pixelDataSize != b.pixelDataSize) {
    return 0;
  }
  return SameBytes(m_pTable, m_nTable, o->m_pTable, o->m_nTable) &&
                 SameBytes(m_pBits, m_nBits, o->m_pBits, o->m_nBits)
             ? 1
             : 0;
}

// ---- CPDRegion ------------------------------------------------------------

CPDRegion::CPDRegion() { SetObjectType(GetType()); }
CPDRegion::~CPDRegion() { FreeRects(); }

void CPDRegion::FreeRects() {
  PDFreeMem(m_pRects);
  m_pRects = nullptr;
  m_nRectBytes = 0;
}

void CPDRegion::SetPDRegionStru(const tagPDRegion& region) {
  m_stru = region;
  SetObjectType(GetType());
}

// Ownership passes for short and long lists alike: a short one is kept as it is, with the count
// left to the caller, while a long one is copied in part and then freed. Null just clears the
// list.
void CPDRegion::SetPDRegionExtraData(tagPDRect* list, unsigned long size) {
  FreeRects();
  if (list == nullptr) return;
  const unsigned long n = size / sizeof(tagPDRect);
  if (n < kMaxRects) {
    m_pRects = list;
    m_nRectBytes = size;
    return;
  }
  // Every step-th rectangle, the step rounded up so that the count fits
  // its 16-bit field.
  const unsigned long step = (n + kMaxRects - 1) / kMaxRects;
  // 100000 rectangles give step = 165534 / 65535 = 2 and count = 50000; exactly 65535 give step 1
  // and all are kept.
  const unsigned long count = n / step;
  auto* kept = static_cast<tagPDRect*>(PDAllocMem(count * sizeof(tagPDRect)));
  if (kept != nullptr) {
    unsigned long k = 0;
    // The bound on k matters when n is not a multiple of step: 65537 rectangles give count 32768,
    // but i alone would run through 32769 values.
    for (unsigned long i = 0; i < n && k < count; i += step) kept[k++] = list[i];
    // Overwrites the last slot so the end of the list survives: of 100000 rectangles it would
    // otherwise hold list[99998] instead of list[99999].
    kept[count - 1] = list[n - 1];
    m_pRects = kept;
    m_nRectBytes = count * sizeof(tagPDRect);
    m_stru.count = static_cast<uint16_t>(count);
  } else {
    // No list is held now, so the count must not announce one.
    m_stru.count = 0;
  }
  PDFreeMem(list);
}

bool CPDRegion::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.count;
  const unsigned long n = m_stru.count;
  if (n == 0) return true;
  // A stored rectangle is four shorts, eight bytes.
  if (!pdobj::Fits(ar, 8ull * n)) return false;
  FreeRects();
  auto* rects = static_cast<tagPDRect*>(PDAllocMem(n * sizeof(tagPDRect)));
  if (rects == nullptr) return true;
  for (unsigned long i = 0; i < n; ++i) {
    short v[4] = {};
    ar >> v[0] >> v[1] >> v[2] >> v[3];
    rects[i] = tagPDRect{v[0], v[1], v[2], v[3]};
  }
  m_pRects = rects;
  m_nRectBytes = n * sizeof(tagPDRect);
  return true;
}

bool CPDRegion::WriteCoreData_Early(CPDArchive& ar) {
  const unsigned long n = m_stru.count;
  // The count can be changed through GetPDRegionStru after the list was set; a larger one would
  // run past the buffer.
  if (m_pRects != nullptr && n * sizeof(tagPDRect) > m_nRectBytes) return false;
  ar << m_stru.count;
  if (m_pRects == nullptr) return true;
  for (unsigned long i = 0; i < n; ++i) {
    const tagPDRect& r = m_pRects[i];
    // Coordinates must lie within -32768 to 32767 to survive the 16-bit fields.
    ar << static_cast<short>(r.left) << static_cast<short>(r.top) << static_cast<short>(r.right)
       << static_cast<short>(r.bottom);
  }
  return true;
}


// Lists are compared byte for byte, so the same rectangles in another order count as different.
int CPDRegion::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDRegion*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  return m_stru.count == o->m_stru.count &&
                 SameBytes(m_pRects, m_nRectBytes, o->m_pRects, o->m_nRectBytes)
             ? 1
             : 0;
}
