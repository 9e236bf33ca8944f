// The picture of a picture bullet, drawn plainly: through the renderer in
// documents made from version 100 on, else the page's bitmap of that id.
// Kept apart: it draws through the renderer's facade, which only what
// draws pages links.
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

void PDRegisterPictureBullets() {
  CPDParagraph::SetPictureBulletMaker([](CPDIDObject* object, CPDShapeGroup* group, tagPDPoint at) -> IPDBullet* {
    auto* picture = dynamic_cast<CPDShapePicture*>(object);
    if (picture == nullptr) return nullptr;
    picture->SetShapeGroup(group);
    picture->SetShapePosition(at);
    return new CPDPictureBullet(*picture);
  });
}

void CPDParagraph::DrawPictureBullet(void* context, unsigned char, tagPDAnimObject*, CPDWbPage* page) {
  const uint32_t id = m_rec.bulletFormat.pictureId;
  if (id == 0xFFFFFFFFu) return;
  CPDWbPage* p = PageOr(page);
  if (p == nullptr) return;
  CPDDocument* doc = m_pDocument;
  if (doc != nullptr && static_cast<unsigned char>(doc->GetOriginalDocVersion()) >= 100) {
    CPDShape* shape = m_pTextBox != nullptr ? m_pTextBox->GetShape() : nullptr;
    auto* picture = dynamic_cast<CPDShapePicture*>(p->GetObjectByID(id));
    if (shape == nullptr || picture == nullptr) return;
    const tagPDPoint centre = shape->GetShapeCentroid();
    PDShapeRendererOrNone().RenderPDShapePicture(context, picture, tagPDPoint{m_rec.bulletX, m_rec.bulletY}, picture->GetShapeSize(),
                                 nullptr, nullptr, nullptr, doc, p, 0.0f, picture->GetShapeRotation(), &centre, 0, 0);
    return;
  }
  CPDIDObject* bitmap = p->GetObjectByIDandType(id, 3);
  if (bitmap != nullptr) bitmap->Draw(context, nullptr);
}
