/*
 * Draws the Q&A rows as styled text and creates that view inside the host's view. Changes to the
 * row list set two flags: m_nModified asks for rendering, and m_nClearAll asks for the text to be
 * rebuilt from row 0. UpdateWnd lets the base class do its part and then calls UpdateUI, which
 * reads the flags and appends the rows after m_nLastRow. Exceptions from the view are caught here,
 * so they do not reach the channel's callbacks.
 */
#include "player/channels/q_and_a/qa_list_box.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "outside/playercontract/trace_front.h"

namespace {

constexpr const char* kModule = "QVX2 Player";

}  // namespace

CQaListBox::~CQaListBox() {
  // Rows go first; the text view part and then the list part follow.
  CQVXQaListBox::RemoveAllListItems();
}

int CQaListBox::UpdateWnd(int flag) {
  CQVXQaListBox::UpdateWnd(flag);
  UpdateUI();
  return 1;
}

int CQaListBox::AddItem(std::unique_ptr<ListItem> row) { return CQVXQaListBox::AddItem(std::move(row)); }

int CQaListBox::InsertItem(std::unique_ptr<ListItem> row, unsigned long index) {
  if (!row) return 0;
  // Must be worked out before the insertion, which raises the row count. With 3 rows, index 3 or
  // more is an append and index 2 forces a full redraw.
  const bool appended = index >= GetRowCount();
  CQVXQaListBox::InsertItem(std::move(row), index);
  m_nModified = 1;
  if (!appended) m_nClearAll = 1;
  return 1;
}

std::unique_ptr<ListItem> CQaListBox::RemoveItemAt(unsigned long index) {
  auto row = CQVXQaListBox::RemoveItemAt(index);
  if (row) m_nModified = m_nClearAll = 1;
  return row;
}

std::unique_ptr<ListItem> CQaListBox::RemoveItem(const ListItem* row, unsigned long* index) {
  auto out = CQVXQaListBox::RemoveItem(row, index);
  if (out) m_nModified = m_nClearAll = 1;
  return out;
}

int CQaListBox::UpdateQuestionItemById(int id, const CQuestion& q) {
  int i = CQVXQaListBox::UpdateQuestionItemById(id, q);
  // A negative index means no row has that id, so the text on screen is still right and no redraw
  // is requested.
  if (i >= 0) m_nModified = m_nClearAll = 1;
  return i;
}

int CQaListBox::UpdateAnswerItemById(int id, const CAnswer& a) {
  int i = CQVXQaListBox::UpdateAnswerItemById(id, a);
  if (i >= 0) m_nModified = m_nClearAll = 1;
  return i;
}

void CQaListBox::ClearList() {
  CQVXQaListBox::ClearList();
  ClearView();
}

void CQaListBox::RemoveAllListItems() {
  CQVXQaListBox::RemoveAllListItems();
  if (Ready()) {
    try {
      // Notes the scroll position while the text is still there; after ClearView there is nothing
      // left to measure.
      UpdateScrollPosition();
    } catch (...) {
    }
  }
  ClearView();
  m_nModified = m_nClearAll = 1;
}

void CQaListBox::ClearView() {
  // Without a view state there is no text to clear, and the row list works on without a view.
  if (!Ready()) return;
  try {
    TndMLTEView::ClearAll();
  } catch (const std::exception&) {
    TNDWARN2(kModule, "clearing the Q&A view failed");
  } catch (...) {
  }
}

void CQaListBox::Append(const std::string& text, const PPx::RGBColor* colour) {
  if (text.empty()) return;
  // Bytes reach the platform as UTF-8 when valid, else as Mac Roman.
  const PPx::CFString s = PPx::CFString::FromBytes(text);
  PPx::RGBColor c = colour ? *colour : PPx::RGBColor{};
  AppendString(&s, nullptr, nullptr, colour ? &c : nullptr);
}

