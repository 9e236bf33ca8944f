/*
 * Keeps raw pointers in one contiguous array, with both push methods going through insert_at, and
 * both pops and remove going through remove_at. Only the array is freed here, not what its entries
 * point to.
 */
#include "recdecode/arm/qvxarm/T120_Vector.h"

#include <algorithm>

T120_Vector::~T120_Vector() { delete[] items_; }

int T120_Vector::find(void* p) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == p) return i;
  }
  return -1;
}

void T120_Vector::expand() {
  // Room is added only when the array is full: at 256 of 256 entries it grows to 512.
  if (count_ < capacity_) return;
  void** grown = new void*[capacity_ + 256]();
  std::copy(items_, items_ + count_, grown);
  delete[] items_;
  items_ = grown;
  capacity_ += 256;
}

unsigned char T120_Vector::push_back(void* p, unsigned char unique) {
  if (unique != 0 && find(p) >= 0) return 0;
  return insert_at(count_, p);
}

unsigned char T120_Vector::push_front(void* p, unsigned char unique) {
  if (unique != 0 && find(p) >= 0) return 0;
  return insert_at(0, p);
}

unsigned char T120_Vector::insert_at(int index, void* p) {
  if (index < 0 || index > count_) return 0;
  expand();
  // Entries move right from the last one down, so none is overwritten before it is copied; at
  // index count_ nothing moves.
  std::copy_backward(items_ + index, items_ + count_, items_ + count_ + 1);
  items_[index] = p;
  ++count_;
  return 1;
}

unsigned char T120_Vector::remove_at(int index) {
  if (index < 0 || index >= count_) return 0;
  std::copy(items_ + index + 1, items_ + count_, items_ + index);
  items_[--count_] = nullptr;
  return 1;
}

// A pointer not found gives index -1, which remove_at refuses with 0.
unsigned char T120_Vector::remove(void* p) { return remove_at(find(p)); }

void* T120_Vector::pop_back() {
  if (count_ == 0) return nullptr;
  void* last = items_[count_ - 1];
  remove_at(count_ - 1);
  return last;
}

void* T120_Vector::pop_front() {
  if (count_ == 0) return nullptr;
  void* first = items_[0];
  remove_at(0);
  return first;
}

void T120_Vector::clear() {
  delete[] items_;
  items_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}
