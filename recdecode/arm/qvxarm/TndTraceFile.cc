/*
 * Builds binary trace records and keeps them in rings inside a memory area, or appends them to an
 * archive file. A CTndTraceFormator collects the values, BuildRecord puts a 12-byte header before
 * them in a staging buffer, and the two WriteTrace methods send the result to a ring or to the
 * file. The area's constructor lays out header, module table, static values and rings, and the
 * area's other methods do nothing useful until it has set the ready flags. Offsets, sizes and
 * counters inside the area are read and written through the BS helpers, which fix the byte order.
 */
#include "recdecode/arm/qvxarm/TndTraceFile.h"

#include <algorithm>
#include <cstring>

#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/T120_Platform.h"
#include "recdecode/arm/qvxarm/T120_Timer.h"
#include "recdecode/arm/qvxarm/TraceSupport.h"

int MyBSIsLittleEndian() { return 1; }

void MyBSLittelEndianSwap(void* p, int n) {
  // A field of one byte or less has no order to change, so it is left alone, as is a null pointer.
  if (p == nullptr || n <= 1) return;
  auto* b = static_cast<uint8_t*>(p);
  std::reverse(b, b + n);
}

void MyBSBigEndianSwap(void* /*p*/, int /*n*/) {}

void (*g_mybs_pfnSwap)(void*, int) = nullptr;

void MyBSSwap(void* p, int n) {
  // The reversing swap is chosen on the first call if no other was set before, so callers need no
  // setup step.
  if (g_mybs_pfnSwap == nullptr) g_mybs_pfnSwap = MyBSLittelEndianSwap;
  g_mybs_pfnSwap(p, n);
}

uint32_t MyGetTickCount() { return get_tick_count(); }

int IsProcessAlive(unsigned long /*id*/) { return 0; }

char* FindFile(char* buf, size_t cap) {
  if (buf == nullptr || cap == 0) return nullptr;
  buf[0] = 0;
  const std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/tndtrc.dat";
  // The added 1 is the terminating NUL: a path of 20 characters needs a cap of at least 21.
  if (path.size() + 1 > cap) return nullptr;
  std::memcpy(buf, path.c_str(), path.size() + 1);
  return buf;
}

// --- CTndTraceFormator -------------------------------------------------

CTndTraceFormator& CTndTraceFormator::operator<<(const char* text) {
  if (!Room()) return *this;
  std::string& value = bytes_[count_];
  value.clear();
  // The NUL is stored and counted, so "" has length 1 while a null pointer has length 0, and a
  // reader can tell them apart.
  if (text != nullptr) value.assign(text, std::strlen(text) + 1);
  // Each value takes two bits of the type word, the first one lowest: a number followed by a
  // string gives 1 | 2 << 2 = 9.
  type_ |= static_cast<uint16_t>(kString << (2 * count_));
  // The extra 2 is the length field that Serialize writes before the text.
  Count(2 + value.size());
  ++count_;
  return *this;
}

CTndTraceFormator& CTndTraceFormator::operator<<(unsigned long value) {
  if (!Room()) return *this;
  // With bytes pending, this number is their length and not a value of its own. The pointer is
  // dropped after use, so the next number is an ordinary one again.
  if (pending_ != nullptr) {
    // A length that cannot stand in the u16 field cannot make a record of
    // at most 1024 bytes either: counted whole, so the record is refused.
    bytes_[count_].assign(reinterpret_cast<const char*>(pending_), std::min<unsigned long>(value, 0x10000));
    pending_ = nullptr;
    type_ |= static_cast<uint16_t>(kBytes << (2 * count_));
    Count(2 + bytes_[count_].size());
  } else {
    dwords_[count_] = static_cast<uint32_t>(value);
    type_ |= static_cast<uint16_t>(kDWord << (2 * count_));
    Count(4);
  }
  ++count_;
  return *this;
}

void CTndTraceFormator::Count(size_t bytes) {
  // The sum stops at the largest u32 instead of wrapping, since a wrapped total could look small
  // enough to pass BuildRecord's limit.
  total_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{total_} + bytes, UINT32_MAX));
}

