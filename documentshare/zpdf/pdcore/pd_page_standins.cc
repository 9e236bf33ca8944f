#include "documentshare/zpdf/pdcore/pd_page_standins.h"

#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"


// ---- CPDShapeGroup ---------------------------------------------------------

bool CPDShapeGroup::ReadBody(CPDArchive& ar) {
  CPDReadErrorScope scope(ar);
  unsigned short z = 0;
  unsigned int order = 0;
  unsigned char flags = 0;
  int l = 0, t = 0, r = 0, b = 0;
  ar >> z >> order >> flags >> l >> t >> r >> b;
  if (scope.Failed()) return false;
  m_wZOrder = z;
  m_dwAnimationOrder = order;
  m_byFlags = flags;
  m_rcBound = tagPDRect{l, t, r, b};
  return true;
}

void CPDShapeGroup::WriteBody(CPDArchive& ar) {
  ar << m_wZOrder << static_cast<unsigned int>(m_dwAnimationOrder) << m_byFlags
     << static_cast<int>(m_rcBound.left) << static_cast<int>(m_rcBound.top)
     << static_cast<int>(m_rcBound.right) << static_cast<int>(m_rcBound.bottom);
}

bool CPDShapeGroup::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  return ReadBody(ar);
}

bool CPDShapeGroup::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  WriteBody(ar);
  return true;
}

bool CPDShapeGroup::Do_Read_Early(CPDArchive& ar) { return ReadHeader_Early(ar) != 0 && ReadBody(ar); }

bool CPDShapeGroup::Do_Write_Early(CPDArchive& ar) {
  return PDWriteEarlyRecord(*this, ar, 4, [&] {
    WriteBody(ar);
    return true;
  });
}

int CPDShapeGroup::Compare(CPDObject* other) {
  auto* g = dynamic_cast<CPDShapeGroup*>(other);
  return g != nullptr && g->m_wZOrder == m_wZOrder && g->m_dwAnimationOrder == m_dwAnimationOrder &&
         g->m_byFlags == m_byFlags && g->m_rcBound.left == m_rcBound.left &&
         g->m_rcBound.top == m_rcBound.top && g->m_rcBound.right == m_rcBound.right &&
         g->m_rcBound.bottom == m_rcBound.bottom;
}

void PDPageRegisterStandins() {
  CPDObjectFactory::Register(CPDTimeLine::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDTimeLine>();
  });
  CPDObjectFactory::Register(CPDSequence::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDSequence>();
  });
  CPDObjectFactory::Register(CPDShapeGroup::kType,
                             [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
                               return std::make_unique<CPDShapeGroup>();
                             });
}

// ---- build steps of the page -------------------------------------------------

void CPDWbPage::OnAnimationAction(CPDView* view, unsigned char action, unsigned long group, long step) {
  if (view != nullptr) m_performed.push_back({action, group, step});
}

bool CPDWbPage::HasAnimationExist(unsigned char forward) const {
  for (const CPDShapeGroup* g : m_animatingGroups) {
    if (g != nullptr && g->IsAnimatingOver() != (forward != 0)) return true;
  }
  return false;
}

void CPDWbPage::ShowAllShape() {
  for (CPDShapeGroup* g : m_animatingGroups) {
    if (g != nullptr) g->ShowAll();
  }
}
