/*
 * Reads, writes, sizes and compares paths and regions. A region holds units with a mode each, a
 * unit holds rectangles or a path, and a path holds a flags byte and path data made of parallel
 * type and point arrays. Reading and writing pass down from owner to part, and the path tells its
 * data whether to use the plain or the run-length form. The size methods repeat the choices of the
 * writers, so a stored form must be changed in reader, writer and size together.
 */
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"

#include <array>
#include <cstring>

namespace {

struct FreeMem {
  void operator()(void* p) const { PDFreeMem(p); }
};
using Block = std::unique_ptr<unsigned char[], FreeMem>;

// Zero bytes become one, so a null result means a failure and not an empty request. Requests of
// 0x80000000 bytes or more are turned down before the allocator is asked.
Block Alloc(uint64_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes >= 0x80000000ull) return nullptr;
  return Block(static_cast<unsigned char*>(PDAllocMem(static_cast<size_t>(bytes))));
}

// Stored lengths of the compact values.
int Int32Bytes(int32_t v) {
  unsigned char b[4];
  // Clamps first, as WritePlain does, so that the counted length equals the written one.
  return CPDInt32::Encode(CPDInt32::Clamp(v), b);
}
int UInt32Bytes(uint32_t v) {
  unsigned char b[5];
  return CPDUInt32::Encode(v, b);
}

// Subtracts as unsigned, because a signed difference such as 2147483647 - (-1) would overflow,
// which is undefined in C++.
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
bool InByte(int32_t v) { return v >= -128 && v <= 127; }
bool InNibble(int32_t v) { return v >= -8 && v <= 7; }

// Refusal: the archive's error flag tells the framing even when a caller
// drops the result.
CPDPathData::ReadResult Refuse(CPDArchive& ar) {
  ar.SetReadError(true);
  return CPDPathData::ReadResult::Refused;
}

// The next n bytes: in place in a memory archive, else copied out.
class ByteSpan {
 public:
  // A pointer from PeekDirect belongs to the archive and is good only as long as its memory is;
  // the copy is owned by m_copy and lives as long as the span.
  bool Take(CPDArchive& ar, uint64_t n) {
    if (n > 0xFFFFFFFFull) return false;
    const unsigned long len = static_cast<unsigned long>(n);
    if (const unsigned char* p = ar.PeekDirect(len)) {
      m_p = p;
      ar.SkipDirect(len);
      return true;
    }
    m_copy = Alloc(n);
    if (!m_copy || !ar.ReadExact(m_copy.get(), len)) return false;
    m_p = m_copy.get();
    return true;
  }
  const unsigned char* Data() const { return m_p; }

 private:
  const unsigned char* m_p = nullptr;
  Block m_copy;
};

// ---- run-length form ---------------------------------------------------------
//
// Flag byte: bits 0-1 point kind, 2-3 mark code, 4-5 x mode, 6-7 y mode.
// Modes: 0 signed 16-bit, 1 signed byte, 2 signed byte difference, 3 both
// differences in one byte (x mode 3 implies y mode 3).

constexpr unsigned char kMarks[4] = {0x00, 0x10, 0x20, 0x80};

// Packs the high nibble of a type into two bits. 0x30 shares code 3 with 0x80, and kMarks turns
// that code into 0x80, so 0x30 is read back as 0x80.
unsigned char MarkCode(unsigned char type) {
  switch (type & 0xF0) {
    case 0x10: return 1;
    case 0x20: return 2;
    case 0x30:
    case 0x80: return 3;
    default: return 0;  // no mark, or one the form cannot carry
  }
}

// Coordinate bytes a flag byte announces.
constexpr std::array<unsigned char, 256> MakePointBytes() {
  std::array<unsigned char, 256> t{};
  for (int f = 0; f < 256; ++f) {
    const int xm = (f >> 4) & 3, ym = (f >> 6) & 3;
    // Must agree with what DecodeCoord consumes. Flag 0x10 has x mode 1 and y mode 0, so it
    // announces 1 + 2 = 3 bytes; y mode 3 beside another x mode adds none, and DecodeCoord then
    // returns 0 without moving on.
    t[f] = static_cast<unsigned char>(xm == 3 ? 1 : (xm == 0 ? 2 : 1) + (ym == 0 ? 2 : ym == 3 ? 0 : 1));
  }
  return t;
}
constexpr std::array<unsigned char, 256> kPointBytes = MakePointBytes();

