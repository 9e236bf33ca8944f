#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

#include <algorithm>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

CPDTextBox::~CPDTextBox() {
  PDFreeMem(m_pParagraphIds);
  m_pShape = nullptr;
  m_aParagraph.clear();
  ClearAnimInfo();
}

void CPDTextBox::SetExtraData(unsigned char* buffer, long size) {
  PDFreeMem(m_pParagraphIds);
  m_pParagraphIds = buffer;
  m_nParagraphIdSize = buffer != nullptr && size > 0 ? size : 0;
}

void CPDTextBox::SetShape(CPDShape* shape) {
  if (m_pShape != nullptr) return;
  m_pShape = shape;
  InitializeParagraph();
}

void CPDTextBox::SetPrintingShape(CPDShape* shape, CPDWbPage* page) {
  if (m_pShape != nullptr || page == nullptr) return;
  m_pShape = shape;
  ResolveParagraphs(page, page);
}

void CPDTextBox::InitializeParagraph() {
  CPDWbPage* page = m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
  ResolveParagraphs(page, nullptr);
}

void CPDTextBox::ResolveParagraphs(CPDWbPage* lookupPage, CPDWbPage* tellPage) {
  m_aParagraph.clear();
  if (lookupPage == nullptr || m_pParagraphIds == nullptr) return;
  const long count = m_nParagraphIdSize / 4;
  for (long i = 0; i < count; ++i) {
    const unsigned char* p = m_pParagraphIds + 4 * i;
    const uint32_t id = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    CPDIDObject* obj = lookupPage->GetObjectByID(id);
    if (obj == nullptr || obj->GetObjectType() != CPDParagraph::kType) continue;
    auto* paragraph = dynamic_cast<CPDParagraph*>(obj);
    if (paragraph == nullptr) continue;
    paragraph->SetTextBox(this, tellPage);
    m_aParagraph.push_back(paragraph);
  }
}

unsigned short CPDTextBox::WrittenCount() const {
  const long held = m_pParagraphIds != nullptr ? m_nParagraphIdSize / 4 : 0;
  return static_cast<unsigned short>(std::min<long>(m_rec.paragraphCount, held));
}

unsigned char CPDTextBox::SizeWidth() const {
  const unsigned short count = WrittenCount();
  return count < 32 ? 1 : count < 5000 ? 2 : 4;
}

bool CPDTextBox::ReadCoreData_Early(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  tagPDTextBox r{};
  ar >> r.leftInset >> r.topInset >> r.rightInset >> r.bottomInset;
  ar.ReadExact(r.style, 4);
  ar >> r.paragraphCount;
  if (scope.Failed()) return false;
  const unsigned long bytes = 4ul * r.paragraphCount;
  if (!pdobj::Fits(ar, bytes)) return false;
  unsigned char* ids = nullptr;
  if (bytes > 0) {
    ids = static_cast<unsigned char*>(PDAllocMem(bytes));
    if (ids == nullptr) {
      // The ids are passed over; the box then shows no paragraphs.
      ar.SetPosition(ar.GetPosition() + static_cast<long>(bytes));
      r.paragraphCount = 0;
    } else if (!ar.ReadExact(ids, bytes)) {
      PDFreeMem(ids);
      return false;
    }
  }
  m_rec = r;
  if (bytes > 0) SetExtraData(ids, ids != nullptr ? static_cast<long>(bytes) : 0);
  else m_nParagraphIdSize = 0;
  return true;
}

bool CPDTextBox::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.leftInset << m_rec.topInset << m_rec.rightInset << m_rec.bottomInset;
  ar.Write(m_rec.style, 4);
  // The count written is the number of ids written, so the record reads back.
  const unsigned short count = WrittenCount();
  ar << count;
  if (count > 0) ar.Write(m_pParagraphIds, 4ul * count);
  return true;
}
