// The undo and redo entry, private to the document's sources.
#pragma once

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

// One entry, owned by the stack that holds it. The archive holds the
// creator's node id (u32) and then the object's record in the current
// framing, positioned at 0.
struct tagPDObjStackItem {
  tagPDObjAction action = PDObjActionRemoved;
  int page = 0;
  CPDMemArchive archive;
};