// One coordinate's mode for a later point, its bytes appended at out.
int CoordMode(int32_t v, int32_t d, unsigned char*& out) {
  // The value itself is tried before the difference. Going from 120 to 125 stores 125 in mode 1,
  // from 200 to 205 stores 5 in mode 2, and from 200 to 500 stores F4 01, low byte first, in mode
  // 0.
  if (InByte(v)) {
    *out++ = static_cast<unsigned char>(v);
    return 1;
  }
  if (InByte(d)) {
    *out++ = static_cast<unsigned char>(d);
    return 2;
  }
  *out++ = static_cast<unsigned char>(v);
  *out++ = static_cast<unsigned char>(v >> 8);
  return 0;
}

// Flag byte of point i; its coordinate bytes go to out (at most 4).
unsigned char EncodePoint(const tagPDPoint* pts, const unsigned char* types, uint32_t i,
                          unsigned char*& out) {
  const unsigned char t = types[i];
  const unsigned char bits = static_cast<unsigned char>((t & 7) | (MarkCode(t) << 2));
  const tagPDPoint& p = pts[i];
  // The first point has no predecessor to differ from. Its mode bits stay 0, which announces two
  // 16-bit values.
  if (i == 0) {
    out[0] = static_cast<unsigned char>(p.x);
    out[1] = static_cast<unsigned char>(p.x >> 8);
    out[2] = static_cast<unsigned char>(p.y);
    out[3] = static_cast<unsigned char>(p.y >> 8);
    out += 4;
    return bits;
  }
  const int32_t dx = Sub(p.x, pts[i - 1].x), dy = Sub(p.y, pts[i - 1].y);
  // Adding 8 maps -8..7 to 0..15, so both differences share a byte: dx 3 and dy -2 give (11 << 4)
  // + 6 = 0xB6. The 0xF0 sets both modes to 3.
  if (InNibble(dx) && InNibble(dy)) {
    *out++ = static_cast<unsigned char>(((dx + 8) << 4) + (dy + 8));
    return static_cast<unsigned char>(bits | 0xF0);
  }
  // x goes before y because both calls append through out and the reader takes the bytes in that
  // order.
  const int xm = CoordMode(p.x, dx, out);
  const int ym = CoordMode(p.y, dy, out);
  return static_cast<unsigned char>(bits | (xm << 4) | (ym << 6));
}

int32_t DecodeCoord(int mode, const unsigned char*& q, int16_t prev, bool first) {
  switch (mode) {
    case 0: {
      const int16_t v = static_cast<int16_t>(q[0] | (q[1] << 8));
      q += 2;
      return v;
    }
    case 1: return static_cast<signed char>(*q++);
    // Without a previous point the byte is the coordinate itself, unsigned. EncodePoint does not
    // produce this case, but the reader accepts it.
    case 2: return first ? *q++ : prev + static_cast<signed char>(*q++);
    default: return 0;
  }
}

}  // namespace

// ---- CPDPathData -------------------------------------------------------------

void CPDPathData::Cleanup() {
  m_pTypes.reset();
  m_pPoints.reset();
}

void CPDPathData::SetPoints(uint32_t count, const tagPDPoint* points, const unsigned char* types) {
  // The old arrays go before the new ones are copied, so points and types must not point into this
  // object's own arrays.
  Cleanup();
  // The count is kept even when an array is not given or cannot be allocated; the arrays are then
  // both absent.
  m_stru.count = count;
  if (count == 0 || points == nullptr || types == nullptr) return;
  Block t = Alloc(count);
  Block p = Alloc(uint64_t{count} * sizeof(tagPDPoint));
  // Both blocks must exist before either is handed over, so the object never ends up with types
  // but no points.
  if (!t || !p) return;
  std::memcpy(t.get(), types, count);
  std::memcpy(p.get(), points, size_t{count} * sizeof(tagPDPoint));
  m_pTypes.reset(t.release());
  m_pPoints.reset(reinterpret_cast<tagPDPoint*>(p.release()));
}

