/*
 * Replays stored items against the play time. AddItem(BaseItem*) appends to arrQaMsgItem;
 * UpdateWnd, also reached through HandleCmd, asks GetPlayPosition how far into that store the play
 * time reaches and moves m_dwCursor towards it, passing items to AddAndParsePduItem, which
 * inserts, refills or removes rows in arrListItem. During playback the rows are the result of the
 * items before the cursor, so the two have to be reset together, as RemoveAllListItems does.
 * Stored items outlive their rows, which lets a jump backwards build the rows again.
 */
#include "player/channels/q_and_a/qvx_qa_list_box.h"

#include <algorithm>

#include <cstdio>
#include <ctime>

#include "player/channels/common/play_position.h"
#include "player/channels/q_and_a/qa_pdu.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

const QaMessageItem* AsQa(const BaseItem* item) { return dynamic_cast<const QaMessageItem*>(item); }

// Gives 0 for null and for items that are not a QaMessageItem. The static_casts made after a kind
// has matched rely on this check.
int KindOf(const BaseItem* item) {
  const QaMessageItem* qa = AsQa(item);
  return qa ? qa->GetRunTimeType() : 0;
}

}  // namespace

// ---- ListItem

void ListItem::SetQuestion(const CQuestion& q) {
  kind = 'Q';
  id = q.m_dwQuestionId;
  questionId = q.m_dwQuestionId;
  absTime = q.m_dwAbsTime;
  recordTime = q.m_dwTime;
  author = Str(q.GetAuthorNameStrP());
  text = Str(q.GetStrP());
  email = Str(q.GetEmailAddressStrP());
  time_t t = q.m_dwAskTime;
  struct tm tm {};
  char buf[16] = "";
  // Hour and minute in the local time zone, such as 09:05; if the conversion fails, the text stays
  // empty.
  if (localtime_r(&t, &tm)) snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  askedTime = buf;
}

void ListItem::SetAnswer(const CAnswer& a) {
  kind = 'A';
  id = a.m_dwAnswerId;
  questionId = a.m_dwQuestionId;
  absTime = a.m_dwAbsTime;
  recordTime = a.m_dwTime;
  author = Str(a.GetAuthorNameStrP());
  text = Str(a.GetStrP());
}

void ListItem::SetEvent(const CEvent& e) {
  kind = 'E';
  id = 0;
  questionId = 0;
  absTime = e.m_dwAbsTime;
  recordTime = e.m_dwTime;
  author = "Event";
  text = Str(e.GetStrP());
}

void ListItem::FreeMem() {
  author.clear();
  text.clear();
  email.clear();
  askedTime.clear();
}

// ---- CQVXQaListBox

CQVXQaListBox::~CQVXQaListBox() {
  arrQaMsgItem.clear();
  arrListItem.clear();
}

int CQVXQaListBox::AddItem(BaseItem* item) {
  if (!item) return 0;
  // Owned from here on, so the early return below frees a repeated question.
  std::unique_ptr<BaseItem> owned(item);
  // Answer and batch records repeat their question; keep the first.
  if (auto* q = dynamic_cast<CQuestion*>(item);
      q && q->m_dwOperation == QA_OP_QUESTION && FindWhetherHaveQuestion(q->m_dwQuestionId))
    return 0;
  arrQaMsgItem.push_back(std::move(owned));
  return 1;
}

