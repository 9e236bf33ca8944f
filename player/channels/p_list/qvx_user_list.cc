/*
 * Shows participants as a two-column table of names and joining and leaving times. QVXUserList
 * owns one STableUserItem per row and passes its address to QVXUserListDataBrowser as the row's
 * id; the table calls back with that id for text and sorting. An item must therefore outlive its
 * row, so rows leave the table before their items are freed. InitializeUI comes first, since
 * adding, finding and removing users do nothing without a browser. Column widths follow the widest
 * text measured so far.
 */
#include "player/channels/p_list/qvx_user_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "outside/kqppx/cf_string.h"
#include "outside/kqppx/os_error.h"
#include "platform/gfx/text_measurer.h"
#include "player/channels/common/qvx_res_module.h"

using platform::ui::TableView;

namespace {

constexpr PPx::OSStatus kParamErr = -50;

// The id is the item's address and nothing more, so an id must not be used once its item is freed.
STableUserItem* ItemOf(TableView::ItemId id) { return reinterpret_cast<STableUserItem*>(id); }
TableView::ItemId IdOf(const STableUserItem* item) { return reinterpret_cast<TableView::ItemId>(item); }

[[noreturn]] void Fail(const char* message, const char* where) { throw PPx::OSError(kParamErr, message, where); }

}  // namespace

// ---- STableUserItem

bool STableUserItem::FormatTime(char* buffer, size_t size, uint32_t seconds) {
  // The result is local time: with the English texts, 13:05 becomes "1:05 PM" and 0:07 becomes
  // "12:07 AM". False means no usable buffer, a time that cannot be converted or too little room.
  if (!buffer || size == 0) return false;
  // Ended early so that a caller who ignores the result, as AddUser does, reads empty text when
  // the conversion fails.
  buffer[0] = '\0';
  time_t clock = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&clock, &tm)) return false;
  // The same 12-hour clock and texts as the other channels' times.
  TNDString am, pm;
  CQVXResModule::QVXLoadString(2001, am, 30);
  CQVXResModule::QVXLoadString(2002, pm, 30);
  if (am.IsEmpty()) am = "AM";
  if (pm.IsEmpty()) pm = "PM";
  // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 13 leaves 1.
  int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char hm[16];
  snprintf(hm, sizeof hm, "%d:%02d ", hour, tm.tm_min);
  if (strcpy_s(buffer, size, hm) != 0) return false;
  if (strcat_s(buffer, size, tm.tm_hour < 12 ? am.GetCString() : pm.GetCString()) != 0) {
    // A time without its half of the day would mislead, so the part already copied is dropped.
    buffer[0] = '\0';
    return false;
  }
  return true;
}

// ---- QVXUserListDataBrowser

QVXUserListDataBrowser::QVXUserListDataBrowser() = default;
QVXUserListDataBrowser::~QVXUserListDataBrowser() = default;

// Other view styles are refused before anything is built. The base view is initialised before the
// table is added to it, and the table has to exist before SetCallbacks, which throws without one.
void QVXUserListDataBrowser::Initialize(platform::ui::View* super, const PPx::CGRect& frame, bool visible,
                                        bool enabled, uint32_t viewStyle) {
  if (viewStyle != kListViewStyle) Fail("initialize databrowser failed", "QVXUserListDataBrowser::Initialize");
  view_style_ = viewStyle;
  PPx::View::Initialize(super, frame, visible, enabled);
  auto table = std::make_unique<TableView>(
      platform::gfx::Rect(0, 0, std::floor(frame.width()), std::floor(frame.height())));
  table->SetAutoresizingMask(platform::ui::View::kFillSuperview);
  // As the other side panels show that they hold more than they show.
  table->SetShowsScrollBar(true);
  // The view takes over the table as a subview; table_ just points to it.
  table_ = static_cast<TableView*>(AddSubview(std::move(table)));
  SetCallbacks(
      {[](TableView::ItemId id, uint32_t property) -> std::string { return MyGetSetUserItemData(id, property); },
       // The list's data callback ignores the set flag: an edit
       // changes nothing it shows.
       [](TableView::ItemId id, uint32_t property, const std::string& text) {
         ItemData data;
         data.text = text;
         MyGetSetUserItemData(id, property, &data, true);
       },
       &MyCompareItem, [this](TableView::ItemId id, uint32_t message) { ItemNotification(id, message); },
       [this](TableView::ItemId id, uint32_t property) { DrawCustomItemCallback(this, id, property); }});
}

