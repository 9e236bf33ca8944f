// Stand-ins for the shape and the paragraph, reduced to what the text box
// and the paragraph's formats need of them: a shape to link to, and a
// paragraph (type 92) holding the two format records and the text box it
// belongs to. The shape and paragraph classes take these over when they
// are written; the paragraph record itself is not read here.
#pragma once

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_paragraph_format.h"

class CPDTextBox;

class CPDShape : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 81;
  CPDShape() { SetObjectType(kType); }
};

struct tagPDParagraph {
  tagPDParagraphFormat paragraphFormat;
  tagPDBulletFormat bulletFormat;
};

class CPDParagraph : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 92;

  CPDParagraph() : m_oFormat(*this) { SetObjectType(kType); }
  CPDParagraph(const CPDParagraph&) = delete;
  CPDParagraph& operator=(const CPDParagraph&) = delete;

  tagPDParagraph& GetPDParagraphStru() { return m_rec; }
  CPDParagraphFormat& GetParagraphFormatObject() { return m_oFormat; }
  void SetTextBox(CPDTextBox* box, CPDWbPage* page) {
    m_pTextBox = box;
    m_pPage = page;
  }
  CPDTextBox* GetTextBox() const { return m_pTextBox; }
  CPDWbPage* GetTextBoxPage() const { return m_pPage; }

 private:
  tagPDParagraph m_rec{};
  CPDParagraphFormat m_oFormat;
  CPDTextBox* m_pTextBox = nullptr;
  CPDWbPage* m_pPage = nullptr;
};
