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
  // The horizontal skew of the object, tenths of a degree.
  virtual int16_t GetSkew(CPDShapeGroup* group, tagPDAnimObject* object);

  // The animation state of one shape or text box for an object: status
  // bits (1 mask, 2 opacity, 4 skew), visibility, opacity and colours.
  // Colour arrays are runs of 3-byte colours from PDAllocMem; the caller
  // frees them. ResetColor reports how many colours it took in used.
  virtual unsigned char GetShapeAnimStatus(CPDShape* shape, unsigned char bits, tagPDAnimObject* object);
  virtual void SetShapeAnimStatus(CPDShape* shape, unsigned char bits, unsigned char set, tagPDAnimObject* object);
  virtual void SetShapeVisibility(CPDShape* shape, unsigned char visible, tagPDAnimObject* object);
  virtual void ResetShapeOpacity(CPDShape* shape, float opacity, tagPDAnimObject* object);
  virtual tagPDColor* GetShapeCurColor(CPDShape* shape, long& count, uint16_t mask, tagPDAnimObject* object);
  virtual void ResetShapeColor(CPDShape* shape, const tagPDColor* colours, long count, long& used, uint16_t mask,
                               tagPDAnimObject* object);
  virtual bool IsOriginalShapeTypePic(CPDShape* shape);
  virtual unsigned char GetTextAnimStatus(CPDTextBox* box, unsigned char bits, tagPDAnimObject* object);
  virtual void SetTextAnimStatus(CPDTextBox* box, unsigned char bits, unsigned char set, tagPDAnimObject* object);
  virtual void SetTextVisibility(CPDTextBox* box, unsigned char visible, tagPDAnimObject* object);
  virtual void ResetTextOpacity(CPDTextBox* box, float opacity, tagPDAnimObject* object);
  virtual tagPDColor* GetTextCurColor(CPDTextBox* box, long& count, uint16_t mask, tagPDAnimObject* object);
  virtual void ResetTextColor(CPDTextBox* box, const tagPDColor* colours, long count, long& used, uint16_t mask,
                              tagPDAnimObject* object);
  // The box's rectangle for the object (the whole box or one paragraph).
  virtual tagPDRect GetTextCurDrawingRectXP(CPDTextBox* box, CPDShape* shape, tagPDPoint offset,
                                            tagPDAnimObject* object, unsigned char withSkew);

  // Text units of a box: word or letter units prepared in one paragraph or
  // all (-1); box-wide indices made local to their paragraph.
  virtual long InitializeTextXP(CPDTextBox* box, long paragraph, unsigned char unit);
  virtual long GetParagraphIndexByWordIndex(CPDTextBox* box, long& word);
  virtual void GetCharIndicesByWordIndex(CPDTextBox* box, long word, long& first, long& last);
  virtual long GetParagraphIndexByCharIndex(CPDTextBox* box, long& character);
  virtual void GetCharIndexInParagraphByCharIndex(CPDTextBox* box, long& character);
  virtual void GetCharIndicesByWordIndexInParagraph(CPDTextBox* box, long paragraph, long word, long& first,
                                                    long& last);
};

// The parts in use; null restores the defaults. Not owned.
void Install(Parts* parts);
Parts& Get();

}  // namespace pdanimdrawstandin