bool CPDPathData::Compare(const CPDPathData* o) const {
  if (o == nullptr || o->m_stru.count != m_stru.count) return false;
  // A path with a count but no arrays equals only another one in that state, and the memcmp calls
  // below never see a null pointer.
  if ((m_pTypes == nullptr) != (o->m_pTypes == nullptr)) return false;
  if ((m_pPoints == nullptr) != (o->m_pPoints == nullptr)) return false;
  const size_t n = m_stru.count;
  if (m_pTypes && n > 0 && std::memcmp(m_pTypes.get(), o->m_pTypes.get(), n) != 0) return false;
  return !m_pPoints || n == 0 ||
         std::memcmp(m_pPoints.get(), o->m_pPoints.get(), n * sizeof(tagPDPoint)) == 0;
}

// Works out the stored length without writing. The run-length branch encodes each point into a
// scratch buffer and counts runs by the same rule as SerializeToArchiveRLE.
unsigned long CPDPathData::SizeInForm(bool runLength) const {
  const uint32_t n = StoredCount();
  unsigned long size = static_cast<unsigned long>(UInt32Bytes(n));
  if (n == 0) return size;
  const tagPDPoint* pts = m_pPoints.get();
  if (!runLength) {
    size += n;
    for (uint32_t i = 0; i < n; ++i) size += Int32Bytes(pts[i].x) + Int32Bytes(pts[i].y);
    return size;
  }
  unsigned long runs = 0, run = 0, pointBytes = 0;
  unsigned char current = 0;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char scratch[4];
    unsigned char* out = scratch;
    const unsigned char f = EncodePoint(pts, m_pTypes.get(), i, out);
    pointBytes += static_cast<unsigned long>(out - scratch);
    // A run ends when the flag changes or its one-byte length is full, so 300 equal flags make two
    // runs, 255 and 45.
    if (i == 0 || f != current || run == 255) {
      ++runs;
      current = f;
      run = 0;
    }
    ++run;
  }
  // With one type throughout, (100,100), (101,101), (102,102) has flags with modes 0, 3, 3: two
  // runs in 4 bytes, and 4 + 1 + 1 = 6 point bytes, besides the two length values.
  const unsigned long runBytes = 2 * runs;
  return size + Int32Bytes(static_cast<int32_t>(runBytes)) + runBytes + pointBytes;
}

bool CPDPathData::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  // The forms differ on an empty path: the plain reader reports success, while the run-length one
  // returns true only when points were read.
  if (m_byEncodingMethod == 1) return SerializeFromArchiveRLE(ar, doc);
  return Read(ar, false) != ReadResult::Refused;
}

bool CPDPathData::SerializeFromArchiveRLE(CPDArchive& ar, CPDDoc&) {
  return Read(ar, true) == ReadResult::Ok;
}

bool CPDPathData::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  if (m_byEncodingMethod == 1) return SerializeToArchiveRLE(ar, doc);
  WritePlain(ar);
  return true;
}

// Clears first, and both readers store the count and arrays only once all points are decoded, so a
// refused read leaves an empty path and not half of one.
CPDPathData::ReadResult CPDPathData::Read(CPDArchive& ar, bool runLength) {
  Cleanup();
  m_stru.count = 0;
  return runLength ? ReadRunLength(ar) : ReadPlain(ar);
}