// Translates the table's own events into the message numbers ItemNotification switches on: 5 for a
// selection, 3 and 4 for the start and end of an edit.
void QVXUserListDataBrowser::SetCallbacks(Callbacks callbacks) {
  if (!table_) Fail("SetDataBrowserCallbacks failed", "SetCallbacks");
  callbacks_ = std::move(callbacks);
  table_->SetCellText(callbacks_.data);
  table_->SetLess(callbacks_.compare);
  auto notify = callbacks_.notification;
  table_->SetSelectionChanged([notify](TableView::ItemId id) {
    if (notify && id != TableView::kNoItem) notify(id, 5);
  });
  table_->SetEditChanged([notify](TableView::ItemId id, uint32_t, bool started) {
    if (notify) notify(id, started ? 3 : 4);
  });
  table_->SetCellEdited(callbacks_.set);
}

QVXUserListDataBrowser::Callbacks QVXUserListDataBrowser::GetCallbacks() const {
  if (!table_) Fail("GetDataBrowserCallbacks failed", "GetCallbacks");
  return callbacks_;
}

void QVXUserListDataBrowser::SetItemDataText(ItemData* data, const std::string& text) {
  if (!data) Fail("SetDataBrowserItemDataText failed", "SetItemDataText");
  data->text = text;
}

void QVXUserListDataBrowser::SetItemDataIcon(ItemData* data, uintptr_t icon) {
  if (!data) Fail("SetDataBrowserItemDataIcon failed", "SetItemDataIcon");
  data->icon = icon;
}

void QVXUserListDataBrowser::SetItemDataValue(ItemData* data, int32_t value) {
  if (!data) Fail("SetDataBrowserItemDataValue failed", "SetItemDataValue");
  data->value = value;
}

void QVXUserListDataBrowser::SetItemDataMinimum(ItemData* data, int32_t minimum) {
  if (!data) Fail("SetDataBrowserItemDataMinimum failed", "SetItemDataMinimum");
  data->minimum = minimum;
}

void QVXUserListDataBrowser::SetItemDataMaximum(ItemData* data, int32_t maximum) {
  if (!data) Fail("SetDataBrowserItemDataMaximum failed", "SetItemDataMaximum");
  data->maximum = maximum;
}

void QVXUserListDataBrowser::SetItemDataBoolean(ItemData* data, bool value) {
  if (!data) Fail("SetDataBrowserItemDataBooleanValue failed", "SetItemDataBoolean");
  data->boolean = value;
}

void QVXUserListDataBrowser::DrawCustomItemCallback(QVXUserListDataBrowser* browser, TableView::ItemId item,
                                                    uint32_t property) {
  if (browser) browser->DrawCustomItemData(item, property);
}

int QVXUserListDataBrowser::GetSetItemData(TableView::ItemId item, uint32_t property, bool set) {
  if (set) {
    ChangeItemData(item, property);
    return 0;
  }
  return SupplyItemData(item, property);
}

void QVXUserListDataBrowser::ItemNotification(TableView::ItemId item, uint32_t message) {
  switch (message) {
    case 3:
      OnStartEdit(item);
      break;
    case 4:
      OnEndEdit(item);
      break;
    case 5:
      OnItemSelected(item);
      break;
    case 8:
      // A container opened: rows may take heights of their own.
      variable_heights_ = true;
      break;
    default:
      break;
  }
}

