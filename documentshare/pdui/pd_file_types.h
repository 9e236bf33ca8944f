// The file types offered by the share and import panels, the media checks
// on file extensions, and the name rules of saved documents. Extensions in
// the type lists are lower case without the dot; the media checks take
// them with the dot.
#pragma once

#include <string>
#include <vector>

// The save request and answer exchanged with the viewer.
struct tagPDSaveFile {
  bool bPDF = false;     // the answer is a PDF file
  bool bSaveAs = false;  // offer the export-type choice
  std::string strPath;   // chosen full path, UTF-8
};

// Media types of the share panel; `streaming`: the host supports video
// streaming.
std::vector<std::string> arraySupportedMediaTypes(bool streaming);
// The player's own movie types alone.
const std::vector<std::string>& arraySupportedMediaTypesOnlyQT();
// Document types, then the media types.
std::vector<std::string> GetAllSupportedFileType(bool streaming);

// 1 when the player cannot play `ext` (".mov"); 0 for none, empty, ".swf"
// and ".flv".
int GetSupportMediaFormat(const char* ext);
// 1 for none, empty, or a type the player does not list; else 0.
int GetSupportMediaFormatOnlyQT(const char* ext);
bool IsEnableFlvByQT();

// A name proposed by a save panel: leading "http://" then "https://"
// dropped, white space before each piece skipped, runs of "/" made "_"
// (a leading run is dropped).
std::string PDCleanProposedName(const std::string& name);
// A chosen file name: runs of ":" made "_".
std::string PDCleanChosenName(const std::string& name);
// A free document path in `folder` for `title`: title.hmf, else
// title_1.hmf, title_2.hmf, ... Fills strPath only; answers 1.
int PDNameDocumentInFolder(tagPDSaveFile& file, const std::string& folder, const std::string& title);
