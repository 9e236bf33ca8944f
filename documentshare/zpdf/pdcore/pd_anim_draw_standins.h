// Stand-in for the animated drawing of shapes, text boxes and groups until
// their own animated draws and animation state are written: what a group's
// frame drawing asks of its parts. The defaults draw the parts plainly at
// their item's placement, with no animation state (no status bits, no
// skew); tests install their own parts to watch what is drawn and in which
// order. Replace each member by the part's own operation when it lands.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_anim_values.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDShape;
class CPDShapeGroup;
class CPDTextBox;
class CPDWbPage;

namespace pdanimdrawstandin {

class Parts {
 public:
  virtual ~Parts() = default;

  // The shape in its current state at the item's placement; object is the
  // group's given object for a clipping shape, else null.
  virtual void DrawShapeXP(CPDShape* shape, void* gc, tagPDPoint offset, unsigned char flag,
                           tagPDAnimObject* object, CPDWbPage* page);
  // The shape's current drawing rectangle (page units), widened by its
  // skew when asked.
  virtual tagPDRect GetShapeCurDrawingRectXP(CPDShape* shape, tagPDPoint offset, unsigned char withSkew);
  // The paragraphs and text units of the box that none of the objects
  // animates.
  virtual void DrawTextBoxXP(CPDTextBox* box, void* gc, unsigned char flag,
                             const std::vector<tagPDAnimObject*>& objects, CPDWbPage* page);
  virtual tagPDRect GetTextBoxCurDrawingRectXP(CPDTextBox* box, CPDShape* shape, tagPDPoint offset,
                                               unsigned char withSkew);

  // The group's single-object draw (none: the whole group) and its skewed,
  // partly transparent and masked forms.
  virtual void DrawObjectXP(CPDShapeGroup* group, void* gc, unsigned char noEffects, tagPDAnimObject* object,
                            CPDWbPage* page);
  virtual void Skew(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page);
  virtual void Opacity(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page);
  virtual void Mask(CPDShapeGroup* group, void* gc, tagPDAnimObject* object, CPDWbPage* page);
  // The object's animation status bits among bits (1 mask, 2 opacity, 4
  // skew) and the group's skew in tenths of a degree.
  virtual unsigned char GetAnimStatus(CPDShapeGroup* group, unsigned char bits, tagPDAnimObject* object);
  virtual int16_t GetSkew(CPDShapeGroup* group);
};

// The parts in use; null restores the defaults. Not owned.
void Install(Parts* parts);
Parts& Get();

}  // namespace pdanimdrawstandin
