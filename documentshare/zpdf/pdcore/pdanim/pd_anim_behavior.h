// One behaviour of an effect (object type 131): its own timing and one kind
// object (motion, colour, scale, rotation, command, ...) that changes the
// animated object. The effect's timers ask it when it starts and when an
// iteration ends; on every animation tick it turns elapsed time into a
// progress value and hands that, with the part of the shape group it
// animates, to its kind object.
//
// Early form (no header): u8 first flag, u8 second flag, 34-byte timing,
// u8 kind, then the kind object's early record for a kind with an object.
// Current form: a header with a one-byte size field, u8 first flag, u8
// second flag, the timing as a nested record, u8 kind, u32 kind object id
// (the kind object is a record of its own in the page's animation set).
//
// Ownership of the kind object follows its id: while the id is -1 the
// behaviour owns it; once the page's object table has taken it the page
// owns it and the behaviour only refers to it. All on the timeline's
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timing.h"

class CPDEffect;
class CPDTimeLine;
class CPDWbPage;
struct tagPDRect;

// Behaviour kinds and the object type of each kind's class.
enum : uint8_t {
  PDBEHAVIOR_MOTION = 1,
  PDBEHAVIOR_COLOR = 2,
  PDBEHAVIOR_SCALE = 3,
  PDBEHAVIOR_ROTATION = 4,
  PDBEHAVIOR_PROPERTY = 5,
  PDBEHAVIOR_COMMAND = 6,
  PDBEHAVIOR_FILTER = 7,
  PDBEHAVIOR_SET = 8,
};
inline bool PDIsBehaviorKind(uint8_t kind) { return kind >= 1 && kind <= 8; }
inline unsigned short PDBehaviorKindType(uint8_t kind) { return static_cast<unsigned short>(131 + kind); }

struct tagPDAnimationBehavior {
  uint8_t firstFlag = 0;   // carried unchanged
  uint8_t secondFlag = 0;  // carried unchanged
  tagPDTiming timing;
  uint8_t kind = 0;
  uint32_t kindObjectID = 0xFFFFFFFFu;  // -1: none assigned
};

class CPDAnimationBehavior : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 131;
  static constexpr uint32_t kNoID = 0xFFFFFFFFu;

  CPDAnimationBehavior();
  explicit CPDAnimationBehavior(CPDEffect* effect);
  ~CPDAnimationBehavior() override;
  CPDAnimationBehavior(const CPDAnimationBehavior&) = delete;
  CPDAnimationBehavior& operator=(const CPDAnimationBehavior&) = delete;

  // ---- stored forms ----
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override;
  bool IntializeIDObject(CPDDocument& doc) override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // False after the kind byte for a kind without an object class; the
  // behaviour is kept and does nothing.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  static unsigned short GetType() { return kType; }

  // ---- binding ----
  void SetPDEffect(CPDEffect* effect) { m_pEffect = effect; }
  CPDEffect* GetPDEffect() const { return m_pEffect; }
  // Takes ownership while the kind object id is -1 (a page-owned object
  // must be bound through InitializeObject instead).
  void SetBehaviorEffect(CPDIDObject* kindObject);
  CPDIDObject* GetBehaviorEffect() const { return m_pBehaviorEffect; }
  void SetPDAnimationBehaviorStru(const tagPDAnimationBehavior& rec) { m_rec = rec; }
  tagPDAnimationBehavior& GetPDAnimationBehaviorStru() { return m_rec; }
  void SetAnimUnitIndex(int32_t index) { m_nAnimUnitIndex = index; }
  int32_t GetAnimUnitIndex() const { return m_nAnimUnitIndex; }
  void ResetTiming(const tagPDTiming& timing) { m_rec.timing = timing; }
  // After loading: hands an own kind object to the page (id -1) or looks
  // the page's one up by id and kind type. Returns 1.
  virtual int InitializeObject(CPDDocument& doc);
  // The owning effect's page, else the document's current page.
  CPDWbPage* GetOwnPage();
  // A behaviour for text unit index with a copy of the record (kind object
  // id -1) and its own copy of the kind object; null when it cannot be made.
  virtual CPDAnimationBehavior* Clone(int32_t index);

  // ---- timing, cached on first use (never cleared) ----
  int32_t GetOneDuration();
  int32_t GetTotalDuration();
  int32_t GetTotalRepeatCount();

  // ---- state ----
  bool IsAnimated() const { return m_bAnimated != 0; }
  bool IsInAnimating() const { return m_bInAnimating != 0; }
  bool IsReversing() const { return m_bReversing != 0; }
  int32_t GetRepeatIndex() const { return m_nRepeatIndex; }
  uint32_t GetTriggerTick() const { return m_nTriggerTick; }
  void SetTriggerTick(uint32_t tick) { m_nTriggerTick = tick; }
  virtual void DelayTriggerTick(uint32_t ms) { m_nTriggerTick += ms; }
  void SetReverse(unsigned char value, unsigned char toggle);

  // ---- driven by the effect ----
  // Virtual so that a test behaviour can record the effect's calls.
  virtual bool TimerTrigAnimation(int32_t elapsed);
  bool TimerEndAnimation(int32_t elapsed, unsigned char& restart, unsigned char& reverse);
  virtual int OnAnimateTimer(void* context, uint32_t tick, tagPDRect* rect, CPDTimeLine* timeLine);
  int Animate(void* context, float progress, tagPDRect* rect, CPDTimeLine* timeLine);
  virtual void Flush(void* context, tagPDRect* rect, CPDTimeLine* timeLine, int32_t total);
  virtual void Revert(void* context, tagPDRect* rect, CPDTimeLine* timeLine);
  void ResetAnimating();
  void FinishAnimating();
  virtual void RestoreAnimContext(int32_t elapsed, uint32_t now);
  virtual void InitializeVisibility(unsigned char visible, CPDTimeLine* timeLine);
  // The part of the effect's group this behaviour animates, built on the
  // first request from the effect's target and build settings and kept
  // until released.
  tagPDAnimObject* GetAnimObject();
  void ReleaseAnimObject() { m_pAnimObject.reset(); }

 private:
  // Forgets the kind object, deleting it when owned.
  void DropKindObject();
  // Gives an owned kind object to the page's animation set.
  void HandKindObjectToPage(CPDWbPage* page);
  CPDShapeGroup* TargetGroup();

  tagPDAnimationBehavior m_rec;
  CPDTiming m_oTiming{m_rec.timing};
  CPDIDObject* m_pBehaviorEffect = nullptr;
  // Set while the behaviour owns m_pBehaviorEffect.
  std::unique_ptr<CPDIDObject> m_pOwnedKind;
  CPDEffect* m_pEffect = nullptr;
  int32_t m_nAnimUnitIndex = 0;
  std::unique_ptr<tagPDAnimObject> m_pAnimObject;
  uint32_t m_nTriggerTick = 0;
  unsigned char m_bInAnimating = 0;
  unsigned char m_bAnimated = 0;
  int32_t m_nOneDuration = -10;
  int32_t m_nTotalDuration = -10;
  int32_t m_nTotalRepeatCount = -10;
  int32_t m_nRepeatIndex = 0;
  unsigned char m_bReversing = 0;
};

// Status bits a behaviour keeps on its target's group.
enum : uint8_t {
  PDANIM_STATUS_RUNNING = 0x08,
  PDANIM_STATUS_DONE = 0x10,
};

// Registers the behaviour (131) and the kind classes written so far (132
// to 135, 137) with the object factory.
void PDRegisterAnimationBehaviors();