// Walks the values in the order they were added, with the type word telling which array holds
// each. It must write exactly the bytes that Count added up, because BuildRecord checks only
// total() before calling it.
void CTndTraceFormator::Serialize(uint8_t* dst) const {
  size_t at = 0;
  for (int i = 0; i < count_; ++i) {
    if ((type_ >> (2 * i) & 3) == kDWord) {
      CTndTraceFile::BSWriteULong(dst, at, dwords_[i]);
      at += 4;
    } else {
      const std::string& value = bytes_[i];
      CTndTraceFile::BSWriteUShort(dst, at, static_cast<uint16_t>(value.size()));
      std::memcpy(dst + at + 2, value.data(), value.size());
      at += 2 + value.size();
    }
  }
}

namespace {

// A record into staging (room for kMaxRecord bytes); its length, or 0 when
// it is longer than that.
uint32_t BuildRecord(uint8_t* staging, unsigned char code1, unsigned char code2, uint16_t flag,
                     const CTndTraceFormator& formator) {
  // The length includes the header: a number and the string "hi" take 4 + 2 + 3 = 9 bytes, so the
  // record is 21 long. The limit is checked before anything is written to staging.
  const uint64_t length = uint64_t{formator.total()} + CTndTraceFile::kRecordHeader;
  if (length > CTndTraceFile::kMaxRecord) return 0;
  CTndTraceFile::BSWriteUShort(staging, 0, static_cast<uint16_t>(length));
  staging[2] = code1;
  staging[3] = code2;
  CTndTraceFile::BSWriteULong(staging, 4, MyGetTickCount());
  CTndTraceFile::BSWriteUShort(staging, 8, flag);
  CTndTraceFile::BSWriteUShort(staging, 10, formator.type());
  formator.Serialize(staging + CTndTraceFile::kRecordHeader);
  return static_cast<uint32_t>(length);
}

}  // namespace

// --- CTndMapFile, CTndTraceMgrFile ----------------------------------------

int CTndMapFile::Open(const char* name, unsigned long size) {
  if (name == nullptr || size == 0) return 0;
  // The old buffer goes only after the arguments pass, so a refused call leaves an open map as it
  // was; a failed allocation leaves it empty.
  Cleanup();
  buffer_.reset(new (std::nothrow) uint8_t[size]());
  if (!buffer_) return 0;
  name_ = name;
  size_ = size;
  return 1;
}

void CTndMapFile::Cleanup() {
  buffer_.reset();
  name_.clear();
  size_ = 0;
}

int CTndTraceMgrFile::Open() {
  // Opening again must not reach the base Open, which would replace the slots with zeroed ones.
  if (open_) return 1;
  if (CTndMapFile::Open("TndTraceManager", kSize) == 0) return 0;
  open_ = true;
  return 1;
}

int CTndTraceMgrFile::Add(TndTraceMgrItem* item) {
  if (item == nullptr || Open() == 0) return 0;
  uint8_t* slots = buffer_.get();
  for (unsigned long at = 0; at < kSize; at += 4) {
    const uint32_t id = CTndTraceFile::BSReadULong(slots, at);
    // IsProcessAlive reports every id as gone, so each used slot is cleared here and slot 0 is
    // then free for the new id.
    if (id != 0 && IsProcessAlive(id) == 0) CTndTraceFile::BSWriteULong(slots, at, 0);
  }
  CTndTraceFile::BSWriteULong(slots, 0, item->id);
  return 1;
}

// --- CTndTraceFile ---------------------------------------------------------

void CTndTraceFile::BSWriteUShort(uint8_t* buf, unsigned long index, uint16_t v) {
  // The high byte goes first whatever the host's order: 0x1234 is stored as 12 34.
  buf[index] = static_cast<uint8_t>(v >> 8);
  buf[index + 1] = static_cast<uint8_t>(v);
}

void CTndTraceFile::BSWriteULong(uint8_t* buf, unsigned long index, uint32_t v) {
  buf[index] = static_cast<uint8_t>(v >> 24);
  buf[index + 1] = static_cast<uint8_t>(v >> 16);
  buf[index + 2] = static_cast<uint8_t>(v >> 8);
  buf[index + 3] = static_cast<uint8_t>(v);
}

