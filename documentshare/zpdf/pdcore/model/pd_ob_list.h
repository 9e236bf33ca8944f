// The document model's lists: an object list and a pointer list that are
// themselves document objects, over the base library's list template.
#pragma once

#include "documentshare/include/hmf/kq/pd_list.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDObList : public CPDObject, public pdlist_detail::CListT<CPDObject*> {
 public:
  using CNode = pdlist_detail::CListT<CPDObject*>::CNode;
  explicit CPDObList(int blockSize) : CListT(blockSize) {}
  ~CPDObList() override { RemoveAll(); }
  using CListT::AddHead;
  using CListT::AddTail;
  void AddHead(CPDObList* list) {
    if (list != nullptr) CListT::AddHead(*list);
  }
  void AddTail(CPDObList* list) {
    if (list != nullptr) CListT::AddTail(*list);
  }
};

class CPDPtrList : public CPDObject, public pdlist_detail::CListT<void*> {
 public:
  using CNode = pdlist_detail::CListT<void*>::CNode;
  explicit CPDPtrList(int blockSize) : CListT(blockSize) {}
  ~CPDPtrList() override { RemoveAll(); }
  using CListT::AddHead;
  using CListT::AddTail;
  void AddHead(CPDPtrList* list) {
    if (list != nullptr) CListT::AddHead(*list);
  }
  void AddTail(CPDPtrList* list) {
    if (list != nullptr) CListT::AddTail(*list);
  }
};
