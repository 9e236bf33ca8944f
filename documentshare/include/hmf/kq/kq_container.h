// Containers and the one cursor that walks them.
//   KQ::CVector<T>        a growable array that only appends
//   KQ::CMap<K, V, C>     an ordered map that never overwrites
//   KQ::CRecorderT<C, P>  a cursor: a container and a position in it, with
//                         every search, insertion, overwrite, erasure and
//                         bulk release done on a container
// A cursor does not check its bounds: callers test eof() or operator int()
// before dereferencing or stepping. Inserting may move a vector's storage;
// only the inserting cursor is repositioned.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace KQ {

template <class C>
struct CForward {
  static typename C::iterator begin(C& c) { return c.begin(); }
  static typename C::iterator end(C& c) { return c.end(); }
};

template <class C, class Policy>
class CRecorderT;

template <class T>
class CVector {
 public:
  typedef T value_type;
  typedef typename std::vector<T>::iterator iterator;
  typedef CRecorderT<CVector, CForward<CVector>> recorder;

  iterator insert(const T& v) {
    m_v.push_back(v);
    return m_v.end() - 1;
  }
  iterator erase(iterator pos) { return m_v.erase(pos); }
  iterator begin() { return m_v.begin(); }
  iterator end() { return m_v.end(); }
  size_t size() const { return m_v.size(); }
  void clear() { m_v.clear(); }
  void swap(CVector& o) { m_v.swap(o.m_v); }

 private:
  std::vector<T> m_v;
};

template <class K, class V, class Compare = std::less<K>>
class CMap {
 public:
  typedef std::pair<const K, V> value_type;
  typedef typename std::map<K, V, Compare>::iterator iterator;
  typedef CRecorderT<CMap, CForward<CMap>> recorder;

  // An existing key keeps its value; second tells whether the pair was added.
  std::pair<iterator, bool> insert(const K& k, const V& v) { return m_m.emplace(k, v); }
  iterator find(const K& k) { return m_m.find(k); }
  iterator erase(iterator pos) { return m_m.erase(pos); }
  iterator begin() { return m_m.begin(); }
  iterator end() { return m_m.end(); }
  size_t size() const { return m_m.size(); }
  void clear() { m_m.clear(); }
  void swap(CMap& o) { m_m.swap(o.m_m); }

 private:
  std::map<K, V, Compare> m_m;
};

template <class T>
T& data(T& v) {
  return v;
}

template <class C, class Policy>
class CRecorderT {
 public:
  typedef typename C::iterator iterator;
  typedef std::remove_reference_t<decltype(*std::declval<iterator>())> element_type;

  explicit CRecorderT(C& c) : m_c(&c), m_pos(Policy::begin(c)) {}
  CRecorderT(const CRecorderT&) = default;
  CRecorderT& operator=(const CRecorderT&) = default;

  CRecorderT& begin() {
    m_pos = _getbegin();
    return *this;
  }
  CRecorderT& end() {
    m_pos = _getend();
    return *this;
  }
  bool eof() const { return m_pos == Policy::end(*m_c); }
  operator int() const { return !eof(); }
  bool operator!() const { return eof(); }

  element_type& operator*() const { return *m_pos; }
  element_type* operator->() const { return &*m_pos; }
  element_type& get_data() const { return data(*m_pos); }

  CRecorderT& operator++() {
    ++m_pos;
    return *this;
  }
  CRecorderT& operator--() {
    --m_pos;
    return *this;
  }
  size_t size() const { return m_c->size(); }

  // From the first element whatever the position; stops on the first e with
  // pred(e, key) nonzero, or at the end.
  template <class Pred, class Key>
  CRecorderT& find(Pred pred, const Key& key) {
    for (m_pos = _getbegin(); m_pos != _getend(); ++m_pos)
      if (pred(*m_pos, key)) break;
    return *this;
  }
  // Map cursors: the entry for key, or the end.
  template <class Key>
  CRecorderT& find(const Key& key) {
    m_pos = m_c->find(key);
    return *this;
  }

