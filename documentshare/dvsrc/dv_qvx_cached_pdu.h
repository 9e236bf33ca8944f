// The PDUs kept while recording is paused (page rotations), in order.
#pragma once

#include <cstdint>
#include <vector>

struct tagPDCachedPDUItem {
  uint16_t wPDUType;
  uint16_t wAction;
  uint32_t dwDocID;
  uint16_t wPageID;
  uint16_t wValue1;  // the rotation degree
  uint16_t wValue2;
  uint32_t dwReserved[3];
};

template <class Item>
class CPDQvxCachedPDUMgr {
 public:
  virtual ~CPDQvxCachedPDUMgr() = default;

  // Same document, page, PDU type and action.
  static bool IsEqual(const Item& a, const Item& b) {
    return a.dwDocID == b.dwDocID && a.wPageID == b.wPageID && a.wPDUType == b.wPDUType &&
           a.wAction == b.wAction;
  }
  using iterator = typename std::vector<Item>::iterator;
  iterator begin() { return m_items.begin(); }
  iterator end() { return m_items.end(); }
  // The position behind the erased item.
  iterator erase(iterator position) { return m_items.erase(position); }
  // The position of the first item equal to `item`, or end().
  iterator GetItem(const Item& item) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
      if (IsEqual(*it, item)) return it;
    }
    return m_items.end();
  }
  void Add(const Item& item) { m_items.push_back(item); }
  // The first item equal to `item`, null when none.
  Item* Find(const Item& item) {
    for (Item& i : m_items) {
      if (IsEqual(i, item)) return &i;
    }
    return nullptr;
  }
  void RemoveAll() { m_items.clear(); }
  size_t GetCount() const { return m_items.size(); }
  const Item& GetAt(size_t i) const { return m_items[i]; }

 private:
  std::vector<Item> m_items;
};
