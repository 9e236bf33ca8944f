// A graphics record's reference to an object it draws with. The record
// holds the object's id (0xFFFFFFFF none) and resolves it on first use:
// the id is looked up on the page given (the owner's document's current
// page for none) and kept when it names an object of the expected type. A
// failed resolution keeps nothing, so a later call looks again.
//
// Design note: a reference keeps its object whatever page a later call
// passes and whatever its id becomes, but only while no object anywhere
// has been deleted or taken out of an object table since it was checked
// (CPDIDObject::RemovalCount). After that it asks again only the page it
// found the object on, and hands the object out while that page still
// lives and yields that very object under the id it was found by;
// otherwise it resolves afresh on the page passed. So a record never hands
// out an object its page has dropped, and an unrelated deletion never
// trades its object for another page's, at the price of one lookup per
// call while objects come and go.
//
// A copy starts unresolved. Like the object tables it reads, a reference
// is for one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDDocument;
class CPDWbPage;

namespace pdgraphics {

// The object of that id and type code on the page, or on doc's current
// page for a null page; null for 0xFFFFFFFF, without a page, or when the
// page holds no such object.
// where, when given, is set to the page asked (null when none was).
CPDIDObject* LookUpObject(CPDDocument* doc, CPDWbPage* page, uint32_t id, unsigned short type,
                          CPDWbPage** where = nullptr);
// The page's life token (CPDWbPage::GetLifeToken); empty for null.
std::weak_ptr<CPDWbPage* const> LifeOf(CPDWbPage* page);

}  // namespace pdgraphics

template <class T>
class CPDDeferredRef {
 public:
  CPDDeferredRef() = default;
  CPDDeferredRef(const CPDDeferredRef&) {}
  CPDDeferredRef& operator=(const CPDDeferredRef&) {
    m_pCache = nullptr;
    m_home.reset();
    return *this;
  }

  // doc: whose current page stands for a null page. present: the record's
  // presence test for this reference.
  T* Resolve(CPDDocument* doc, CPDWbPage* page, uint32_t id, bool present = true) const {
    if (m_pCache != nullptr) {
      if (m_stamp == CPDIDObject::RemovalCount()) return m_pCache;
      // Objects went since: the page it came from, if it still lives, is
      // compared with; the object itself is never touched.
      const std::shared_ptr<CPDWbPage* const> home = m_home.lock();
      if (home != nullptr && Find(doc, *home, m_cachedID, nullptr) == m_pCache) {
        m_stamp = CPDIDObject::RemovalCount();
        return m_pCache;
      }
      m_pCache = nullptr;
      m_home.reset();
    }
    if (!present) return nullptr;
    CPDWbPage* where = nullptr;
    T* found = Find(doc, page, id, &where);
    if (found != nullptr) {
      m_pCache = found;
      m_cachedID = id;
      m_home = pdgraphics::LifeOf(where);
      m_stamp = CPDIDObject::RemovalCount();
    }
    return found;
  }
  bool IsResolved() const { return m_pCache != nullptr; }

 private:
  static T* Find(CPDDocument* doc, CPDWbPage* page, uint32_t id, CPDWbPage** where) {
    CPDIDObject* found = pdgraphics::LookUpObject(doc, page, id, T::kType, where);
    if (found == nullptr) return nullptr;
    // The exact class is the usual case and costs one comparison.
    if (typeid(*found) == typeid(T)) return static_cast<T*>(found);
    return dynamic_cast<T*>(found);
  }

  mutable T* m_pCache = nullptr;
  mutable uint32_t m_cachedID = 0xFFFFFFFFu;
  // The page the object was found on.
  mutable std::weak_ptr<CPDWbPage* const> m_home;
  mutable unsigned long long m_stamp = 0;
};