  // A map cursor inserts a key-value pair: 0 when the key is there already
  // (its value stays), the cursor then on that entry.
  template <class V>
  int insert(const V& v) {
    if constexpr (requires { m_c->insert(v.first, v.second).second; }) {
      const auto added = m_c->insert(v.first, v.second);
      m_pos = added.first;
      return added.second ? 1 : 0;
    } else {
      return _ret(m_c->insert(v));
    }
  }
  template <class V>
  int force_insert(const V& v) {
    if (!insert(v)) Overwrite(*m_pos, v);
    return 1;
  }
  template <class V>
  void set(const V& v) {
    if (eof()) {
      force_insert(v);
    } else {
      Overwrite(*m_pos, v);
    }
  }

  void erase() {
    if (!eof()) m_pos = m_c->erase(m_pos);
  }
  template <class ReleasePolicy>
  void erase(ReleasePolicy policy) {
    if (eof()) return;
    policy(*m_pos);
    erase();
  }

  void clear() {
    m_c->clear();
    m_pos = _getend();
  }
  // The container is emptied before the first release, so a policy that
  // looks at it sees it empty. Reposition the cursor before using it again.
  template <class ReleasePolicy>
  void clear(ReleasePolicy policy) {
    C taken;
    taken.swap(*m_c);
    for (auto it = taken.begin(); it != taken.end(); ++it) policy(*it);
    m_pos = _getend();
  }
  template <class ReleasePolicy>
  void for_each(ReleasePolicy policy) {
    for (auto it = _getbegin(); it != _getend(); ++it) policy(*it);
  }

  iterator _getbegin() const { return Policy::begin(*m_c); }
  iterator _getend() const { return Policy::end(*m_c); }
  int _ret(iterator pos) {
    m_pos = pos;
    return 1;
  }

 private:
  // A map entry's key is fixed: only its value is overwritten.
  template <class E>
  struct IsMapEntry : std::false_type {};
  template <class K, class V>
  struct IsMapEntry<std::pair<const K, V>> : std::true_type {};
  template <class E, class V>
  static void Overwrite(E& e, const V& v) {
    if constexpr (IsMapEntry<std::remove_cv_t<E>>::value) {
      e.second = v.second;
    } else {
      e = v;
    }
  }

  C* m_c;
  iterator m_pos;
};

// The object an element designates: the pointer itself for a pointer
// element, the element's address for a value element.
template <class T>
struct GetPointerPointer {
  static T GetPt(T& e) { return e; }
};
template <class T>
struct GetReferencePointer {
  static T* GetPt(T& e) { return &e; }
};

template <class T>
class PointerOf {
 public:
  typedef std::conditional_t<std::is_pointer_v<T>, std::remove_pointer_t<T>, T> object_type;

  explicit PointerOf(T& e)
      : m_p(std::conditional_t<std::is_pointer_v<T>, GetPointerPointer<T>,
                               GetReferencePointer<T>>::GetPt(e)) {}
  object_type* operator->() const { return m_p; }
  operator object_type*() const { return m_p; }

 private:
  object_type* m_p;
};

template <class T>
PointerOf<T> GetPointer(T& e) {
  return PointerOf<T>(e);
}

struct EqualTo {
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a == b;
  }
};

template <class T, class Pred, class Key>
typename CVector<T>::recorder ListFind(CVector<T>& c, Pred pred, const Key& key) {
  typename CVector<T>::recorder r(c);
  r.find(pred, key);
  return r;
}

// Calls the member on the object of every element, first to last.
template <class T, class M, class... Args>
void ListEnum(CVector<T>& c, M member, Args&&... args) {
  for (typename CVector<T>::recorder r(c); r; ++r) {
    auto* o = static_cast<typename PointerOf<T>::object_type*>(GetPointer(*r));
    (o->*member)(args...);
  }
}

// Calls the member on every non-null element, last to first. The count is
// read again at every step.
template <class T, class M>
void ListEnumReverse(CVector<T>& c, M member) {
  typename CVector<T>::recorder r(c);
  size_t n = c.size();
  while (r) {
    if (--n == 0) break;
    ++r;
  }
  for (size_t i = 0; i < c.size();) {
    T& e = *r;
    if (e != nullptr) {
      auto* o = static_cast<typename PointerOf<T>::object_type*>(GetPointer(e));
      (o->*member)();
    }
    if (++i >= c.size()) break;
    --r;
  }
}

}  // namespace KQ
