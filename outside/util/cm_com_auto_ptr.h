// Holds one counted reference to a T (AddReference / ReleaseReference, as
// CCmReferenceControlT offers): storing an object adds a reference to it
// before the old one is released; storing the held object changes nothing;
// destruction releases.
#pragma once

template <class T>
class CCmComAutoPtr {
 public:
  CCmComAutoPtr() = default;
  explicit CCmComAutoPtr(T* p) { *this = p; }
  CCmComAutoPtr(const CCmComAutoPtr& other) { *this = other.m_pRaw; }
  ~CCmComAutoPtr() { *this = nullptr; }

  CCmComAutoPtr& operator=(const CCmComAutoPtr& other) { return *this = other.m_pRaw; }
  CCmComAutoPtr& operator=(T* p) {
    if (p == m_pRaw) return *this;
    if (p != nullptr) p->AddReference();
    T* old = m_pRaw;
    m_pRaw = p;
    if (old != nullptr) old->ReleaseReference();
    return *this;
  }

  T* Get() const { return m_pRaw; }
  T* operator->() const { return m_pRaw; }
  T& operator*() const { return *m_pRaw; }
  explicit operator bool() const { return m_pRaw != nullptr; }

 private:
  T* m_pRaw = nullptr;
};
