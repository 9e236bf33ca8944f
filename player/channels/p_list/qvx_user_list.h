// The participant list's view: a two-column list of names and "joining /
// leaving" times that fills the channel's area, sorted by name without
// regard to case, with at most one selected row. QVXUserList is what the
// manager drives; QVXUserListDataBrowser is the list control, a class
// library view over the platform's table view. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/kqppx/ppx_types.h"
#include "outside/kqppx/view.h"
#include "platform/ui/table_view.h"
#include "player/channels/p_list/qvx_user_mgr.h"

// Column properties: four-character codes.
inline constexpr uint32_t kUserNameProperty = 0x5250554E;  // 'RPUN'
inline constexpr uint32_t kUserTimeProperty = 0x5250544D;  // 'RPTM'
inline constexpr uint32_t kListViewStyle = 0x6C737476;     // 'lstv'

// One row. Its item id is its address; the list owns it.
class STableUserItem {
 public:
  virtual ~STableUserItem() = default;
  // The clock time of seconds as local time of day on a 12-hour clock,
  // "h:MM AM" (midnight and noon as 12), with the framework's AM and PM
  // texts. False when the buffer is too small or the time has no local
  // form (the buffer is then empty).
  static bool FormatTime(char* buffer, size_t size, uint32_t seconds);

  std::string name;
  std::string time;
  uint32_t nodeId = 0;
  // For ordering by the time column.
  uint32_t joinClock = 0;
  uint32_t leaveClock = 0;
};

class QVXUserListDataBrowser : public PPx::View {
 public:
  // Data Browser hooks answer "no opinion".
  static constexpr int kNoOpinion = -1;
  static constexpr PPx::OSStatus kNotHandled = -9874;

  QVXUserListDataBrowser();
  ~QVXUserListDataBrowser() override;

