// Stand-in for the word text units of the animation state, until that is
// written: counts the units its split by word makes, without making them.
// The split starts with one unit; a word that ends at a space leaves no
// unit current, and the next piece of text then opens a new one; a text of
// spaces only ends a unit that holds text. So a paragraph without a word
// keeps one empty unit.
#include "documentshare/zpdf/pdcore/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pd_text.h"

long PDCountWordUnits(const std::vector<CPDText*>& texts) {
  long units = 1;
  bool current = true, currentHasText = false;
  bool inWord = false, afterSpace = false;
  auto emit = [&] {
    if (!current) {
      ++units;
      current = true;
    }
    currentHasText = true;
  };
  for (CPDText* t : texts) {
    unsigned long n = 0;
    const wchar_t* s = pdtext::Characters(t, nullptr, &n);
    if (s == nullptr) continue;
    bool allSpaces = true;
    for (unsigned long j = 0; j < n && allSpaces; ++j) allSpaces = s[j] == L' ';
    if (allSpaces) {
      if (current && currentHasText) current = false;
      continue;
    }
    for (unsigned long j = 0; j < n; ++j) {
      if (s[j] != L' ') {
        if (!inWord) {
          inWord = true;
          afterSpace = false;
        }
      } else if (inWord) {
        afterSpace = true;
      }
      if (inWord && afterSpace) {
        emit();
        inWord = false;
        current = false;
        currentHasText = false;
      }
    }
    if (inWord && !afterSpace) {
      emit();
      inWord = false;
      afterSpace = false;
    }
  }
  return units;
}
