// Stand-ins for what entry effects use of neighbours not built yet: the
// page's animation side and the text box's location operations. Replace
// them when pages carry builds and text frames carry their locations.
#pragma once

#include "documentshare/zpdf/mppt/pdanimate.h"

class CPDTextBox;
class CPDWbPage;

namespace pptstandin {

// The page's animation side until the page carries it: its size; the step
// callbacks show nothing and answer 1, no high z-order group is drawn.
class AnimationPageOf final : public CPDAnimationPage {
 public:
  explicit AnimationPageOf(CPDWbPage* page) : m_pPage(page) {}
  unsigned short GetPageWidth() override;
  unsigned short GetPageHeight() override;
  using CPDAnimationPage::OnAfterAnimatingOneStepCallback;
  unsigned long OnAfterAnimatingOneStepCallback(CPDShapeGroup*, tagPDRect*, void*, unsigned long) override {
    return 1;
  }
  using CPDAnimationPage::DrawHighZOrderShapeGroup;
  unsigned long DrawHighZOrderShapeGroup(void*, tagPDRect*) override { return 0; }
  void RebuildBackground(tagPDRect*, unsigned long) override {}

 private:
  CPDWbPage* m_pPage;
};

// The text box's location operations: each goes to the installed handler;
// with none installed nothing moves.
class TextLocation {
 public:
  virtual ~TextLocation() = default;
  virtual void Save(CPDTextBox* box) = 0;
  virtual void Restore(CPDTextBox* box) = 0;
  // From the saved location, offset by (dx, dy) and scaled about origin.
  virtual void Reset(CPDTextBox* box, long dx, long dy, float sx, float sy, const tagPDPoint* origin) = 0;
  // Only what the current child step builds.
  virtual void AdjustCurObject(CPDTextBox* box, unsigned char mode, long anchor, long dx, long dy, float sx,
                               float sy) = 0;
};
// Null: none.
void SetTextLocation(TextLocation* handler);
void SaveTextLocation(CPDTextBox* box);
void RestoreTextLocation(CPDTextBox* box);
void ResetTextLocation(CPDTextBox* box, long dx, long dy, float sx, float sy, const tagPDPoint* origin);
void AdjustCurObjectLocation(CPDTextBox* box, unsigned char mode, long anchor, long dx, long dy, float sx,
                             float sy);

}  // namespace pptstandin
