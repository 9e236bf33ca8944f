// The notes channel's UI control: owns the notes view and shows the
// control's items up to the play time, headers bold in dark blue, texts
// plain in black. Going back clears the view and shows the items again from
// the start; an item at time 0 is never shown.
#pragma once

#include <cstdint>

#include "player/channels/common/qvx_text_container.h"
#include "player/channels/note_taker/note_message_item.h"
#include "player/channels/note_taker/qvx_notes_view.h"

class CQVXPlayerContainer : public CQVXTextContainer<CQVXNotesView, MessageItem> {
 public:
  CQVXPlayerContainer() = default;

  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  void AddItemToUI(MessageItem* item) override;
  // Removes every "\n" in place; nothing for null.
  static void ConvertToMacText(char* text);
};
