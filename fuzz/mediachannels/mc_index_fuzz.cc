// The recording index of one variant (built once per variant) over any
// payload: the camera variant's damage check over the whole, then parse
// into two tables, then look up times across them; the
// audio variant also reads the bytes as a telephony WAV head and builds
// its table and ranges.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mediachannels/common/index/index_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CIndexManager m;
  const uint32_t half = uint32_t(size / 2);
#if defined(MC_INDEX_VIDEO)
  // The channel's look at the whole index before it plays.
  (void)VideoIndexDamage(data, uint32_t(size));
  CMMPlayUserInfoMap users;
  m.Append(half, data, 2000, &users);
  m.Append(uint32_t(size) - half, data + half, 1000, &users);
#else
  m.Append(half, data, 2000);
  m.Append(uint32_t(size) - half, data + half, 1000);
#endif
  uint32_t t = size >= 4 ? ReadDword(data) : 0;
  for (int i = 0; i < 8; ++i, t = t * 1103515245u + 12345u) {
    uint32_t offset = 0, length = 0, id = 0, start = 0, end = 0;
#if defined(MC_INDEX_AUDIO)
    m.GetOffset(t % 100000, offset, length, id, start, end);
#else
    m.GetOffset(t % 100000, offset, length, id, start, end, (t & 1) != 0, (t & 2) != 0);
#endif
  }
  tagEncrypt_key* key = nullptr;
  m.GetEncryptKey(key);
#if defined(MC_INDEX_AUDIO)
  for (uint32_t f = 1; f <= 3; ++f) m.DecodeWAVFile(uint32_t(size), data, f * 1000);
  std::vector<SessionInfo> sessions;
  for (size_t i = 0; i + 8 <= size && sessions.size() < 4; i += 8) {
    sessions.push_back({ReadDword(data + i), ReadDword(data + i + 4)});
  }
  int count = int(sessions.size());
  if (count > 0 && m.CreateTelFileInfo(count, sessions.data(), 0xFFFF0000u)) {
    uint32_t a, b, c, d, e, f, g, h;
    m.GetTelOffset(t % 50000, t % 50000 + 1 + t % 30000, a, b, c, d, e, f, g, h);
  }
  uint32_t fb, fm;
  uint16_t tag;
  m.GetWAVInfo(fb, fm, tag);
  uint32_t first = 0;
  std::string name;
  m.GetMeetingUserInfo(t, first, name);
#endif
#if defined(MC_INDEX_MSTREAM)
  tagMSPayloadInfo types;
  m.GetPayloadInfo(types);
  CMSVideoSizeMap sizes;
  m.GetMediaInfo(1000, sizes);
#endif
  return 0;
}
