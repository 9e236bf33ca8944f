// The behaviour kind that sets one property to a fixed value while its
// behaviour runs (object type 139); undo puts the old value back. The
// property codes, group operations, backup and revert are the property
// effect's (pd_anim_property.h); only the value handling differs: no
// interpolation, and numbers are truncated where the property effect
// rounds.
//
// Body, both forms (the current form after a header with a one-byte size
// field): property code (u16), to value (variant).
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_property.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDAnimationBehavior;
class CPDStringObject;
class CPDTimeLine;

struct tagPDSetEffect {
  uint16_t propertyCode = 0;
  tagPDVariant toValue;
};

class CPDSetEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 139;
  // The preset whose opacity ends fully opaque.
  static constexpr uint16_t kOpaqueEndPreset = 62;

  CPDSetEffect() : CPDSetEffect(nullptr) {}
  explicit CPDSetEffect(CPDAnimationBehavior* behavior);
  ~CPDSetEffect() override;
  CPDSetEffect(const CPDSetEffect&) = delete;
  CPDSetEffect& operator=(const CPDSetEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 14 + sizeofPDVariant(m_rec.toValue); }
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
  void SetPDSetEffectStru(const tagPDSetEffect& rec) { m_rec = rec; }
  tagPDSetEffect& GetPDSetEffectStru() { return m_rec; }
  CPDSetEffect* Clone();

  int Animate(float p, tagPDRect* rect, CPDTimeLine* timeLine, tagPDAnimObject* target);
  void Forward(float p, tagPDRect* rect, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_backup.IsBackedUp(); }

  const char* GetToString();
  float ConvertPDVariantToFloat(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  float GetBaseUnitFromSetEffect(tagPDRect* rect, tagPDAnimObject* target);
  // Truncated toward zero; word, byte and bool keep the low bits (a bool
  // is not reduced to 0 or 1).
  long ConvertPDVariantToLong(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned short ConvertPDVariantToWord(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned char ConvertPDVariantToByte(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned char ConvertPDVariantToBool(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);

 private:
  // Whether the opacity written at the end is 1.0 (see Forward).
  bool EndsOpaque(float p);

  tagPDSetEffect m_rec;
  CPDAnimationBehavior* m_pBehavior = nullptr;
  std::unique_ptr<CPDFormulaParser> m_pParser;
  CPDStringObject* m_pToString = nullptr;
  CPDPropertyBackup m_backup;
};
