// Received media of one session, per SSRC, sorted by extended sequence
// number. Fragments of one frame (same timestamp, index and count from the
// header extension) merge into one record; duplicates are dropped. The
// front record leaves when it is complete or, with fragments missing, once
// at least three records are buffered and their timestamps span the jitter
// delay. Payload bytes live in the process-wide memutil pool.
#pragma once

#include <cstdint>
#include <list>
#include <map>

#include "platform/base/export.h"
#include "rtp/rtplib/memutil.h"
#include "rtp/rtplib/rtp_sync.h"

class QVX_EXPORT CJitterBuffer {
 public:
  CJitterBuffer() = default;
  CJitterBuffer(const CJitterBuffer&) = delete;
  CJitterBuffer& operator=(const CJitterBuffer&) = delete;
  virtual ~CJitterBuffer();

  // 1 when stored; 0 when the pool cannot hold the payload.
  int push_back(const unsigned char* data, int length, unsigned int ssrc,
                unsigned char payloadType, unsigned int timestamp, unsigned int sequence,
                unsigned int extension, unsigned char fragmentIndex, unsigned char fragmentCount);
  // Bytes of the deliverable front record; 0 when none may leave.
  int get_size(unsigned int ssrc);
  // Copies at most *length bytes of the deliverable front record, stores the
  // count in *length and removes the whole record: 1, or 0 when nothing may
  // leave (or buffer is null or *length 0). Out pointers may be null.
  int get_front(unsigned int ssrc, unsigned char* buffer, int* length,
                unsigned char* payloadType, unsigned int* timestamp, unsigned int* sequence,
                unsigned int* extension, unsigned char* incomplete);
  void clear_buffer(unsigned int ssrc);
  int get_count(unsigned int ssrc);

  void set_jitter_delay(unsigned short delay);
  // Values below 0.00001 become 1.0.
  void set_ts_trans_factor(double factor);
  double get_ts_trans_factor();
  void set_timestamp_inc(unsigned int increment);

 private:
  using Records = std::list<_mem_packet_struct_t>;
  // Both with the buffer's lock held.
  void sort(unsigned int ssrc);
  int Check(unsigned int ssrc);
  void Free(Records& list, Records::iterator it);

  _lock_t m_lock;
  std::map<unsigned int, Records> m_lists;
  uint16_t m_jitter_delay = 100;
  double m_ts_factor = 1.0;
  uint32_t m_ts_increment = 0;
};
