// What the document and its annotation layer ask of annotations: the
// creator's node id and whether an object is a pointer.
#pragma once

#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

// The creator's node id of an annotation; 0 for null or another object.
inline unsigned long PDAnnotationNodeID(const CPDIDObject* object) {
  const auto* a = dynamic_cast<const CPDAnnotation*>(object);
  return a != nullptr ? a->GetNodeID() : 0;
}

inline bool PDIsPointer(const CPDObject* object) {
  const auto* o = dynamic_cast<const CPDIDObject*>(object);
  return o != nullptr && o->GetObjectType() == CPDPointer::kType;
}

// Registers the annotation kinds with the object factory.
void PDAnnotRegisterKinds();