void CPDPathData::WritePlain(CPDArchive& ar) const {
  const uint32_t n = StoredCount();
  CPDUInt32::Write(ar, n);
  if (n == 0) return;
  const tagPDPoint* pts = m_pPoints.get();
  // Types and coordinates go out in one write: a growing archive copies
  // itself on every write that outgrows it.
  Block buf = Alloc(uint64_t{n} * 9);
  // Nine bytes a point are enough for a type byte and two compact values of up to four bytes. If
  // the buffer cannot be had, the values go out one by one in the same order.
  if (!buf) {
    ar.Write(m_pTypes.get(), n);
    for (uint32_t i = 0; i < n; ++i) {
      CPDInt32::Write(ar, pts[i].x);
      CPDInt32::Write(ar, pts[i].y);
    }
    return;
  }
  std::memcpy(buf.get(), m_pTypes.get(), n);
  unsigned char* out = buf.get() + n;
  for (uint32_t i = 0; i < n; ++i) {
    out += CPDInt32::Encode(CPDInt32::Clamp(pts[i].x), out);
    out += CPDInt32::Encode(CPDInt32::Clamp(pts[i].y), out);
  }
  ar.Write(buf.get(), static_cast<unsigned long>(out - buf.get()));
}

CPDPathData::ReadResult CPDPathData::ReadPlain(CPDArchive& ar) {
  uint32_t count = 0;
  if (!CPDUInt32::Read(ar, count)) return Refuse(ar);
  if (count == 0) return ReadResult::Empty;
  // A type byte and two compact values of at least a byte each.
  if (!pdobj::Fits(ar, uint64_t{count} * 3)) return Refuse(ar);
  Block types = Alloc(count);
  Block points = Alloc(uint64_t{count} * sizeof(tagPDPoint));
  if (!types || !points || !ar.ReadExact(types.get(), count)) return Refuse(ar);
  auto* pts = reinterpret_cast<tagPDPoint*>(points.get());
  for (uint32_t i = 0; i < count; ++i) {
    // The check on the count only proved the smallest possible size. Longer values can still run
    // past the end, so each read is tested.
    if (!CPDInt32::Read(ar, pts[i].x) || !CPDInt32::Read(ar, pts[i].y)) return Refuse(ar);
  }
  m_stru.count = count;
  m_pTypes.reset(types.release());
  m_pPoints.reset(reinterpret_cast<tagPDPoint*>(points.release()));
  return ReadResult::Ok;
}

bool CPDPathData::SerializeToArchiveRLE(CPDArchive& ar, CPDDoc&) {
  const uint32_t n = StoredCount();
  if (n == 0) {
    CPDUInt32::Write(ar, 0);
    return true;
  }
  // Flags, runs (two bytes each at most one a point) and point bytes.
  Block work = Alloc(uint64_t{n} * 7);
  // Nothing has been written yet, so a failure here leaves the archive untouched.
  if (!work) return false;
  unsigned char* flags = work.get();
  unsigned char* runs = flags + n;
  // The block is cut into n flag bytes, 2n run bytes and up to 4n point bytes, which gives the 7n.
  // The areas cannot overlap even if every point starts a new run.
  unsigned char* const pointStart = runs + 2 * size_t{n};
  unsigned char* out = pointStart;
  // Flags must all be known before the runs are formed, and out ends up just past the last point
  // byte, giving the length written below.
  for (uint32_t i = 0; i < n; ++i) flags[i] = EncodePoint(m_pPoints.get(), m_pTypes.get(), i, out);
  unsigned char* r = runs;
  unsigned char current = flags[0];
  unsigned int run = 1;
  for (uint32_t i = 1; i < n; ++i) {
    if (flags[i] == current && run < 255) {
      ++run;
      continue;
    }
    *r++ = static_cast<unsigned char>(run);
    *r++ = current;
    current = flags[i];
    run = 1;
  }
  *r++ = static_cast<unsigned char>(run);
  *r++ = current;
  CPDUInt32::Write(ar, n);
  // The run table goes out before the point bytes, because the reader learns from the flags how
  // many point bytes follow.
  CPDInt32::Write(ar, static_cast<int32_t>(r - runs));
  ar.Write(runs, static_cast<unsigned long>(r - runs));
  ar.Write(pointStart, static_cast<unsigned long>(out - pointStart));
  return true;
}

