// The effect's record, its stored forms, its behaviours' binding and
// ownership, its target and its text units. Playing is in
// pd_effect_play.cc.
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"

#include <algorithm>
#include <new>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned long kAnimationSet = 256;

// Low byte first, whatever the machine's own byte order: 34 12 gives 0x1234.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Behaviours bind to the document; the effect is handed the base.
void InitializeBehavior(CPDAnimationBehavior* b, CPDDoc& doc) {
  // A doc that is not a CPDDocument leaves the behaviour uninitialized, without an error.
  if (auto* document = dynamic_cast<CPDDocument*>(&doc)) b->InitializeObject(*document);
}

}  // namespace

CPDEffect::CPDEffect() : CPDEffect(nullptr) {}

// The three faces work on the record's own fields, so a value read through m_oTiming is at once in
// m_rec.timing, and assigning m_rec as a whole changes what the faces see.
CPDEffect::CPDEffect(CPDSequence* sequence)
    : m_oTiming(m_rec.timing),
      m_oParameters(m_rec.parameters),
      m_oInformation(m_rec.information),
      m_pSequence(sequence) {
  SetObjectType(kType);
  SetObjectID(0xFFFFFFFFu);
}

// The active list holds plain pointers into the other two lists, so it is emptied before they go.
// ClearBehaviors decides by m_pBehaviorIDs whether to delete, which is why the ids must still be
// in place when it runs.
CPDEffect::~CPDEffect() {
  m_aActiveBehaviors.clear();
  ClearBehaviors();
  m_pAnimObject.reset();
  DestroyExtraBehaviors();
  FreeSavedColors();
}

// Deletes the behaviours only while no ids exist; with ids the page's table owns them and just the
// pointers are dropped. A null entry needs no check, since deleting null does nothing.
void CPDEffect::ClearBehaviors() {
  if (OwnsBehaviors()) {
    for (CPDAnimationBehavior* b : m_aBehaviors) delete b;
  }
  m_aBehaviors.clear();
}

bool CPDEffect::IntializeIDObject(CPDDocument& doc) {
  m_oTiming.SetPDDocument(&doc);
  m_oParameters.SetPDDocument(&doc);
  m_oInformation.SetPDDocument(&doc);
  return true;
}

// The sequence's page wins; the document's current page is only a fallback for an effect without a
// sequence or whose sequence has no page.
CPDWbPage* CPDEffect::GetOwnPage() const {
  CPDWbPage* page = m_pSequence != nullptr ? m_pSequence->GetOwnPage() : nullptr;
  if (page == nullptr && m_pDocument != nullptr) page = m_pDocument->GetCurrentPage();
  return page;
}

bool CPDEffect::IsBelongtoMainSequence() const {
  return m_pSequence != nullptr && m_pSequence->GetPDTimeLine() != nullptr &&
         m_pSequence->GetPDTimeLine()->GetMainSequence() == m_pSequence;
}

CPDAnimationBehavior* CPDEffect::GetBehaviorAt(uint16_t i) const {
  if (m_aBehaviors.empty() || m_aBehaviors.front() == nullptr || i >= m_aBehaviors.size()) return nullptr;
  return m_aBehaviors[i];
}

void CPDEffect::AddBehavior(CPDAnimationBehavior* behavior) {
  if (behavior != nullptr) m_aBehaviors.push_back(behavior);
}

// Storing ids, even a count of 0, ends the effect's ownership of the behaviours in its list. The
// record's behaviorCount is not touched, and InitializeObject binds no more than the smaller of
// the two counts.
bool CPDEffect::SetBehaviorIDs(const uint32_t* ids, unsigned long count) {
  if (ids == nullptr) return false;
  auto copy = std::unique_ptr<std::vector<uint32_t>>(new (std::nothrow) std::vector<uint32_t>());
  if (copy == nullptr) return false;
  copy->assign(ids, ids + count);
  m_pBehaviorIDs = std::move(copy);
  return true;
}

