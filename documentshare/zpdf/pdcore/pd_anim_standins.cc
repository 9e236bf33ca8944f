#include "documentshare/zpdf/pdcore/pd_anim_standins.h"

bool CPDSequence::ReadBody(CPDArchive& ar) {
  unsigned char body[kBodySize];
  if (!ar.ReadExact(body, kBodySize)) return false;
  m_wEffectCount = static_cast<uint16_t>(body[0] | body[1] << 8);
  m_dwTag = static_cast<uint32_t>(body[2]) | static_cast<uint32_t>(body[3]) << 8 |
            static_cast<uint32_t>(body[4]) << 16 | static_cast<uint32_t>(body[5]) << 24;
  return true;
}

void CPDSequence::WriteBody(CPDArchive& ar) { ar << m_wEffectCount << static_cast<unsigned int>(m_dwTag); }

bool CPDSequence::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) { return ReadBody(ar); }

bool CPDSequence::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteBody(ar);
  return true;
}

bool CPDSequence::Do_Read_Early(CPDArchive& ar) { return ReadBody(ar); }

bool CPDSequence::Do_Write_Early(CPDArchive& ar) {
  WriteBody(ar);
  return true;
}
