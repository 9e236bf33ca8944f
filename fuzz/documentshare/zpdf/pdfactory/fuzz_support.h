// Shared by the header and factory fuzz targets and their seed tool: a
// reversible stand-in cipher, and record classes whose bodies are made of
// the compact values, registered with the factory.
#pragma once

#include <cstdlib>
#include <memory>

#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pddata/pd_color_type.h"

namespace pdfuzz {

// XOR 0x5A with two marker bytes appended; refuses input without them.
class XorCipher : public IPDCipher {
 public:
  bool Encrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    out = static_cast<unsigned char*>(std::malloc(n + 2));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i < n; ++i) out[i] = in[i] ^ 0x5A;
    out[n] = out[n + 1] = 0xEE;
    outLen = n + 2;
    return true;
  }
  bool Decrypt(const unsigned char* in, unsigned long n, unsigned char*& out,
               unsigned long& outLen) override {
    if (n < 2 || in[n - 1] != 0xEE || in[n - 2] != 0xEE) return false;
    out = static_cast<unsigned char*>(std::malloc(n));
    if (out == nullptr) return false;
    for (unsigned long i = 0; i + 2 < n; ++i) out[i] = in[i] ^ 0x5A;
    outLen = n - 2;
    return true;
  }
  void Free(unsigned char* p) override { std::free(p); }
};

// A figure record: a polygon, a rectangle list, a palette, a variant, a
// line and an arc, in that order; the same body in both forms.
class FigureRecord : public CPDIDObject {
 public:
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  CPDPolygon polygon;
  CPDRects rects;
  CPDColorTableA palette;
  CPDVariant variant;
  CPDLine line;
  CPDArc2 arc;

  bool Body(CPDArchive& ar, CPDDoc& doc, bool write) {
    if (write) {
      return polygon.SerializeToArchive(ar, doc) && rects.SerializeToArchive(ar, doc) &&
             palette.SerializeToArchive(ar, doc) && variant.SerializeToArchive(ar, doc) &&
             line.SerializeToArchive(ar, doc) && arc.SerializeToArchive(ar, doc);
    }
    return polygon.SerializeFromArchive(ar, doc) && rects.SerializeFromArchive(ar, doc) &&
           palette.SerializeFromArchive(ar, doc) && variant.SerializeFromArchive(ar, doc) &&
           line.SerializeFromArchive(ar, doc) && arc.SerializeFromArchive(ar, doc);
  }
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override {
    SeekObjectHeader(ar, 4);
    return Body(ar, doc, true);
  }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long, CPDWbPage*) override {
    return Body(ar, doc, false);
  }
  bool Do_Write_Early(CPDArchive& ar) override {
    const long start = ar.Tell();
    WriteHeader_Early(ar, 4);
    if (!Body(ar, *m_pDocument, true)) return false;
    const long end = ar.Tell();
    SetObjectSize(static_cast<unsigned long>(end - start));
    ar.Seek(CPDArchive::PDSeekBegin, start);
    WriteHeader_Early(ar, 4);
    ar.Seek(CPDArchive::PDSeekBegin, end);
    return true;
  }
  bool Do_Read_Early(CPDArchive& ar) override {
    return ReadHeader_Early(ar) != 0 && Body(ar, *m_pDocument, false);
  }
};

// The shape stand-in: kind byte, a compact point, then (auto shapes) the
// auto-shape type, then a curve.
class ShapeRecord : public FigureRecord {};

inline std::unique_ptr<CPDIDObject> MakeFigure(CPDDocument&, CPDWbPage*) {
  return std::make_unique<FigureRecord>();
}
inline std::unique_ptr<CPDIDObject> MakeShape() { return std::make_unique<FigureRecord>(); }

// The common shape part: header, kind byte, one compact point.
inline bool ReadShapeCommon(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  CPDObjectHeader h;
  unsigned char kind = 0;
  tagPDPoint p{};
  return h.ReadObjHeaderFromArchive(ar, doc, mode) > 0 && ar.ReadExact(&kind, 1) &&
         CPDPoint::Read(ar, p);
}

// Figure records under a few codes, every shape class, the shape reader.
inline void RegisterFuzzClasses() {
  for (unsigned short code : {1, 5, 33, 39, 48, 64, 80, 82, 92, 130, 191}) {
    CPDObjectFactory::Register(code, &MakeFigure);
  }
  for (PDShapeClass c : {PDShapeClass::General, PDShapeClass::AutoBoxedShape, PDShapeClass::AutoShape,
                         PDShapeClass::AutoPolyline, PDShapeClass::AutoFreeform,
                         PDShapeClass::Picture, PDShapeClass::Media}) {
    CPDObjectFactory::RegisterShape(c, &MakeShape);
  }
  CPDObjectFactory::SetShapeCommonReader(&ReadShapeCommon);
}

}  // namespace pdfuzz
