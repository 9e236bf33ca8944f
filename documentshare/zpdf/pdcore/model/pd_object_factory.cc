/*
 * Turns a record's type code into an empty object. Creators, the shape reader and the tool-tip
 * hook sit in one process-wide registry that the Register and Set calls fill, so they must run
 * before the first record of their kind is created. CreateObject peeks at the archive for the code
 * and the shape bytes, then CreateIDObject picks the creator and attaches the result to the
 * document. A missing creator or an unlisted code falls back to CPDUnknownObject instead of
 * failing.
 */
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"

#include <array>

#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

namespace {

// One row of kClasses, which feeds both the names ClassName gives and the codes KindOf calls
// Class.
struct CodeName {
  unsigned short type;
  const char* name;
};

// The codes the factory makes a class for.
constexpr CodeName kClasses[] = {
    {0, "CPDNullObject"}, {1, "CPDPath"}, {2, "CPDPattern"}, {3, "CPDBitmapBlt"},
    {4, "CPDRegionDraw"}, {5, "CPDText"}, {6, "CPDClip"}, {7, "CPDAlphaBlend"},
    {8, "CPDVectorDraw"}, {9, "CPDRegionDraw2"}, {10, "CPDClipDraw"}, {11, "CPDGraphicsMode"},
    {12, "CPDBitmapDraw"}, {32, "CPDPen"}, {33, "CPDBrush"}, {34, "CPDBitmap"},
    {35, "CPDRegion"}, {36, "CPDFontDescriptor"}, {37, "CPDFont"}, {38, "CPDFontDesc"},
    {39, "CPDBrush2"}, {40, "CPDPen2"}, {41, "CPDVector"}, {42, "CPDRegion2"},
    {43, "CPDBitmap2"}, {48, "CPDStringObject"}, {50, "CPDMatrix"}, {64, "CPDAnnotLine"},
    {65, "CPDAnnotRect"}, {66, "CPDAnnotEllipse"}, {67, "CPDAnnotCheckMark"},
    {68, "CPDAnnotXCheckMark"}, {69, "CPDAnnotFreeHand"}, {70, "CPDAnnotHilight"},
    {71, "CPDAnnotText"}, {80, "CPDShapeGroup"}, {81, "CPDShape"}, {82, "CPDFillFormat"},
    {83, "CPDStrokeLineFormat"}, {84, "CPDActionSettings"}, {85, "CPDAnimationSettings"},
    {86, "CPDShadowFormat"}, {87, "CPDThreeDFormat"}, {88, "CPDSound"}, {89, "CPDVideo"},
    {90, "CPDTextBox"}, {91, "CPDRuler"}, {92, "CPDParagraph"}, {94, "CPDNodeHMF"},
    {95, "CPDNodeHMF"}, {98, "CPDTags"}, {128, "CPDTimeLine"}, {129, "CPDSequence"},
    {130, "CPDEffect"}, {131, "CPDAnimationBehavior"}, {132, "CPDMotionEffect"},
    {133, "CPDColorEffect"}, {134, "CPDScaleEffect"}, {135, "CPDRotationEffect"},
    {136, "CPDPropertyEffect"}, {137, "CPDCommandEffect"}, {138, "CPDFilterEffect"},
    {139, "CPDSetEffect"}, {191, "CPDLargeObject"},
};

// Creators are indexed by type code and shapes by PDShapeClass value. The eight shape slots
// include one for Unknown, so indexing with it stays in bounds although RegisterShape refuses to
// fill it.
struct Registry {
  std::array<CPDObjectFactory::Creator, 256> creators{};
  std::array<CPDObjectFactory::ShapeCreator, 8> shapes{};
  CPDObjectFactory::ShapeCommonReader shapeReader = nullptr;
  CPDObjectFactory::ToolTipInit toolTip = nullptr;
};

// Built on the first call, so a registration that runs during static initialisation of another
// library still finds a constructed registry.
Registry& Reg() {
  static Registry r;
  return r;
}

// Gives an object in every case: the Unknown class, an empty slot and a creator that returns null
// all end in CPDUnknownObject.
std::unique_ptr<CPDIDObject> MakeShape(PDShapeClass cls) {
  CPDObjectFactory::ShapeCreator c = Reg().shapes[static_cast<size_t>(cls)];
  std::unique_ptr<CPDIDObject> obj;
  if (cls != PDShapeClass::Unknown && c != nullptr) obj = c();
  if (!obj) obj = std::make_unique<CPDUnknownObject>();
  return obj;
}

bool InRange(unsigned char v, unsigned char lo, unsigned char hi) { return v >= lo && v <= hi; }

}  // namespace

