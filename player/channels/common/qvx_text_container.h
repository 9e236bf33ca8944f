// What the text channels' UI controls share: a text view they own, in which
// they show the control's items up to the play time. Going back clears the
// view and shows the items again from the start; an item at time 0 is never
// shown. Each channel creates its view and says how an item is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "outside/kqppx/ppx_types.h"
#include "player/channels/common/play_position.h"
#include "player/channels/common/qvx_items.h"

// View is the channel's text view, Item its kind of item (a MessageItem).
template <class View, class Item>
class CQVXTextContainer : public IQVXUICtrl {
 public:
  // The items go with the base; the view first, while its super view lives.
  ~CQVXTextContainer() override { m_pView.reset(); }

  int UpdateWnd(int) override {
    // Items come from the parse timer, after the host delivered their
    // records, so an item may arrive when the play time has passed it: what
    // is shown is counted by index, not by time.
    int now = GetPlayPosition(m_dwPlayTime);
    if (now < m_nLastShown) {
      if (HaveView()) m_pView->ClearAll();
      m_dwShownTime = 0;
      m_nLastShown = -1;
      return UpdateWnd(1);
    }
    if (m_nLastShown < now) {
      const bool haveView = HaveView();
      if (haveView && m_dwShownTime != 0) m_pView->UpdateScrollPosition();
      for (int i = m_nLastShown + 1; i <= now; ++i) {
        Item* item = GetMessageItem(i);
        // Time 0 is where nothing has been shown yet: such items never are.
        if (item && item->m_dwTime != 0) AddItem(item);
      }
      m_nLastShown = now;
      if (haveView) RestoreScroll();
    }
    m_dwShownTime = m_dwPlayTime;
    return 1;
  }

  using IQVXUICtrl::AddItem;
  int HandleCmd() override {
    IQVXUICtrl::HandleCmd();
    if (m_dwCommand == QVX_PFW_CC_CMD_CLEAR) {
      // The items are gone; so is what the view showed of them.
      m_nLastShown = -1;
      m_dwShownTime = 0;
      if (HaveView()) m_pView->ClearAll();
    }
    if (m_dwCommand == QVX_PFW_CC_CMD_STOP && m_pView) {
      m_dwPlayTime = 0;
      m_dwShownTime = 0;
      m_nLastShown = -1;
      if (m_pView->GetState()) m_pView->ClearAll();
    }
    return 1;
  }
  // AddItemToUI for a non-null item; 1.
  virtual int AddItem(Item* item) {
    if (item) AddItemToUI(item);
    return 1;
  }

  // Index of the last item whose time is not later than time, or -1.
  int GetPlayPosition(uint32_t time) {
    if (m_dwPlayTime == kQVXNoTime || time == kQVXNoTime || m_arrItems.IsEmpty()) return -1;
    return QVXLastItemAtOrBefore(m_arrItems.GetSize(), time, [&](int i) -> std::optional<uint32_t> {
      const BaseItem* item = m_arrItems.GetAt(i);
      return item ? std::optional<uint32_t>(item->m_dwTime) : std::nullopt;
    });
  }
  virtual void AddItemToUI(Item* item) = 0;
  Item* GetMessageItem(int index) {
    if (index < 0 || index >= m_arrItems.GetSize()) return nullptr;
    return static_cast<Item*>(m_arrItems.GetAt(index));
  }

  View* GetView() const { return m_pView.get(); }
  uint32_t GetShownTime() const { return m_dwShownTime; }
  int GetLastShown() const { return m_nLastShown; }

  static constexpr PPx::RGBColor kHeaderColour{0x2100, 0x4500, 0x6B00};
  static constexpr PPx::RGBColor kBodyColour{0, 0, 0};

 protected:
  bool HaveView() const { return m_pView && m_pView->GetState(); }
  // After new items were added to a shown view.
  virtual void RestoreScroll() { m_pView->RestoreScrollPosition(); }

  std::unique_ptr<View> m_pView;
  PPx::RGBColor m_clrHeader = kHeaderColour;
  PPx::RGBColor m_clrBody = kBodyColour;

 private:
  uint32_t m_dwShownTime = 0;
  int m_nLastShown = -1;  // index of the last item handled
};
