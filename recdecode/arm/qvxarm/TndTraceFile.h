// The binary trace area: a fixed 327,680-byte block holding a header, a
// table of four modules, four per-thread function stacks and, per module, a
// static value area and two rings of binary trace records. Multi-byte
// fields are big-endian. Maps are private heap buffers on this platform, so
// an area is filled but never saved or shared. Single-threaded: nothing
// here takes a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Byte order of the host, and the swaps the area's fields go through.
int MyBSIsLittleEndian();
void MyBSLittelEndianSwap(void* p, int n);
void MyBSBigEndianSwap(void* p, int n);
void MyBSSwap(void* p, int n);
extern void (*g_mybs_pfnSwap)(void*, int);

uint32_t MyGetTickCount();
// No other process can be looked at: every id counts as gone.
int IsProcessAlive(unsigned long id);
// Writes the archive file's name, in our private temporary folder, into buf
// of cap bytes. Null (and buf empty when cap > 0) when it does not fit or
// there is no such folder.
char* FindFile(char* buf, size_t cap);

// The values of one binary record: up to eight, the room of the two-bit
// codes of the type word; a ninth is refused. Strings are copied.
class CTndTraceFormator {
 public:
  static constexpr int kMaxValues = 8;
  enum : uint16_t { kDWord = 1, kString = 2, kBytes = 3 };

  CTndTraceFormator& operator<<(const char* text);
  // A u32, or the length of the pending counted bytes.
  CTndTraceFormator& operator<<(unsigned long value);
  // The next unsigned value gives these bytes' length; they must live until
  // then.
  void SetPendingData(const void* data) { pending_ = static_cast<const uint8_t*>(data); }

  uint16_t count() const { return count_; }
  uint16_t type() const { return type_; }
  // Serialized bytes of the values (a record holds 12 more).
  uint32_t total() const { return total_; }
  // Writes the values; dst has room for total() bytes.
  void Serialize(uint8_t* dst) const;

 private:
  bool Room() const { return count_ < kMaxValues; }
  void Count(size_t serialized);
  const uint8_t* pending_ = nullptr;
  uint16_t count_ = 0;
  uint16_t type_ = 0;
  uint32_t total_ = 0;  // wider than the record's field: an oversized record is refused, not wrapped
  uint32_t dwords_[kMaxValues] = {};
  std::string bytes_[kMaxValues];  // strings with their NUL, counted bytes
};

class CTndMapFile {
 public:
  CTndMapFile() = default;
  virtual ~CTndMapFile() { Cleanup(); }
  CTndMapFile(CTndMapFile&&) = default;
  CTndMapFile& operator=(CTndMapFile&&) = default;

  // A zeroed private buffer of size bytes; 0 for a missing name or size 0.
  int Open(const char* name, unsigned long size);
  // Maps are private memory here: closing frees and writes nothing.
  void Close() { Cleanup(); }
  uint8_t* Lock(unsigned long /*timeout*/) { return buffer_.get(); }
  void Unlock() {}
  void Cleanup();

  const std::string& name() const { return name_; }
  unsigned long size() const { return size_; }

 protected:
  std::string name_;
  unsigned long size_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
};

struct TndTraceMgrItem {
  uint32_t id = 0;
};

// The list of processes that own trace areas: 100 big-endian u32 slots.
class CTndTraceMgrFile : public CTndMapFile {
 public:
  static constexpr unsigned long kSize = 400;
  int Open();
  int Add(TndTraceMgrItem* item);
  int GetList(TndTraceMgrItem* /*items*/, int /*count*/) { return 0; }
  bool is_open() const { return open_; }

 private:
  bool open_ = false;
};

class CTndTraceFile : public CTndMapFile {
 public:
  // Layout of the area.
  static constexpr uint32_t kAreaSize = 327680;
  static constexpr uint32_t kModules = 4;
  static constexpr uint32_t kModuleTable = 32;
  static constexpr uint32_t kModuleEntrySize = 20;
  static constexpr uint32_t kStackSlots = 4;
  static constexpr uint32_t kStackTable = 112;
  static constexpr uint32_t kStackSlotSize = 4104;
  static constexpr uint32_t kStackDepth = 64;
  static constexpr uint32_t kStackNameSize = 64;
  static constexpr uint32_t kModuleAreas = kStackTable + kStackSlots * kStackSlotSize;  // 16528
  // Rings and records.
  static constexpr uint32_t kRingHeader = 12;
  static constexpr uint32_t kRecordHeader = 12;
  static constexpr uint32_t kMaxRecord = 1024;
  static constexpr uint32_t kMinRingShare = 1024;

