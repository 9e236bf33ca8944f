// The file types offered by the share and import panels, the media checks
// on file extensions, and the name rules of saved documents. Extensions in
// the type lists are lower case without the dot; the media checks take
// them with the dot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_save_file.h"
#include "documentshare/dvsrc/pd_media_types.h"

// Media types of the share panel; `streaming`: the host supports video
// streaming.
std::vector<std::string> arraySupportedMediaTypes(bool streaming);
// Document types, then the media types.
std::vector<std::string> GetAllSupportedFileType(bool streaming);

// A name proposed by a save panel: leading "http://" then "https://"
// dropped, white space before each piece skipped, runs of "/" made "_"
// (a leading run is dropped).
std::string PDCleanProposedName(const std::string& name);
// A chosen file name: runs of ":" made "_".
std::string PDCleanChosenName(const std::string& name);
// The extension after the last "." of the last path component, lower
// case; empty when there is none.
std::string PDPathExtension(const std::string& path);
// The folder part of a path ("." for a bare name) and the last component.
std::string PDPathFolder(const std::string& path);
std::string PDPathLastComponent(const std::string& path);

// The host's answer to a query (the preset when nobody answers, as in
// playback): a boolean, or a signed 32-bit value.
bool PDHostQueryBool(unsigned int id, bool preset);
int32_t PDHostQueryInt(unsigned int id, int32_t preset);
// Media sharing is restricted: no video streaming and one of the two
// media-sharing conditions (queries 1508, 1509) false.
bool PDMediaRestricted(bool streaming);

// True when a file at `path` may be replaced by writing beside it and
// renaming (nothing there, or a file or link that is writable in a
// writable folder); the file is left in place.
bool PDCanReplaceFile(const std::string& path);

// Copies `source` into `folder` as baseName.ext, else baseName_1.ext, ...
// (ext: the source's extension), never over an existing file. Answers 1
// (a failed copy is not reported), 0 for a missing argument.
int CopyFileWithPath(const char* source, const char* folder, const char* baseName);

// True for ".avi" (any case) when there is no UI manager or the host does
// not stream video.
bool IsNeedFilterMediaFormat(const char* ext);
// The movie layer reads WMV and WMA itself (its demuxers list "wmv"), and
// there is no separate component to register on this system, so no call
// goes through a registration: always false.
bool TryEnableWMVComponent();
// The one notice about unplayable media of the process: kind 3 the media
// notice panel with its link (pd_media_notice.h), also given as a message
// where no desktop shows the panel; kind 1 a plain alert; other kinds
// nothing; any call after the first does nothing.
void ShowWMAAlert(int kind);
void ResetWMAAlertForTesting();

// A free document path in `folder` for `title`: title.hmf, else
// title_1.hmf, title_2.hmf, ... Fills strPath only; answers 1.
int PDNameDocumentInFolder(tagPDSaveFile& file, const std::string& folder, const std::string& title);
