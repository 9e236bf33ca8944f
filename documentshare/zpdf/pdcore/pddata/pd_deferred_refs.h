// Deferred references of the extended draw records: a record holds the id
// of an object it draws with and resolves it on first use, by id and
// expected object type, on the page given (the document's current page
// when none is). A resolved reference keeps its object; whenever objects
// have been deleted or taken out of a table since, the object is looked up
// again before it is handed out, so a reference never hands out an object
// that is gone.
//
// One resolver set per record class; the record sets the id fields as it
// reads them and the presence field (its flags, action or pen style).
// The pens and brushes these records draw with are not here: the draw
// records and the pen resolve them typed themselves (CPDVectorDraw,
// CPDRegionDraw2, CPDPen2).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDDocument;
class CPDWbPage;

// Object types a reference expects.
enum : unsigned short {
  PDREF_VECTOR = 41,
  PDREF_REGION2 = 42,
  PDREF_BITMAP2 = 43,
  PDREF_MATRIX = 50,
  // Nothing fixes the raw bitmap's class; it is looked up as a bitmap.
  PDREF_RAW_BITMAP = 43,
};

// One reference: the id (0xFFFFFFFF none) and the borrowed object it
// resolved to.
class CPDDeferredRef {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  uint32_t GetID() const { return m_id; }
  // A later id does not change an object already resolved.
  void SetID(uint32_t id) { m_id = id; }
  bool IsResolved() const { return m_pCache != nullptr; }

  // owner: whose document gives the current page (null: none). present:
  // the record's presence test for this reference.
  CPDIDObject* Resolve(const CPDIDObject* owner, CPDWbPage* page, unsigned short type, bool present);

 private:
  uint32_t m_id = kNone;
  uint32_t m_cachedID = kNone;
  CPDIDObject* m_pCache = nullptr;
  unsigned long long m_stamp = 0;
};

// The lookup under every resolver: the id on the page (the owner's
// document's current page for none), of the expected type; null otherwise.
CPDIDObject* PDResolveReference(const CPDIDObject* owner, CPDWbPage* page, uint32_t id, unsigned short type);

template <class T>
T* PDResolveAs(CPDDeferredRef& ref, const CPDIDObject* owner, CPDWbPage* page, unsigned short type, bool present) {
  return static_cast<T*>(ref.Resolve(owner, page, type, present));
}

// ---- brush parts: they reach the document through their owning brush -----------

struct CPDTextureBrushRefs {
  const CPDIDObject* pBrush = nullptr;  // owning brush record (not owned)
  uint32_t dwFlags = 0;                 // bit 0: a transform
  CPDDeferredRef bitmap, transform;
  CPDBitmap2* GetBitmap(CPDWbPage* page) { return PDResolveAs<CPDBitmap2>(bitmap, pBrush, page, PDREF_BITMAP2, pBrush != nullptr); }
  CPDMatrix* GetTransform(CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, pBrush, page, PDREF_MATRIX, pBrush != nullptr && IsThereTransform());
  }
  bool IsThereTransform() const { return (dwFlags & 1) != 0; }
};

// Path-gradient and linear-gradient brush parts.
struct CPDGradientBrushRefs {
  const CPDIDObject* pBrush = nullptr;
  uint32_t dwFlags = 0;  // 0x20: a transform
  CPDDeferredRef transform;
  CPDMatrix* GetTransform(CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, pBrush, page, PDREF_MATRIX, pBrush != nullptr && IsThereTransform());
  }
  bool IsThereTransform() const { return (dwFlags & 0x20) != 0; }
};

// ---- draw records and the pen: their own document ----------------------------

struct CPDVectorDrawRefs {
  uint32_t dwFlags = 0;  // bit 2: a transform (bits 0 and 1: a pen, a brush)
  CPDDeferredRef vector, transform;
  CPDVector* GetVector(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDVector>(vector, self, page, PDREF_VECTOR, true);
  }
  CPDMatrix* GetTransform(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, self, page, PDREF_MATRIX, IsThereTransform());
  }
  bool IsThereTransform() const { return (dwFlags & 4) != 0; }
};

struct CPDRegionDrawRefs {
  uint32_t dwAction = 0;  // bit 2: a transform (bits 0-1 zero: a brush)
  CPDDeferredRef region, transform;
  CPDRegion2* GetRegion(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDRegion2>(region, self, page, PDREF_REGION2, true);
  }
  CPDMatrix* GetTransform(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, self, page, PDREF_MATRIX, IsThereTransform());
  }
  bool IsThereTransform() const { return (dwAction & 4) != 0; }
};

struct CPDClipDrawRefs {
  uint32_t dwAction = 0;  // bits 0-3 from 0 to 5: a region; bit 4: a transform
  CPDDeferredRef region, transform;
  CPDRegion2* GetRegion(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDRegion2>(region, self, page, PDREF_REGION2, IsThereRegion());
  }
  CPDMatrix* GetTransform(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, self, page, PDREF_MATRIX, IsThereTransform());
  }
  bool IsThereRegion() const { return (dwAction & 0xF) <= 5; }
  bool IsThereTransform() const { return (dwAction & 0x10) != 0; }
};

struct CPDBitmapDrawRefs {
  CPDDeferredRef bitmap, rawBitmap, transform;
  CPDBitmap2* GetBitmap(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDBitmap2>(bitmap, self, page, PDREF_BITMAP2, true);
  }
  CPDIDObject* GetRawBitmap(const CPDIDObject* self, CPDWbPage* page) {
    return rawBitmap.Resolve(self, page, PDREF_RAW_BITMAP, true);
  }
  CPDMatrix* GetTransform(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, self, page, PDREF_MATRIX, true);
  }
};

struct CPDPen2Refs {
  uint32_t dwFlags = 0;  // bit 3: a transform
  CPDDeferredRef transform;
  CPDMatrix* GetTransform(const CPDIDObject* self, CPDWbPage* page) {
    return PDResolveAs<CPDMatrix>(transform, self, page, PDREF_MATRIX, IsThereTransform());
  }
  bool IsThereTransform() const { return (dwFlags & 8) != 0; }
};