void QVXUserListDataBrowser::AdaptToSuperFrameSize(const PPx::CGRect& old_super_frame,
                                                   const PPx::CGRect& new_super_frame) {
  // The base class adapts the frame first, so that FitColumns works from the new width.
  PPx::View::AdaptToSuperFrameSize(old_super_frame, new_super_frame);
  FitColumns();
}

// Raises the width each column needs, from the titles for kNoItem or from one row's two texts. The
// needs go up and not down, so removing the longest name leaves its column wide.
void QVXUserListDataBrowser::Measure(TableView::ItemId item) {
  if (!table_) return;
  // The cell's inset on the left and as much again, with a little air, on the right.
  constexpr double kPadding = 12;
  auto& measurer = platform::gfx::TextMeasurer::Current();
  const platform::gfx::Font& font = table_->font();
  if (item == TableView::kNoItem) {
    for (const TableView::Column& c : table_->columns()) {
      platform::gfx::Font title = font;
      // The sort column's title is measured in bold, so the sort property has to be set before
      // this runs.
      title.bold = c.property == table_->sort_property() && c.sortable;
      const double need = measurer.Width(c.title, title) + kPadding;
      if (c.property == kUserNameProperty) name_need_ = std::max(name_need_, need);
      if (c.property == kUserTimeProperty) time_need_ = std::max(time_need_, need);
    }
    return;
  }
  name_need_ = std::max(name_need_, measurer.Width(MyGetSetUserItemData(item, kUserNameProperty), font) + kPadding);
  time_need_ = std::max(time_need_, measurer.Width(MyGetSetUserItemData(item, kUserTimeProperty), font) + kPadding);
}

// Suppose the table is 300 wide, the name column 70 and the name need 92. The name column becomes
// 92 and 208 remain; a time need of 250 is larger than that, so the time column gets 250 and the
// columns run past the table's edge.
void QVXUserListDataBrowser::FitColumns() {
  if (!table_ || table_->columns().size() < 2) return;
  // The set-up width stays the least the name column gets.
  table_->SetColumnWidth(kUserNameProperty, std::max(table_->ColumnWidth(kUserNameProperty), name_need_));
  // The width is read back, so a limit the table puts on it is counted.
  const double rest = table_->bounds().width() - table_->ColumnWidth(kUserNameProperty);
  table_->SetColumnWidth(kUserTimeProperty, std::max(time_need_, rest));
  table_->SetNeedsDisplay();
}

void QVXUserListDataBrowser::FinishInit() {
  if (!table_) return;
  SetHiliteStyle(kFillHilite);
  SetSelectionFlags(2);
  table_->SetSortOrder(TableView::SortOrder::kIncreasing);
  if (view_style_ == kListViewStyle) ConfigDataBrowser();
  sort_increasing_ = table_->sort_order() == TableView::SortOrder::kIncreasing;
}

// The columns come first, because SetDefaultColumnWidth throws when the table refuses a width. The
// 70 then acts as the floor in FitColumns, and the sort column is chosen before Measure looks for
// it.
void QVXUserListDataBrowser::ConfigDataBrowser() {
  AddColumn({kUserNameProperty, "Name", 30, 200, 100, true}, SIZE_MAX);
  AddColumn({kUserTimeProperty, "Joining Time / Leaving Time", 30, 400, 400, true}, SIZE_MAX);
  table_->SetSortProperty(kUserNameProperty);
  SetDefaultColumnWidth(kUserNameProperty, 70);
  Measure(TableView::kNoItem);
  FitColumns();
}

void QVXUserListDataBrowser::AddColumn(const TableView::Column& column, size_t position) {
  if (!table_ || !table_->AddColumn(column, position)) Fail("AddDataBrowserListViewColumn failed", "AddColumn");
}

