/*
 * Scrolls by the difference between the wanted offset and the current one, then asks for a redraw.
 */
#include "player/channels/note_taker/qvx_notes_view.h"

void CQVXNotesView::SetScrollBarPos(long offset) {
  platform::ui::StyledTextView* text = GetTextView();
  if (offset == 0 || text == nullptr) return;
  long current = 0;
  GetScrollBarPos(current);
  text->ScrollBy(double(offset) - double(current));
  SetNeedsDisplay();
}
