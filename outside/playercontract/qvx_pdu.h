// Recorded channel records: the byte layout of every record kind the
// channel plug-ins read or write, each class both its reader and writer.
//
// Records are little-endian and read and written through TNDDataStream. A
// record starts with a u16 version and a u32 size (GetArchiveSize() - 2,
// ignored by readers). A reader checks every count and length against the
// bytes that are there: a record that does not fit is refused whole (0),
// the object is left at its defaults and the stream is marked failed, so a
// caller tells a refused record (!stream.IsOK()) from one that merely has
// no payload (0 with the stream still usable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "outside/tndbase/tnd_stream.h"
#include "outside/tndbase/tnd_string.h"

// Record kinds (third argument of OnDataIndication).
enum : uint32_t {
  QVX_PSE_SEND_CC_INIT_DATA = 1001,
  QVX_PSE_SEND_CC_EVENT_DATA = 1002,
  QVX_PSE_SEND_CC_USER_DATA = 1003,
  QVX_PSE_SEND_CC_RAW_DATA = 1004,
  QVX_PSE_SEND_CC_SYNC_DATA = 1005,
  QVX_PSE_SEND_CC_CACHE_DATA = 1006,
  QVX_PSE_SEND_CC_ASP_DATA = 1007,
  QVX_PSE_SEND_CC_SESSION_INFO_DATA = 1008,
  QVX_PSE_SEND_CC_COMMON_CACHE_DATA = 1009,
  QVX_PSE_SEND_CC_RECORD_VERSION = 1010,
  QVX_PSE_REQUEST_RAW_DATA = 1100,
};

class CQVXPduObject {
 public:
  explicit CQVXPduObject(uint16_t version = 1) : m_wVersion(version), m_wDefaultVersion(version) {}
  virtual ~CQVXPduObject() = default;
  // Both answer 1 or 0; 0 when the stream is not usable.
  virtual int SerializeTo(TNDDataStream& stream);
  virtual int SerializeFrom(TNDDataStream& stream);
  virtual void SetSize(uint32_t) {}
  virtual uint32_t GetSize() { return 0; }
  virtual uint32_t GetArchiveSize() { return 0; }

  uint16_t GetVersion() const { return m_wVersion; }
  uint32_t GetSizeField() const { return m_dwSize; }

 protected:
  // Version and size; false (nothing written) on an unusable stream.
  bool WriteHeader(TNDDataStream& stream);
  bool ReadHeader(TNDDataStream& stream);

  // Back to the state of a new record (a refused read ends here).
  void ResetHeader() {
    m_wVersion = m_wDefaultVersion;
    m_dwSize = 0;
  }

  uint16_t m_wVersion;
  uint16_t m_wDefaultVersion;
  uint32_t m_dwSize = 0;
};

// Kinds 1001 (index) and 1002 (event list).
class CPSESendInitPDU : public CQVXPduObject {
 public:
  explicit CPSESendInitPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 19 + GetDataLen(); }

  uint32_t GetSessionId() const { return m_dwSessionId; }
  uint32_t GetFileId() const { return m_dwFileId; }
  bool IsEnd() const { return m_bEnd != 0; }
  const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
  void Set(uint32_t sessionId, uint32_t fileId, bool end, std::span<const uint8_t> data);
  // Joins a later piece's data (event lists arrive in pieces).
  void AppendData(std::span<const uint8_t> data);
  void SetEnd(bool end) { m_bEnd = end ? 1 : 0; }

 private:
  void Reset();
  uint32_t m_dwSessionId = 0;
  uint32_t m_dwFileId = 0;
  uint8_t m_bEnd = 0;
  std::vector<uint8_t> m_data;
};

// Event header of the event-list data (18 bytes, then the text).
struct tagFixedEvent {
  uint32_t length = 0;  // whole event, header included
  uint32_t reserved1 = 0;
  uint8_t reserved2 = 0;
  uint32_t timeStamp = 0;
  uint32_t reserved3 = 0;
  uint8_t reserved4 = 0;
};
inline constexpr size_t kFixedEventHeaderSize = 18;

struct QVXEvent {
  tagFixedEvent header;
  std::span<const uint8_t> text;  // into the parsed data
};
// Splits event-list data into events. An event shorter than its header or
// running past the data refuses the whole list (false, events empty).
bool ParseFixedEvents(std::span<const uint8_t> data, std::vector<QVXEvent>& events);
// Appends one event with the given time stamp and text (a writer's helper).
void AppendFixedEvent(std::vector<uint8_t>& data, uint32_t timeStamp, std::span<const uint8_t> text);

// Roster entry header (16 bytes on the wire).
struct tagConfRosterInfo {
  uint32_t rosterTime = 0;
  uint16_t nodeRecordCount = 0;   // records carried for the entry
  uint16_t recordsToProcess = 0;  // N
  uint16_t addedCount = 0;        // A: the first A joined
  uint16_t removedCount = 0;      // R: the next R left
  uint32_t nodeArrayRef = 0;      // the recorder's own reference; never followed
};

