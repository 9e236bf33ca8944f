// File digests and Base64 through the crypto holder: lower-case hex of
// SHA-1 or SHA-256 of the whole file, "" when the file cannot be
// read, is empty, or the crypto functions are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string Sha1OfFile(const std::string& path);
std::string Sha256OfFile(const std::string& path);
// The same of an open file, read from its start whatever its offset.
std::string Sha1OfDescriptor(int fd);
std::string Sha256OfDescriptor(int fd);
// The bytes of a Base64 text; nothing when it does not decode.
std::vector<uint8_t> base64Decode(const std::string& text);
