// CFTPlayerTextControl: the file-transfer channel's text view. It starts
// read-only and lifts that itself around each appended run; scrolling to
// offset 0 does nothing and other offsets are not cut to the maximum (the
// text view stops at its end).
#pragma once

#include "player/channels/component_common/tnd_mlte_view.h"

class CFTPlayerTextControl : public TndMLTEView {
 public:
  CFTPlayerTextControl() { SetVariant(Variant::kPlayerTextView); }
  void Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible, bool enabled,
                  unsigned long features);
  // Colour before style, unlike the base view.
  PPx::OSErr AppendString(PPx::CFStringRef text, long* size, PPx::RGBColor* colour,
                          unsigned char* style);
  void SetScrollBarPos(long offset) override;
};
