// Record reading and writing shared by the document object classes.
//
// CPDBodyRecord<T> gives a class whose stored body is the same in both
// forms its four record operations, from the class's own
// ReadCoreData_Early / WriteCoreData_Early and SizeWidth (the size field's
// bytes, 1, 2 or 4, chosen from its content). The current form writes a
// provisional header (the framing patches its size); the early form writes
// its header, the body, and the header again with the size. A class whose
// body carries a colour pair overrides PrepareHeader to set the pair's
// header flags before the header goes out.
#pragma once

#include "documentshare/zpdf/pdcore/model/pd_object.h"

namespace pdobj {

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

// The header flags a colour pair will be written with (the 0x20 / 0x40
// default-table bits).
inline unsigned char ColorPairFlags(const tagPDColor& back, const tagPDColor& fore,
                                    unsigned char flags) {
  flags &= static_cast<unsigned char>(~0x60);
  if (CPDArchive::SearchDefaultClrTable(back) != 127) flags |= 0x20;
  if (CPDArchive::SearchDefaultClrTable(fore) != 127) flags |= 0x40;
  return flags;
}

// True when bytes more can be read at the position: counts are checked
// with it before anything is allocated.
inline bool Fits(CPDArchive& ar, unsigned long long bytes) {
  const long room = ar.GetReadableSize();
  return room >= 0 && bytes <= static_cast<unsigned long long>(room);
}

}  // namespace pdobj

template <class T>
class CPDBodyRecord : public CPDIDObject {
 public:
  using CPDIDObject::CPDIDObject;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) override {
    return Self().ReadCoreData_Early(ar);
  }
  bool Do_Write(CPDArchive& ar, CPDDoc&) override { return WriteForm(ar, false); }
  bool Do_Read_Early(CPDArchive& ar) override {
    return ReadHeader_Early(ar) != 0 && Self().ReadCoreData_Early(ar);
  }
  bool Do_Write_Early(CPDArchive& ar) override { return WriteForm(ar, true); }

 protected:
  void PrepareHeader() {}
  // For classes whose body carries a colour pair.
  void PrepareColorHeader(const tagPDColor& back, const tagPDColor& fore) {
    SetObjectFlag(pdobj::ColorPairFlags(back, fore, GetObjectFlag()));
  }
  bool WriteForm(CPDArchive& ar, bool early) {
    Self().PrepareHeader();
    return pdobj::WriteRecord(*this, ar, early, Self().SizeWidth(),
                              [&] { return Self().WriteCoreData_Early(ar); });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};
