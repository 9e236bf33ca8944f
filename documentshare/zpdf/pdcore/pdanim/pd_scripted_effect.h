// A scripted effect for tests, fuzz targets and benchmarks that drive
// sequences and the time line without a stored document: a real effect
// with one behaviour that lasts one iteration. The behaviour is a real
// behaviour without a kind object that also writes down what the effect
// asked of it into a log the caller gives, and adds its effect's drawing
// rectangle to the dirty list on each step. It is built directly and is no
// stored type: read back, its record makes a plain behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"

class CPDTimeLine;
class CPDSequence;

class CPDScriptedBehavior : public CPDAnimationBehavior {
 public:
  CPDScriptedBehavior() : CPDScriptedBehavior(nullptr) {}
  explicit CPDScriptedBehavior(CPDEffect* effect) : CPDAnimationBehavior(effect) {}

  int InitializeObject(CPDDocument& doc) override;
  CPDAnimationBehavior* Clone(int32_t unit) override;
  void DelayTriggerTick(uint32_t ms) override;
  bool TimerTrigAnimation(int32_t elapsed) override;
  int OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine) override;
  void Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, int32_t total) override;
  void Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine) override;
  void RestoreAnimContext(int32_t elapsed, uint32_t now) override;
  void InitializeVisibility(unsigned char visible, CPDTimeLine* timeLine) override;

  // Every call is appended as "E<effect index> <what>" when a log is
  // given; clones share it.
  void SetLog(std::vector<std::string>* log) { m_pLog = log; }
  // Written in place of "E<effect index>" when set.
  void SetLogName(const std::string& name) { m_sLogName = name; }

 private:
  void Note(const std::string& what);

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
// sequence's record: the timing given at normal speed, one scripted
// behaviour that lasts one iteration and writes into log when given.
CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect = 0,
                               uint16_t preset = 0, std::vector<std::string>* log = nullptr);
