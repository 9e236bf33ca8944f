/*
 * Steps through a byte run resource by resource: the header scan finds a start, CPfr parses from
 * there, and the total size it returns says where the next scan begins. Writing, extracting and
 * merging use the containers in that same order, so extracted data must be merged into a list
 * holding the same resources in the same order.
 */
#include "documentshare/zpdf/pdcore/pfrcore/pfr_compound.h"

#include <cstring>

namespace {

constexpr uint8_t kSeparator[5] = {'$', 'P', 'F', 'R', '$'};

}  // namespace

CCompoundPfr::CCompoundPfr() = default;
CCompoundPfr::~CCompoundPfr() = default;

int CCompoundPfr::SeekToHeader(const uint8_t*& position, size_t remaining) {
  if (position == nullptr || remaining <= 10) return 1;
  for (size_t i = 0; i + 10 <= remaining; ++i) {
    uint8_t type = 0;
    if (PfrHeaderAt(position + i, remaining - i, type)) {
      position += i;
      return kPfrOk;
    }
  }
  return kPfrNoExtraItems;
}

int CCompoundPfr::Read(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < 10) return kPfrNoExtraItems;
  const uint8_t* end = bytes + length;
  const uint8_t* p = bytes;
  // Both results of a failed seek, 1 for too little left and 17 for no header, end the loop as
  // success.
  while (SeekToHeader(p, static_cast<size_t>(end - p)) == kPfrOk) {
    auto pfr = std::make_unique<CPfr>();
    uint32_t total = 0;
    if (int rc = pfr->ReadContent(p, static_cast<size_t>(end - p), total); rc != kPfrOk) return rc;
    m_pfrList.push_back(std::move(pfr));
    ++m_wCount;
    // A resource always covers its own header; a size that does not
    // would find the same header again.
    if (total == 0 || total > static_cast<size_t>(end - p)) break;
    // A resource of 1508 bytes found at 20 restarts the scan at 1528, so header-like bytes inside
    // it are not taken for another resource.
    p += total;
  }
  return kPfrOk;
}

int CCompoundPfr::Write(CEnhanceBuf& buffer, const CPfrSubset* subset, uint8_t /*unused*/, uint32_t& size) {
  size = 0;
  for (auto& pfr : m_pfrList) {
    uint32_t n = 0;
    if (int rc = pfr->WriteContent(buffer, subset, n); rc != kPfrOk) return rc;
    size += n;
  }
  return kPfrOk;
}

int CCompoundPfr::ExtractChars(CEnhanceBuf& buffer, const CPfrSubset* subset, uint32_t& size) {
  size = 0;
  for (auto& pfr : m_pfrList) {
    uint32_t n = 0;
    if (int rc = pfr->ExtractContent(buffer, subset, n); rc != kPfrOk) return rc;
    if (buffer.AppendDataFromBuffer(kSeparator, sizeof kSeparator) == 0) return kPfrNoMemory;
    size += n + sizeof kSeparator;
  }
  return kPfrOk;
}

int CCompoundPfr::MergeExtractData(const uint8_t* bytes, size_t length, uint32_t& size) {
  size = 0;
  if (bytes == nullptr) return kPfrInvalid;
  size_t pos = 0;
  for (auto& pfr : m_pfrList) {
    uint32_t n = 0;
    if (int rc = pfr->MergeExtractData(bytes + pos, length - pos, n); rc != kPfrOk) return rc;
    pos += n;
    // pos counts separators and size does not: extracts of 100 and 50 bytes end at pos 160 with
    // size 150.
    if (length - pos < sizeof kSeparator || std::memcmp(bytes + pos, kSeparator, sizeof kSeparator) != 0)
      return kPfrBadSeparator;
    pos += sizeof kSeparator;
    size += n;
  }
  return kPfrOk;
}