uint16_t CTndTraceFile::BSReadUShort(const uint8_t* buf, unsigned long index) {
  return static_cast<uint16_t>(buf[index] << 8 | buf[index + 1]);
}

uint32_t CTndTraceFile::BSReadULong(const uint8_t* buf, unsigned long index) {
  // Each byte is widened to u32 before its shift, as a top byte of 0x80 or more would otherwise be
  // shifted into the sign bit of an int.
  return uint32_t{buf[index]} << 24 | uint32_t{buf[index + 1]} << 16 | uint32_t{buf[index + 2]} << 8 |
         uint32_t{buf[index + 3]};
}

void CTndTraceFile::UpdateLastModifiedTick(uint8_t* area) {
  if (area != nullptr) BSWriteULong(area, 28, MyGetTickCount());
}

CTndTraceFile::CTndTraceFile() { mgr_.Open(); }

CTndTraceFile::CTndTraceFile(unsigned char module, unsigned char tag, unsigned long staticSize,
                             unsigned long secondRingSize, unsigned long firstRingSize) {
  // A module number past the table leaves the object unusable, with no buffer and ready_ false.
  if (module >= kModules) return;
  mgr_.Open();
  module_ = module;
  // Asked sizes beyond the area are cut to it here, so the sums below
  // cannot wrap.
  static_size_ = static_cast<uint32_t>(std::min<unsigned long>(staticSize, kAreaSize));
  second_ring_size_ = static_cast<uint32_t>(std::min<unsigned long>(secondRingSize ? secondRingSize : 32768, kAreaSize));
  first_ring_size_ = static_cast<uint32_t>(std::min<unsigned long>(firstRingSize ? firstRingSize : 1024, kAreaSize));

  const std::string name = "TndTraceFile_" + std::to_string(trace_process_id());
  TndTraceMgrItem self{trace_process_id()};
  staging_.reset(new (std::nothrow) uint8_t[kMaxRecord]);
  // The qualified call is needed because this class's own Open hides the base one. Any failure
  // frees the buffer and leaves ready_ and open_ false, which later calls test before they touch
  // the area.
  if (!staging_ || CTndMapFile::Open(name.c_str(), kAreaSize) == 0 || mgr_.Add(&self) == 0) {
    Close();
    return;
  }
  uint8_t* a = buffer_.get();
  a[0] = kStackTable;
  a[1] = 5;
  a[2] = 4;
  a[3] = kStackSlots;
  BSWriteULong(a, 8, kAreaSize);
  // This field is the next free offset. It starts just past the function stacks, at 16528, and
  // moves up when a module's space is taken.
  BSWriteULong(a, 12, kModuleAreas);
  BSWriteULong(a, 16, static_cast<uint32_t>(trace_wall_seconds()));
  const uint32_t tick = MyGetTickCount();
  BSWriteULong(a, 20, tick);
  BSWriteULong(a, 24, tick);

  // Entries follow each other from byte 32, so module 1 is at 52; the four of them end at 112,
  // where the stack table begins.
  uint8_t* entry = a + kModuleTable + kModuleEntrySize * module_;
  if (entry[0] != 0) {
    module_offset_ = BSReadULong(entry, 4);
    static_size_ = BSReadULong(entry, 8);
    first_ring_size_ = BSReadULong(entry, 12);
    second_ring_size_ = BSReadULong(entry, 16);
  } else {
    const uint32_t next = BSReadULong(a, 12);
    const uint32_t left = kAreaSize - next;
    // A ring cut down to less than 1024 bytes is dropped altogether.
    auto share = [](uint32_t rest) { return rest >= kMinRingShare ? rest : 0; };
    // Space goes to the static area first, then the first ring, then the second. From 16528 there
    // are 311152 bytes left: a static area of 300000 with a first ring of 16384 cuts that ring to
    // 11152 and leaves the second with none.
    if (static_size_ > left) {
      static_size_ = 0;
      first_ring_size_ = 0;
      second_ring_size_ = 0;
    } else if (static_size_ + first_ring_size_ > left) {
      first_ring_size_ = share(left - static_size_);
      second_ring_size_ = 0;
    } else if (static_size_ + first_ring_size_ + second_ring_size_ > left) {
      second_ring_size_ = share(left - static_size_ - first_ring_size_);
    }
    // A ring too small for its own header would have no capacity.
    if (first_ring_size_ <= kRingHeader) first_ring_size_ = 0;
    if (second_ring_size_ <= kRingHeader) second_ring_size_ = 0;
    module_offset_ = next;
    entry[0] = 1;
    entry[1] = tag;
    BSWriteULong(entry, 4, module_offset_);
    BSWriteULong(entry, 8, static_size_);
    BSWriteULong(entry, 12, first_ring_size_);
    BSWriteULong(entry, 16, second_ring_size_);
    const uint32_t rings[2][2] = {{module_offset_ + static_size_, first_ring_size_},
                                  {module_offset_ + static_size_ + first_ring_size_, second_ring_size_}};
    for (const auto& ring : rings) {
      // The ring's header holds capacity, write offset and read offset, four bytes each. Only the
      // capacity needs storing, since the zeroed buffer already makes both offsets 0, meaning
      // empty. A 16384-byte ring has 16372 bytes for records.
      if (ring[1] != 0) BSWriteULong(a, ring[0], ring[1] - kRingHeader);
    }
    BSWriteULong(a, 12, next + static_size_ + first_ring_size_ + second_ring_size_);
    UpdateLastModifiedTick(a);
  }
  open_ = true;
  ready_ = true;
}

