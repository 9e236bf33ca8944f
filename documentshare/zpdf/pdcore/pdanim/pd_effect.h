// One effect of a sequence: the shape group it animates and the part of it,
// its timing and build settings, and the behaviours that do the changes.
// A text build by word or letter plays one copy of the behaviours per
// further text unit, each a little later. While it plays it turns the
// sequence's elapsed time into its own on its easing curve, starts,
// repeats and ends its behaviours, and applies its dim and hide actions.
//
// Stored record, early form (inside the sequence's early record, no
// header): u32 target id, u16 effect index, the timing body (34), u16
// preset, the parameters body (16), the information body (18), two
// reserved u16, u16 paragraph, u8 exit flag, u16 behaviour count n, then n
// behaviours in their early form. Current form (type 130, four-byte size
// field): the same fields up to the exit flag with the three sub-records
// as nested records, then n and n behaviour object ids; the behaviours are
// records of their own on the page. A stored repeat count of 0 reads back
// as -2, until the end of the slide.
//
// Ownership: until the behaviour ids exist the effect owns its behaviours;
// from then on the page's object table does. The text-unit copies are
// always the effect's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"

class CPDAnimationBehavior;
class CPDSequence;
class CPDTimeLine;
class CPDWbPage;

struct tagPDEffect {
  uint32_t targetID = 0;  // group on the page; 0xFFFFFFFF none
  uint16_t effectIndex = 0;
  tagPDTiming timing;
  uint16_t presetID = 0;
  tagPDEffectParameters parameters;
  tagPDEffectInformation information;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint16_t paragraph = 0;  // counted from 1; 0 the whole object
  uint8_t exitEffect = 0;
  uint16_t behaviorCount = 0;

  static constexpr unsigned long kEarlyPrefixSize = 85;
};

class CPDEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 130;

  CPDEffect();
  explicit CPDEffect(CPDSequence* sequence);
  ~CPDEffect() override;
  CPDEffect(const CPDEffect&) = delete;
  CPDEffect& operator=(const CPDEffect&) = delete;

  // ---- stored object ----
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 75 + 4ul * m_rec.behaviorCount; }
  bool IntializeIDObject(CPDDocument& doc) override;
  // A record whose fields or nested records are not all there is refused;
  // the behaviours read so far stay with the effect.
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned short GetType() const { return kType; }

  // ---- record, sequence and behaviours ----
  tagPDEffect& GetPDEffectStru() { return m_rec; }
  const tagPDEffect& GetPDEffectStru() const { return m_rec; }
  void SetPDEffectStru(const tagPDEffect& rec) { m_rec = rec; }
  void SetPDSequence(CPDSequence* sequence) { m_pSequence = sequence; }
  CPDSequence* GetPDSequence() const { return m_pSequence; }
  CPDWbPage* GetOwnPage() const;
  // Null when the list is empty, its first entry is null or i is past it.
  CPDAnimationBehavior* GetBehaviorAt(uint16_t i) const;
  unsigned long GetBehaviorCount() const { return m_aBehaviors.size(); }
  void AddBehavior(CPDAnimationBehavior* behavior);
  bool SetBehaviorIDs(const uint32_t* ids, unsigned long count);
  const std::vector<uint32_t>* GetBehaviorIDs() const { return m_pBehaviorIDs.get(); }
  // Binds the behaviours after loading: by id on the page, or, for an
  // early record, registers them with the page. Returns 1.
  int InitializeObject(CPDDoc& doc);

  // ---- queries ----
  bool IsTriggeredOnClick() const { return m_rec.timing.triggerType == 1 || m_rec.timing.triggerType == 4; }
  bool IsTriggeredWithPrevious() const { return m_rec.timing.triggerType == 2; }
  bool IsTriggeredAfterPrevious() const { return m_rec.timing.triggerType == 3; }
  bool IsBelongtoMainSequence() const;
  // A with-previous or after-previous effect of the main sequence with no
  // click effect at or before it: it plays when the page's animation starts.
  bool IsInInitialTrigger() const;
  // Whether the target shows before the effect plays: not for an entrance.
  bool IsInitialVisible() const;
  // A motion path preset, or preset 0 with a lone motion behaviour.
  bool IsMotionEffect() const;
  bool IsAnimated() const { return m_bAnimated != 0; }
  bool IsInAnimating() const { return m_bInAnimating != 0; }
  bool IsReversing() const { return m_bReversing != 0; }
  bool IsDimmedOrHidden() const { return m_bDimmedOrHidden != 0; }
  uint32_t GetTriggerTick() const { return m_nTriggerTick; }

  // ---- target and text units ----
  // The effect's own target, made on first request and kept: the group
  // named by targetID on the time line's page (the document's current page
  // only when the time line has none), at the level the build settings
  // give; the whole object for a group of several shapes or without text.
  // Null for target id -1.
  tagPDAnimObject* GetAnimObject();
  void ReleaseAnimObject() { m_pAnimObject.reset(); }
  // Text units the build plays, cached once known; 0 without a target.
  unsigned long GetAnimUnitCount();
  // One copy of the behaviours per text unit after the first, each unit
  // starting its share of an iteration later.
  void CreateExtraBehaviors();
  void DestroyExtraBehaviors();
  const std::vector<std::unique_ptr<CPDAnimationBehavior>>& GetExtraBehaviors() const { return m_aExtraBehaviors; }
  void InitializeTextXP();
  tagPDRect GetCurDrawingRect();

  // ---- durations, cached on first use for the effect's lifetime ----
  int32_t GetOneDuration();
  // The first call fixes the value whatever finite is later.
  int32_t GetTotalDuration(unsigned char finite);
  int32_t GetTotalRepeatCount();

  // ---- playing, on the time line's thread ----
  void InitializeVisibility(CPDTimeLine* timeLine);
  void InitializePosition(CPDTimeLine*) {}
  bool TimerTrigAnimation(int32_t elapsed);
  bool TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse);
  void SetTriggerTick(uint32_t tick);
  void DelayTriggerTick(uint32_t ms);
  void SetReverse(unsigned char value, unsigned char toggle);
  void OnMonitorTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void AddOneActiveBehavior(CPDAnimationBehavior* behavior);
  void RemoveOneActiveBehavior(CPDAnimationBehavior* behavior);
  void AddAnimObjects(CPDTimeLine* timeLine);
  void RemoveAnimObjects(CPDTimeLine* timeLine);
  void Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char);
  void Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char);
  void ResetAnimating(unsigned char bResetChild);
  void FinishAnimating(unsigned char bResetChild);
  void RestoreAnimContext(void* context, tagPDRect* rect, int32_t elapsed, uint32_t tick);
  bool Dim(CPDTimeLine* timeLine);
  bool UnDim(CPDTimeLine* timeLine);
  bool Hide(CPDTimeLine* timeLine);
  bool UnHide(CPDTimeLine* timeLine);

 private:
  // Own behaviours first, then the copies; nulls included.
  std::vector<CPDAnimationBehavior*> AllBehaviors() const;
  bool OwnsBehaviors() const { return m_pBehaviorIDs == nullptr; }
  void ClearBehaviors();
  // Registers the behaviours with the page and keeps their ids; one the
  // page has no room for is dropped, as nobody would own it.
  void RegisterBehaviors(CPDWbPage* page, CPDDoc* doc);
  bool HasExtraIteration() const;
  int32_t PlainOneDuration() const;
  void FreeSavedColors();
  void AddTargetRect(CPDTimeLine* timeLine);
  bool WriteFields(CPDArchive& ar, bool early);

  // The record comes first: the three faces bind to its fields.
  tagPDEffect m_rec;
  CPDTiming m_oTiming;
  CPDEffectParameters m_oParameters;
  CPDEffectInformation m_oInformation;
  std::unique_ptr<std::vector<uint32_t>> m_pBehaviorIDs;
  std::vector<CPDAnimationBehavior*> m_aBehaviors;
  CPDSequence* m_pSequence = nullptr;
  std::vector<std::unique_ptr<CPDAnimationBehavior>> m_aExtraBehaviors;
  unsigned long m_nAnimUnitCount = 0;
  std::unique_ptr<tagPDAnimObject> m_pAnimObject;
  std::vector<CPDAnimationBehavior*> m_aActiveBehaviors;
  uint8_t m_bInAnimating = 0;
  uint8_t m_bAnimated = 0;
  uint16_t m_nFinishedBehaviors = 0;
  uint32_t m_nTriggerTick = 0;
  int32_t m_nOneDuration = -10;
  int32_t m_nTotalDuration = -10;
  int32_t m_nTotalRepeatCount = -10;
  int32_t m_nRepeatIndex = 0;
  uint8_t m_bReversing = 0;
  // Colours Dim saved (3 bytes each, PDAllocMem).
  tagPDColor* m_pSavedColors = nullptr;
  uint32_t m_nSavedColorCount = 0;
  uint8_t m_bDimmedOrHidden = 0;
  uint8_t m_bVisibleBeforeHide = 1;  // the group's visible flag when Hide took it
};
