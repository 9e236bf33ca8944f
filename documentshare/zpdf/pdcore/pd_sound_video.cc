/*
 * Stores sound and video clips, which share one body: a byte, a 32-bit value, a 32-bit size and
 * that many bytes of data. The current and early forms use the same core routines and differ only
 * in the framing around them. The body owns its block, which is replaced on reading and freed on
 * destruction.
 */
#include "documentshare/zpdf/pdcore/pd_sound_video.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_obj_io.h"

PDClipBody::~PDClipBody() { PDFreeMem(data); }

bool PDClipBody::Read(CPDArchive& ar) {
  unsigned char a = 0;
  uint32_t b = 0, size = 0;
  ar >> a >> b >> size;
  // The claimed size is checked before anything is allocated or assigned, so a failed read leaves
  // the old clip whole.
  if (ar.HasReadError() || !pdobj::Fits(ar, size)) return false;
  valueA = a;
  valueB = b;
  dataSize = size;
  if (size == 0) {
    PDFreeMem(data);
    data = nullptr;
    return true;
  }
  auto* block = static_cast<unsigned char*>(PDAllocMem(size));
  PDFreeMem(data);
  data = block;
  if (block != nullptr) ar.ReadExact(block, size);
  return true;
}

void PDClipBody::Write(CPDArchive& ar) const {
  ar << valueA << static_cast<unsigned int>(valueB) << static_cast<unsigned int>(dataSize);
  if (data != nullptr && dataSize != 0) ar.Write(data, dataSize);
}

// The sizes are known to match before memcmp runs, and the null test keeps it from being given one
// missing block.
bool PDClipBody::Equals(const PDClipBody& o) const {
  if (valueA != o.valueA || valueB != o.valueB || dataSize != o.dataSize) return false;
  if ((data == nullptr) != (o.data == nullptr)) return false;
  return data == nullptr || std::memcmp(data, o.data, dataSize) == 0;
}

namespace {

// Answers 1 for equal and 0 otherwise, not an ordering. A null or differently typed object fails
// the cast and counts as different.
template <class Clip>
int CompareClips(Clip& self, PDClipBody& body, CPDObject* other) {
  auto* o = dynamic_cast<Clip*>(other);
  return o != nullptr && o->GetObjectType() == self.GetObjectType() && body.Equals(o->GetClip())
             ? 1
             : 0;
}

}  // namespace

// Both forms carry a 4-byte size field.
bool CPDSound::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadCoreData_Early(ar);
}
bool CPDSound::Do_Write(CPDArchive& ar, CPDDoc&) {
  return pdobj::WriteRecord(*this, ar, false, 4, [&] { return WriteCoreData_Early(ar); });
}
bool CPDSound::Do_Read_Early(CPDArchive& ar) {
  return pdobj::ReadEarlyRecord(*this, ar, [&] { return ReadCoreData_Early(ar); });
}
bool CPDSound::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 4, [&] { return WriteCoreData_Early(ar); });
}
int CPDSound::Compare(CPDObject* other) { return CompareClips(*this, m_body, other); }

bool CPDVideo::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadCoreData_Early(ar);
}
bool CPDVideo::Do_Write(CPDArchive& ar, CPDDoc&) {
  return pdobj::WriteRecord(*this, ar, false, 4, [&] { return WriteCoreData_Early(ar); });
}
bool CPDVideo::Do_Read_Early(CPDArchive& ar) {
  return pdobj::ReadEarlyRecord(*this, ar, [&] { return ReadCoreData_Early(ar); });
}
bool CPDVideo::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 4, [&] { return WriteCoreData_Early(ar); });
}
int CPDVideo::Compare(CPDObject* other) { return CompareClips(*this, m_body, other); }
