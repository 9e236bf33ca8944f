// The behaviour kinds that resize (object type 134) and turn (object type
// 135) their object, by an amount or from one value to another.
//
// Scale body, both forms (the current form after a header with a one-byte
// size field), 24 bytes: i32 byX, byY, fromX, fromY, toX, toY, in
// ten-thousandths of a size. Rotation body, 6 bytes: i16 byAngle,
// fromAngle, toAngle, in tenths of a degree relative to the original
// rotation.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDAnimationBehavior;
class CPDTimeLine;

// A value of 10000 stands for full size. The by pair is used just when the from and to values are
// all zero, so a run from 0 to 0 cannot be expressed.
struct tagPDScaleEffect {
  int32_t byX = 0;
  int32_t byY = 0;
  int32_t fromX = 0;
  int32_t fromY = 0;
  int32_t toX = 0;
  int32_t toY = 0;
};

// Holds the stored record together with the run-time backup. The backup is neither written,
// compared nor cloned.
class CPDScaleEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 134;
  // Also the length of the read buffer, so it has to equal the six 4-byte fields that are decoded.
  static constexpr unsigned long kBodySize = 24;

  CPDScaleEffect();
  explicit CPDScaleEffect(CPDAnimationBehavior* behavior);
  ~CPDScaleEffect() override;
  CPDScaleEffect(const CPDScaleEffect&) = delete;
  CPDScaleEffect& operator=(const CPDScaleEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  // The 24 body bytes plus 12 for what comes before them.
  unsigned long GetSerializeSize() override { return 36; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override { return ReadCoreData_Early(ar); }
  bool Do_Write_Early(CPDArchive& ar) override { return WriteCoreData_Early(ar); }
  int Compare(CPDObject* other) override;
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
  static unsigned short GetType() { return kType; }

  void SetPDAnimationBehavior(CPDAnimationBehavior* behavior) { m_pBehavior = behavior; }
  CPDAnimationBehavior* GetPDAnimationBehavior() const { return m_pBehavior; }
  void SetPDScaleEffectStru(const tagPDScaleEffect& rec) { m_rec = rec; }
  // Gives direct access to the live record; a change shows from the next Forward, even in the
  // middle of a run.
  tagPDScaleEffect& GetPDScaleEffectStru() { return m_rec; }
  CPDScaleEffect* Clone();

  // Progress runs from 0 to 1, and exactly -1 undoes the run. Returns 1 when a step was carried
  // out and 0 without a target or its group.
  int Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target);
  // In the by form this scales the saved size, which is empty until Backup has run; Animate takes
  // care of that order.
  void Forward(float p, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_bBackedUp != 0; }

 private:
  tagPDScaleEffect m_rec;
  // Meaningful only while m_bBackedUp is nonzero.
  tagPDSize m_backupSize{};
  unsigned char m_bBackedUp = 0;
  // Not owned: the destructor leaves it alone, and clones point to the same behaviour.
  CPDAnimationBehavior* m_pBehavior = nullptr;
};

// From and to are offsets from the original rotation, while byAngle adds to the rotation held when
// the run began. With from and to both zero, byAngle decides.
struct tagPDRotationEffect {
  int16_t byAngle = 0;
  int16_t fromAngle = 0;
  int16_t toAngle = 0;
};

// Follows the same life cycle as CPDScaleEffect: one backup per run, dropped again by Revert.
class CPDRotationEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 135;
  // Three 2-byte angles; the reader's buffer has this size.
  static constexpr unsigned long kBodySize = 6;

  CPDRotationEffect();
  explicit CPDRotationEffect(CPDAnimationBehavior* behavior);
  ~CPDRotationEffect() override;
  CPDRotationEffect(const CPDRotationEffect&) = delete;
  CPDRotationEffect& operator=(const CPDRotationEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  // The 6 body bytes plus the same 12 as for the scale effect.
  unsigned long GetSerializeSize() override { return 18; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override { return ReadCoreData_Early(ar); }
  bool Do_Write_Early(CPDArchive& ar) override { return WriteCoreData_Early(ar); }
  int Compare(CPDObject* other) override;
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);
  static unsigned short GetType() { return kType; }

  void SetPDAnimationBehavior(CPDAnimationBehavior* behavior) { m_pBehavior = behavior; }
  CPDAnimationBehavior* GetPDAnimationBehavior() const { return m_pBehavior; }
  void SetPDRotationEffectStru(const tagPDRotationEffect& rec) { m_rec = rec; }
  tagPDRotationEffect& GetPDRotationEffectStru() { return m_rec; }
  CPDRotationEffect* Clone();

  int Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target);
  void Forward(float p, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_bBackedUp != 0; }

 private:
  tagPDRotationEffect m_rec;
  // The offset from the original rotation at the time of the backup, in the unit of the record's
  // angles.
  int32_t m_nBackupAngle = 0;
  unsigned char m_bBackedUp = 0;
  CPDAnimationBehavior* m_pBehavior = nullptr;
};