// Appends one record to a ring, dropping the oldest ones until it fits. Nothing in the ring
// changes unless the record can be stored, because every refusal comes before the first write to
// the area.
int CTndTraceFile::WriteTrace(int ring, unsigned char code1, unsigned char code2, CTndTraceFormator& formator) {
  if (!ready_) return 0;
  uint32_t base = 0;
  uint32_t size = 0;
  if (ring == 1) {
    base = module_offset_ + static_size_;
    size = first_ring_size_;
  } else if (ring == 0) {
    base = module_offset_ + static_size_ + first_ring_size_;
    size = second_ring_size_;
  } else {
    return 0;
  }
  // A ring dropped during layout has no header of its own, so its base must not be read.
  if (size == 0) return 0;
  const uint32_t length = BuildRecord(staging_.get(), code1, code2, 0, formator);
  if (length == 0) return 0;

  uint8_t* a = buffer_.get();
  uint8_t* data = a + base + kRingHeader;
  const uint32_t capacity = BSReadULong(a, base);
  uint32_t write = BSReadULong(a, base + 4);
  uint32_t read = BSReadULong(a, base + 8);
  // One byte always stays free, so a record that needs the whole ring
  // could never fit however much is dropped.
  if (length + 1 > capacity || write >= capacity || read >= capacity) return 0;
  // Equal offsets mean an empty ring, which is why one byte is held back: a full ring would look
  // the same. With capacity 100, write 90 and read 10, 100 + 10 - 90 - 1 = 19 bytes are free.
  uint64_t free = write < read ? read - write - 1 : uint64_t{capacity} + read - write - 1;
  while (free < length) {
    const uint32_t high = data[read];
    // A record's length field may itself be split over the end of the ring, so the second byte's
    // position wraps too.
    const uint32_t low = data[(read + 1) % capacity];
    uint32_t dropped = high << 8 | low;
    // A length the writer never makes is skipped a byte at a time.
    if (dropped == 0 || dropped > kMaxRecord) dropped = 1;
    // Continuing with 19 free and a new record of 30, dropping an oldest record of 21 gives 40
    // free and moves read from 10 to 31.
    free += dropped;
    read = (read + dropped) % capacity;
  }
  // The record may run over the end of the ring: at write 90 of 100, a record of 30 puts 10 bytes
  // at the end and 20 at the start, and write becomes 20.
  const uint32_t first = std::min(length, capacity - write);
  std::memcpy(data + write, staging_.get(), first);
  std::memcpy(data, staging_.get() + first, length - first);
  write = (write + length) % capacity;
  BSWriteULong(a, base + 4, write);
  BSWriteULong(a, base + 8, read);
  UpdateLastModifiedTick(a);
  return 1;
}

uint8_t* CTndTraceFile::StaticAt(unsigned long index, unsigned long width) {
  // Subtracting after the first test avoids index + width, which could wrap for a huge index. With
  // a static size of 1, only index 0 with width 1 passes.
  if (!ready_ || index > static_size_ || width > static_size_ - index) return nullptr;
  return buffer_.get() + module_offset_ + index;
}