// ---- binding ----------------------------------------------------------------

void CPDEffect::RegisterBehaviors(CPDWbPage* page, CPDDoc* doc) {
  // Ids and kept behaviours are built side by side, so entry i of both lists means the same
  // behaviour. A null keeps its place with an all-ones id: A, null, B registered as 7 and 9 gives
  // 7, 0xFFFFFFFF, 9.
  auto ids = std::make_unique<std::vector<uint32_t>>();
  std::vector<CPDAnimationBehavior*> kept;
  for (CPDAnimationBehavior* b : m_aBehaviors) {
    if (b == nullptr) {
      ids->push_back(0xFFFFFFFFu);
      kept.push_back(nullptr);
      continue;
    }
    if (doc != nullptr) InitializeBehavior(b, *doc);
    // An id of 0 means the page did not take the behaviour.
    const unsigned long id = page->AddObject(b, kAnimationSet, 0);
    if (id == 0) {
      // Not the page's, and no longer ours once the ids exist.
      delete b;
      continue;
    }
    ids->push_back(static_cast<uint32_t>(id));
    kept.push_back(b);
  }
  // The two lists change together at the end; from the moment the ids are stored, ClearBehaviors
  // no longer deletes what the list holds.
  m_aBehaviors = std::move(kept);
  m_pBehaviorIDs = std::move(ids);
  // The stored count has 16 bits, so a longer list is capped at 65535 instead of wrapping to a
  // small number.
  m_rec.behaviorCount = static_cast<uint16_t>(std::min<size_t>(m_pBehaviorIDs->size(), 0xFFFF));
}

// Two ways in: a record with ids looks its behaviours up on the page, while an early record
// already holds them and registers them to get ids. Without a page neither is possible and the
// effect stays as it was.
int CPDEffect::InitializeObject(CPDDoc& doc) {
  CPDWbPage* page = GetOwnPage();
  if (page == nullptr) return 1;
  if (m_pBehaviorIDs != nullptr) {
    // Bound once: a second call would list every behaviour twice.
    if (!m_aBehaviors.empty()) return 1;
    // The record's count and the id list can be set separately, so the smaller one bounds the
    // loop.
    const size_t n = std::min<size_t>(m_rec.behaviorCount, m_pBehaviorIDs->size());
    for (size_t i = 0; i < n; ++i) {
      auto* b = dynamic_cast<CPDAnimationBehavior*>(
          page->GetObjectByIDandType((*m_pBehaviorIDs)[i], CPDAnimationBehavior::kType));
      // An id that names nothing on the page, or an object of another kind, is passed over, so the
      // bound list can be shorter than the id list.
      if (b == nullptr) continue;
      AddBehavior(b);
      // Behaviours found on the page were not made by this effect, so they need the link back to
      // it; those of an early record get it from their constructor.
      b->SetPDEffect(this);
      InitializeBehavior(b, doc);
    }
    return 1;
  }
  if (m_aBehaviors.empty() || m_aBehaviors.front() == nullptr) return 1;
  RegisterBehaviors(page, &doc);
  return 1;
}

// ---- stored forms -----------------------------------------------------------

