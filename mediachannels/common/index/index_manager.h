// The recording index of a media channel: tables of index items per data
// file, the session key and users they carry, and the lookup from a play
// time to a byte range of the data files. One source, compiled once per
// plug-in with one of MC_INDEX_AUDIO, MC_INDEX_VIDEO or MC_INDEX_MSTREAM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#if (defined(MC_INDEX_AUDIO) + defined(MC_INDEX_VIDEO) + defined(MC_INDEX_MSTREAM)) != 1
#error "define exactly one of MC_INDEX_AUDIO, MC_INDEX_VIDEO, MC_INDEX_MSTREAM"
#endif

#include "mediachannels/audio/buffers/pointer_list.h"
#if defined(MC_INDEX_AUDIO)
using CIndexLock = CVoIPMutex;
#else
#include "outside/util/cm_mutex_thread.h"
using CIndexLock = CCmMutexThread;
#endif

// Little-endian reads and writes of 1, 2 or 4 bytes through the bounds-checked copy.
uint32_t ReadDword(const uint8_t* p);
uint16_t ReadWord(const uint8_t* p);
uint8_t ReadByte(const uint8_t* p);
void WriteDword(uint8_t* p, uint32_t v);
void WriteWord(uint8_t* p, uint16_t v);
void WriteByte(uint8_t* p, uint8_t v);
// Reverses n bytes in place.
void NetworkSwap(uint8_t* bytes, size_t n);
inline void Swap(uint8_t*, size_t) {}
inline void IntelSwap(uint8_t*, size_t) {}

#if defined(MC_INDEX_AUDIO)
inline constexpr size_t kEncryptIVStorage = 32;  // at most 16 used
inline constexpr uint32_t kEncryptIVCapacity = 16;
#else
inline constexpr size_t kEncryptIVStorage = 64;
inline constexpr uint32_t kEncryptIVCapacity = 64;
#endif
inline constexpr uint16_t kEncryptRandomCapacity = 512;

// The session key of a recording. Its key material is handed on, never traced.
struct tagEncrypt_key {
  uint8_t bEncryption = 0;
  uint32_t dwMeetingKey = 0;
  uint32_t dwSiteID = 0;
  uint32_t dwConfID = 0;
  uint16_t dwRandomNumLen = 0;
  uint8_t byRandomNum[kEncryptRandomCapacity] = {};
  uint8_t byKeyVersion = 0;
  uint32_t dwIVLen = 0;
  uint8_t byIV[kEncryptIVStorage] = {};
};

class CEncrypt_info {
 public:
  // On entry random_length (and iv_length) hold the buffers' capacities; on
  // success the decoded lengths. Nothing is written when the checks fail.
  static bool decode_encrypt_info(const uint8_t* bytes, int& length, uint8_t& flag, uint32_t& meeting_key,
                                  uint32_t& site_id, uint32_t& conf_id, uint16_t& random_length, uint8_t* random);
  static bool decode_encrypt_IV_info(const uint8_t* bytes, int& length, uint8_t& flag, uint32_t& meeting_key,
                                     uint32_t& site_id, uint32_t& conf_id, uint16_t& random_length, uint8_t* random,
                                     uint32_t& iv_length, uint8_t* iv);
};

#if defined(MC_INDEX_VIDEO)
// The users of a video recording by the RTP source of their pictures.
struct PlayUserInfo {
  uint32_t dwSourceID = 0;
  uint32_t dwNodeID = 0;
  uint32_t dwNameLen = 0;
  std::vector<uint8_t> name;
};
struct CMMPlayUserInfoMap {
  std::map<uint32_t, PlayUserInfo> users;
  CCmMutexThread lock;
};
#endif

#if defined(MC_INDEX_AUDIO)
struct tagMeetingUserInfo {
  uint32_t dwFirstID = 0;   // reported to the A/V sync controller
  uint32_t dwSecondID = 0;  // the sender id of VoIP packets
  std::string name;
};
#endif

#if defined(MC_INDEX_MSTREAM)
struct tagMSPayloadInfo {
  uint8_t byAudioDataPayloadType = 0;
  uint8_t byAudioFecPayloadType = 0;
  uint8_t byVideoDataPayloadType = 0;
  uint8_t byVideoFecPayloadType = 0;
};
struct tagMSVideoSizeIndexInfo {
  uint32_t dwSessionID = 0;
  uint32_t dwSourceID = 0;
  uint16_t wMediaContent = 0;
  uint16_t wWidth = 0;
  uint16_t wHeight = 0;
};
using CMSVideoSizeMap = std::map<uint32_t, tagMSVideoSizeIndexInfo>;
#endif

// Item header: length, data offset, flag, time stamp, payload size, event
// type, first block length.
inline constexpr uint32_t kIndexItemHeader = 23;