  // Places the control in super; raises PPx::OSError "initialize
  // databrowser failed" for a style other than list view.
  void Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible, bool enabled,
                  uint32_t viewStyle);
  // Increasing sort by name, single selection, the two columns.
  void FinishInit();
  void ConfigDataBrowser();
  virtual const char* ClassName() const { return "QVXDataBrowser"; }

  // Hooks.
  virtual int ItemIsActive(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual int ItemIsSelectable(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual int ItemIsEditable(platform::ui::TableView::ItemId, uint32_t) { return kNoOpinion; }
  virtual int ItemIsContainer(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual int ContainerIsOpenable(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual int ContainerIsClosable(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual int ContainerIsSortable(platform::ui::TableView::ItemId) { return kNoOpinion; }
  virtual void OnItemSelected(platform::ui::TableView::ItemId) {}
  // Hooks the participant list does not use: its own data and compare
  // callbacks are installed instead.
  virtual void ChangeItemData(platform::ui::TableView::ItemId, uint32_t) {}
  virtual int SupplyItemData(platform::ui::TableView::ItemId, uint32_t) { return 0; }
  virtual bool CompareItemData(platform::ui::TableView::ItemId a, platform::ui::TableView::ItemId b, uint32_t) {
    return a < b;
  }
  virtual void DrawCustomItemData(platform::ui::TableView::ItemId, uint32_t) {}
  virtual void OnStartEdit(platform::ui::TableView::ItemId) {}
  virtual void OnEndEdit(platform::ui::TableView::ItemId) {}
  // The generic callbacks, forwarding to the hooks: a set changes the
  // item's data, a get supplies it.
  int GetSetItemData(platform::ui::TableView::ItemId item, uint32_t property, bool set);
  bool ItemComparison(platform::ui::TableView::ItemId a, platform::ui::TableView::ItemId b, uint32_t property) {
    return CompareItemData(a, b, property);
  }
  // Item notifications by message: 3 edit started, 4 edit stopped, 5 item
  // selected, 8 a container opened (rows may then keep heights of their
  // own); the others change nothing.
  void ItemNotification(platform::ui::TableView::ItemId item, uint32_t message);

  // The control's callbacks. The table calls data (set is given the text
  // an edit ended with), compare and notification; it draws no custom
  // cells, so draw is kept for a column of that kind.
  struct Callbacks {
    platform::ui::TableView::CellText data;
    platform::ui::TableView::CellEdited set;
    platform::ui::TableView::Less compare;
    std::function<void(platform::ui::TableView::ItemId item, uint32_t message)> notification;
    std::function<void(platform::ui::TableView::ItemId item, uint32_t property)> draw;
  };
  // The value a data callback hands back for one cell.
  struct ItemData {
    std::string text;
    uintptr_t icon = 0;
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    bool boolean = false;
  };
  enum class SelectionOp { kAssign, kAdd, kRemove, kToggle };
  // Hilite styles: the selected row's outline only, or filled.
  static constexpr uint32_t kMinimalHilite = 0;
  static constexpr uint32_t kFillHilite = 1;

  // Starts editing the item's cell in the column of property (an edit in
  // progress ends first); the notification callback hears 3 as it starts
  // and 4 as it stops. kNoItem ends an edit in progress. An item or column
  // not in the list starts nothing.
  virtual void SetEditItem(platform::ui::TableView::ItemId item, uint32_t property);

  // Wrappers over the table; failures raise PPx::OSError with the
  // control's message.
  void SetCallbacks(Callbacks callbacks);
  Callbacks GetCallbacks() const;
  static void SetItemDataText(ItemData* data, const std::string& text);
  static void SetItemDataIcon(ItemData* data, uintptr_t icon);
  static void SetItemDataValue(ItemData* data, int32_t value);
  static void SetItemDataMinimum(ItemData* data, int32_t minimum);
  static void SetItemDataMaximum(ItemData* data, int32_t maximum);
  static void SetItemDataBoolean(ItemData* data, bool value);
  // One row is selected at most: assign and add select the first item
  // (assign with none clears), remove and toggle clear the selected row
  // when it is among the items, and toggle otherwise selects the first.
  void SetSelectedItems(std::span<const platform::ui::TableView::ItemId> items, SelectionOp op);
  void SetHiliteStyle(uint32_t style);
  uint32_t GetHiliteStyle() const { return hilite_style_; }
  void AddColumn(const platform::ui::TableView::Column& column, size_t position);
  void AddItems(std::span<const platform::ui::TableView::ItemId> items);
  void RemoveItems(std::span<const platform::ui::TableView::ItemId> items);
  void RemoveAllItems();
  void UpdateItem(platform::ui::TableView::ItemId item);
  void SetDefaultRowHeight(uint16_t height);
  void SetDefaultColumnWidth(uint32_t property, uint16_t width);
  void SetSelectionFlags(uint32_t flags);
  void SetSelectItem(platform::ui::TableView::ItemId item);
  // The selected item, or 0.
  platform::ui::TableView::ItemId GetSelectItem() const;
  bool HasItemSelected() const;
  // The height of one item's row, drawn so by the table; turns variable
  // row heights on first. 0 for an item not in the list.
  void SetItemRowHeight(platform::ui::TableView::ItemId item, uint16_t height);
  uint16_t GetItemRowHeight(platform::ui::TableView::ItemId item) const;
  bool HasVariableRowHeights() const { return variable_heights_; }
  uint16_t GetItemRowWidth(platform::ui::TableView::ItemId item) const;
  void UnselectAllCells();
  void Refresh();
  size_t GetItemCount() const;
  // Rows count from 1; 0 out of range.
  platform::ui::TableView::ItemId FindItemForRow(size_t row) const;
  uint32_t GetViewStyle() const { return view_style_; }
  uint32_t GetSortProperty() const;
  bool IsSortIncreasing() const { return sort_increasing_; }

  platform::ui::TableView* GetTable() const { return table_; }
  // Sizes the columns to their widest text so far (a column never narrows
  // while rows come and go): the name column up to its maximum, the time
  // column at least its widest text and otherwise the rest of the view.
  void FitColumns();

  // The list's data and order callbacks.
  static std::string MyGetSetUserItemData(platform::ui::TableView::ItemId item, uint32_t property);
  static bool MyCompareItem(platform::ui::TableView::ItemId a, platform::ui::TableView::ItemId b,
                            uint32_t property);
  // The cell's text through SetItemDataText; kNotHandled for a property of
  // neither column.
  static PPx::OSStatus MyGetSetUserItemData(platform::ui::TableView::ItemId item, uint32_t property, ItemData* data,
                                            bool set);
  // Forwards to the browser's DrawCustomItemData; nothing without one.
  static void DrawCustomItemCallback(QVXUserListDataBrowser* browser, platform::ui::TableView::ItemId item,
                                     uint32_t property);

 protected:
  void AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame, const PPx::CGRect& new_super_frame) override;

 private:
  platform::ui::TableView* table_ = nullptr;  // owned by this view
  uint32_t view_style_ = 0;
  bool sort_increasing_ = true;
  uint32_t hilite_style_ = kFillHilite;
  Callbacks callbacks_;
  bool variable_heights_ = false;
  // The widest title or cell text of each column, padding included.
  double name_need_ = 0;
  double time_need_ = 0;
  void Measure(platform::ui::TableView::ItemId item);
};

class QVXUserList : public IQvxUserUIMgr {
 public:
  QVXUserList();
  ~QVXUserList() override;

  IQvxUserUIMgr* InitializeUI(uintptr_t parent) override;
  int CleanupUI() override { return 1; }
  void UpdateUI() override {}
  void LockUpdate(int) override {}
  void LockSort(int) override {}
  int IsUpdateLocked() override { return 1; }
  int IsSortLocked() override { return 1; }
  int AddUser(QVX_USER_INFO* entry) override;
  int ModifyUser(QVX_USER_INFO* entry) override;
  int RemoveUser(QVX_USER_INFO* entry) override;
  bool RemoveAllUsers() override;
  int IsUserExist(QVX_USER_INFO* entry) override;

  QVXUserListDataBrowser* GetBrowser() const { return m_pBrowser.get(); }

 private:
  // The row of the entry's node id, looked for from the last row up.
  STableUserItem* FindRow(const QVX_USER_INFO* entry) const;

  std::unique_ptr<QVXUserListDataBrowser> m_pBrowser;
  std::vector<std::unique_ptr<STableUserItem>> m_items;
};