// The one path for static writes: it checks the range, lets apply change the bytes and then stamps
// the area. The whole width is checked first, so a value is never partly written.
template <class Apply>
int CTndTraceFile::WriteStatic(unsigned long index, unsigned long width, Apply apply) {
  uint8_t* at = StaticAt(index, width);
  if (at == nullptr) return 0;
  apply(at);
  UpdateLastModifiedTick(buffer_.get());
  return 1;
}

int CTndTraceFile::WriteStaticByte(unsigned long index, uint8_t value) {
  return WriteStatic(index, 1, [&](uint8_t* at) { *at = value; });
}

int CTndTraceFile::WriteStaticByteOr(unsigned long index, uint8_t value) {
  return WriteStatic(index, 1, [&](uint8_t* at) { *at |= value; });
}

int CTndTraceFile::WriteStaticByteUpd(unsigned long index, int8_t delta) {
  // The sum is cut back to eight bits, so 250 plus 10 gives 4; the wider updates wrap in the same
  // way.
  return WriteStatic(index, 1, [&](uint8_t* at) { *at = static_cast<uint8_t>(*at + delta); });
}

int CTndTraceFile::WriteStaticWord(unsigned long index, uint16_t value) {
  return WriteStatic(index, 2, [&](uint8_t* at) { BSWriteUShort(at, 0, value); });
}

int CTndTraceFile::WriteStaticWordUpd(unsigned long index, int16_t delta) {
  return WriteStatic(index, 2, [&](uint8_t* at) { BSWriteUShort(at, 0, static_cast<uint16_t>(BSReadUShort(at, 0) + delta)); });
}

int CTndTraceFile::WriteStaticDWord(unsigned long index, uint32_t value) {
  return WriteStatic(index, 4, [&](uint8_t* at) { BSWriteULong(at, 0, value); });
}

int CTndTraceFile::WriteStaticDWordUpd(unsigned long index, int32_t delta) {
  return WriteStatic(index, 4, [&](uint8_t* at) {
    // A negative delta becomes a large unsigned number and the sum wraps back: adding -1 lowers
    // the value by one.
    BSWriteULong(at, 0, BSReadULong(at, 0) + static_cast<uint32_t>(delta));
  });
}

int CTndTraceFile::WriteStaticString(unsigned long index, const char* text) {
  if (text == nullptr) text = "";
  // The NUL is part of the width, so text that does not fit with it is refused whole, not
  // shortened.
  const size_t length = std::strlen(text);
  return WriteStatic(index, length + 1, [&](uint8_t* at) { std::memcpy(at, text, length + 1); });
}

uint8_t* CTndTraceFile::LockStatic() {
  // No lock is taken. The pointer leads straight into the buffer, so it is good only while this
  // area lives, and writes through it do not update the modified tick.
  if (!ready_ || static_size_ == 0) return nullptr;
  return buffer_.get() + module_offset_;
}

// Finds the calling thread's stack. A slot holds the owner's id at 0, the depth at 4, an overflow
// count at 6 and 64 names of 64 bytes from 8 on, 4104 bytes in all; owner 0 marks a free slot.
uint8_t* CTndTraceFile::StackSlot(bool claim) {
  if (!ready_) return nullptr;
  const uint32_t self = GetCurrentThreadId();
  uint8_t* free_slot = nullptr;
  for (uint32_t s = 0; s < kStackSlots; ++s) {
    uint8_t* slot = buffer_.get() + kStackTable + kStackSlotSize * s;
    const uint32_t owner = BSReadULong(slot, 0);
    if (owner == self) return slot;
    // The search goes on past a free slot, because the thread's own slot may come later and
    // claiming another would split its stack.
    if (owner == 0 && free_slot == nullptr) free_slot = slot;
  }
  if (!claim || free_slot == nullptr) return nullptr;
  BSWriteULong(free_slot, 0, self);
  return free_slot;
}

