// The pipeline's owning pointer to a counted block: holds one reference to
// what it points to. Assigning takes the new reference before releasing the
// old one, so assigning the held block again keeps it alive.
#pragma once

template <class T>
class CAeComAutoPtr {
 public:
  CAeComAutoPtr() = default;
  explicit CAeComAutoPtr(T* p) { *this = p; }
  CAeComAutoPtr(const CAeComAutoPtr& other) { *this = other.m_p; }
  ~CAeComAutoPtr() {
    if (m_p != nullptr) m_p->Release();
  }

  CAeComAutoPtr& operator=(T* p) {
    if (p == m_p) return *this;
    if (p != nullptr) p->AddRef();
    if (m_p != nullptr) m_p->Release();
    m_p = p;
    return *this;
  }
  CAeComAutoPtr& operator=(const CAeComAutoPtr& other) { return *this = other.m_p; }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};