int CQVXQaListBox::GetPlayPosition(unsigned long time) const {
  // Cut to the 32 bits that item times have, then held in 64 so that t + 500 cannot wrap.
  const uint64_t t = static_cast<uint32_t>(time);
  // Time 0 counts as before the first item, even if that item's own time is 0.
  if (m_dwPlayTime == kQVXNoTime || arrQaMsgItem.empty() || t == 0) return -1;
  const int count = static_cast<int>(arrQaMsgItem.size());
  const BaseItem* last = arrQaMsgItem.back().get();
  if (!last || last->m_dwTime <= t) return count - 1;
  const auto time_at = [&](int i) -> std::optional<uint32_t> {
    const BaseItem* item = arrQaMsgItem[static_cast<size_t>(i)].get();
    return item ? std::optional<uint32_t>(item->m_dwTime) : std::nullopt;
  };
  // An item within half a second of the play time counts as at it.
  int near = 0;
  // Below 500 the subtraction would wrap, so the first non-null item is the candidate instead.
  if (t >= 500) {
    near = QVXFirstItemAfter(count, t - 500, time_at);
  } else {
    while (near < count && !time_at(near)) ++near;
  }
  if (near < count) {
    const std::optional<uint32_t> b = time_at(near);
    // With items at 1000, 4000 and 9000, t = 3600 finds 4000 as the first after 3100, and 4000 <
    // 4100 gives index 1. At t = 3400 the limit is 3900, so the fallback below gives index 0.
    if (b && *b < t + 500) return near;
  }
  return QVXLastItemAtOrBefore(count, t, time_at);
}

// How far the rows advance depends on the command in force: a jump applies what is due in one
// call, a play or resume at most one item, a pause or stop none. For a play, 1 means that an item
// was applied.
int CQVXQaListBox::UpdateWnd(int flag) {
  const uint32_t t = m_dwPlayTime;
  if (flag == 0 || t == kQVXNoTime) {
    // Nothing is due yet: empty rows stay as they are (no redraw each tick).
    if (GetPlayPosition(t) < 0 && (m_dwCursor != 0 || !arrListItem.empty())) RemoveAllListItems();
    return 0;
  }
  if (m_dwCommand == QVX_PFW_CC_CMD_JUMP) {
    // The cursor is the next item to apply: at p + 1 the rows are those of
    // items 0 to p already, and only a cursor past that (the position moved
    // back) needs the rows built again.
    const int64_t p = GetPlayPosition(t);
    // With p = 4, a cursor of 5 changes nothing, 3 applies items 3 and 4, and 8 empties the rows
    // and applies items 0 to 4 again. With p = -1 the rows of applied items go and none are added.
    if (static_cast<int64_t>(m_dwCursor) > p + 1) RemoveAllListItems();
    while (m_dwCursor < arrQaMsgItem.size() && arrQaMsgItem[m_dwCursor] && static_cast<int64_t>(m_dwCursor) <= p) {
      AddAndParsePduItem(arrQaMsgItem[m_dwCursor].get());
      ++m_dwCursor;
    }
    return 0;
  }
  // A resumed play goes on as a play.
  if (m_dwCommand == QVX_PFW_CC_CMD_PLAY || m_dwCommand == QVX_PFW_CC_CMD_RESUME) {
    const int p = GetPlayPosition(t);
    // A backlog is worked off one item per call: with p = 2 and the cursor at 0, three calls apply
    // items 0, 1 and 2, and the fourth returns 0.
    if (p < 0 || static_cast<int64_t>(m_dwCursor) > p) return 0;
    if (m_dwCursor < arrQaMsgItem.size() && arrQaMsgItem[m_dwCursor]) {
      AddAndParsePduItem(arrQaMsgItem[m_dwCursor].get());
      ++m_dwCursor;
      return 1;
    }
    return 0;
  }
  return 1;
}

int CQVXQaListBox::HandleCmd() {
  switch (m_dwCommand) {
    case QVX_PFW_CC_CMD_PLAY:
      // A play from time 0 starts over: the old rows go and the cursor returns to the first stored
      // item.
      if (m_dwPlayTime == 0 && !arrListItem.empty()) {
        RemoveAllListItems();
        return 0;
      }
      UpdateWnd(1);
      break;
    case QVX_PFW_CC_CMD_PAUSE:
    case QVX_PFW_CC_CMD_RESUME:
    case QVX_PFW_CC_CMD_STOP:
      // A pause or stop changes rows here only when there is no play time, which empties them; a
      // resume applies one due item.
      UpdateWnd(1);
      break;
    case QVX_PFW_CC_CMD_JUMP:
      // Rows are built again from the first item only when the jump went
      // back past what they show; going forward only what came due is
      // applied (as a play would): rebuilding every row of a long meeting
      // made each jump cost as much as the whole list.
      UpdateWnd(1);
      break;
    case QVX_PFW_CC_CMD_CLEAR:
      // The stored items have to go as well, or the next play would bring the rows back.
      RemoveAllListItems();
      RemoveAllPduItems();
      break;
    default:
      break;
  }
  return 1;
}

