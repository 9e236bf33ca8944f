/*
 * Stores and compares the build settings of a shape group, with its text animation as a separate
 * part. That part has no data of its own: it reads and writes the textAnimation bytes inside its
 * owner's record. Both stored forms run head, sound, tail, then the optional text animation, and
 * share the same head and tail helpers. Whether the part exists decides whether its bytes are
 * written, so creating it changes the output as well as the object.
 */
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

// ---- text animation ---------------------------------------------------------

namespace {

bool ReadText(CPDArchive& ar, tagPDTextAnimation& t) {
  // All four bytes are fetched before the record is touched, so a short read changes nothing.
  // Their order must match WriteText.
  unsigned char b[4];
  if (!ar.ReadExact(b, 4)) return false;
  t = {b[0], b[1], b[2], b[3]};
  return true;
}

void WriteText(CPDArchive& ar, const tagPDTextAnimation& t) {
  ar << t.grouping << t.unit << t.reverse << t.attachedShape;
}

}  // namespace

bool CPDTextAnimation::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadText(ar, m_pOwner->Record().textAnimation);
}

bool CPDTextAnimation::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteText(ar, m_pOwner->Record().textAnimation);
  return true;
}

bool CPDTextAnimation::Do_Read_Early(CPDArchive& ar) { return ReadText(ar, m_pOwner->Record().textAnimation); }

bool CPDTextAnimation::Do_Write_Early(CPDArchive& ar) {
  WriteText(ar, m_pOwner->Record().textAnimation);
  return true;
}

// ---- settings ---------------------------------------------------------------

void CPDAnimationSettings::RenewTextAnimation() {
  // Replacing the part destroys the previous one, so a pointer obtained earlier from
  // GetTextAnimation no longer points to a live object. The text values survive, since they live
  // in m_rec.
  m_pText = std::make_unique<CPDTextAnimation>(*this);
  m_pText->SetPDDocument(m_pDocument);
}

void CPDAnimationSettings::SetPDAnimationSettingsStru(const tagPDAnimationSettings& rec) {
  m_rec = rec;
  RenewTextAnimation();
}

bool CPDAnimationSettings::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  m_oSound.SetPDDocument(&doc);
  // There is no part until a record has been set or a read has created one.
  if (m_pText) m_pText->SetPDDocument(&doc);
  return true;
}

int CPDAnimationSettings::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDAnimationSettings*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  const tagPDAnimationSettings& a = m_rec;
  const tagPDAnimationSettings& b = o->m_rec;
  // Compared by field, as padding inside the struct may differ. Whether either side has a
  // text-animation part does not count, only the values do.
  return a.buildOrder == b.buildOrder && a.trigger == b.trigger && a.delay == b.delay &&
                 a.entryEffect == b.entryEffect && a.sound.byValue == b.sound.byValue &&
                 a.sound.dwValue == b.sound.dwValue && a.spare == b.spare &&
                 a.afterEffect == b.afterEffect && a.dimColor.red == b.dimColor.red &&
                 a.dimColor.green == b.dimColor.green && a.dimColor.blue == b.dimColor.blue &&
                 a.textAnimation.grouping == b.textAnimation.grouping &&
                 a.textAnimation.unit == b.textAnimation.unit &&
                 a.textAnimation.reverse == b.textAnimation.reverse &&
                 a.textAnimation.attachedShape == b.textAnimation.attachedShape
             ? 1
             : 0;
}

bool CPDAnimationSettings::ReadHead(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  // The 11 head bytes (4 + 1 + 4 + 2) go into locals first, so a failed read leaves the four
  // fields unchanged.
  unsigned int order = 0, delay = 0;
  unsigned char trigger = 0;
  unsigned short effect = 0;
  ar >> order >> trigger >> delay >> effect;
  if (scope.Failed()) return false;
  m_rec.buildOrder = order;
  m_rec.trigger = trigger;
  m_rec.delay = delay;
  m_rec.entryEffect = effect;
  return true;
}

void CPDAnimationSettings::WriteHead(CPDArchive& ar) {
  ar << static_cast<unsigned int>(m_rec.buildOrder) << m_rec.trigger
     << static_cast<unsigned int>(m_rec.delay) << m_rec.entryEffect;
}

bool CPDAnimationSettings::ReadTail(CPDArchive& ar) {
  // The first two bytes are the spare byte and the after-build effect, the last three the dim
  // colour. They are stored together only once all five have arrived.
  unsigned char b[5];
  if (!ar.ReadExact(b, 5)) return false;
  m_rec.spare = b[0];
  m_rec.afterEffect = b[1];
  m_rec.dimColor = {b[2], b[3], b[4]};
  return true;
}

void CPDAnimationSettings::WriteTail(CPDArchive& ar) {
  ar << m_rec.spare << m_rec.afterEffect;
  pdformat::WriteColor(ar, m_rec.dimColor);
}

bool CPDAnimationSettings::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  // The order of the three calls is the stored order. A failure in the sound or tail returns false
  // with the new head values already in m_rec.
  if (!ReadHead(ar) || !m_oSound.SerializeFromArchive(ar, PDSER_CURRENT, page) || !ReadTail(ar)) {
    return false;
  }
  // An older writer's record ends after the dim colour.
  if (pdformat::Left(ar) == 0) return true;
  // Reached only when bytes remain. A record that ended earlier creates no part and leaves an
  // existing one, and the text values, alone.
  RenewTextAnimation();
  return m_pText->SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDAnimationSettings::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteHead(ar);
  if (m_oSound.GetPDDocument() == nullptr) m_oSound.SetPDDocument(m_pDocument);
  if (!m_oSound.SerializeToArchive(ar, PDSER_CURRENT)) return false;
  WriteTail(ar);
  // Without a part the record ends after the dim colour, a length Do_Read accepts.
  if (!m_pText) return true;
  if (m_pText->GetPDDocument() == nullptr) m_pText->SetPDDocument(m_pDocument);
  return m_pText->SerializeToArchive(ar, PDSER_CURRENT);
}

bool CPDAnimationSettings::Do_Read_Early(CPDArchive& ar) {
  if (ReadHeader_Early(ar) == 0 || !ReadHead(ar) || !m_oSound.ReadCoreData_Early(ar) || !ReadTail(ar)) {
    return false;
  }
  // Unlike the current form, this creates the part even when no text bytes follow, so a later
  // write includes the four text bytes, taken from whatever m_rec holds.
  RenewTextAnimation();
  // Settings written before they had a text animation end here.
  return pdformat::Left(ar) == 0 || m_pText->Do_Read_Early(ar);
}

bool CPDAnimationSettings::Do_Write_Early(CPDArchive& ar) {
  return pdobj::WriteRecord(*this, ar, true, 1, [&] {
    WriteHead(ar);
    m_oSound.WriteCoreData_Early(ar);
    WriteTail(ar);
    if (m_pText) m_pText->Do_Write_Early(ar);
    return true;
  });
}
