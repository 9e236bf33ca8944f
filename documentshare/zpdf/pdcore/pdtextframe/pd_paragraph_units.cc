// A paragraph's text units: the splits of its runs into word or letter
// units of cloned pieces, and the word-to-character mapping the engine
// builds its animated objects with.
#include <algorithm>
#include <new>

#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"

// Splits run through InitializeTextXP, which picks one by kind. The split opens a first unit,
// walks the runs and hands character ranges to Emit, which clones each range and files it in the
// open unit. SplitState carries that unit from one Emit to the next; a null current makes Emit
// open another. UninitializeTextXP must come before a split of another kind, since existing units
// are kept. GetCharIndicesByWordIndex reads the runs directly and needs no split.
struct CPDParagraph::SplitState {
  CPDTextUnit* current = nullptr;
  bool bulletPending = true;
};

CPDTextUnit* CPDParagraph::NewTextUnit() { return new (std::nothrow) CPDTextUnit(this); }

// The first unit exists before any text is seen, so a paragraph of spaces alone still counts one
// unit.
bool CPDParagraph::StartSplit(SplitState& s) {
  CPDTextUnit* first = NewTextUnit();
  if (first == nullptr) return false;
  m_aUnits.emplace_back(first);
  s.current = first;
  return true;
}

// Both p and q are inclusive. A unit is opened only once there is a clone to put in it, so a split
// can close a unit by nulling current without leaving an empty one behind.
void CPDParagraph::Emit(SplitState& s, CPDText* run, unsigned long p, unsigned long q) {
  CPDText* clone = run->Clone(p, q);
  if (clone == nullptr) return;
  m_aClones.push_back(clone);
  if (s.current == nullptr) {
    s.current = NewTextUnit();
    if (s.current != nullptr) m_aUnits.emplace_back(s.current);
  }
  if (s.current == nullptr) {
    // Drawn with the whole text, in no unit.
    m_aLooseClones.emplace_back(clone);
    return;
  }
  // The bullet joins the first unit that receives text, so it appears with the first word or
  // letter.
  if (s.bulletPending) {
    if (m_pBullet != nullptr) {
      m_pBullet->SetTextUnit(s.current);
      s.current->AddBullet(m_pBullet.get());
    }
    s.bulletPending = false;
  }
  s.current->AddText(clone);
  clone->SetTextUnit(s.current);
}

namespace {

// The run's characters, or null for a run to skip.
const wchar_t* RunCharacters(CPDText* run, unsigned long* n) {
  if (run == nullptr || run->GetStringObject(nullptr) == nullptr) return nullptr;
  return pdtext::Characters(run, nullptr, n);
}

bool AllSpaces(const wchar_t* s, unsigned long n) {
  for (unsigned long j = 0; j < n; ++j) {
    if (s[j] != L' ') return false;
  }
  return true;
}

}  // namespace

void CPDParagraph::SplitTextByWord() {
  SplitState s;
  if (!StartSplit(s)) return;
  bool inWord = false, afterSpace = false;
  for (CPDText* run : m_aStringText) {
    unsigned long n = 0;
    const wchar_t* c = RunCharacters(run, &n);
    if (c == nullptr) continue;
    if (AllSpaces(c, n)) {
      // An all-space or empty run ends the word before it. A unit still without text stays open
      // for the first word.
      if (s.current != nullptr && s.current->GetTextCount() > 0) s.current = nullptr;
      continue;
    }
    unsigned long start = 0, lastSpace = 0;
    for (unsigned long j = 0; j < n; ++j) {
      if (c[j] != L' ') {
        if (!inWord) {
          inWord = true;
          afterSpace = false;
        }
      } else {
        lastSpace = j;
        if (inWord) afterSpace = true;
      }
      if (inWord && afterSpace) {
        // A space goes with the word after it: "ab cd" gives 0 to 1, then 2 to 4. inWord is false
        // when a run starts, so lastSpace is at least 1 here.
        Emit(s, run, start, lastSpace - 1);
        start = lastSpace;
        inWord = false;
        s.current = nullptr;
      }
    }
    if (inWord && !afterSpace) {
      // The unit stays open past the run's end, so a word that continues in the next run remains
      // one unit.
      Emit(s, run, start, n - 1);
      inWord = afterSpace = false;
    }
  }
}