// Codes 94 and 95 share one name, so a name does not lead back to a single code.
const char* CPDObjectFactory::ClassName(unsigned short type) {
  for (const CodeName& c : kClasses) {
    if (c.type == type) return c.name;
  }
  return nullptr;
}

CPDObjectFactory::CodeKind CPDObjectFactory::KindOf(unsigned short type) {
  // Asked once per record read: a table instead of a search.
  static const std::array<CodeKind, 256> kinds = [] {
    std::array<CodeKind, 256> k{};
    // Needed because a value-initialised CodeKind is Class, the first enumerator; without the fill
    // every unlisted code, such as 93, would count as a class.
    k.fill(CodeKind::Unknown);
    // Indexes without a bounds check, so a code added to kClasses must stay below 256.
    for (const CodeName& c : kClasses) k[c.type] = CodeKind::Class;
    for (unsigned short none : {13, 44, 45, 46, 49}) k[none] = CodeKind::None;
    return k;
  }();
  return type < kinds.size() ? kinds[type] : CodeKind::Unknown;
}

const char* CPDObjectFactory::ShapeClassName(PDShapeClass cls) {
  switch (cls) {
    case PDShapeClass::General: return "CPDShapeGeneral";
    case PDShapeClass::AutoBoxedShape: return "CPDShapeAutoBoxedShape";
    case PDShapeClass::AutoShape: return "CPDShapeAutoShape";
    case PDShapeClass::AutoPolyline: return "CPDShapeAutoPolyline";
    case PDShapeClass::AutoFreeform: return "CPDShapeAutoFreeform";
    case PDShapeClass::Picture: return "CPDShapePicture";
    case PDShapeClass::Media: return "CPDShapeMedia";
    case PDShapeClass::Unknown: break;
  }
  return "CPDUnknownObject";
}

// Only kind 1 looks at t; for the other kinds the answer rests on kind alone.
PDShapeClass CPDObjectFactory::ShapeClassFor(unsigned char kind, unsigned char t, bool pptx) {
  switch (kind) {
    case 0: return PDShapeClass::General;
    case 13: return PDShapeClass::Picture;
    case 16: return PDShapeClass::Media;
    case 1: break;
    default: return PDShapeClass::Unknown;
  }
  // Must precede the list below, which also holds 42: that type is an AutoShape for pptx and an
  // AutoBoxedShape otherwise.
  if (pptx && t == 42) return PDShapeClass::AutoShape;
  // Tested before the wide 2 to 137 range, which overlaps it: 61 is boxed here, while 60 and 91
  // fall through to AutoShape.
  if (t == 1 || t == 4 || t == 8 || t == 9 || t == 12 || t == 21 || t == 22 || t == 42 ||
      InRange(t, 61, 90) || t == 92) {
    return PDShapeClass::AutoBoxedShape;
  }
  if (InRange(t, 2, 137) || InRange(t, 224, 228)) return PDShapeClass::AutoShape;
  if (t == 201) return PDShapeClass::AutoPolyline;
  if (t == 202 || t == 203) return PDShapeClass::AutoFreeform;
  return PDShapeClass::Unknown;  // 0, 138-200, 204-223, 229-255
}

// The KindOf test also keeps type below 256, the size of the creator array. Type 81 needs its own
// test because kClasses lists it. A second registration replaces the first.
bool CPDObjectFactory::Register(unsigned short type, Creator creator) {
  if (type == kShapeType || KindOf(type) != CodeKind::Class) return false;
  Reg().creators[type] = creator;
  return true;
}

bool CPDObjectFactory::RegisterShape(PDShapeClass cls, ShapeCreator creator) {
  if (cls == PDShapeClass::Unknown) return false;
  Reg().shapes[static_cast<size_t>(cls)] = creator;
  return true;
}

bool CPDObjectFactory::HasShape(PDShapeClass cls) {
  return cls != PDShapeClass::Unknown && Reg().shapes[static_cast<size_t>(cls)] != nullptr;
}

