// Unpacking a component package (a 7z archive) into a folder, safely: no
// entry may leave the folder (absolute names, "..", links), only plain
// files and folders are written, with the user's own permissions and
// without group or other write access; a failed unpack leaves nothing.
#pragma once

#include <string>

// Results.
enum : int {
  kGpcUnpackOk = 0,
  kGpcUnpackNoSource = 20100,
  kGpcUnpackNot7z = 20009,
  kGpcUnpackBadArchive = 20010,  // unreadable, damaged, or an entry we refuse
  kGpcUnpackWriteFailed = 20011,
};

// True when the file starts with the 7z signature 37 7A BC AF 27 1C.
bool GpcIs7zFile(const std::string& path);

// Unpacks every entry of the archive below the destination folder
// (created when missing). Entries are first written to a private folder
// beside it and moved in only when the whole archive unpacked.
int GpcDecompressFile7z(const char* archive, const char* destinationFolder);

// The most one package may unpack to: a damaged or hostile archive that
// claims more is refused before it fills the disk.
inline constexpr unsigned long long kGpcUnpackMaxBytes = 4ull << 30;