void CPDParagraph::SplitTextByCharacter() {
  SplitState s;
  if (!StartSplit(s)) return;
  for (CPDText* run : m_aStringText) {
    unsigned long n = 0;
    const wchar_t* c = RunCharacters(run, &n);
    if (c == nullptr || n == 0) continue;
    // Options bit 0x20: the run reads from its last character.
    const bool backward = (run->GetPDTextStru().byOptions & 0x20) != 0;
    const long step = backward ? -1 : 1;
    long start = backward ? static_cast<long>(n) - 1 : 0;
    // The index is signed so that a backward walk can end at -1.
    for (long k = start; k >= 0 && k < static_cast<long>(n); k += step) {
      if (c[k] == L' ') continue;
      if (backward) {
        // Clone ranges run low to high even when read backward: "a b" gives 2 to 2, then 0 to 1.
        Emit(s, run, static_cast<unsigned long>(k), static_cast<unsigned long>(start));
      } else {
        Emit(s, run, static_cast<unsigned long>(start), static_cast<unsigned long>(k));
      }
      start = k + step;
      s.current = nullptr;
    }
  }
}

long CPDParagraph::InitializeTextXP(unsigned char kind) {
  if (!m_aUnits.empty()) return static_cast<long>(m_aUnits.size());
  switch (kind) {
    case 2: SplitTextByWord(); break;
    case 1: SplitTextByCharacter(); break;
    default: return kind;
  }
  return static_cast<long>(m_aUnits.size());
}

long CPDParagraph::GetAnimUnitCount(unsigned char kind) {
  if (m_aUnits.empty()) InitializeTextXP(kind);
  return static_cast<long>(m_aUnits.size());
}

void CPDParagraph::UninitializeTextXP() {
  // The bullet holds a pointer to its unit, so it is cleared before the units go.
  if (m_pBullet != nullptr && !m_aUnits.empty()) m_pBullet->SetTextUnit(nullptr);
  DropUnits();
}

void CPDParagraph::DropUnits() {
  // Pieces cut while the paragraph was split were cut from the clones: the
  // texts kept aside become the paragraph's own, which the clones copied.
  // The pieces stay the display list; they hold no clone.
  if (m_bTagData != 0 && !m_aClones.empty()) {
    // This must run before m_aClones is cleared, as that list is what identifies a clone.
    const bool keptClones = std::any_of(m_aTextsBefore.begin(), m_aTextsBefore.end(), [this](CPDText* t) {
      return std::find(m_aClones.begin(), m_aClones.end(), t) != m_aClones.end();
    });
    if (keptClones) m_aTextsBefore = m_aShownBefore;
  }
  m_aUnits.clear();
  m_aLooseClones.clear();
  m_aClones.clear();
}

// Indices count non-space characters over all runs: in "ab cd", word 1 is 2 to 3. A word past the
// end yields the last word's range; without words, last is left untouched.
void CPDParagraph::GetCharIndicesByWordIndex(long word, long& first, long& last) {
  first = 0;
  long characters = 0, words = 0;
  for (CPDText* run : m_aStringText) {
    unsigned long n = 0;
    const wchar_t* c = RunCharacters(run, &n);
    if (c == nullptr) continue;
    bool inWord = false;
    for (unsigned long j = 0; j < n; ++j) {
      if (c[j] != L' ') {
        if (!inWord) first = characters;
        inWord = true;
        ++characters;
      } else if (inWord) {
        last = characters - 1;
        if (++words > word) return;
        inWord = false;
      }
    }
    if (inWord) {
      last = characters - 1;
      if (++words > word) return;
    }
  }
}
