/*
 * Reads and writes index entries, with Parse and Write as mirrors of one layout.
 * SplitAsIndexEntries walks a payload and strips each length word, so what it hands on is what
 * Parse expects, while Write puts the word back. The id helpers handle the lists carried in an
 * entry's data, and the parsers fill their results only after everything has been read.
 */
#include "mediachannels/appshare/as_index_entry.h"

#include "outside/tndbase/tnd_stream.h"

bool AsIndexEntry::Parse(std::span<const uint8_t> body) {
  // Also keeps the subtraction for room below from wrapping around.
  if (body.size() < kFixedPart) return false;
  TNDMemoryInputStream in(body.data(), body.size());
  TNDDataStream s(&in);
  uint16_t unused16 = 0;
  uint32_t unused = 0, offs = 0, t = 0, ty = 0, skip = 0, v = 0, n = 0;
  s >> offs >> unused16 >> t >> unused >> ty >> skip;
  const size_t room = body.size() - kFixedPart;
  // Checked before the vector is sized, so a false length cannot cause a huge allocation.
  if (!s.IsOK() || skip > room) return false;
  std::vector<uint8_t> sk(skip);
  if (skip != 0 && s.Read8(sk.data(), skip) != skip) return false;
  s >> v >> unused >> n;
  // skip is at most room here, so the subtraction cannot wrap. A 44-byte body has room 10; with 4
  // bytes skipped, n may be at most 6. Bytes left after the data are ignored.
  if (!s.IsOK() || n > room - skip) return false;
  std::vector<uint8_t> d(n);
  if (n != 0 && s.Read8(d.data(), n) != n) return false;
  offset = offs;
  time = t;
  type = ty;
  value = v;
  skipped = std::move(sk);
  data = std::move(d);
  return true;
}

std::vector<uint8_t> AsIndexEntry::Write() const {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  // The length counts its own 4 bytes, so an entry with no skipped bytes and no data writes 38.
  const uint32_t length = static_cast<uint32_t>(4 + kFixedPart + skipped.size() + data.size());
  s << length << offset << uint16_t{0} << time << uint32_t{0} << type << static_cast<uint32_t>(skipped.size());
  if (!skipped.empty()) s.Write8(skipped.data(), skipped.size());
  s << value << uint32_t{0} << static_cast<uint32_t>(data.size());
  if (!data.empty()) s.Write8(data.data(), data.size());
  return out.TakeBytes();
}

size_t SplitAsIndexEntries(std::span<const uint8_t> payload,
                           const std::function<void(std::span<const uint8_t>)>& fn) {
  size_t pos = 0, count = 0;
  // pos grows only by lengths that fit the rest, so this difference never wraps. A length of 42
  // hands on 38 bytes and moves pos by 42.
  while (payload.size() - pos >= 4) {
    const uint8_t* p = payload.data() + pos;
    const uint32_t length = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    if (length <= 4 || length > payload.size() - pos) break;
    fn(payload.subspan(pos + 4, length - 4));
    ++count;
    pos += length;
  }
  return count;
}

namespace {

bool ReadIds(TNDDataStream& s, std::vector<uint32_t>* ids) {
  uint16_t count = 0;
  s >> count;
  // The count is held against the bytes left before the list is sized: 3 ids need 12 bytes.
  if (!s.IsOK() || size_t{count} * 4 > s.Available()) return false;
  ids->assign(count, 0);
  for (auto& id : *ids) s >> id;
  return s.IsOK();
}

void WriteIds(TNDDataStream& s, const std::vector<uint32_t>& ids) {
  s << static_cast<uint16_t>(ids.size());
  for (uint32_t id : ids) s << id;
}

}  // namespace

bool ParseASPKeyFrameIds(std::span<const uint8_t> data, std::vector<uint32_t>* ids) {
  TNDMemoryInputStream in(data.data(), data.size());
  TNDDataStream s(&in);
  std::vector<uint32_t> got;
  if (!ReadIds(s, &got)) return false;
  *ids = std::move(got);
  return true;
}

bool ParseASPDataIds(std::span<const uint8_t> data, uint32_t* id, std::vector<uint32_t>* ids) {
  TNDMemoryInputStream in(data.data(), data.size());
  TNDDataStream s(&in);
  uint32_t own = 0;
  s >> own;
  std::vector<uint32_t> got;
  if (!s.IsOK() || !ReadIds(s, &got)) return false;
  *id = own;
  *ids = std::move(got);
  return true;
}

std::vector<uint8_t> WriteASPKeyFrameIds(const std::vector<uint32_t>& ids) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  WriteIds(s, ids);
  return out.TakeBytes();
}

std::vector<uint8_t> WriteASPDataIds(uint32_t id, const std::vector<uint32_t>& ids) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  s << id;
  WriteIds(s, ids);
  return out.TakeBytes();
}
