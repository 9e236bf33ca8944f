// The file-transfer channel's UI control: owns the channel's text view and
// shows the control's items up to the play time, headers bold in dark blue,
// bodies plain in black. Going back clears the view and shows the items
// again from the start; an item at time 0 is never shown.
#pragma once

#include <cstdint>
#include <memory>

#include "player/channels/common/message_item.h"
#include "player/channels/common/qvx_items.h"
#include "player/channels/file_transfer/ft_player_text_control.h"

class CQVXPlayerContainer : public IQVXUICtrl {
 public:
  CQVXPlayerContainer() = default;
  ~CQVXPlayerContainer() override;

  // Creates the view under the parent (a PPx::View*); once only.
  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  int UpdateWnd(int phase) override;
  using IQVXUICtrl::AddItem;
  int HandleCmd() override;
  // AddItemToUI for a non-null item; 1.
  virtual int AddItem(MessageItem* item);

  // Index of the last item whose time is not later than time, or -1.
  int GetPlayPosition(uint32_t time);
  void AddItemToUI(MessageItem* item);
  MessageItem* GetMessageItem(int index);

  CFTPlayerTextControl* GetView() const { return m_pView.get(); }
  uint32_t GetShownTime() const { return m_dwShownTime; }
  int GetLastShown() const { return m_nLastShown; }

  static constexpr PPx::RGBColor kHeaderColour{0x2100, 0x4500, 0x6B00};
  static constexpr PPx::RGBColor kBodyColour{0, 0, 0};

 private:
  std::unique_ptr<CFTPlayerTextControl> m_pView;
  uint32_t m_dwShownTime = 0;
  int m_nLastShown = -1;  // index of the last item handled
  PPx::RGBColor m_clrHeader = kHeaderColour;
  PPx::RGBColor m_clrBody = kBodyColour;
};
