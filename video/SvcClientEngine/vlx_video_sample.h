// Pooled, reference-counted pictures. A sample is an aligned heap block
// with a data window and a format record; its allocator keeps returned
// samples on a free list (most recently returned first), hands out the
// best-fitting one for each request, and frees samples idle too long.
//
// Every sample handed out holds a reference on its allocator and drops it
// once it is back on the free list, so an allocator lives until its last
// picture comes home, whoever released the allocator first. The data and
// format are not locked: one thread fills a sample before handing it on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/common/vlx_mem.h"
#include "video/common/vlx_mutex.h"
#include "video/common/vlx_unknown.h"

typedef int VlxVideoType;
enum : int {
  VlxRGB24 = 1,
  VlxI420 = 2,
  VlxYUY2 = 3,
  VlxBGR24 = 4,
  VlxYV12 = 5,
  VlxRGB24Flip = 6,
  VlxBGR24Flip = 7,
  VlxBGRA32 = 9,
  VlxARGB32 = 10,
};

// Copied whole by value.
struct video_frame_struct_ {
  int type;  // VlxVideoType
  uint32_t width;
  uint32_t height;
  float frame_rate;
  uint32_t time_stamp;
};

class IVlxVideoSample : public IYwUnknown {
 public:
  // The size asked for when the sample was handed out.
  virtual int32_t GetSize(size_t* size) = 0;
  virtual int32_t GetPointer(unsigned char** buffer) = 0;  // aligned start
  virtual int32_t GetDataPointer(unsigned char** data) = 0;
  virtual int32_t GetDataLength(size_t* length) = 0;
  virtual int32_t GetVideoFormat(video_frame_struct_* format) = 0;
  // From the buffer start to start + size, both included.
  virtual int32_t SetDataPointer(unsigned char* data) = 0;
  virtual int32_t SetDataLength(size_t length) = 0;  // VLX_E_FAIL above the size
  virtual int32_t SetVideoFormat(const video_frame_struct_* format) = 0;

 protected:
  ~IVlxVideoSample() = default;
};

class IVlxVideoSampleAllocator : public IYwUnknown {
 public:
  // 0 and a sample holding one reference; VLX_E_CREATE when no buffer of
  // that size could be had; VLX_E_INVALIDARG for a null out.
  virtual int32_t GetSample(size_t size, IVlxVideoSample** out) = 0;

 protected:
  ~IVlxVideoSampleAllocator() = default;
};

class CVlxVideoSampleAllocator;

class CVlxVideoSample : public CVlxHeapMem, public IVlxVideoSample {
 public:
  CVlxVideoSample(size_t alignment, CVlxVideoSampleAllocator* allocator);
  ~CVlxVideoSample() override = default;

  int32_t AddRef() override;
  // The last reference sends the sample home; its count stays 1 there.
  int32_t Release() override;
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;

  int32_t GetSize(size_t* size) override;
  int32_t GetPointer(unsigned char** buffer) override;
  int32_t GetDataPointer(unsigned char** data) override;
  int32_t GetDataLength(size_t* length) override;
  int32_t GetVideoFormat(video_frame_struct_* format) override;
  int32_t SetDataPointer(unsigned char* data) override;
  int32_t SetDataLength(size_t length) override;
  int32_t SetVideoFormat(const video_frame_struct_* format) override;

 private:
  friend class CVlxVideoSampleAllocator;

  CVlxMutex m_mutex;
  int32_t m_lRef = 0;
  CVlxVideoSample* m_pNext = nullptr;
  CVlxVideoSampleAllocator* m_pAllocator;
  bool m_bHoldsAllocator = false;  // handed out, with a reference on m_pAllocator
  unsigned char* m_pDataPointer = nullptr;
  size_t m_ulDataLength = 0;
  video_frame_struct_ m_Format = {};
  uint32_t m_dwReturnTime = 0;  // engine milliseconds
};

class CVlxVideoSampleAllocator : public CYwUnknown, public IVlxVideoSampleAllocator {
 public:
  // Limits in milliseconds; both non-zero turn trimming on.
  CVlxVideoSampleAllocator(size_t alignment, uint32_t trimPeriod, uint32_t maxIdle);
  ~CVlxVideoSampleAllocator() override;  // frees every free sample

  int32_t AddRef() override { return CYwUnknown::AddRef(); }
  int32_t Release() override { return CYwUnknown::Release(); }
  int32_t QueryInterface(const _YWUUID& iid, void** out) override;
  int32_t GetSample(size_t size, IVlxVideoSample** out) override;

  size_t GetFreeCount();  // for tests and benchmarks

 private:
  friend class CVlxVideoSample;

  // Unlinks the best fit for size: spare 0, else the smallest positive
  // spare, else the smallest block. Null when the list is empty. Under the
  // lock.
  CVlxVideoSample* GetFreeSample_MostSharing(size_t size);
  // Puts a sample whose count reached 0 back on the list.
  void ReturnSample(CVlxVideoSample* sample);
  // Frees samples idle longer than the limit, at most once a period; keep
  // is in its returner's hands and never freed here. Under the lock.
  void ReduceFreeList(uint32_t now, const CVlxVideoSample* keep);

  const size_t m_ulAlignment;
  CVlxVideoSample* m_pHead = nullptr;
  size_t m_ulFreeCount = 0;
  CVlxMutex m_mutex;
  const uint32_t m_dwTrimPeriod;
  const uint32_t m_dwMaxIdle;
  uint32_t m_dwLastTrim = 0;
};

// Engine time in milliseconds, as the pool keeps it.
uint32_t VlxSampleClockMs();

// An allocator with the limits 10000 and 10000 ms and one reference for
// the caller; VLX_E_INVALIDARG for a null out.
int CreateVideoSampleAllocator(unsigned long alignment, IVlxVideoSampleAllocator** out);
