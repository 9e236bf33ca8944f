// File steps of the installer, with the file system's errors
// (QLKCommonErrorDomain, code 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/tndrerror/tndr_error.h"

// Removes a file, link or whole folder (links are not followed); true
// when nothing stands at path afterwards.
bool QLKRemoveItem(const std::string& path, TNDRError* error);
// Whether anything (a dangling link too) stands at path.
bool QLKItemExists(const std::string& path);
// A new file with these bytes; false with the reason.
bool QLKCreateFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why);
// The link's content; "" when path is no link or has none.
std::string QLKReadLink(const std::string& path);
bool QLKMoveItem(const std::string& from, const std::string& to, TNDRError* error);
bool QLKCreateSymbolicLink(const std::string& path, const std::string& content, TNDRError* error);
