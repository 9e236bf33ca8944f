// Stand-in for the paragraph, reduced to what the text box and the
// paragraph's formats need of it: a paragraph (type 92) holding the two
// format records and the text box it belongs to. The paragraph class
// takes it over when it is written; the paragraph record itself is not
// read here.
#pragma once

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pdcore/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"

class CPDTextBox;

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
