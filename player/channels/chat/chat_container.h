// CQVXPlayerContainer: the chat's UI control. It owns the chat's link view
// and shows the control's items up to the play time, one paragraph each:
// headers bold in dark blue, bodies plain in black, links underlined in
// blue. A move of the play time back before what is shown clears the view
// and rebuilds it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "outside/kqppx/ppx_types.h"
#include "player/channels/chat/chat_message_item.h"
#include "player/channels/common/qvx_items.h"
#include "player/channels/component_common/tnd_url_view.h"

class CQVXPlayerContainer : public IQVXUICtrl {
 public:
  // Class-wide link colour.
  static constexpr PPx::RGBColor kLinkColor{0, 0, 0xFFFF};

  CQVXPlayerContainer();
  ~CQVXPlayerContainer() override;

  // parent: the host's view (a platform::ui::View*); a second call does
  // nothing.
  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  int UpdateWnd(int phase) override;
  using IQVXUICtrl::AddItem;
  int HandleCmd() override;
  virtual int AddItem(MessageItem* item);

  // Index of the last item whose time is not later than time; -1 when
  // nothing is due, nothing was shown or time is none.
  int GetPlayPosition(unsigned long time);
  void AddItemToUI(MessageItem* item);
  MessageItem* GetMessageItem(int index) const;
  void GetItemColor(MessageItem* item, PPx::RGBColor& out) const;
  int GetItemFontStyle(MessageItem* item) const;

  tndURLView* GetView() const { return m_pView.get(); }
  uint32_t GetShownTime() const { return m_dwShownTime; }
  int GetShownIndex() const { return m_nShownIndex; }

 private:
  std::unique_ptr<tndURLView> m_pView;
  uint32_t m_dwShownTime = kQVXNoTime;
  int m_nShownIndex = -1;  // the last item drawn
  PPx::RGBColor m_headerColor{0x2100, 0x4500, 0x6B00};
  PPx::RGBColor m_bodyColor{0, 0, 0};
};