// Dispatches on kind, then on operation. The item stays owned by the store, since a later rebuild
// applies it again. An operation without a branch changes no row, but the callers still move the
// cursor past it.
int CQVXQaListBox::AddAndParsePduItem(BaseItem* item) {
  if (!item) return 0;
  switch (KindOf(item)) {
    case QA_ITEM_ANSWER: {
      auto& a = static_cast<CAnswer&>(*item);
      if (a.m_dwOperation == QA_OP_ANSWER) OnReceiveAnswer(a);
      else if (a.m_dwOperation == QA_OP_EDIT_ANSWER) UpdateAnswerItemById(static_cast<int>(a.m_dwAnswerId), a);
      else if (a.m_dwOperation == QA_OP_DELETE_ANSWER) OnReceiveDeleteAnswer(a.m_dwAnswerId);
      break;
    }
    case QA_ITEM_EVENT:
      OnReceiveEvent(static_cast<CEvent&>(*item));
      break;
    case QA_ITEM_QUESTION: {
      auto& q = static_cast<CQuestion&>(*item);
      if (q.m_dwOperation == QA_OP_QUESTION) OnReceiveQuestion(q);
      else if (q.m_dwOperation == QA_OP_EDIT_QUESTION) UpdateQuestionItemById(static_cast<int>(q.m_dwQuestionId), q);
      else if (q.m_dwOperation == QA_OP_DELETE_QUESTION) OnReceiveDeleteQuestion(q.m_dwQuestionId);
      break;
    }
    default:
      break;
  }
  return 1;
}

int CQVXQaListBox::GetIndexByIdForQA(unsigned long id, bool question) const {
  const char kind = question ? 'Q' : 'A';
  for (size_t i = 0; i < arrListItem.size(); ++i) {
    const ListItem* r = arrListItem[i].get();
    // The kind is compared too, so a question and an answer with the same id are told apart.
    if (r && r->kind == kind && r->id == id) return static_cast<int>(i);
  }
  return -1;
}

void CQVXQaListBox::OnReceiveQuestion(const CQuestion& q) {
  if (GetIndexByIdForQA(q.m_dwQuestionId, true) >= 0) return;
  ListItem row;
  row.SetQuestion(q);
  InsertItemBaseTime(row);
}

void CQVXQaListBox::OnReceiveAnswer(const CAnswer& a) {
  // An answer needs its question's row to be placed under, and one that already has a row is not
  // added twice.
  if (GetIndexByIdForQA(a.m_dwQuestionId, true) < 0 || GetIndexByIdForQA(a.m_dwAnswerId, false) >= 0) return;
  ListItem row;
  row.SetAnswer(a);
  InsertItemBaseTime(row);
}

void CQVXQaListBox::OnReceiveEvent(const CEvent& e) {
  ListItem row;
  row.SetEvent(e);
  InsertItemBaseTime(row);
}

void CQVXQaListBox::OnReceiveDeleteQuestion(unsigned long id) {
  int i = GetIndexByIdForQA(id, true);
  // The returned owner is discarded, which frees the row.
  if (i >= 0) RemoveItemAt(static_cast<unsigned long>(i));
}

void CQVXQaListBox::OnReceiveDeleteAnswer(unsigned long id) {
  int i = GetIndexByIdForQA(id, false);
  if (i >= 0) RemoveItemAt(static_cast<unsigned long>(i));
}

