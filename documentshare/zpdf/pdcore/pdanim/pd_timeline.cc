/*
 * Loads, stores and binds the animation sequences of a page and keeps the lists that playback
 * draws from. The current form carries only sequence ids, which InitializeObject later looks up on
 * the page; the early form carries whole sequences, which InitializeObject or Do_Write registers
 * with the page to obtain ids. Recording those ids is also what passes ownership to the page, so
 * the steps that delete, register and clear depend on their order. During play, effects add dirty
 * rectangles clipped to the page, and the animated objects are kept sorted by z-order with a
 * reference count each.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"

#include <algorithm>
#include <new>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDTimeLine::CPDTimeLine() : m_pAnimContext(std::make_unique<CPDAnimContext>()) {
  SetObjectType(kType);
  SetObjectID(kNoID);
}

// The delegated constructor runs first, so the animation context exists when SetPDWbPage stores
// the page number in it.
CPDTimeLine::CPDTimeLine(CPDWbPage* page) : CPDTimeLine() { SetPDWbPage(page); }

CPDTimeLine::~CPDTimeLine() {
  // The view the timer runs on may be gone by now: only a view the
  // document still shows is asked to stop it.
  if (m_pTimerView != nullptr && m_pTimerView != GetDvWbView()) m_pTimerView = nullptr;
  // The timer goes before the sequences are deleted, since a tick plays them.
  DestroyTimer();
  FinishAnimation();
  ReleaseBackgroundImages();
  DeleteOwnedSequences();
  m_aAnimObjects.clear();
  m_aAnimObjectRefCounts.clear();
  FreeDirtyRects();
}

// Ownership is read from the ids as they stand now, so this must run before they are changed. The
// pointers are dropped in either case; only sequences the time line owns are deleted.
void CPDTimeLine::DeleteOwnedSequences() {
  if (OwnsMainSequence()) delete m_pMainSequence;
  m_pMainSequence = nullptr;
  if (OwnsInteractiveSequences()) {
    for (CPDSequence* s : m_aInteractiveSequences) delete s;
  }
  m_aInteractiveSequences.clear();
}

void CPDTimeLine::SetPDWbPage(CPDWbPage* page) {
  // A null page is ignored and the earlier binding stays.
  if (page == nullptr) return;
  m_pPage = page;
  m_pAnimContext->SetPageNumber(page->GetPageNo());
}

CPDWbPage* CPDTimeLine::GetOwnPage() const {
  if (m_pPage != nullptr) return m_pPage;
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

int CPDTimeLine::SetInterSequenceIDs(const unsigned long* ids, unsigned long n) {
  if (ids == nullptr) return 0;
  // With n 0 the array becomes empty, and the interactive sequences then count as owned by the
  // time line.
  m_pInteractiveSequenceIDs.assign(ids, ids + n);
  m_rec.interactiveCount = static_cast<uint32_t>(n);
  return 1;
}

// ---- stored forms ---------------------------------------------------------

unsigned long CPDTimeLine::GetSerializeSize() {
  unsigned long size = 12;
  if (m_pMainSequence != nullptr) size += m_pMainSequence->GetSerializeSize();
  size += 1;
  for (CPDSequence* s : m_aInteractiveSequences) size += s->GetSerializeSize();
  return size;
}

int CPDTimeLine::InitializeSerialize() {
  // Has to come before the ids are reset: with the ids gone, sequences belonging to the page would
  // look owned and be deleted here.
  DeleteOwnedSequences();
  m_rec.mainSequenceID = kNoID;
  m_pInteractiveSequenceIDs.clear();
  m_rec.interactiveCount = 0;
  return 1;
}

bool CPDTimeLine::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  InitializeSerialize();
  unsigned char head[6];
  if (!ar.ReadExact(head, sizeof head)) return false;
  // Low byte first: 02 01 00 00 gives 258, and four FF bytes give kNoID, meaning no main sequence.
  const auto u32 = [](const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  };
  m_rec.flags = head[0];
  // A single byte, so at most 255 ids follow and the buffer never exceeds 1020 bytes.
  const unsigned long n = head[5];
  // The ids must be in the record; a short one keeps none of them.
  std::vector<unsigned char> raw(4 * n);
  if (!ar.ReadExact(raw.data(), raw.size())) {
    m_rec.mainSequenceID = kNoID;
    return false;
  }
  // Set only after the whole record has been read. From here on a main id other than kNoID marks
  // the main sequence as the page's.
  m_rec.mainSequenceID = u32(head + 1);
  m_rec.interactiveCount = static_cast<uint32_t>(n);
  for (unsigned long i = 0; i < n; ++i) m_pInteractiveSequenceIDs.push_back(u32(raw.data() + 4 * i));
  return true;
}

uint32_t CPDTimeLine::Register(CPDWbPage* page, CPDSequence*& sequence) {
  const unsigned long id = page->AddObject(sequence, kAnimationSet, 0);
  // The page answers 0 for a refusal; it is mapped to kNoID so that the ownership test still sees
  // the sequence as ours.
  if (id == 0) return kNoID;
  // The page may have kept an equal object in place of ours.
  if (auto* kept = dynamic_cast<CPDSequence*>(page->GetObjectByIDandType(id, CPDSequence::kType))) {
    // The parameter is a reference, so the caller's pointer moves on to the object the page really
    // holds.
    sequence = kept;
  }
  return static_cast<uint32_t>(id);
}

// Builds both lists side by side, so that entry i of the ids names sequence i. If the middle one
// of three is refused, two sequences and two ids remain and the count is 2.
void CPDTimeLine::RegisterInteractiveSequences(CPDWbPage* page) {
  std::vector<CPDSequence*> kept;
  std::vector<uint32_t> ids;
  for (CPDSequence* s : m_aInteractiveSequences) {
    const uint32_t id = Register(page, s);
    if (id == kNoID) {
      // Not the page's, and no longer ours once the ids exist.
      delete s;
      continue;
    }
    kept.push_back(s);
    ids.push_back(id);
  }
  // The members are replaced only after the loop; once the id array is filled, the sequences count
  // as the page's.
  m_aInteractiveSequences = kept;
  m_pInteractiveSequenceIDs = ids;
  m_rec.interactiveCount = static_cast<uint32_t>(ids.size());
}

bool CPDTimeLine::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  ar << static_cast<unsigned char>(m_rec.flags);
  CPDWbPage* page = GetOwnPage();
  // The record can name a sequence only by id, so an owned one is registered first. One without
  // effects is not registered and is written as kNoID.
  if (OwnsMainSequence() && m_pMainSequence != nullptr && m_pMainSequence->GetEffectCount() >= 1 &&
      page != nullptr) {
    // After a successful registration the main sequence is no longer owned, so a second write
    // skips this step and reuses the id.
    m_rec.mainSequenceID = Register(page, m_pMainSequence);
  }
  ar << static_cast<unsigned int>(m_rec.mainSequenceID);
  if (OwnsInteractiveSequences() && page != nullptr && !m_aInteractiveSequences.empty()) {
    RegisterInteractiveSequences(page);
  }
  // The count is one byte: no more ids than it can name are written.
  const size_t n = std::min<size_t>(m_pInteractiveSequenceIDs.size(), 255);
  if (n != 0) {
    ar << static_cast<unsigned char>(n);
    for (size_t i = 0; i < n; ++i) ar << static_cast<unsigned int>(m_pInteractiveSequenceIDs[i]);
  } else {
    ar << static_cast<unsigned char>(0);
  }
  return true;
}

bool CPDTimeLine::Do_Read_Early(CPDArchive& ar) {
  InitializeSerialize();
  unsigned char head[4];
  if (!ar.ReadExact(head, sizeof head)) return false;
  m_rec.flags = head[0];
  // Only tested against 0 here, to tell whether a main sequence follows; the nested record is read
  // by the sequence itself.
  const unsigned effects = head[1] | head[2] << 8;
  const unsigned n = head[3];
  // Returns null both when memory runs out and when the nested record cannot be read; a partly
  // read sequence is deleted.
  const auto readOne = [&]() -> CPDSequence* {
    auto* s = new (std::nothrow) CPDSequence(this);
    if (s == nullptr) return nullptr;
    s->SetPDDocument(m_pDocument);
    if (!s->Do_Read_Early(ar)) {
      delete s;
      return nullptr;
    }
    return s;
  };
  if (effects != 0) {
    m_pMainSequence = readOne();
    if (m_pMainSequence == nullptr) return false;
  }
  for (unsigned i = 0; i < n; ++i) {
    CPDSequence* s = readOne();
    // Sequences read so far stay in the list. No ids exist at this point, so they are owned and
    // DeleteOwnedSequences frees them later.
    if (s == nullptr) return false;
    m_aInteractiveSequences.push_back(s);
  }
  return true;
}

bool CPDTimeLine::Do_Write_Early(CPDArchive& ar) {
  // The effects the nested record will hold: an effect the page refused
  // is no longer there.
  const unsigned short effects =
      m_pMainSequence != nullptr ? static_cast<unsigned short>(m_pMainSequence->GetEarlyEffectCount()) : 0;
  const size_t n = std::min<size_t>(m_aInteractiveSequences.size(), 255);
  // The count must equal the number of nested records written below, because the reader takes
  // exactly that many.
  ar << static_cast<unsigned char>(m_rec.flags) << effects << static_cast<unsigned char>(n);
  // A count of 0 also covers a null main sequence, and it tells the reader that no main record
  // follows.
  if (effects != 0 && !m_pMainSequence->Do_Write_Early(ar)) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!m_aInteractiveSequences[i]->Do_Write_Early(ar)) return false;
  }
  return true;
}

// ---- binding --------------------------------------------------------------

CPDSequence* CPDTimeLine::LookUp(CPDWbPage* page, uint32_t id) const {
  if (page == nullptr) return nullptr;
  return dynamic_cast<CPDSequence*>(page->GetObjectByIDandType(id, CPDSequence::kType));
}

// Handles each side by ownership: ids that were read are resolved to the page's sequences, while
// owned sequences are initialized and then registered. Registration leaves ids behind, so a later
// call takes the lookup path.
int CPDTimeLine::InitializeObject(CPDDoc& doc) {
  CPDWbPage* page = GetOwnPage();
  if (!OwnsMainSequence()) {
    // Dropped without deleting, since the page owns it; it stays null if the id no longer
    // resolves.
    m_pMainSequence = nullptr;
    if (CPDSequence* s = LookUp(page, m_rec.mainSequenceID)) {
      s->SetPDTimeLine(this);
      s->InitializeObject(doc);
      m_pMainSequence = s;
    }
  } else if (m_pMainSequence != nullptr && m_pMainSequence->GetEffectCount() >= 1) {
    m_pMainSequence->InitializeObject(doc);
    // If the page refuses, the id remains kNoID and the time line keeps the sequence.
    if (page != nullptr) m_rec.mainSequenceID = Register(page, m_pMainSequence);
  }
  if (!OwnsInteractiveSequences()) {
    if (page != nullptr) {
      // The page's sequences: bound afresh, never twice.
      m_aInteractiveSequences.clear();
      // Ids that do not resolve to a sequence are skipped, so the list can be shorter than the id
      // array.
      for (uint32_t id : m_pInteractiveSequenceIDs) {
        if (CPDSequence* s = LookUp(page, id)) {
          s->SetPDTimeLine(this);
          s->InitializeObject(doc);
          m_aInteractiveSequences.push_back(s);
        }
      }
    }
  } else if (page != nullptr && !m_aInteractiveSequences.empty()) {
    for (CPDSequence* s : m_aInteractiveSequences) s->InitializeObject(doc);
    RegisterInteractiveSequences(page);
  }
  InitializeAnimation();
  return 1;
}

void CPDTimeLine::InitializeAnimation() {
  // A repeated InitializeObject binds the sequences again but must not repeat the repairs and the
  // initial visibility.
  if (m_bAnimationInitialized) return;
  RepairEffectsInformation();
  IntializeExtraBehaviors();
  for (CPDSequence* s : m_aInteractiveSequences) s->InitializeVisibility(this);
  if (m_pMainSequence != nullptr) m_pMainSequence->InitializeVisibility(this);
  m_bAnimationInitialized = true;
}

// The inverse of GetSequenceByGlobalID; -1 for null or a sequence not listed here. The second
// interactive sequence has id 2 beside a main sequence and 1 without one.
long CPDTimeLine::GetGlobalIDBySequence(const CPDSequence* sequence) const {
  if (sequence == nullptr) return -1;
  const long base = m_pMainSequence != nullptr ? 1 : 0;
  if (m_pMainSequence != nullptr && sequence == m_pMainSequence) return 0;
  for (size_t i = 0; i < m_aInteractiveSequences.size(); ++i) {
    if (m_aInteractiveSequences[i] == sequence) return base + static_cast<long>(i);
  }
  return -1;
}

CPDSequence* CPDTimeLine::GetSequenceByGlobalID(unsigned short id) const {
  size_t index = id;
  if (m_pMainSequence != nullptr) {
    if (id == 0) return m_pMainSequence;
    // Id 0 has already returned above, so the subtraction cannot wrap.
    index = id - 1u;
  }
  return index < m_aInteractiveSequences.size() ? m_aInteractiveSequences[index] : nullptr;
}

// ---- dirty rectangles and animated objects --------------------------------

void CPDTimeLine::AddOneDirtyRect(const tagPDRect* rect) {
  // A rectangle without width or height covers nothing to repaint.
  if (rect == nullptr || !IsNotNullRect(rect) || rect->right == rect->left || rect->bottom == rect->top) return;
  CPDWbPage* page = GetOwnPage();
  if (page == nullptr) return;
  const tagPDRect pageRect = page->GetPageRect();
  // On a page spanning 0 to 720, a rectangle from 700 to 760 is recorded as 700 to 720.
  m_aDirtyRects.push_back(RectAnd(rect, &pageRect));
}

void CPDTimeLine::AddOneAnimObject(tagPDAnimObject* object) {
  if (object == nullptr || object->group == nullptr) return;
  const unsigned z = object->group->GetZOrder();
  // Both vectors change at the same index; a count belongs to the object at its own position.
  const auto insert = [&](size_t at) {
    m_aAnimObjects.insert(m_aAnimObjects.begin() + static_cast<long>(at), object);
    m_aAnimObjectRefCounts.insert(m_aAnimObjectRefCounts.begin() + static_cast<long>(at), 1);
  };
  // A record already listed anywhere is counted, never listed twice: a
  // second entry would outlive the record once its owner removed it.
  for (size_t i = 0; i < m_aAnimObjects.size(); ++i) {
    if (IdenticalAnimObject(m_aAnimObjects[i], object)) {
      ++m_aAnimObjectRefCounts[i];
      return;
    }
  }
  // Only a strictly higher object is appended straight away; an equal z-order needs the tie rule
  // below.
  if (m_aAnimObjects.empty() || z > m_aAnimObjects.back()->group->GetZOrder()) {
    insert(m_aAnimObjects.size());
    return;
  }
  // Searches from the top for the first entry that is not above the new one. With z-orders 1, 3, 5
  // and a new 3, it stops at index 1 and inserts at 2, or at 1 for a negative level of the same
  // group.
  for (size_t i = m_aAnimObjects.size(); i-- > 0;) {
    tagPDAnimObject* entry = m_aAnimObjects[i];
    if (z >= entry->group->GetZOrder()) {
      // A whole-object or all-text entry goes before its group's entry.
      insert(entry->group == object->group && object->level < 0 ? i : i + 1);
      return;
    }
  }
  // Every listed entry lies above the new one.
  insert(0);
}

void CPDTimeLine::RemoveOneAnimObject(tagPDAnimObject* object) {
  if (object == nullptr || object->group == nullptr) return;
  for (size_t i = 0; i < m_aAnimObjects.size(); ++i) {
    if (!IdenticalAnimObject(m_aAnimObjects[i], object)) continue;
    // Undoes one AddOneAnimObject: an object added twice stays listed until it has been removed
    // twice. An object that is not listed is ignored.
    if (--m_aAnimObjectRefCounts[i] == 0) {
      m_aAnimObjects.erase(m_aAnimObjects.begin() + static_cast<long>(i));
      m_aAnimObjectRefCounts.erase(m_aAnimObjectRefCounts.begin() + static_cast<long>(i));
    }
    return;
  }
}

bool CPDTimeLine::IsAnimatingObject(const tagPDAnimObject* object) const {
  return GetAnimObjectRefCount(object) != 0;
}

// 0 means not listed, because an entry is erased as soon as its count reaches 0; IsAnimatingObject
// relies on this.
unsigned short CPDTimeLine::GetAnimObjectRefCount(const tagPDAnimObject* object) const {
  for (size_t i = 0; i < m_aAnimObjects.size(); ++i) {
    if (IdenticalAnimObject(m_aAnimObjects[i], object)) return m_aAnimObjectRefCounts[i];
  }
  return 0;
}
