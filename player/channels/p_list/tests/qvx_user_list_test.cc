/*
 * Drives the participant list's view inside a real window and host view, and reads the results
 * back from the browser control and its table. The fixture fixes the time zone and the text
 * measurer, so that times and widths come out the same on each machine. Most tests make entries,
 * add them by address and then look rows up by number; a row's item id is the address of its
 * STableUserItem. Others use the browser class directly, or a list that was never given a view.
 */
#include "player/channels/p_list/qvx_user_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/kqppx/os_error.h"
#include "outside/kqppx/view.h"
#include "outside/kqppx/window.h"
#include "platform/base/paths.h"
#include "platform/gfx/fixed_text_measurer.h"
#include "platform/gfx/recording_context.h"
#include "platform/ui/controls.h"
#include "player/channels/common/qvx_res_module.h"

namespace {

// Seconds of a UTC time of day on 2023-11-14.
uint32_t At(int hour, int minute) { return 1699920000u + uint32_t(hour * 3600 + minute * 60); }

// Fills just the fields these tests set; the play offsets and visibility stay 0. The name array
// starts zeroed and at most 255 characters are copied, so a longer name is cut and still ends in a
// null.
QVX_USER_INFO Entry(uint32_t node, const char* name, uint32_t join, uint32_t leave, uint32_t login = 0) {
  QVX_USER_INFO e;
  e.dwNodeId = node;
  strncpy(e.szName, name, sizeof e.szName - 1);
  e.dwJoinClock = join;
  e.dwLeaveClock = leave;
  e.dwLoginType = login;
  return e;
}

class UserListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entries hold UTC seconds and the list shows clock times. The expected texts, such as
    // 9:05 AM for At(9, 5), hold when local time is UTC, and tzset makes the new value take
    // effect.
    setenv("TZ", "UTC", 1);
    tzset();
    if (const char* app = getenv("QVX_APP_DIR")) platform::paths::SetApplicationFolderForTesting(app);
    CQVXResModule::ResetForTesting();
    // The measurer is installed before the list is built, so that any text measured during setup
    // already has the fixed widths.
    platform::gfx::TextMeasurer::SetCurrent(&measurer_);
    window_ = PPx::Window::Create({400, 300});
    host_.Initialize(&window_->GetContentView(), PPx::CGRect(0, 0, 400, 300), true, true);
    list_ = std::make_unique<QVXUserList>();
    // The parent travels as an integer that holds the host view's address, and success is reported
    // by returning the list itself.
    ASSERT_EQ(list_->InitializeUI(reinterpret_cast<uintptr_t>(&host_)), list_.get());
  }
  void TearDown() override {
    // The list goes first, while the host view, the window and the measurer it was built with
    // still exist. The measurer is then unset, because the global pointer would otherwise outlive
    // the fixture member it points to.
    list_.reset();
    platform::gfx::TextMeasurer::SetCurrent(nullptr);
    platform::paths::ResetForTesting();
    CQVXResModule::ResetForTesting();
  }
  QVXUserListDataBrowser& Browser() { return *list_->GetBrowser(); }
  // Rows count from 1 here. The item id is the address of the row's data, so the pointer is good
  // only while that row is in the list.
  const STableUserItem* Row(size_t row) {
    return reinterpret_cast<const STableUserItem*>(Browser().FindItemForRow(row));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (size_t r = 1; r <= Browser().GetItemCount(); ++r) out.push_back(Row(r)->name);
    return out;
  }

  platform::gfx::FixedTextMeasurer measurer_;
  std::unique_ptr<PPx::Window> window_;
  PPx::View host_;
  std::unique_ptr<QVXUserList> list_;
};

