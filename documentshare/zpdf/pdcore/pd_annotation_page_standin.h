// Stand-in of a page's annotation layer until the annotation records are
// written: it belongs to one page number and carries its record body as
// opaque bytes. It also holds the annotation and pointer objects added to
// the page since it was made (not part of its record).
//
// Record (stand-in): u16 page number, u32 body length, the body.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_annotation_standins.h"
#include "documentshare/zpdf/pdcore/pd_archive.h"

class CPDDocument;

class CPDAnnotationPage {
 public:
  explicit CPDAnnotationPage(unsigned short pageNo) : m_wPageNo(pageNo) {}
  unsigned short GetPageNo() const { return m_wPageNo; }
  CPDDocument* GetPDDocument() const { return m_pDocument; }
  void SetPDDocument(CPDDocument* doc) { m_pDocument = doc; }
  bool IsBlankPage() const { return m_body.empty(); }
  std::vector<unsigned char>& Body() { return m_body; }

  bool SerializeToArchive(CPDArchive& ar, unsigned char /*mode*/) {
    ar << m_wPageNo << static_cast<unsigned int>(m_body.size());
    const long n = static_cast<long>(m_body.size());
    return n == 0 || ar.Write(m_body.data(), static_cast<unsigned long>(n)) == n;
  }
  // The body length is checked against the bytes left before anything is
  // read; false leaves the page as it was.
  bool SerializeFromArchive(CPDArchive& ar, unsigned char /*mode*/) {
    const long start = ar.Tell();
    const long size = ar.GetArchiveSize();
    if (start < 0 || size - start < 6) return false;
    unsigned short no = 0;
    unsigned int length = 0;
    ar >> no >> length;
    if (no != m_wPageNo || length > static_cast<unsigned long>(size - start - 6)) return false;
    std::vector<unsigned char> body(length);
    if (length > 0 && ar.Read(body.data(), length) != static_cast<long>(length)) return false;
    m_body.swap(body);
    return true;
  }

  // Objects (taken over). Adding answers the id the object is found by:
  // its own, or the next free one when it has none; 0 for null.
  unsigned long AddAnnotationObject(CPDIDObject* object) { return Add(m_annotations, object); }
  unsigned long AddPointerObject(CPDIDObject* object) { return Add(m_pointers, object); }
  // By object id and creator's node id; null when absent.
  CPDIDObject* GetAnnotationObjectByID(unsigned long id, unsigned long node) const {
    return Find(m_annotations, id, node);
  }
  CPDIDObject* GetPointerObjectByID(unsigned long id, unsigned long node) const {
    return Find(m_pointers, id, node);
  }
  bool DeleteAnnotationObjectByID(unsigned long id, unsigned long node) {
    return Erase(m_annotations, [&](const CPDIDObject& o) { return Matches(o, id, node); });
  }
  bool DeletePointerObjectByID(unsigned long id, unsigned long node) {
    return Erase(m_pointers, [&](const CPDIDObject& o) { return Matches(o, id, node); });
  }
  bool DeletePointerByNodeID(unsigned long node) {
    return Erase(m_pointers, [&](const CPDIDObject& o) { return PDAnnotationNodeID(&o) == node; });
  }
  // Nonzero when something was deleted.
  bool ClearAllAnnotationTable() {
    return Erase(m_annotations, [](const CPDIDObject&) { return true; });
  }
  bool DeleteAllPointers() {
    return Erase(m_pointers, [](const CPDIDObject&) { return true; });
  }
  // The user's pointer; true when there was one.
  bool DeleteLocalPointer(unsigned long user) { return DeletePointerByNodeID(user); }
  // Removes the annotations the local node made, pushing each as removed
  // on the document's undo stack after clearing its redo stack
  // (pd_annotation_standins.cc).
  void ClearMyAnnotationTable();
  unsigned short GetAnnotationTableCount() const { return m_annotations.empty() ? 0 : 1; }
  unsigned short GetPointerObjectCount() const { return static_cast<unsigned short>(m_pointers.size()); }
  unsigned short GetAnnotationObjectCount() const { return static_cast<unsigned short>(m_annotations.size()); }

 private:
  using Objects = std::vector<std::unique_ptr<CPDIDObject>>;
  static bool Matches(const CPDIDObject& o, unsigned long id, unsigned long node) {
    return o.GetObjectID() == id && PDAnnotationNodeID(&o) == node;
  }
  static CPDIDObject* Find(const Objects& list, unsigned long id, unsigned long node) {
    for (const auto& o : list) {
      if (Matches(*o, id, node)) return o.get();
    }
    return nullptr;
  }
  unsigned long Add(Objects& list, CPDIDObject* object) {
    if (object == nullptr) return 0;
    if (object->GetObjectID() == 0) object->SetObjectID(++m_dwLastID);
    if (object->GetObjectID() > m_dwLastID) m_dwLastID = static_cast<uint32_t>(object->GetObjectID());
    list.emplace_back(object);
    return object->GetObjectID();
  }
  template <class Pred>
  static bool Erase(Objects& list, Pred pred) {
    const size_t before = list.size();
    for (size_t i = list.size(); i-- > 0;) {
      if (pred(*list[i])) {
        list.erase(list.begin() + static_cast<long>(i));
        CPDIDObject::NoteRemoval();
      }
    }
    return list.size() != before;
  }

  unsigned short m_wPageNo;
  Objects m_annotations;
  Objects m_pointers;
  uint32_t m_dwLastID = 0;
  CPDDocument* m_pDocument = nullptr;
  std::vector<unsigned char> m_body;
};
