/*
 * Finds the application kind for a file extension by searching a small fixed table from the top,
 * ignoring case.
 */
#include "documentshare/dvsrc/pd_doc_kinds.h"

#include <strings.h>

PDDocAppKind PDDocAppKindOfExtension(const char* ext) {
  if (!ext) return kPDAppNone;
  struct Row {
    const char* ext;
    PDDocAppKind kind;
  };
  static const Row rows[] = {
      {"key", kPDAppKeynote},    {"txt", kPDAppTextEdit},    {"rtf", kPDAppTextEdit},    {"ppt", kPDAppPowerPoint},
      {"pps", kPDAppPowerPoint}, {"pptx", kPDAppPowerPoint}, {"ppsx", kPDAppPowerPoint}, {"potx", kPDAppPowerPoint},
      {"doc", kPDAppWord},       {"dot", kPDAppWord},        {"docx", kPDAppWord},       {"xls", kPDAppExcel},
      {"xlt", kPDAppExcel},      {"xlw", kPDAppExcel},       {"xlsx", kPDAppExcel},
  };
  // Whole strings are compared, so "PPTX" finds the "pptx" row, while ".pptx" with its dot finds
  // none.
  for (const Row& r : rows)
    if (strcasecmp(ext, r.ext) == 0) return r.kind;
  return kPDAppNone;
}
