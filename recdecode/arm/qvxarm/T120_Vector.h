// A growable vector of untyped pointers; it does not own what they point to.
#pragma once

// Stores untyped pointers in order, with access at both ends and by index. Reads outside the range
// give null, so a stored null looks the same as a missing entry; check size() to tell them apart.
// The array pointer is owned, hence no copying.
class T120_Vector {
 public:
  T120_Vector() = default;
  virtual ~T120_Vector();
  T120_Vector(const T120_Vector&) = delete;
  T120_Vector& operator=(const T120_Vector&) = delete;

  int size() const { return count_; }
  int capacity() const { return capacity_; }
  unsigned char push_back(void* p, unsigned char unique);
  unsigned char push_front(void* p, unsigned char unique);
  unsigned char insert_at(int index, void* p);
  unsigned char remove_at(int index);
  unsigned char remove(void* p);
  void* back() const { return count_ > 0 ? items_[count_ - 1] : nullptr; }
  void* front() const { return count_ > 0 ? items_[0] : nullptr; }
  void* pop_back();
  void* pop_front();
  void* operator[](int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
  void clear();

 private:
  int find(void* p) const;
  void expand();

  void** items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
};
