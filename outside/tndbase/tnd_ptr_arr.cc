/*
 * Implements the array over a vector of untyped pointers. Methods that drop elements first bring
 * the vector into its final state and then call DataDelete, so a hook never meets a half-changed
 * array. Detach is the way to take an element out without the hook.
 */
#include "outside/tndbase/tnd_ptr_arr.h"

#include <algorithm>

TNDPtrArr::~TNDPtrArr() = default;

void* TNDPtrArr::GetAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

int TNDPtrArr::Add(void* item) {
  items_.push_back(item);
  return static_cast<int>(items_.size()) - 1;
}

bool TNDPtrArr::InsertAt(int index, void* item) {
  // Must come before the cast: a negative index would become a huge size_t and append.
  if (index < 0) return false;
  size_t at = std::min(static_cast<size_t>(index), items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), item);
  return true;
}

int TNDPtrArr::RemoveAt(int first, int count) {
  if (first < 0 || count <= 0 || static_cast<size_t>(first) >= items_.size()) return 0;
  size_t begin = static_cast<size_t>(first);
  // Added as size_t, so a count of INT_MAX cannot overflow an int.
  size_t end = std::min(items_.size(), begin + static_cast<size_t>(count));
  // Take them out first so a hook that looks at the array sees it whole.
  std::vector<void*> dropped(items_.begin() + static_cast<std::ptrdiff_t>(begin),
                             items_.begin() + static_cast<std::ptrdiff_t>(end));
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(begin),
               items_.begin() + static_cast<std::ptrdiff_t>(end));
  for (void* p : dropped) DataDelete(p);
  return static_cast<int>(dropped.size());
}

void TNDPtrArr::RemoveAll() {
  std::vector<void*> dropped;
  // The array is empty before the first hook runs, so a hook that adds elements does not disturb
  // the loop.
  dropped.swap(items_);
  for (void* p : dropped) DataDelete(p);
}

bool TNDPtrArr::SetAt(int index, void* item) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
  void* old = items_[static_cast<size_t>(index)];
  items_[static_cast<size_t>(index)] = item;
  // Storing the same pointer again must not drop it, or a freeing hook would leave the slot
  // dangling.
  if (old != item) DataDelete(old);
  return true;
}

int TNDPtrArr::Find(const void* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (DataEqual(items_[i], item)) return static_cast<int>(i);
  return -1;
}

void* TNDPtrArr::Detach(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  void* p = items_[static_cast<size_t>(index)];
  // Later elements move down by one index.
  items_.erase(items_.begin() + index);
  return p;
}

void TNDPtrArr::DataDelete(void*) {}

bool TNDPtrArr::DataEqual(const void* a, const void* b) const { return a == b; }
