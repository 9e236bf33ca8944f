/*
 * Passes text box location calls on to one shared handler, which must be installed before an
 * effect saves or moves text, and answers page size queries from the wrapped page.
 */
#include "documentshare/zpdf/mppt/pdanimate_standins.h"

#include "documentshare/zpdf/pdcore/pd_wb_page.h"

namespace pptstandin {
namespace {
TextLocation* g_textLocation = nullptr;
}  // namespace

unsigned short AnimationPageOf::GetPageWidth() { return m_pPage->GetPageWidth(); }
unsigned short AnimationPageOf::GetPageHeight() { return m_pPage->GetPageHeight(); }

// The handler is borrowed, so it must stay alive until another one, or null, replaces it.
void SetTextLocation(TextLocation* handler) { g_textLocation = handler; }

void SaveTextLocation(CPDTextBox* box) {
  if (g_textLocation != nullptr) g_textLocation->Save(box);
}
void RestoreTextLocation(CPDTextBox* box) {
  if (g_textLocation != nullptr) g_textLocation->Restore(box);
}
void ResetTextLocation(CPDTextBox* box, long dx, long dy, float sx, float sy, const tagPDPoint* origin) {
  if (g_textLocation != nullptr) g_textLocation->Reset(box, dx, dy, sx, sy, origin);
}
void AdjustCurObjectLocation(CPDTextBox* box, unsigned char mode, long anchor, long dx, long dy, float sx,
                             float sy) {
  if (g_textLocation != nullptr) g_textLocation->AdjustCurObject(box, mode, anchor, dx, dy, sx, sy);
}

}  // namespace pptstandin
