// A pointer vector under a lock that does nothing: one thread only.
#pragma once

class CKQLockable {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~CKQLockable() = default;
};

class CKQCriticalSection : public CKQLockable {
 public:
  void Lock() override {}
  void Unlock() override {}
};

class CKQVector {
 public:
  CKQVector() = default;
  CKQVector(void** items, int n);
  CKQVector(const CKQVector& other);
  CKQVector& operator=(const CKQVector& other);
  virtual ~CKQVector();

  // 0 when growing fails or when unique and p is present; else appends, 1.
  int Add(void* p, bool unique);
  // index 0..count; 0 outside it or when growing fails.
  int InsertAt(int index, void* p);
  // index 0..count-1; 0 outside it.
  int SetAt(int index, void* p);
  int Remove(void* p);
  int RemoveAt(int index);
  void RemoveAll();
  int GetIndex(void* p);
  CKQVector* Clone();
  void** GetHead() { return m_items; }
  void** GetData() { return m_items; }
  int GetCount() const { return m_count; }
  void* operator[](int index);

 private:
  // Room for 32 more pointers; false when that fails.
  bool Expand();
  void CopyFrom(void* const* items, int n);

  void** m_items = nullptr;
  int m_capacity = 0;
  int m_count = 0;
  CKQCriticalSection m_lock;
};