TEST_F(UserListTest, ControlIsSetUp) {
  QVXUserListDataBrowser& b = Browser();
  EXPECT_STREQ(b.ClassName(), "QVXDataBrowser");
  EXPECT_EQ(b.GetViewStyle(), kListViewStyle);
  EXPECT_EQ(b.GetSortProperty(), kUserNameProperty);
  EXPECT_TRUE(b.IsSortIncreasing());
  const auto& cols = b.GetTable()->columns();
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].title, "Name");
  EXPECT_EQ(cols[0].width, 70);
  EXPECT_EQ(cols[1].title, "Joining Time / Leaving Time");
  EXPECT_EQ(cols[1].max_width, 400);
  EXPECT_EQ(b.GetTable()->frame().width(), 400);
  // The name column is the disclosure column, with expandable rows.
  EXPECT_EQ(b.GetTable()->disclosure_property(), 0x5250554Eu);  // 'RPUN'
  EXPECT_TRUE(b.GetTable()->expandable_rows());
  // Id 0 names no row, and the answer for it is -1 instead of 0 or 1.
  EXPECT_EQ(b.ItemIsActive(0), -1);
  QVXUserListDataBrowser other;
  // A missing parent view is reported by an exception, not by a return value.
  EXPECT_THROW(other.Initialize(nullptr, PPx::CGRect(0, 0, 10, 10), true, true, 0x69636F6E), PPx::OSError);
}

// The hooks the list does not use, and the notifications by message.
TEST_F(UserListTest, DataBrowserHooksAndNotifications) {
  struct Recorder : QVXUserListDataBrowser {
    std::vector<std::string> calls;
    void ChangeItemData(platform::ui::TableView::ItemId i, uint32_t) override { calls.push_back("change " + std::to_string(i)); }
    void OnStartEdit(platform::ui::TableView::ItemId i) override { calls.push_back("start " + std::to_string(i)); }
    void OnEndEdit(platform::ui::TableView::ItemId i) override { calls.push_back("end " + std::to_string(i)); }
    void OnItemSelected(platform::ui::TableView::ItemId i) override { calls.push_back("selected " + std::to_string(i)); }
  } r;
  // The two calls differ only in the last flag and both return 0, yet the log below holds a single
  // "change 7": just one of them reaches ChangeItemData.
  EXPECT_EQ(r.GetSetItemData(7, 0x52505550, false), 0);
  EXPECT_EQ(r.GetSetItemData(7, 0x52505550, true), 0);
  // With no override the items are ordered by their ids. Equal items must compare false, since
  // sorting needs a strict order.
  EXPECT_TRUE(r.ItemComparison(3, 4, 0));
  EXPECT_FALSE(r.ItemComparison(4, 3, 0));
  EXPECT_FALSE(r.ItemComparison(4, 4, 0));
  // Five messages go in and three hooks are called; the other two are passed over without an
  // error.
  for (uint32_t message : {3u, 4u, 5u, 8u, 1u}) r.ItemNotification(9, message);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"change 7", "start 9", "end 9", "selected 9"}));
}

TEST_F(UserListTest, NamesAndTwelveHourTimes) {
  // Login type 1 is what adds " (internal)" to the name shown; Bob keeps the default 0 and a plain
  // name.
  QVX_USER_INFO a = Entry(1, "Ann", At(9, 5), At(13, 40), 1);
  // Both ends of the twelve-hour clock: hour 0 shows as 12 AM and hour 12 as 12 PM, where a bare
  // remainder by 12 would give 0.
  QVX_USER_INFO b = Entry(2, "Bob", At(0, 15), At(12, 0));
  ASSERT_EQ(list_->AddUser(&a), 1);
  ASSERT_EQ(list_->AddUser(&b), 1);
  ASSERT_EQ(Browser().GetItemCount(), 2u);
  EXPECT_EQ(Row(1)->name, "Ann (internal)");
  EXPECT_EQ(Row(1)->time, "9:05 AM / 1:40 PM");
  EXPECT_EQ(Row(2)->name, "Bob");
  EXPECT_EQ(Row(2)->time, "12:15 AM / 12:00 PM");
  // The time cell as the view shows it: a leading blank.
  EXPECT_EQ(QVXUserListDataBrowser::MyGetSetUserItemData(Browser().FindItemForRow(1), kUserTimeProperty),
            " 9:05 AM / 1:40 PM");
  // A property that is neither the name nor the time gives an empty text.
  EXPECT_EQ(QVXUserListDataBrowser::MyGetSetUserItemData(Browser().FindItemForRow(2), 0x58585858), "");

  // Drawing into a recording context checks what is really painted, not only what the data
  // callback returns. The time is searched for with its leading blank.
  platform::gfx::RecordingContext rc;
  Browser().GetTable()->Draw(rc, Browser().GetTable()->bounds());
  auto texts = rc.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), " 12:15 AM / 12:00 PM"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ann (internal)"), texts.end());
}