class CIndexItem {
 public:
  CIndexItem(const uint8_t* bytes, uint32_t length) : m_bytes(bytes, bytes + length) {}
  virtual ~CIndexItem() = default;

  uint32_t GetLength() const { return ReadDword(&m_bytes[0]); }
  uint32_t GetOffset() const { return ReadDword(&m_bytes[4]); }
  uint16_t GetFlag() const { return ReadWord(&m_bytes[8]); }
  uint32_t GetTimeStamp() const { return ReadDword(&m_bytes[10]); }
  const uint8_t* GetTagPayLoad() const { return &m_bytes[14]; }
  uint32_t GetPayloadSize() const { return ReadDword(&m_bytes[14]); }
  uint8_t GetEventType() const { return m_bytes[18]; }
  uint32_t GetTOCLength() const { return ReadDword(&m_bytes[19]); }
  // The first block, or null when it runs past the item.
  const uint8_t* GetTOCInfo() const;
  // The second block (media stream), or null when either block runs past the item.
  uint32_t GetDataLength() const;
  const uint8_t* GetDataInfo() const;

 private:
  std::vector<uint8_t> m_bytes;
};

// What is wrong with an index payload's framing: 0 when every item is at
// least its head, fits the payload and the last ends where it ends, and
// each entry's time is a play time; otherwise a QVX_MEDIA_FAIL_ code.
uint32_t IndexPayloadDamage(const uint8_t* bytes, uint32_t length);
#if defined(MC_INDEX_VIDEO)
// IndexPayloadDamage and, of each item, what the camera index needs to
// play it whole: its payload within it and its first block filling it; a
// version it plays, the same in every item; a user item whose name and
// trailer fill its block, one a camera source; the other entries in time
// order (as the table keeps them) and in the data file's order.
uint32_t VideoIndexDamage(const uint8_t* bytes, uint32_t length);
#endif

class CIndexTable {
 public:
  explicit CIndexTable(uint32_t file_id);
  virtual ~CIndexTable();
  CIndexTable(const CIndexTable&) = delete;
  CIndexTable& operator=(const CIndexTable&) = delete;

  // Parses an index payload; the number of items kept.
#if defined(MC_INDEX_VIDEO)
  int Append(uint32_t length, const uint8_t* bytes, CMMPlayUserInfoMap* users);
#else
  int Append(uint32_t length, const uint8_t* bytes);
#endif
#if defined(MC_INDEX_AUDIO)
  void GetOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& start_time, uint32_t& end_time);
#else
  void GetOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& start_time, uint32_t& end_time,
                 bool jump, bool first);
  uint8_t GetVersion() const { return m_version; }
#endif
  uint32_t GetFirstTime();
  uint32_t GetFileId() const { return m_fileId; }
  bool GetEncryptKey(tagEncrypt_key*& key);
  size_t GetSize() const { return m_items.size(); }
  void RemoveAll();
#if defined(MC_INDEX_VIDEO)
  bool DecodeUserInfo(const uint8_t* data, uint32_t length, PlayUserInfo& out);
  void StoreUserInfo(const uint8_t* data, uint32_t length, CMMPlayUserInfoMap* users);
#endif
#if defined(MC_INDEX_AUDIO)
  bool GetMeetingUserInfo(uint32_t second_id, uint32_t& first_id, std::string& name);
#endif
#if defined(MC_INDEX_MSTREAM)
  bool GetPayloadInfo(tagMSPayloadInfo& out);
  bool GetMediaInfo(CMSVideoSizeMap& out);
  bool DecodePayloadInfo(const uint8_t* data, uint32_t length);
  bool DecodeMediaInfo(const uint8_t* data, uint32_t length);
#endif

 private:
  // Decodes the item's event; false when the item is to be dropped.
#if defined(MC_INDEX_VIDEO)
  bool DecodeEvent(const CIndexItem& item, CMMPlayUserInfoMap* users);
#else
  bool DecodeEvent(const CIndexItem& item);
#endif
  void DecodeKey(const uint8_t* data, uint32_t length, bool with_iv, int trace_type);
  // The manager changes its tables only under its own lock and reads their
  // first times under it.
  friend class CIndexManager;
  uint32_t FirstTimeUnlocked() const { return m_times.empty() ? 0 : m_times.front(); }

  uint32_t m_fileId;
  uint8_t m_version = 0;
  std::vector<CIndexItem*> m_items;
  // The items' time stamps and offsets side by side, for the search.
  std::vector<uint32_t> m_times;
  std::vector<uint32_t> m_offsets;
  bool m_ascending = true;  // every time stamp above the one before
  tagEncrypt_key m_key;
  bool m_hasKey = false;
#if defined(MC_INDEX_AUDIO)
  std::vector<tagMeetingUserInfo*> m_users;
