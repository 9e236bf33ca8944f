// A group's drawing in the animation time line's frames: the static parts
// below and around what is animated, one animated object, and the current
// drawing rectangle the composition tests dirty rectangles against.
#include <vector>

#include "documentshare/zpdf/pdcore/pd_anim_draw_standins.h"
#include "documentshare/zpdf/pdcore/pd_document.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace {

// The same bits as m_byAnimStatus; GetAnimStatus is asked for one at a time.
enum : unsigned char { kStatusMask = 1, kStatusOpacity = 2, kStatusSkew = 4 };

// Reads each object without a null test, so the list must hold none; DrawXP filters them out while
// building it.
bool AnyLevel(const std::vector<tagPDAnimObject*>& objects, int32_t a, int32_t b) {
  for (const tagPDAnimObject* o : objects) {
    if (o->level == a || o->level == b) return true;
  }
  return false;
}

}  // namespace

void CPDShapeGroup::DrawXP(void* gc, unsigned char flag, tagPDAnimObject* object,
                           const std::vector<tagPDAnimObject*>& animObjects, CPDWbPage* page) {
  if (!ArePropertiesSaved()) SaveProperties();
  // Keeps only the objects that belong to this group. One that is both object and in animObjects
  // enters twice, which does not change the level tests.
  std::vector<tagPDAnimObject*> mine;
  if (object != nullptr && object->group == this) mine.push_back(object);
  for (tagPDAnimObject* o : animObjects) {
    if (o != nullptr && o->group == this) mine.push_back(o);
  }
  const bool shapeFree = !AnyLevel(mine, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_SHAPE);
  // An all-text object holds back the text while the shape is still drawn; a shape object does the
  // reverse, and a whole object holds back both. Objects on smaller text units hold back neither,
  // so the list goes along to DrawTextBoxXP.
  const bool textFree = !AnyLevel(mine, PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_ALL_TEXT);
  CPDDocument* doc = GetPDDocument();
  const bool presentation = doc != nullptr && doc->IsPresentation();
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  for (unsigned short i = 0; i < GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = GetShapeItemAt(i);
    if (item == nullptr || item->shape == nullptr) continue;
    CPDShape* shape = item->shape;
    if (shapeFree) {
      // The object is passed on only for a general clip shape in a presentation; other shapes get
      // null.
      tagPDAnimObject* clip = presentation && shape->IsShapeGeneralClip() ? object : nullptr;
      parts.DrawShapeXP(shape, gc, tagPDPoint{item->x, item->y}, flag, clip, page);
    }
    if (shape->HasTextBox() && textFree) {
      if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) parts.DrawTextBoxXP(box, gc, flag, mine, page);
    }
  }
}

void CPDShapeGroup::DrawXP(void* gc, unsigned char force, unsigned char noEffects, tagPDAnimObject* object,
                           CPDWbPage* page) {
  // A shape without width or height has nothing to draw, but whole and text objects still go on,
  // since text can show in a flat group.
  if (object != nullptr && (object->level == PDANIM_LEVEL_SHAPE || object->level == PDANIM_LEVEL_NEITHER) &&
      (m_rec.size.cx == 0 || m_rec.size.cy == 0))
    return;
  if (!ArePropertiesSaved()) SaveProperties();
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  if (force != 0) {
    // The null object stands for the whole group, whatever object the caller gave.
    parts.DrawObjectXP(this, gc, 1, nullptr, page);
    return;
  }
  if (noEffects == 0) {
    // Only the first status found is acted on, in the order skew, opacity, mask, and that call
    // takes over the drawing. With noEffects set the tests are passed over and the object is drawn
    // directly.
    if (GetAnimStatus(kStatusSkew, object) != 0) return parts.Skew(this, gc, object, page);
    if (GetAnimStatus(kStatusOpacity, object) != 0) return parts.Opacity(this, gc, object, page);
    if (GetAnimStatus(kStatusMask, object) != 0) return parts.Mask(this, gc, object, page);
  }
  parts.DrawObjectXP(this, gc, noEffects, object, page);
}

tagPDRect CPDShapeGroup::GetCurDrawingRectXP(unsigned char withSkew) {
  pdanimdrawstandin::Parts& parts = pdanimdrawstandin::Get();
  tagPDRect r{0, 0, 0, 0};
  for (unsigned short i = 0; i < GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = GetShapeItemAt(i);
    if (item == nullptr || item->shape == nullptr) continue;
    const tagPDPoint at{item->x, item->y};
    // While the union is still empty the next shape's rectangle replaces it instead of being
    // joined, so the zero start value is not treated as a real area.
    if (!IsNotNullRect(&r)) {
      r = parts.GetShapeCurDrawingRectXP(item->shape, at, 0);
    } else {
      const tagPDRect s = parts.GetShapeCurDrawingRectXP(item->shape, at, 1);
      r = RectOr(&r, &s);
    }
    if (item->shape->HasTextBox()) {
      if (CPDTextBox* box = item->shape->GetCPDTextBox(nullptr)) {
        const tagPDRect t = parts.GetTextBoxCurDrawingRectXP(box, item->shape, at, 0);
        r = RectOr(&r, &t);
      }
    }
  }
  const int16_t skew = parts.GetSkew(this, nullptr);
  // Applied once to the finished union, not to each shape; a skew of -150 is passed as -15.0,
  // while 0 and 3600 change nothing.
  if (withSkew != 0 && skew % 3600 != 0) r = RectSkewX(&r, static_cast<float>(skew) / 10.0f);
  return r;
}
