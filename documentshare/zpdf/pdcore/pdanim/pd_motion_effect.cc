/*
 * Reads, writes, copies and plays an effect that moves an animated object along a stored path,
 * between two offsets, or by one offset. The effect owns the path arrays, while its path record
 * object parses and writes them straight through the effect's fields. On playback, Animate saves
 * the object's position once, then lets Forward place it for progress p, or Revert put it back
 * when p is -1. Forward flattens the stored path into a polyline with segment lengths on first use
 * and looks up positions in that. The by-offset case builds on the saved position, so Backup has
 * to run before Forward.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/image/gem_primitives.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

namespace {

// Assembles a little-endian value independently of the host's byte order. Each byte is widened to
// unsigned before shifting, so a top byte of 0x80 or more never shifts into a sign bit. The bytes
// 9C FF FF FF give 0xFFFFFF9C, which is -100.
int32_t I32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Copies of an array, PDAllocMem'd; null for none or no memory.
template <class T>
T* CopyOf(const T* from, uint32_t bytes) {
  if (from == nullptr || bytes == 0) return nullptr;
  auto* to = static_cast<T*>(PDAllocMem(bytes));
  if (to != nullptr) std::memcpy(to, from, bytes);
  return to;
}

}  // namespace

// ---- path record ------------------------------------------------------------------------

bool CPDMotionPath::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char nb[2];
  if (!ar.ReadExact(nb, 2)) return false;
  const uint16_t n = static_cast<uint16_t>(nb[0] | nb[1] << 8);
  tagPDPoint16* points = nullptr;
  uint8_t* types = nullptr;
  if (n != 0) {
    // A point takes four bytes and its type one, so three points need 12 + 3 = 15 bytes in the
    // record. All points come first, then all types.
    const uint32_t pointBytes = 4u * n;
    // Both arrays must be in the record before they are allocated.
    if (!pdobj::Fits(ar, 5ull * n)) {
      ar.SetReadError(true);
      return false;
    }
    unsigned char* raw = static_cast<unsigned char*>(PDAllocMem(pointBytes));
    types = static_cast<uint8_t*>(PDAllocMem(n));
    if (raw == nullptr || types == nullptr) {
      if (raw != nullptr) PDFreeMem(raw);
      if (types != nullptr) PDFreeMem(types);
      return false;
    }
    if (!ar.ReadExact(raw, pointBytes) || !ar.ReadExact(types, n)) {
      PDFreeMem(raw);
      PDFreeMem(types);
      return false;
    }
    points = reinterpret_cast<tagPDPoint16*>(raw);
    // Converts in place: both coordinates are assembled into pt before the store overwrites the
    // same four bytes, so no second buffer is needed.
    for (uint32_t i = 0; i < n; ++i) {
      const unsigned char* p = raw + 4 * i;
      const tagPDPoint16 pt{static_cast<int16_t>(p[0] | p[1] << 8), static_cast<int16_t>(p[2] | p[3] << 8)};
      points[i] = pt;
    }
  }
  // Reached only once everything has been read, so a failed read leaves the previous path and its
  // count as they were. SetPathData takes over both arrays; a count of zero replaces any old path
  // with none.
  m_effect.m_rec.pointCount = n;
  m_effect.SetPathData(points, n != 0 ? 4u * n : 0, types, n);
  return true;
}

// The layout must mirror ReadCoreData_Early: the count, every point, then every type.
bool CPDMotionPath::WriteCoreData_Early(CPDArchive& ar) {
  const uint16_t n = m_effect.m_rec.pointCount;
  ar << n;
  // Exactly the points and types the count announces, so that the record
  // reads back aligned; a missing or short array is filled with zeros.
  const uint32_t havePoints = m_effect.m_pPathPoints != nullptr ? m_effect.m_nPathPointsSize / 4 : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const tagPDPoint16 p = i < havePoints ? m_effect.m_pPathPoints[i] : tagPDPoint16{0, 0};
    ar << p.x << p.y;
  }
  const uint32_t haveTypes = m_effect.m_pPathTypes != nullptr ? m_effect.m_nPathTypesSize : 0;
  for (uint32_t i = 0; i < n; ++i) ar << static_cast<unsigned char>(i < haveTypes ? m_effect.m_pPathTypes[i] : 0);
  return true;
}

bool CPDMotionPath::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadCoreData_Early(ar); }

bool CPDMotionPath::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  return WriteCoreData_Early(ar);
}

// ---- effect record ----------------------------------------------------------------------

CPDMotionEffect::CPDMotionEffect() : CPDMotionEffect(nullptr) {}

CPDMotionEffect::CPDMotionEffect(CPDAnimationBehavior* behavior) : m_pBehavior(behavior) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

CPDMotionEffect::~CPDMotionEffect() {
  FreePath();
  FreePolyline();
}

// Pointers and sizes are cleared together, which lets SetPathData and the destructor call this
// repeatedly without a double free.
void CPDMotionEffect::FreePath() {
  if (m_pPathPoints != nullptr) PDFreeMem(m_pPathPoints);
  if (m_pPathTypes != nullptr) PDFreeMem(m_pPathTypes);
  m_pPathPoints = nullptr;
  m_pPathTypes = nullptr;
  m_nPathPointsSize = m_nPathTypesSize = 0;
}

// Zeroing the capacity too makes the next AppendVertex allocate afresh instead of writing through
// a null pointer.
void CPDMotionEffect::FreePolyline() {
  if (m_pPolylinePoints != nullptr) PDFreeMem(m_pPolylinePoints);
  if (m_pSegmentLengths != nullptr) PDFreeMem(m_pSegmentLengths);
  m_pPolylinePoints = nullptr;
  m_pSegmentLengths = nullptr;
  m_nPolylineCount = m_nPolylineCapacity = 0;
  m_fTotalLength = 0;
}

// Takes ownership of both arrays, which must come from PDAllocMem because FreePath releases them
// with PDFreeMem. The old arrays are freed first, so never pass in the ones already held. A null
// array gets size zero whatever the caller says. The record's pointCount is not touched here;
// callers set it themselves.
void CPDMotionEffect::SetPathData(tagPDPoint16* points, uint32_t pointsSize, uint8_t* types, uint32_t typesSize) {
  FreePath();
  m_pPathPoints = points;
  m_nPathPointsSize = points != nullptr ? pointsSize : 0;
  m_pPathTypes = types;
  m_nPathTypesSize = types != nullptr ? typesSize : 0;
}

bool CPDMotionEffect::IntializeIDObject(CPDDocument& doc) {
  m_oPath.SetPDDocument(&doc);
  return true;
}

// Takes all 24 bytes before assigning anything, so a short read changes no field. The point count
// is not among them; it arrives with the path record that follows.
bool CPDMotionEffect::ReadCoreData_Early(CPDArchive& ar) {
  unsigned char b[24];
  if (!ar.ReadExact(b, sizeof b)) return false;
  m_rec.byX = I32(b);
  m_rec.byY = I32(b + 4);
  m_rec.fromX = I32(b + 8);
  m_rec.fromY = I32(b + 12);
  m_rec.toX = I32(b + 16);
  m_rec.toY = I32(b + 20);
  return true;
}

bool CPDMotionEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << static_cast<int>(m_rec.byX) << static_cast<int>(m_rec.byY) << static_cast<int>(m_rec.fromX)
     << static_cast<int>(m_rec.fromY) << static_cast<int>(m_rec.toX) << static_cast<int>(m_rec.toY);
  return true;
}

bool CPDMotionEffect::Do_Read_Early(CPDArchive& ar) {
  // Whole or not at all: the fields are kept only when the path reads too.
  const tagPDMotionEffect before = m_rec;
  if (!ReadCoreData_Early(ar) || !m_oPath.ReadCoreData_Early(ar)) {
    m_rec = before;
    return false;
  }
  return true;
}

bool CPDMotionEffect::Do_Write_Early(CPDArchive& ar) {
  WriteCoreData_Early(ar);
  return m_oPath.WriteCoreData_Early(ar);
}

bool CPDMotionEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  const tagPDMotionEffect before = m_rec;
  if (!ReadCoreData_Early(ar) || !m_oPath.SerializeFromArchive(ar, PDSER_CURRENT, page)) {
    m_rec = before;
    return false;
  }
  return true;
}

bool CPDMotionEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  WriteCoreData_Early(ar);
  return m_oPath.SerializeToArchive(ar, PDSER_CURRENT);
}

// The copy gets its own path arrays, but neither the polyline nor the saved position: it flattens
// its path and backs up its target when it is first played. If either array cannot be copied, the
// whole clone is dropped.
CPDMotionEffect* CPDMotionEffect::Clone() {
  auto* clone = new (std::nothrow) CPDMotionEffect(m_pBehavior);
  if (clone == nullptr) return nullptr;
  if (m_pDocument != nullptr) clone->SetPDDocument(m_pDocument);
  clone->m_rec = m_rec;
  if (m_pPathPoints != nullptr && m_pPathTypes != nullptr) {
    tagPDPoint16* points = CopyOf(m_pPathPoints, m_nPathPointsSize);
    uint8_t* types = CopyOf(m_pPathTypes, m_nPathTypesSize);
    if (points == nullptr || types == nullptr) {
      if (points != nullptr) PDFreeMem(points);
      if (types != nullptr) PDFreeMem(types);
      delete clone;
      return nullptr;
    }
    clone->SetPathData(points, m_nPathPointsSize, types, m_nPathTypesSize);
  }
  return clone;
}

// ---- polyline ---------------------------------------------------------------------------

bool CPDMotionEffect::AppendVertex(tagPDPoint16 p, float length) {
  if (m_nPolylineCount == m_nPolylineCapacity) {
    // Capacity runs 64, 128, 256 and so on, which keeps the number of copies small. Doubling 2^31
    // wraps to 0, which the next test catches.
    const uint32_t capacity = m_nPolylineCapacity == 0 ? 64 : m_nPolylineCapacity * 2;
    if (capacity <= m_nPolylineCapacity) return false;
    // New blocks, then the old ones go: a failed allocation leaves the
    // polyline built so far whole.
    auto* points = static_cast<tagPDPoint16*>(PDAllocMem(sizeof(tagPDPoint16) * capacity));
    auto* lengths = points != nullptr ? static_cast<float*>(PDAllocMem(sizeof(float) * capacity)) : nullptr;
    if (lengths == nullptr) {
      if (points != nullptr) PDFreeMem(points);
      return false;
    }
    if (m_nPolylineCount > 0) {
      std::memcpy(points, m_pPolylinePoints, sizeof(tagPDPoint16) * m_nPolylineCount);
      std::memcpy(lengths, m_pSegmentLengths, sizeof(float) * m_nPolylineCount);
    }
    if (m_pPolylinePoints != nullptr) PDFreeMem(m_pPolylinePoints);
    if (m_pSegmentLengths != nullptr) PDFreeMem(m_pSegmentLengths);
    m_pPolylinePoints = points;
    m_pSegmentLengths = lengths;
    m_nPolylineCapacity = capacity;
  }
  // One length per segment: the first point has none.
  if (m_nPolylineCount > 0) {
    // Entry i holds the length from vertex i to vertex i + 1. Vertices (0,0), (30,40) and (30,100)
    // store 50 and 60, with a total of 110.
    m_pSegmentLengths[m_nPolylineCount - 1] = length;
    m_fTotalLength += length;
  }
  m_pPolylinePoints[m_nPolylineCount++] = p;
  return true;
}

bool CPDMotionEffect::FitPathToPolyline() {
  if (m_rec.pointCount == 0 || m_pPathPoints == nullptr || m_nPathPointsSize == 0 || m_pPathTypes == nullptr ||
      m_nPathTypesSize == 0)
    return false;
  // Only the count and total are reset; buffers from an earlier fit are kept and refilled.
  m_nPolylineCount = 0;
  m_fTotalLength = 0;
  // A 32-bit index bounded by the count and both arrays: a 16-bit one
  // wraps near 65,535 points and the walk would never end.
  const uint32_t limit = std::min<uint32_t>({m_rec.pointCount, m_nPathPointsSize / 4, m_nPathTypesSize});
  auto distance = [](tagPDPoint16 a, tagPDPoint16 b) {
    const tagGemIntPoint ga{a.x, a.y}, gb{b.x, b.y};
    return static_cast<float>(V2IntDistanceBetween2Points(&ga, &gb));
  };
  auto vertex = [&](uint32_t i) {
    const tagPDPoint16 p = m_pPathPoints[i];
    // Measured from the last vertex stored, not from path point i - 1, since points of other types
    // add no vertex.
    const float length = m_nPolylineCount > 0 ? distance(m_pPolylinePoints[m_nPolylineCount - 1], p) : 0.0f;
    return AppendVertex(p, length);
  };
  for (uint32_t i = 0; i < limit;) {
    const uint8_t type = m_pPathTypes[i];
    if (type == 0 || type == 2) {
      if (!vertex(i)) return false;
      ++i;
    } else if (type == 1) {
      // A curve needs the point before it and two after it; without them
      // the point stands as a vertex.
      if (i == 0 || i + 2 >= limit) {
        if (!vertex(i)) return false;
        ++i;
        continue;
      }
      tagGemIntPoint chain[4];
      // The curve's four control points are the point before i and points i to i + 2.
      for (int k = 0; k < 4; ++k) chain[k] = {m_pPathPoints[i - 1 + k].x, m_pPathPoints[i - 1 + k].y};
      int m = 0;
      tagGemIntPoint* flat = BezierToPolyline(chain, 4, &m, 8);
      if (flat == nullptr) return false;
      bool ok = true;
      for (int k = 1; k < m && ok; ++k) {
        const tagPDPoint16 p{PDTruncate<int16_t>(flat[k].x), PDTruncate<int16_t>(flat[k].y)};
        // Uses the flattened points before they are narrowed to 16 bits.
        const float length = static_cast<float>(V2IntDistanceBetween2Points(&flat[k - 1], &flat[k]));
        ok = AppendVertex(p, length);
      }
      // Released before ok is tested, so a failed append does not leak the flattened curve.
      std::free(flat);
      if (!ok) return false;
      // Points i to i + 2 are used up, and the last of them starts a following curve. With types
      // 0,1,1,1,1,1,1 the curves begin at 1 and 4 and use points 0-3 and 3-6.
      i += 3;
    } else {
      // Any other type is passed over without a vertex, but the index must still advance or the
      // loop would not end.
      ++i;
    }
  }
  return true;
}

// ---- steps ------------------------------------------------------------------------------

void CPDMotionEffect::Backup(tagPDAnimObject* target) {
  // A second backup during play would record a position the effect has already changed, so only
  // the first one counts.
  if (m_bBackedUp != 0) return;
  if (target != nullptr && target->group != nullptr) m_backupPosition = target->group->GetCurRefPosition(target);
  m_bBackedUp = 1;
}

void CPDMotionEffect::Revert(tagPDAnimObject* target) {
  if (m_bBackedUp == 0) return;
  if (target != nullptr && target->group != nullptr) target->group->ResetPosition(m_backupPosition, target);
  // Clearing the flag lets the next Animate save a fresh position.
  m_bBackedUp = 0;
}

void CPDMotionEffect::Forward(float p, tagPDRect* reference, tagPDAnimObject* target) {
  if (target == nullptr || target->group == nullptr) return;
  CPDShapeGroup* g = target->group;
  // The subtraction is done in 64 bits because extreme edges could overflow 32. Without a
  // reference rectangle the extent is zero, and the offsets below then add nothing.
  const float width = reference != nullptr ? static_cast<float>(int64_t{reference->right} - reference->left) : 0.0f;
  const float height = reference != nullptr ? static_cast<float>(int64_t{reference->bottom} - reference->top) : 0.0f;
  tagPDPoint at{};
  // A path takes precedence over from/to, and from/to over by. From/to counts as present when any
  // of its four values is nonzero.
  if (m_rec.pointCount != 0) {
    if (m_bFitted == 0) {
      // Set before fitting, so the path is flattened at most once and not on every step.
      m_bFitted = 1;
      FitPathToPolyline();
    }
    const tagPDPoint16 q = LocatePointAtPath(p, m_nPolylineCount, m_pPolylinePoints, m_pSegmentLengths, m_fTotalLength);
    at = {q.x, q.y};
  } else if (m_rec.fromX != 0 || m_rec.fromY != 0 || m_rec.toX != 0 || m_rec.toY != 0) {
    const tagPDPoint org = g->GetOrgRefPosition(nullptr);
    const float dx = static_cast<float>(int64_t{m_rec.toX} - m_rec.fromX);
    const float dy = static_cast<float>(int64_t{m_rec.toY} - m_rec.fromY);
    // Offsets are ten-thousandths of the reference extent, added to the original position. From 0
    // to 5000 with width 800 and p = 0.5 gives 800 * 2500 / 10000 = 200 to the right.
    at.x = PDRound<int32_t>(static_cast<float>(org.x) +
                            width * (static_cast<float>(m_rec.fromX) + dx * p) / 10000.0f);
    at.y = PDRound<int32_t>(static_cast<float>(org.y) +
                            height * (static_cast<float>(m_rec.fromY) + dy * p) / 10000.0f);
  } else {
    // Starts from the saved position rather than the current one, so repeated steps do not add up.
    // A byX of 2500 with width 800 and p = 0.5 moves the object 100.
    at.x = PDRound<int32_t>(static_cast<float>(m_backupPosition.x) +
                            p * width * static_cast<float>(m_rec.byX) / 10000.0f);
    at.y = PDRound<int32_t>(static_cast<float>(m_backupPosition.y) +
                            p * height * static_cast<float>(m_rec.byY) / 10000.0f);
  }
  g->ResetPosition(at, target);
}

int CPDMotionEffect::Animate(float p, tagPDRect* reference, CPDTimeLine* timeLine, tagPDAnimObject* target) {
  if (m_bBackedUp == 0) Backup(target);
  if (target == nullptr || target->group == nullptr) return 0;
  // Must be taken before the move: the dirty area joins the old and new rectangles, so the place
  // the object left is repainted as well.
  const tagPDRect before = target->group->GetCurDrawingRectXP(target, 1);
  // Exactly -1 asks for the saved position back; any other value is treated as progress.
  if (p == -1.0f) {
    Revert(target);
  } else {
    Forward(p, reference, target);
  }
  const tagPDRect after = target->group->GetCurDrawingRectXP(target, 1);
  const tagPDRect dirty = RectOr(&before, &after);
  if (timeLine != nullptr) timeLine->AddOneDirtyRect(&dirty);
  return 1;
}