void CPDObjectFactory::SetShapeCommonReader(ShapeCommonReader reader) { Reg().shapeReader = reader; }
void CPDObjectFactory::SetToolTipInit(ToolTipInit init) { Reg().toolTip = init; }
// Also drops the shape reader and the tool-tip hook, so a test that needs them must set them
// again.
void CPDObjectFactory::ResetForTesting() { Reg() = Registry{}; }

// ---- CPDIDObject's factory members -----------------------------------------

std::unique_ptr<CPDIDObject> CPDIDObject::CreateShapeObject(unsigned char kind, unsigned char type) {
  return MakeShape(CPDObjectFactory::ShapeClassFor(kind, type, false));
}

std::unique_ptr<CPDIDObject> CPDIDObject::CreatePptxShapeObject(unsigned char kind,
                                                                unsigned char type) {
  return MakeShape(CPDObjectFactory::ShapeClassFor(kind, type, true));
}

// Null comes from the codes of kind None or from a registered creator that returned null; the
// caller must be ready for both.
std::unique_ptr<CPDIDObject> CPDIDObject::CreateIDObject(CPDDocument& doc, unsigned short type,
                                                         unsigned char kind,
                                                         unsigned char autoType, CPDWbPage* page) {
  std::unique_ptr<CPDIDObject> obj;
  if (type == CPDObjectFactory::kShapeType) {
    // The original version matters only for auto-shape type 42, the one case ShapeClassFor treats
    // differently for pptx.
    obj = doc.GetOriginalDocVersion() >= 100 ? CreatePptxShapeObject(kind, autoType)
                                             : CreateShapeObject(kind, autoType);
  } else {
    switch (CPDObjectFactory::KindOf(type)) {
      case CPDObjectFactory::CodeKind::None: return nullptr;
      case CPDObjectFactory::CodeKind::Class:
        if (CPDObjectFactory::Creator c = Reg().creators[type]) {
          obj = c(doc, page);
          // The embedded-object codes make nothing without a current page.
          if (!obj) return nullptr;
        }
        break;
      case CPDObjectFactory::CodeKind::Unknown: break;
    }
    // Reached with no object for an unknown code or for a class whose creator slot is empty.
    if (!obj) obj = std::make_unique<CPDUnknownObject>();
    if (type == CPDObjectFactory::kShapeGroupType && doc.GetDocID() == CPDObjectFactory::kToolTipDocID &&
        Reg().toolTip != nullptr && !obj->IsUnknownObject()) {
      Reg().toolTip(*obj);
    }
  }
  obj->SetPDDocument(&doc);
  return obj;
}

// For a shape, every peek is undone before the object is made, so the caller can read the same
// record from its header.
std::unique_ptr<CPDIDObject> CPDIDObject::CreateObject(CPDArchive& ar, CPDDocument& doc,
                                                       unsigned char mode, CPDWbPage* page) {
  const long start = ar.GetPosition();
  if (start < 0 || ar.GetReadableSize() <= 0) return nullptr;
  // Kept because peeking into a short shape record can raise the error flag, which must not look
  // like a failure of the real read.
  const bool hadError = ar.HasReadError();
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(ar, doc, mode);
  unsigned char kind = 0, autoType = 0;
  if (type == CPDObjectFactory::kShapeType) {
    CPDObjectHeader header;
    // The kind is the record's first body byte; a record that ends with its
    // header has none, and the byte after it is the next record's.
    const int n = header.ReadObjHeaderFromArchive(ar, doc, mode);
    // If no kind byte can be read, kind stays 0 and the shape becomes General.
    if (n > 0 && static_cast<unsigned long>(n) < header.Get_ObjectSize() && ar.ReadExact(&kind, 1) && kind == 1) {
      // The auto-shape type follows the common shape fields; without a
      // reader for them the type stays 0, an unknown auto shape.
      ar.SetPosition(start);
      CPDObjectFactory::ShapeCommonReader reader = Reg().shapeReader;
      if (reader != nullptr && reader(ar, doc, mode)) {
        if (!ar.ReadExact(&autoType, 1)) autoType = 0;
      }
    }
    ar.SetPosition(start);
    ar.SetReadError(hadError);
  }
  return CreateIDObject(doc, type, kind, autoType, page);
}
