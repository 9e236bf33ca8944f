// The lowest layer of the RTSP message stack: a view on text it does not
// own, and a cursor that walks a byte range with table-driven character
// classes. The cursor only moves forward and never past the end of its
// range; nothing here allocates, traces or reads outside the range.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

class QVX_EXPORT CharData {
 public:
  constexpr CharData() = default;
  constexpr CharData(const char* aData, int aLength) : m_pData(aData), m_nLength(aLength) {}

  const char* GetData() const { return m_pData; }
  int GetLength() const { return m_nLength; }
  bool IsEmpty() const { return m_nLength == 0; }

  // Same length and the same bytes with A-Z folded to a-z.
  bool IsEqualNoCase(const char* aText, unsigned aLength) const;
  // Exactly CR LF.
  bool IsEmptyLine() const;

  // 256 entries: A-Z fold to a-z, every other byte stands for itself.
  static const unsigned char* const s_CaseInsensitiveArray;

 private:
  const char* m_pData = nullptr;
  int m_nLength = 0;
};

class QVX_EXPORT CharDataParser {
 public:
  CharDataParser(const char* aBegin, const char* aEnd) : m_pCur(aBegin), m_pEnd(aEnd) {}

  const char* GetCurrent() const { return m_pCur; }
  const char* GetEnd() const { return m_pEnd; }
  bool AtEnd() const { return m_pCur >= m_pEnd; }
  int Remaining() const { return static_cast<int>(m_pEnd - m_pCur); }

  // To the first byte equal to c (not past it); true when found.
  bool ParseUntil(CharData* aOut, char aChar);
  // To the first byte of the class; true when found.
  bool ParseUntil(CharData* aOut, const unsigned char* aMask);
  // Past the first byte equal to c, which `out` includes; true when found.
  bool ParseThru(CharData* aOut, char aChar);
  // Over a run of class members; true when it stopped before the end.
  bool ParseThru(CharData* aOut, const unsigned char* aMask);
  // n bytes, or the rest; true when n were there.
  bool GetThruLength(CharData* aOut, int aCount);
  // One line with its terminator (CR LF, LF or a lone CR); true when whole.
  bool GetNextLine(CharData* aOut);
  // Decimal digits modulo 2^32, taken only when a non-digit follows inside
  // the range; no digits give 0.
  bool GetNextInteger(unsigned& aValue);
  // An integer part, an optional "." and fraction digits.
  bool GetNextDouble(double& aValue);

  // Character classes, 256 entries of 0 or 1 indexed by the unsigned byte:
  // all but A-Z, a-z, "-" and "_"; the digits; all but space and TAB; CR
  // and LF; TAB, LF, CR and space.
  static const unsigned char* const s_MaskNonWord;
  static const unsigned char* const s_MaskDigit;
  static const unsigned char* const s_MaskNonSpace;
  static const unsigned char* const s_MaskEol;
  static const unsigned char* const s_MaskEolSpace;

 private:
  static unsigned Class(const unsigned char* aMask, char aByte) { return aMask[static_cast<unsigned char>(aByte)]; }

  const char* m_pCur;
  const char* m_pEnd;
};
