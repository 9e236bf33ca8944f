// CPDStack<T, N>: a stack of plain values that grows N slots at a time and
// has no maximum of its own. Index 0 is the oldest entry.
#pragma once

#include <vector>

template <class T, int N>
class CPDStack {
  static_assert(N > 0, "the growth step must be positive");

 public:
  bool Push(const T& item) {
    if (m_items.size() == m_items.capacity()) m_items.reserve(m_items.size() + N);
    m_items.push_back(item);
    return true;
  }
  // The newest entry, or a zero value when empty.
  T Pop() {
    if (m_items.empty()) return T{};
    T item = m_items.back();
    m_items.pop_back();
    return item;
  }
  T ReadAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : T{};
  }
  bool RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return false;
    m_items.erase(m_items.begin() + index);
    return true;
  }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  int GetCapacity() const { return static_cast<int>(m_items.capacity()); }
  // Frees the slot storage, not what the items point to.
  void RemoveAll() { std::vector<T>().swap(m_items); }

 private:
  std::vector<T> m_items;
};
