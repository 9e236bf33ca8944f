// A byte ring between the input unit's callback and its converter. It holds
// at most capacity - 1 bytes, so equal positions always mean empty; a store
// that does not fit is refused whole. A ring found inconsistent is replaced
// by an empty one of the largest size. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

class CAudioDataRingBuffer {
 public:
  static constexpr unsigned long kMaxSize = 1048576;

  explicit CAudioDataRingBuffer(unsigned long size);
  CAudioDataRingBuffer(const CAudioDataRingBuffer&) = delete;
  CAudioDataRingBuffer& operator=(const CAudioDataRingBuffer&) = delete;
  virtual ~CAudioDataRingBuffer() = default;

  void CleanBuffer();
  // 0 stored; 1 refused as too full; -1 for a missing source or buffer.
  int StoreAudioData(const unsigned char* src, unsigned long len);
  // Takes up to len bytes (a null dst skips them) and sets len to what was
  // taken; -1 with len 0 when empty.
  int FetchAudioData(unsigned char* dst, unsigned long& len);
  uint32_t GetDataLengthOfBuffer();
  bool CheckBufferValid() const;
  void ResetBuffer();

  uint32_t GetCapacity() const { return m_nCapacity; }

 protected:
  std::unique_ptr<unsigned char[]> m_pBuffer;
  unsigned char* m_pWrite = nullptr;
  unsigned char* m_pRead = nullptr;
  uint32_t m_nLength = 0;
  uint32_t m_nCapacity = 0;
};
