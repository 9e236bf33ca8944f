// The behaviour kind of a command (object type 137): it carries a command
// type and value unchanged and runs no command. Type 127 redraws the
// object's rectangle on every step.
//
// Body, both forms (the current form after a header with a one-byte size
// field): u8 command type, u32 command value.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDAnimationBehavior;
class CPDTimeLine;

struct tagPDCommandEffect {
  uint8_t commandType = 0;
  uint32_t commandValue = 0;
};

class CPDCommandEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 137;
  static constexpr uint8_t kRedrawCommand = 127;

  CPDCommandEffect();
  explicit CPDCommandEffect(CPDAnimationBehavior* behavior);
  ~CPDCommandEffect() override;
  CPDCommandEffect(const CPDCommandEffect&) = delete;
  CPDCommandEffect& operator=(const CPDCommandEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 17; }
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
  void SetPDCommandEffectStru(const tagPDCommandEffect& rec) { m_rec = rec; }
  tagPDCommandEffect& GetPDCommandEffectStru() { return m_rec; }
  CPDCommandEffect* Clone();

  // Returns 1; progress is not used.
  int Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target);
  // Nothing to do: a command leaves nothing to undo.
  void Forward(float, tagPDAnimObject*) {}
  void Backup(tagPDAnimObject*) {}
  void Revert(tagPDAnimObject*) {}

 private:
  tagPDCommandEffect m_rec;
  CPDAnimationBehavior* m_pBehavior = nullptr;
};
