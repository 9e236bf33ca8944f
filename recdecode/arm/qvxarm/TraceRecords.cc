/*
 * Turns the log's records into bytes and back, field by field at fixed offsets, so that the
 * padding and byte order of the machine never reach the disk. Each reader checks the size before
 * it touches a field and reports failure through its result. CTraceString builds the data that
 * follows a TRACE_ITEM header, with numbers stored as decimal text.
 */
#include "recdecode/arm/qvxarm/TraceRecords.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "recdecode/arm/qvxarm/TndTraceFile.h"

namespace {

using BS = CTndTraceFile;

}  // namespace

void TRACE_ITEM::Write(uint8_t (&out)[kSize]) const {
  BS::BSWriteULong(out, 0, magic);
  BS::BSWriteUShort(out, 4, length);
  out[6] = module;
  out[7] = code1;
  out[8] = code2;
  BS::BSWriteUShort(out, 9, value);
  BS::BSWriteUShort(out, 11, value2);
  BS::BSWriteULong(out, 13, time);
  BS::BSWriteUShort(out, 17, milliseconds);
  BS::BSWriteULong(out, 19, process);
  BS::BSWriteULong(out, 23, thread);
}

bool TRACE_ITEM::Read(std::span<const uint8_t> in) {
  if (in.size() < kSize) return false;
  const uint8_t* b = in.data();
  magic = BS::BSReadULong(b, 0);
  length = BS::BSReadUShort(b, 4);
  module = b[6];
  code1 = b[7];
  code2 = b[8];
  value = BS::BSReadUShort(b, 9);
  value2 = BS::BSReadUShort(b, 11);
  time = BS::BSReadULong(b, 13);
  milliseconds = BS::BSReadUShort(b, 17);
  process = BS::BSReadULong(b, 19);
  thread = BS::BSReadULong(b, 23);
  return true;
}

uint8_t INDEX_ITEM::ModuleCode(const std::string& module_name) {
  if (module_name == "QUORVAN") return kQuorvan;
  if (module_name == "ARM") return kArm;
  return kOther;
}

bool INDEX_ITEM::Write(std::vector<uint8_t>& out) const {
  // The length byte counts the NUL too, so 254 characters, stored as 255, are the most it can
  // hold.
  if (name.size() >= 255) return false;
  uint8_t fixed[kFixed];
  fixed[0] = module;
  BS::BSWriteULong(fixed, 1, time);
  fixed[5] = static_cast<uint8_t>(name.size() + 1);
  out.insert(out.end(), fixed, fixed + kFixed);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  return true;
}

// On 0 the entry is unchanged. A 33-character name has the length byte 34 and takes 6 + 34 = 40
// bytes.
size_t INDEX_ITEM::Read(std::span<const uint8_t> in) {
  if (in.size() < kFixed) return 0;
  const size_t length = in[5];
  // Subtracting after the size check keeps the unsigned difference from wrapping.
  if (in.size() - kFixed < length) return 0;
  module = in[0];
  time = BS::BSReadULong(in.data(), 1);
  const std::string_view stored(reinterpret_cast<const char*>(in.data() + kFixed), length);
  // The name ends at its first NUL, but the result counts the full stored length, so the caller
  // lands on the next entry.
  name.assign(stored.substr(0, stored.find('\0')));
  return kFixed + length;
}

void TraceIndexHeader::Write(uint8_t (&out)[kSize]) const {
  // The order sets the offsets Read uses: time is word 3, at byte 12, and the second magic word 6,
  // at byte 24.
  const uint32_t fields[7] = {kMagic1, kSize, 0, time, 0, 0, kMagic2};
  for (size_t i = 0; i < 7; ++i) BS::BSWriteULong(out, 4 * i, fields[i]);
}

bool TraceIndexHeader::Read(std::span<const uint8_t> in) {
  if (in.size() < kSize) return false;
  if (BS::BSReadULong(in.data(), 0) != kMagic1 || BS::BSReadULong(in.data(), 24) != kMagic2) return false;
  time = BS::BSReadULong(in.data(), 12);
  return true;
}

CTraceString& CTraceString::operator<<(const char* text) {
  if (text != nullptr) Append(text, std::strlen(text));
  return *this;
}

CTraceString& CTraceString::operator<<(int value) {
  const std::string text = std::to_string(value);
  Append(text.data(), text.size());
  return *this;
}

CTraceString& CTraceString::operator<<(unsigned int value) {
  const std::string text = std::to_string(value);
  Append(text.data(), text.size());
  return *this;
}

// length_ never exceeds kCapacity, so left cannot wrap. With 4000 bytes used, 96 are left, and a
// text of 200 is cut to 94 behind its 2-byte prefix.
void CTraceString::Append(const char* text, size_t size) {
  const uint32_t left = kCapacity - length_;
  if (left <= 2) return;
  // Cut to what fits; the prefix tells how much was kept.
  const size_t kept = std::min<size_t>(size, left - 2);
  BS::BSWriteUShort(buffer_, length_, static_cast<uint16_t>(kept));
  std::memcpy(buffer_ + length_ + 2, text, kept);
  length_ += static_cast<uint32_t>(2 + kept);
}
