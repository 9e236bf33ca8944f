#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

namespace {

void ReadFormat(CPDArchive& ar, tagPDParagraphFormat& f) {
  ar >> f.formatByte1 >> f.formatByte2 >> f.spacing1Flag >> f.spacing1Value >> f.spacing2Flag >>
      f.spacing2Value >> f.lineSpacingFlag >> f.lineSpacingValue >> f.formatByte3 >> f.formatByte4 >>
      f.formatByte5 >> f.formatByte6;
}

void WriteFormat(CPDArchive& ar, const tagPDParagraphFormat& f) {
  ar << f.formatByte1 << f.formatByte2 << f.spacing1Flag << f.spacing1Value << f.spacing2Flag
     << f.spacing2Value << f.lineSpacingFlag << f.lineSpacingValue << f.formatByte3 << f.formatByte4
     << f.formatByte5 << f.formatByte6;
}

// Type code of another object, or -1 for null.
long TypeOf(CPDObject* other) {
  auto* o = dynamic_cast<CPDIDObject*>(other);
  return o != nullptr ? o->GetObjectType() : -1;
}

}  // namespace

// ---- bullet format ----------------------------------------------------------

const tagPDBulletFormat& CPDBulletFormat::GetPDBulletFormat() const {
  return m_pParagraph->GetPDParagraphStru().bulletFormat;
}

int CPDBulletFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDBulletFormat*>(other);
  return o != nullptr && TypeOf(other) == GetObjectType() && GetPDBulletFormat() == o->GetPDBulletFormat()
             ? 1
             : 0;
}

bool CPDBulletFormat::ReadCoreData_Early(CPDArchive& ar) {
  tagPDBulletFormat b{};
  unsigned int picture = 0, text = 0;
  ar >> b.kind >> b.bulletByte1 >> b.bulletWord1 >> b.bulletWord2 >> b.bulletByte2 >> picture >>
      b.bulletByte3 >> b.bulletByte4 >> b.bulletByte5 >> b.bulletByte6 >> text;
  if (ar.HasReadError()) return false;
  b.pictureId = picture;
  b.bulletTextId = text;
  m_pParagraph->GetPDParagraphStru().bulletFormat = b;
  return true;
}

bool CPDBulletFormat::WriteCoreData_Early(CPDArchive& ar) {
  const tagPDBulletFormat& b = GetPDBulletFormat();
  ar << b.kind << b.bulletByte1 << b.bulletWord1 << b.bulletWord2 << b.bulletByte2
     << static_cast<unsigned int>(b.pictureId) << b.bulletByte3 << b.bulletByte4 << b.bulletByte5
     << b.bulletByte6 << static_cast<unsigned int>(b.bulletTextId);
  return true;
}

// ---- paragraph format -------------------------------------------------------

const tagPDParagraphFormat& CPDParagraphFormat::GetParagraphFormat() const {
  return m_pParagraph->GetPDParagraphStru().paragraphFormat;
}

bool CPDParagraphFormat::IntializeIDObject(CPDDocument& doc) {
  m_pDocument = &doc;
  m_oBullet.SetPDDocument(&doc);
  return true;
}

int CPDParagraphFormat::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDParagraphFormat*>(other);
  return o != nullptr && TypeOf(other) == GetObjectType() &&
                 GetParagraphFormat() == o->GetParagraphFormat() &&
                 m_oBullet.GetPDBulletFormat() == o->m_oBullet.GetPDBulletFormat()
             ? 1
             : 0;
}

bool CPDParagraphFormat::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  tagPDParagraphFormat f{};
  ReadFormat(ar, f);
  if (scope.Failed()) return false;
  m_pParagraph->GetPDParagraphStru().paragraphFormat = f;
  return true;
}

bool CPDParagraphFormat::WriteCoreData_Early(CPDArchive& ar) {
  WriteFormat(ar, GetParagraphFormat());
  return true;
}

bool CPDParagraphFormat::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  return ReadCoreData_Early(ar) && m_oBullet.SerializeFromArchive(ar, PDSER_CURRENT, page);
}

bool CPDParagraphFormat::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteCoreData_Early(ar);
  return m_oBullet.WriteNested(ar, m_pDocument);
}

bool CPDParagraphFormat::Do_Read_Early(CPDArchive& ar) {
  return ReadCoreData_Early(ar) && m_oBullet.Do_Read_Early(ar);
}

bool CPDParagraphFormat::Do_Write_Early(CPDArchive& ar) {
  WriteCoreData_Early(ar);
  return m_oBullet.Do_Write_Early(ar);
}

// ---- text run ---------------------------------------------------------------

int CPDTextRun::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDTextRun*>(other);
  return o != nullptr && TypeOf(other) == GetObjectType() && m_rec == o->m_rec ? 1 : 0;
}

bool CPDTextRun::ReadCoreData_Early(CPDArchive& ar) {
  tagPDTextRun r{};
  unsigned int first = 0, value = 0, text = 0;
  ar >> first >> value >> r.runByte1 >> r.runByte2 >> r.runByte3 >> text;
  if (ar.HasReadError()) return false;
  r.firstChar = first;
  r.runValue = value;
  r.textId = text;
  m_rec = r;
  return true;
}

bool CPDTextRun::WriteCoreData_Early(CPDArchive& ar) {
  ar << static_cast<unsigned int>(m_rec.firstChar) << static_cast<unsigned int>(m_rec.runValue)
     << m_rec.runByte1 << m_rec.runByte2 << m_rec.runByte3 << static_cast<unsigned int>(m_rec.textId);
  return true;
}
