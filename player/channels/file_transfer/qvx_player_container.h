// The file-transfer channel's UI control: owns the channel's text view and
// shows the control's items up to the play time, headers bold in dark blue,
// bodies plain in black. Going back clears the view and shows the items
// again from the start; an item at time 0 is never shown.
#pragma once

#include <cstdint>

#include "player/channels/common/message_item.h"
#include "player/channels/common/qvx_text_container.h"
#include "player/channels/file_transfer/ft_player_text_control.h"

class CQVXPlayerContainer : public CQVXTextContainer<CFTPlayerTextControl, MessageItem> {
 public:
  CQVXPlayerContainer() = default;

  // Creates the view under the parent (a PPx::View*); once only.
  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  void AddItemToUI(MessageItem* item) override;

 private:
  void RestoreScroll() override;
};
