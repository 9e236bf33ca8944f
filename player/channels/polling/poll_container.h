// The polling channel's view container: shows, in a read-only styled text
// view, every item whose time the play position has reached, in the order
// the items were added; a move backwards rebuilds the text from the first.
#pragma once

#include <cstdint>
#include <memory>

#include "player/channels/component_common/tnd_mlte_view.h"
#include "player/channels/polling/poll_message_item.h"

class CQVXPlayerContainer : public IQVXUICtrl {
 public:
  static constexpr PPx::RGBColor kHeaderColor{0x2100, 0x4500, 0x6B00};
  static constexpr PPx::RGBColor kBodyColor{0, 0, 0};
  enum : unsigned char { kPlain = 0, kBold = 1 };

  CQVXPlayerContainer() = default;
  ~CQVXPlayerContainer() override;

  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  int UpdateWnd(int) override;
  // Headers are flagged and get a time when theirs is unknown.
  int AddItem(BaseItem* item) override;
  int HandleCmd() override;

  void AddItemToUI(MessageItem* item);
  TNDString GetItemString(MessageItem* item) const;
  void GetItemColor(MessageItem* item, PPx::RGBColor& out) const;
  unsigned char GetItemFontStyle(MessageItem* item) const;

  // Index of the last item due at time, or -1.
  int GetPlayPosition(uint32_t time) const;
  TndMLTEView* GetView() const { return m_pView.get(); }
  uint32_t GetShownTime() const { return m_dwShownTime; }
  int GetShownIndex() const { return m_nShownIndex; }

 private:
  bool Ready() const { return m_pView && m_pView->GetState(); }
  void Append(const TNDString& text, unsigned char style, const PPx::RGBColor& colour);
  void ClearView();

  uint32_t m_dwShownTime = kQVXNoTime;
  // Index of the last item whose lines are in the view; -1 for none. Kept
  // rather than derived from the shown time, so items that arrive after
  // their time has been shown are still shown.
  int m_nShownIndex = -1;
  std::unique_ptr<TndMLTEView> m_pView;
};