// "1:05 PM" needs 8 bytes with its null, so 4 cannot hold it. The call must then fail and leave an
// empty string, not a cut time.
TEST_F(UserListTest, FormatTimeRefusesAShortBuffer) {
  char small[4];
  EXPECT_FALSE(STableUserItem::FormatTime(small, sizeof small, At(13, 5)));
  EXPECT_STREQ(small, "");
  char buf[128];
  ASSERT_TRUE(STableUserItem::FormatTime(buf, sizeof buf, At(23, 59)));
  EXPECT_STREQ(buf, "11:59 PM");
}

TEST_F(UserListTest, SortsByNameIgnoringCase) {
  // Plain byte order would put the capitals first: Bob, Dave, alice, bea, carol. The mixed case is
  // what shows that case is ignored.
  const char* names[] = {"carol", "Bob", "alice", "Dave", "bea"};
  std::vector<QVX_USER_INFO> entries;
  // The vector is filled completely before any address is taken, because growing it may move the
  // entries.
  for (uint32_t i = 0; i < 5; ++i) entries.push_back(Entry(i + 1, names[i], At(9, 0), At(10, 0)));
  for (auto& e : entries) list_->AddUser(&e);
  EXPECT_EQ(Names(), (std::vector<std::string>{"alice", "bea", "Bob", "carol", "Dave"}));
}

TEST_F(UserListTest, RowsAreFoundByNodeIdFromTheBottom) {
  // The first two entries share node id and name and differ only in their times, so the time text
  // tells which row is left.
  QVX_USER_INFO first = Entry(5, "Same", At(9, 0), At(10, 0));
  QVX_USER_INFO second = Entry(5, "Same", At(11, 0), At(12, 0));
  QVX_USER_INFO other = Entry(6, "Other", At(9, 0), At(10, 0));
  list_->AddUser(&first);
  list_->AddUser(&second);
  EXPECT_EQ(list_->IsUserExist(&first), 1);
  // Nothing was added for node 6, so the lookup and the removal below both answer 0 and leave the
  // rows alone.
  EXPECT_EQ(list_->IsUserExist(&other), 0);
  EXPECT_EQ(list_->RemoveUser(&other), 0);
  // Called with the first entry, but only its node id 5 counts. The search starts at the bottom
  // and meets the 11:00 row first.
  ASSERT_EQ(list_->RemoveUser(&first), 1);
  ASSERT_EQ(Browser().GetItemCount(), 1u);
  // The lower row went; the first one made stays.
  EXPECT_EQ(Row(1)->time, "9:00 AM / 10:00 AM");
  // The row made from this entry is gone, yet the call succeeds: the remaining row has node id 5
  // too.
  EXPECT_EQ(list_->ModifyUser(&second), 1);
  EXPECT_TRUE(list_->RemoveAllUsers());
  EXPECT_EQ(Browser().GetItemCount(), 0u);
  EXPECT_EQ(list_->AddUser(nullptr), 0);
}

