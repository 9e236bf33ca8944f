#include "mediachannels/common/index/index_manager.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#if defined(MC_INDEX_AUDIO)
#include "mediachannels/common/records/mc_trace.h"
#else
#include "outside/util/util_adapter_trace.h"
#endif
#include "outside/playercontract/qvx_cc_interface.h"

namespace {

using Locked = CVoIPScopedLock<CIndexLock>;

uint32_t BigDword(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BigWord(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

#if !defined(MC_INDEX_AUDIO)
#if defined(MC_INDEX_VIDEO)
constexpr char kTag[] = "[QVXVideo]: ";
#else
constexpr char kTag[] = "[QVXMS]: ";
#endif

// "[UTIL] INFO: " and the plug-in's tag before the message, when the trace
// mask lets information through.
void TraceInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceInfo(const char* format, ...) {
  if (get_external_trace_mask() < 2) return;
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char line[1200];
  const int n = std::snprintf(line, sizeof line, "[UTIL] INFO: %s%s", kTag, message);
  if (n > 0) util_adapter_trace(2, 0, line, std::min<int>(n, int(sizeof line) - 1));
}
#endif

#if defined(MC_INDEX_AUDIO)
constexpr uint8_t kEventKey = 0x13, kEventUser = 0x14, kEventKeyIV = 0x15;
#elif defined(MC_INDEX_VIDEO)
constexpr uint8_t kEventKey = 2, kEventUser = 3, kEventKeyIV = 4;
#else
constexpr uint8_t kEventKey = 1, kEventUser = 2, kEventKeyIV = 5, kEventPayload = 3, kEventSize = 4;
#endif

}  // namespace

uint32_t ReadDword(const uint8_t* p) {
  uint32_t v = 0;
  memcpy_s(&v, sizeof v, p, sizeof v);
  return v;
}
uint16_t ReadWord(const uint8_t* p) {
  uint16_t v = 0;
  memcpy_s(&v, sizeof v, p, sizeof v);
  return v;
}
uint8_t ReadByte(const uint8_t* p) { return *p; }
void WriteDword(uint8_t* p, uint32_t v) { memcpy_s(p, sizeof v, &v, sizeof v); }
void WriteWord(uint8_t* p, uint16_t v) { memcpy_s(p, sizeof v, &v, sizeof v); }
void WriteByte(uint8_t* p, uint8_t v) { *p = v; }
void NetworkSwap(uint8_t* bytes, size_t n) {
  if (bytes != nullptr) std::reverse(bytes, bytes + n);
}

// ---- Session key entries

bool CEncrypt_info::decode_encrypt_info(const uint8_t* bytes, int& length, uint8_t& flag, uint32_t& meeting_key,
                                        uint32_t& site_id, uint32_t& conf_id, uint16_t& random_length,
                                        uint8_t* random) {
  if (bytes == nullptr || length < 15) return false;
  const uint16_t r = BigWord(bytes + 13);
  if (r > random_length || int64_t(length) < 15 + int64_t(r)) return false;
  flag = bytes[0];
  meeting_key = BigDword(bytes + 1);
  site_id = BigDword(bytes + 5);
  conf_id = BigDword(bytes + 9);
  random_length = r;
  if (r > 0) std::memcpy(random, bytes + 15, r);
  return true;
}

bool CEncrypt_info::decode_encrypt_IV_info(const uint8_t* bytes, int& length, uint8_t& flag, uint32_t& meeting_key,
                                           uint32_t& site_id, uint32_t& conf_id, uint16_t& random_length,
                                           uint8_t* random, uint32_t& iv_length, uint8_t* iv) {
  if (bytes == nullptr || length < 19) return false;
  const uint16_t r = BigWord(bytes + 13);
  if (r > random_length || int64_t(length) < 19 + int64_t(r)) return false;
  const uint32_t v = BigDword(bytes + 15 + r);
  if (v > iv_length || int64_t(length) < 19 + int64_t(r) + int64_t(v)) return false;
  flag = bytes[0];
  meeting_key = BigDword(bytes + 1);
  site_id = BigDword(bytes + 5);
  conf_id = BigDword(bytes + 9);
  random_length = r;
  if (r > 0) std::memcpy(random, bytes + 15, r);
  iv_length = v;
  if (v > 0) std::memcpy(iv, bytes + 19 + r, v);
  return true;
}

// ---- Items

const uint8_t* CIndexItem::GetTOCInfo() const {
  if (m_bytes.size() < kIndexItemHeader || GetTOCLength() > m_bytes.size() - kIndexItemHeader) return nullptr;
  return &m_bytes[kIndexItemHeader];
}

uint32_t CIndexItem::GetDataLength() const {
  if (GetTOCInfo() == nullptr) return 0;
  const uint64_t at = uint64_t(kIndexItemHeader) + GetTOCLength();
  return at + 4 <= m_bytes.size() ? ReadDword(&m_bytes[at]) : 0;
}

const uint8_t* CIndexItem::GetDataInfo() const {
  if (GetTOCInfo() == nullptr) return nullptr;
  const uint64_t at = uint64_t(kIndexItemHeader) + GetTOCLength();
  if (at + 4 > m_bytes.size() || ReadDword(&m_bytes[at]) > m_bytes.size() - at - 4) return nullptr;
  return &m_bytes[at + 4];
}

// ---- Tables

CIndexTable::CIndexTable(uint32_t file_id) : m_fileId(file_id) {
#if defined(MC_INDEX_AUDIO)
  m_lock.Create();
#endif
#if !defined(MC_INDEX_MSTREAM)
  m_key.byKeyVersion = 1;
#endif
}

CIndexTable::~CIndexTable() {
  RemoveAll();
  // The key material does not outlive the table.
  memzero_s(&m_key, sizeof m_key);
}

void CIndexTable::RemoveAll() {
  Locked l(m_lock);
  for (CIndexItem* item : m_items) delete item;
  m_items.clear();
  m_times.clear();
  m_offsets.clear();
  m_ascending = true;
#if defined(MC_INDEX_AUDIO)
  for (tagMeetingUserInfo* u : m_users) delete u;
  m_users.clear();
#endif
}

void CIndexTable::DecodeKey(const uint8_t* data, uint32_t length, bool with_iv, int trace_type) {
  (void)trace_type;
  int n = int(std::min<uint32_t>(length, INT32_MAX));
  tagEncrypt_key k = m_key;
  k.dwRandomNumLen = kEncryptRandomCapacity;
  bool ok;
  if (with_iv) {
    k.dwIVLen = kEncryptIVCapacity;
    ok = CEncrypt_info::decode_encrypt_IV_info(data, n, k.bEncryption, k.dwMeetingKey, k.dwSiteID, k.dwConfID,
                                               k.dwRandomNumLen, k.byRandomNum, k.dwIVLen, k.byIV);
  } else {
#if !defined(MC_INDEX_AUDIO)
    k.dwIVLen = 0;
#endif
    ok = CEncrypt_info::decode_encrypt_info(data, n, k.bEncryption, k.dwMeetingKey, k.dwSiteID, k.dwConfID,
                                            k.dwRandomNumLen, k.byRandomNum);
  }
  if (!ok) {
    memzero_s(&k, sizeof k);
    return;
  }
#if !defined(MC_INDEX_MSTREAM)
  if (with_iv) k.byKeyVersion = 2;
#endif
  m_key = k;
  memzero_s(&k, sizeof k);
  m_hasKey = true;
#if defined(MC_INDEX_VIDEO)
  if (with_iv) {
    TraceInfo("CIndexTable::Append eventType = %d, bEncryption = %u, dwMeetingKey = ***, dwSiteID = %u, "
              "dwConfID = %u, dwRandomNumLen = %u, dwdwIVLen = %u",
              trace_type, m_key.bEncryption, m_key.dwSiteID, m_key.dwConfID, m_key.dwRandomNumLen, m_key.dwIVLen);
  } else {
    TraceInfo("CIndexTable::Append eventType = %d, bEncryption = %u, dwMeetingKey = ***, dwSiteID = %u, "
              "dwConfID = %u, dwRandomNumLen = %u",
              trace_type, m_key.bEncryption, m_key.dwSiteID, m_key.dwConfID, m_key.dwRandomNumLen);
  }
#elif defined(MC_INDEX_MSTREAM)
  if (with_iv) {
    TraceInfo("CIndexTable::Append eventType = %d, bEncryption = %u, dwMeetingKey = ***, dwSiteID = %u, "
              "dwConfID = %u, dwRandomNumLen = %u, dwdwIVLen = %u",
              trace_type, m_key.bEncryption, m_key.dwSiteID, m_key.dwConfID, m_key.dwRandomNumLen, m_key.dwIVLen);
  } else {
    TraceInfo("CIndexTable::Append bEncryption = %u, dwMeetingKey = ***, dwSiteID = %u, dwConfID = %u, "
              "dwRandomNumLen = %u",
              m_key.bEncryption, m_key.dwSiteID, m_key.dwConfID, m_key.dwRandomNumLen);
  }
#endif
}

#if defined(MC_INDEX_VIDEO)
bool CIndexTable::DecodeUserInfo(const uint8_t* data, uint32_t length, PlayUserInfo& out) {
  if (data == nullptr || length < 16) return false;
  const uint32_t n = BigDword(data + 8);
  if (uint64_t(n) + 16 > length || n > 512) return false;
  out.dwSourceID = BigDword(data);
  out.dwNodeID = BigDword(data + 4);
  out.dwNameLen = n;
  out.name.assign(data + 12, data + 12 + n);
  return true;
}

void CIndexTable::StoreUserInfo(const uint8_t* data, uint32_t length, CMMPlayUserInfoMap* users) {
  PlayUserInfo info;
  if (users == nullptr || !DecodeUserInfo(data, length, info)) return;
  users->lock.Lock();
  users->users.emplace(info.dwSourceID, std::move(info));  // an earlier entry stays
  users->lock.UnLock();
}

bool CIndexTable::DecodeEvent(const CIndexItem& item, CMMPlayUserInfoMap* users) {
#else
bool CIndexTable::DecodeEvent(const CIndexItem& item) {
#endif
  const uint8_t type = item.GetEventType();
#if defined(MC_INDEX_AUDIO)
  const uint8_t kind = type;
  const uint8_t* data = item.GetTOCInfo();
  const uint32_t length = data == nullptr ? 0 : item.GetTOCLength();
#else
  const uint8_t kind = type & 0x0F;
  m_version = type & 0xF0;
#if defined(MC_INDEX_VIDEO)
  const uint8_t* data = item.GetTOCInfo();
  const uint32_t length = data == nullptr ? 0 : item.GetTOCLength();
#else
  const uint8_t* data = item.GetDataInfo();
  const uint32_t length = data == nullptr ? 0 : item.GetDataLength();
#endif
#endif
  if (kind == kEventKey) {
    if (data != nullptr) DecodeKey(data, length, false, kind + 16);
    return true;
  }
  if (kind == kEventKeyIV) {
    if (data != nullptr) DecodeKey(data, length, true, kind + 16);
    return true;
  }
  if (kind == kEventUser) {
#if defined(MC_INDEX_AUDIO)
    // First id, second id, u16 name length, name; the name cut to 255 bytes.
    if (data != nullptr && length >= 10) {
      const uint16_t n = BigWord(data + 8);
      if (uint64_t(n) + 10 <= length) {
        auto* u = new tagMeetingUserInfo;
        u->dwFirstID = BigDword(data);
        u->dwSecondID = BigDword(data + 4);
        u->name.assign(reinterpret_cast<const char*>(data + 10), std::min<size_t>(n, 255));
        u->name = u->name.c_str();  // up to an embedded zero, as a C string
        Locked l(m_lock);
        m_users.push_back(u);
      }
    }
    return true;  // kept
#elif defined(MC_INDEX_VIDEO)
    if (data != nullptr) StoreUserInfo(data, length, users);
    return false;
#else
    return false;  // skipped
#endif
  }
#if defined(MC_INDEX_MSTREAM)
  if (kind == kEventPayload) {
    if (data != nullptr) DecodePayloadInfo(data, length);
    return false;
  }
  if (kind == kEventSize) {
    if (data != nullptr) DecodeMediaInfo(data, length);
    return false;
  }
#endif
  return true;
}

uint32_t IndexPayloadDamage(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || length == 0) return 0;
  uint64_t p = 0;
  while (p < length) {
    if (length - p < kIndexItemHeader) return QVX_MEDIA_FAIL_INDEX_ITEM;
    const uint32_t n = ReadDword(bytes + p);
    if (n < kIndexItemHeader || n > length - p) return QVX_MEDIA_FAIL_INDEX_ITEM;
    // A user item carries no play time.
    const uint8_t type = bytes[p + 18];
    const bool user = type == kEventUser || (type & 0x0F) == kEventUser;
    if (!user && (ReadDword(bytes + p + 10) & 0x80000000u) != 0) return QVX_MEDIA_FAIL_INDEX_TIME;
    p += n;
  }
  return 0;
}

#if defined(MC_INDEX_VIDEO)
uint32_t VideoIndexDamage(const uint8_t* bytes, uint32_t length) {
  if (const uint32_t framing = IndexPayloadDamage(bytes, length); framing != 0) return framing;
  if (bytes == nullptr) return 0;
  std::vector<uint32_t> sources;
  uint32_t previous = 0, last_offset = 0;
  bool any = false;
  for (uint64_t p = 0; p < length;) {
    const uint8_t* item = bytes + p;
    const uint32_t n = ReadDword(item);
    // The payload lies within the item, and the first block, the camera
    // item's one block, fills the rest of it: an item longer than its
    // block holds bytes no field owns.
    if (ReadDword(item + 14) > n - 14 || ReadDword(item + 19) != n - kIndexItemHeader) return QVX_MEDIA_FAIL_INDEX_ITEM;
    // Every item names the version the camera was recorded in, one for
    // the whole record: the last item's picks how its packets are read.
    const uint8_t version = item[18] & 0xF0;
    if (version < 0x10 || version > 0x40) return QVX_MEDIA_FAIL_INDEX_VERSION;
    if (p > 0 && version != (bytes[18] & 0xF0)) return QVX_MEDIA_FAIL_INDEX_VERSIONS;
    const uint8_t kind = item[18] & 0x0F;
    if (kind == (kEventUser & 0x0F)) {
      // Source, node, name length N, the name and a 4-byte trailer, which
      // end where the block does; one item a camera. A name is text: no
      // NUL inside it.
      const uint8_t* data = item + kIndexItemHeader;
      const uint32_t block = ReadDword(item + 19);
      if (block < 16) return QVX_MEDIA_FAIL_INDEX_USER;
      const uint32_t name = BigDword(data + 8);
      if (uint64_t{name} + 16 != block || name > 512) return QVX_MEDIA_FAIL_INDEX_USER;
      if (std::find(data + 12, data + 12 + name, uint8_t{0}) != data + 12 + name) return QVX_MEDIA_FAIL_INDEX_USER;
      const uint32_t source = BigDword(data);
      if (std::find(sources.begin(), sources.end(), source) != sources.end()) return QVX_MEDIA_FAIL_INDEX_USER;
      sources.push_back(source);
    } else {
      // Each entry after the one before it in time and in the data file:
      // the table drops one that is not, and reads a range between two as
      // the later offset less the earlier.
      const uint32_t ts = ReadDword(item + 10);
      const uint32_t offset = ReadDword(item + 4);
      if (any && previous != 0 && ts <= previous) return QVX_MEDIA_FAIL_INDEX_ORDER;
      if (any && offset < last_offset) return QVX_MEDIA_FAIL_INDEX_ORDER;
      previous = ts;
      last_offset = offset;
      any = true;
    }
    p += n;
  }
  return 0;
}
#endif

#if defined(MC_INDEX_VIDEO)
int CIndexTable::Append(uint32_t length, const uint8_t* bytes, CMMPlayUserInfoMap* users) {
#else
int CIndexTable::Append(uint32_t length, const uint8_t* bytes) {
#endif
  if (bytes == nullptr || length < 4) return 0;
  int kept = 0;
#if !defined(MC_INDEX_AUDIO)
  uint32_t previous = 0;  // of the last kept item of this call
  bool any = false;
#endif
  for (uint64_t p = 0; p + 4 <= length;) {
    const uint32_t n = ReadDword(bytes + p);
    // An item shorter than its header, or one that runs past the payload,
    // ends the parse: nothing after it can be framed.
    if (n < kIndexItemHeader || p + n > length) break;
    auto* item = new CIndexItem(bytes + p, n);
#if defined(MC_INDEX_VIDEO)
    bool keep = DecodeEvent(*item, users);
#else
    bool keep = DecodeEvent(*item);
#endif
    const uint32_t ts = item->GetTimeStamp();
#if defined(MC_INDEX_AUDIO)
    if ((ts & 0x80000000u) != 0 && item->GetEventType() != kEventUser) keep = false;
#else
    if ((ts & 0x80000000u) != 0) keep = false;
    if (keep && any && previous != 0 && ts <= previous) keep = false;
#endif
    if (keep) {
#if !defined(MC_INDEX_AUDIO)
      TraceInfo("CIndexTable::Append FileId = %u, IndexTimeStamp = %u, Offset = %u", m_fileId, ts, item->GetOffset());
#endif
      Locked l(m_lock);
      m_items.push_back(item);
      if (!m_times.empty() && ts <= m_times.back()) m_ascending = false;
      m_times.push_back(ts);
      m_offsets.push_back(item->GetOffset());
#if !defined(MC_INDEX_AUDIO)
      previous = ts;
      any = true;
#endif
      ++kept;
    } else {
      delete item;
    }
    p += n;
  }
  return kept;
}

uint32_t CIndexTable::GetFirstTime() {
  Locked l(m_lock);
  return m_times.empty() ? 0 : m_times.front();
}

bool CIndexTable::GetEncryptKey(tagEncrypt_key*& key) {
  if (m_hasKey) key = &m_key;
  return m_hasKey;
}

#if defined(MC_INDEX_AUDIO)
void CIndexTable::GetOffset(uint32_t t, uint32_t& offset, uint32_t& length, uint32_t& start_time,
                            uint32_t& end_time) {
  Locked l(m_lock);
  const int n = int(m_items.size());
  if (n == 0) return;
  offset = 0xFFFFFFFF;
  auto ts = [&](int i) { return m_times[size_t(i)]; };
  auto at = [&](int i) { return m_offsets[size_t(i)]; };
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (mid == n - 1) {
      offset = at(mid);
      length = 0;
      start_time = ts(mid);
      end_time = 0;
      return;
    }
    if (ts(mid) <= t && t <= ts(mid + 1)) {
      offset = at(mid);
      length = at(mid + 1) - offset;
      start_time = ts(mid);
      end_time = ts(mid + 1);
      return;
    }
    if (ts(mid) < t) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
}

bool CIndexTable::GetMeetingUserInfo(uint32_t second_id, uint32_t& first_id, std::string& name) {
  Locked l(m_lock);
  for (const tagMeetingUserInfo* u : m_users) {
    if (u->dwSecondID == second_id) {
      first_id = u->dwFirstID;
      name = u->name;
      return true;
    }
  }
  return false;
}
#else
void CIndexTable::GetOffset(uint32_t t, uint32_t& offset, uint32_t& length, uint32_t& start_time,
                            uint32_t& end_time, bool jump, bool first) {
  Locked l(m_lock);
  const int n = int(m_items.size());
  if (n == 0) return;
  offset = 0xFFFFFFFF;
  auto ts = [&](int i) { return m_times[size_t(i)]; };
  auto at = [&](int i) { return m_offsets[size_t(i)]; };
  const bool earlier = jump || first;
  int lo = 0, hi = n - 1;
  if (m_ascending) {
    // In a strictly ascending table the search below stops at the one entry
    // with TS(mid) <= t < TS(mid + 1), or at the last: find it directly.
    const int j = int(std::upper_bound(m_times.begin(), m_times.end(), t) - m_times.begin());
    if (j == 0) return;
    lo = hi = j - 1;
  }
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (mid == n - 1) {
      int i;
      if (n > 1 && earlier) {
        i = ts(n - 1) > 999 ? n - 2 : 0;
      } else {
        i = ts(n - 1) > 999 ? n - 1 : 0;
      }
      offset = at(i);
      length = 0;
      start_time = ts(i);
      end_time = 0;
      return;
    }
    if (ts(mid) <= t && t < ts(mid + 1)) {
      int i;
      if (mid > 0 && earlier) {
        i = ts(mid) > 999 ? mid - 1 : 0;
      } else {
        i = ts(mid) > 999 ? mid : 0;
      }
      offset = at(i);
      length = at(mid + 1) - offset;
      start_time = ts(i);
      end_time = ts(mid + 1);
      return;
    }
    if (ts(mid) < t) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
}
#endif

#if defined(MC_INDEX_MSTREAM)
bool CIndexTable::DecodePayloadInfo(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length < 4) return false;
  m_payload = {data[0], data[1], data[2], data[3]};
  m_hasPayload = true;
  TraceInfo("CIndexTable::Append byAudioDataPayloadType = %u, byAudioFecPayloadType = %u, "
            "byVideoDataPayloadType = %u, byVideoFecPayloadType = %u",
            data[0], data[1], data[2], data[3]);
  return true;
}

bool CIndexTable::DecodeMediaInfo(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length < 14) return false;
  tagMSVideoSizeIndexInfo info;
  info.dwSessionID = BigDword(data);
  info.dwSourceID = BigDword(data + 4);
  info.wMediaContent = BigWord(data + 8);
  info.wWidth = BigWord(data + 10);
  info.wHeight = BigWord(data + 12);
  m_media[info.dwSourceID] = info;
  TraceInfo("CIndexTable::Append dwSessionID = %u, dwSourceID = %u, wMediaContent = %u, wWidth = %u, wHeight = %u",
            info.dwSessionID, info.dwSourceID, info.wMediaContent, info.wWidth, info.wHeight);
  return true;
}

bool CIndexTable::GetPayloadInfo(tagMSPayloadInfo& out) {
  if (m_hasPayload) out = m_payload;
  return m_hasPayload;
}

bool CIndexTable::GetMediaInfo(CMSVideoSizeMap& out) {
  Locked l(m_lock);
  for (const auto& [id, info] : m_media) out[id] = info;
  return true;
}
#endif

// ---- Manager

CIndexManager::CIndexManager() {
#if defined(MC_INDEX_AUDIO)
  m_lock.Create();
  m_telFiles.resize(10);
#endif
}

CIndexManager::~CIndexManager() { RemoveAll(); }

CIndexTable* CIndexManager::Find(uint32_t file_id) {
  for (CIndexTable* t : m_tables) {
    if (t->GetFileId() == file_id) return t;
  }
  return nullptr;
}

void CIndexManager::Append(CIndexTable* table) {
  if (table == nullptr) return;
  Locked l(m_lock);
  auto at = std::find_if(m_tables.begin(), m_tables.end(),
                         [&](const CIndexTable* t) { return t->GetFileId() > table->GetFileId(); });
  m_tables.insert(at, table);
}

#if defined(MC_INDEX_VIDEO)
void CIndexManager::Append(uint32_t length, const uint8_t* bytes, uint32_t file_id, CMMPlayUserInfoMap* users) {
#else
void CIndexManager::Append(uint32_t length, const uint8_t* bytes, uint32_t file_id) {
#endif
  CIndexTable* table;
  {
    Locked l(m_lock);
    table = Find(file_id);
    if (table != nullptr) {
#if defined(MC_INDEX_VIDEO)
      table->Append(length, bytes, users);
#else
      table->Append(length, bytes);
#endif
      return;
    }
  }
  table = new CIndexTable(file_id);
#if defined(MC_INDEX_VIDEO)
  const int kept = table->Append(length, bytes, users);
#else
  const int kept = table->Append(length, bytes);
#endif
#if defined(MC_INDEX_AUDIO)
  (void)kept;
  Append(table);
#else
  if (kept > 0) {
    Append(table);
  } else {
    delete table;
  }
#endif
}

#if defined(MC_INDEX_AUDIO)
void CIndexManager::GetOffset(uint32_t t, uint32_t& offset, uint32_t& length, uint32_t& file_id,
                              uint32_t& start_time, uint32_t& end_time) {
  Locked l(m_lock);
  if (m_tables.empty()) return;
  CIndexTable* front = m_tables.front();
  const uint32_t front_first = front->FirstTimeUnlocked();
  for (size_t i = m_tables.size(); i-- > 0;) {
    CIndexTable* table = m_tables[i];
    if (table->FirstTimeUnlocked() <= t) {
      table->GetOffset(t, offset, length, start_time, end_time);
      file_id = table->GetFileId();
      break;
    }
  }
  if (start_time < front_first) {
    front->GetOffset(front_first, offset, length, start_time, end_time);
    file_id = front->GetFileId();
  }
}
#else
void CIndexManager::GetOffset(uint32_t t, uint32_t& offset, uint32_t& length, uint32_t& file_id,
                              uint32_t& start_time, uint32_t& end_time, bool jump, bool first) {
  Locked l(m_lock);
  if (m_tables.empty()) return;
  // The first request's flag counts once in the manager's life.
  const bool once = first && !m_firstRequestUsed;
  if (first) m_firstRequestUsed = true;
  CIndexTable* front = m_tables.front();
  const uint32_t front_first = front->FirstTimeUnlocked();
  for (size_t i = m_tables.size(); i-- > 0;) {
    CIndexTable* table = m_tables[i];
    if (table->FirstTimeUnlocked() <= t) {
      table->GetOffset(t, offset, length, start_time, end_time, jump, once);
      file_id = table->GetFileId();
      break;
    }
  }
  if (start_time < front_first) {
    front->GetOffset(front_first, offset, length, start_time, end_time, jump, once);
    file_id = front->GetFileId();
  }
}

uint8_t CIndexManager::GetVersion(uint32_t file_id) {
  Locked l(m_lock);
  CIndexTable* t = Find(file_id);
  return t == nullptr ? 0 : t->GetVersion();
}

void CIndexManager::CreatTelFileDescrip(uint32_t, const uint8_t* bytes, uint32_t id) {
  if (bytes == nullptr) return;
  const TelDescrip d{id, ReadDword(bytes)};
  auto at = std::find_if(m_telDescrips.begin(), m_telDescrips.end(), [&](const TelDescrip& e) { return e.id > id; });
  m_telDescrips.insert(at, d);
}

void CIndexManager::GetTelOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& id,
                                 uint32_t& start_time, uint32_t& end_time) {
  const uint64_t k = time / 20;
  const uint64_t byte = 320 * k;
  uint64_t before = 0;
  for (const TelDescrip& d : m_telDescrips) {
    if (byte < before + d.size) {
      id = d.id;
      offset = uint32_t(byte - before);
      length = 320;
      start_time = uint32_t(20 * k);
      end_time = uint32_t(20 * k + 20);
      return;
    }
    before += d.size;
  }
  offset = uint32_t(before);
  length = 0;
  start_time = 0;
  end_time = 0;
}
#endif

uint32_t CIndexManager::GetNextFileTime(uint32_t file_id) {
  for (CIndexTable* t : m_tables) {
    if (t->GetFileId() > file_id) return t->GetFirstTime();
  }
  return 0;
}

bool CIndexManager::GetEncryptKey(tagEncrypt_key*& key) {
  Locked l(m_lock);
  for (CIndexTable* t : m_tables) {
    if (t->GetEncryptKey(key)) return true;
  }
  return false;
}

void CIndexManager::RemoveAll() {
  Locked l(m_lock);
  for (CIndexTable* t : m_tables) delete t;
  m_tables.clear();
}

#if defined(MC_INDEX_AUDIO)
bool CIndexManager::GetMeetingUserInfo(uint32_t second_id, uint32_t& first_id, std::string& name) {
  Locked l(m_lock);
  for (CIndexTable* t : m_tables) {
    if (t->GetMeetingUserInfo(second_id, first_id, name)) return true;
  }
  return false;
}
#endif

#if defined(MC_INDEX_MSTREAM)
bool CIndexManager::GetPayloadInfo(tagMSPayloadInfo& out) {
  Locked l(m_lock);
  for (CIndexTable* t : m_tables) {
    if (t->GetPayloadInfo(out)) return true;
  }
  return false;
}

bool CIndexManager::GetMediaInfo(uint32_t file_id, CMSVideoSizeMap& out) {
  Locked l(m_lock);
  CIndexTable* t = Find(file_id);
  return t != nullptr && t->GetMediaInfo(out);
}
#endif
