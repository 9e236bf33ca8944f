// The document core's memory archive with the few conveniences the tests
// and the fuzz target use: loading bytes, rewinding, reading them back.
#pragma once

#include <utility>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"

namespace pdutil_test {

class MemArchive : public CPDMemArchive {
 public:
  MemArchive() = default;
  // Read in place on a copy of exactly the bytes' size, so that a read
  // past them is caught by the address checker; a write beyond them moves
  // the archive to its own storage.
  explicit MemArchive(std::vector<unsigned char> bytes) : source_(std::move(bytes)) {
    Attach(source_.data(), source_.size(), 0);
  }

  void Rewind() { Seek(PDSeekBegin, 0); }
  unsigned long Position() { return static_cast<unsigned long>(Tell()); }
  std::vector<unsigned char> bytes() const {
    const unsigned char* p = GetBuffer();
    return p == nullptr ? std::vector<unsigned char>() : std::vector<unsigned char>(p, p + m_nMemSize);
  }

 private:
  std::vector<unsigned char> source_;
};

}  // namespace pdutil_test
