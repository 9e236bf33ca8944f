// TNDPtrArr: an array of untyped pointers with two element hooks.
// DataDelete is called for every element the array drops (RemoveAt,
// RemoveAll, SetAt's old value); the base does nothing, so by default the
// owner frees its elements itself. DataEqual decides Find; the base compares
// addresses. A subclass whose DataDelete frees must call RemoveAll() in its
// own destructor: the base destructor cannot reach the subclass's hook.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT TNDPtrArr {
 public:
  TNDPtrArr() = default;
  TNDPtrArr(const TNDPtrArr&) = delete;
  TNDPtrArr& operator=(const TNDPtrArr&) = delete;
  virtual ~TNDPtrArr();

  int GetSize() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  // Null for an index out of range.
  void* GetAt(int index) const;
  // Index of the new element.
  int Add(void* item);
  // An index past the end appends; a negative one is refused (false).
  bool InsertAt(int index, void* item);
  // Drops [first, first + count) clipped to the array; returns how many.
  int RemoveAt(int first, int count = 1);
  void RemoveAll();
  // Replaces the element; false for an index out of range.
  bool SetAt(int index, void* item);
  // First index whose element DataEqual's item, or -1.
  int Find(const void* item) const;
  // Takes the element out without DataDelete; null out of range.
  void* Detach(int index);

 protected:
  virtual void DataDelete(void* item);
  virtual bool DataEqual(const void* a, const void* b) const;
  // For subclasses that keep their own order.
  std::vector<void*>& Items() { return items_; }
  const std::vector<void*>& Items() const { return items_; }

 private:
  std::vector<void*> items_;
};

// A typed face over TNDPtrArr; hooks as in the base.
template <class T>
class TNDPtrArrOf : public TNDPtrArr {
 public:
  T* GetAt(int index) const { return static_cast<T*>(TNDPtrArr::GetAt(index)); }
  T* Detach(int index) { return static_cast<T*>(TNDPtrArr::Detach(index)); }
};
