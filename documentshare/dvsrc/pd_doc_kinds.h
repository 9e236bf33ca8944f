// The documents that can be converted to PDF here, by the kind of
// application that opens them. Everything else is refused for printing.
//   key                       Keynote
//   txt, rtf                  TextEdit
//   ppt, pps, pptx, ppsx, potx PowerPoint
//   doc, dot, docx            Word
//   xls, xlt, xlw, xlsx       Excel
#pragma once

// The kinds of application the print job knows.
enum PDDocAppKind : int {
  kPDAppNone = -1,
  kPDAppKeynote = 0,
  kPDAppTextEdit = 1,
  kPDAppPowerPoint = 2,
  kPDAppWord = 3,
  kPDAppExcel = 4
};

// The kind for an extension without its dot, in any case; none for an
// extension not in the table (or null).
PDDocAppKind PDDocAppKindOfExtension(const char* ext);