// One row is selected at most: assign and add take the first item, remove
// and toggle clear the selected one; an item not in the list is refused.
TEST_F(UserListTest, SelectionByItemsAndOperation) {
  QVX_USER_INFO a = Entry(1, "Ann", At(9, 0), At(10, 0));
  QVX_USER_INFO b = Entry(2, "Ben", At(9, 0), At(10, 0));
  list_->AddUser(&a);
  list_->AddUser(&b);
  QVXUserListDataBrowser& br = Browser();
  using Op = QVXUserListDataBrowser::SelectionOp;
  const platform::ui::TableView::ItemId ann = br.FindItemForRow(1), ben = br.FindItemForRow(2);
  // Ben is put first on purpose. He is in row 2, so his selection shows that the order of the
  // array decides, not the order of the rows.
  const platform::ui::TableView::ItemId both[] = {ben, ann};
  br.SetSelectedItems(both, Op::kAssign);
  EXPECT_EQ(br.GetSelectItem(), ben);
  const platform::ui::TableView::ItemId justAnn[] = {ann};
  br.SetSelectedItems(justAnn, Op::kRemove);  // not the selected one
  EXPECT_EQ(br.GetSelectItem(), ben);
  // Toggling an unselected item selects it, and Ben loses the selection because there is room for
  // one. The same call again finds Ann selected and clears her.
  br.SetSelectedItems(justAnn, Op::kToggle);
  EXPECT_EQ(br.GetSelectItem(), ann);
  br.SetSelectedItems(justAnn, Op::kToggle);
  EXPECT_FALSE(br.HasItemSelected());
  br.SetSelectedItems(justAnn, Op::kAdd);
  EXPECT_EQ(br.GetSelectItem(), ann);
  // Assigning an empty set is the way to clear the selection.
  br.SetSelectedItems({}, Op::kAssign);
  EXPECT_FALSE(br.HasItemSelected());
  const platform::ui::TableView::ItemId stranger[] = {0x1234};
  EXPECT_THROW(br.SetSelectedItems(stranger, Op::kAssign), PPx::OSError);

  // The installed callbacks are those the list reads its cells through.
  QVXUserListDataBrowser::Callbacks cb = br.GetCallbacks();
  ASSERT_TRUE(cb.data);
  EXPECT_EQ(cb.data(ann, kUserNameProperty), "Ann");
  EXPECT_EQ(br.GetHiliteStyle(), QVXUserListDataBrowser::kFillHilite);
  EXPECT_THROW(br.SetHiliteStyle(7), PPx::OSError);
  // Row sizes: the table's height until a row gets its own; 0 for a stranger.
  const uint16_t plain = br.GetItemRowHeight(ann);
  EXPECT_GT(plain, 0);
  // Only Ben's height changes; Ann's is read again below to show that the table's own height is
  // untouched.
  br.SetItemRowHeight(ben, plain + 10);
  EXPECT_EQ(br.GetItemRowHeight(ben), plain + 10);
  EXPECT_EQ(br.GetItemRowHeight(ann), plain);
  // The size queries answer 0 for an unknown item, while SetSelectedItems throws for one.
  EXPECT_EQ(br.GetItemRowHeight(0x1234), 0);
  EXPECT_GT(br.GetItemRowWidth(ann), 0);
  EXPECT_EQ(br.GetItemRowWidth(0x1234), 0);
}

// Every cell's whole text fits its column, and the columns fill the view:
// the leaving time can always be read.
TEST_F(UserListTest, ColumnsHoldTheirWholeTextsAndFillTheView) {
  auto& measurer = platform::gfx::TextMeasurer::Current();
  platform::ui::TableView& table = *Browser().GetTable();
  // Run again after each change of the rows or of the view size; the trace text tells which stage
  // a failure belongs to.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const double name = table.ColumnWidth(kUserNameProperty), time = table.ColumnWidth(kUserTimeProperty);
    for (size_t r = 1; r <= Browser().GetItemCount(); ++r) {
      const auto id = Browser().FindItemForRow(r);
      // The text must fit with 4 units to spare, measured in the table's own font.
      EXPECT_LE(4 + measurer.Width(QVXUserListDataBrowser::MyGetSetUserItemData(id, kUserNameProperty), table.font()),
                name) << Row(r)->name;
      EXPECT_LE(4 + measurer.Width(QVXUserListDataBrowser::MyGetSetUserItemData(id, kUserTimeProperty), table.font()),
                time) << Row(r)->time;
    }
    // The time column takes the rest of the view, up to its maximum.
    EXPECT_GE(name + time, std::min(table.bounds().width(), name + 400));
  };
  // Starts narrower than the fixture's 400, so the columns are tested where room is short.
  host_.SetFrameSize({260, 300});
  check("empty");
  QVX_USER_INFO a = Entry(1, "Ann", At(22, 13), At(22, 45), 1);
  QVX_USER_INFO b = Entry(2, "Bartholomew Longname-Smith", At(10, 13), At(23, 59));
  ASSERT_EQ(list_->AddUser(&a), 1);
  check("internal attendee");
  ASSERT_EQ(list_->AddUser(&b), 1);
  check("long name");
  // The limit is 400 although the view is now 260 wide: the columns may run past a narrow view, as
  // whole texts come before fitting it.
  EXPECT_LE(table.ColumnWidth(kUserNameProperty) + table.ColumnWidth(kUserTimeProperty), 400)
      << "the columns fit a panel of the usual width";
  host_.SetFrameSize({700, 300});
  check("wider");
  EXPECT_EQ(table.ColumnWidth(kUserTimeProperty), 400);
  // Removing the longest name must leave columns that still fit Ann and fill the view.
  EXPECT_TRUE(list_->RemoveUser(&b));
  check("after a leaving");
}