CPDPathData::ReadResult CPDPathData::ReadRunLength(CPDArchive& ar) {
  uint32_t count = 0;
  if (!CPDUInt32::Read(ar, count)) return Refuse(ar);
  if (count == 0) return ReadResult::Empty;
  // Each point takes at least one coordinate byte.
  if (!pdobj::Fits(ar, count)) return Refuse(ar);
  int32_t runBytes = 0;
  if (!CPDInt32::Read(ar, runBytes)) return Refuse(ar);
  // Pairs of (length 1-255, flag): even, at least one pair, no more pairs
  // than points.
  if (runBytes < 2 || (runBytes & 1) != 0 || static_cast<uint32_t>(runBytes) / 2 > count ||
      !pdobj::Fits(ar, static_cast<uint64_t>(runBytes))) {
    return Refuse(ar);
  }
  ByteSpan runSpan;
  if (!runSpan.Take(ar, static_cast<uint64_t>(runBytes))) return Refuse(ar);
  Block flags = Alloc(count);
  if (!flags) return Refuse(ar);
  const unsigned char* run = runSpan.Data();
  uint64_t filled = 0, pointBytes = 0;
  for (int32_t k = 0; k < runBytes; k += 2) {
    const unsigned len = run[k];
    const unsigned char f = run[k + 1];
    // Keeps the memset inside the count bytes of flags; filled is 64 bits wide, so the sum cannot
    // wrap. A zero length would describe no point and is refused.
    if (len == 0 || filled + len > count) return Refuse(ar);
    std::memset(flags.get() + filled, f, len);
    filled += len;
    pointBytes += uint64_t{kPointBytes[f]} * len;
  }
  // The runs must cover the points exactly. With pointBytes added up from the same flags and
  // checked here, the decoding loop can move q without a bounds test of its own.
  if (filled != count || !pdobj::Fits(ar, pointBytes)) return Refuse(ar);
  ByteSpan pointSpan;
  Block types = Alloc(count);
  Block points = Alloc(uint64_t{count} * sizeof(tagPDPoint));
  if (!types || !points || !pointSpan.Take(ar, pointBytes)) return Refuse(ar);
  const unsigned char* q = pointSpan.Data();
  auto* pts = reinterpret_cast<tagPDPoint*>(points.get());
  int16_t px = 0, py = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char f = flags[i];
    // Rebuilds the type from the kind in bits 0-1 and the mark in bits 2-3; flag 0x0D gives kind 1
    // and mark 0x80, so type 0x81.
    types[i] = static_cast<unsigned char>((f & 3) | kMarks[(f >> 2) & 3]);
    const int xm = (f >> 4) & 3;
    int32_t x, y;
    if (xm == 3) {
      const unsigned char b = *q++;
      // The first point has nothing to add a difference to, so its nibbles are plain coordinates
      // from 0 to 15.
      if (i == 0) {
        x = b >> 4;
        y = b & 15;
      } else {
        // Reverses the + 8 of EncodePoint: after (100,100), the byte 0xB6 gives 100 + 11 - 8 = 103
        // and 100 + 6 - 8 = 98.
        x = px + (b >> 4) - 8;
        y = py + (b & 15) - 8;
      }
    } else {
      x = DecodeCoord(xm, q, px, i == 0);
      y = DecodeCoord((f >> 6) & 3, q, py, i == 0);
    }
    pts[i] = {x, y};
    px = static_cast<int16_t>(x);
    py = static_cast<int16_t>(y);
  }
  m_stru.count = count;
  m_pTypes.reset(types.release());
  m_pPoints.reset(reinterpret_cast<tagPDPoint*>(points.release()));
  return ReadResult::Ok;
}

// ---- CPDGraphicsPath ---------------------------------------------------------

unsigned long CPDGraphicsPath::GetSerializeSize() {
  const bool rle = GetEncodingMethod() == 1;
  // The first 1 is the flags byte. The other stands for the zero count that SerializeToArchive
  // writes when there is no path data.
  return 1 + (m_pPathData ? m_pPathData->SizeInForm(rle) : 1);
}

