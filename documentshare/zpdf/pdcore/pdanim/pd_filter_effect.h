// The behaviour kind that reveals or hides its target progressively
// (object type 138): through a 1-bit drawing mask rebuilt on every step
// by the generator of its transition, or, for a fade, through opacity.
// A mask another effect left on the target is saved on the first step and
// put back by undo.
//
// Body, both forms (the current form after a header with a one-byte size
// field), 5 bytes: u16 filter type, u16 subtype, u8 transition in.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_mask_generators.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDAnimationBehavior;
class CPDTimeLine;

struct tagPDFilterEffect {
  uint16_t filterType = 0;     // 1..18; 8 fades, others draw a mask
  uint16_t filterSubtype = 0;  // direction or count of the transition
  uint8_t transitionIn = 0;    // 1: the object comes into view
};

class CPDFilterEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 138;
  static constexpr uint16_t kFade = 8;
  static constexpr unsigned long kBodySize = 5;

  CPDFilterEffect();
  explicit CPDFilterEffect(CPDAnimationBehavior* behavior);
  ~CPDFilterEffect() override;
  CPDFilterEffect(const CPDFilterEffect&) = delete;
  CPDFilterEffect& operator=(const CPDFilterEffect&) = delete;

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
  void SetPDFilterEffectStru(const tagPDFilterEffect& rec) { m_rec = rec; }
  tagPDFilterEffect& GetPDFilterEffectStru() { return m_rec; }
  CPDFilterEffect* Clone();

  // One step; the drawing context sizes a new mask in device pixels.
  int Animate(void* drawingContext, float p, CPDTimeLine* timeLine, tagPDAnimObject* target);
  void Forward(void* drawingContext, float p, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_bBackedUp != 0; }

  // Runs the generator of the record's type over a cleared mask of h + 2
  // rows; false when it failed or the type draws nothing.
  bool Generate(uint16_t w, uint16_t h, uint8_t* bits, uint32_t rowBytes, float p);
  // The random transitions' order; seeded in tests.
  CPDRandomOrder& RandomOrder() { return m_order; }
  uint32_t GetRandomOrderCount() const { return m_order.Count(); }

 private:
  void FreeSaved();
  int ExitEffect() const;

  tagPDFilterEffect m_rec;
  CPDAnimationBehavior* m_pBehavior = nullptr;
  CPDRandomOrder m_order;
  uint16_t m_nSavedWidth = 0;  // a fade's saved opacity x 1000
  uint16_t m_nSavedHeight = 0;
  uint8_t* m_pSavedBits = nullptr;  // PDAllocMem'd
  unsigned char m_bBackedUp = 0;
};
