/*
 * Moves a transition and its sound effect between their plain records and an archive. The order of
 * the fields is set by the two pairs ReadCoreData_Early and WriteCoreData_Early, which both
 * layouts share; the other methods add the framing around them. CPDTransition handles its own
 * fields first and then hands the archive to its nested sound effect. WriteByReadSize on either
 * object goes through RewriteInReadSize, which needs the document to be set beforehand.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"

namespace {

// Rewrites a current record in its stored size: the header as read, the
// body, then the kept tail, or a move to the stored end when none was kept.
template <class Body>
bool RewriteInReadSize(CPDIDObject& obj, CPDArchive& ar, Body body) {
  CPDDocument* doc = obj.GetPDDocument();
  if (doc == nullptr) return false;
  if (doc->GetVersion() <= 13) return obj.Do_Write_Early(ar);
  // Never read: there is no stored size to keep.
  if (obj.GetObjectHeader().Get_ObjectHeaderSize() == 0) return obj.SerializeToArchive(ar, PDSER_CURRENT);
  const long start = ar.Tell();
  if (!obj.GetObjectHeader().WriteByReadSize(ar, *doc)) return false;
  if (!body()) return false;
  const unsigned long stored = obj.GetObjectSize();
  // The fields written may be fewer than the stored record had. With 40 bytes stored, 30 written
  // and no kept tail, the archive moves to start + 40, so whatever follows the record stays where
  // it was.
  if (static_cast<unsigned long>(ar.Tell() - start) < stored && !obj.SerializeExtraToArchive(ar, *doc)) {
    ar.Seek(CPDArchive::PDSeekBegin, start + static_cast<long>(stored));
  }
  return true;
}

}  // namespace

// ---- CPDSoundEffect --------------------------------------------------------

bool CPDSoundEffect::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  return true;
}

bool CPDSoundEffect::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  unsigned char b = 0;
  unsigned int v = 0;
  ar >> b >> v;
  // The values go into locals first, so a failed read leaves the record as it was.
  if (scope.Failed()) return false;
  m_pEffect->byValue = b;
  m_pEffect->dwValue = v;
  return true;
}

bool CPDSoundEffect::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_pEffect->byValue << static_cast<unsigned int>(m_pEffect->dwValue);
  return true;
}

bool CPDSoundEffect::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadCoreData_Early(ar);
}

bool CPDSoundEffect::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  return WriteCoreData_Early(ar);
}

bool CPDSoundEffect::WriteByReadSize(CPDArchive& ar) {
  return RewriteInReadSize(*this, ar, [&] { return WriteCoreData_Early(ar); });
}

// ---- CPDTransition ---------------------------------------------------------

CPDTransition::CPDTransition(CPDWbPageHeader& header)
    : m_pHeader(&header), m_oSoundEffect(header.TransitionRecord().struSoundEffect) {}

tagPDTransition& CPDTransition::Record() { return m_pHeader->TransitionRecord(); }

bool CPDTransition::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  // The nested effect needs the document too: without one its WriteByReadSize returns false.
  m_oSoundEffect.SetPDDocument(&doc);
  return true;
}

bool CPDTransition::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  unsigned char flags = 0, speed = 0, last = 0;
  unsigned int value = 0;
  unsigned short code = 0;
  ar >> flags >> value >> speed >> code >> last;
  if (scope.Failed()) return false;
  tagPDTransition& t = Record();
  t.byFlags = flags;
  t.dwValue = value;
  t.bySpeed = speed;
  t.wTransitionCode = code;
  t.byValue = last;
  return true;
}

bool CPDTransition::WriteCoreData_Early(CPDArchive& ar) {
  const tagPDTransition& t = Record();
  ar << t.byFlags << static_cast<unsigned int>(t.dwValue) << t.bySpeed << t.wTransitionCode
     << t.byValue;
  return true;
}

bool CPDTransition::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  if (!ReadCoreData_Early(ar)) return false;
  // By now the transition's own fields are stored; a failing effect fails the read but does not
  // take them back.
  if (!m_oSoundEffect.SerializeFromArchive(ar, PDSER_CURRENT, page)) {
    PDLog::DebugInfo(L"Read Soud effect of Transition data error,must cancel the follow operation");
    return false;
  }
  return true;
}

bool CPDTransition::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteCoreData_Early(ar);
  return m_oSoundEffect.SerializeToArchive(ar, PDSER_CURRENT);
}

bool CPDTransition::Do_Read_Early(CPDArchive& ar) {
  // One header covers both cores, so the effect's 5 bytes follow the transition's 9 directly and
  // no second header is read.
  return ReadHeader_Early(ar) != 0 && ReadCoreData_Early(ar) && m_oSoundEffect.ReadCoreData_Early(ar);
}

bool CPDTransition::Do_Write_Early(CPDArchive& ar) {
  return PDWriteEarlyRecord(*this, ar, 1, [&] {
    return WriteCoreData_Early(ar) && m_oSoundEffect.WriteCoreData_Early(ar);
  });
}

bool CPDTransition::WriteByReadSize(CPDArchive& ar) {
  return RewriteInReadSize(*this, ar, [&] {
    // The effect keeps its own stored size inside the transition's record; the outer rewrite then
    // fills up to the transition's stored size.
    return WriteCoreData_Early(ar) && m_oSoundEffect.WriteByReadSize(ar);
  });
}
