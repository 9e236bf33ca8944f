/*
 * Writes and reads an animation context as a page number followed by two counted runs of
 * fixed-size status entries, kept as raw bytes. Reading must follow the order of writing, since
 * nothing in the record marks where a run begins.
 */
#include "documentshare/zpdf/pdcore/pd_anim_context_standin.h"

namespace {

// count entries of unit bytes each, or false (nothing consumed) when the
// count or the entries are not all there.
bool ReadEntries(CPDArchive& ar, unsigned long unit, std::vector<unsigned char>& out) {
  uint32_t count = 0;
  if (!ar.ReadExact(&count, 4)) return false;
  if constexpr (std::endian::native == std::endian::big) ar.Swap(&count, 4);
  // Multiplied in 64 bits: a count of 0xFFFFFFFF with 10-byte entries gives 42949672950, which
  // would wrap in 32 bits and pass the size check below.
  const uint64_t bytes = uint64_t{count} * unit;
  if (bytes > static_cast<uint64_t>(ar.GetReadableSize())) {
    ar.SetReadError(true);
    return false;
  }
  out.resize(static_cast<size_t>(bytes));
  return ar.ReadExact(out.data(), static_cast<unsigned long>(bytes));
}

}  // namespace

bool CPDAnimContext::SerializeToArchive(CPDArchive& ar) {
  ar << m_nPageNo << static_cast<uint32_t>(GetSequenceStatusCount());
  if (!m_sequences.empty()) ar.Write(m_sequences.data(), static_cast<unsigned long>(m_sequences.size()));
  ar << static_cast<uint32_t>(GetEffectStatusCount());
  if (!m_effects.empty()) ar.Write(m_effects.data(), static_cast<unsigned long>(m_effects.size()));
  return true;
}

bool CPDAnimContext::SerializeFromArchive(CPDArchive& ar) {
  int32_t page = 0;
  if (!ar.ReadExact(&page, 4)) return false;
  if constexpr (std::endian::native == std::endian::big) ar.Swap(&page, 4);
  // Everything is read into locals and stored only after the last read succeeds, so a short record
  // changes no member.
  std::vector<unsigned char> sequences, effects;
  if (!ReadEntries(ar, kSequenceStatusSize, sequences)) return false;
  if (!ReadEntries(ar, kEffectStatusSize, effects)) return false;
  m_nPageNo = page;
  m_sequences = std::move(sequences);
  m_effects = std::move(effects);
  return true;
}
