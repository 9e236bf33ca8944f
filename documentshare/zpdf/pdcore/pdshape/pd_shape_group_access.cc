// What effects reach through a group for the text of an animated object:
// whether it has text at all, and the text units of a group of at most one
// shape, through that shape's text box.
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// The text box of item 0's shape when the group holds at most one shape.
CPDTextBox* UnitBox(CPDShapeGroup& g) {
  if (g.GetShapeNum() > 1) return nullptr;
  return g.FirstTextBox();
}

}  // namespace

bool CPDShapeGroup::HasTextBox() {
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape != nullptr && shape->HasTextBox()) return true;
  }
  return false;
}

long CPDShapeGroup::GetWordCount() {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetWordCount() : 0;
}

long CPDShapeGroup::GetCharacterCount() {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetCharacterCount() : 0;
}

long CPDShapeGroup::GetWordCountAtParagraph(long paragraph) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetWordCountAtParagraph(paragraph) : 0;
}

long CPDShapeGroup::GetCharacterCountAtParagraph(long paragraph) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetCharacterCountAtParagraph(paragraph) : 0;
}

// The box's split answers nothing its callers use.
long CPDShapeGroup::InitializeTextXP(long paragraph, unsigned char unit) {
  if (CPDTextBox* box = UnitBox(*this)) box->InitializeTextXP(paragraph, unit);
  return 0;
}

long CPDShapeGroup::GetParagraphIndexByWordIndex(long& word) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetParagraphIndexByWordIndex(word) : -1;
}

void CPDShapeGroup::GetCharIndicesByWordIndex(long word, long& first, long& last) {
  if (CPDTextBox* box = UnitBox(*this)) box->GetCharIndicesByWordIndex(word, first, last);
}

long CPDShapeGroup::GetParagraphIndexByCharIndex(long& character) {
  CPDTextBox* box = UnitBox(*this);
  return box != nullptr ? box->GetParagraphIndexByCharIndex(character) : -1;
}

void CPDShapeGroup::GetCharIndexInParagraphByCharIndex(long& character) {
  if (CPDTextBox* box = UnitBox(*this)) box->GetCharIndexInParagraphByCharIndex(character);
}

void CPDShapeGroup::GetCharIndicesByWordIndexInParagraph(long paragraph, long word, long& first, long& last) {
  if (CPDTextBox* box = UnitBox(*this)) box->GetCharIndicesByWordIndexInParagraph(paragraph, word, first, last);
}
