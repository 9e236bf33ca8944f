#include "platform/base/file_kind.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/file_io.h"

namespace platform::filekind {

namespace {

bool StartsWith(std::span<const uint8_t> head, std::initializer_list<uint8_t> sig, size_t at = 0) {
  if (head.size() < at || head.size() - at < sig.size()) return false;
  size_t i = at;
  for (uint8_t b : sig) {
    if (head[i++] != b) return false;
  }
  return true;
}

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

bool IsBmp(std::span<const uint8_t> head) {
  if (!StartsWith(head, {'B', 'M'}) || head.size() < 18) return false;
  switch (Le32(head, 14)) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124:
      return true;
    default:
      return false;
  }
}

// A 512-byte file header, then the picture's 16-bit size and frame, then
// its version opcode: 11 01 (version 1) or 00 11 02 FF (version 2).
bool IsPict(std::span<const uint8_t> head) {
  constexpr size_t kVersionAt = 512 + 2 + 8;
  return StartsWith(head, {0x11, 0x01}, kVersionAt) || StartsWith(head, {0x00, 0x11, 0x02, 0xFF}, kVersionAt);
}

}  // namespace

bool HasPdfHeader(std::span<const uint8_t> head) {
  static constexpr char kHeader[] = "%PDF-";
  const size_t n = std::min(head.size(), kSniffBytes);
  for (size_t i = 0; i + 5 <= n; ++i) {
    if (std::memcmp(head.data() + i, kHeader, 5) == 0) return true;
  }
  return false;
}

Kind Sniff(std::span<const uint8_t> head) {
  if (StartsWith(head, {'Z', 'P', 'D', 'F'})) return Kind::kStoredDocument;
  if (StartsWith(head, {0xFF, 0xD8, 0xFF})) return Kind::kJpeg;
  if (StartsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Kind::kPng;
  if (StartsWith(head, {'G', 'I', 'F', '8', '7', 'a'}) || StartsWith(head, {'G', 'I', 'F', '8', '9', 'a'})) {
    return Kind::kGif;
  }
  if (IsBmp(head)) return Kind::kBmp;
  if (HasPdfHeader(head)) return Kind::kPdf;
  if (IsPict(head)) return Kind::kPict;
  return Kind::kUnknown;
}

Kind SniffFile(const std::string& path) {
  // Only the head is wanted: the check keeps it and stops the read there
  // (a FIFO or device in the file's place is refused unread).
  std::vector<uint8_t> head, unused;
  bool seen = false;
  ReadFile(path, UINT64_MAX, unused, nullptr, kSniffBytes, [&](std::span<const uint8_t> first, std::string*) {
    head.assign(first.begin(), first.end());
    seen = true;
    return false;
  });
  return seen ? Sniff(head) : Kind::kUnknown;
}

}  // namespace platform::filekind
