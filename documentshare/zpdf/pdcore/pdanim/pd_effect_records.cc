/*
 * Decodes the two fixed-size effect bodies from little-endian bytes and writes them back field by
 * field; Parse and Write take the fields in the same order, since nothing in a body tells them
 * apart.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_effect_records.h"

#include <cstring>

namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to 32 unsigned bits before its shift; as a promoted int, a top byte of 0x80
// or more would reach the sign bit.
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// There is no length check, so b must hold all 16 bytes; the seven raw bytes fill offsets 5 to 11.
void PDEffectParametersBody::Parse(const unsigned char* b, tagPDEffectParameters& r) {
  r.byValue = b[0];
  r.sValue = static_cast<int16_t>(U16(b + 1));
  r.wValue = U16(b + 3);
  std::memcpy(r.aBytes, b + 5, sizeof r.aBytes);
  r.dwValue = U32(b + 12);
}

void PDEffectParametersBody::Write(CPDArchive& ar, const tagPDEffectParameters& r) {
  ar << r.byValue << static_cast<short>(r.sValue) << static_cast<unsigned short>(r.wValue);
  ar.Write(r.aBytes, sizeof r.aBytes);
  ar << static_cast<unsigned int>(r.dwValue);
}

void PDEffectInformationBody::Parse(const unsigned char* b, tagPDEffectInformation& r) {
  r.afterEffect = b[0];
  r.shapeIncluded = b[1];
  r.reserved1 = b[2];
  r.paragraphLevel = b[3];
  r.dimColor = tagPDColor{b[4], b[5], b[6]};
  r.reserved2[0] = b[7];
  r.reserved2[1] = b[8];
  r.reserved3 = U32(b + 9);
  r.iterateType = b[13];
  r.iterateDelay = U32(b + 14);
}

void PDEffectInformationBody::Write(CPDArchive& ar, const tagPDEffectInformation& r) {
  ar << r.afterEffect << r.shapeIncluded << r.reserved1 << r.paragraphLevel << r.dimColor.red << r.dimColor.green
     << r.dimColor.blue << r.reserved2[0] << r.reserved2[1] << static_cast<unsigned int>(r.reserved3)
     << r.iterateType << static_cast<unsigned int>(r.iterateDelay);
}