// The table has to accept the items before they are measured; a refusal throws with the widths
// untouched. Columns are fitted once per batch, not once per row.
void QVXUserListDataBrowser::AddItems(std::span<const TableView::ItemId> items) {
  if (!table_ || !table_->AddItems(items)) Fail("AddDataBrowserItems failed", "AddItems");
  for (TableView::ItemId id : items) Measure(id);
  FitColumns();
}

// A missing table is ignored here, unlike in AddItems, and the columns keep their widths.
void QVXUserListDataBrowser::RemoveItems(std::span<const TableView::ItemId> items) {
  if (!table_) return;
  for (TableView::ItemId id : items) table_->RemoveItem(id);
}

void QVXUserListDataBrowser::RemoveAllItems() {
  if (table_) table_->RemoveAllItems();
}

void QVXUserListDataBrowser::UpdateItem(TableView::ItemId item) {
  if (!table_) return;
  table_->UpdateItem(item);
  // Changed data may belong in another place, so the rows are sorted again before the columns are
  // fitted.
  table_->Sort();
  Measure(item);
  FitColumns();
}

void QVXUserListDataBrowser::SetDefaultRowHeight(uint16_t height) {
  if (!table_ || height == 0) Fail("SetDataBrowserTableViewRowHeight failed", "SetDefaultRowHeight");
  table_->SetRowHeight(height);
}

void QVXUserListDataBrowser::SetDefaultColumnWidth(uint32_t property, uint16_t width) {
  if (!table_ || !table_->SetColumnWidth(property, width))
    Fail("SetDataBrowserTableViewColumnWidth failed", "SetDefaultColumnWidth");
}

void QVXUserListDataBrowser::SetSelectionFlags(uint32_t) {
  // The table selects one row at most, which is what the list asks for.
  if (!table_) Fail("SetDataBrowserSelectionFlags failed", "SetSelectionFlags");
}

void QVXUserListDataBrowser::SetSelectItem(TableView::ItemId item) {
  const TableView::ItemId one[] = {item};
  SetSelectedItems(one, SelectionOp::kAssign);
}

// One row at most is selected, so kAssign and kAdd both take the first item given. With 7 selected
// and items 5 and 7, kToggle and kRemove clear the selection, while kAssign and kAdd select 5. An
// empty list clears for kAssign and changes nothing for the others.
void QVXUserListDataBrowser::SetSelectedItems(std::span<const TableView::ItemId> items, SelectionOp op) {
  if (!table_) Fail("SetDataBrowserSelectedItems failed", "SetSelectedItems");
  // Without the kNoItem test, a list holding kNoItem would count as holding the selection while
  // nothing is selected.
  const bool holds_selected = std::find(items.begin(), items.end(), table_->selected()) != items.end() &&
                              table_->selected() != TableView::kNoItem;
  bool ok = true;
  switch (op) {
    case SelectionOp::kAssign:
      if (items.empty()) table_->ClearSelection();
      else ok = table_->Select(items.front());
      break;
    case SelectionOp::kAdd:
      if (!items.empty()) ok = table_->Select(items.front());
      break;
    case SelectionOp::kRemove:
      if (holds_selected) table_->ClearSelection();
      break;
    case SelectionOp::kToggle:
      if (holds_selected) table_->ClearSelection();
      else if (!items.empty()) ok = table_->Select(items.front());
      break;
  }
  if (!ok) Fail("SetDataBrowserSelectedItems failed", "SetSelectedItems");
}

void QVXUserListDataBrowser::SetHiliteStyle(uint32_t style) {
  if (!table_ || (style != kMinimalHilite && style != kFillHilite))
    Fail("SetDataBrowserTableViewHiliteStyle failed", "SetHiliteStyle");
  hilite_style_ = style;
}

void QVXUserListDataBrowser::SetEditItem(TableView::ItemId item, uint32_t property) {
  if (table_) table_->EditItem(item, property);
}

void QVXUserListDataBrowser::SetItemRowHeight(TableView::ItemId item, uint16_t height) {
  if (!table_ || !table_->HasItem(item)) return;
  variable_heights_ = true;
  table_->SetItemRowHeight(item, height);
}