// Conference node record (348 bytes on the wire).
struct GCC_Node_Record {
  uint32_t nodeId = 0;
  uint32_t flags = 0;          // 0x10000 and 0x20000 give the role code
  char name[256] = {};         // zero-terminated
  char secondName[68] = {};    // zero-terminated
  uint32_t userId = 0;
  uint32_t secondFlags = 0;    // 0x2000: web-chat user
  uint32_t userDataRef = 0;    // the recorder's own reference; never followed
  uint32_t userDataLength = 0;
};
inline constexpr size_t kRosterInfoSize = 16;
inline constexpr size_t kNodeRecordSize = 348;

// A node record with the user data carried after it.
struct CQVXNodeRecord {
  GCC_Node_Record record;
  std::vector<uint8_t> userData;
};

// A roster entry with the node records it carries.
struct CQVXRosterEntry {
  tagConfRosterInfo info;
  std::vector<CQVXNodeRecord> nodes;
  // Null beyond the carried records.
  const CQVXNodeRecord* GetNode(size_t index) const {
    return index < nodes.size() ? &nodes[index] : nullptr;
  }
};

// Kind 1003.
class CPSESendUserPDU : public CQVXPduObject {
 public:
  explicit CPSESendUserPDU(uint16_t version = 2) : CQVXPduObject(version) {}
  // Writes the node-record counts and user-data lengths from the vectors.
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override;

  uint32_t TokenTime() const { return m_dwTokenTime; }
  uint32_t GetStartTime() const { return m_dwStartTime; }
  uint32_t GetEndTime() const { return m_dwEndTime; }
  uint32_t GetWindowStart() const { return m_dwWindowStart; }
  uint32_t GetWindowEnd() const { return m_dwWindowEnd; }
  const std::vector<CQVXRosterEntry>& GetEntries() const { return m_entries; }
  void SetTimes(uint32_t tokenTime, uint32_t startTime, uint32_t endTime, uint32_t windowStart,
                uint32_t windowEnd);
  void AddEntry(CQVXRosterEntry entry) { m_entries.push_back(std::move(entry)); }

 private:
  void Reset();
  uint32_t m_dwTokenTime = 0;
  uint32_t m_dwStartTime = 0;
  uint32_t m_dwEndTime = 0;
  uint32_t m_dwWindowStart = 0;
  uint32_t m_dwWindowEnd = 0;
  std::vector<CQVXRosterEntry> m_entries;
};

// Kind 1004.
class CPSESendRawPDU : public CQVXPduObject {
 public:
  explicit CPSESendRawPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 20 + GetDataLen(); }

  uint32_t GetLeadWord() const { return m_dwLead; }
  uint32_t GetTimeStamp() const { return m_dwTimeStamp; }
  uint16_t GetFlags() const { return m_wFlags; }
  const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
  void Set(uint32_t lead, uint32_t timeStamp, uint16_t flags, std::span<const uint8_t> data);

 private:
  void Reset();
  uint32_t m_dwLead = 0;
  uint32_t m_dwTimeStamp = 0;
  uint16_t m_wFlags = 0;
  std::vector<uint8_t> m_data;
};

// Kind 1005.
class CPSESendSyncPDU : public CQVXPduObject {
 public:
  explicit CPSESendSyncPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 14; }

  uint32_t GetSyncWord() const { return m_dwSyncWord; }
  uint32_t GetSyncTime() const { return m_dwSyncTime; }
  void Set(uint32_t syncWord, uint32_t syncTime) {
    m_dwSyncWord = syncWord;
    m_dwSyncTime = syncTime;
  }

 private:
  uint32_t m_dwSyncWord = 0;
  uint32_t m_dwSyncTime = 0;
};

// Kind 1006.
class CPSESendCachePDU : public CQVXPduObject {
 public:
  explicit CPSESendCachePDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 22 + GetDataLen(); }

  uint32_t GetSessionId() const { return m_dwSessionId; }
  uint32_t GetCacheHandle() const { return m_dwCacheHandle; }
  uint32_t GetReserved() const { return m_dwReserved; }
  const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
  void Set(uint32_t sessionId, uint32_t cacheHandle, uint32_t reserved, std::span<const uint8_t> data);

 private:
  void Reset();
  uint32_t m_dwSessionId = 0;
  uint32_t m_dwCacheHandle = 0;
  uint32_t m_dwReserved = 0;
  std::vector<uint8_t> m_data;
};

