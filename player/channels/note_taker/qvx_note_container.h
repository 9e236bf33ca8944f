// The notes channel's UI control: owns the notes view and shows the
// control's items up to the play time, headers bold in dark blue, texts
// plain in black. Going back clears the view and shows the items again from
// the start; an item at time 0 is never shown.
#pragma once

#include <cstdint>
#include <memory>

#include "player/channels/common/qvx_items.h"
#include "player/channels/note_taker/note_message_item.h"
#include "player/channels/note_taker/qvx_notes_view.h"

class CQVXPlayerContainer : public IQVXUICtrl {
 public:
  CQVXPlayerContainer() = default;
  ~CQVXPlayerContainer() override;

  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  int UpdateWnd(int phase) override;
  using IQVXUICtrl::AddItem;
  int HandleCmd() override;
  virtual int AddItem(MessageItem* item);

  int GetPlayPosition(uint32_t time);
  void AddItemToUI(MessageItem* item);
  MessageItem* GetMessageItem(int index);
  // Removes every "\n" in place; nothing for null.
  static void ConvertToMacText(char* text);

  CQVXNotesView* GetView() const { return m_pView.get(); }
  uint32_t GetShownTime() const { return m_dwShownTime; }
  int GetLastShown() const { return m_nLastShown; }

  static constexpr PPx::RGBColor kHeaderColour{0x2100, 0x4500, 0x6B00};
  static constexpr PPx::RGBColor kBodyColour{0, 0, 0};

 private:
  std::unique_ptr<CQVXNotesView> m_pView;
  uint32_t m_dwShownTime = 0;
  int m_nLastShown = -1;  // index of the last item handled
  PPx::RGBColor m_clrHeader = kHeaderColour;
  PPx::RGBColor m_clrBody = kBodyColour;
};
