// An animation sequence (type 129): the ordered effects of a page's main
// sequence, stepped by clicks and automatic playing, or of an interactive
// sequence, started by clicks on its trigger shape. It builds the steps,
// starts, repeats and ends their effects on the ticks, applies the dim and
// hide actions after a step, completes and undoes, and saves and restores
// its state in the page's animation context.
//
// Current record (header with a 4-byte size field): u16 n, n u32 effect
// ids (the effects are objects of the page, set 256). Early record, no
// header, nested in the time line's early record: u16 n, then n effects
// whole.
//
// Ownership: the sequence owns its effects while it has no id array;
// afterwards they belong to the page's object tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDTimeLine;
class CPDWbPage;
class CPDAnimContext;
class CPDSequenceStatus;

struct tagPDSequence {
  uint16_t effectCount = 0;
};

class CPDSequence : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 129;
  static constexpr unsigned long kAnimationSet = 256;
  // Automatic playing clicks this long after a step has ended.
  static constexpr uint32_t kAutoClickMs = 2000;

  explicit CPDSequence(CPDTimeLine* timeLine = nullptr);
  ~CPDSequence() override;
  CPDSequence(const CPDSequence&) = delete;
  CPDSequence& operator=(const CPDSequence&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned short GetType() const { return kType; }

  // Record, effects and binding.
  const tagPDSequence& GetPDSequenceStru() const { return m_rec; }
  void SetPDSequenceStru(const tagPDSequence& rec) { m_rec = rec; }
  unsigned long GetEffectCount() const { return m_rec.effectCount; }
  // How many effect records the early form holds: the present effects.
  unsigned long GetEarlyEffectCount() const;
  void SetPDTimeLine(CPDTimeLine* timeLine) { m_pTimeLine = timeLine; }
  CPDTimeLine* GetPDTimeLine() const { return m_pTimeLine; }
  CPDWbPage* GetOwnPage() const;
  bool IsMainSequence() const;
  CPDEffect* GetEffectAt(uint16_t i) const;
  CPDEffect* GetNextEffect(const CPDEffect* effect) const;
  // Appends (none is ignored) and counts it in the record.
  void AddEffect(CPDEffect* effect);
  bool SetEffectIDs(const uint32_t* ids, unsigned long count);
  const uint32_t* GetEffectIDs() const { return m_bHasIDs ? m_pEffectIDs.data() : nullptr; }
  int InitializeObject(CPDDoc& doc);

  // Preparation when the page's animation starts.
  void InitializeVisibility(CPDTimeLine* timeLine);
  void InitializeTrigger(CPDTimeLine* timeLine, unsigned char isMain);

  // User steps: true when something was done.
  bool OnForwardOne(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  bool OnBackwardOne(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  bool OnShapeTrigger(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  bool OnFlushAll(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  bool Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  void Restore(void* context, tagPDRect* rect, CPDTimeLine* timeLine);

  // Per tick, in this order.
  void OnMonitorTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  bool Determine();

  bool IsInAnimating() const { return m_bInAnimating; }
  bool HasAnimationExist(unsigned char forward) const;
  void ResetAnimating(unsigned char bResetChild);
  void FinishAnimating(unsigned char bResetChild);
  void DelayTriggerTick(uint32_t ms);

  // Automatic playing.
  bool StartAutoAnimation(void* context, tagPDRect* rect, uint32_t tick);
  void StopAutoAnimation();
  void OnAutoAnimationTimer(void* context, tagPDRect* rect, uint32_t tick);
  void EnableAutoAnimationTimer(unsigned char on, uint32_t tick);
  uint32_t GetAutoAnimationDuration(unsigned char fromCurrent) const;

  // The animation context.
  void RecordPendEffects(uint32_t tick);
  std::unique_ptr<CPDSequenceStatus> SaveSequenceStatus(uint32_t tick) const;
  void RestoreAnimContext(void* context, tagPDRect* rect, CPDAnimContext* animContext,
                          const CPDSequenceStatus* status, uint32_t tick);

  // Step building and the after-effect actions.
  void BuildInTriggerEffects(CPDEffect* first);
  void SetNextToClickEffectIndex();
  void SetNextToClickEffectIndex(long index);
  void SetPreviousToClickEffectIndex();
  long GetNextToClickEffectIndex() const { return m_nNextToClickEffectIndex; }
  void AddAnimObjects(unsigned char rebuild);
  void RemoveAnimObjects(unsigned char rebuild);
  void SetTriggerTick(uint32_t tick) { m_nTriggerTick = tick; }
  uint32_t GetTriggerTick() const { return m_nTriggerTick; }
  bool AfterEffect(CPDEffect* effect, unsigned char update);
  bool BeforeEffect(CPDEffect* effect, unsigned char update);
  bool RevertEffectforFadedZoom(void* context, tagPDRect* rect, CPDTimeLine* timeLine, CPDEffect* effect);
  void RepeatUntilEndOfSlide(long first, long last, CPDTimeLine* timeLine);
  bool StartAfterPreviousEffect() const;
  void AddOneActiveEffect(CPDEffect* effect);
  void RemoveOneActiveEffect(CPDEffect* effect);
  void FinishAllAnimating();
  const std::vector<CPDEffect*>& GetTriggerEffects() const { return m_aTriggerEffects; }
  const std::vector<CPDEffect*>& GetActiveEffects() const { return m_aActiveEffects; }
  bool IsAutoAnimation() const { return m_bAutoAnimation; }
  bool IsAutoTimerOn() const { return m_bAutoTimerOn; }

 private:
  void ClearEffects();
  // Gives every present effect to the page (set 256) and keeps the ids;
  // an effect the page refuses is deleted and its place left empty.
  void RegisterEffects(CPDWbPage* page, CPDDoc* doc);
  bool IsIndefinite(const CPDEffect* e) const;
  bool IsEndOfSlide(const CPDEffect* e) const;
  long IndexOf(const CPDEffect* e) const;
  long EffectCount() const { return static_cast<long>(m_aEffects.size()); }
  uint32_t Now() const;
  // A click step that starts at effect e.
  void StartStep(CPDEffect* e);
  // The end index that the after-effect actions of the step before effect
  // begin at, or -1.
  long AfterEffectEnd(const CPDEffect* effect) const;
  void StopEndOfSlideEffectsRunning();
  // The end of a step that a click completed or undid.
  void EndStep();
  // The end-of-slide effects up to last go on running, from now.
  void KeepEndOfSlideEffects(long last, CPDTimeLine* timeLine);

  tagPDSequence m_rec;
  std::vector<uint32_t> m_pEffectIDs;
  bool m_bHasIDs = false;
  std::vector<CPDEffect*> m_aEffects;
  CPDTimeLine* m_pTimeLine;
  std::vector<CPDEffect*> m_aActiveEffects;
  std::vector<CPDEffect*> m_aTriggerEffects;
  bool m_bInAnimating = false;
  uint32_t m_nTriggerTick = 0;
  int32_t m_nNextToClickEffectIndex = -1;
  uint16_t m_nFinishedCount = 0;
  uint16_t m_nEndOfSlideCount = 0;
  bool m_bAutoAnimation = false;
  bool m_bAutoTimerOn = false;
  uint32_t m_nAutoTimerTick = static_cast<uint32_t>(-10);
};
