/*
 * Default drawing for animated groups, plus a switch that lets other parts take its place. Callers
 * go through Get, which returns the installed parts or the shared defaults. The group draw calls
 * the shape draw as a virtual member, so parts that override only some members still take part in
 * the rest.
 */
#include "documentshare/zpdf/pdcore/pd_anim_draw_standins.h"

#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"

namespace pdanimdrawstandin {

namespace {

Parts g_defaults;
// Null means that nothing is installed and Get falls back to g_defaults.
Parts* g_parts = nullptr;

// True when one of the objects animates exactly this level. Null entries are allowed and skipped.
bool Names(const std::vector<tagPDAnimObject*>& objects, int32_t level) {
  for (const tagPDAnimObject* o : objects) {
    if (o != nullptr && o->level == level) return true;
  }
  return false;
}

}  // namespace

void Parts::DrawShapeXP(CPDShape* shape, void* gc, tagPDPoint offset, unsigned char, tagPDAnimObject*,
                        CPDWbPage* page) {
  if (shape != nullptr) shape->Draw(gc, offset, page);
}

tagPDRect Parts::GetShapeCurDrawingRectXP(CPDShape* shape, tagPDPoint offset, unsigned char) {
  if (shape == nullptr) return {};
  const tagPDSize size = shape->GetShapeSize();
  // The rectangle is the shape's size moved to the offset: offset 10, 20 with size 30, 40 gives
  // 10, 20, 40, 60. The skew flag has no effect here.
  return {offset.x, offset.y, offset.x + size.cx, offset.y + size.cy};
}

void Parts::DrawTextBoxXP(CPDTextBox* box, void* gc, unsigned char, const std::vector<tagPDAnimObject*>& objects,
                          CPDWbPage* page) {
  if (box == nullptr) return;
  // Only levels of 0 and up name a paragraph. With none among the objects, the box is drawn whole
  // in one call.
  bool any = false;
  for (const tagPDAnimObject* o : objects) any = any || (o != nullptr && o->level >= 0);
  if (!any) {
    box->Draw(gc, page);
    return;
  }
  for (unsigned short i = 0; i < box->GetParagraphCount(); ++i) {
    // Paragraphs named by an object are left out, because they are drawn on their own. With three
    // paragraphs and one object at level 1, paragraphs 0 and 2 are drawn.
    if (!Names(objects, i)) box->DrawParagraphAt(gc, i, 0);
  }
}

tagPDRect Parts::GetTextBoxCurDrawingRectXP(CPDTextBox*, CPDShape* shape, tagPDPoint offset, unsigned char) {
  // Text takes the rectangle of the shape that holds it; the box itself is not measured.
  return GetShapeCurDrawingRectXP(shape, offset, 0);
}

void Parts::DrawObjectXP(CPDShapeGroup* group, void* gc, unsigned char, tagPDAnimObject* object, CPDWbPage* page) {
  if (group == nullptr) return;
  // No object means the whole group. A level of 0 or more picks that one paragraph in the text box
  // of every item, and the shapes themselves are then not drawn.
  const int32_t level = object != nullptr ? object->level : PDANIM_LEVEL_WHOLE;
  for (unsigned short i = 0; i < group->GetShapeItemCount(); ++i) {
    tagPDShapeItem* item = group->GetShapeItemAt(i);
    if (item == nullptr || item->shape == nullptr) continue;
    if (level == PDANIM_LEVEL_WHOLE || level == PDANIM_LEVEL_SHAPE) {
      // The shape comes before its own text, so the text lands on top of it.
      DrawShapeXP(item->shape, gc, tagPDPoint{item->x, item->y}, 0, object, page);
    }
    if (!item->shape->HasTextBox()) continue;
    CPDTextBox* box = item->shape->GetCPDTextBox(page);
    if (box == nullptr) continue;
    if (level == PDANIM_LEVEL_WHOLE || level == PDANIM_LEVEL_ALL_TEXT) {
      box->Draw(gc, page);
    } else if (level >= 0) {
      box->DrawParagraphAt(gc, level, 0);
    }
  }
}

void Parts::Skew(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page) {
  // Skew, opacity and mask all come down to the plain draw. They pass 1 for noEffects, which the
  // default ignores but an overriding DrawObjectXP can use to tell these calls apart.
  DrawObjectXP(group, gc, 1, object, page);
}
void Parts::Opacity(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page) {
  DrawObjectXP(group, gc, 1, object, page);
}
void Parts::Mask(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page) {
  DrawObjectXP(group, gc, 1, object, page);
}
int16_t Parts::GetSkew(CPDShapeGroup*, tagPDAnimObject*) { return 0; }

// Shapes and text boxes keep no animation state yet: nothing is set and
// nothing is reported.
unsigned char Parts::GetShapeAnimStatus(CPDShape*, unsigned char, tagPDAnimObject*) { return 0; }
void Parts::SetShapeAnimStatus(CPDShape*, unsigned char, unsigned char, tagPDAnimObject*) {}
// The object is ignored, so visibility changes for the whole shape and not for one animated part
// of it.
void Parts::SetShapeVisibility(CPDShape* shape, unsigned char visible, tagPDAnimObject*) {
  if (shape != nullptr) shape->SetVisibility(visible);
}
void Parts::ResetShapeOpacity(CPDShape*, float, tagPDAnimObject*) {}
tagPDColor* Parts::GetShapeCurColor(CPDShape*, long& count, uint16_t, tagPDAnimObject*) {
  // The count is cleared along with the null result, so a caller that loops over the colours does
  // nothing.
  count = 0;
  return nullptr;
}
// Reporting 0 used tells the caller that none of its colours were taken.
void Parts::ResetShapeColor(CPDShape*, const tagPDColor*, long, long& used, uint16_t, tagPDAnimObject*) { used = 0; }
bool Parts::IsOriginalShapeTypePic(CPDShape* shape) { return shape != nullptr && shape->GetShapeType() == 13; }
unsigned char Parts::GetTextAnimStatus(CPDTextBox*, unsigned char, tagPDAnimObject*) { return 0; }
void Parts::SetTextAnimStatus(CPDTextBox*, unsigned char, unsigned char, tagPDAnimObject*) {}
void Parts::SetTextVisibility(CPDTextBox*, unsigned char, tagPDAnimObject*) {}
void Parts::ResetTextOpacity(CPDTextBox*, float, tagPDAnimObject*) {}
tagPDColor* Parts::GetTextCurColor(CPDTextBox*, long& count, uint16_t, tagPDAnimObject*) {
  count = 0;
  return nullptr;
}
void Parts::ResetTextColor(CPDTextBox*, const tagPDColor*, long, long& used, uint16_t, tagPDAnimObject*) { used = 0; }
tagPDRect Parts::GetTextCurDrawingRectXP(CPDTextBox* box, CPDShape* shape, tagPDPoint offset, tagPDAnimObject*,
                                         unsigned char withSkew) {
  // The object is ignored, so a single paragraph gets the same rectangle as the whole box.
  return GetTextBoxCurDrawingRectXP(box, shape, offset, withSkew);
}

long Parts::InitializeTextXP(CPDTextBox*, long, unsigned char) { return 0; }
// -1 means no paragraph was found. The word index is passed by reference but stays unchanged, as
// do the outputs of the other lookups here.
long Parts::GetParagraphIndexByWordIndex(CPDTextBox*, long&) { return -1; }
void Parts::GetCharIndicesByWordIndex(CPDTextBox*, long, long&, long&) {}
long Parts::GetParagraphIndexByCharIndex(CPDTextBox*, long&) { return -1; }
void Parts::GetCharIndexInParagraphByCharIndex(CPDTextBox*, long&) {}
void Parts::GetCharIndicesByWordIndexInParagraph(CPDTextBox*, long, long, long&, long&) {}

// Get hands out a reference to the installed parts, so they must stay alive until another Install
// replaces them.
void Install(Parts* parts) { g_parts = parts; }
Parts& Get() { return g_parts != nullptr ? *g_parts : g_defaults; }

}  // namespace pdanimdrawstandin
