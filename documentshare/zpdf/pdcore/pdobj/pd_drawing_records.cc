/*
 * Turns stored drawing records into calls of the drawing layer and back into archive bytes. A
 * record's fields go through a symmetric pair of read and write routines, whose order is the
 * stored format, and a path also carries a run-length coded block of points. At draw time the ids
 * in the fields become resource pointers through one lookup hook shared by the whole process, and
 * the pointers are mostly cached in the record. That hook has to be installed before drawing can
 * find anything, and RegisterDrawingObjects has to run before the factory can build these records
 * by type number.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_records.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_sound_video.h"

// ---- resource lookup ------------------------------------------------------

namespace {

// Shared by the records of all documents. Because Resolve does not treat null as a final answer, a
// record drawn while this is unset can still find its resources once a hook is installed.
CPDDrawLookup::Fn g_lookup = nullptr;

// Resolves an id once into the cache; a null cache is retried.
template <class T>
T* Resolve(CPDDocument* doc, CPDWbPage* page, uint32_t id, T*& cache, bool typed = true) {
  // A filled cache is returned without looking at id or page again, so the first successful lookup
  // decides what later draws use.
  if (cache == nullptr) {
    // The cast turns an object of another class into null, which matters most for untyped lookups,
    // where -1 lets any type through.
    cache = dynamic_cast<T*>(CPDDrawLookup::Find(doc, page, id, typed ? T::GetType() : -1));
  }
  return cache;
}

// The brush of an id: a literal colour becomes the temporary brush.
CPDBrush* BrushFor(CPDDocument* doc, CPDWbPage* page, uint32_t id, CPDBrush*& cache,
                   std::optional<CPDBrush>& temp, bool typed = true) {
  // The returned pointer points into temp, so the caller must keep temp alive until its draw call
  // is over. Id 0xFE0000FF gives the colour bytes FF, 00, 00, taken from the low end, and leaves
  // the cache alone.
  if (PDIsLiteralColor(id)) return &temp.emplace(PDColorFromDWORD(id));
  return Resolve(doc, page, id, cache, typed);
}

// How the colours are stored depends on the object's flag, so the header has to be in place before
// the body is read.
void ReadColors(CPDIDObject& obj, CPDArchive& ar, tagPDColor& back, tagPDColor& fore) {
  ar.ReadBackandForeColor(back, fore, obj.GetObjectFlag());
}

// Writing may change the flag as well as use it: the value that comes back replaces the one in the
// object.
void WriteColors(CPDIDObject& obj, CPDArchive& ar, tagPDColor back, tagPDColor fore) {
  obj.SetObjectFlag(ar.WriteBackandForeColor(back, fore, obj.GetObjectFlag()));
}

GraphicContext* ContextOf(void* context) { return static_cast<GraphicContext*>(context); }

}  // namespace

void CPDDrawLookup::Set(Fn fn) { g_lookup = fn; }

CPDIDObject* CPDDrawLookup::Find(CPDDocument* doc, CPDWbPage* page, unsigned long id, long type) {
  // The mask matters where unsigned long has 64 bits: an id of -1 widened to 0xFFFFFFFFFFFFFFFF
  // still counts as no object.
  if ((id & 0xFFFFFFFFu) == kPDNoObjectID || g_lookup == nullptr) return nullptr;
  return g_lookup(doc, page, id, type);
}

// ---- CPDNullObject --------------------------------------------------------

bool CPDNullObject::Do_Write(CPDArchive& ar, CPDDoc&) {
  // Type, size and id are overwritten on the object itself, so whatever id it had before is gone
  // after a write.
  SetObjectType(0);
  SetObjectSize(0);
  SetObjectID(kPDNoObjectID);
  SeekObjectHeader(ar, 1);
  return true;
}

bool CPDNullObject::Do_Read_Early(CPDArchive& ar) {
  // The header is consumed even though the result is false, so the archive has moved on when the
  // caller sees the failure.
  ReadHeader_Early(ar);
  return false;
}

// ---- CPDControlPoint: the point block -------------------------------------

CPDControlPoint::CPDControlPoint(CPDPath& path) : m_rPath(path) {}

// The block has no count of its own and sizes its header by the path's: 31 points give 1, 32 give
// 2 and 5000 give 4.
unsigned char CPDControlPoint::SizeWidth() const { return m_rPath.SizeWidth(); }

namespace {

// Coordinate encodings of a flag byte.
enum : unsigned char { kAbs16 = 0, kAbs8 = 1, kDelta8 = 2, kNibbles = 3 };

// These two limits must match what the reader can restore: a signed byte, and a nibble stored with
// 8 added.
bool FitsByte(int v) { return v >= -128 && v <= 127; }
bool FitsNibble(int v) { return v >= -8 && v <= 7; }

// Coordinate bytes of a point by its flag's high nibble (x encoding in
// bits 0-1, y in 2-3; a nibble pair is one byte for both).
constexpr unsigned char kCoordBytes[16] = {4, 3, 3, 1, 3, 2, 2, 1, 3, 2, 2, 1, 2, 1, 1, 1};

// This sum is the sole bounds check for the coordinates, so the table must agree with what the
// decoder consumes. Flag 0x90 has code 9, x encoding 1 and y encoding 2, hence 2 bytes.
unsigned CoordBytes(unsigned char flag) { return kCoordBytes[flag >> 4]; }

// One coordinate of an encoding other than the nibble pair, from c.
int16_t DecodeCoord(const unsigned char*& c, unsigned enc, int16_t prev, bool first) {
  // Advances c by what it consumes and checks no bounds; the caller has already secured the bytes.
  switch (enc) {
    case kAbs16: {
      // Low byte first, and the cast restores the sign: FE FF becomes -2.
      const int16_t v = static_cast<int16_t>(c[0] | c[1] << 8);
      c += 2;
      return v;
    }
    case kAbs8: return static_cast<signed char>(*c++);
    case kDelta8: {
      const unsigned char b = *c++;
      // Byte F0 means 240 for a first point, but 16 less than the predecessor for a later one.
      return first ? static_cast<int16_t>(b) : static_cast<int16_t>(prev + static_cast<signed char>(b));
    }
    // Reached for y encoding 3 beside another x encoding. It takes no byte, as table entries 12 to
    // 14 expect.
    default: return 0;
  }
}

// The next n bytes: in place in a memory archive, else copied into buf.
const unsigned char* TakeBytes(CPDArchive& ar, unsigned long n, std::vector<unsigned char>& buf) {
  // The result points either into the archive's memory or into buf, so a second call with the same
  // buf invalidates the first result.
  if (const unsigned char* p = ar.PeekDirect(n)) {
    ar.SkipDirect(n);
    return p;
  }
  buf.resize(n);
  return ar.ReadExact(buf.data(), n) ? buf.data() : nullptr;
}

}  // namespace

bool CPDControlPoint::ReadCoreData_Early(CPDArchive& ar) {
  CPDPath& p = m_rPath;
  uint16_t count = 0, runBytes = 0;
  ar >> count >> runBytes;
  // Old points and count go before anything can fail, so every refusal below leaves an empty path.
  // The new count is set as the last step.
  p.FreePoints();
  p.m_stru.pointCount = 0;
  p.m_stru.runLength = runBytes;
  if (ar.HasReadError()) return false;
  if (count == 0) return true;
  std::vector<unsigned char> copy;  // used only off memory archives
  // Runs are pairs of length and flag, so an odd byte count is refused before any of it is taken.
  const unsigned char* runs = runBytes % 2 == 0 && pdobj::Fits(ar, runBytes)
                                  ? TakeBytes(ar, runBytes, copy)
                                  : nullptr;
  if (runs == nullptr || !p.AllocPoints(count)) return false;
  unsigned char* types = p.m_pTypes;
  unsigned long filled = 0, coordBytes = 0;
  for (unsigned r = 0; r < runBytes; r += 2) {
    const unsigned char len = runs[r], flag = runs[r + 1];
    // Checked before the memset, since types has room for exactly count entries. With count 5,
    // runs of 3 and 2 fit, while 3 and 3 would reach 6 and are refused. A zero length is refused
    // too.
    if (len == 0 || filled + len > count) {
      p.FreePoints();
      return false;
    }
    // The whole flag is parked in types for now; its high nibble is still needed to decode the
    // coordinates and is masked off point by point below.
    std::memset(types + filled, flag, len);
    filled += len;
    coordBytes += static_cast<unsigned long>(len) * CoordBytes(flag);
  }
  // The runs must be fully expanded by now, because this call may reuse the buffer they were read
  // into. Too few flags, including no runs at all, fail here.
  const unsigned char* c = filled == count && pdobj::Fits(ar, coordBytes)
                               ? TakeBytes(ar, coordBytes, copy)
                               : nullptr;
  if (c == nullptr) {
    p.FreePoints();
    return false;
  }
  tagPDPoint* points = p.m_pPoints;
  // The first point has no predecessor: a delta byte counts from 0
  // unsigned, a nibble pair is taken without its bias.
  int16_t px, py;
  {
    const unsigned char flag = types[0];
    types[0] = flag & 0x0F;
    const unsigned xe = (flag >> 4) & 3, ye = (flag >> 6) & 3;
    // Byte 9A gives the point (9, 10) here; for a later point it would mean a step of +1 and +2.
    if (xe == kNibbles) {
      px = static_cast<int16_t>(*c >> 4);
      py = static_cast<int16_t>(*c & 0x0F);
      ++c;
    } else {
      px = DecodeCoord(c, xe, 0, true);
      py = DecodeCoord(c, ye, 0, true);
    }
    points[0] = tagPDPoint{px, py};
  }
  for (unsigned long i = 1; i < count; ++i) {
    const unsigned char flag = types[i];
    types[i] = flag & 0x0F;
    int16_t x = 0, y = 0;
    // One branch on both encodings: x in bits 0-1 of the code, y in 2-3.
    switch (flag >> 4) {
      case 0x3: case 0x7: case 0xB: case 0xF:  // nibble pair
        // Each nibble is a step with 8 added: 7A moves x by -1 and y by +2. The cast wraps at 16
        // bits, which the writer relies on.
        x = static_cast<int16_t>(px + (*c >> 4) - 8);
        y = static_cast<int16_t>(py + (*c & 0x0F) - 8);
        c += 1;
        break;
      case 0x0:  // x i16, y i16
        x = static_cast<int16_t>(c[0] | c[1] << 8);
        y = static_cast<int16_t>(c[2] | c[3] << 8);
        c += 4;
        break;
      case 0x5:  // x i8, y i8
        x = static_cast<signed char>(c[0]);
        y = static_cast<signed char>(c[1]);
        c += 2;
        break;
      case 0xA:  // x delta, y delta
        x = static_cast<int16_t>(px + static_cast<signed char>(c[0]));
        y = static_cast<int16_t>(py + static_cast<signed char>(c[1]));
        c += 2;
        break;
      default:
        // Mixed encodings. Both calls advance the same c, so x must be decoded before y. Flag 0x60
        // has x as a delta byte and y as an absolute byte.
        x = DecodeCoord(c, flag >> 4 & 3, px, false);
        y = DecodeCoord(c, flag >> 6 & 3, py, false);
        break;
    }
    points[i] = tagPDPoint{x, y};
    px = x;
    py = y;
  }
  // Set only now, so the count covers points that are all decoded.
  p.m_stru.pointCount = count;
  return true;
}

bool CPDControlPoint::WriteCoreData_Early(CPDArchive& ar) {
  CPDPath& p = m_rPath;
  // A path without arrays is written as an empty block, whatever its count says; the reader stops
  // after the two zeros.
  const unsigned long count = p.m_pPoints != nullptr && p.m_pTypes != nullptr ? p.m_stru.pointCount : 0;
  if (count == 0) {
    p.m_stru.runLength = 0;
    ar << static_cast<unsigned short>(0) << static_cast<unsigned short>(0);
    return true;
  }
  // Flags, then coordinates (at most 4 bytes a point), then runs.
  unsigned char* work = new (std::nothrow) unsigned char[count * 7];
  // Fails before the first byte goes out, so the archive is not left with half a block.
  if (work == nullptr) return false;
  unsigned char* flags = work;
  unsigned char* coords = work + count;
  // In the worst case no two neighbours share a flag and each point needs its own two-byte run,
  // which makes up the 7 bytes a point: 1 + 4 + 2.
  unsigned char* runs = coords + 4 * count;
  unsigned long nc = 0;
  auto put16 = [&](int16_t v) {
    coords[nc++] = static_cast<unsigned char>(v);
    coords[nc++] = static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8);
  };
  auto put8 = [&](int v) { coords[nc++] = static_cast<unsigned char>(v); };
  int16_t px = 0, py = 0;
  for (unsigned long i = 0; i < count; ++i) {
    // The format holds 16-bit coordinates. Narrowing first means the steps are taken between the
    // same values the reader will have.
    const int16_t x = static_cast<int16_t>(p.m_pPoints[i].x);
    const int16_t y = static_cast<int16_t>(p.m_pPoints[i].y);
    // The low nibble is the point's type; the high one is cleared to take the encodings.
    unsigned char f = p.m_pTypes[i] & 0x0F;
    // The first point is stored as two full 16-bit values with code 0, which avoids the different
    // meaning that deltas and nibbles have there.
    if (i == 0) {
      put16(x);
      put16(y);
    } else {
      // The step wraps just as the reader's addition does: from -32768 to 32767 it is -1, and
      // adding -1 to -32768 in 16 bits gives 32767 again.
      const int dx = static_cast<int16_t>(x - px), dy = static_cast<int16_t>(y - py);
      if (FitsNibble(dx) && FitsNibble(dy)) {
        f |= 0xF0;
        // From (100, 50) to (103, 48) the steps are 3 and -2, stored as 11 and 6 in the single
        // byte B6.
        put8((dx + 8) * 16 + (dy + 8));
      } else {
        // Absolute and delta bytes cost the same, and absolute is tried first. Going from 300 to
        // 310, x does not fit a byte but the step does, so 0A is stored with flag bit 0x20. The x
        // bytes must precede the y bytes.
        if (FitsByte(x)) {
          f |= 0x10;
          put8(x);
        } else if (FitsByte(dx)) {
          f |= 0x20;
          put8(dx);
        } else {
          put16(x);
        }
        if (FitsByte(y)) {
          f |= 0x40;
          put8(y);
        } else if (FitsByte(dy)) {
          f |= 0x80;
          put8(dy);
        } else {
          put16(y);
        }
      }
    }
    flags[i] = f;
    px = x;
    py = y;
  }
  unsigned long nr = 0;
  for (unsigned long i = 0; i < count;) {
    // The length has to fit one byte, so 300 equal flags become runs of 255 and 45. It starts at
    // 1, as the reader refuses 0.
    unsigned long len = 1;
    while (i + len < count && flags[i + len] == flags[i] && len < 255) ++len;
    runs[nr++] = static_cast<unsigned char>(len);
    runs[nr++] = flags[i];
    i += len;
  }
  p.m_stru.runLength = static_cast<uint16_t>(nr);
  ar << static_cast<unsigned short>(count) << static_cast<unsigned short>(nr);
  // Runs go out before coordinates although they were built last: the reader needs the flags to
  // know how many coordinate bytes follow.
  ar.Write(runs, nr);
  ar.Write(coords, nc);
  delete[] work;
  return true;
}

// ---- CPDPath --------------------------------------------------------------

CPDPath::CPDPath() : m_oControlPoint(*this) {
  SetObjectType(GetType());
  // The nested block's header carries type 0 and id 0, not the path's own. The block keeps a
  // reference to this path, which is one reason a path cannot be copied.
  m_oControlPoint.SetObjectType(0);
  m_oControlPoint.SetObjectID(0);
}

CPDPath::~CPDPath() { FreePoints(); }

// In block storage the types lie inside the points' allocation, so one free covers both. The
// storage is reset to inline so that a repeated call frees nothing twice. The count in m_stru is
// left as it was.
void CPDPath::FreePoints() {
  switch (m_eStorage) {
    case Storage::Block: PDFreeMem(m_pPoints); break;
    case Storage::Adopted:
      PDFreeMem(m_pPoints);
      PDFreeMem(m_pTypes);
      break;
    case Storage::Inline: break;
  }
  m_pPoints = nullptr;
  m_pTypes = nullptr;
  m_eStorage = Storage::Inline;
}

// Drops the current points even when the new allocation fails, and does not set the count or clear
// the arrays; that is up to the caller. Nine points stay inline, while ten take one block of 90
// bytes with the types from byte 80.
bool CPDPath::AllocPoints(unsigned long count) {
  FreePoints();
  if (count <= kInlinePoints) {
    m_pPoints = m_aPoints;
    m_pTypes = m_aTypes;
    return true;
  }
  // Points and types in one block.
  auto* block = static_cast<unsigned char*>(PDAllocMem(count * (sizeof(tagPDPoint) + 1)));
  if (block == nullptr) return false;
  m_pPoints = reinterpret_cast<tagPDPoint*>(block);
  // Points come first because they need alignment; the type bytes can start anywhere.
  m_pTypes = block + count * sizeof(tagPDPoint);
  m_eStorage = Storage::Block;
  return true;
}

bool CPDPath::IntializeIDObject(CPDDocument& doc) {
  m_oControlPoint.SetPDDocument(&doc);
  return true;
}

// Has to be called before SetPDPathExtraData, which takes the number of points from here. Points
// already held are not touched.
void CPDPath::SetPDPathStru(const tagPDPath& path) {
  m_stru = path;
  SetObjectType(GetType());
}

bool CPDPath::SetPDPathExtraData(unsigned char* buffer, unsigned long length) {
  FreePoints();
  const unsigned long n = m_stru.pointCount;
  // Dividing the length avoids a product that could overflow. For 2 points, 18 bytes pass, while
  // 17 give 1 and are refused.
  bool ok = buffer != nullptr && length / 9 >= n && AllocPoints(n);
  if (ok && n > 0) {
    // The buffer has types before points, the reverse of the path's own block, so it is copied
    // instead of adopted. The points may start at an odd address there, which memcpy handles.
    std::memcpy(m_pTypes, buffer, n);
    std::memcpy(m_pPoints, buffer + n, n * sizeof(tagPDPoint));
  }
  // Runs on refusal too: the buffer belongs to this call whatever the result.
  PDFreeMem(buffer);
  return ok;
}

void CPDPath::SetPDPathExtraData(unsigned char* types, tagPDPoint* points) {
  SetPDPathExtraData(types, points, 1);
}

void CPDPath::SetPDPathExtraData(unsigned char* types, tagPDPoint* points, unsigned char adopt) {
  // The old points are released first, so the arrays passed in must not be the path's own.
  FreePoints();
  if (types == nullptr || points == nullptr) {
    // With adopt set, ownership passes at the call, so half a pair is freed here. Without it the
    // arrays stay the caller's.
    if (adopt) {
      PDFreeMem(types);
      PDFreeMem(points);
    }
    return;
  }
  if (adopt) {
    m_pTypes = types;
    m_pPoints = points;
    m_eStorage = Storage::Adopted;
    return;
  }
  const unsigned long n = m_stru.pointCount;
  if (!AllocPoints(n)) return;
  std::memcpy(m_pTypes, types, n);
  std::memcpy(m_pPoints, points, n * sizeof(tagPDPoint));
}

bool CPDPath::ReadFields(CPDArchive& ar) {
  ar >> m_stru.kind >> m_stru.mode;
  ReadColors(*this, ar, m_stru.back, m_stru.fore);
  ar >> m_stru.rop >> m_stru.penId;
  // Reset because the field may be absent from the archive, and an id from an earlier read would
  // otherwise survive. Mode 0x25 has paint action 2 and reads a brush id; 0x1F has action 1 and
  // does not.
  m_stru.brushId = kPDNoObjectID;
  if ((m_stru.mode >> 4) >= 2) ar >> m_stru.brushId;
  return !ar.HasReadError();
}

void CPDPath::WriteFields(CPDArchive& ar) {
  ar << m_stru.kind << m_stru.mode;
  WriteColors(*this, ar, m_stru.back, m_stru.fore);
  ar << m_stru.rop << static_cast<unsigned int>(m_stru.penId);
  // Must stay the same test as in ReadFields, or everything after this field shifts by its size.
  if ((m_stru.mode >> 4) >= 2) ar << static_cast<unsigned int>(m_stru.brushId);
}

// Here the point block follows the fields directly, while Do_Read expects it behind a header of
// its own.
bool CPDPath::ReadCoreData_Early(CPDArchive& ar) {
  return ReadFields(ar) && m_oControlPoint.ReadCoreData_Early(ar);
}

bool CPDPath::WriteCoreData_Early(CPDArchive& ar) {
  WriteFields(ar);
  return m_oControlPoint.WriteCoreData_Early(ar);
}

bool CPDPath::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  if (!ReadFields(ar)) return false;
  // Covers a path whose IntializeIDObject has not run, so the nested block has a document before
  // it is read.
  if (m_oControlPoint.GetPDDocument() == nullptr) m_oControlPoint.SetPDDocument(m_pDocument);
  // The point block is a record of its own; a refused block refuses the path.
  return m_oControlPoint.SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDPath::Do_Write(CPDArchive& ar, CPDDoc&) {
  PrepareHeader();
  return pdobj::WriteRecord(*this, ar, false, SizeWidth(), [&] {
    WriteFields(ar);
    if (m_oControlPoint.GetPDDocument() == nullptr) m_oControlPoint.SetPDDocument(m_pDocument);
    // Set again on each write, so the nested header comes out the same whatever the block's header
    // fields held before.
    m_oControlPoint.SetObjectType(0);
    m_oControlPoint.SetObjectID(0);
    return m_oControlPoint.SerializeToArchive(ar, PDSER_CURRENT);
  });
}

void CPDPath::Draw(void* context, CPDWbPage* page) {
  GraphicContext* gc = ContextOf(context);
  // A path whose points were refused has null arrays and draws nothing.
  if (gc == nullptr || m_pPoints == nullptr || m_pTypes == nullptr) return;
  CPDPen* pen = Resolve(m_pDocument, page, m_stru.penId, m_pPen);
  CPDBrush* brush = nullptr;
  uint32_t literal = 0;
  // Unlike the other records, a path does not build a temporary brush: the raw colour id goes to
  // DrawPath and brush stays null.
  if (PDIsLiteralColor(m_stru.brushId)) {
    literal = m_stru.brushId;
  } else {
    brush = Resolve(m_pDocument, page, m_stru.brushId, m_pBrush);
  }
  unsigned char paint = 0, bits01 = 0, bits23 = 0;
  DetachMode(m_stru.mode, paint, bits01, bits23);
  // The path is drawn in map mode 1. A context already in that mode is left alone; otherwise the
  // mode is switched for the call and set to 0 after it.
  const bool remap = gc->GetMapMode() != 1;
  if (remap) {
    gc->SetMapMode(1);
    gc->SetCurrentGC();
  }
  DrawPath(gc, m_stru.kind, m_stru.pointCount, m_pTypes, m_pPoints, paint, bits01, bits23,
           m_stru.back, m_stru.fore, m_stru.rop, pen, brush, literal, page);
  if (remap) gc->SetMapMode(0);
}

// ---- CPDPattern -----------------------------------------------------------

void CPDPattern::SetPDPatternStru(const tagPattern& pattern) {
  m_stru = pattern;
  SetObjectType(GetType());
}

bool CPDPattern::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.x >> m_stru.y >> m_stru.width >> m_stru.height;
  ReadColors(*this, ar, m_stru.back, m_stru.fore);
  ar >> m_stru.rop >> m_stru.brushId;
  return true;
}

bool CPDPattern::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_stru.x << m_stru.y << m_stru.width << m_stru.height;
  WriteColors(*this, ar, m_stru.back, m_stru.fore);
  ar << m_stru.rop << static_cast<unsigned int>(m_stru.brushId);
  return true;
}


void CPDPattern::GetBound(tagPDRect& r) {
  // Width and height may be negative, so the corners are sorted: x 10 with width -4 spans 6 to 10.
  // Adding in 32 bits keeps the sum from overflowing a short.
  const int32_t x2 = int32_t{m_stru.x} + m_stru.width, y2 = int32_t{m_stru.y} + m_stru.height;
  r = tagPDRect{std::min<int32_t>(m_stru.x, x2), std::min<int32_t>(m_stru.y, y2),
                std::max<int32_t>(m_stru.x, x2), std::max<int32_t>(m_stru.y, y2)};
}

void CPDPattern::Draw(void* context, CPDWbPage* page) {
  if (context == nullptr) return;
  std::optional<CPDBrush> temp;
  CPDBrush* brush = BrushFor(m_pDocument, page, m_stru.brushId, m_pBrush, temp);
  DrawPattern(context, tagPDPoint{m_stru.x, m_stru.y}, tagPDSize{m_stru.width, m_stru.height},
              m_stru.back, m_stru.fore, m_stru.rop, brush, page);
}

// ---- CPDBitmapBlt and CPDAlphaBlend ----------------------------------------

namespace {

template <class Blt>
void ReadBltGeometry(CPDArchive& ar, Blt& b) {
  // The field order is the stored format for both transfer records, and the type of each field
  // selects how it is read, so changing either changes the format.
  ar >> b.destX >> b.destY >> b.destWidth >> b.destHeight >> b.srcX >> b.srcY >> b.srcWidth >>
      b.srcHeight;
}

template <class Blt>
void WriteBltGeometry(CPDArchive& ar, const Blt& b) {
  ar << b.destX << b.destY << b.destWidth << b.destHeight << b.srcX << b.srcY << b.srcWidth
     << b.srcHeight;
}

// Origin to origin + unsigned extent.
template <class Blt>
tagPDRect BltBound(const Blt& b) {
  // The extents are unsigned, so no sorting is needed as for patterns: destX -5 with width 65535
  // ends at 65530.
  return tagPDRect{b.destX, b.destY, int32_t{b.destX} + b.destWidth,
                   int32_t{b.destY} + b.destHeight};
}

}  // namespace

void CPDBitmapBlt::SetPDBitmapBltStru(const tagBitmapBlt& blt) {
  m_stru = blt;
  SetObjectType(GetType());
}

bool CPDBitmapBlt::ReadCoreData_Early(CPDArchive& ar) {
  ReadBltGeometry(ar, m_stru);
  ReadColors(*this, ar, m_stru.back, m_stru.fore);
  ar >> m_stru.rop >> m_stru.bitmapId;
  m_stru.brushId = kPDNoObjectID;
  // Depends on rop having been read just above. The writer applies the same test, so the field is
  // present exactly when it is expected.
  if (PDIsRop3ReferencePattern(m_stru.rop)) ar >> m_stru.brushId;
  return true;
}

bool CPDBitmapBlt::WriteCoreData_Early(CPDArchive& ar) {
  WriteBltGeometry(ar, m_stru);
  WriteColors(*this, ar, m_stru.back, m_stru.fore);
  ar << m_stru.rop << static_cast<unsigned int>(m_stru.bitmapId);
  if (PDIsRop3ReferencePattern(m_stru.rop)) ar << static_cast<unsigned int>(m_stru.brushId);
  return true;
}


void CPDBitmapBlt::GetBound(tagPDRect& r) { r = BltBound(m_stru); }

void CPDBitmapBlt::Draw(void* context, CPDWbPage* page) {
  if (context == nullptr) return;
  std::optional<CPDBrush> temp;
  // The brush is looked up by id alone; only a brush is taken for one.
  CPDBrush* brush = BrushFor(m_pDocument, page, m_stru.brushId, m_pBrush, temp, false);
  CPDBitmap* bitmap = nullptr;
  // The cache here is a local variable, so the bitmap is looked up afresh on each draw, unlike the
  // brush. If it is not found, null goes on to DrawBitmap.
  Resolve(m_pDocument, page, m_stru.bitmapId, bitmap);
  DrawBitmap(context, tagPDPoint{m_stru.destX, m_stru.destY}, tagPDPoint{m_stru.srcX, m_stru.srcY},
             tagPDSize{m_stru.destWidth, m_stru.destHeight},
             tagPDSize{m_stru.srcWidth, m_stru.srcHeight}, m_stru.back, m_stru.fore, m_stru.rop,
             brush, bitmap, page);
}

void CPDAlphaBlend::SetPDAlphaBltStru(const tagAlphaBlt& blt) {
  m_stru = blt;
  SetObjectType(GetType());
}

bool CPDAlphaBlend::ReadCoreData_Early(CPDArchive& ar) {
  ReadBltGeometry(ar, m_stru);
  ReadColors(*this, ar, m_stru.back, m_stru.fore);
  // There is no rop here to decide on a pattern, so the brush id is always stored.
  ar >> m_stru.blend >> m_stru.bitmapId >> m_stru.brushId;
  return true;
}

bool CPDAlphaBlend::WriteCoreData_Early(CPDArchive& ar) {
  WriteBltGeometry(ar, m_stru);
  WriteColors(*this, ar, m_stru.back, m_stru.fore);
  ar << static_cast<unsigned int>(m_stru.blend) << static_cast<unsigned int>(m_stru.bitmapId)
     << static_cast<unsigned int>(m_stru.brushId);
  return true;
}


void CPDAlphaBlend::GetBound(tagPDRect& r) { r = BltBound(m_stru); }

void CPDAlphaBlend::Draw(void* context, CPDWbPage* page) {
  if (context == nullptr) return;
  std::optional<CPDBrush> temp;
  // The result is dropped; what remains is that a brush found by id stays cached in m_pBrush. A
  // literal colour fills just temp.
  BrushFor(m_pDocument, page, m_stru.brushId, m_pBrush, temp);
  CPDBitmap* bitmap = nullptr;
  Resolve(m_pDocument, page, m_stru.bitmapId, bitmap);
}

// ---- CPDRegionDraw --------------------------------------------------------

void CPDRegionDraw::SetPDRegionDrawStru(const tagRegionDraw& draw) {
  m_stru = draw;
  SetObjectType(GetType());
}

bool CPDRegionDraw::ReadCoreData_Early(CPDArchive& ar) {
  ar >> m_stru.action >> m_stru.outlineWidth >> m_stru.outlineHeight;
  ReadColors(*this, ar, m_stru.back, m_stru.fore);
  ar >> m_stru.rop >> m_stru.brushId >> m_stru.regionId;
  return true;
}

bool CPDRegionDraw::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_stru.action << m_stru.outlineWidth << m_stru.outlineHeight;
  WriteColors(*this, ar, m_stru.back, m_stru.fore);
  ar << m_stru.rop << static_cast<unsigned int>(m_stru.brushId)
     << static_cast<unsigned int>(m_stru.regionId);
  return true;
}


void CPDRegionDraw::Draw(void* context, CPDWbPage* page) {
  if (context == nullptr) return;
  std::optional<CPDBrush> temp;
  CPDBrush* brush = BrushFor(m_pDocument, page, m_stru.brushId, m_pBrush, temp);
  // The brush comes from the page passed in, but the null here sends the region lookup to the
  // document's current page.
  CPDRegion* region = Resolve(m_pDocument, nullptr, m_stru.regionId, m_pRegion);
  DrawRegion(context, m_stru.action, m_stru.outlineWidth, m_stru.outlineHeight, m_stru.back,
             m_stru.fore, m_stru.rop, brush, region, page);
}

// ---- CPDClip --------------------------------------------------------------

void CPDClip::SetPDClipStru(const tagPDClip& clip) {
  m_stru.mode = clip.mode;
  m_stru.regionId = clip.regionId;
  SetObjectType(GetType());
}

bool CPDClip::ReadCoreData_Early(CPDArchive& ar) {
  // A clip has no colours, so unlike the other records its body neither uses nor changes the
  // object's flag.
  ar >> m_stru.mode >> m_stru.regionId;
  return true;
}

bool CPDClip::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_stru.mode << static_cast<unsigned int>(m_stru.regionId);
  return true;
}


void CPDClip::Draw(void* context, CPDWbPage* page) {
  if (context == nullptr) return;
  // Id 0 and the marker id both give a null region, so the flag tells them apart for DrawClip. An
  // id that finds nothing looks the same as 0.
  const bool marker = m_stru.regionId == kPDNoObjectID;
  CPDRegion* region = nullptr;
  if (m_stru.regionId != 0 && !marker) region = Resolve(m_pDocument, page, m_stru.regionId, m_pRegion);
  DrawClip(context, m_stru.mode, region, marker, page);
}

// ---- registration ---------------------------------------------------------

namespace {

// Fits the factory's function type; document and page are ignored, so T needs a default
// constructor.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

// A new record class needs a line here under a type number of its own. CPDControlPoint has none
// because the path holds it as a member and reads it directly.
void RegisterDrawingObjects() {
  RegisterTextObjects();
  CPDObjectFactory::Register(CPDNullObject::GetType(), &Make<CPDNullObject>);
  CPDObjectFactory::Register(CPDPath::GetType(), &Make<CPDPath>);
  CPDObjectFactory::Register(CPDPattern::GetType(), &Make<CPDPattern>);
  CPDObjectFactory::Register(CPDBitmapBlt::GetType(), &Make<CPDBitmapBlt>);
  CPDObjectFactory::Register(CPDRegionDraw::GetType(), &Make<CPDRegionDraw>);
  CPDObjectFactory::Register(CPDClip::GetType(), &Make<CPDClip>);
  CPDObjectFactory::Register(CPDAlphaBlend::GetType(), &Make<CPDAlphaBlend>);
  CPDObjectFactory::Register(CPDPen::GetType(), &Make<CPDPen>);
  CPDObjectFactory::Register(CPDBrush::GetType(), &Make<CPDBrush>);
  CPDObjectFactory::Register(CPDBitmap::GetType(), &Make<CPDBitmap>);
  CPDObjectFactory::Register(CPDRegion::GetType(), &Make<CPDRegion>);
  CPDObjectFactory::Register(CPDSound::GetType(), &Make<CPDSound>);
  CPDObjectFactory::Register(CPDVideo::GetType(), &Make<CPDVideo>);
}