uint16_t QVXUserListDataBrowser::GetItemRowHeight(TableView::ItemId item) const {
  if (!table_ || !table_->HasItem(item)) return 0;
  return static_cast<uint16_t>(table_->ItemRowHeight(item));
}

uint16_t QVXUserListDataBrowser::GetItemRowWidth(TableView::ItemId item) const {
  if (!table_ || !table_->HasItem(item)) return 0;
  return static_cast<uint16_t>(table_->RowRect(table_->RowOfItem(item)).width());
}

TableView::ItemId QVXUserListDataBrowser::GetSelectItem() const { return table_ ? table_->selected() : 0; }

bool QVXUserListDataBrowser::HasItemSelected() const { return GetSelectItem() != TableView::kNoItem; }

void QVXUserListDataBrowser::UnselectAllCells() {
  if (table_) table_->ClearSelection();
}

void QVXUserListDataBrowser::Refresh() { SetNeedsDisplay(); }

size_t QVXUserListDataBrowser::GetItemCount() const { return table_ ? table_->ItemCount() : 0; }

// Rows count from 1 here and from 0 in the table, so row 1 asks for table row 0. Row 0 is caught
// before the subtraction could wrap.
TableView::ItemId QVXUserListDataBrowser::FindItemForRow(size_t row) const {
  return table_ && row >= 1 ? table_->ItemAtRow(row - 1) : TableView::kNoItem;
}

uint32_t QVXUserListDataBrowser::GetSortProperty() const { return table_ ? table_->sort_property() : 0; }

std::string QVXUserListDataBrowser::MyGetSetUserItemData(TableView::ItemId id, uint32_t property) {
  ItemData data;
  MyGetSetUserItemData(id, property, &data, false);
  return data.text;
}

// Answers kNotHandled for other properties and leaves data untouched. A null item is no error: it
// gives empty text and 0.
PPx::OSStatus QVXUserListDataBrowser::MyGetSetUserItemData(TableView::ItemId id, uint32_t property, ItemData* data,
                                                           bool) {
  const STableUserItem* item = ItemOf(id);
  std::string bytes;
  if (property == kUserTimeProperty) bytes = item ? " " + item->time : std::string();
  else if (property == kUserNameProperty) bytes = item ? item->name : std::string();
  else return kNotHandled;
  // UTF-8 when valid, else Mac Roman.
  SetItemDataText(data, PPx::CFString::FromBytes(bytes).Utf8());
  return 0;
}

// Orders rows for the table's sort as a strict less-than: equal rows and missing items give false
// both ways round.
bool QVXUserListDataBrowser::MyCompareItem(TableView::ItemId a, TableView::ItemId b, uint32_t property) {
  const STableUserItem* x = ItemOf(a);
  const STableUserItem* y = ItemOf(b);
  if (!x || !y) return false;
  if (property == kUserNameProperty) {
    // Case is ignored, so "anna" and "Anna" are equal. The indicator starts at 0, which also reads
    // as equal.
    int indicator = 0;
    const char* n1 = x->name.c_str();
    strcasecmp_s(n1, strnlen_s(n1, 0xFFFF), y->name.c_str(), &indicator);
    return indicator < 0;
  }
  if (property == kUserTimeProperty) {
    // The clocks are compared, not the shown text, where "1:05 PM" would come before "9:00 AM".
    // Equal joining times fall back to the leaving time.
    if (x->joinClock != y->joinClock) return x->joinClock < y->joinClock;
    return x->leaveClock < y->leaveClock;
  }
  return false;
}

// ---- QVXUserList

QVXUserList::QVXUserList() = default;

QVXUserList::~QVXUserList() {
  // The rows' items outlive the control's last look at them.
  m_pBrowser.reset();
  m_items.clear();
}

