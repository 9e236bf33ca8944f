// Record writing shared by the document object classes: the current form
// writes a provisional header (the framing patches its size), the early
// form writes its header, the body, and the header again with the size.
#pragma once

#include "documentshare/zpdf/pdcore/pd_object.h"

namespace pdobj {

// width: the size field's bytes (1, 2 or 4).
template <class Body>
bool WriteRecord(CPDIDObject& obj, CPDArchive& ar, bool early, unsigned char width, Body body) {
  if (!early) {
    obj.SeekObjectHeader(ar, width);
    return body();
  }
  const long start = ar.Tell();
  obj.WriteHeader_Early(ar, width);
  if (!body()) return false;
  const long end = ar.Tell();
  obj.SetObjectSize(static_cast<unsigned long>(end - start));
  ar.Seek(CPDArchive::PDSeekBegin, start);
  obj.WriteHeader_Early(ar, width);
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

// An early record: the header, then the body.
template <class Body>
bool ReadEarlyRecord(CPDIDObject& obj, CPDArchive& ar, Body body) {
  return obj.ReadHeader_Early(ar) != 0 && body();
}

// The header flags a colour pair will be written with (the 0x20 / 0x40
// default-table bits), so the header can carry them before the body.
inline unsigned char ColorPairFlags(const tagPDColor& back, const tagPDColor& fore,
                                    unsigned char flags) {
  flags &= static_cast<unsigned char>(~0x60);
  if (CPDArchive::SearchDefaultClrTable(back) != 127) flags |= 0x20;
  if (CPDArchive::SearchDefaultClrTable(fore) != 127) flags |= 0x40;
  return flags;
}

// Bytes readable from the position; refuses counts larger than that
// before anything is allocated.
inline bool Fits(CPDArchive& ar, unsigned long long bytes) {
  const long room = ar.GetReadableSize();
  return room >= 0 && bytes <= static_cast<unsigned long long>(room);
}

}  // namespace pdobj
