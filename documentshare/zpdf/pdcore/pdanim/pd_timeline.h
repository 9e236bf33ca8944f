// The animation time line of one page (type 128): its main sequence and its
// interactive sequences, and the service point the sequences use while they
// play: the dirty rectangles still to repaint, the z-ordered animated
// objects and the page's animation context.
//
// Current record (header with a 4-byte size field): u8 flags, u32 main
// sequence id (-1 none), u8 n, n u32 interactive sequence ids. The
// sequences are objects of the page (set 256), bound after the page has
// read all its objects (InitializeObject).
// Early record, no header, sequences nested whole: u8 flags, u16 main
// sequence effect count (0: no main sequence follows), u8 n, the main
// sequence, then n interactive sequences.
//
// Ownership: the time line owns its main sequence while the main id is -1,
// and its interactive sequences while it has no id array; otherwise they
// belong to the page's object tables. Animated-object records belong to
// the effects that made them; the time line only refers to them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"

class CPDWbPage;
class CPDView;
class GraphicContext;

struct tagPDTimeLine {
  uint32_t flags = 0;               // low byte stored; carried, never read
  uint32_t mainSequenceID = 0xFFFFFFFFu;
  uint32_t interactiveCount = 0;    // low byte stored
};

class CPDTimeLine : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 128;
  static constexpr uint32_t kNoID = 0xFFFFFFFFu;
  static constexpr unsigned long kAnimationSet = 256;

  CPDTimeLine();
  explicit CPDTimeLine(CPDWbPage* page);
  ~CPDTimeLine() override;
  CPDTimeLine(const CPDTimeLine&) = delete;
  CPDTimeLine& operator=(const CPDTimeLine&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // The early record has no header: the page calls these directly.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  // Page and sequences.
  void SetPDWbPage(CPDWbPage* page);
  CPDWbPage* GetPDWbPage() const { return m_pPage; }
  // The bound page, else the document's current page.
  CPDWbPage* GetOwnPage() const;
  CPDSequence* GetMainSequence() const { return m_pMainSequence; }
  void SetMainSequence(CPDSequence* sequence) { m_pMainSequence = sequence; }
  CPDSequence* GetInteractiveSequenceAt(unsigned char index) const {
    return index < m_aInteractiveSequences.size() ? m_aInteractiveSequences[index] : nullptr;
  }
  unsigned long GetInteractiveSequenceCount() const { return m_aInteractiveSequences.size(); }
  void AddInteractiveSequence(CPDSequence* sequence) {
    if (sequence != nullptr) m_aInteractiveSequences.push_back(sequence);
  }
  const tagPDTimeLine& GetPDTimeLineStru() const { return m_rec; }
  void SetPDTimeLineStru(const tagPDTimeLine& rec) { m_rec = rec; }
  CPDAnimContext* GetAnimContect() const { return m_pAnimContext.get(); }
  std::vector<tagPDAnimObject*> GetAnimObjects() const { return m_aAnimObjects; }
  // The interactive sequence ids, null when there is no id array.
  const uint32_t* GetInterSequenceIDs() const {
    return m_pInteractiveSequenceIDs.empty() ? nullptr : m_pInteractiveSequenceIDs.data();
  }
  // Replaces the id array with a copy of n ids; 0 when none are given.
  int SetInterSequenceIDs(const unsigned long* ids, unsigned long n);

  // Reading and binding.
  int InitializeSerialize();
  // Resolves the sequence ids on the page, or registers owned sequences
  // with it, then prepares the animation once.
  int InitializeObject(CPDDoc& doc);
  void InitializeAnimation();
  bool IsAnimationInitialized() const { return m_bAnimationInitialized; }
  void InitializeDrawingObjects(const std::vector<CPDShapeGroup*>& groups) { m_aDrawingObjects = groups; }

  // Global sequence ids: with a main sequence it is 0 and interactive
  // sequence k - 1 is k; without one interactive sequence k is k.
  long GetGlobalIDBySequence(const CPDSequence* sequence) const;
  CPDSequence* GetSequenceByGlobalID(unsigned short id) const;

  // Dirty rectangles, clipped to the page; empty ones are ignored.
  void AddOneDirtyRect(const tagPDRect* rect);
  void FreeDirtyRects() { m_aDirtyRects.clear(); }
  const std::vector<tagPDRect>& GetDirtyRects() const { return m_aDirtyRects; }

  // Animated objects in ascending z-order of their groups, each with a
  // reference count.
  void AddOneAnimObject(tagPDAnimObject* object);
  void RemoveOneAnimObject(tagPDAnimObject* object);
  bool IsAnimatingObject(const tagPDAnimObject* object) const;
  unsigned short GetAnimObjectRefCount(const tagPDAnimObject* object) const;

  // ---- playback (pd_timeline_play.cc) ----
  static constexpr unsigned long kTimerID = 200001;
  static constexpr unsigned long kTimerPeriodMs = 30;
  // The current view of the page's document when it is a page view.
  CPDView* GetDvWbView() const;
  unsigned char CreateTimer();
  void DestroyTimer();
  unsigned long GetTimerID() const { return m_nTimerID; }
  CPDView* GetTimerView() const { return m_pTimerView; }
  // One tick: auto, monitor, animate, Animate, Determine, with one tick
  // count for the first three.
  int OnTimer(tagPDRect* rect);
  void OnAutoAnimationTimer(tagPDRect* rect, uint32_t tick);
  int OnMonitorTimer(tagPDRect* rect, uint32_t tick);
  int OnAnimateTimer(tagPDRect* rect, uint32_t tick);
  int Determine();
  void InitializeTrigger();

  // User steps: whether something was started.
  bool OnForwardOne(tagPDRect* rect);
  bool OnBackwardOne(tagPDRect* rect);
  bool OnShapeTrigger(tagPDRect* rect, CPDSequence* interactive);
  bool OnFlushAll(tagPDRect* rect);

  bool StartAutoAnimation(tagPDRect* rect, unsigned long value);
  void StopAutoAnimation();
  int32_t GetAutoAnimationState() const { return m_nAutoAnimationState; }
  uint32_t GetAutoAnimationDuration(unsigned char fromCurrent) const;
  // Passed on to the page's automatic advance; kept until the page has one.
  void AdjustAdvanceRemaining(unsigned long ms) { m_dwAdvanceRemaining = ms; }
  unsigned long GetAdvanceRemaining() const { return m_dwAdvanceRemaining; }

  void FreezeAnimation(unsigned char bReleaseAnimationResource);
  void MeltAnimation(unsigned char bRebuildAnimationResource);
  uint32_t GetFrozenTick() const { return m_dwFrozenTick; }
  void DelayTriggerTick(uint32_t ms);
  void ResetAnimating(unsigned char bResetChild);
  void FinishAnimating(unsigned char bFinishChild);

  // The time line's clock: the run loop's, set back while events taken in
  // late are played at their own times.
  uint32_t Now() const;
  // The ticks that reach the time line: one at tick, and one every period.
  struct TickGrid {
    uint32_t tick = 0;
    uint32_t period = kTimerPeriodMs;
  };
  // The most ticks played between two events, or after the last one: an
  // effect still running after them takes one step to the last tick.
  static constexpr int kMaxCatchUpTicks = 400;
  // Plays the events in order, each at its tick, with the ticks of the
  // grid that fell between them and since: the page stands as it would had
  // it taken each event in at its time. Whether the last tick played was
  // one at now.
  bool PlayDatedEvents(const std::vector<PDDatedAnimEvent>& events, tagPDRect* rect, TickGrid grid);

  bool IsInAnimating() const;
  bool IsMainSequenceAnimating() const { return IsInAnimating(); }
  bool IsInteractiveSequenceAnimating() const;
  // No effect running and no automatic play: a tick has nothing to do.
  bool IsIdle() const { return !IsInAnimating() && !IsInteractiveSequenceAnimating() && m_nAutoAnimationState < 0; }
  bool HasAnimationExist(unsigned char kind) const;

  // ---- animation events and context (pd_timeline_play.cc) ----
  int OnAnimEventSend(unsigned char type, const CPDAnimContext* context, unsigned long value);
  int OnAnimEventReceive(unsigned char type, const CPDAnimContext* context, tagPDRect* rect, unsigned long value);
  void OnAnimEventForwardOne(const CPDAnimContext* context, tagPDRect* rect);
  void OnAnimEventBackwardOne(const CPDAnimContext* context, tagPDRect* rect);
  void OnAnimEventShapeTrigger(const CPDAnimContext* context, tagPDRect* rect, long globalId);
  void OnAnimEventFlushAll(const CPDAnimContext* context, tagPDRect* rect);
  void OnAnimEventClearAnimContext(unsigned long pageNumber);
  void OnAnimEventRestoreAnimContext(const CPDAnimContext* context, tagPDRect* rect, unsigned char value);
  void RecordEffectStatus(CPDEffect* effect, CPDSequence* sequence, unsigned char kind, unsigned long elapsed);
  void RecordSequenceStatus(CPDSequence* sequence, long nextIndex, unsigned long elapsed);
  CPDAnimContext* SaveAnimContext();
  void RestoreAnimContext(const CPDAnimContext* context, tagPDRect* rect);
  void FlushEffectsStatus(CPDAnimContext* context, tagPDRect* rect);
  void RevertEffectsStatus(CPDAnimContext* context, tagPDRect* rect);
  // The page keeps the context in its document.
  void SetAnimContext(const CPDAnimContext* context);

  // ---- drawing (pd_timeline_draw.cc) ----
  // The images and contexts frames are composed with, made for the
  // document's current view: the background (the page without what is
  // animated), the off-screen frame, the view's screen and a scratch pair
  // for rebuilding the background.
  void PrepareAnimation();
  void FinishAnimation();
  bool IsAnimationPrepared() const { return m_bAnimationPrepared; }
  bool HasOffscreenGC() const { return m_hOffscreenGC != nullptr; }
  // The timeline keeps its own reference to every image it is given; the
  // caller keeps its own.
  void SetRealBackgroundBitmap(unsigned long image);
  void SetBackgroundBitmap(unsigned long image, unsigned char rebuild);
  void SetBackgroundBitmapForQS(unsigned long image);
  // The off-screen image a quick-start effect set draws over.
  unsigned long GetOffScreenBitmapForQS() const { return m_hOffscreenBitmap; }
  unsigned long GetRealBackgroundBitmap() const { return m_hRealBackgroundBitmap; }
  unsigned long GetBackgroundBitmap() const { return m_hBackgroundBitmap; }
  unsigned long GetOffscreenBitmap() const { return m_hOffscreenBitmap; }
  GraphicContext* GetOffscreenGC() const { return m_hOffscreenGC; }
  GraphicContext* GetBackgroundGC() const { return m_hBackgroundGC; }
  GraphicContext* GetScreenGC() const { return m_hScreenGC; }
  void ExtractOffScreeBitMap();
  void RestoreOffScreeBitMap(unsigned long image);
  // The drawing step of every tick: restore the dirty rectangles from the
  // background, draw what is animated and what lies above it, the
  // annotations, and copy the dirty rectangles to the screen.
  void Animate();
  void DrawAllAnimObjects();
  void DrawAnnotation();
  void RebuildBackground(std::vector<void*>* unused = nullptr);
  // With a rectangle that one rectangle, with none every dirty rectangle.
  void UpdateOffscreenFromBackground(tagPDRect* rect);
  void UpdateBackgroundFromOffscreen(tagPDRect* rect);
  void UpdateScreenFromOffscreen(tagPDRect* rect, unsigned char fromImage);
  void UpdateScreenFromBackground(tagPDRect* rect);
  // Repaints the sequences ask for after undoing or completing effects.
  void UpdateDirty();
  void RestoreDisplay();
  // Dirty rectangles are copied as recorded, never merged.
  void CombineRectangles() {}
  int SendSnapshot();
  void UpdateSnapshot();
  void UpdateSnapshotForAnimation(unsigned long image);
  int InitializeSnapshot() { return 1; }
  int DestroySnapshot() { return 1; }
  int BuildSnapshot(unsigned long) { return 1; }
  int SnapshotCaptureStart() { return 1; }
  int UpdateSnapshotFromOffscreen(tagPDRect*, unsigned long) { return 1; }

  // Old effect records: paragraph build levels and shape-included flags.
  void RepairEffectsInformation();
  bool HasAnotherEffectWithSameID(const CPDEffect* effect) const;
  bool NeedToRepairAnimateBackGround(const CPDEffect* effect, long index) const;
  void IntializeExtraBehaviors();

 private:
  void* OffscreenHandle() { return &m_hOffscreenGC; }
  // One tick, its frame drawn or left to a later one.
  void Tick(tagPDRect* rect, bool draw);
  void RenewScreenGC();
  void ReleaseBackgroundImages();
  // Copies between two of the contexts: the one rectangle with margin 0,
  // or every dirty rectangle with the margin given.
  void Copy(GraphicContext** to, unsigned long toImage, GraphicContext** from, unsigned long fromImage,
            tagPDRect* rect, long margin);
  bool ContextDiffers(const CPDAnimContext* received) const;
  void Align(const CPDAnimContext* received, tagPDRect* rect);
  std::vector<CPDSequence*> AllSequences() const;
  bool OwnsMainSequence() const { return m_rec.mainSequenceID == kNoID; }
  bool OwnsInteractiveSequences() const { return m_pInteractiveSequenceIDs.empty(); }
  void DeleteOwnedSequences();
  // Registers with the page; the id, or kNoID when the page refused it
  // (the sequence then stays ours). sequence may be replaced by the page's
  // equal object.
  uint32_t Register(CPDWbPage* page, CPDSequence*& sequence);
  void RegisterInteractiveSequences(CPDWbPage* page);
  CPDSequence* LookUp(CPDWbPage* page, uint32_t id) const;

  tagPDTimeLine m_rec;
  std::vector<uint32_t> m_pInteractiveSequenceIDs;
  CPDSequence* m_pMainSequence = nullptr;
  std::vector<CPDSequence*> m_aInteractiveSequences;
  CPDWbPage* m_pPage = nullptr;
  std::vector<CPDShapeGroup*> m_aDrawingObjects;
  std::vector<tagPDAnimObject*> m_aAnimObjects;
  std::vector<uint16_t> m_aAnimObjectRefCounts;
  std::vector<tagPDRect> m_aDirtyRects;
  bool m_bAnimationInitialized = false;
  std::unique_ptr<CPDAnimContext> m_pAnimContext;
  int32_t m_nAutoAnimationState = -10;
  unsigned long m_nTimerID = 0;
  CPDView* m_pTimerView = nullptr;
  uint32_t m_dwFrozenTick = 0;
  uint32_t m_nClockLag = 0;
  unsigned long m_dwAdvanceRemaining = 0;
  // Image handles are the timeline's own references (0 for none).
  unsigned long m_hRealBackgroundBitmap = 0;
  unsigned long m_hBackgroundBitmap = 0;
  GraphicContext* m_hBackgroundGC = nullptr;
  GraphicContext* m_hOffscreenGC = nullptr;
  unsigned long m_hOffscreenBitmap = 0;
  unsigned long m_hOffscreenOldObject = 0;
  GraphicContext* m_hScreenGC = nullptr;
  GraphicContext* m_hTempGC = nullptr;
  unsigned long m_hTempBitmap = 0;
  bool m_bAnimationPrepared = false;
};
