/*
 * Compares, reads and writes what a click and a mouse-over do, in an early and a current stored
 * form. Both forms share one fixed-size core and differ in how the sound behind it is stored. The
 * pair keeps no values of its own: it passes each job to the click setting first and the
 * mouse-over setting second. Reads and writes must keep that order, because here position alone
 * decides which setting receives which data.
 */
#include "documentshare/zpdf/pdcore/pdformat/pd_action_settings.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

// ---- one setting --------------------------------------------------------------

bool CPDActionSetting::operator==(const CPDActionSetting& o) const {
  // Fields are compared one by one because the struct mixes single bytes with 32-bit values, and
  // the padding between them may differ in equal records. The document is not compared.
  const tagPDActionSetting& a = m_rec;
  const tagPDActionSetting& b = o.m_rec;
  return a.action == b.action && a.value1 == b.value1 && a.flags == b.flags &&
         a.slideIndex == b.slideIndex && a.value3 == b.value3 && a.sound.byValue == b.sound.byValue &&
         a.sound.dwValue == b.sound.dwValue;
}

bool CPDActionSetting::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  m_oSound.SetPDDocument(&doc);
  return true;
}

bool CPDActionSetting::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  // Values go into a copy, so a read that fails part way leaves m_rec as it was. Starting from
  // m_rec also keeps the sound, which the core does not contain.
  tagPDActionSetting r = m_rec;
  unsigned int v1 = 0, slide = 0, v3 = 0;
  ar >> r.action >> v1 >> r.flags >> slide >> v3;
  if (scope.Failed()) return false;
  r.value1 = v1;
  r.slideIndex = slide;
  r.value3 = v3;
  m_rec = r;
  return true;
}

bool CPDActionSetting::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.action << static_cast<unsigned int>(m_rec.value1) << m_rec.flags
     << static_cast<unsigned int>(m_rec.slideIndex) << static_cast<unsigned int>(m_rec.value3);
  return true;
}

bool CPDActionSetting::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  // If the sound fails after the core was read, the new core values already stand in m_rec.
  return ReadCoreData_Early(ar) && m_oSound.SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDActionSetting::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteCoreData_Early(ar);
  // A document the sound already has is kept; only a missing one is filled in.
  if (m_oSound.GetPDDocument() == nullptr) m_oSound.SetPDDocument(m_pDocument);
  return m_oSound.SerializeToArchive(ar, PDSER_CURRENT);
}

bool CPDActionSetting::Do_Read_Early(CPDArchive& ar) {
  return ReadCoreData_Early(ar) && m_oSound.ReadCoreData_Early(ar);
}

bool CPDActionSetting::Do_Write_Early(CPDArchive& ar) {
  WriteCoreData_Early(ar);
  return m_oSound.WriteCoreData_Early(ar);
}

// ---- the pair ---------------------------------------------------------------

void CPDActionSettings::SetPDActionSettingsStru(const tagPDActionSettings& rec) {
  m_oClick.SetPDActionSettingStru(rec.mouseClick);
  m_oOver.SetPDActionSettingStru(rec.mouseOver);
}

bool CPDActionSettings::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  m_oClick.SetPDDocument(&doc);
  m_oOver.SetPDDocument(&doc);
  return true;
}

// The result means equal (1) or not (0), never an order; null or an object of another class gives
// 0.
int CPDActionSettings::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDActionSettings*>(other);
  return o != nullptr && o->GetObjectType() == GetObjectType() && m_oClick == o->m_oClick &&
                 m_oOver == o->m_oOver
             ? 1
             : 0;
}

bool CPDActionSettings::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  return m_oClick.SerializeFromArchive(ar, PDSER_CURRENT, page) &&
         m_oOver.SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDActionSettings::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  for (CPDActionSetting* s : {&m_oClick, &m_oOver}) {
    if (s->GetPDDocument() == nullptr) s->SetPDDocument(m_pDocument);
    // A click setting that fails ends the write before the mouse-over setting is reached.
    if (!s->SerializeToArchive(ar, PDSER_CURRENT)) return false;
  }
  return true;
}

bool CPDActionSettings::Do_Read_Early(CPDArchive& ar) {
  return ReadHeader_Early(ar) != 0 && m_oClick.Do_Read_Early(ar) && m_oOver.Do_Read_Early(ar);
}

bool CPDActionSettings::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 1,
                            [&] { return m_oClick.Do_Write_Early(ar) && m_oOver.Do_Write_Early(ar); });
}