// Brings the text up to date with the rows. If rows 0 to 4 are on screen and the list now has 7,
// m_nLastRow is 4 and rows 5 and 6 are appended.
void CQaListBox::UpdateUI() {
  if (!m_nModified || !Ready()) return;
  try {
    if (m_nClearAll) {
      if (!GetText().IsEmpty()) {
        UpdateScrollPosition();
        TndMLTEView::ClearAll();
      }
      SetNeedsDisplay();
      m_nClearAll = 0;
      // With -1 the loop below starts at row 0, and the scroll position saved above is not
      // overwritten with that of the emptied view.
      m_nLastRow = -1;
    }
    // The view is kept read-only between renderings; this lifts it while text is appended.
    SetReadOnly(0);
    const int count = static_cast<int>(GetRowCount());
    if (m_nLastRow != -1 && static_cast<unsigned>(m_nLastRow) < static_cast<unsigned>(count)) UpdateScrollPosition();
    for (int i = m_nLastRow + 1; i < count; ++i) {
      if (const ListItem* row = GetRow(static_cast<size_t>(i))) AddItemToUI(row);
    }
    m_nModified = 0;
    // An emptied list gives count - 1 = -1, equal to m_nLastRow after a clear, so no scroll
    // position is restored.
    if (m_nLastRow != count - 1) {
      SetNeedsDisplay();
      RestoreScrollPosition();
    }
    m_nLastRow = count - 1;
    SetReadOnly(1);
  } catch (const std::exception&) {
    TNDWARN2(kModule, "rendering the Q&A rows failed");
  } catch (...) {
  }
}

// Rows without an author are skipped, whatever their kind. The case letters have the same values
// as the QA_ITEM constants: 81, 65 and 69.
void CQaListBox::AddItemToUI(const ListItem* row) {
  if (!row || row->author.empty()) return;
  switch (row->kind) {
    case 'Q':
      // A blank line separates questions; the row at the top of the list gets none.
      if (GetRow(0) != row) Append("\n", nullptr);
      // A question starts with who asked it and when; an answer likewise.
      MarkItemStart();
      Append(row->author + "-", &kBlue);
      Append(std::string(GetFormatTime(row->absTime, 1, 0).View()) + "\n", &kBlack);
      Append("Q:", &kRed);
      Append(row->text + "\n", &kBlack);
      break;
    case 'A':
      MarkItemStart();
      Append("A:", &kBlue);
      if (row->text.empty()) return;
      Append("(" + row->author + "-" + std::string(GetFormatTime(row->absTime, 0, 0).View()) + ")", &kSlate);
      Append(row->text, &kBlack);
      Append("\n", &kBlack);
      break;
    case 'E':
      if (row->text.empty()) return;
      Append(row->text, &kSlate);
      Append("\n", &kSlate);
      break;
    default:
      break;
  }
}

TNDString CQaListBox::GetFormatTime(long time, int paren, int utc) {
  // Going through uint32_t keeps times from 2^31 up positive where long has 32 bits.
  time_t clock = static_cast<time_t>(static_cast<uint32_t>(time));
  struct tm tm {};
  if (!(utc ? gmtime_r(&clock, &tm) : localtime_r(&clock, &tm))) return TNDString("Unknown");
  const char* suffix = "AM";
  // AM or PM is settled before the hour is reduced: 13 becomes 01 PM, 12 stays 12 PM, and 0 turns
  // into 12 AM below.
  if (tm.tm_hour >= 12) {
    suffix = "PM";
    if (tm.tm_hour >= 13) tm.tm_hour -= 12;
  }
  if (tm.tm_hour == 0) tm.tm_hour = 12;
  char buf[32];
  snprintf(buf, sizeof buf, paren ? "(%02d:%02d:%02d %s)" : "%02d:%02d:%02d %s", tm.tm_hour, tm.tm_min, tm.tm_sec,
           suffix);
  return TNDString(std::string_view(buf));
}

// ---- CQVXPlayerContainer

CQVXPlayerContainer::~CQVXPlayerContainer() { m_pListBox.reset(); }

// parent is a View pointer carried as an integer. With 0, or when creating the view fails, the
// list box is still returned, so rows can be collected without being drawn.
IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  m_pListBox = std::make_unique<CQaListBox>();
  if (parent) {
    try {
      auto* super = reinterpret_cast<platform::ui::View*>(parent);
      const PPx::CGRect frame(0, 0, super->frame().width(), super->frame().height());
      m_pListBox->Initialize(super, frame, true, true, 0);
      m_pListBox->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
      m_pListBox->SetReadOnly(1);
      m_pListBox->SetFontMatching(1);
    } catch (...) {
      TNDERROR2(kModule, "creating the Q&A view failed");
    }
  }
  return m_pListBox.get();
}

int CQVXPlayerContainer::UpdateWnd(int flag) { return m_pListBox ? m_pListBox->UpdateWnd(flag) : 1; }
