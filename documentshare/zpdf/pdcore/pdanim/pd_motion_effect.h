// The behaviour kind that moves its object (object type 132): along a
// stored path, from one position to another, or by an offset, all in
// ten-thousandths of the reference rectangle the timeline passes down.
// The path is flattened to a polyline once, on its first use.
//
// Early form (inline after the behaviour's kind byte): i32 byX, byY,
// fromX, fromY, toX, toY, u16 point count n, n points (i16 x, i16 y), n
// segment-type bytes. Current form: a header with a four-byte size field,
// the six i32, then the path as a nested record (type 0, id 0, four-byte
// size field) holding n, the points and the types.
//
// Path segment types: 0 and 2 a vertex, 1 the first of three points of a
// cubic Bezier segment that starts at the point before it; others are
// skipped.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDAnimationBehavior;
class CPDMotionEffect;
class CPDTimeLine;

struct tagPDMotionEffect {
  int32_t byX = 0;  // ten-thousandths of the reference width
  int32_t byY = 0;
  int32_t fromX = 0;  // relative to the original position
  int32_t fromY = 0;
  int32_t toX = 0;
  int32_t toY = 0;
  uint16_t pointCount = 0;  // 0: no path
};

// The stored face of the effect's path: it owns nothing and reads and
// writes the effect's point count, points and types.
class CPDMotionPath : public CPDIDObject {
 public:
  explicit CPDMotionPath(CPDMotionEffect& effect) : m_effect(effect) {
    SetObjectType(0);
    SetObjectID(0);
  }
  CPDMotionPath(const CPDMotionPath&) = delete;
  CPDMotionPath& operator=(const CPDMotionPath&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override { return ReadCoreData_Early(ar); }
  bool Do_Write_Early(CPDArchive& ar) override { return WriteCoreData_Early(ar); }

  // Count, points and types; a body that is not all there is refused and
  // leaves the effect's path as it was.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

 private:
  CPDMotionEffect& m_effect;
};

class CPDMotionEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 132;

  CPDMotionEffect();
  explicit CPDMotionEffect(CPDAnimationBehavior* behavior);
  ~CPDMotionEffect() override;
  CPDMotionEffect(const CPDMotionEffect&) = delete;
  CPDMotionEffect& operator=(const CPDMotionEffect&) = delete;

  // ---- stored forms ----
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 5ul * m_rec.pointCount + 38; }
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
  static unsigned short GetType() { return kType; }

  // ---- record and path ----
  void SetPDAnimationBehavior(CPDAnimationBehavior* behavior) { m_pBehavior = behavior; }
  CPDAnimationBehavior* GetPDAnimationBehavior() const { return m_pBehavior; }
  void SetPDMotionEffectStru(const tagPDMotionEffect& rec) { m_rec = rec; }
  tagPDMotionEffect& GetPDMotionEffectStru() { return m_rec; }
  // Takes both arrays (PDAllocMem'd, may be null) with their byte sizes.
  void SetPathData(tagPDPoint16* points, uint32_t pointsSize, uint8_t* types, uint32_t typesSize);
  tagPDPoint16* GetPathPointData() const { return m_pPathPoints; }
  uint32_t GetPathPointDataSize() const { return m_nPathPointsSize; }
  uint8_t* GetPathSegmentTypeData() const { return m_pPathTypes; }
  uint32_t GetPathSegmentTypeDataSize() const { return m_nPathTypesSize; }
  // Same behaviour, document and record, copies of the path; null when
  // memory runs out.
  CPDMotionEffect* Clone();

  // ---- steps ----
  // 1, or 0 without a target group. p == -1 undoes.
  int Animate(float p, tagPDRect* reference, CPDTimeLine* timeLine, tagPDAnimObject* target);
  void Forward(float p, tagPDRect* reference, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_bBackedUp != 0; }

  // The polyline of the path; false when there is no path, a curve cannot
  // be flattened or memory runs out (what was built so far is kept).
  bool FitPathToPolyline();
  uint32_t GetPolylineCount() const { return m_nPolylineCount; }
  const tagPDPoint16* GetPolylinePoints() const { return m_pPolylinePoints; }
  float GetTotalLength() const { return m_fTotalLength; }

 private:
  friend class CPDMotionPath;
  void FreePath();
  void FreePolyline();
  bool AppendVertex(tagPDPoint16 p, float length);

  tagPDMotionEffect m_rec;
  CPDMotionPath m_oPath{*this};
  tagPDPoint16* m_pPathPoints = nullptr;
  uint32_t m_nPathPointsSize = 0;
  uint8_t* m_pPathTypes = nullptr;
  uint32_t m_nPathTypesSize = 0;
  CPDAnimationBehavior* m_pBehavior = nullptr;
  uint32_t m_nPolylineCount = 0;
  uint32_t m_nPolylineCapacity = 0;
  tagPDPoint16* m_pPolylinePoints = nullptr;
  float* m_pSegmentLengths = nullptr;
  float m_fTotalLength = 0;
  unsigned char m_bFitted = 0;  // fitting was tried (once per effect)
  tagPDPoint m_backupPosition{};
  unsigned char m_bBackedUp = 0;
};
