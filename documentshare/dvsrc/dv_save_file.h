// The save request and answer the viewer exchanges with the save panels
// of the user interface.
#pragma once

#include <string>

struct tagPDSaveFile {
  bool bPDF = false;     // the answer is a PDF file
  bool bSaveAs = false;  // offer the export-type choice
  std::string strPath;   // chosen full path, UTF-8
};
