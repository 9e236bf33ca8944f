#include "embedded/embedstream/stream_commands.h"

std::vector<uint8_t> StreamCommandRecord::Word(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

uint32_t StreamCommandRecord::WordAt(const std::vector<uint8_t>& b, size_t o) {
  if (o + 4 > b.size()) return 0;
  return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
}

std::vector<uint8_t> StreamCommandRecord::Write(uint32_t command, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out = Word(uint32_t(payload.size() + 8));
  const std::vector<uint8_t> c = Word(command);
  out.insert(out.end(), c.begin(), c.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

bool StreamCommandRecord::Read(const uint8_t* data, unsigned long length, uint32_t* command,
                               std::vector<uint8_t>* payload) {
  if (!data || length < 8) return false;
  const std::vector<uint8_t> head(data, data + 8);
  if (WordAt(head, 0) != length) return false;
  *command = WordAt(head, 4);
  payload->assign(data + 8, data + length);
  return true;
}