bool CPDEffect::Do_Read_Early(CPDArchive& ar) {
  // This order matters: dropping the ids first would make the effect look like the owner, and
  // ClearBehaviors would then delete behaviours that belong to the page.
  ClearBehaviors();
  m_pBehaviorIDs.reset();
  tagPDEffect rec = m_rec;
  unsigned char head[6];
  if (!ar.ReadExact(head, sizeof head)) return false;
  // The faces read straight into m_rec, so a record that breaks off halfway has already changed
  // some fields; this copy puts them back.
  const tagPDEffect before = m_rec;
  unsigned char preset[2], tail[9];
  // The chain follows the stored order and stops at the first part that is cut short, so nothing
  // is read from a wrong position.
  const bool ok = m_oTiming.Do_Read_Early(ar) && ar.ReadExact(preset, 2) && m_oParameters.Do_Read_Early(ar) &&
                  m_oInformation.Do_Read_Early(ar) && ar.ReadExact(tail, sizeof tail);
  if (!ok) {
    m_rec = before;
    return false;
  }
  rec.targetID = U32(head);
  rec.effectIndex = U16(head + 4);
  // rec was copied before the faces read, so their new values have to be carried over, or the
  // assignment of rec below would bring the old ones back.
  rec.timing = m_rec.timing;
  rec.parameters = m_rec.parameters;
  rec.information = m_rec.information;
  rec.presetID = U16(preset);
  // The nine bytes are three 16-bit fields at 0, 2 and 4, the exit flag at 6 and the behaviour
  // count at 7.
  rec.reserved1 = U16(tail);
  rec.reserved2 = U16(tail + 2);
  rec.paragraph = U16(tail + 4);
  rec.exitEffect = tail[6];
  rec.behaviorCount = U16(tail + 7);
  // TimerEndAnimation treats -2 as endless, so a stored 0 plays on instead of ending after no
  // repeats.
  if (rec.timing.repeatCount == 0) rec.timing.repeatCount = -2;
  m_rec = rec;
  for (unsigned i = 0; i < m_rec.behaviorCount; ++i) {
    auto* b = new (std::nothrow) CPDAnimationBehavior(this);
    if (b == nullptr) return false;
    b->SetPDDocument(m_pDocument);
    // The result is only judged once b is in the list; that way a failed read still leaves it with
    // an owner that deletes it.
    const bool read = b->Do_Read_Early(ar);
    // One whose kind is unreadable stays; one cut short ends the record.
    m_aBehaviors.push_back(b);
    if (!read && ar.HasReadError()) return false;
  }
  return true;
}

bool CPDEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  // As in the early form, the list is cleared while the ids still tell who owns it.
  ClearBehaviors();
  m_pBehaviorIDs.reset();
  const tagPDEffect before = m_rec;
  unsigned char head[6];
  if (!ar.ReadExact(head, sizeof head)) return false;
  unsigned char preset[2], tail[9];
  // Unlike the early form, the three parts are records with headers of their own, so they go
  // through the archive's object reading; the plain fields between them are read directly.
  const bool ok = m_oTiming.SerializeFromArchive(ar, PDSER_CURRENT, page) && ar.ReadExact(preset, 2) &&
                  m_oParameters.SerializeFromArchive(ar, PDSER_CURRENT, page) &&
                  m_oInformation.SerializeFromArchive(ar, PDSER_CURRENT, page) && ar.ReadExact(tail, sizeof tail);
  if (!ok) {
    m_rec = before;
    return false;
  }
  // Copied after the faces have read, so rec already has the new timing, parameters and
  // information and only the plain fields are left to fill.
  tagPDEffect rec = m_rec;
  rec.targetID = U32(head);
  rec.effectIndex = U16(head + 4);
  rec.presetID = U16(preset);
  rec.reserved1 = U16(tail);
  rec.reserved2 = U16(tail + 2);
  rec.paragraph = U16(tail + 4);
  rec.exitEffect = tail[6];
  const unsigned n = U16(tail + 7);
  rec.behaviorCount = static_cast<uint16_t>(n);
  if (rec.timing.repeatCount == 0) rec.timing.repeatCount = -2;
  m_rec = rec;
  // With no behaviours the id pointer stays null instead of pointing to an empty list, so the
  // effect owns whatever AddBehavior brings later.
  if (n == 0) return true;
  // The ids must all be in the record; a short one keeps none.
  if (!pdobj::Fits(ar, 4ull * n)) {
    // Checked before the buffer is allocated: a count of 1000 needs 4000 more bytes in the record.
    // The archive is marked as failed too, since no read has gone wrong yet.
    ar.SetReadError(true);
    return false;
  }
  std::vector<unsigned char> raw(4ul * n);
  if (!ar.ReadExact(raw.data(), raw.size())) return false;
  auto ids = std::unique_ptr<std::vector<uint32_t>>(new (std::nothrow) std::vector<uint32_t>());
  if (ids == nullptr) return true;
  ids->resize(n);
  for (unsigned i = 0; i < n; ++i) (*ids)[i] = U32(raw.data() + 4ul * i);
  m_pBehaviorIDs = std::move(ids);
  return true;
}

