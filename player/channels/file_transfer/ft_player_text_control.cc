#include "player/channels/file_transfer/ft_player_text_control.h"

void CFTPlayerTextControl::Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible,
                                      bool enabled, unsigned long features) {
  TndMLTEView::Initialize(super, frame, visible, enabled, features);
  SetReadOnly(1);
  // One line an entry: in a short panel each shows cut with an ellipsis,
  // not only its last wrapped line.
  if (platform::ui::StyledTextView* text = GetTextView()) {
    text->layout().SetTruncatesLines(true);
    text->RelayoutAll();
  }
}

PPx::OSErr CFTPlayerTextControl::AppendString(PPx::CFStringRef text, long* size, PPx::RGBColor* colour,
                                              unsigned char* style) {
  if (text == nullptr || text->IsEmpty()) return PPx::noErr;
  SetReadOnly(0);
  PPx::OSErr status = TndMLTEView::AppendString(text, size, style, colour);
  SetReadOnly(1);
  return status;
}

void CFTPlayerTextControl::SetScrollBarPos(long offset) {
  platform::ui::StyledTextView* text = GetTextView();
  if (offset == 0 || text == nullptr) return;
  long current = 0;
  GetScrollBarPos(current);
  text->ScrollBy(double(offset) - double(current));
  SetNeedsDisplay();
}
