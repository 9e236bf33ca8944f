/*
 * Holds the matrix record's body and comparison, the count of kept bytes that goes into a record's
 * size estimate, and the table that ties each graphics type code to a maker. The factory keeps
 * function pointers, so a record type needs its own instance of Make and a line in
 * RegisterGraphicsRecords.
 */
#include <cstring>

#include "documentshare/zpdf/pdcore/graphics/pd_bitmap2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_brush2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_draw.h"
#include "documentshare/zpdf/pdcore/graphics/pd_graphics_record.h"
#include "documentshare/zpdf/pdcore/graphics/pd_matrix.h"
#include "documentshare/zpdf/pdcore/graphics/pd_path_data.h"
#include "documentshare/zpdf/pdcore/graphics/pd_pen2.h"
#include "documentshare/zpdf/pdcore/graphics/pd_vector.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"

unsigned long pdgraphics::KeptByteCount(const CPDObject& obj, CPDDoc* doc) {
  // An index of -1 marks an object with nothing kept, so it must be tested before the cast to
  // unsigned.
  if (obj.GetUnrecogDataIndex() == -1 || doc == nullptr) return 0;
  CPDUnrecogManager* store = doc->GetUnrecogManager();
  if (store == nullptr) return 0;
  unsigned long count = 0;
  store->GetObjectData(static_cast<unsigned long>(obj.GetUnrecogDataIndex()), count);
  return count;
}

// ---- CPDMatrix ---------------------------------------------------------------

CPDMatrix::CPDMatrix() { SetObjectType(kType); }

// Reads into a local array first, so a body that ends early leaves the matrix as it was.
bool CPDMatrix::ReadBody(CPDArchive& ar, CPDDoc&) {
  float v[6];
  for (float& f : v) {
    if (!CPDFloat(f).SerializeFromArchive(ar)) return false;
  }
  m_matrix = tagPDMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

bool CPDMatrix::WriteBody(CPDArchive& ar, CPDDoc&) {
  // The order must stay that of v[0] to v[5] in ReadBody, since nothing in the body labels the
  // values.
  for (float f : {m_matrix.a, m_matrix.b, m_matrix.c, m_matrix.d, m_matrix.tx, m_matrix.ty}) {
    CPDFloat(f).SerializeToArchive(ar);
  }
  return true;
}

int CPDMatrix::Compare(CPDObject* other) {
  auto* o = dynamic_cast<CPDMatrix*>(other);
  if (o == nullptr || o->GetObjectType() != GetObjectType()) return 0;
  // Comparing bytes also makes two NaNs of the same bits equal, which == would not.
  return std::memcmp(&m_matrix, &o->m_matrix, sizeof m_matrix) == 0 ? 1 : 0;
}

// ---- registration ------------------------------------------------------------

namespace {

// One signature serves all records; the document and page go unused, as these constructors take no
// arguments.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}

}  // namespace

void RegisterGraphicsRecords() {
  CPDObjectFactory::Register(CPDVector::kType, &Make<CPDVector>);
  CPDObjectFactory::Register(CPDRegion2::kType, &Make<CPDRegion2>);
  CPDObjectFactory::Register(CPDBitmap2::kType, &Make<CPDBitmap2>);
  CPDObjectFactory::Register(CPDMatrix::kType, &Make<CPDMatrix>);
  CPDObjectFactory::Register(CPDBrush2::kType, &Make<CPDBrush2>);
  CPDObjectFactory::Register(CPDPen2::kType, &Make<CPDPen2>);
  CPDObjectFactory::Register(CPDVectorDraw::kType, &Make<CPDVectorDraw>);
  CPDObjectFactory::Register(CPDRegionDraw2::kType, &Make<CPDRegionDraw2>);
  CPDObjectFactory::Register(CPDClipDraw::kType, &Make<CPDClipDraw>);
  CPDObjectFactory::Register(CPDGraphicsMode::kType, &Make<CPDGraphicsMode>);
  CPDObjectFactory::Register(CPDBitmapDraw::kType, &Make<CPDBitmapDraw>);
}