// Both stored forms share this field order, and the readers depend on it. The behaviour count is
// left to the callers because what follows it differs: whole records in the early form, ids in the
// current one.
bool CPDEffect::WriteFields(CPDArchive& ar, bool early) {
  ar << static_cast<unsigned int>(m_rec.targetID) << m_rec.effectIndex;
  auto sub = [&](CPDIDObject& face) {
    if (early) return face.Do_Write_Early(ar);
    // A face that never got a document borrows the effect's before it is written as a nested
    // record.
    if (face.GetPDDocument() == nullptr && m_pDocument != nullptr) face.SetPDDocument(m_pDocument);
    return face.SerializeToArchive(ar, PDSER_CURRENT);
  };
  if (!sub(m_oTiming)) return false;
  ar << m_rec.presetID;
  if (!sub(m_oParameters) || !sub(m_oInformation)) return false;
  ar << m_rec.reserved1 << m_rec.reserved2 << m_rec.paragraph << m_rec.exitEffect;
  return true;
}

bool CPDEffect::Do_Write_Early(CPDArchive& ar) {
  if (!WriteFields(ar, true)) return false;
  // The count says how many records follow.
  const auto n = static_cast<uint16_t>(std::min<size_t>(
      std::count_if(m_aBehaviors.begin(), m_aBehaviors.end(), [](const CPDAnimationBehavior* b) { return b != nullptr; }),
      0xFFFF));
  ar << n;
  unsigned long written = 0;
  for (CPDAnimationBehavior* b : m_aBehaviors) {
    // Null entries were not counted, so they must not be written either: A, null, B stores a count
    // of 2 and two records. The second test holds the loop to the capped count.
    if (b == nullptr || written == n) continue;
    b->Do_Write_Early(ar);
    ++written;
  }
  return true;
}

bool CPDEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 4);
  if (!WriteFields(ar, false)) return false;
  CPDWbPage* page = GetOwnPage();
  // Saving can change the effect: behaviours without ids are registered now, and the page owns
  // them afterwards. Null is passed for the document, so they are not initialized on this path.
  if (m_pBehaviorIDs == nullptr && page != nullptr && !m_aBehaviors.empty()) RegisterBehaviors(page, nullptr);
  if (m_pBehaviorIDs == nullptr) {
    ar << static_cast<unsigned short>(0);
    return true;
  }
  // The count comes from the id list itself and not from m_rec.behaviorCount, so it matches the
  // ids written after it.
  const size_t n = std::min<size_t>(m_pBehaviorIDs->size(), 0xFFFF);
  ar << static_cast<unsigned short>(n);
  for (size_t i = 0; i < n; ++i) ar << static_cast<unsigned int>((*m_pBehaviorIDs)[i]);
  return true;
}

// ---- target and text units --------------------------------------------------

