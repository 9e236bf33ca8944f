// How the graphics records find the records they name by id. Every
// resolver asks on every call, on the page given or, for a null page, on
// the document's current page; nothing found is kept, so a record never
// holds a pointer to an object its page may since have dropped.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

namespace pdgraphics {

// The object of that id, null for 0xFFFFFFFF, without a page or when the
// page holds none. The one place where a graphics record looks an id up.
CPDIDObject* FindObject(CPDDocument* doc, CPDWbPage* page, uint32_t id);

// The object of that id when it is a T (of T's type code), else null.
template <class T>
T* FindTyped(CPDDocument* doc, CPDWbPage* page, uint32_t id) {
  CPDIDObject* found = FindObject(doc, page, id);
  if (found == nullptr || found->GetObjectType() != T::kType) return nullptr;
  // The exact class is the usual case and costs one comparison.
  if (typeid(*found) == typeid(T)) return static_cast<T*>(found);
  return dynamic_cast<T*>(found);
}

}  // namespace pdgraphics
