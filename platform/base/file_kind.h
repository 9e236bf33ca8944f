// What a file holds, told by its first bytes alone: the kinds of file the
// document viewer opens. No system type database is asked, so a file is
// what its bytes say whatever its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::filekind {

enum class Kind { kUnknown, kStoredDocument, kPdf, kJpeg, kPng, kGif, kBmp, kPict };

// How many leading bytes Sniff looks at (a PDF's header may come after
// other bytes within them).
constexpr size_t kSniffBytes = 1024;

// Signatures at the start win over a PDF header further in: "ZPDF" a
// stored document, FF D8 FF a JPEG, the 8-byte PNG signature, "GIF87a" or
// "GIF89a", "BM" with a known bitmap-header size at byte 14; then "%PDF-"
// anywhere in the first kSniffBytes; then a picture opcode after the
// 512-byte PICT file header.
Kind Sniff(std::span<const uint8_t> head);

// "%PDF-" anywhere in the first kSniffBytes of head.
bool HasPdfHeader(std::span<const uint8_t> head);

// The kind of the file at path; kUnknown when it cannot be read.
Kind SniffFile(const std::string& path);

}  // namespace platform::filekind