void CTndTraceFile::FuncEnter(const char* name) {
  uint8_t* slot = StackSlot(true);
  if (slot == nullptr) return;
  const uint8_t depth = slot[4];
  if (depth < kStackDepth) {
    char* entry = reinterpret_cast<char*>(slot + 8 + kStackNameSize * depth);
    const size_t length = name == nullptr ? 0 : strnlen(name, kStackNameSize - 1);
    // Clearing the entry removes the rest of a longer earlier name. As at most 63 characters are
    // copied, the name always ends in a NUL.
    std::memset(entry, 0, kStackNameSize);
    if (length != 0) std::memcpy(entry, name, length);
    slot[4] = static_cast<uint8_t>(depth + 1);
  } else {
    // Calls deeper than 64 are only counted, so that each FuncLeave can still be matched to its
    // FuncEnter.
    BSWriteUShort(slot, 6, static_cast<uint16_t>(BSReadUShort(slot, 6) + 1));
  }
}

void CTndTraceFile::FuncLeave() {
  uint8_t* slot = StackSlot(false);
  if (slot == nullptr) return;
  const uint16_t overflow = BSReadUShort(slot, 6);
  // The unnamed calls are the innermost, so they end first: after 66 enters the depth is 64 and
  // the overflow 2, and two leaves pass before a name is popped.
  if (overflow != 0) {
    BSWriteUShort(slot, 6, static_cast<uint16_t>(overflow - 1));
    return;
  }
  if (slot[4] > 0) --slot[4];
  // An empty stack gives its slot back, so more than four threads can take turns using the table.
  if (slot[4] == 0) BSWriteULong(slot, 0, 0);
}

unsigned long CTndTraceFile::GetFileSize() const { return open_ ? BSReadULong(buffer_.get(), 12) : 0; }

int CTndTraceFile::GetTraceBuffer(unsigned char* dst, unsigned long cap) const {
  const unsigned long used = GetFileSize();
  // Copies everything from the header to the next free offset or nothing at all; a caller can size
  // dst with GetFileSize().
  if (dst == nullptr || used == 0 || used > cap) return 0;
  std::memcpy(dst, buffer_.get(), used);
  return 1;
}

int CTndTraceFile::Open(unsigned long /*id*/) { return 0; }

// --- CTndTraceArchive ------------------------------------------------------

CTndTraceArchive::CTndTraceArchive(const char* path) {
  if (path == nullptr) return;
  file_ = trace_fopen(path, TraceOpen::kWrite);
  if (file_ == nullptr) return;
  // Staging is allocated only once the file is open, so WriteTrace must test file_ before using
  // it.
  staging_.reset(new uint8_t[CTndTraceFile::kMaxRecord]);
  // Bytes not set here stay zero. The time takes bytes 10 to 13 and the tick 18 to 21, which ends
  // the header.
  uint8_t header[kHeaderSize] = {'T', 'N', 'D', 'A', 'R', 'C'};
  CTndTraceFile::BSWriteULong(header, 10, static_cast<uint32_t>(trace_wall_seconds()));
  CTndTraceFile::BSWriteULong(header, 18, MyGetTickCount());
  std::fwrite(header, 1, sizeof header, file_);
  std::fflush(file_);
}

CTndTraceArchive::~CTndTraceArchive() {
  if (file_ != nullptr) std::fclose(file_);
}

int CTndTraceArchive::WriteTrace(unsigned char /*ring*/, unsigned char code1, unsigned char code2,
                                 CTndTraceFormator& formator) {
  if (file_ == nullptr) return 0;
  // Archive records carry flag 1 where ring records carry 0; the layout is otherwise the same.
  const uint32_t length = BuildRecord(staging_.get(), code1, code2, 1, formator);
  if (length == 0) return 0;
  // Each record is flushed at once, and a failed flush counts as not written.
  if (std::fwrite(staging_.get(), 1, length, file_) != length || std::fflush(file_) != 0) return 0;
  return 1;
}

// --- The decoder's area --------------------------------------------------

CTndTraceFile g_tnd_tracefile_ARM(1, 1, 1, 131072, 16384);

// The move frees the old buffer, so pointers taken earlier from area() or LockStatic() must not be
// used after this call.
void reset_arm_trace_area_for_testing() { g_tnd_tracefile_ARM = CTndTraceFile(1, 1, 1, 131072, 16384); }
