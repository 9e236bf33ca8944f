// CQVXNotesView: the notes channel's text view. Scrolling to offset 0 does
// nothing and other offsets are not cut to the maximum (the text view stops
// at its end), so a reader pinned to the end stays there.
#pragma once

#include "player/channels/component_common/tnd_mlte_view.h"

class CQVXNotesView : public TndMLTEView {
 public:
  CQVXNotesView() { SetVariant(Variant::kPlayerTextView); }
  void SetScrollBarPos(long offset) override;
};