tagPDAnimObject* CPDEffect::GetAnimObject() {
  // Once made, the target is kept: a later change of targetID, paragraph or sequence has no effect
  // on it until ReleaseAnimObject is called.
  if (m_pAnimObject != nullptr) return m_pAnimObject.get();
  if (m_rec.targetID == 0xFFFFFFFFu) return nullptr;
  auto target = std::unique_ptr<tagPDAnimObject>(new (std::nothrow) tagPDAnimObject());
  if (target == nullptr) return nullptr;
  // Object ids are per page: the target is looked up on the page whose
  // time line plays the effect, whichever page is current.
  CPDTimeLine* timeLine = m_pSequence != nullptr ? m_pSequence->GetPDTimeLine() : nullptr;
  CPDWbPage* page = timeLine != nullptr ? timeLine->GetPDWbPage() : nullptr;
  if (page == nullptr) {
    CPDDocument* doc = timeLine != nullptr && timeLine->GetPDDocument() != nullptr ? timeLine->GetPDDocument()
                                                                                    : GetPDDocument();
    page = doc != nullptr ? doc->GetCurrentPage() : nullptr;
  }
  // An unknown id or an object that is not a shape group gives a null group, yet the target is
  // still returned and kept. That is why callers test both the target and its group.
  if (page != nullptr) target->group = dynamic_cast<CPDShapeGroup*>(page->GetObjectByID(m_rec.targetID));
  const tagPDEffectInformation& info = m_rec.information;
  if (info.shapeIncluded != 0) {
    // Paragraphs are stored from 1 and levels count from 0, so paragraph 3 becomes level 2. When
    // the shape takes part, paragraph 0 is the step that plays the shape itself.
    target->level = info.paragraphLevel == 0 ? PDANIM_LEVEL_WHOLE
                                             : (m_rec.paragraph == 0 ? PDANIM_LEVEL_SHAPE : m_rec.paragraph - 1);
  } else {
    target->level = info.paragraphLevel == 0 ? PDANIM_LEVEL_ALL_TEXT : int32_t{m_rec.paragraph} - 1;
  }
  if (target->group != nullptr &&
      (static_cast<unsigned char>(target->group->GetShapeNum()) > 1 || !target->group->HasTextBox())) {
    target->level = PDANIM_LEVEL_WHOLE;
  }
  m_pAnimObject = std::move(target);
  return m_pAnimObject.get();
}

// 0 doubles as the mark for not yet known, so a call without a target group is not remembered and
// the next one tries again.
unsigned long CPDEffect::GetAnimUnitCount() {
  if (m_nAnimUnitCount != 0) return m_nAnimUnitCount;
  tagPDAnimObject* target = GetAnimObject();
  if (target == nullptr || target->group == nullptr) return 0;
  CPDShapeGroup* g = target->group;
  const tagPDEffectInformation& info = m_rec.information;
  long count = 0;
  if (info.paragraphLevel == 0) {
    // In a build of the whole text the shape is one more unit: five words by word with the shape
    // included make 6 units, without it 5.
    const long extra = info.shapeIncluded != 0 ? 1 : 0;
    if (info.iterateType == 0) count = 1;
    else if (info.iterateType == 2) count = g->GetWordCount() + extra;
    else if (info.iterateType == 1) count = g->GetCharacterCount() + extra;
  } else if (info.paragraphLevel <= 6) {
    // Without iteration a paragraph is a single unit, and paragraph 0 is the shape, which has no
    // words or characters to split.
    if (info.iterateType == 0 || ((info.iterateType == 1 || info.iterateType == 2) && m_rec.paragraph == 0)) {
      count = 1;
    } else if (info.iterateType == 2) {
      count = g->GetWordCountAtParagraph(long{m_rec.paragraph} - 1);
    } else if (info.iterateType == 1) {
      count = g->GetCharacterCountAtParagraph(long{m_rec.paragraph} - 1);
    }
  }
  // Empty text or an unknown build setting still counts as one unit, which also keeps the cached
  // value from looking unset.
  m_nAnimUnitCount = count < 1 ? 1 : static_cast<unsigned long>(count);
  return m_nAnimUnitCount;
}

// When this holds, one plain duration is added in three places that have to agree: the delay of
// the copies, the length of one iteration and the total.
bool CPDEffect::HasExtraIteration() const {
  const uint16_t p = m_rec.presetID;
  return (p == 19 || p == 35 || p == 38 || p == 41) && m_rec.information.shapeIncluded != 0;
}

