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

#include "documentshare/zpdf/pdcore/pd_anim_context.h"
#include "documentshare/zpdf/pdcore/pd_anim_standins.h"
#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDWbPage;
class CDvWbView;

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

 private:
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
};