TEST_F(UserListTest, FollowsTheHostViewSize) {
  // Only the host is resized; the browser and its table have to follow without any call on the
  // list.
  host_.SetFrameSize({600, 200});
  EXPECT_EQ(Browser().frame().width(), 600);
  EXPECT_EQ(Browser().GetTable()->frame().height(), 200);
}

// A row given its own height is drawn at it by the list's table; the rows
// under it move down by the difference.
TEST_F(UserListTest, RowsOfTwoHeightsAreDrawnAtThem) {
  QVX_USER_INFO a = Entry(1, "Ann", At(9, 0), At(10, 0));
  QVX_USER_INFO b = Entry(2, "Ben", At(9, 0), At(10, 0));
  QVX_USER_INFO c = Entry(3, "Cy", At(9, 0), At(10, 0));
  for (QVX_USER_INFO* e : {&a, &b, &c}) ASSERT_EQ(list_->AddUser(e), 1);
  QVXUserListDataBrowser& br = Browser();
  const platform::ui::TableView::ItemId ann = br.FindItemForRow(1), ben = br.FindItemForRow(2);
  // The list counts as having variable heights only once some row has been given its own.
  EXPECT_FALSE(br.HasVariableRowHeights());
  br.SetItemRowHeight(ben, 40);
  EXPECT_TRUE(br.HasVariableRowHeights());
  EXPECT_EQ(br.GetItemRowHeight(ben), 40);
  platform::ui::TableView& table = *br.GetTable();
  // FindItemForRow counts rows from 1 and RowRect from 0, so RowRect(0) is Ann's row. The top is
  // read from the table, so the test does not depend on where the rows begin.
  const double plain = br.GetItemRowHeight(ann), top = table.RowRect(0).y();
  ASSERT_GT(plain, 0);
  EXPECT_EQ(table.RowRect(1), platform::gfx::Rect(0, top + plain, 400, 40));
  EXPECT_EQ(table.RowRect(2), platform::gfx::Rect(0, top + plain + 40, 400, plain));
  platform::gfx::RecordingContext rc;
  table.Draw(rc, table.bounds());
  // Each name centred on its own row (ascent and descent of the fixed
  // measurer: 0.75 and 0.25 of the size).
  const double size = table.font().size, middle = (size * 0.75 - size * 0.25) / 2;
  // Keyed by text, so a repeated text keeps its last position. The three time cells are equal and
  // overwrite each other; the names are distinct, and only they are looked up.
  std::map<std::string, double> baseline;
  for (const auto& op : rc.OpsOfKind(platform::gfx::RecordingContext::OpKind::kDrawText))
    baseline[op.text] = op.points[0].y;
  EXPECT_DOUBLE_EQ(baseline["Ann"], top + plain / 2 + middle);
  // 20 is half of Ben's own height of 40; Cy below is moved down by the whole 40.
  EXPECT_DOUBLE_EQ(baseline["Ben"], top + plain + 20 + middle);
  EXPECT_DOUBLE_EQ(baseline["Cy"], top + plain + 40 + plain / 2 + middle);
}

