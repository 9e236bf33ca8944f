// A document archive over a byte vector, for tests and fuzzing.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "documentshare/include/hmf/kq/pd_doc_standins.h"

namespace pdutil_test {

class MemArchive : public CPDArchive {
 public:
  MemArchive() = default;
  explicit MemArchive(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  long Write(const unsigned char* data, unsigned long length) override {
    if (pos_ + length > bytes_.size()) bytes_.resize(pos_ + length);
    if (length > 0) std::memcpy(bytes_.data() + pos_, data, length);
    pos_ += length;
    return static_cast<long>(length);
  }
  long Read(unsigned char* buffer, unsigned long length) override {
    const unsigned long n = std::min<unsigned long>(length, bytes_.size() - pos_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  long GetArchiveSize() override { return static_cast<long>(bytes_.size()); }

  void Rewind() { pos_ = 0; }
  unsigned long Position() const { return pos_; }
  std::vector<unsigned char>& bytes() { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
  unsigned long pos_ = 0;
};

}  // namespace pdutil_test
