// The behaviour kind that changes colours (object type 133): towards a
// colour, from one colour to another, or by an amount per channel. The
// target's colours are saved on the first step and given back by undo.
//
// Body, both forms (the current form after a header with a one-byte size
// field), 14 bytes: u32 colour flags, u8 mode, u8 by red, by green, by
// blue, from colour (r, g, b), to colour (r, g, b).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDAnimationBehavior;
class CPDTimeLine;

struct tagPDColorEffect {
  // Low 16 bits select the colour slots (1 fill, 2 line, 4 shadow, 8 3-D,
  // 0x40..0x200 further ones), 0x400 single-shape groups only; 0x800 start
  // from the current colour.
  uint32_t colorFlags = 0;
  uint8_t colorMode = 0;  // GradientColor's mode
  uint8_t byRed = 0;
  uint8_t byGreen = 0;
  uint8_t byBlue = 0;
  tagPDColor fromColor{};
  tagPDColor toColor{};
};

class CPDColorEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 133;
  static constexpr uint32_t kFromCurrent = 0x800;
  static constexpr unsigned long kBodySize = 14;

  CPDColorEffect();
  explicit CPDColorEffect(CPDAnimationBehavior* behavior);
  ~CPDColorEffect() override;
  CPDColorEffect(const CPDColorEffect&) = delete;
  CPDColorEffect& operator=(const CPDColorEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 26; }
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
  void SetPDColorEffectStru(const tagPDColorEffect& rec) { m_rec = rec; }
  tagPDColorEffect& GetPDColorEffectStru() { return m_rec; }
  CPDColorEffect* Clone();

  int Animate(float p, CPDTimeLine* timeLine, tagPDAnimObject* target);
  void Forward(float p, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_bBackedUp != 0; }

 private:
  void FreeBackup();

  tagPDColorEffect m_rec;
  CPDAnimationBehavior* m_pBehavior = nullptr;
  tagPDColor* m_pBackupColors = nullptr;  // PDAllocMem'd by the group
  uint32_t m_nBackupCount = 0;
  unsigned char m_bBackedUp = 0;
};