  // An unusable area (its manager open, nothing else).
  CTndTraceFile();
  // Ring sizes of 0 mean 32768 for the second ring and 1024 for the first.
  CTndTraceFile(unsigned char module, unsigned char tag, unsigned long staticSize, unsigned long secondRingSize,
                unsigned long firstRingSize);
  CTndTraceFile(CTndTraceFile&&) = default;
  CTndTraceFile& operator=(CTndTraceFile&&) = default;

  // Ring 1 is the first ring, ring 0 the second. 1 written, 0 not.
  int WriteTrace(int ring, unsigned char code1, unsigned char code2, CTndTraceFormator& formator);

  // Writes into the module's static area; 1 done, 0 not ready or out of range.
  int WriteStaticByte(unsigned long index, uint8_t value);
  int WriteStaticByteOr(unsigned long index, uint8_t value);
  int WriteStaticByteUpd(unsigned long index, int8_t delta);
  int WriteStaticWord(unsigned long index, uint16_t value);
  int WriteStaticWordUpd(unsigned long index, int16_t delta);
  int WriteStaticDWord(unsigned long index, uint32_t value);
  int WriteStaticDWordUpd(unsigned long index, int32_t delta);
  int WriteStaticString(unsigned long index, const char* text);
  uint8_t* LockStatic();
  void UnlockStatic() {}

  void FuncEnter(const char* name);
  void FuncLeave();

  // The used size: the next-free offset.
  unsigned long GetFileSize() const;
  int GetTraceBuffer(unsigned char* dst, unsigned long cap) const;
  void Save2File() {}
  // Another process's area cannot be attached here.
  int Open(unsigned long id);
  static void UpdateLastModifiedTick(uint8_t* area);

  static void BSWriteUShort(uint8_t* buf, unsigned long index, uint16_t v);
  static void BSWriteULong(uint8_t* buf, unsigned long index, uint32_t v);
  static uint16_t BSReadUShort(const uint8_t* buf, unsigned long index);
  static uint32_t BSReadULong(const uint8_t* buf, unsigned long index);

  bool is_ready() const { return ready_; }
  // The area as bytes (null when unusable), for readers of its layout.
  const uint8_t* area() const { return open_ ? buffer_.get() : nullptr; }
  uint32_t module_offset() const { return module_offset_; }

 private:
  uint8_t* StaticAt(unsigned long index, unsigned long width);
  template <class Apply>
  int WriteStatic(unsigned long index, unsigned long width, Apply apply);
  uint8_t* StackSlot(bool claim);

  CTndTraceMgrFile mgr_;
  std::unique_ptr<uint8_t[]> staging_;  // one record, built before it goes into a ring
  bool open_ = false;
  bool ready_ = false;
  uint32_t module_offset_ = 0;
  uint32_t static_size_ = 0;
  uint32_t first_ring_size_ = 0;
  uint32_t second_ring_size_ = 0;
  uint8_t module_ = 0;
};

// The same records written to a file behind a 22-byte "TNDARC" header.
class CTndTraceArchive {
 public:
  explicit CTndTraceArchive(const char* path);
  ~CTndTraceArchive();
  CTndTraceArchive(const CTndTraceArchive&) = delete;
  CTndTraceArchive& operator=(const CTndTraceArchive&) = delete;

  static constexpr uint32_t kHeaderSize = 22;
  // 1 appended, 0 not (no file, or a record longer than 1024 bytes).
  int WriteTrace(unsigned char ring, unsigned char code1, unsigned char code2, CTndTraceFormator& formator);
  bool is_open() const { return file_ != nullptr; }

 private:
  FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> staging_;
};

// The decoder's area: module 1, tag 1, static size 1, rings of 16,384 and
// 131,072 bytes.
extern CTndTraceFile g_tnd_tracefile_ARM;
// Builds it afresh, for tests.
void reset_arm_trace_area_for_testing();
