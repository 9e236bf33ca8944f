// The plug-in's unpack library, loaded at run time from its bundle's
// Frameworks folder: one C entry point over the safe unpacker.
#pragma once

// dlsym name and signature of the entry point.
inline constexpr char kGpcDecompressFile7zName[] = "GpcDecompressFile7z";
using GpcDecompressFile7zFn = int (*)(const char* archive, const char* destinationFolder);
// The library's file name inside the plug-in's Frameworks folder.
inline constexpr char kGpcLib7zipName[] = "lib7zip.so";