bool CPDGraphicsPath::SerializeFromArchive(CPDArchive& ar, CPDDoc&) {
  Cleanup();
  unsigned char flags = 0;
  if (!ar.ReadExact(&flags, 1)) return false;
  m_stru.flags = flags;
  auto data = std::make_unique<CPDPathData>();
  data->SetEncodingMethod(GetEncodingMethod());
  // Calls Read directly because an empty path must pass in both forms, while SerializeFromArchive
  // would return false for an empty run-length one.
  const bool ok = data->Read(ar, GetEncodingMethod() == 1) != CPDPathData::ReadResult::Refused;
  m_pPathData = std::move(data);
  return ok;
}

bool CPDGraphicsPath::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  ar << m_stru.flags;
  if (!m_pPathData) {
    CPDUInt32::Write(ar, 0);  // an empty path data, the same in both forms
    return true;
  }
  // The path's method overrides whatever was set on the data, so the data is written in the form
  // that GetSerializeSize counted.
  m_pPathData->SetEncodingMethod(GetEncodingMethod());
  return m_pPathData->SerializeToArchive(ar, doc);
}

bool CPDGraphicsPath::Compare(const CPDGraphicsPath* o) const {
  if (o == nullptr || o->m_stru.flags != m_stru.flags) return false;
  if (!m_pPathData || !o->m_pPathData) return !m_pPathData && !o->m_pPathData;
  return m_pPathData->Compare(o->m_pPathData.get());
}

// ---- CPDRegionUnit -----------------------------------------------------------

unsigned char CPDRegionUnit::StoredType() const {
  // A unit marked as rectangles or path but holding none is stored as type 1, a lone type byte.
  // Otherwise the reader would go on to read a part that was never written. The type held in
  // memory does not change.
  if ((m_stru.type == 2 && !m_pRects) || (m_stru.type == 3 && !m_pPath)) return 1;
  return m_stru.type;
}

unsigned long CPDRegionUnit::GetSerializeSize() {
  switch (StoredType()) {
    case 2: return 1 + m_pRects->GetSerializeSize();
    case 3: return 1 + m_pPath->GetSerializeSize();
    default: return 1;
  }
}

// Takes ownership of rects. Null drops the present ones but leaves the type at 2, which StoredType
// then turns into 1. SetPath works the same way with type 3.
void CPDRegionUnit::SetRects(CPDRects* rects) {
  m_pRects.reset(rects);
  if (rects != nullptr) m_stru.type = 2;
}

void CPDRegionUnit::SetPath(CPDGraphicsPath* path) {
  m_pPath.reset(path);
  if (path != nullptr) m_stru.type = 3;
}

void CPDRegionUnit::Cleanup() {
  m_pRects.reset();
  m_pPath.reset();
}

bool CPDRegionUnit::SerializeFromArchive(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  if (!ar.ReadExact(&m_stru.type, 1)) return false;
  if (m_stru.type == 2) {
    m_pRects = std::make_unique<CPDRects>();
    return m_pRects->SerializeFromArchive(ar, doc);
  }
  if (m_stru.type == 3) {
    m_pPath = std::make_unique<CPDGraphicsPath>();
    return m_pPath->SerializeFromArchive(ar, doc);
  }
  // Types other than 2 and 3 have no data after the type byte.
  return true;
}

bool CPDRegionUnit::SerializeToArchive(CPDArchive& ar, CPDDoc& doc) {
  const unsigned char type = StoredType();
  ar << type;
  if (type == 2) return m_pRects->SerializeToArchive(ar, doc);
  if (type == 3) return m_pPath->SerializeToArchive(ar, doc);
  return true;
}

