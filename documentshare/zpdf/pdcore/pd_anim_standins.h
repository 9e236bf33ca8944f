// Stand-in for the animation effect (type 130) until the effect, timing and
// behaviour classes are written. It is scripted: a trigger type, a delay,
// one duration and a repeat count, with the fields the sequences and the
// time line's repair read. It starts, repeats and ends on the ticks as an
// effect does, records its status with the time line on completion and
// undo, keeps its dim or hide state, and writes down what it was asked
// into a log the test gives it.
//
// Record body, both forms (the current form after the usual header):
// u8 trigger type, u32 delay, u32 duration, i16 repeat count, u16 effect
// index, u16 preset, u32 target id, i16 paragraph, u8 shape included, u8
// paragraph level, u8 iteration unit, u8 after-effect action, u16 text
// unit count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDTimeLine;
class CPDSequence;

struct tagPDEffectTiming {
  uint8_t triggerType = 1;  // 1 and 4 on click, 2 with previous, 3 after previous
  uint32_t delay = 0;
  uint32_t duration = 1000;  // one iteration; 1048575000 indefinite
  int16_t repeatCount = 1;   // -1 until the next click, -2 until the end of the slide
};

struct tagPDEffect {
  tagPDEffectTiming timing;
  uint16_t effectIndex = 0;
  uint16_t presetID = 0;
  uint32_t targetID = 0;
  int16_t paragraph = 0;  // 0 the whole object, else counted from 1
  uint8_t shapeIncluded = 0;
  uint8_t paragraphLevel = 0;
  uint8_t iterateType = 0;
  uint8_t afterEffect = 0;  // 1 dim, 2 hide at the end, 3 hide at the next step
  uint16_t unitCount = 0;
  // The group whose click starts an interactive sequence; kept in memory
  // only, the stand-in's record does not carry it.
  uint32_t triggerID = 0;
  tagPDColor dimColor{};  // not stored in the scripted record
  uint8_t exitEffect = 0;  // not stored in the scripted record
};

class CPDEffect : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 130;
  static constexpr unsigned long kBodySize = 27;
  static constexpr uint32_t kIndefinite = 1048575000u;

  explicit CPDEffect(CPDSequence* sequence = nullptr) : m_pSequence(sequence) { SetObjectType(kType); }
  ~CPDEffect() override;
  CPDEffect(const CPDEffect&) = delete;
  CPDEffect& operator=(const CPDEffect&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  unsigned long GetSerializeSize() override { return 12 + kBodySize; }

  tagPDEffect& GetPDEffectStru() { return m_rec; }
  const tagPDEffect& GetPDEffectStru() const { return m_rec; }
  void SetPDSequence(CPDSequence* sequence) { m_pSequence = sequence; }
  CPDSequence* GetPDSequence() const { return m_pSequence; }

  bool IsTriggeredOnClick() const { return m_rec.timing.triggerType == 1 || m_rec.timing.triggerType == 4; }
  bool IsTriggeredWithPrevious() const { return m_rec.timing.triggerType == 2; }
  bool IsTriggeredAfterPrevious() const { return m_rec.timing.triggerType == 3; }
  // Motion paths (presets 86 to 149); the scripted effect has no
  // behaviours, so a lone motion behaviour does not make one yet.
  bool IsMotionEffect() const { return m_rec.presetID >= 86 && m_rec.presetID <= 149; }
  // Whether the target shows before the effect plays: not for an entrance.
  bool IsInitialVisible() const;
  bool IsBelongtoMainSequence() const;
  // A with-previous or after-previous effect of the main sequence with no
  // click effect at or before it: it plays when the page's animation starts.
  bool IsInInitialTrigger() const;
  bool IsAnimated() const { return m_bAnimated; }
  bool IsInAnimating() const { return m_bInAnimating; }
  uint32_t GetTriggerTick() const { return m_nTriggerTick; }
  uint32_t GetTotalDuration(unsigned char finite) const;
  unsigned long GetAnimUnitCount() const { return m_rec.unitCount; }
  void CreateExtraBehaviors() { Note("extra"); }

  int InitializeObject(CPDDoc& doc);
  void InitializeVisibility(CPDTimeLine* timeLine);
  bool TimerTrigAnimation(int32_t elapsed);
  bool TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse);
  void SetTriggerTick(uint32_t tick);
  void DelayTriggerTick(uint32_t ms);
  void SetReverse(unsigned char value, unsigned char toggle);
  void OnMonitorTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  void Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char);
  void Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine, unsigned char);
  void ResetAnimating(unsigned char bResetChild);
  bool Dim(CPDTimeLine* timeLine);
  bool UnDim(CPDTimeLine* timeLine);
  bool Hide(CPDTimeLine* timeLine);
  bool UnHide(CPDTimeLine* timeLine);
  bool IsDimmedOrHidden() const { return m_bDimmedOrHidden; }
  void AddAnimObjects(CPDTimeLine* timeLine);
  void RemoveAnimObjects(CPDTimeLine* timeLine);
  // The effect's own target, made on first request and kept: the group
  // named by targetID on the time line's page (the document's current page
  // only when the time line has none), at the level the build settings
  // give; the whole object for a group of several shapes or without text.
  // Null for target id -1.
  tagPDAnimObject* GetAnimObject();
  void ReleaseAnimObject() { m_pAnimObject.reset(); }
  // The target group's current drawing rectangle; without one, the area
  // the script redraws while it runs.
  tagPDRect GetCurDrawingRect();
  void SetCurDrawingRect(const tagPDRect& rect) { m_drawingRect = rect; }
  bool IsReversing() const { return m_bReversing; }

  // Every call is appended as "E<index> <what>" when a log is given.
  void SetLog(std::vector<std::string>* log) { m_pLog = log; }

 private:
  bool ReadBody(CPDArchive& ar);
  void WriteBody(CPDArchive& ar);
  void Note(const std::string& what);
  void FreeSavedColors();
  void AddTargetRect(CPDTimeLine* timeLine);

  tagPDEffect m_rec;
  CPDSequence* m_pSequence;
  bool m_bInAnimating = false;
  bool m_bAnimated = false;
  bool m_bReversing = false;
  bool m_bDimmedOrHidden = false;
  uint32_t m_nTriggerTick = 0;
  uint32_t m_nRepeatIndex = 0;
  tagPDAnimObject m_object{nullptr, -1, -10, -10, -10};  // what the script adds to the time line
  std::unique_ptr<tagPDAnimObject> m_pAnimObject;
  // Colours Dim saved (3 bytes each, PDAllocMem).
  tagPDColor* m_pSavedColors = nullptr;
  uint32_t m_nSavedColorCount = 0;
  tagPDRect m_drawingRect{};
  std::vector<std::string>* m_pLog = nullptr;
};

// Appends a scripted effect of the document's to the sequence, at the next
// index, counted in the sequence's record; it writes into log when given.
CPDEffect* PDAddScriptedEffect(CPDSequence* sequence, const tagPDEffectTiming& timing, uint8_t afterEffect = 0,
                               uint16_t preset = 0, std::vector<std::string>* log = nullptr);
