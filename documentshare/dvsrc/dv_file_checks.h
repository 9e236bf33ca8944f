// What kind of file the viewer is given, decided before it opens or
// shares it: a stored document (.hmf), a picture, a PDF, a Flash or media
// file, or a document that is printed to PDF first. Paths are wide
// (UTF-32). Every check answers false for a null path or a file that
// cannot be opened.
#pragma once

#include <cstdint>

// By extension, for a file that exists.
bool DvVerifyPictExtension(const wchar_t* path);  // .pct .pict
bool DvVerifyJpegExtension(const wchar_t* path);  // .jpg .jpeg .jpe .jfif
bool DvVerifyGifExtension(const wchar_t* path);   // .gif
bool DvVerifyPngExtension(const wchar_t* path);   // .png
bool DvVerifyBmpExtension(const wchar_t* path);   // .bmp
// One of the five picture extensions, tested in that order.
bool IsSupportImage(const wchar_t* path);
bool DvVerifyPictFile(const wchar_t* path);   // .pct .pict
bool DvVerifyPdfFile(const wchar_t* path);    // .pdf
bool DvVerifyFlashFile(const wchar_t* path);  // .swf .flv

// By the first bytes of a file, whatever its extension.
bool DvVerifyGifFile(const wchar_t* path);   // "GIF"
bool DvVerifyBmpFile(const wchar_t* path);   // "BM"
bool DvVerifyJpegFile(const wchar_t* path);  // FF D8
bool DvVerifyPngFile(const wchar_t* path);   // "PNG" at bytes 1 to 3

// A .hmf file whose header (little-endian: "ZPDF", version, a 16-bit
// word, total size) has a version of at most 14 and a size equal to the
// file's. Another extension is refused before the file is opened.
bool DvVerifyHMFFile(const wchar_t* path);

// Media.
bool DvIsEnableFlvByQT(const wchar_t* path);  // .flv, and the player plays flv
bool DvIsQTFileExt(const wchar_t* path);      // .wmv .wma .mpg .mpga .mpgv .mpeg .mp4
bool DvIsSVSFileExt(const wchar_t* path);     // a media type the UI takes
bool DvVerifyMediaFile(const wchar_t* path);  // as above, neither .gif nor .png

// A document that is printed to PDF before sharing (the converter table);
// never a movie type or a stored document.
bool DvVerifyFilePrintable(const wchar_t* path);
// Any of the kinds above; else "Unsuport file format!" to the debug hook.
bool DvVerifyFileFormat(const wchar_t* path);

// No application here is Keynote: false.
bool DvPrintApplicationIsKeyNoteApp(const wchar_t* path);
// True when the file's type is in the converter table, which stands for
// the application that opens it.
bool DvFindPrintApplication(const wchar_t* path);

// The file's size in bytes; 0 when it cannot be opened.
uint32_t DvGetFileSize(const wchar_t* path);
