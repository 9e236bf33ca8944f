// The Q&A channel's UI control: it stores every item the manager hands it
// (arrival order) and keeps the rows visible at the play position in
// display order: questions by time, each followed by its answers by time,
// events by time. Playing (and a resumed play) applies stored items one at
// a time; a jump rebuilds the rows from the first item once, and the play
// after it applies only the items that come due. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/channels/common/qvx_items.h"
#include "player/channels/q_and_a/qa_items.h"

// One visible row.
struct ListItem {
  void SetQuestion(const CQuestion& q);
  void SetAnswer(const CAnswer& a);
  void SetEvent(const CEvent& e);
  void FreeMem();

  char kind = 0;  // 'Q', 'A' or 'E'
  uint32_t id = 0;
  uint32_t questionId = 0;
  uint32_t absTime = 0;     // seconds since 1970
  uint32_t recordTime = 0;  // ms of play time
  std::string author;
  std::string text;
  std::string email;      // kept, not shown
  std::string askedTime;  // kept, not shown
};

// The list operations the framework and the view share (after the UI
// control's own slots).
class IQaQVXUICtrl : public IQVXUICtrl {
 public:
  using IQVXUICtrl::AddItem;
  virtual int HandlePlayCmd(unsigned long command, unsigned long value) = 0;
  virtual int AddItem(std::unique_ptr<ListItem> row) = 0;
  virtual int InsertItem(std::unique_ptr<ListItem> row, unsigned long index) = 0;
  virtual std::unique_ptr<ListItem> RemoveItemAt(unsigned long index) = 0;
  virtual std::unique_ptr<ListItem> RemoveItem(const ListItem* row, unsigned long* index) = 0;
  virtual int InsertItemBaseTime(const ListItem& row) = 0;
  virtual int UpdateQuestionItemById(int id, const CQuestion& q) = 0;
  virtual int UpdateAnswerItemById(int id, const CAnswer& a) = 0;
  virtual void ClearList() = 0;
  virtual int FindWhetherHaveQuestion(unsigned long id) = 0;
  virtual int FindWhetherHaveAnswer(unsigned long id) = 0;
  virtual void RemoveAllListItems() = 0;
};

class CQVXQaListBox : public IQaQVXUICtrl {
 public:
  CQVXQaListBox() = default;
  ~CQVXQaListBox() override;

  int UpdateWnd(int flag) override;
  int AddItem(BaseItem* item) override;
  int HandleCmd() override;

  int HandlePlayCmd(unsigned long, unsigned long) override { return 0; }
  int AddItem(std::unique_ptr<ListItem> row) override;
  int InsertItem(std::unique_ptr<ListItem> row, unsigned long index) override;
  std::unique_ptr<ListItem> RemoveItemAt(unsigned long index) override;
  std::unique_ptr<ListItem> RemoveItem(const ListItem* row, unsigned long* index) override;
  int InsertItemBaseTime(const ListItem& row) override;
  int UpdateQuestionItemById(int id, const CQuestion& q) override;
  int UpdateAnswerItemById(int id, const CAnswer& a) override;
  void ClearList() override;
  int FindWhetherHaveQuestion(unsigned long id) override;
  int FindWhetherHaveAnswer(unsigned long id) override;
  void RemoveAllListItems() override;

  // Index of the stored item current at time, or -1.
  int GetPlayPosition(unsigned long time) const;
  int AddAndParsePduItem(BaseItem* item);
  // First row of kind Q (question) or A with that id; -1 if none.
  int GetIndexByIdForQA(unsigned long id, bool question) const;
  void RemoveAllPduItems();

  void OnReceiveQuestion(const CQuestion& q);
  void OnReceiveAnswer(const CAnswer& a);
  void OnReceiveEvent(const CEvent& e);
  void OnReceiveDeleteQuestion(unsigned long id);
  void OnReceiveDeleteAnswer(unsigned long id);

  // Row helpers that nothing in the plug-in calls. A row built from a
  // kind ('Q', 'A', 'E'), id, author, text and record time, or made from an
  // item, is appended without ordering.
  int AddItem(char kind, unsigned long id, const char* author, const char* text, unsigned long time);
  int AddItemFromQuestion(const CQuestion& q);
  int AddItemFromAnswer(const CAnswer& a);
  int AddItemFromEvent(const CEvent& e);
  // Null or -1 when there is none; the id of a row of any kind.
  const ListItem* GetItemAt(unsigned long index) const { return GetRow(index); }
  const ListItem* GetItemByID(unsigned long id) const;
  int GetIndexByID(unsigned long id) const;
  // Frees the first row of that id; 1 when there was one.
  int RemoveItemByID(unsigned long id);
  // Frees the rows whose record time is later than the play time; the number freed.
  int RemoveItemsFromIndex();
  const BaseItem* GetDataItemAt(unsigned long index) const { return GetStored(index); }
  int GetCount() const { return static_cast<int>(arrListItem.size()); }
  // Rows by record time (signed 32-bit, as the display order compares);
  // equal times keep their order.
  void SortListItem();
  // The row handlers in their whole-item forms.
  void OnReceiveEditQuestion(const CQuestion& q) { UpdateQuestionItemById(static_cast<int>(q.m_dwQuestionId), q); }
  void OnReceiveDeleteQuestion(const CQuestion& q) { OnReceiveDeleteQuestion(q.m_dwQuestionId); }
  void OnReceiveEditAnswer(const CAnswer& a) { UpdateAnswerItemById(static_cast<int>(a.m_dwAnswerId), a); }
  void OnReceiveDeleteAnswer(const CAnswer& a) { OnReceiveDeleteAnswer(a.m_dwAnswerId); }
  // The question's row first when it is missing, then the answer's.
  void OnReceiveAnswer(const CQuestion& q, const CAnswer& a) {
    OnReceiveQuestion(q);
    OnReceiveAnswer(a);
  }
  void OnReceiveDismissQuestion(const CQuestion&) {}

  // What views and tests read.
  size_t GetRowCount() const { return arrListItem.size(); }
  const ListItem* GetRow(size_t i) const { return i < arrListItem.size() ? arrListItem[i].get() : nullptr; }
  size_t GetStoredCount() const { return arrQaMsgItem.size(); }
  const BaseItem* GetStored(size_t i) const { return i < arrQaMsgItem.size() ? arrQaMsgItem[i].get() : nullptr; }
  uint32_t GetApplyCursor() const { return m_dwCursor; }

 protected:
  std::vector<std::unique_ptr<ListItem>> arrListItem;
  std::vector<std::unique_ptr<BaseItem>> arrQaMsgItem;
  uint32_t m_dwCursor = 0;
};