// The helper gets no unit count or iterate delay here, so this is the length for a single text
// unit.
int32_t CPDEffect::PlainOneDuration() const { return CPDTimingHelper(m_rec.timing).GetOneDuration(); }

// The effect's own behaviours play the first unit, so copies start at unit 1. They are appended
// unit by unit in the order of the originals, which AddAnimObjects relies on.
void CPDEffect::CreateExtraBehaviors() {
  const unsigned long units = GetAnimUnitCount();
  if (units == 0) return;
  const int32_t one = PlainOneDuration();
  for (unsigned long k = 1; k < units; ++k) {
    for (CPDAnimationBehavior* b : m_aBehaviors) {
      if (b == nullptr) continue;
      CPDAnimationBehavior* copy = b->Clone(static_cast<int32_t>(k));
      if (copy == nullptr) continue;
      tagPDTiming timing = copy->GetPDAnimationBehaviorStru().timing;
      // iterateDelay is a percentage of one duration. With a duration of 500, a delay of 10 and
      // unit 3, the product is 1500 and 150 is added to the behaviour's own delay; an extra
      // iteration adds 500 more. The product is formed in 64 bits so that it cannot overflow a
      // signed int.
      const auto kOne = static_cast<uint32_t>(static_cast<int64_t>(k) * one);
      timing.delay += PDRound<uint32_t>(static_cast<float>(kOne) *
                                        static_cast<float>(m_rec.information.iterateDelay) / 100.0f);
      if (HasExtraIteration()) timing.delay += static_cast<uint32_t>(one);
      copy->ResetTiming(timing);
      m_aExtraBehaviors.emplace_back(copy);
    }
  }
  const uint8_t type = m_rec.information.iterateType;
  if (type == 1 || type == 2) InitializeTextXP();
}

// Copies leave the active list before they are destroyed, as OnAnimateTimer calls everything in
// that list without a further check.
void CPDEffect::DestroyExtraBehaviors() {
  for (auto& b : m_aExtraBehaviors) {
    auto it = std::find(m_aActiveBehaviors.begin(), m_aActiveBehaviors.end(), b.get());
    if (it != m_aActiveBehaviors.end()) m_aActiveBehaviors.erase(it);
  }
  m_aExtraBehaviors.clear();
}

void CPDEffect::InitializeTextXP() {
  const tagPDEffectInformation& info = m_rec.information;
  if (info.iterateType != 1 && info.iterateType != 2) return;
  tagPDAnimObject* target = GetAnimObject();
  if (target == nullptr || target->group == nullptr) return;
  long index;
  if (info.paragraphLevel == 0) {
    // -1 selects the whole text; a single paragraph is passed counted from 0, so paragraph 3
    // becomes 2. Paragraph 0 of a paragraph build has no text to prepare and returns.
    index = -1;
  } else if (info.paragraphLevel <= 6 && m_rec.paragraph != 0) {
    index = long{m_rec.paragraph} - 1;
  } else {
    return;
  }
  target->group->InitializeTextXP(index, info.iterateType);
}

tagPDRect CPDEffect::GetCurDrawingRect() {
  tagPDAnimObject* target = GetAnimObject();
  if (target == nullptr || target->group == nullptr) return tagPDRect{};
  return target->group->GetCurDrawingRectXP(target, 1);
}

// The result is a separate list, so a loop over it goes on undisturbed when a behaviour enters or
// leaves the active list. The pointers are only borrowed.
std::vector<CPDAnimationBehavior*> CPDEffect::AllBehaviors() const {
  std::vector<CPDAnimationBehavior*> all(m_aBehaviors);
  all.reserve(m_aBehaviors.size() + m_aExtraBehaviors.size());
  for (const auto& b : m_aExtraBehaviors) all.push_back(b.get());
  return all;
}
