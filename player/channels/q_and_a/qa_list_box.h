// CQaListBox: the Q&A list drawn as styled text. Each question is an author
// line and a "Q:" line, each answer an "A:" line under its question, each
// event one line. Rows appended at the end are rendered by appending their
// text; any change to a row already on screen renders every row again.
#pragma once

#include <cstdint>

#include "outside/tndbase/tnd_string.h"
#include "player/channels/component_common/tnd_mlte_view.h"
#include "player/channels/q_and_a/qvx_qa_list_box.h"

class CQaListBox : public CQVXQaListBox, public TndMLTEView {
 public:
  // Piece colours.
  static constexpr PPx::RGBColor kBlue{0x0000, 0x0000, 0xFFFF};
  static constexpr PPx::RGBColor kBlack{0x0000, 0x0000, 0x0000};
  static constexpr PPx::RGBColor kRed{0xFFFF, 0x0000, 0x0000};
  static constexpr PPx::RGBColor kSlate{0x2100, 0x4500, 0x6B00};

  CQaListBox() = default;
  ~CQaListBox() override;

  IQVXUICtrl* InitializeUI(uintptr_t) override { return this; }
  int UpdateWnd(int flag) override;
  int HandlePlayCmd(unsigned long, unsigned long) override { return 1; }
  using CQVXQaListBox::AddItem;
  int AddItem(std::unique_ptr<ListItem> row) override;
  int InsertItem(std::unique_ptr<ListItem> row, unsigned long index) override;
  std::unique_ptr<ListItem> RemoveItemAt(unsigned long index) override;
  std::unique_ptr<ListItem> RemoveItem(const ListItem* row, unsigned long* index) override;
  int UpdateQuestionItemById(int id, const CQuestion& q) override;
  int UpdateAnswerItemById(int id, const CAnswer& a) override;
  void ClearList() override;
  void RemoveAllListItems() override;

  // Renders what changed since the last call.
  void UpdateUI();
  void AddItemToUI(const ListItem* row);
  // Clock text of a time in seconds since 1970: 12-hour clock, in
  // parentheses when paren != 0, universal time when utc != 0; "Unknown"
  // when the time cannot be broken down.
  static TNDString GetFormatTime(long time, int paren, int utc);

  void SetModifiedFlag(int v) { m_nModified = v; }
  void SetClearAllFlag(int v) { m_nClearAll = v; }
  int GetClearAllFlag() const { return m_nClearAll; }
  int GetLastRenderedRow() const { return m_nLastRow; }
  // Look the row up and leave the view as it is: the text view has no row
  // selection to move, and nothing in the plug-in calls them.
  void SelectItemAt(unsigned long index) const { (void)GetItemAt(index); }
  void SelectItemByID(unsigned long id) const { (void)GetItemByID(id); }

 private:
  // The view's calls, kept from raising out of the channel's callbacks.
  bool Ready() const { return GetState() != nullptr; }
  void Append(const std::string& text, const PPx::RGBColor* colour);
  void ClearView();

  int m_nModified = 0;
  int m_nLastRow = -1;
  int m_nClearAll = 0;
};

// The Q&A plug-in's container: creates the list view in the host's view.
class CQVXPlayerContainer : public IQVXUICtrl {
 public:
  CQVXPlayerContainer() = default;
  ~CQVXPlayerContainer() override;
  // The list view, which the framework then uses as the UI control.
  IQVXUICtrl* InitializeUI(uintptr_t parent) override;
  int UpdateWnd(int flag) override;
  CQaListBox* GetListBox() const { return m_pListBox.get(); }

 private:
  std::unique_ptr<CQaListBox> m_pListBox;
};
