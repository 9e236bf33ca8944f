/*
 * Builds the character class tables at compile time and moves the cursor over a range with them.
 * Each scan remembers where it began, advances m_pCur and hands the stretch between to Take, which
 * stores a view into the caller's text. A failed scan does not put the cursor back, so a caller
 * that wants to retry has to start a new parser.
 */
#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"

#include <array>

namespace {

using Table = std::array<unsigned char, 256>;

template <class Pred>
constexpr Table MakeTable(Pred pred) {
  Table t{};
  for (int i = 0; i < 256; ++i) t[i] = pred(i) ? 1 : 0;
  return t;
}

constexpr bool IsWord(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_'; }

constexpr Table kNonWord = MakeTable([](int c) { return !IsWord(c); });
constexpr Table kDigit = MakeTable([](int c) { return c >= '0' && c <= '9'; });
constexpr Table kNonSpace = MakeTable([](int c) { return c != ' ' && c != '\t'; });
constexpr Table kEol = MakeTable([](int c) { return c == '\n' || c == '\r'; });
constexpr Table kEolSpace = MakeTable([](int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; });

constexpr Table MakeFold() {
  Table t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
  return t;
}
constexpr Table kFold = MakeFold();

}  // namespace

// The tables are constexpr, so these pointers are set before dynamic initialization runs and
// static objects elsewhere can use them.
const unsigned char* const CharDataParser::s_MaskNonWord = kNonWord.data();
const unsigned char* const CharDataParser::s_MaskDigit = kDigit.data();
const unsigned char* const CharDataParser::s_MaskNonSpace = kNonSpace.data();
const unsigned char* const CharDataParser::s_MaskEol = kEol.data();
const unsigned char* const CharDataParser::s_MaskEolSpace = kEolSpace.data();
const unsigned char* const CharData::s_CaseInsensitiveArray = kFold.data();

// A negative length matches nothing; two empty texts are equal and neither pointer is read.
bool CharData::IsEqualNoCase(const char* aText, unsigned aLength) const {
  if (m_nLength < 0 || static_cast<unsigned>(m_nLength) != aLength) return false;
  for (unsigned i = 0; i < aLength; ++i)
    if (s_CaseInsensitiveArray[static_cast<unsigned char>(m_pData[i])] !=
        s_CaseInsensitiveArray[static_cast<unsigned char>(aText[i])])
      return false;
  return true;
}

bool CharData::IsEmptyLine() const { return m_nLength == 2 && m_pData[0] == '\r' && m_pData[1] == '\n'; }

namespace {

// A null aOut means the caller skips the text and wants only the cursor moved.
void Take(CharData* aOut, const char* aFrom, const char* aTo) {
  if (aOut != nullptr) *aOut = CharData(aFrom, static_cast<int>(aTo - aFrom));
}

}  // namespace

bool CharDataParser::ParseUntil(CharData* aOut, char aChar) {
  const char* start = m_pCur;
  while (m_pCur < m_pEnd && *m_pCur != aChar) ++m_pCur;
  // Without a match aOut receives the whole rest and the cursor stands at the end.
  Take(aOut, start, m_pCur);
  return m_pCur < m_pEnd;
}

bool CharDataParser::ParseUntil(CharData* aOut, const unsigned char* aMask) {
  const char* start = m_pCur;
  while (m_pCur < m_pEnd && Class(aMask, *m_pCur) == 0) ++m_pCur;
  Take(aOut, start, m_pCur);
  return m_pCur < m_pEnd;
}

bool CharDataParser::ParseThru(CharData* aOut, char aChar) {
  const char* start = m_pCur;
  // Nothing is taken in the inner call, since aOut must also cover the matched byte stepped over
  // below.
  const bool found = ParseUntil(nullptr, aChar);
  if (found) ++m_pCur;
  Take(aOut, start, m_pCur);
  return found;
}

bool CharDataParser::ParseThru(CharData* aOut, const unsigned char* aMask) {
  const char* start = m_pCur;
  while (m_pCur < m_pEnd && Class(aMask, *m_pCur) != 0) ++m_pCur;
  Take(aOut, start, m_pCur);
  return m_pCur < m_pEnd;
}

bool CharDataParser::GetThruLength(CharData* aOut, int aCount) {
  const char* start = m_pCur;
  const bool whole = aCount >= 0 && aCount <= Remaining();
  // With 2 bytes left, a count of 3 takes those 2 and returns false; a negative count moves
  // nothing.
  m_pCur = whole ? m_pCur + aCount : (aCount < 0 ? m_pCur : m_pEnd);
  Take(aOut, start, m_pCur);
  return whole;
}

bool CharDataParser::GetNextLine(CharData* aOut) {
  const char* start = m_pCur;
  if (!ParseUntil(nullptr, s_MaskEol)) {
    Take(aOut, start, m_pCur);
    return false;
  }
  const char first = *m_pCur++;
  // CR LF counts as one terminator; a CR that is the last byte of the range ends the line alone.
  if (first == '\r' && m_pCur < m_pEnd && *m_pCur == '\n') ++m_pCur;
  Take(aOut, start, m_pCur);
  return true;
}

bool CharDataParser::GetNextInteger(unsigned& aValue) {
  const char* start = m_pCur;
  while (m_pCur < m_pEnd && Class(s_MaskDigit, *m_pCur) != 0) ++m_pCur;
  // Digits that touch the end may be cut short, so "12" fails and leaves aValue as it was, while
  // "12;" gives 12.
  if (m_pCur >= m_pEnd) return false;
  unsigned v = 0;
  for (const char* p = start; p < m_pCur; ++p) v = v * 10u + static_cast<unsigned>(*p - '0');
  aValue = v;
  return true;
}

bool CharDataParser::GetNextDouble(double& aValue) {
  aValue = 0;
  unsigned whole = 0;
  if (!GetNextInteger(whole)) return false;
  aValue = whole;
  if (m_pCur < m_pEnd && *m_pCur == '.') ++m_pCur;
  const char* start = m_pCur;
  while (m_pCur < m_pEnd && Class(s_MaskDigit, *m_pCur) != 0) ++m_pCur;
  if (m_pCur >= m_pEnd) return true;
  double weight = 1.0;
  // Each digit weighs a tenth of the one before: "12.5-" gives 12 + 5 * 0.1 = 12.5 and leaves the
  // cursor on "-".
  for (const char* p = start; p < m_pCur; ++p) {
    weight *= 0.1;
    aValue += (*p - '0') * weight;
  }
  return true;
}