// SetEditItem puts the item's cell into editing, with the start and stop
// told to the hooks; the list's data callback keeps the name it had.
TEST_F(UserListTest, SetEditItemStartsEditingTheCell) {
  // Logs names instead of ids, since the ids are addresses and differ from run to run.
  struct Recorder : QVXUserListDataBrowser {
    std::vector<std::string> calls;
    void OnStartEdit(platform::ui::TableView::ItemId i) override { calls.push_back("start " + Name(i)); }
    void OnEndEdit(platform::ui::TableView::ItemId i) override { calls.push_back("end " + Name(i)); }
    static std::string Name(platform::ui::TableView::ItemId i) {
      return reinterpret_cast<const STableUserItem*>(i)->name;
    }
  } r;
  r.Initialize(&host_, PPx::CGRect(0, 0, 400, 300), true, true, kListViewStyle);
  // The browser is used without QVXUserList here, so the test itself finishes the setup before it
  // adds items.
  r.FinishInit();
  // The ids handed to the browser are the addresses of these two locals, which must stay in place
  // while they are rows.
  STableUserItem ann, ben;
  ann.name = "Ann";
  ben.name = "Ben";
  const platform::ui::TableView::ItemId ids[] = {reinterpret_cast<platform::ui::TableView::ItemId>(&ann),
                                                 reinterpret_cast<platform::ui::TableView::ItemId>(&ben)};
  r.AddItems(ids);
  platform::ui::TableView& table = *r.GetTable();
  r.SetEditItem(ids[1], kUserNameProperty);
  ASSERT_NE(table.editor(), nullptr);
  EXPECT_EQ(table.editing_item(), ids[1]);
  EXPECT_EQ(table.editing_property(), kUserNameProperty);
  EXPECT_EQ(table.editor()->StringValue(), "Ben");
  // Row 1 and column 0, both counted from 0: Ben is the second row, and the name is the first
  // column.
  EXPECT_EQ(table.editor()->frame(), table.CellRect(1, 0));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start Ben"}));
  // Typed over and ended with Return: the set flag is ignored.
  platform::ui::KeyEvent k;
  k.key = platform::ui::KeyEvent::Key::kCharacter;
  k.text = "Z";
  table.editor()->KeyDown(k);
  // Return closes the editor, which brings the "end Ben" seen in the log below.
  k.key = platform::ui::KeyEvent::Key::kReturn;
  table.editor()->KeyDown(k);
  EXPECT_EQ(table.editor(), nullptr);
  EXPECT_EQ(QVXUserListDataBrowser::MyGetSetUserItemData(ids[1], kUserNameProperty), "Ben");
  // Another item's edit, then none.
  r.SetEditItem(ids[0], kUserTimeProperty);
  EXPECT_EQ(table.editing_item(), ids[0]);
  // Asking for no item ends the edit in progress.
  r.SetEditItem(platform::ui::TableView::kNoItem, 0);
  EXPECT_EQ(table.editor(), nullptr);
  // An id that is not in the list opens no editor and calls no hook, so the log ends with Ann's
  // edit.
  r.SetEditItem(0x1234, kUserNameProperty);
  EXPECT_EQ(table.editor(), nullptr);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"start Ben", "end Ben", "start Ann", "end Ann"}));
  // The items are declared after the browser and so are destroyed before it. Taking them out first
  // keeps the browser from holding addresses of dead objects.
  r.RemoveAllItems();
}

// The list is never given a parent, so there is no control to act on. Each call must report
// failure without crashing, and updates count as locked.
TEST(UserListNoView, ReportsMissingView) {
  QVXUserList list;
  QVX_USER_INFO e = Entry(1, "x", 0, 0);
  EXPECT_EQ(list.AddUser(&e), 0);
  EXPECT_EQ(list.RemoveUser(&e), 0);
  EXPECT_FALSE(list.RemoveAllUsers());
  EXPECT_EQ(list.IsUpdateLocked(), 1);
}

}  // namespace
