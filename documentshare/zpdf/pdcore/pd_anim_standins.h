// Stand-in for the animation behaviour (type 131) until the behaviour and
// its kinds are written. It keeps the behaviour's record with both stored
// forms, starts, repeats and ends on its timing within its effect's time
// as a behaviour does, and writes down what it was asked into a log the
// test gives it. It has no kind object and changes nothing on its target
// while it animates: each step adds its effect's drawing rectangle to the
// dirty list.
//
// Record: u8, u8 (flags, kept), the timing, u8 kind, u32 kind object id.
// Early form: the flags, the timing body, the kind (kind records are not
// read: none of the kinds exists yet). Current form (one-byte size field):
// the flags, the timing as a nested record, the kind and the kind id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pd_effect.h"
#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_timing.h"

class CPDTimeLine;
class CPDSequence;

struct tagPDAnimationBehavior {
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  tagPDTiming timing;
  uint8_t kind = 0;  // 1 motion ... 8 set; others none
  uint32_t kindID = 0xFFFFFFFFu;
};

class CPDAnimationBehavior : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 131;
  static constexpr unsigned long kEarlySize = 37;

  CPDAnimationBehavior() : CPDAnimationBehavior(nullptr) {}
  explicit CPDAnimationBehavior(CPDEffect* effect);
  ~CPDAnimationBehavior() override = default;
  CPDAnimationBehavior(const CPDAnimationBehavior&) = delete;
  CPDAnimationBehavior& operator=(const CPDAnimationBehavior&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 19 + m_oTiming.GetSerializeSize(); }
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // False when the fixed part is not all there. A kind's own record would
  // follow the kind byte; none can be read yet.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  void SetPDEffect(CPDEffect* effect) { m_pEffect = effect; }
  CPDEffect* GetPDEffect() const { return m_pEffect; }
  tagPDAnimationBehavior& GetPDAnimationBehaviorStru() { return m_rec; }
  void SetPDAnimationBehaviorStru(const tagPDAnimationBehavior& rec) { m_rec = rec; }
  void ResetTiming(const tagPDTiming& timing) { m_rec.timing = timing; }
  void SetAnimUnitIndex(int32_t index) { m_nAnimUnitIndex = index; }
  int32_t GetAnimUnitIndex() const { return m_nAnimUnitIndex; }
  int InitializeObject(CPDDoc& doc);
  CPDAnimationBehavior* Clone(int32_t unit);

  int32_t GetOneDuration();
  int32_t GetTotalDuration();
  int32_t GetTotalRepeatCount();

  bool IsAnimated() const { return m_bAnimated != 0; }
  bool IsInAnimating() const { return m_bInAnimating != 0; }
  bool IsReversing() const { return m_bReversing != 0; }
  uint32_t GetTriggerTick() const { return m_nTriggerTick; }
  void SetTriggerTick(uint32_t tick) { m_nTriggerTick = tick; }
  void DelayTriggerTick(uint32_t ms);
  void SetReverse(unsigned char value, unsigned char toggle);
  bool TimerTrigAnimation(int32_t elapsed);
  bool TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse);
  void OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, int32_t total);
  void Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  void ResetAnimating();
  void FinishAnimating();
  void RestoreAnimContext(int32_t elapsed, uint32_t now);
  void InitializeVisibility(unsigned char visible, CPDTimeLine* timeLine);
  // The effect's own target: the stand-in animates no text unit of its own.
  tagPDAnimObject* GetAnimObject();

  // Every call is appended as "E<effect index> <what>" when a log is
  // given; clones share it.
  void SetLog(std::vector<std::string>* log) { m_pLog = log; }
  // Written in place of "E<effect index>" when set.
  void SetLogName(const std::string& name) { m_sLogName = name; }

 private:
  void Note(const std::string& what);
  int32_t Base();

  tagPDAnimationBehavior m_rec;
  CPDTiming m_oTiming;
  CPDEffect* m_pEffect;
  int32_t m_nAnimUnitIndex = 0;
  uint32_t m_nTriggerTick = 0;
  uint8_t m_bInAnimating = 0;
  uint8_t m_bAnimated = 0;
  int32_t m_nOneDuration = -10;
  int32_t m_nTotalDuration = -10;
  int32_t m_nTotalRepeatCount = -10;
  int32_t m_nRepeatIndex = 0;
  uint8_t m_bReversing = 0;
  std::vector<std::string>* m_pLog = nullptr;
  std::string m_sLogName;
};

// What a scripted effect is: trigger type, delay, one duration, repeat.
struct tagPDEffectTiming {
  uint8_t triggerType = 1;  // 1 and 4 on click, 2 with previous, 3 after previous
  uint32_t delay = 0;
  uint32_t duration = 1000;  // one iteration; tagPDTiming::kIndefinite no end
  int16_t repeatCount = 1;   // -1 until the next click, -2 until the end of the slide
};

// Appends an effect to the sequence at the next index, counted in the
// sequence's record: the timing given at normal speed, one stand-in
// behaviour that lasts one iteration and writes into log when given.
CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect = 0,
                               uint16_t preset = 0, std::vector<std::string>* log = nullptr);
