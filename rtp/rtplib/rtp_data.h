// A packet as fields, as the RTP processor hands received packets to an
// extension processor: its memory is borrowed for the call unless m_ownMem
// says the record owns it. Owned memory comes from CSimpleMemPool. Misuse
// of the memory operations writes an assertion line and changes nothing.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

// The allocator of the FEC records: the C heap.
class QVX_EXPORT CSimpleMemPool {
 public:
  static CSimpleMemPool* instance();
  virtual ~CSimpleMemPool() = default;
  virtual unsigned char* alloc(unsigned size);
  virtual void free(unsigned char* p);
};

class QVX_EXPORT RtpData {
 public:
  RtpData() = default;
  // Copies the fields; owned memory is not shared, so a copy of an owning
  // record borrows (the original keeps ownership).
  RtpData(const RtpData& other);
  RtpData& operator=(const RtpData& other);
  virtual ~RtpData();

  // Fresh owned memory for m_ext_length and m_payload_size bytes.
  virtual void allocMemory();
  // Owned copies of the payload and (when present) the extension.
  virtual void copyMemory();
  virtual void freeMemory();

  // Every field but m_ownMem.
  void initialZero();
  // Takes other's fields and its ownership; other is left borrowing.
  void takeFrom(RtpData& other);

  uint8_t m_payload_type = 0;
  bool m_marker = false;
  uint32_t m_ssrc = 0;
  uint32_t m_timestamp = 0;
  uint16_t m_sequence = 0;
  uint16_t m_ext_profile = 0;
  uint16_t m_ext_length = 0;
  unsigned char* m_extension = nullptr;
  uint32_t m_payload_size = 0;
  unsigned char* m_payload = nullptr;
  bool m_ownMem = false;
};
