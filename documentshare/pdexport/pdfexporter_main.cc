// pdfexporter FOLDER PDF-PATH save|saveall
// The work folder holds stored documents the viewer saved for the export;
// each becomes one PDF drawn by the document engine.
// Exit status: 0 every PDF written, 1 some could not be, 2 bad arguments.
#include <cstdio>
#include <cstring>

#include "documentshare/pdexport/pd_pdf_export.h"
#include "outside/pdfexporter/pdf_exporter.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "save") != 0 && std::strcmp(argv[3], "saveall") != 0)) {
    std::fprintf(stderr, "usage: pdfexporter FOLDER PDF-PATH save|saveall\n");
    return 2;
  }
  const pdfexporter::Mode mode =
      std::strcmp(argv[3], "save") == 0 ? pdfexporter::Mode::kSave : pdfexporter::Mode::kSaveAll;
  const pdfexporter::Result result = pdfexporter::Export(argv[1], argv[2], mode, PDDrawStoredDocumentAsPdf);
  for (const std::string& e : result.errors) std::fprintf(stderr, "pdfexporter: %s\n", e.c_str());
  return result.ok ? 0 : 1;
}