// Inserts a copy of row at its place in the display order and returns the index, or -1 for an
// unknown kind or an answer without its question.
int CQVXQaListBox::InsertItemBaseTime(const ListItem& row) {
  const size_t n = arrListItem.size();
  // Signed, as in SortListItem: times from 0x80000000 up compare as negative and so come first.
  const auto time = [](const ListItem& r) { return static_cast<int32_t>(r.recordTime); };
  size_t index = n;
  switch (row.kind) {
    case 'Q':
      for (size_t i = 0; i < n; ++i) {
        const ListItem* r = arrListItem[i].get();
        // Only later questions stop the search, so a new question lands behind the answers of the
        // one before. With Q 1000, A 1500, Q 5000, a question at 3000 gets index 2.
        if (r && r->kind == 'Q' && time(*r) > time(row)) {
          index = i;
          break;
        }
      }
      break;
    case 'A': {
      int q = GetIndexByIdForQA(row.questionId, true);
      if (q < 0) return -1;
      index = static_cast<size_t>(q) + 1;
      while (index < n) {
        const ListItem* r = arrListItem[index].get();
        // Stays within the run of answers directly under the question; an equal time goes behind
        // those already there. After Q 1000, A 1500, an answer at 1200 gets index 1 and one at
        // 1500 index 2.
        if (!r || r->kind != 'A' || time(*r) > time(row)) break;
        ++index;
      }
      break;
    }
    case 'E':
      for (size_t i = 0; i < n; ++i) {
        const ListItem* r = arrListItem[i].get();
        // Rows of any kind count here, and an equal time puts the event first: before A 1500, an
        // event at 1500 takes that row's index.
        if (r && time(*r) >= time(row)) {
          index = i;
          break;
        }
      }
      break;
    default:
      return -1;
  }
  InsertItem(std::make_unique<ListItem>(row), static_cast<unsigned long>(index));
  return static_cast<int>(index);
}

int CQVXQaListBox::AddItem(std::unique_ptr<ListItem> row) {
  if (!row) return 0;
  arrListItem.push_back(std::move(row));
  return 1;
}