bool CPDRegionUnit::Compare(const CPDRegionUnit* o) const {
  // Compares the types as held and not as stored, so a type 2 unit without rectangles differs from
  // a type 1 unit although both are written alike.
  if (o == nullptr || o->m_stru.type != m_stru.type) return false;
  if (m_stru.type == 2) {
    if (!m_pRects || !o->m_pRects) return !m_pRects && !o->m_pRects;
    return m_pRects->Compare(o->m_pRects.get());
  }
  if (m_stru.type == 3) {
    if (!m_pPath || !o->m_pPath) return !m_pPath && !o->m_pPath;
    return m_pPath->Compare(o->m_pPath.get());
  }
  return true;
}

// ---- CPDRegion2 --------------------------------------------------------------

CPDRegion2::CPDRegion2() { SetObjectType(kType); }
CPDRegion2::~CPDRegion2() = default;

void CPDRegion2::Cleanup() {
  m_stru.unitCount = 0;
  m_entries.clear();
}

// The region owns the unit from here on; a null unit is ignored and adds no entry.
void CPDRegion2::AddUnit(CPDRegionUnit* unit, unsigned char mode) {
  if (unit == nullptr) return;
  m_entries.push_back(Entry{std::unique_ptr<CPDRegionUnit>(unit), mode});
  m_stru.unitCount = GetUnitCount();
}

bool CPDRegion2::GetUnit(uint32_t index, CPDRegionUnit*& unit, unsigned char& mode) const {
  // Out of range, unit and mode keep the values the caller gave them. A unit handed out still
  // belongs to the region.
  if (index >= m_entries.size()) return false;
  unit = m_entries[index].unit.get();
  mode = m_entries[index].mode;
  return true;
}

CPDRegionUnit* CPDRegion2::GetRegionUnitAt(uint32_t index) const {
  return index < m_entries.size() ? m_entries[index].unit.get() : nullptr;
}

unsigned char CPDRegion2::GetActionAt(uint32_t index) const {
  // A stored mode of 255 looks the same as an index out of range; GetUnit tells the two apart by
  // its result.
  return index < m_entries.size() ? m_entries[index].mode : 255;
}

unsigned long CPDRegion2::GetSerializeSize() {
  unsigned long size = pdgraphics::kHeaderRoom + CPDUInt32::SizeOf(GetUnitCount());
  // The extra byte is the unit's mode, which is stored apart from the unit but counted with it.
  for (Entry& e : m_entries) size += e.unit->GetSerializeSize() + 1;
  return size;
}

bool CPDRegion2::ReadBody(CPDArchive& ar, CPDDoc& doc) {
  Cleanup();
  uint32_t count = 0;
  if (!CPDUInt32::Read(ar, count)) return false;
  // A unit takes its type byte and its mode byte at least.
  if (!pdobj::Fits(ar, uint64_t{count} * 2)) return false;
  // The check above bounds this allocation: count is at most half the bytes left.
  m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto unit = std::make_unique<CPDRegionUnit>();
    if (!unit->SerializeFromArchive(ar, doc)) return false;
    m_entries.push_back(Entry{std::move(unit), 0});
  }
  // The modes follow as one block after the last unit, so each entry holds mode 0 until this
  // second pass.
  for (Entry& e : m_entries) {
    if (!ar.ReadExact(&e.mode, 1)) return false;
  }
  // Set only when units and modes are all read; after a failure it stays 0, though m_entries may
  // hold the units read so far.
  m_stru.unitCount = count;
  return true;
}

bool CPDRegion2::WriteBody(CPDArchive& ar, CPDDoc& doc) {
  CPDUInt32::Write(ar, GetUnitCount());
  for (Entry& e : m_entries) {
    if (!e.unit->SerializeToArchive(ar, doc)) return false;
  }
  for (Entry& e : m_entries) ar << e.mode;
  return true;
}

int CPDRegion2::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDRegion2*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  if (o->GetUnitCount() != GetUnitCount()) return 0;
  // Units are compared in order, so two regions with the same units in a different order are not
  // equal.
  for (uint32_t i = 0; i < GetUnitCount(); ++i) {
    if (!m_entries[i].unit->Compare(o->m_entries[i].unit.get())) return 0;
    if (m_entries[i].mode != o->GetActionAt(i)) return 0;
  }
  return 1;
}
