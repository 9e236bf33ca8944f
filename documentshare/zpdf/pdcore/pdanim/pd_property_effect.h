// The behaviour kind that animates one property (object type 136): from a
// from value to a to value, or along key points (CPDAnimationPoint), each
// a value at a time of the run. Values are numbers, colours, flags, font
// identifiers or formula texts held in the page's string objects.
//
// Key point, early form: time (u16, hundredths of the run), value
// (variant), formula id (u32; -1 reads as 0). Current form: a header with
// a one-byte size field, type 0 and id 0, then the same fields.
// Property effect, early form: code (u16), from and to (variants),
// smoothing (u8), point count (u16), then that many early key points.
// Current form: a header with a four-byte size field, the five fields,
// then every key point as a whole current record, read only when the
// record has bytes beyond the five fields.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_property.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_formula_parser.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDAnimationBehavior;
class CPDPropertyEffect;
class CPDStringObject;
class CPDTimeLine;
class CPDWbPage;

struct tagPDAnimationPoint {
  uint16_t time = 0;  // hundredths of the run
  tagPDVariant value;  // type 4: the value word names a formula text
  uint32_t formulaId = 0;  // 0: none
};

class CPDAnimationPoint : public CPDIDObject {
 public:
  CPDAnimationPoint() : CPDAnimationPoint(nullptr) {}
  explicit CPDAnimationPoint(CPDPropertyEffect* effect);
  ~CPDAnimationPoint() override = default;
  CPDAnimationPoint(const CPDAnimationPoint&) = delete;
  CPDAnimationPoint& operator=(const CPDAnimationPoint&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 18 + sizeofPDVariant(m_rec.value); }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  void SetPDPropertyEffect(CPDPropertyEffect* effect) { m_pEffect = effect; }
  CPDPropertyEffect* GetPDPropertyEffect() const { return m_pEffect; }
  void SetPDAnimationPointStru(const tagPDAnimationPoint& rec) { m_rec = rec; }
  tagPDAnimationPoint& GetPDAnimationPointStru() { return m_rec; }
  CPDAnimationPoint* Clone();

  // The texts, or null when none is named or found on the animation's page.
  const char* GetFormula();
  const char* GetValueString();

 private:
  bool ReadFields(CPDArchive& ar);
  void WriteFields(CPDArchive& ar);

  tagPDAnimationPoint m_rec;
  CPDPropertyEffect* m_pEffect = nullptr;
  CPDStringObject* formulaStringObject = nullptr;
  CPDStringObject* valueStringObject = nullptr;
};

struct tagPDPropertyEffect {
  uint16_t propertyCode = 0;
  tagPDVariant fromValue;
  tagPDVariant toValue;
  uint8_t smoothing = 0;
  uint16_t pointCount = 0;  // 0: from and to decide
};

class CPDPropertyEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 136;

  CPDPropertyEffect() : CPDPropertyEffect(nullptr) {}
  explicit CPDPropertyEffect(CPDAnimationBehavior* behavior);
  ~CPDPropertyEffect() override;
  CPDPropertyEffect(const CPDPropertyEffect&) = delete;
  CPDPropertyEffect& operator=(const CPDPropertyEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override;
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  static unsigned short GetType() { return kType; }

  void SetPDAnimationBehavior(CPDAnimationBehavior* behavior) { m_pBehavior = behavior; }
  CPDAnimationBehavior* GetPDAnimationBehavior() const { return m_pBehavior; }
  void SetPDPropertyEffectStru(const tagPDPropertyEffect& rec) { m_rec = rec; }
  tagPDPropertyEffect& GetPDPropertyEffectStru() { return m_rec; }
  CPDPropertyEffect* Clone();

  // Key points. The effect owns what it is given; pointCount is the
  // record's and does not follow.
  void AddAnimationPoint(CPDAnimationPoint* point);
  CPDAnimationPoint* GetAnimationPointAt(uint8_t index) const {
    return index < m_points.size() ? m_points[index].get() : nullptr;
  }
  size_t GetAnimationPointCount() const { return m_points.size(); }

  // One step at progress 0..1, or undo at -1. rect is the page rectangle
  // formulas measure against. 0 without a target group.
  int Animate(float p, tagPDRect* rect, CPDTimeLine* timeLine, tagPDAnimObject* target);
  int Forward(float p, tagPDRect* rect, tagPDAnimObject* target);
  void Backup(tagPDAnimObject* target);
  void Revert(tagPDAnimObject* target);
  bool IsBackedUp() const { return m_backup.IsBackedUp(); }
  const CPDPropertyBackup& GetBackup() const { return m_backup; }

  // Texts of the from and to values (types 4 and 5), or null.
  const char* GetFromString();
  const char* GetToString();
  // A string object of the animation's page, or null.
  CPDStringObject* FindString(uint32_t id);

  // Conversions: formula texts of type 4 are evaluated; other variants
  // give their number.
  float ConvertPDVariantToFloat(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned char ConvertPDVariantToBool(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  long ConvertPDVariantToLong(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned short ConvertPDVariantToWord(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  unsigned char ConvertPDVariantToByte(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);
  uint32_t ConvertPDVariantToStringID(tagPDVariant& v, const char* text, tagPDRect* rect, tagPDAnimObject* target);

  // Key-point evaluation over the points held; with fewer than two the
  // neutral value (0, black, false, -1).
  float LocateFloatPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing, tagPDAnimObject* target);
  tagPDColor LocateColorPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing,
                                               tagPDAnimObject* target);
  unsigned char LocateBoolPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing,
                                                 tagPDAnimObject* target);
  uint32_t LocateStringIDPointAtAnimationPoints(float p, tagPDRect* rect, unsigned char smoothing,
                                                tagPDAnimObject* target);
  // Eases the progress in over the first half and out over the second.
  static void SmoothPoints(float& p);

  // A key-point formula or value string at progress p.
  float ParseFormula(const char* text, float p, tagPDRect* rect, tagPDAnimObject* target);
  float GetBaseUnitFromPropertyEffect(tagPDRect* rect, tagPDAnimObject* target);

 private:
  bool ReadFields(CPDArchive& ar);
  void WriteFields(CPDArchive& ar);
  // The evaluator, made on first use from the target's geometry.
  CPDFormulaParser* Parser(tagPDRect* rect, tagPDAnimObject* target);
  float Evaluate(const char* text, tagPDRect* rect, tagPDAnimObject* target);
  // The number of a point's value at p (its value string when of type 4).
  float PointNumber(CPDAnimationPoint& point, float p, tagPDRect* rect, tagPDAnimObject* target);
  // The pair (i, i + 1) around p, or the first (-1) or last (-2) point.
  enum class Span { kPair, kFirst, kLast, kNone };
  Span Locate(float p, size_t& i) const;

  tagPDPropertyEffect m_rec;
  std::vector<std::unique_ptr<CPDAnimationPoint>> m_points;
  CPDAnimationBehavior* m_pBehavior = nullptr;
  std::unique_ptr<CPDFormulaParser> formulaParser;
  CPDStringObject* fromStringObject = nullptr;
  CPDStringObject* toStringObject = nullptr;
  CPDPropertyBackup m_backup;
};