int CQVXQaListBox::InsertItem(std::unique_ptr<ListItem> row, unsigned long index) {
  if (!row) return 0;
  // An index at or past the end appends, which is how a row with no later neighbour gets in.
  if (index >= arrListItem.size()) arrListItem.push_back(std::move(row));
  else arrListItem.insert(arrListItem.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
  return 1;
}

std::unique_ptr<ListItem> CQVXQaListBox::RemoveItemAt(unsigned long index) {
  if (index >= arrListItem.size()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the row the caller is to receive.
  std::unique_ptr<ListItem> row = std::move(arrListItem[index]);
  arrListItem.erase(arrListItem.begin() + static_cast<std::ptrdiff_t>(index));
  return row;
}

// Finds the row by address, not by content; index is written only when it is found.
std::unique_ptr<ListItem> CQVXQaListBox::RemoveItem(const ListItem* row, unsigned long* index) {
  for (size_t i = 0; i < arrListItem.size(); ++i) {
    if (arrListItem[i].get() == row) {
      if (index) *index = static_cast<unsigned long>(i);
      return RemoveItemAt(static_cast<unsigned long>(i));
    }
  }
  return nullptr;
}

int CQVXQaListBox::UpdateQuestionItemById(int id, const CQuestion& q) {
  // Going back through uint32_t restores ids above 0x7FFFFFFF, which arrive as negative ints and
  // would be sign-extended where unsigned long has 64 bits. The row is refilled where it stands,
  // and -1 means there was none.
  int i = GetIndexByIdForQA(static_cast<uint32_t>(id), true);
  if (i >= 0) arrListItem[static_cast<size_t>(i)]->SetQuestion(q);
  return i;
}

int CQVXQaListBox::UpdateAnswerItemById(int id, const CAnswer& a) {
  int i = GetIndexByIdForQA(static_cast<uint32_t>(id), false);
  if (i >= 0) arrListItem[static_cast<size_t>(i)]->SetAnswer(a);
  return i;
}

// Leaves the cursor alone, unlike RemoveAllListItems, so a play goes on from the next item without
// bringing the cleared rows back.
void CQVXQaListBox::ClearList() { arrListItem.clear(); }

// Searches the stored items, not the rows, so a question that is not yet due is found too.
int CQVXQaListBox::FindWhetherHaveQuestion(unsigned long id) {
  for (const auto& item : arrQaMsgItem)
    if (KindOf(item.get()) == QA_ITEM_QUESTION && static_cast<const CQuestion&>(*item).m_dwQuestionId == id) return 1;
  return 0;
}

int CQVXQaListBox::FindWhetherHaveAnswer(unsigned long id) {
  for (const auto& item : arrQaMsgItem)
    if (KindOf(item.get()) == QA_ITEM_ANSWER && static_cast<const CAnswer&>(*item).m_dwAnswerId == id) return 1;
  return 0;
}

void CQVXQaListBox::RemoveAllListItems() {
  arrListItem.clear();
  m_dwCursor = 0;
}

void CQVXQaListBox::RemoveAllPduItems() {
  arrQaMsgItem.clear();
  // The old cursor would point past the end of the emptied store and hold back new items. Rows are
  // left to the caller.
  m_dwCursor = 0;
}

int CQVXQaListBox::AddItem(char kind, unsigned long id, const char* author, const char* text,
                           unsigned long time) {
  auto row = std::make_unique<ListItem>();
  row->kind = kind;
  row->id = static_cast<uint32_t>(id);
  // Only a question can name its own question; other kinds get 0, so an answer made here is tied
  // to none.
  row->questionId = kind == 'Q' ? row->id : 0;
  row->recordTime = static_cast<uint32_t>(time);
  row->author = author ? author : "";
  row->text = text ? text : "";
  return AddItem(std::move(row));
}

int CQVXQaListBox::AddItemFromQuestion(const CQuestion& q) {
  auto row = std::make_unique<ListItem>();
  row->SetQuestion(q);
  return AddItem(std::move(row));
}

int CQVXQaListBox::AddItemFromAnswer(const CAnswer& a) {
  auto row = std::make_unique<ListItem>();
  row->SetAnswer(a);
  return AddItem(std::move(row));
}

int CQVXQaListBox::AddItemFromEvent(const CEvent& e) {
  auto row = std::make_unique<ListItem>();
  row->SetEvent(e);
  return AddItem(std::move(row));
}

// The first match wins whatever its kind. Event rows have id 0, so looking up 0 can return one.
int CQVXQaListBox::GetIndexByID(unsigned long id) const {
  for (size_t i = 0; i < arrListItem.size(); ++i) {
    if (arrListItem[i] && arrListItem[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

const ListItem* CQVXQaListBox::GetItemByID(unsigned long id) const {
  const int i = GetIndexByID(id);
  return i < 0 ? nullptr : arrListItem[static_cast<size_t>(i)].get();
}

int CQVXQaListBox::RemoveItemByID(unsigned long id) {
  const int i = GetIndexByID(id);
  return i >= 0 && RemoveItemAt(static_cast<unsigned long>(i)) ? 1 : 0;
}

int CQVXQaListBox::RemoveItemsFromIndex() {
  if (m_dwPlayTime == kQVXNoTime) return 0;
  // Going from the back, a removal shifts only rows already checked. Each row is tested because
  // display order is not strict time order: an answer can be later than the question below it.
  int freed = 0;
  // Through RemoveItemAt, so a view sees every row that goes.
  for (size_t i = arrListItem.size(); i > 0; --i) {
    const ListItem* r = arrListItem[i - 1].get();
    if (r && r->recordTime > m_dwPlayTime && RemoveItemAt(static_cast<unsigned long>(i - 1))) ++freed;
  }
  return freed;
}

// Sorts purely by time, which can part answers from their questions: Q 1000, A 5000, Q 3000
// becomes Q 1000, Q 3000, A 5000. A null row counts as time 0.
void CQVXQaListBox::SortListItem() {
  std::stable_sort(arrListItem.begin(), arrListItem.end(),
                   [](const std::unique_ptr<ListItem>& a, const std::unique_ptr<ListItem>& b) {
                     const int32_t ta = a ? static_cast<int32_t>(a->recordTime) : 0;
                     const int32_t tb = b ? static_cast<int32_t>(b->recordTime) : 0;
                     return ta < tb;
                   });
}