// Kind 1007: two payloads after a 28-byte head. The size field keeps the
// recorders' value (GetArchiveSize() - 2 with GetArchiveSize() = 24 + a + b)
// although the record takes GetWrittenSize() = 28 + a + b bytes; size
// buffers from the bytes written, never from GetArchiveSize().
class CPSESendASPPDU : public CQVXPduObject {
 public:
  explicit CPSESendASPPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 24 + GetFirstLen() + GetSecondLen(); }
  size_t GetWrittenSize() const { return 28 + m_first.size() + m_second.size(); }

  uint32_t GetValue(int i) const { return i >= 0 && i < 3 ? m_dwValues[i] : 0; }
  uint16_t GetShort() const { return m_wValue; }
  const std::vector<uint8_t>& GetFirst() const { return m_first; }
  const std::vector<uint8_t>& GetSecond() const { return m_second; }
  uint32_t GetFirstLen() const { return static_cast<uint32_t>(m_first.size()); }
  uint32_t GetSecondLen() const { return static_cast<uint32_t>(m_second.size()); }
  void Set(uint32_t v0, uint32_t v1, uint32_t v2, uint16_t s, std::span<const uint8_t> first,
           std::span<const uint8_t> second);

 private:
  void Reset();
  uint32_t m_dwValues[3] = {};
  uint16_t m_wValue = 0;
  std::vector<uint8_t> m_first;
  std::vector<uint8_t> m_second;
};

// Kind 1008.
class CPSESendSAInfoPDU : public CQVXPduObject {
 public:
  explicit CPSESendSAInfoPDU(uint16_t version = 2) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 14 + GetDataLen(); }

  uint32_t GetInfoWord() const { return m_dwInfo; }
  const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
  void Set(uint32_t info, std::span<const uint8_t> data);

 private:
  void Reset();
  uint32_t m_dwInfo = 0;
  std::vector<uint8_t> m_data;
};

// Kind 1009.
class CPSESendCommonCachePDU : public CQVXPduObject {
 public:
  explicit CPSESendCommonCachePDU(uint16_t version = 2) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 33 + GetDataLen(); }

  uint32_t GetLeadWord() const { return m_dwLead; }
  uint32_t GetTimeStamp() const { return m_dwTimeStamp; }
  uint16_t GetFlags() const { return m_wFlags; }
  uint32_t GetParam1() const { return m_dwParam1; }
  uint32_t GetParam2() const { return m_dwParam2; }
  uint32_t GetParam3() const { return m_dwParam3; }
  uint8_t GetParamByte() const { return m_bParam; }
  const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  uint32_t GetDataLen() const { return static_cast<uint32_t>(m_data.size()); }
  void Set(uint32_t lead, uint32_t timeStamp, uint16_t flags, uint32_t p1, uint32_t p2, uint32_t p3,
           uint8_t pb, std::span<const uint8_t> data);

 private:
  void Reset();
  uint32_t m_dwLead = 0;
  uint32_t m_dwTimeStamp = 0;
  uint16_t m_wFlags = 0;
  uint32_t m_dwParam1 = 0;
  uint32_t m_dwParam2 = 0;
  uint32_t m_dwParam3 = 0;
  uint8_t m_bParam = 0;
  std::vector<uint8_t> m_data;
};

// Kind 1010: the recording file version text, in the data stream's string
// form (u32 byte count, bytes); GetArchiveSize() = 6 + that form's size.
class CPSESendRecordVersionPDU : public CQVXPduObject {
 public:
  explicit CPSESendRecordVersionPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override {
    return static_cast<uint32_t>(6 + TNDDataStream::StringArchiveSize(m_strVersion));
  }

  const TNDString& GetVersionString() const { return m_strVersion; }
  void SetVersionString(const TNDString& s) { m_strVersion = s; }

 private:
  TNDString m_strVersion;
};

// One requested range of a data request: length 0 runs to the end of the
// file.
struct tagReqFileInfo {
  uint32_t fileId = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Kind 1100, written by a plug-in for the host.
class CRequestPSERawPDU : public CQVXPduObject {
 public:
  explicit CRequestPSERawPDU(uint16_t version = 1) : CQVXPduObject(version) {}
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint32_t GetArchiveSize() override { return 14 + 12 * GetFileCount(); }

  // Copies count entries (none for null).
  void SetRequestInfo(uint32_t sessionId, uint32_t count, const tagReqFileInfo* files);
  uint32_t GetSessionId() const { return m_dwSessionId; }
  uint32_t GetFileCount() const { return static_cast<uint32_t>(m_files.size()); }
  const std::vector<tagReqFileInfo>& GetFiles() const { return m_files; }

 private:
  uint32_t m_dwSessionId = 0;
  std::vector<tagReqFileInfo> m_files;
};

// Whole-record helpers over memory.
std::vector<uint8_t> QVXPduToBytes(CQVXPduObject& pdu);
int QVXPduFromBytes(CQVXPduObject& pdu, const void* bytes, size_t length);
