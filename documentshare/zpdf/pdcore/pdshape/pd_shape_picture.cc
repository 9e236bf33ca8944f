/*
 * Loads, saves and draws pictures and media in their stored, unanimated form. Reading fills a
 * local record and takes it over only if the archive reported no failure, and writing emits the
 * same fields in the same order, so each pair must be changed together. Drawing first passes the
 * draw gate, then hands frame and formats to the renderer's facade. Pictures share their
 * attributes with the animation code, which may have changed them by the time they are saved.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_renderer.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"

#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"

bool CPDShapePicture::ReadKindData(CPDArchive& ar, bool, long, unsigned long) {
  CPDReadErrorScope scope(ar);
  tagPDShapePicture r{};
  ar >> r.transparentColor.red >> r.transparentColor.green >> r.transparentColor.blue >> r.carried1 >> r.carried2 >>
      r.cropLeft >> r.cropTop >> r.cropRight >> r.cropBottom >> r.mode >> r.brightness >> r.contrast;
  unsigned int id = 0;
  ar >> id;
  if (scope.Failed()) return false;
  r.bitmapId = id;
  m_pic = r;
  return true;
}

void CPDShapePicture::WriteKindData(CPDArchive& ar, bool) {
  tagPDShapePicture r = m_pic;
  // Attributes changed through ResetPictureAtrr are not saved: if contrast went from 50 to 80, 50
  // is written. The swap is made on a copy, so m_pic keeps showing 80.
  if (m_bAttrsChanged) {
    r.mode = m_storedAttrs[0];
    r.brightness = m_storedAttrs[1];
    r.contrast = m_storedAttrs[2];
  }
  ar << r.transparentColor.red << r.transparentColor.green << r.transparentColor.blue << r.carried1 << r.carried2
     << r.cropLeft << r.cropTop << r.cropRight << r.cropBottom << r.mode << r.brightness << r.contrast
     << static_cast<unsigned int>(r.bitmapId);
}

bool CPDShapePicture::Draw(void* context, tagPDPoint at, CPDWbPage* page) {
  if (!PassesDrawGate()) return false;
  const tagPDSize size = GetShapeSize();
  tagPDPoint centre = TakeDrawCentroid(at, true);
  CPDFillFormat* fill = GetCPDFillFormat(page);
  CPDStrokeLineFormat* line = GetCPDStrokeLineFormat(page);
  CPDShadowFormat* shadow = GetCPDShadowFormat(page);
  const unsigned char flag = GetShapeFlag();
  CPDShapeGroup* group = GetShapeGroup();
  // Dimming has turned the fill and line to the dim colour: a rectangle.
  if (group != nullptr && group->IsDimed()) {
    // Rotation and both flips are passed as 0, so a turned picture is dimmed as an upright
    // rectangle of its frame's size.
    return PDShapeRendererOrNone().RenderPDShapeAutoShape(context, 1, 0, nullptr, 0, centre, at, size, 0, 0, fill, line, shadow,
                                          nullptr, GetPDDocument(), page, GetCPDTextBox(nullptr), nullptr);
  }
  return PDShapeRendererOrNone().RenderPDShapePicture(context, this, at, size, fill, line, shadow, GetPDDocument(), page, 0.0f,
                                      GetShapeRotation(), &centre, flag & kFlagFlipH, flag & kFlagFlipV);
}

bool CPDShapeMedia::ReadKindData(CPDArchive& ar, bool, long, unsigned long) {
  CPDReadErrorScope scope(ar);
  unsigned char kind = 0;
  ar >> kind;
  unsigned int id = m_media.id;
  // Only kinds 1 and 2 carry an id. For another kind the id already held is kept, and reading one
  // would consume bytes that belong to whatever follows.
  if (kind == 1 || kind == 2) ar >> id;
  if (scope.Failed()) return false;
  m_media = tagPDShapeMedia{kind, id};
  return true;
}

void CPDShapeMedia::WriteKindData(CPDArchive& ar, bool) {
  ar << m_media.kind;
  if (m_media.kind == 1 || m_media.kind == 2) ar << static_cast<unsigned int>(m_media.id);
}

bool CPDShapeMedia::Draw(void* context, tagPDPoint at, CPDWbPage* page) {
  if (!PassesDrawGate()) return false;
  return PDShapeRendererOrNone().RenderPDShapeMedia(context, this, at, GetShapeSize(), GetCPDFillFormat(nullptr),
                                    GetCPDStrokeLineFormat(nullptr), GetCPDShadowFormat(nullptr), GetPDDocument(),
                                    page);
}