#endif
#if defined(MC_INDEX_MSTREAM)
  tagMSPayloadInfo m_payload;
  bool m_hasPayload = false;
  CMSVideoSizeMap m_media;
#endif
  CIndexLock m_lock;
};

#if defined(MC_INDEX_AUDIO)
// One telephony WAV file: its format chunk as WAV stores it, then where
// and when its data lies.
struct TelSessionFileInfo {
  char chunkId[4] = {};
  uint32_t chunkSize = 0;
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint32_t fileId = 0;
  uint32_t startTime = 0;
  uint32_t endTime = 0;
  uint32_t dataLength = 0;
  uint16_t dataOffset = 0;
};
struct SessionInfo {
  uint32_t startTime = 0;
  uint32_t endTime = 0;
};
#endif

class CIndexManager {
 public:
  CIndexManager();
  virtual ~CIndexManager();
  CIndexManager(const CIndexManager&) = delete;
  CIndexManager& operator=(const CIndexManager&) = delete;

#if defined(MC_INDEX_VIDEO)
  void Append(uint32_t length, const uint8_t* bytes, uint32_t file_id, CMMPlayUserInfoMap* users);
#else
  void Append(uint32_t length, const uint8_t* bytes, uint32_t file_id);
#endif
  // Before the first table with a greater file id; null is ignored.
  void Append(CIndexTable* table);
#if defined(MC_INDEX_AUDIO)
  void GetOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& file_id, uint32_t& start_time,
                 uint32_t& end_time);
#else
  void GetOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& file_id, uint32_t& start_time,
                 uint32_t& end_time, bool jump, bool first);
  uint8_t GetVersion(uint32_t file_id);
#endif
  uint32_t GetNextFileTime(uint32_t file_id);
  bool GetEncryptKey(tagEncrypt_key*& key);
  void RemoveAll();
  size_t GetTableCount() const { return m_tables.size(); }
#if defined(MC_INDEX_AUDIO)
  bool GetMeetingUserInfo(uint32_t second_id, uint32_t& first_id, std::string& name);

  // Telephony WAV files.
  bool DecodeWAVFile(uint32_t length, const uint8_t* bytes, uint32_t file_id);
  // A table that takes no more files (DecodeWAVFile refuses them whole).
  bool TelTableFull() const { return m_telCount >= int(m_telFiles.size()); }
  bool CreateTelFileInfo(int& session_count, SessionInfo* sessions, uint32_t end_time);
  bool GetTelOffset(uint32_t start, uint32_t end, uint32_t& real_start, uint32_t& real_end, uint32_t& first_file_id,
                    uint32_t& first_offset, uint32_t& first_length, uint32_t& last_file_id, uint32_t& last_offset,
                    uint32_t& last_length);
  bool GetWAVInfo(uint32_t& frame_bytes, uint32_t& frame_ms, uint16_t& format_tag);
  static bool GetWAVInfo(const TelSessionFileInfo& file, uint32_t& frame_bytes, uint32_t& frame_ms,
                         uint16_t& format_tag);
  TelSessionFileInfo* GetTelSession(int& n);
  uint16_t GetTelSessionOffset(uint32_t file_id);
  bool GetTelSessionFileInfoCount(int& n);
  TelSessionFileInfo* GetTelSessionFileInfo();
  void SetTelSessionFileInfoMaxCount(int n);
  // Removes the first session shorter than 1000 ms; whether one was found.
  static bool RemoveAnInvalidSessionInfo(int& count, SessionInfo* sessions);
  static uint32_t GetCompareFileValue(const TelSessionFileInfo& file) { return file.fileId; }
  static uint32_t GetCompareSessionValue(const SessionInfo& session) { return session.startTime; }
#else
  // Telephony blocks of 320 bytes per 20 ms over a list of files; nothing calls them.
  void CreatTelFileDescrip(uint32_t unused, const uint8_t* bytes, uint32_t id);
  void GetTelOffset(uint32_t time, uint32_t& offset, uint32_t& length, uint32_t& id, uint32_t& start_time,
                    uint32_t& end_time);
#endif
#if defined(MC_INDEX_MSTREAM)
  bool GetPayloadInfo(tagMSPayloadInfo& out);
  bool GetMediaInfo(uint32_t file_id, CMSVideoSizeMap& out);
#endif

 private:
  CIndexTable* Find(uint32_t file_id);

  std::vector<CIndexTable*> m_tables;  // by file id
  CIndexLock m_lock;
#if defined(MC_INDEX_AUDIO)
  std::vector<TelSessionFileInfo> m_telFiles;  // capacity slots
  int m_telCount = 0;
  bool m_telCreated = false;
#else
  bool m_firstRequestUsed = false;
  struct TelDescrip {
    uint32_t id;
    uint32_t size;
  };
  std::vector<TelDescrip> m_telDescrips;
#endif
};