IQvxUserUIMgr* QVXUserList::InitializeUI(uintptr_t parent) {
  // A second call keeps the browser already built and ignores its parent.
  if (m_pBrowser) return this;
  auto* super = reinterpret_cast<platform::ui::View*>(parent);
  auto browser = std::make_unique<QVXUserListDataBrowser>();
  PPx::CGRect frame(0, 0, 0, 0);
  if (super) frame = PPx::CGRect(0, 0, super->bounds().width(), super->bounds().height());
  browser->Initialize(super, frame, true, true, kListViewStyle);
  browser->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  browser->FinishInit();
  // The name column is the disclosure column, first without, then with
  // expandable rows.
  if (platform::ui::TableView* table = browser->GetTable()) {
    table->SetDisclosureColumn(kUserNameProperty, false);
    table->SetDisclosureColumn(kUserNameProperty, true);
  }
  // Stored at the end, so an exception during the set-up leaves m_pBrowser empty and a later call
  // can try again.
  m_pBrowser = std::move(browser);
  return this;
}

int QVXUserList::AddUser(QVX_USER_INFO* entry) {
  if (!m_pBrowser || !entry) return 0;
  auto item = std::make_unique<STableUserItem>();
  // szName may fill its array with no ending zero, so the length is bounded by the array.
  item->name.assign(entry->szName, strnlen(entry->szName, sizeof entry->szName));
  // The suffix becomes part of the name and so counts in sorting and in the column width.
  if (entry->dwLoginType == 1) item->name += " (internal)";
  char join[128], leave[128];
  STableUserItem::FormatTime(join, sizeof join, entry->dwJoinClock);
  STableUserItem::FormatTime(leave, sizeof leave, entry->dwLeaveClock);
  // A time that could not be converted leaves its side empty, as in " / 2:30 PM".
  item->time = std::string(join) + " / " + leave;
  item->nodeId = entry->dwNodeId;
  item->joinClock = entry->dwJoinClock;
  item->leaveClock = entry->dwLeaveClock;
  TableView::ItemId ids[] = {IdOf(item.get())};
  try {
    // AddItems reads the item's texts at once to measure them, so its fields are filled before
    // this. If the table refuses the row, item still owns the data and frees it on return.
    m_pBrowser->AddItems(ids);
  } catch (const PPx::OSError&) {
    return 0;
  }
  // Moving the pointer keeps the item's address, so the id given to the table stays valid.
  m_items.push_back(std::move(item));
  return 1;
}

// Matches by node id alone and walks the displayed rows from the last to the first. If two rows
// share an id, the one lower in the current order is found. Rows start at 1, so the unsigned
// counter ends the loop at 0.
STableUserItem* QVXUserList::FindRow(const QVX_USER_INFO* entry) const {
  if (!m_pBrowser || !entry) return nullptr;
  for (size_t row = m_pBrowser->GetItemCount(); row >= 1; --row) {
    STableUserItem* item = ItemOf(m_pBrowser->FindItemForRow(row));
    if (item && item->nodeId == entry->dwNodeId) return item;
  }
  return nullptr;
}

int QVXUserList::ModifyUser(QVX_USER_INFO* entry) {
  STableUserItem* item = FindRow(entry);
  if (!item) return 0;
  m_pBrowser->UpdateItem(IdOf(item));
  return 1;
}

int QVXUserList::RemoveUser(QVX_USER_INFO* entry) {
  STableUserItem* item = FindRow(entry);
  if (!item) return 0;
  TableView::ItemId ids[] = {IdOf(item)};
  // The row goes first: its id is the address of the item freed on the next line.
  m_pBrowser->RemoveItems(ids);
  std::erase_if(m_items, [item](const std::unique_ptr<STableUserItem>& p) { return p.get() == item; });
  return 1;
}

bool QVXUserList::RemoveAllUsers() {
  if (!m_pBrowser) return false;
  m_pBrowser->RemoveAllItems();
  m_items.clear();
  return true;
}

int QVXUserList::IsUserExist(QVX_USER_INFO* entry) { return FindRow(entry) ? 1 : 0; }
