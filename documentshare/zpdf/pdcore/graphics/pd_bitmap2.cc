/*
 * Holds a bitmap record, made of header fields, an optional colour table and a block of bits, and
 * reads, writes, measures and compares it. GetSerializeSize, ReadBody and WriteBody follow the
 * same field order and the same conditions on dataType, compression and flags, so a change to one
 * has to be made in all three. The object owns its tables and bits. Measuring and writing take the
 * flags from StoredFlags, so a table is announced only when it is there.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"

#include <cstring>

CPDBitmap2::CPDBitmap2() { SetObjectType(kType); }
CPDBitmap2::~CPDBitmap2() = default;

// Frees the owned blocks only; the fields of m_stru keep their values, which is why ReadBody
// resets them separately.
void CPDBitmap2::Cleanup() {
  m_pColorTable.reset();
  m_pColorTableA.reset();
  m_pBits.reset();
}

void CPDBitmap2::SetIsMemoryBitmap(unsigned char on) {
  if (on != 0) {
    m_stru.flags |= kMemoryBitmap;
  } else {
    m_stru.flags &= static_cast<unsigned char>(~kMemoryBitmap);
  }
}

void CPDBitmap2::SetPixelFormat(unsigned char format) {
  m_stru.pixelFormat = format;
  SetPixelFormatExisting();
}

void CPDBitmap2::SetStride(unsigned long stride) {
  m_stru.stride = static_cast<uint32_t>(stride);
  SetStrideExisting();
}

// Takes ownership of the table. Null drops the old table but leaves the flag bit alone;
// StoredFlags masks it when the record is written.
void CPDBitmap2::SetColortable(CPDColorTable* table) {
  m_pColorTable.reset(table);
  if (table != nullptr) SetColorTableExisting();
}

void CPDBitmap2::SetColortableA(CPDColorTableA* table) {
  m_pColorTableA.reset(table);
  if (table != nullptr) SetColorTableAExisting();
}

// Copies the data, so the caller keeps its buffer. The old block is freed first, so data must not
// point into it. With null data, a size of 2 GB or more or a failed allocation no bits are held,
// though bitsSize keeps the size asked for.
void CPDBitmap2::SetBits(unsigned long size, const unsigned char* data) {
  m_pBits.reset();
  m_stru.bitsSize = static_cast<uint32_t>(size);
  if (size == 0 || data == nullptr || size >= 0x80000000ul) return;
  auto* block = static_cast<unsigned char*>(PDAllocMem(size));
  if (block == nullptr) return;
  std::memcpy(block, data, size);
  m_pBits.reset(block);
}

// Clears the flag of a missing table. kColorTable is tested first and wins: if both flags are set
// but only the second table exists, the first flag goes and the second table is stored.
unsigned char CPDBitmap2::StoredFlags() const {
  unsigned char flags = m_stru.flags;
  if ((flags & kColorTable) && !m_pColorTable) flags &= static_cast<unsigned char>(~kColorTable);
  if (!(flags & kColorTable) && (flags & kColorTableA) && !m_pColorTableA) {
    flags &= static_cast<unsigned char>(~kColorTableA);
  }
  return flags;
}

unsigned long CPDBitmap2::GetSerializeSize() {
  tagPDSize size = m_stru.size;
  // The 3 bytes are flags, compression and dataType.
  unsigned long e = pdgraphics::kHeaderRoom + 3 + CPDSize(size).GetSerializeSize();
  if (m_stru.dataType == 0) e += 1 + CPDUInt32::SizeOf(m_stru.stride);
  const unsigned char flags = StoredFlags();
  if (flags & kColorTable) {
    e += m_pColorTable->GetSerializeSize();
  } else if (flags & kColorTableA) {
    e += m_pColorTableA->GetSerializeSize();
  }
  if (m_stru.compression != 0) e += CPDUInt32::SizeOf(m_stru.rawBitsSize);
  // The count of the bits takes space of its own, even when it is 0.
  return e + CPDUInt32::SizeOf(StoredBitsSize()) + StoredBitsSize();
}

// On false the object is left with whatever was read up to that point.
bool CPDBitmap2::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  m_stru = tagPDBitmap2{};
  unsigned char b[3];
  if (!ar.ReadExact(b, 3)) return false;
  m_stru.flags = b[0];
  m_stru.compression = b[1];
  m_stru.dataType = b[2];
  if (!CPDSize(m_stru.size).SerializeFromArchive(ar, doc)) return false;
  // Pixel format and stride are in the record only for dataType 0; otherwise they keep their
  // initial values.
  if (m_stru.dataType == 0 &&
      (!ar.ReadExact(&m_stru.pixelFormat, 1) || !CPDUInt32::Read(ar, m_stru.stride))) {
    return false;
  }
  if (m_stru.flags & kColorTable) {
    m_pColorTable = std::make_unique<CPDColorTable>();
    if (!m_pColorTable->SerializeFromArchive(ar, doc)) return false;
  } else if (m_stru.flags & kColorTableA) {
    m_pColorTableA = std::make_unique<CPDColorTableA>();
    if (!m_pColorTableA->SerializeFromArchive(ar, doc)) return false;
  }
  if (m_stru.compression != 0 && !CPDUInt32::Read(ar, m_stru.rawBitsSize)) return false;
  if (!CPDUInt32::Read(ar, m_stru.bitsSize)) return false;
  // A count of 0 ends the record and is valid: m_pBits stays null.
  if (m_stru.bitsSize == 0) return true;
  // Bits the record cannot hold are refused before anything is allocated.
  if (!pdobj::Fits(ar, m_stru.bitsSize)) return false;
  auto* block = static_cast<unsigned char*>(PDAllocMem(m_stru.bitsSize));
  if (block == nullptr) return false;
  // Owned before the read, so a short read does not leak the block.
  m_pBits.reset(block);
  return ar.ReadExact(block, m_stru.bitsSize);
}

bool CPDBitmap2::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  // Writing the raw flags could announce a table that does not follow, and ReadBody would then
  // take the next bytes for one.
  const unsigned char flags = StoredFlags();
  ar << flags << m_stru.compression << m_stru.dataType;
  tagPDSize size = m_stru.size;
  CPDSize(size).SerializeToArchive(ar, doc);
  if (m_stru.dataType == 0) {
    ar << m_stru.pixelFormat;
    CPDUInt32::Write(ar, m_stru.stride);
  }
  if (flags & kColorTable) {
    m_pColorTable->SerializeToArchive(ar, doc);
  } else if (flags & kColorTableA) {
    m_pColorTableA->SerializeToArchive(ar, doc);
  }
  if (m_stru.compression != 0) CPDUInt32::Write(ar, m_stru.rawBitsSize);
  const uint32_t bits = StoredBitsSize();
  CPDUInt32::Write(ar, bits);
  if (bits != 0) ar.Write(m_pBits.get(), bits);
  return true;
}

// Returns 1 for equal and 0 for different, also for another type or null. Flags are compared as
// held, not as StoredFlags would write them.
int CPDBitmap2::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDBitmap2*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDBitmap2& a = m_stru;
  const tagPDBitmap2& b = o->m_stru;
  if (a.flags != b.flags || a.compression != b.compression || a.dataType != b.dataType ||
      a.size.cx != b.size.cx || a.size.cy != b.size.cy || a.pixelFormat != b.pixelFormat ||
      a.stride != b.stride || a.rawBitsSize != b.rawBitsSize || a.bitsSize != b.bitsSize) {
    return 0;
  }
  // Two missing blocks are equal, one missing is a difference. The sizes already match here, so
  // a.bitsSize is right for both blocks in memcmp.
  if (!m_pBits || !o->m_pBits) {
    if (m_pBits || o->m_pBits) return 0;
  } else if (a.bitsSize != 0 && std::memcmp(m_pBits.get(), o->m_pBits.get(), a.bitsSize) != 0) {
    return 0;
  }
  auto same = [](const auto* x, const auto* y) {
    if (x == nullptr || y == nullptr) return x == nullptr && y == nullptr;
    return x->Compare(y);
  };
  return same(m_pColorTable.get(), o->m_pColorTable.get()) &&
                 same(m_pColorTableA.get(), o->m_pColorTableA.get())
             ? 1
             : 0;
}
