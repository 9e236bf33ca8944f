// The object factory's registry. CPDIDObject::CreateObject peeks at the
// next record's type code (and, for shapes, at the shape kind and the
// auto-shape type) and makes an empty object of the class that code names;
// the caller then reads the record into it.
//
// Record classes live in libraries above this one, so each registers its
// creator here at start-up (RegisterXxx functions of those libraries). A
// code that names a class nobody registered gives the unknown-record
// object, which keeps the record whole, exactly as a code from a newer
// version does. Five codes (13, 44, 45, 46, 49) make no object at all.
// Process-wide; ResetForTesting empties it.
#pragma once

#include <memory>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

// The shape classes of type 81.
enum class PDShapeClass {
  General,
  AutoBoxedShape,
  AutoShape,
  AutoPolyline,
  AutoFreeform,
  Picture,
  Media,
  Unknown,
};

class CPDObjectFactory {
 public:
  // Makes the empty object for a code; may give null (the embedded-object
  // codes 94 and 95 while the document has no current page). The factory
  // attaches the result to the document.
  using Creator = std::unique_ptr<CPDIDObject> (*)(CPDDocument& doc, CPDWbPage* page);
  using ShapeCreator = std::unique_ptr<CPDIDObject> (*)();
  // Reads the common part of a shape record in the mode's form (header
  // included) and leaves the archive where an auto shape's type byte
  // follows; false when the record cannot be read that far.
  using ShapeCommonReader = bool (*)(CPDArchive& ar, CPDDocument& doc, unsigned char mode);
  // Prepares the tool tip of a shape group made for the tool-tip document.
  using ToolTipInit = void (*)(CPDIDObject& group);

  enum class CodeKind {
    Class,    // names a class the factory makes
    None,     // makes no object
    Unknown,  // read as an unknown record
  };

  static constexpr unsigned short kShapeType = 81;
  static constexpr unsigned short kShapeGroupType = 80;
  static constexpr unsigned long kToolTipDocID = 0xFFE0000;

  // False for codes that do not name a factory class (81 goes through
  // RegisterShape; 72, 97 and 253 are made by their owners).
  static bool Register(unsigned short type, Creator creator);
  static bool RegisterShape(PDShapeClass cls, ShapeCreator creator);
  // Whether a class has its creator already.
  static bool HasShape(PDShapeClass cls);
  static void SetShapeCommonReader(ShapeCommonReader reader);
  static void SetToolTipInit(ToolTipInit init);

  static CodeKind KindOf(unsigned short type);
  // Name of the class a code names; null for codes that name none.
  static const char* ClassName(unsigned short type);
  static const char* ShapeClassName(PDShapeClass cls);
  // Shape class by kind and auto-shape type; pptx for documents converted
  // from the newer presentation format (original version 100 and above).
  static PDShapeClass ShapeClassFor(unsigned char shapeKind, unsigned char autoShapeType, bool pptx);

  static void ResetForTesting();
};
