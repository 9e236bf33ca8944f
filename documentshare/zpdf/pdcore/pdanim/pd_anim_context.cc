/*
 * Keeps the playback state of a page as two lists, sequence statuses and effect statuses, and
 * stores or restores them through an archive. Adding, cloning and reading all pass through
 * AddOrOverwrite, so a list holds one entry per key as IsExist judges it. Recount follows each
 * change to the lists, because the counts in the record are copies of the list sizes.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_context.h"

#include <utility>

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"

namespace {

template <class List, class T>
T* Find(const List& list, const T* key) {
  for (const auto& e : list) {
    if (e->IsExist(key)) return e.get();
  }
  return nullptr;
}

// Adds or overwrites by key; takes the status.
template <class List, class T>
void AddOrOverwrite(List& list, T* status) {
  // Owning the pointer from the start frees it on the overwrite path too, so the caller must not
  // use it afterwards, nor pass an entry already in the list.
  std::unique_ptr<T> owned(status);
  if (!owned) return;
  if (T* e = Find(list, status)) {
    *e = *status;
    return;
  }
  list.push_back(std::move(owned));
}

// Reads a u32 count and that many entries into list; false when the
// entries cannot all be there.
template <class T, class List>
bool ReadList(CPDArchive& ar, List& list) {
  unsigned int count = 0;
  ar >> count;
  if (ar.HasReadError()) return false;
  // The product is taken in 64 bits so that a huge count cannot wrap: 500,000,000 entries of 10
  // bytes give 5,000,000,000, which 32 bits would cut to 705,032,704 and might let through.
  if (!pdobj::Fits(ar, uint64_t{count} * T::kStoredSize)) {
    ar.SetReadError(true);
    return false;
  }
  for (unsigned int i = 0; i < count; ++i) {
    auto status = std::make_unique<T>();
    if (!status->SerializeFromArchive(ar)) return false;
    // A repeated key overwrites the earlier entry, so the list can end up shorter than count.
    AddOrOverwrite(list, status.release());
  }
  return true;
}

}  // namespace

// ---- statuses ---------------------------------------------------------------

bool CPDSequenceStatus::SerializeToArchive(CPDArchive& ar) {
  // The casts select the same types that the reader extracts; change both sides together.
  ar << m_rec.sequenceId << static_cast<int>(m_rec.currentEffect) << static_cast<unsigned int>(m_rec.elapsed);
  return true;
}

bool CPDSequenceStatus::SerializeFromArchive(CPDArchive& ar) {
  unsigned short id = 0;
  int effect = 0;
  unsigned int elapsed = 0;
  ar >> id >> effect >> elapsed;
  if (ar.HasReadError()) return false;
  // Assigned only after the error check, so a failed read leaves the old record.
  m_rec = {id, effect, elapsed};
  return true;
}

bool CPDEffectStatus::SerializeToArchive(CPDArchive& ar) {
  ar << m_rec.sequenceId << m_rec.effectId << m_rec.state << static_cast<unsigned int>(m_rec.time);
  return true;
}

bool CPDEffectStatus::SerializeFromArchive(CPDArchive& ar) {
  unsigned short seq = 0, effect = 0;
  unsigned char state = 0;
  unsigned int time = 0;
  ar >> seq >> effect >> state >> time;
  if (ar.HasReadError()) return false;
  m_rec = {seq, effect, state, time};
  return true;
}

// ---- context ----------------------------------------------------------------

void CPDAnimContext::Recount() {
  m_rec.sequenceCount = static_cast<uint32_t>(m_aSequences.size());
  m_rec.effectCount = static_cast<uint32_t>(m_aEffects.size());
}

void CPDAnimContext::AddOneSequenceStatus(CPDSequenceStatus* status) {
  AddOrOverwrite(m_aSequences, status);
  Recount();
}

void CPDAnimContext::AddOneEffectStatus(CPDEffectStatus* status) {
  AddOrOverwrite(m_aEffects, status);
  Recount();
}

void CPDAnimContext::RemoveOneEffectStatus(CPDEffectStatus* status) {
  // The argument serves only as a key and is freed here, so it must be a separate object, not a
  // pointer obtained from GetEffectStatusAt.
  std::unique_ptr<CPDEffectStatus> owned(status);
  if (!owned) return;
  for (auto it = m_aEffects.begin(); it != m_aEffects.end(); ++it) {
    if ((*it)->IsExist(status)) {
      m_aEffects.erase(it);
      break;
    }
  }
  Recount();
}

CPDSequenceStatus* CPDAnimContext::GetSequenceStatusAt(unsigned long index) const {
  return index < m_aSequences.size() ? m_aSequences[index].get() : nullptr;
}

CPDEffectStatus* CPDAnimContext::GetEffectStatusAt(unsigned long index) const {
  return index < m_aEffects.size() ? m_aEffects[index].get() : nullptr;
}

CPDSequenceStatus* CPDAnimContext::IsSequenceStatusExist(const CPDSequenceStatus* status) const {
  return status != nullptr ? Find(m_aSequences, status) : nullptr;
}

CPDEffectStatus* CPDAnimContext::IsEffectStatusExist(const CPDEffectStatus* status) const {
  return status != nullptr ? Find(m_aEffects, status) : nullptr;
}

// Sequences are compared by position, so order counts; effect statuses take no part.
bool CPDAnimContext::operator==(const CPDAnimContext& o) const {
  if (m_rec.pageNo != o.m_rec.pageNo || m_aSequences.size() != o.m_aSequences.size()) return false;
  for (size_t i = 0; i < m_aSequences.size(); ++i) {
    if (!(*m_aSequences[i] == *o.m_aSequences[i])) return false;
  }
  return true;
}

std::unique_ptr<CPDAnimContext> CPDAnimContext::Clone() const {
  auto copy = std::make_unique<CPDAnimContext>();
  copy->m_rec.pageNo = m_rec.pageNo;
  for (const auto& s : m_aSequences) copy->AddOneSequenceStatus(s->Clone().release());
  for (const auto& e : m_aEffects) copy->AddOneEffectStatus(e->Clone().release());
  return copy;
}

bool CPDAnimContext::SerializeToArchive(CPDArchive& ar) {
  ar << static_cast<int>(m_rec.pageNo) << static_cast<unsigned int>(m_aSequences.size());
  for (const auto& s : m_aSequences) s->SerializeToArchive(ar);
  ar << static_cast<unsigned int>(m_aEffects.size());
  for (const auto& e : m_aEffects) e->SerializeToArchive(ar);
  return true;
}

bool CPDAnimContext::SerializeFromArchive(CPDArchive& ar) {
  // An earlier error is set aside so that the checks below see only this read's failures, then
  // merged back at the end.
  const bool hadError = ar.HasReadError();
  ar.SetReadError(false);
  int page = 0;
  ar >> page;
  // Reading into local lists leaves the context unchanged if either list fails.
  std::vector<std::unique_ptr<CPDSequenceStatus>> sequences;
  std::vector<std::unique_ptr<CPDEffectStatus>> effects;
  const bool ok = !ar.HasReadError() && ReadList<CPDSequenceStatus>(ar, sequences) &&
                  ReadList<CPDEffectStatus>(ar, effects);
  ar.SetReadError(hadError || !ok);
  if (!ok) return false;
  m_rec.pageNo = page;
  m_aSequences = std::move(sequences);
  m_aEffects = std::move(effects);
  Recount();
  return true;
}
